// Readers of the instrument's replies to "File List" and "File Get". Both are outside
// input: they bound what they accept and never read past the reply.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FileListPage {
    std::vector<std::string> names;  // in the order received
    bool more = false;               // the reply carried "...": a further page follows
};

// One page of a folder listing: the payload cut before its first "...", split at
// blanks, CR and LF. On the first page a payload of exactly "0" is an empty folder.
FileListPage ParseFileListPage(const std::string& reply, bool firstPage);

// The folder names of a plain "File List" reply.
std::vector<std::string> ParseFolderList(const std::string& reply);

struct FileChunk {
    long remaining = 0;           // chunks still to follow; 0 on the last
    std::size_t dataOffset = 0;   // first byte of file data in the reply
};

// A "File Get" chunk reply: the third word is the decimal count (within 32 bits),
// every byte after the first "|" is data. Null on success, else the failure text to record.
const char* ParseFileChunk(const std::string& reply, FileChunk& chunk);
