// Line reading of a job source (and of a compiled job in text form): lines end with
// LF or CR LF, and a line longer than the reader's room ends the reading for good.
#pragma once

#include <cstdio>
#include <string>

class JobSourceReader {
public:
    // Takes no ownership of `file`; null reads nothing.
    explicit JobSourceReader(FILE* file) : file_(file) {}
    // Reads the bytes of `text`, which must outlive the reader.
    explicit JobSourceReader(const std::string& text) : text_(&text) {}

    enum class Result {
        Line,      // a whole line, without its line end
        Overlong,  // the line's first `room` characters; nothing more will be read
        End,       // end of the input, or an earlier overlong line
    };

    // Reads the next line into `line`. A last line without a line end is a Line when
    // `lastLineNeedsEnd` is false and End otherwise.
    Result Next(size_t room, std::string& line, bool lastLineNeedsEnd = false);

private:
    // The next byte of the input, or EOF.
    int Get();

    FILE* file_ = nullptr;
    const std::string* text_ = nullptr;
    size_t at_ = 0;  // in `text_`
    bool stopped_ = false;
};
