#include "files/file_replies.h"

#include <cstdint>

#include "base/decimal_number.h"
#include "base/error_codes.h"
#include "base/text_util.h"
#include "control/command_reply.h"

namespace {

const char* const kListDelimiters = " \r\n";

std::string BeforeMoreSign(const std::string& payload) {
    std::size_t cut = payload.find("...");
    return cut == std::string::npos ? payload : payload.substr(0, cut);
}

// The n-th blank-delimited word (from 0) of the text before the first "|".
std::string Word(const std::string& text, int n) {
    std::vector<std::string> words = SplitString(text.substr(0, text.find('|')), " ");
    return n < static_cast<int>(words.size()) ? words[n] : std::string();
}

}  // namespace

FileListPage ParseFileListPage(const std::string& reply, bool firstPage) {
    FileListPage page;
    page.more = reply.find("...") != std::string::npos;
    std::string text = BeforeMoreSign(ReplyPayload(reply));
    // Only the first page can mean an empty folder; on a later page "0" is kept as a file name.
    if (firstPage && text == "0") return page;
    page.names = SplitString(text, kListDelimiters);
    return page;
}

std::vector<std::string> ParseFolderList(const std::string& reply) {
    return SplitString(ReplyPayload(reply), kListDelimiters);
}

const char* ParseFileChunk(const std::string& reply, FileChunk& chunk) {
    std::string count = Word(reply, 2);
    // In 32 bits, as strtol reads it where long has 32 bits.
    size_t pos = 0;
    std::int64_t value = 0;
    if (!ScanInteger(count, pos, 10, value) || value > INT32_MAX || value < INT32_MIN)
        return errtext::kFileGetInvalidData;
    std::size_t bar = reply.find('|');
    if (bar == std::string::npos) return errtext::kFileGetMissingBar;
    chunk.remaining = static_cast<long>(value);
    chunk.dataOffset = bar + 1;
    return nullptr;
}
