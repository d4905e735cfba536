// Every command the instrument received, in order, with the milliseconds since the
// instrument started on a monotonic clock. Thread-safe: servers add from their I/O
// thread while tests read and wait from theirs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct LogEntry {
    std::uint64_t index = 0;  // 1-based, counts every command since start
    std::int64_t ms = 0;
    std::string payload;      // the whole payload, binary part included

    // Text part, up to the first "|".
    std::string Text() const { return payload.substr(0, payload.find('|')); }
};

class CommandLog {
public:
    void Add(LogEntry entry);
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Texts() const;
    std::size_t Size() const;
    void Clear();

    // Blocks until an entry whose text matches the pattern (GlobMatch) is logged at or
    // after position `from` of the current log, or the time-out passes. Returns its
    // position, or -1 on time-out.
    long WaitFor(const std::string& pattern, int timeoutMs, std::size_t from = 0) const;
    // Blocks until the log holds at least count entries; false on time-out.
    bool WaitForCount(std::size_t count, int timeoutMs) const;

private:
    long FindLocked(const std::string& pattern, std::size_t from) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<LogEntry> entries_;
};

}  // namespace sim
