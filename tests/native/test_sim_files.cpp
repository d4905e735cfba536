// The simulator's file system: paged listings, chunked get and put with their counts,
// "File Format", and the control lines that seed and read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/core/control_protocol.h"
#include "sim/core/instrument.h"
#include "sim/core/text_util.h"

namespace {

std::string Ask(sim::Instrument& instrument, const std::string& line) {
    return sim::HandleControlLine(instrument, line).answer;
}

// gtest builds a new fixture for each test, so files, page size and open transfers do not carry
// over from one test to the next.
class SimFilesTest : public ::testing::Test {
protected:
    std::string Respond(const std::string& command) { return sim_.Respond(command); }
    sim::Instrument sim_;
};

TEST_F(SimFilesTest, FolderListPagesAndEmptyFolder) {
    EXPECT_EQ(Respond("File List"), "File 0x0 FACTORY SAMPLES JOBS JOBMISC IMGS STANDARDS SETTINGS NOTES");
    EXPECT_EQ(Respond("File List NOTES"), "File 0x0 0");
    EXPECT_EQ(Respond("File List NOWHERE"), "File 0x2");

    // With 2 names a page, the five files fill pages 0, 1 and 2, and "..." says that more names
    // follow. A page past the end has nothing after the status, while an empty folder answers "0".
    ASSERT_EQ(Ask(sim_, "set files.pagesize 2"), "OK");
    for (const char* name : {"A", "B.C.D", "E", "F", "G"}) Ask(sim_, std::string("file put NOTES ") + name);
    EXPECT_EQ(Respond("File List NOTES"), "File 0x0 A B.C.D ...");
    EXPECT_EQ(Respond("File List NOTES 1"), "File 0x0 E F ...");
    EXPECT_EQ(Respond("File List NOTES 2"), "File 0x0 G");
    EXPECT_EQ(Respond("File List NOTES 3"), "File 0x0");
}

// A file of s bytes goes out in s / 8000 + 1 chunks, each telling how many follow.
TEST_F(SimFilesTest, GetAndPutCountDownInChunksOf8000) {
    // A size that is a multiple of 8000 ends with an empty chunk: 8000 bytes give the counts 1 and
    // 0.
    struct Case {
        std::size_t size;
        std::vector<long> counts;
    } cases[] = {
        {0, {0}}, {1, {0}}, {7999, {0}}, {8000, {1, 0}}, {8001, {1, 0}}, {20000, {2, 1, 0}},
        {100000, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_EQ(Ask(sim_, "file fill NOTES F " + std::to_string(c.size)), "OK");

        // The "!" opens the transfer and brings no data; the chunks come from the same command
        // without it.
        ASSERT_EQ(Respond("File Get NOTES F !"), "File 0x0");
        std::string got;
        for (long expected : c.counts) {
            std::string reply = Respond("File Get NOTES F");
            // The first bar ends the text part; a later one would belong to the data.
            std::size_t bar = reply.find('|');
            ASSERT_NE(bar, std::string::npos);
            EXPECT_EQ(reply.substr(0, bar), "File 0x0 " + std::to_string(expected) + " ");
            std::string chunk = reply.substr(bar + 1);
            // 20000 bytes arrive as 8000, 8000 and 4000.
            EXPECT_EQ(chunk.size(), expected ? 8000u : c.size % 8000);
            got += chunk;
        }
        EXPECT_EQ(got, sim::PatternData(c.size, "NOTES/F"));

        // Back in under another name, as the driver sends it.
        long follow = static_cast<long>(c.size / 8000);
        // For 20000 bytes the counts sent are 2, 1 and 0, and only the command at offset 0 has the
        // "!" that begins a new file.
        for (std::size_t offset = 0; follow >= 0; offset += 8000, --follow) {
            std::string command = "File Put NOTES G " + std::to_string(follow) + (offset ? " |" : " ! |");
            // substr throws when its start lies past the end. That could happen here only after a
            // short read, since the EXPECT checks above do not stop the test.
            command += got.substr(std::min(offset, got.size()), 8000);
            ASSERT_EQ(Respond(command), "File 0x0");
        }
        // From the second size on, G already exists, so this also shows that a new put replaces
        // the old content.
        EXPECT_EQ(Ask(sim_, "file get NOTES G"), got.empty() ? "OK" : "OK " + sim::Escape(got));
    }
}

TEST_F(SimFilesTest, TransfersOutOfOrderAreRefused) {
    Ask(sim_, "file put NOTES F abc");
    EXPECT_EQ(Respond("File Get NOTES F"), "File 0x2");          // not opened
    EXPECT_EQ(Respond("File Get NOTES NONE !"), "File 0x2");
    EXPECT_EQ(Respond("File Put NOTES G 0 |x"), "File 0x2");     // no first chunk
    EXPECT_EQ(Respond("File Put NOTES G 2 ! |x"), "File 0x0");
    EXPECT_EQ(Respond("File Put NOTES G 0 |y"), "File 0x2");     // skipped a count
    EXPECT_EQ(Respond("File Put NOTES G 1 ! "), "File 0x2");     // no binary part
    // The put of G that was begun never reached count 0, so no G is listed.
    EXPECT_EQ(Ask(sim_, "file list NOTES"), "OK F");
}

TEST_F(SimFilesTest, FormatEmptiesOneFolder) {
    EXPECT_EQ(Respond("File Format STANDARDS"), "File 0x0");
    // The folder itself stays: it answers "0" and not status 0x2.
    EXPECT_EQ(Respond("File List STANDARDS"), "File 0x0 0");
    EXPECT_EQ(Respond("File List JOBS"), "File 0x0 JOB1.QJB");
    EXPECT_EQ(Respond("File Format NOWHERE"), "File 0x2");
    // The refused format of NOWHERE is not counted.
    EXPECT_EQ(Ask(sim_, "get files.formats"), "OK 1");
}

TEST_F(SimFilesTest, ControlLinesTakeAnyNameAndBytes) {
    // USER is not among the folders listed at the start, and the put still succeeds. Escapes are
    // decoded on the way in, so the name holds a real backslash and is listed back unchanged.
    EXPECT_EQ(Ask(sim_, "file put USER ..%5CEVIL %00%FFa%20b"), "OK");
    EXPECT_EQ(Ask(sim_, "file get USER ..%5CEVIL"), "OK %00%FFa%20b");
    EXPECT_EQ(Respond("File List USER"), "File 0x0 ..\\EVIL");
    EXPECT_EQ(Ask(sim_, "file list USER"), "OK ..\\EVIL");
    EXPECT_EQ(Ask(sim_, "file remove USER ..%5CEVIL"), "OK");
    EXPECT_EQ(Ask(sim_, "file get USER ..%5CEVIL").substr(0, 3), "ERR");
    EXPECT_EQ(Ask(sim_, "file mkdir EMPTY"), "OK");
    EXPECT_EQ(Ask(sim_, "file list EMPTY"), "OK");
    EXPECT_EQ(Ask(sim_, "file clear"), "OK");
    EXPECT_EQ(Ask(sim_, "file folders"), "OK");
    // Clearing takes the folders away as well, so no name follows the status.
    EXPECT_EQ(Respond("File List"), "File 0x0");
    EXPECT_EQ(Ask(sim_, "file fill A B -1").substr(0, 3), "ERR");
}

}  // namespace
