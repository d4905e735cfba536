// One line handed to the command interpreter: its tokens, read from one position
// shared by every token of the call, and the instrument command a line that is no
// keyword becomes.
//
// No Windows header here: the native build tests this file.
#pragma once

#include <string>

class CommandLine {
public:
    explicit CommandLine(const char* line) : text_(line ? line : "") {}

    const std::string& Text() const { return text_; }

    // Skips delimiter characters at the position, then runs to the next one (or the
    // end) and moves past it. Empty, and the line exhausted, when nothing is left.
    std::string Delimited(const char* delimiters);
    // Keyword and word tokens end at a blank or ";"; semicolon tokens at ";" alone.
    std::string Word() { return Delimited(" ;"); }
    std::string SemicolonToken() { return Delimited(";"); }
    // The text from the position to the end, unchanged; the position stays.
    std::string Rest();
    // Back to the start of the line.
    void Rewind();

private:
    std::string text_;
    std::size_t position_ = 0;
    bool exhausted_ = false;
};

// The command that the pass-through sends for a line.
struct PassThroughCommand {
    std::string bytes;     // what goes to the instrument
    bool binary = false;   // sent with its full length (it may hold zero bytes)
    unsigned timeoutMs = 3000;
};

// With no "|", or "|" as the first character, the line as a text command (3000 ms).
// Otherwise the text up to the first "|", "|", and the binary part: every two
// characters after the "|" read as one hexadecimal number ("%x": leading white space
// skipped, at most those two characters), its low byte appended; a final odd
// character is read alone; characters that do not read give 0 (5000 ms).
PassThroughCommand BuildPassThroughCommand(const std::string& line);

// A hexadecimal argument, read as the C library's conversion reads it (leading white
// space skipped, an optional sign and "0x", digits up to the first other character;
// no digits give 0), but saturated instead of overflowing.
unsigned ReadHexNumber(const std::string& text);
