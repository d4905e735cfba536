// Adds entries to an open CZipper on a thread of its own, in the order they are handed
// over, so that deflating one instrument file overlaps fetching the next over the link.
//
// Threads: one caller thread calls Add, Finish and the destructor; the writer thread
// alone calls the zipper between the construction and the end of Finish or the
// destructor. lock_ guards the queue and the failed flag.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "files/local_fs.h"
#include "files/zipper.h"

struct ZipEntryData {
    std::string name;
    std::string data;
    LocalTime time;
    std::uint32_t attributes = 0;
};

class ZipWriterThread {
public:
    // Entries waiting at most; Add waits while that many do, which bounds the memory.
    static constexpr std::size_t kMaxWaiting = 2;

    // Starts the thread; when it cannot start, Add writes each entry itself.
    explicit ZipWriterThread(CZipper& zipper);
    // Drops the entries still waiting and ends the thread once the one being written
    // is done.
    ~ZipWriterThread();
    ZipWriterThread(const ZipWriterThread&) = delete;
    ZipWriterThread& operator=(const ZipWriterThread&) = delete;

    // Hands one entry over. False when an entry handed over before failed: this one is
    // then dropped, and so is every later one.
    bool Add(ZipEntryData entry);
    // Waits until every entry handed over is written and ends the thread. True when
    // every one was added to the archive.
    bool Finish();

private:
    void Run();
    void Stop(bool dropWaiting);

    CZipper& zipper_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<ZipEntryData> waiting_;
    bool failed_ = false;
    bool ending_ = false;
    std::thread thread_;
};
