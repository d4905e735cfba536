// The checks of instrument names and backup entry names, and the readers of the
// "File List" and "File Get" replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_codes.h"
#include "files/file_names.h"
#include "files/file_replies.h"

namespace {

using Names = std::vector<std::string>;

TEST(InstrumentNames, RefusesWhatCouldChangeACommandOrAPath) {
    const std::string longest(kMaxInstrumentNameLength, 'A');
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"JOB1.QJB", true}, {"a.b.c", true}, {"USER_1", true}, {longest, true},
        {"notes..txt", true}, {"..notes", true}, {"notes..", true}, {"...", true},
        {"", false}, {".", false}, {"..", false}, {longest + "A", false},
        {"A B", false}, {"A|B", false}, {"A\\B", false}, {"A/B", false}, {"C:", false},
        {"A\tB", false}, {"A\rB", false}, {std::string("A\0B", 3), false}, {"A*", false},
        {"A?", false}, {"<A>", false}, {"\"A\"", false}, {"A\x7F", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeInstrumentName(c.name), c.safe) << c.name;
}

TEST(ArchiveEntryNames, OnlyFolderBackslashFile) {
    struct Case {
        const char* entry;
        bool ok;
        const char* folder;
        const char* file;
    } cases[] = {
        {"USER\\A.TXT", true, "USER", "A.TXT"},
        {"USER\\notes..txt", true, "USER", "notes..txt"},
        {"USER", false, "", ""},
        {"USER\\", false, "", ""},
        {"\\A.TXT", false, "", ""},
        {"USER\\SUB\\A.TXT", false, "", ""},
        {"..\\A.TXT", false, "", ""},
        {"USER\\..", false, "", ""},
        {"C:\\A.TXT", false, "", ""},
        {"USER\\A B", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string folder, file;
        EXPECT_EQ(SplitArchiveEntryName(c.entry, folder, file), c.ok) << c.entry;
        EXPECT_EQ(folder, c.folder) << c.entry;
        EXPECT_EQ(file, c.file) << c.entry;
    }
}

TEST(ArchiveEntryNames, FiveFoldersLeftOutWithExactCase) {
    // The match covers the whole name and its case: "JOBS" is left out of the backup, while "jobs"
    // and "JOBS2" are kept in it.
    for (const char* f : {"FACTORY", "SAMPLES", "JOBS", "JOBMISC", "IMGS"}) EXPECT_TRUE(IsExcludedFromBackup(f)) << f;
    for (const char* f : {"jobs", "USER", "IMG", "JOBS2", ""}) EXPECT_FALSE(IsExcludedFromBackup(f)) << f;
}

TEST(FileListReply, PagesEmptyFolderAndMoreSign) {
    // The first flag decides what a lone "0" means. On the first page it is the sign of an empty
    // folder, on a later page it is a file named "0".
    struct Case {
        const char* reply;
        bool first;
        Names names;
        bool more;
    } cases[] = {
        {"File 0x0 0", true, {}, false},
        {"File 0x0 0", false, {"0"}, false},
        {"File 0x0 A B ...", true, {"A", "B"}, true},
        {"File 0x0 C\r\nD\nE", false, {"C", "D", "E"}, false},
        {"File 0x0 a.b.qjb  x.y", true, {"a.b.qjb", "x.y"}, false},
        {"File 0x0 A...", true, {"A"}, true},
        {"File 0x0", true, {}, false},
        {"File 0x0 ...", true, {}, true},
    };
    for (const Case& c : cases) {
        FileListPage page = ParseFileListPage(c.reply, c.first);
        EXPECT_EQ(page.names, c.names) << c.reply;
        EXPECT_EQ(page.more, c.more) << c.reply;
    }
    // The folder reply is split as the file pages are, with a CR LF pair counting as one gap and
    // giving no empty name.
    EXPECT_EQ(ParseFolderList("File 0x0 FACTORY SAMPLES\r\nUSER"), (Names{"FACTORY", "SAMPLES", "USER"}));
}

TEST(FileChunkReply, CountAndDataAfterFirstBar) {
    struct Case {
        std::string reply;
        const char* error;
        long remaining;
        std::string data;
    } cases[] = {
        {"File 0x0 2 |abc", nullptr, 2, "abc"},
        {"File 0x0 0 |", nullptr, 0, ""},
        {"File 0x0 0|x|y", nullptr, 0, "x|y"},
        {std::string("File 0x0 1 |\0\xFF", 14), nullptr, 1, std::string("\0\xFF", 2)},
        {"File 0x0 x |abc", errtext::kFileGetInvalidData, 0, ""},
        {"File 0x0 |abc", errtext::kFileGetInvalidData, 0, ""},
        {"File 0x0 99999999999999999999999 |", errtext::kFileGetInvalidData, 0, ""},
        // The count in 32 bits, as the Windows build reads it.
        {"File 0x0 2147483647 |", nullptr, 2147483647, ""},
        {"File 0x0 -2147483648 |", nullptr, -2147483647 - 1, ""},
        {"File 0x0 2147483648 |", errtext::kFileGetInvalidData, 0, ""},
        {"File 0x0 -2147483649 |", errtext::kFileGetInvalidData, 0, ""},
        {"File 0x0 4294967298 |", errtext::kFileGetInvalidData, 0, ""},
        {"File 0x0 3", errtext::kFileGetMissingBar, 0, ""},
    };
    for (const Case& c : cases) {
        FileChunk chunk;
        const char* error = ParseFileChunk(c.reply, chunk);
        if (!c.error) {
            EXPECT_EQ(error, nullptr) << c.reply;
            EXPECT_EQ(chunk.remaining, c.remaining) << c.reply;
            EXPECT_EQ(c.reply.substr(chunk.dataOffset), c.data) << c.reply;
        } else {
            EXPECT_STREQ(error, c.error) << c.reply;
        }
    }
}

}  // namespace
