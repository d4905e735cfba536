// Adds entries to an open CZipper on a thread of its own, from pieces handed over in
// order, so that deflating an instrument file overlaps fetching it and the next one
// over the link, and no file is ever held whole in memory.
//
// Threads: one caller thread calls Add, Finish and the destructor; the writer thread
// alone writes (calls the zipper) between the construction and the end of Finish or
// the destructor. lock_ guards the queue, its byte count and the failed flag.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "files/local_fs.h"
#include "files/zipper.h"

// One piece of an entry. The first piece of an entry opens it (`opens`, with the
// entry's name, time and attributes); the last closes it; a piece may be both.
struct ZipPiece {
    bool opens = false;
    std::string name;
    LocalTime time;
    std::uint32_t attributes = 0;
    std::string data;
    bool closes = false;
};

// Writes one piece where it goes; false when it was refused.
using ZipPieceWriter = std::function<bool(const ZipPiece&)>;

class ZipWriterThread {
public:
    // Add waits while this many bytes or pieces wait, which bounds the memory
    // whatever the sizes of the files; a larger piece still goes when none waits.
    static constexpr std::size_t kMaxWaitingBytes = 256 * 1024;
    static constexpr std::size_t kMaxWaitingPieces = 64;

    // Starts the thread, which writes the pieces into `zipper`; when it cannot start,
    // Add writes each piece itself.
    explicit ZipWriterThread(CZipper& zipper);
    // The same with every piece handed to `write` on the thread.
    explicit ZipWriterThread(ZipPieceWriter write);
    // Drops the pieces still waiting and ends the thread once the one being written
    // is done.
    ~ZipWriterThread();
    ZipWriterThread(const ZipWriterThread&) = delete;
    ZipWriterThread& operator=(const ZipWriterThread&) = delete;

    // Hands one piece over. False when a piece handed over before failed: this one is
    // then dropped, and so is every later one.
    bool Add(ZipPiece piece);
    // Waits until every piece handed over is written and ends the thread. True when
    // every one went into the archive.
    bool Finish();

private:
    void Run();
    void Stop(bool dropWaiting);
    // Under lock_: whether Add must wait.
    bool Full() const;
    // Writes one piece; false when it was refused or no memory was left.
    bool Write(const ZipPiece& piece);

    const ZipPieceWriter write_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<ZipPiece> waiting_;
    std::size_t waitingBytes_ = 0;
    bool failed_ = false;
    bool ending_ = false;
    std::thread thread_;
};
