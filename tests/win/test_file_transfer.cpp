// Listing, fetching and sending the instrument's files through the simulator.
#include "tests/win/files_fixture.h"

#include <algorithm>

#include "files/file_failure.h"
#include "files/file_transfer.h"
#include "ui/progress_box.h"

namespace {

using Names = std::vector<std::string>;

TEST_F(FilesTest, ListingFollowsPagesAndTellsEmptyFromFailure) {
    // Two names to a page spread the five files over three pages, 2 + 2 + 1. The first request
    // carries no page number and the next ones ask for 1 and 2.
    SetSim("files.pagesize", "2");
    for (const char* name : {"A", "B.C.QJB", "D", "E", "F"}) SimFile("NOTES", name, "x");
    ClearSent();
    EXPECT_EQ(GetFolderFileList("NOTES"), (Names{"A", "B.C.QJB", "D", "E", "F"}));
    EXPECT_EQ(LastErrorCode(), 0);
    EXPECT_EQ(Sent(), (Names{"File List NOTES", "File List NOTES 1", "File List NOTES 2"}));

    // An empty folder and a failure both return an empty list, so the caller has to read the error
    // code: 0 means the folder really is empty.
    sim_.Modify([](sim::InstrumentState& s) { s.files.AddFolder("EMPTY"); });
    EXPECT_TRUE(GetFolderFileList("EMPTY").empty());
    EXPECT_EQ(LastErrorCode(), 0);

    // A later page that fails empties the whole list.
    sim_.Arm(sim::Fault::Matching("File List NOTES 2").Status(0x2));
    EXPECT_TRUE(GetFolderFileList("NOTES").empty());
    EXPECT_EQ(LastErrorCode(), 2);

    // Pages that keep saying "more" without anything new end the listing as a failure.
    for (const char* page : {"File 0x0 A ...", "File 0x0 ..."}) {
        sim_.ClearFaults();
        // The first reply repeats a name already listed and the second gives none, yet both end in
        // "..." to promise more. At most two requests may go out before the listing gives up with
        // 20506.
        sim_.Arm(sim::Fault::Matching("File List NOTES*").Times(0).Reply(page));
        ClearSent();
        EXPECT_TRUE(GetFolderFileList("NOTES").empty()) << page;
        EXPECT_EQ(LastErrorCode(), 20506) << page;
        EXPECT_LE(Sent().size(), 2u) << page;
    }
    sim_.ClearFaults();

    ClearSent();
    // A space separates the words of a command, so "NO TES" would read as two arguments. It is
    // refused with 20503 before anything is sent.
    EXPECT_TRUE(GetFolderFileList("NO TES").empty());
    EXPECT_EQ(LastErrorCode(), 20503);
    EXPECT_TRUE(Sent().empty());
}

// Every payload the simulator received since the last ClearSent, binary data included.
std::vector<std::string> Payloads(const sim::CommandLog& log) {
    std::vector<std::string> payloads;
    for (const sim::LogEntry& entry : log.Entries()) payloads.push_back(entry.payload);
    return payloads;
}

TEST_F(FilesTest, FilesOfEverySizeComeAndGoByteForByte) {
    for (std::size_t size : {0, 1, 7999, 8000, 8001, 20000, 100000}) {
        SCOPED_TRACE(size);
        const std::string data = sim::PatternData(size, std::to_string(size));
        SimFile("NOTES", "F.DAT", data);
        const auto local = scratch_ / "deep" / std::to_string(size) / "f.dat";
        ClearSent();
        ASSERT_EQ(FileGet("NOTES", "F.DAT", local), 1) << LastErrorText();
        EXPECT_EQ(ReadLocal(local), data);
        const std::vector<std::string> gets = Payloads(sim_.Log());

        ClearSent();
        ASSERT_EQ(FileSet("NOTES", "G.DAT", local), 1) << LastErrorText();
        EXPECT_EQ(SimData("NOTES", "G.DAT"), data);
        // s / 8000 + 1 commands, counting down; all but the last carry 8000 bytes.
        std::vector<sim::LogEntry> entries = sim_.Log().Entries();
        const std::size_t chunks = size / 8000 + 1;
        ASSERT_EQ(entries.size(), chunks);
        for (std::size_t i = 0; i < chunks; ++i) {
            const std::string text = "File Put NOTES G.DAT " + std::to_string(chunks - 1 - i) + (i ? " " : " ! ");
            EXPECT_EQ(entries[i].Text(), text);
            EXPECT_EQ(entries[i].payload.size() - text.size() - 1, i + 1 < chunks ? 8000 : size % 8000);
        }
        const std::vector<std::string> puts = Payloads(sim_.Log());

        // Handed over as they come and supplied in pieces: the same bytes with the same
        // commands, the last chunk marked once, also when it brings nothing.
        ClearSent();
        std::string got;
        int lasts = 0;
        ASSERT_EQ(FileGetStream("NOTES", "F.DAT",
                                [&](const char* bytes, std::size_t n, bool last) {
                                    EXPECT_EQ(lasts, 0) << "nothing after the last chunk";
                                    got.append(bytes, n);
                                    lasts += last;
                                    return true;
                                }),
                  1)
            << LastErrorText();
        EXPECT_EQ(got, data);
        EXPECT_EQ(lasts, 1);
        EXPECT_EQ(Payloads(sim_.Log()), gets);
        sim_.Modify([](sim::InstrumentState& s) { s.files.Remove("NOTES", "G.DAT"); });
        ClearSent();
        std::size_t at = 0;
        ASSERT_EQ(FileSetStream("NOTES", "G.DAT", static_cast<std::int64_t>(data.size()),
                                [&](char* to, std::size_t most, std::size_t& n) {
                                    n = std::min(most, data.size() - at);
                                    data.copy(to, n, at);
                                    at += n;
                                    return true;
                                }),
                  1)
            << LastErrorText();
        EXPECT_EQ(SimData("NOTES", "G.DAT"), data);
        EXPECT_EQ(Payloads(sim_.Log()), puts);
    }
}

// A sink or source that cannot go on stops the transfer at once, with its own reason.
// A sink or source that cannot go on stops the transfer at once, and the reason it
// recorded is the one the caller reads.
TEST_F(FilesTest, StreamThatCannotGoOnStopsTheTransfer) {
    SimFile("NOTES", "F.DAT", sim::PatternData(20000, "stop"));
    ClearSent();
    EXPECT_EQ(FileGetStream("NOTES", "F.DAT", [](const char*, std::size_t, bool) {
                  return RecordFileFailure(21003, "the sink's own reason");
              }),
              0);
    EXPECT_EQ(Sent(), (Names{"File Get NOTES F.DAT !", "File Get NOTES F.DAT"}));
    EXPECT_EQ(LastErrorCode(), 21003);
    EXPECT_STREQ(LastErrorText(), "the sink's own reason");
    ClearSent();
    EXPECT_EQ(FileSetStream("NOTES", "G.DAT", 20000, [](char*, std::size_t, std::size_t&) {
                  return RecordFileFailure(21001, "the source's own reason");
              }),
              0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(LastErrorCode(), 21001);
    EXPECT_STREQ(LastErrorText(), "the source's own reason");
}

// A file larger than the caller takes is refused at the first chunk that shows it: by
// its bytes, or by a count of chunks still to follow (all but the last 8000 bytes)
// that would pass the limit. Nothing past the limit reaches the sink.
TEST_F(FilesTest, StreamRefusesAFileLargerThanTheCallerTakes) {
    struct Case {
        std::size_t size;
        bool whole;
        std::size_t chunks;  // "File Get" commands after the opening one
        std::size_t taken;   // bytes handed to the sink
    } cases[] = {
        {20000, true, 3, 20000},   // 8000 + 8000 + 4000
        {20001, false, 3, 16000},  // the last chunk's bytes pass
        {24001, false, 1, 0},      // the first count says 8000 + 2 x 8000 and more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SimFile("NOTES", "F.DAT", sim::PatternData(c.size, "limit"));
        ClearSent();
        std::size_t taken = 0;
        const auto take = [&taken](const char*, std::size_t n, bool) {
            taken += n;
            return true;
        };
        const int done = FileGetStream("NOTES", "F.DAT", take, 20000);
        EXPECT_EQ(done, c.whole ? 1 : 0);
        EXPECT_EQ(Sent().size(), c.chunks + 1);
        EXPECT_EQ(taken, c.taken);
        if (!c.whole) {
            EXPECT_EQ(LastErrorCode(), 20506);
            EXPECT_STREQ(LastErrorText(), "FAILED FileGet: NOTES F.DAT holds more than 20000 bytes");
        }
    }
}

TEST_F(FilesTest, NamesWithDotsComeThroughWhole) {
    const std::string data = sim::PatternData(9000, "dots");
    SimFile("NOTES", "notes..txt", data);
    EXPECT_EQ(GetFolderFileList("NOTES"), Names{"notes..txt"});
    const auto local = scratch_ / "notes..txt";
    ASSERT_EQ(FileGet("NOTES", "notes..txt", local), 1) << LastErrorText();
    EXPECT_EQ(ReadLocal(local), data);
    ASSERT_EQ(FileSet("NOTES", "..copy", local), 1) << LastErrorText();
    EXPECT_EQ(SimData("NOTES", "..copy"), data);
}

TEST_F(FilesTest, BrokenChunksFail) {
    SimFile("NOTES", "F", sim::PatternData(20000, "f"));
    const auto local = scratch_ / "f";

    // A chunk without "|" ends the transfer; the earlier chunk stays in the file.
    sim_.Arm(sim::Fault::Nth(3).Reply("File 0x0 0"));
    // One command goes out before the chunks, so the third command is the request for the second
    // chunk. That is why exactly 8000 bytes remain in the local file.
    EXPECT_EQ(FileGet("NOTES", "F", local), 0);
    EXPECT_EQ(LastErrorCode(), 20506);
    EXPECT_STREQ(LastErrorText(), "FAILED FileGet: missing '|'");
    EXPECT_EQ(ReadLocal(local), sim::PatternData(20000, "f").substr(0, 8000));

    // A count that never reaches 0 stops at the second chunk instead of running on.
    sim_.Arm(sim::Fault::Matching("File Get NOTES F").Times(0).Reply("File 0x0 5 |abc"));
    ClearSent();
    EXPECT_EQ(FileGet("NOTES", "F", local), 0);
    EXPECT_EQ(LastErrorCode(), 20506);
    // Three commands are the opening one and two chunks: the repeated count of 5 is noticed as
    // soon as the second chunk shows no progress.
    EXPECT_EQ(Sent().size(), 3u);
    sim_.ClearFaults();

    // The "x" stands where the remaining count belongs, and a count that is not a number must end
    // the transfer as invalid data.
    sim_.Arm(sim::Fault::Nth(1).Reply("File 0x0 x |abc"));
    sim_.Arm(sim::Fault::Nth(2).Reply("File 0x0 x |abc"));
    EXPECT_EQ(FileGet("NOTES", "F", local), 0);
    EXPECT_STREQ(LastErrorText(), "FAILED FileGet: Invalid data");

    // The instrument refusing the file: its status, no message of our own.
    EXPECT_EQ(FileGet("NOTES", "NONE", local), 0);
    EXPECT_EQ(LastErrorCode(), 2);
    sim_.Arm(sim::Fault::Matching("File Put *").Status(0x2));
    // The local file is still there from the gets above, so the refusal comes from the instrument
    // and keeps its status 2. A local file that cannot be opened gives 20500 instead, as the next
    // call shows.
    EXPECT_EQ(FileSet("NOTES", "G", local), 0);
    EXPECT_EQ(LastErrorCode(), 2);
    EXPECT_EQ(FileSet("NOTES", "G", scratch_ / "absent"), 0);
    EXPECT_EQ(LastErrorCode(), 20500);
    EXPECT_STREQ(LastErrorText(), "FAILED FileSet: fopen");
}

TEST_F(FilesTest, HostileNamesNeverReachACommand) {
    const auto local = scratch_ / "f";
    // The local file exists, so FileSet cannot fail for want of it and the 20503 must come from
    // the name check.
    WriteLocal(local, "data");
    ClearSent();
    // Each name is tried as a file and as a folder. Among them are a space, which would split the
    // command, the "|" that marks off data in replies, path parts that lead elsewhere, and an
    // empty name that would leave out an argument.
    for (const char* name : {"..\\EVIL", "A B", "A|B", "..", "C:X", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileGet("NOTES", name, local), 0);
        EXPECT_EQ(LastErrorCode(), 20503);
        EXPECT_EQ(FileSet("NOTES", name, local), 0);
        EXPECT_EQ(FileGet(name, "F", local), 0);
        EXPECT_EQ(FileSet(name, "F", local), 0);
        EXPECT_EQ(LastErrorCode(), 20503);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FilesTest, LocalListingSkipsFolders) {
    WriteLocal(scratch_ / "a.txt", "a");
    WriteLocal(scratch_ / "b", "b");
    std::filesystem::create_directories(scratch_ / "sub");
    // ListLocalFiles is given the folder with its closing backslash, here and for the absent
    // folder.
    std::string folder = PathText(scratch_) + "\\";
    Names names = ListLocalFiles(folder);
    // The system promises no order for a folder's files, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"a.txt", "b"}));
    EXPECT_TRUE(ListLocalFiles(PathText(scratch_ / "absent") + "\\").empty());
}

TEST_F(FilesTest, LocalFolderGoesOverFileByFile) {
    WriteLocal(scratch_ / "ONE.DAT", sim::PatternData(9000, "one"));
    WriteLocal(scratch_ / "TWO.DAT", "");
    // The progress record is global and would keep its count from an earlier transfer, so it is
    // reset before each run.
    g_fileProgress = FileProgress{};
    ASSERT_EQ(PutLocalFolder("NOTES", PathText(scratch_) + "\\"), 1) << LastErrorText();
    EXPECT_EQ(SimData("NOTES", "ONE.DAT"), sim::PatternData(9000, "one"));
    EXPECT_EQ(SimData("NOTES", "TWO.DAT"), "");
    // The count is in files, not chunks: ONE.DAT needs two commands and the empty TWO.DAT one, but
    // done ends at 2.
    EXPECT_EQ(g_fileProgress.done, 2);

    // The first failed file ends it.
    sim_.Arm(sim::Fault::Matching("File Put NOTES * ! ").Status(0x2));
    g_fileProgress = FileProgress{};
    // The pattern matches the command that opens an upload, so whichever file comes first is
    // refused and done stays 0.
    EXPECT_EQ(PutLocalFolder("NOTES", PathText(scratch_) + "\\"), 0);
    EXPECT_EQ(g_fileProgress.done, 0);
    EndProgress();
}

}  // namespace
