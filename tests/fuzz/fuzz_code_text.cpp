// A language-file text that carries a failure code: the text is outside input and
// must never act as a format.
#include "base/text_util.h"
#include "control/code_text.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int code = static_cast<int>(static_cast<unsigned>(data[0]) << 24 | static_cast<unsigned>(data[1]) << 16 |
                                      static_cast<unsigned>(data[2]) << 8 | data[3]);
    const std::wstring text = ExpandControlEscapes(UnescapeToWide(std::string(reinterpret_cast<const char*>(data + 4), size - 4)));
    const std::wstring out = FormatCodeText(text, code);
    // One conversion of at most 32 characters replaces at least two.
    fuzz::Check(out.size() <= text.size() + 32, "a code text grew more than one number");
    return 0;
}
