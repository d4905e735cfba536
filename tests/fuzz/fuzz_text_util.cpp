// The text helpers that read language-file values, settings and instrument texts:
// case, splitting, the "\u" escapes, the control escapes and the narrowing to safe
// bytes.
#include "base/text_util.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First line: the delimiters of the split; the rest: the text.
    const std::vector<std::string> parts = fuzz::Lines(data, size, 2);
    const std::string& delimiters = parts[0];
    const std::string& text = parts[1];

    fuzz::Check(EqualsIgnoringCase(ToLower(text), ToUpper(text)), "case folding differs between the two ways");
    fuzz::Check(StartsWithIgnoringCase(text, ToUpper(delimiters)) == EqualsIgnoringCase(text.substr(0, delimiters.size()), delimiters),
                "a prefix compare disagrees with the whole compare");
    Contains(text, delimiters);

    for (const std::string& token : SplitString(text, delimiters)) {
        fuzz::Check(!token.empty(), "an empty token");
        fuzz::Check(token.find_first_of(delimiters) == std::string::npos, "a token holds a delimiter");
    }

    const std::wstring wide = UnescapeToWide(text);
    fuzz::Check(wide.size() <= text.size(), "unescaping made the text longer");
    const std::wstring expanded = ExpandControlEscapes(wide);
    fuzz::Check(expanded.size() <= wide.size(), "expanding the escapes made the text longer");

    // The safe narrow form as the driver builds it, with the code page step done as
    // a plain narrowing: whatever the code page gives, only plain printable bytes stay.
    std::string narrow;
    for (wchar_t unit : wide) narrow += unit < 0x100 ? static_cast<char>(unit) : '?';
    const std::string safe = ReplaceUnsafeNarrowBytes(narrow);
    fuzz::Check(safe.size() == narrow.size(), "the safe form changed the length");
    for (char c : safe)
        fuzz::Check(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80 && c != '?',
                    "an unsafe byte survived");
    return 0;
}
