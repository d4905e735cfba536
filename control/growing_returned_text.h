// A text returned to the host whose length has no fixed bound (instrument replies).
// Like ReturnedText it stays as it is until the same operation runs again; a longer
// text moves to a larger block, and the old block is kept until the library unloads,
// so a host still reading an earlier pointer on another thread never reads freed
// memory. Callers serialise Set (the port lock does).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class GrowingReturnedText {
public:
    const char* Set(const std::string& text) {
        if (text.size() + 1 > capacity_) {
            std::size_t capacity = capacity_ ? capacity_ : 256;
            while (capacity < text.size() + 1) capacity *= 2;
            blocks_.push_back(std::make_unique<char[]>(capacity));
            capacity_ = capacity;
        }
        char* block = blocks_.back().get();
        std::memcpy(block, text.data(), text.size());
        block[text.size()] = '\0';
        return block;
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t capacity_ = 0;
};
