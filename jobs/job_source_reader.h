// Line reading of a job source (and of a compiled job in text form): lines end with
// LF or CR LF, and a line longer than the reader's room ends the reading for good.
#pragma once

#include <cstdio>
#include <string>

class JobSourceReader {
public:
    // Takes no ownership of `file`; null reads nothing.
    explicit JobSourceReader(FILE* file) : file_(file) {}

    enum class Result {
        Line,      // a whole line, without its line end
        Overlong,  // the line's first `room` characters; nothing more will be read
        End,       // end of the input, or an earlier overlong line
    };

    // Reads the next line into `line`. A last line without a line end is a Line when
    // `lastLineNeedsEnd` is false and End otherwise.
    Result Next(size_t room, std::string& line, bool lastLineNeedsEnd = false);

private:
    FILE* file_;
    bool stopped_ = false;
};
