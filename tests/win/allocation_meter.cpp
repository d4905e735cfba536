/*
 * Replaces the global operator new and delete so that each block taken through them passes through
 * Allocate and Free, which keep a running total of the bytes held and its peak. The allocmeter
 * functions read those totals and arm failures, which Allocate checks before it takes memory.
 * Totals are shared atomics, while the countdown for the calling thread's own failure is
 * thread-local.
 */
#include "tests/win/allocation_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, and whether it was counted, so a block freed
// on another thread than the one that took it is still subtracted right. Sixteen bytes
// keep the block's alignment.
struct alignas(16) Header {
    std::size_t size;
    bool counted;
};

std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_peak{0};
// Zero ignores no thread, since Windows gives no thread the id 0.
std::atomic<DWORD> g_ignored{0};
thread_local long t_failCountdown = 0;
std::atomic<long> g_elsewhereCountdown{0};
std::atomic<DWORD> g_elsewhereArmedBy{0};

// Takes one from the countdown of other threads; true for the allocation that fails.
bool FailsElsewhere() {
    if (g_elsewhereCountdown.load(std::memory_order_relaxed) <= 0) return false;
    const DWORD self = GetCurrentThreadId();
    if (self == g_elsewhereArmedBy.load() || self == g_ignored.load()) return false;
    // Threads racing here may push the count below zero, but just one of them sees 1 and fails.
    return g_elsewhereCountdown.fetch_sub(1) == 1;
}

void* Allocate(std::size_t size) {
    // With a countdown of 3, two allocations succeed, the third throws, and the countdown rests at
    // 0, disarmed.
    if (t_failCountdown > 0 && --t_failCountdown == 0) throw std::bad_alloc();
    if (FailsElsewhere()) throw std::bad_alloc();
    Header* header = static_cast<Header*>(std::malloc(sizeof(Header) + (size ? size : 1)));
    if (!header) throw std::bad_alloc();
    header->size = size;
    header->counted = GetCurrentThreadId() != g_ignored.load(std::memory_order_relaxed);
    if (header->counted) {
        const std::int64_t held = g_held += static_cast<std::int64_t>(size);
        std::int64_t peak = g_peak.load();
        // A failed exchange reloads peak: with held 500 and peak 400, another thread's 600 ends
        // the loop.
        while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
        }
    }
    return header + 1;
}

void Free(void* block) noexcept {
    if (!block) return;
    Header* header = static_cast<Header*>(block) - 1;
    if (header->counted) g_held -= static_cast<std::int64_t>(header->size);
    std::free(header);
}

}  // namespace

namespace allocmeter {

std::int64_t Held() { return g_held; }
std::int64_t Peak() { return g_peak; }
// Starts from what is held now, so Peak() minus an earlier Held() gives the growth.
void ResetPeak() { g_peak = g_held.load(); }
void IgnoreThread(DWORD threadId) { g_ignored = threadId; }
void FailNthAllocationHere(long n) { t_failCountdown = n; }
bool FailureArmed() { return t_failCountdown > 0; }
void FailNthAllocationElsewhere(long n) {
    // Set before the countdown, or other threads could be checked against the previous arming
    // thread.
    g_elsewhereArmedBy = GetCurrentThreadId();
    g_elsewhereCountdown = n;
}
bool FailureElsewhereArmed() { return g_elsewhereCountdown.load() > 0; }

}  // namespace allocmeter

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
// The size passed in is ignored; the header's is subtracted.
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
