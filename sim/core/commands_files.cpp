// The instrument's files: "File List", "File Get", "File Put" and "File Format".
//
// Listings come in pages of `pageSize` names; a page with more to come ends in
// " ...", and an empty folder lists as "0". A get is opened with "File Get F N !" and
// then read chunk by chunk with "File Get F N": each reply carries the number of chunks
// still to follow, then "|" and up to 8000 bytes (a file of s bytes takes s / 8000 + 1
// chunks, the last one short or empty). A put is the same count down in the other
// direction: "File Put F N n ! |<bytes>" first, "File Put F N n |<bytes>" after,
// stored when the count reaches 0.
#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

Reply ListFolder(const FileSystem& fs, const std::string& name, long long page) {
    const Folder* folder = fs.FindFolder(name);
    if (!folder || page < 0) return Reply::Fail(kStatusBadArgument);
    if (folder->files.empty() && page == 0) return Reply::Ok("0");
    const std::size_t size = fs.pageSize > 0 ? static_cast<std::size_t>(fs.pageSize) : 1;
    const std::size_t from = static_cast<std::size_t>(page) * size;
    std::string text;
    for (std::size_t i = from; i < folder->files.size() && i < from + size; ++i) {
        if (!text.empty()) text += ' ';
        text += folder->files[i].name;
    }
    if (from + size < folder->files.size()) text += " ...";
    return Reply::Ok(text);
}

bool ParseCount(const std::string& word, long& count) {
    long long n = 0;
    if (!ParseInt(word, n) || n < 0) return false;
    count = static_cast<long>(n);
    return true;
}

}  // namespace

void RegisterFileCommands(CommandTable& table) {
    table.Add("file list", [](CommandContext& c) {
        FileSystem& fs = c.state.files;
        if (c.ArgCount() == 0) {
            std::string names;
            for (const Folder& folder : fs.folders) names += (names.empty() ? "" : " ") + folder.name;
            return Reply::Ok(names);
        }
        long long page = 0;
        if (c.ArgCount() > 1 && !ParseInt(c.Arg(1), page)) return Reply::Fail(kStatusBadArgument);
        return ListFolder(fs, c.Arg(0), page);
    });

    table.Add("file get", [](CommandContext& c) {
        FileSystem& fs = c.state.files;
        const StoredFile* file = fs.FindFile(c.Arg(0), c.Arg(1));
        if (c.ArgCount() == 3 && c.Arg(2) == "!") {
            if (!file) return Reply::Fail(kStatusBadArgument);
            fs.get = FileSystem::Transfer{};
            fs.get.open = true;
            fs.get.folder = c.Arg(0);
            fs.get.file = c.Arg(1);
            return Reply::Ok();
        }
        if (c.ArgCount() != 2 || !file || !fs.get.open || fs.get.folder != c.Arg(0) || fs.get.file != c.Arg(1))
            return Reply::Fail(kStatusBadArgument);
        const std::size_t offset = fs.get.offset < file->data.size() ? fs.get.offset : file->data.size();
        const std::size_t n = std::min(FileSystem::kChunk, file->data.size() - offset);
        fs.get.offset = offset + n;
        // Chunks after this one: the whole 8000-byte blocks left, plus the closing short one.
        const std::size_t left = file->data.size() - fs.get.offset;
        const std::size_t remaining = n == FileSystem::kChunk ? left / FileSystem::kChunk + 1 : 0;
        if (remaining == 0) fs.get.open = false;
        return Reply::Binary(std::to_string(remaining) + " ", file->data.substr(offset, n));
    });

    table.Add("file put", [](CommandContext& c) {
        FileSystem& fs = c.state.files;
        const bool first = c.ArgCount() == 4 && c.Arg(3) == "!";
        long count = 0;
        if ((!first && c.ArgCount() != 3) || !c.command.hasBinary || !ParseCount(c.Arg(2), count))
            return Reply::Fail(kStatusBadArgument);
        if (first) {
            fs.put = FileSystem::Transfer{};
            fs.put.open = true;
            fs.put.folder = c.Arg(0);
            fs.put.file = c.Arg(1);
        } else if (!fs.put.open || fs.put.folder != c.Arg(0) || fs.put.file != c.Arg(1) ||
                   count != fs.put.expected) {
            fs.put.open = false;
            return Reply::Fail(kStatusBadArgument);
        }
        if (c.command.binary.size() > FileSystem::kChunk) return Reply::Fail(kStatusBadArgument);
        fs.put.data += c.command.binary;
        fs.put.expected = count - 1;
        if (count == 0) {
            fs.Store(fs.put.folder, fs.put.file, std::move(fs.put.data));
            fs.put = FileSystem::Transfer{};
        }
        return Reply::Ok();
    });

    table.Add("file format", [](CommandContext& c) {
        Folder* folder = c.state.files.FindFolder(c.Arg(0));
        if (!folder || c.ArgCount() != 1) return Reply::Fail(kStatusBadArgument);
        folder->files.clear();
        ++c.state.files.formats;
        return Reply::Ok();
    });
}

}  // namespace sim
