// The replies of a screen capture: the first line of the input is the reply to
// "screen capture", every later line one block's reply. However many pixels they
// carry, the picture stays 240 x 320.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter/screen_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t end = text.find('\n');
    int blocks = 0;
    ParseScreenBlockCount(text.substr(0, end), blocks);
    ScreenImage image;
    while (end != std::string::npos) {
        const std::size_t start = end + 1;
        end = text.find('\n', start);
        image.AddBlock(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    if (image.Pixels().size() != ScreenImage::kBytes || image.Rotated().size() != ScreenImage::kBytes) {
        std::fprintf(stderr, "the picture changed its size\n");
        std::abort();
    }
    return 0;
}
