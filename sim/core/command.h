// One command as the instrument receives it: a text of blank-separated words,
// optionally followed by "|" and binary bytes.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct Command {
    std::string payload;             // the whole packet payload
    std::string text;                // up to the first "|"
    std::string binary;              // after the first "|"
    bool hasBinary = false;
    std::vector<std::string> words;  // words of the text, as sent
    std::vector<std::string> lower;  // the same in lower case, for matching

    static Command Parse(const std::string& payload);

    // The echo word of the reply: the command's first word as sent.
    std::string Echo() const { return words.empty() ? std::string() : words[0]; }
    // Word i or the empty text.
    const std::string& Word(std::size_t i) const;
    // Words from i on, joined by one blank.
    std::string Rest(std::size_t from) const;
};

}  // namespace sim
