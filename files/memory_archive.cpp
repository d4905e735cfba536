#include "files/memory_archive.h"

#include <cstring>
#include <new>
#include <utility>

void MemoryArchive::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
    overflowed_ = false;
}

bool MemoryArchive::Write(std::uint64_t at, const void* data, std::size_t n) {
    const std::uint64_t end = at + n;
    if (end < at || end > limit_) {
        overflowed_ = true;
        return false;
    }
    const std::size_t blocksNeeded = static_cast<std::size_t>((end + kBlockBytes - 1) / kBlockBytes);
    const std::size_t blocksBefore = blocks_.size();
    try {
        while (blocks_.size() < blocksNeeded) {
            std::unique_ptr<char[]> block(new char[kBlockBytes]());
            blocks_.push_back(std::move(block));
        }
    } catch (const std::bad_alloc&) {
        blocks_.resize(blocksBefore);
        return false;
    }
    const char* from = static_cast<const char*>(data);
    while (n > 0) {
        const std::size_t offset = static_cast<std::size_t>(at % kBlockBytes);
        const std::size_t piece = n < kBlockBytes - offset ? n : kBlockBytes - offset;
        std::memcpy(blocks_[static_cast<std::size_t>(at / kBlockBytes)].get() + offset, from, piece);
        from += piece;
        at += piece;
        n -= piece;
    }
    if (end > size_) size_ = end;
    return true;
}

std::size_t MemoryArchive::Read(std::uint64_t at, void* to, std::size_t n) const {
    if (at >= size_) return 0;
    if (n > size_ - at) n = static_cast<std::size_t>(size_ - at);
    char* into = static_cast<char*>(to);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t offset = static_cast<std::size_t>(at % kBlockBytes);
        const std::size_t piece = n - done < kBlockBytes - offset ? n - done : kBlockBytes - offset;
        std::memcpy(into + done, blocks_[static_cast<std::size_t>(at / kBlockBytes)].get() + offset, piece);
        done += piece;
        at += piece;
    }
    return done;
}
