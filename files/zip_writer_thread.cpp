#include "files/zip_writer_thread.h"

#include <new>
#include <system_error>
#include <utility>

namespace {

bool WriteIntoZipper(CZipper& zipper, const ZipPiece& piece) {
    if (piece.opens && !zipper.OpenEntry(piece.name, piece.time, piece.attributes)) return false;
    if (!piece.data.empty() && !zipper.WriteEntry(piece.data.data(), piece.data.size())) return false;
    return !piece.closes || zipper.CloseEntry();
}

}  // namespace

ZipWriterThread::ZipWriterThread(CZipper& zipper)
    : ZipWriterThread([&zipper](const ZipPiece& piece) { return WriteIntoZipper(zipper, piece); }) {}

ZipWriterThread::ZipWriterThread(ZipPieceWriter write) : write_(std::move(write)) {
    try {
        thread_ = std::thread(&ZipWriterThread::Run, this);
    } catch (const std::system_error&) {
        // No thread: Add writes on the caller's thread.
    }
}

ZipWriterThread::~ZipWriterThread() { Stop(true); }

bool ZipWriterThread::Write(const ZipPiece& piece) {
    // Nothing may leave the writer's thread by an exception: it would end the host's
    // process.
    try {
        return write_(piece);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ZipWriterThread::Full() const {
    return !waiting_.empty() && (waitingBytes_ >= kMaxWaitingBytes || waiting_.size() >= kMaxWaitingPieces);
}

bool ZipWriterThread::Add(ZipPiece piece) {
    if (!thread_.joinable()) {
        if (!failed_ && !Write(piece)) failed_ = true;
        return !failed_;
    }
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return failed_ || !Full(); });
    if (failed_) return false;
    // The writer waits only for an empty queue to fill.
    const bool wasEmpty = waiting_.empty();
    waitingBytes_ += piece.data.size();
    waiting_.push_back(std::move(piece));
    if (wasEmpty) changed_.notify_all();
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
        if (dropWaiting) {
            waiting_.clear();
            waitingBytes_ = 0;
        }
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
        // The caller waits only while the queue is full: room for its next piece
        // while this one is deflated.
        const bool wasFull = Full();
        ZipPiece piece = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= piece.data.size();
        hold.unlock();
        if (wasFull) changed_.notify_all();
        const bool written = Write(piece);
        hold.lock();
        if (!written) {
            // Nothing after a failed piece goes in: the archive would lack a file.
            failed_ = true;
            waiting_.clear();
            waitingBytes_ = 0;
            changed_.notify_all();
        }
    }
}
