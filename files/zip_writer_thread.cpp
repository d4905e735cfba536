#include "files/zip_writer_thread.h"

#include <new>
#include <system_error>
#include <utility>

ZipWriterThread::ZipWriterThread(CZipper& zipper) : zipper_(zipper) {
    try {
        thread_ = std::thread(&ZipWriterThread::Run, this);
    } catch (const std::system_error&) {
        // No thread: Add writes on the caller's thread.
    }
}

ZipWriterThread::~ZipWriterThread() { Stop(true); }

bool ZipWriterThread::Add(ZipEntryData entry) {
    if (!thread_.joinable()) {
        if (!failed_ && !zipper_.AddDataToZip(entry.data, entry.name, entry.time, entry.attributes)) failed_ = true;
        return !failed_;
    }
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return failed_ || waiting_.size() < kMaxWaiting; });
    if (failed_) return false;
    waiting_.push_back(std::move(entry));
    changed_.notify_all();
    return true;
}

bool ZipWriterThread::Finish() {
    Stop(false);
    return !failed_;
}

void ZipWriterThread::Stop(bool dropWaiting) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (dropWaiting) waiting_.clear();
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ZipWriterThread::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return ending_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        ZipEntryData entry = std::move(waiting_.front());
        waiting_.pop_front();
        hold.unlock();
        bool added = false;
        // Nothing may leave this thread by an exception: it would end the host's process.
        try {
            added = zipper_.AddDataToZip(entry.data, entry.name, entry.time, entry.attributes);
        } catch (const std::bad_alloc&) {
        }
        hold.lock();
        if (!added) {
            // Nothing after a failed entry goes in: the archive would lack a file.
            failed_ = true;
            waiting_.clear();
        }
        changed_.notify_all();
    }
}
