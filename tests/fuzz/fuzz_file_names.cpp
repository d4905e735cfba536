// The names and replies of the instrument's files: the name checks, the archive
// entry split, the "File List" and "File Get" readers, and the backup cipher. Each
// of the first lines of the input is one name, entry or reply; the whole input is
// also one reply.
#include "files/backup_key.h"
#include "files/file_names.h"
#include "files/file_replies.h"
#include "files/rc4.h"
#include "fuzz_input.h"

namespace {

using fuzz::Check;

void Reply(const std::string& reply) {
    for (bool first : {true, false}) {
        FileListPage page = ParseFileListPage(reply, first);
        for (const std::string& name : page.names) {
            Check(!name.empty(), "an empty listed name");
            Check(name.find_first_of(" \r\n") == std::string::npos, "a listed name with a separator");
            Check(name.find("...") == std::string::npos, "a listed name with the more sign");
        }
        if (page.names.empty() || page.more) continue;
        Check(reply.find("...") == std::string::npos, "the more sign missed");
    }
    for (const std::string& folder : ParseFolderList(reply)) Check(!folder.empty(), "an empty folder name");
    FileChunk chunk;
    if (!ParseFileChunk(reply, chunk)) {
        Check(chunk.dataOffset >= 1 && chunk.dataOffset <= reply.size(), "chunk data outside the reply");
        Check(reply[chunk.dataOffset - 1] == '|', "chunk data not after the bar");
        Check(reply.find('|') == chunk.dataOffset - 1, "chunk data not after the first bar");
    }
}

void Name(const std::string& name) {
    if (IsSafeInstrumentName(name)) {
        Check(!name.empty() && name.size() <= kMaxInstrumentNameLength, "a safe name of a bad length");
        Check(name.find_first_of(" |/\\:") == std::string::npos, "a safe name with a separator");
        Check(name != "." && name != "..", "a safe name that means a folder itself or its parent");
    }
    std::string folder, file;
    if (SplitArchiveEntryName(name, folder, file)) {
        Check(IsSafeInstrumentName(folder) && IsSafeInstrumentName(file), "an entry split into unsafe names");
        Check(folder + "\\" + file == name, "an entry split that loses bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Reply(input);
    const std::vector<std::string> lines = fuzz::Lines(data, size, 8);
    for (const std::string& line : lines) {
        Name(line);
        Reply(line);
    }

    // Enciphering twice under one key gives the input back.
    const std::string key = BackupKeyText(lines[0], lines[1], static_cast<double>(size) / 7);
    Check(!key.empty(), "an empty key text");
    std::string text = input;
    auto* bytes = reinterpret_cast<unsigned char*>(&text[0]);
    Rc4Crypt(key, bytes, text.size());
    Rc4Crypt(key, bytes, text.size());
    Check(text == input, "RC4 twice is not the identity");
    return 0;
}
