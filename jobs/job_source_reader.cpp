#include "jobs/job_source_reader.h"

int JobSourceReader::Get() {
    if (text_) return at_ < text_->size() ? static_cast<unsigned char>((*text_)[at_++]) : EOF;
    return file_ ? fgetc(file_) : EOF;
}

JobSourceReader::Result JobSourceReader::Next(size_t room, std::string& line, bool lastLineNeedsEnd) {
    line.clear();
    if (stopped_) return Result::End;
    bool overlong = false;
    bool ended = false;
    int c;
    while ((c = Get()) != EOF) {
        if (c == '\n') {
            ended = true;
            break;
        }
        // One character beyond the room is kept so that a CR before the line end
        // is still seen as part of the line end.
        if (line.size() > room) {
            overlong = true;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > room) {
        overlong = true;
        line.resize(room);
    }
    if (overlong) {
        stopped_ = true;
        return Result::Overlong;
    }
    if (!ended) {
        stopped_ = true;
        if (line.empty() || lastLineNeedsEnd) {
            line.clear();
            return Result::End;
        }
    }
    return Result::Line;
}
