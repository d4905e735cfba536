/*
 * Keeps the received commands under one mutex and wakes waiting readers on each change. Add and
 * Clear change the list under the lock and notify after releasing it; the two waits sleep on the
 * same condition variable and recheck the list at each wake-up. Entries and Texts return copies,
 * so later commands do not alter what a caller holds.
 */
#include "sim/core/command_log.h"

#include <chrono>

#include "sim/core/text_util.h"

namespace sim {

void CommandLog::Add(LogEntry entry) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

std::vector<LogEntry> CommandLog::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::vector<std::string> CommandLog::Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> texts;
    for (const LogEntry& entry : entries_) texts.push_back(entry.Text());
    return texts;
}

std::size_t CommandLog::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void CommandLog::Clear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }
    changed_.notify_all();
}

// The caller holds mutex_, which is not recursive, so this must not lock it again.
long CommandLog::FindLocked(const std::string& pattern, std::size_t from) const {
    for (std::size_t i = from; i < entries_.size(); ++i)
        if (GlobMatch(pattern, entries_[i].Text())) return static_cast<long>(i);
    return -1;
}

long CommandLog::WaitFor(const std::string& pattern, int timeoutMs, std::size_t from) const {
    std::unique_lock<std::mutex> lock(mutex_);
    long found = -1;
    // The check also runs before the first sleep, so an entry already logged returns at once.
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        found = FindLocked(pattern, from);
        return found >= 0;
    });
    return found;
}

bool CommandLog::WaitForCount(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return entries_.size() >= count; });
}

}  // namespace sim
