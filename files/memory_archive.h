// The bytes of a zip archive held in memory, in blocks of a fixed size: the archive
// grows a block at a time and is never moved, so holding it costs its size and at
// most one block more, however it grew. The backup builds its archive in one and the
// restore reads the deciphered backup file into one.
//
// Writes past `limit` bytes fail (the backup's archive must stay within what a zip
// archive without its 64-bit extensions can address, and the restore reads no file
// larger than that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MemoryArchive {
public:
    static constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
    static constexpr std::uint64_t kNoLimit = ~std::uint64_t(0);

    explicit MemoryArchive(std::uint64_t limit = kNoLimit) : limit_(limit) {}
    MemoryArchive(const MemoryArchive&) = delete;
    MemoryArchive& operator=(const MemoryArchive&) = delete;

    std::uint64_t Size() const { return size_; }
    // Whether `bytes` in all stay within the limit.
    bool CanHold(std::uint64_t bytes) const { return bytes <= limit_; }
    // Frees every block.
    void Clear();
    // Writes `n` bytes at `at`, overwriting what is there and growing the archive as
    // far as the write reaches (a gap reads as zeros). False, with nothing changed in
    // size, when the write would pass the limit or no memory is left; Overflowed()
    // then tells the first from the second.
    bool Write(std::uint64_t at, const void* data, std::size_t n);
    bool Append(const void* data, std::size_t n) { return Write(size_, data, n); }
    // Copies up to `n` bytes from `at` and returns the count (0 at or past the end).
    std::size_t Read(std::uint64_t at, void* to, std::size_t n) const;
    // True once a write was refused because of the limit.
    bool Overflowed() const { return overflowed_; }

    // The stored bytes in order, a block at a time, for work done in place (the
    // cipher) or written out; `visit(char*, std::size_t)` returns false to stop.
    template <class Visit>
    bool ForEachBlock(Visit&& visit) {
        std::uint64_t left = size_;
        for (std::size_t i = 0; left > 0; ++i) {
            const std::size_t n = left < kBlockBytes ? static_cast<std::size_t>(left) : kBlockBytes;
            if (!visit(blocks_[i].get(), n)) return false;
            left -= n;
        }
        return true;
    }

private:
    const std::uint64_t limit_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::uint64_t size_ = 0;
    bool overflowed_ = false;
};
