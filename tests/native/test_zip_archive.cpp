// The zip classes against an independent implementation (Python's zipfile): what
// CZipper writes reads back there with the names, sizes and CRCs expected, and what
// it writes CUnzipper reads back; archives in memory are those written to disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "files/unzipper.h"
#include "files/zip_writer_thread.h"
#include "files/zipper.h"

namespace fs = std::filesystem;

namespace {

std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

std::string RunPython(const std::string& mode, const fs::path& archive) {
    const std::string command = "python3 " SPECTRO_SOURCE_DIR "/tests/native/zip_interop.py " + mode + " '" +
                                archive.string() + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return out;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zip_archive_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ZipArchiveTest, WrittenArchiveReadsBackInAnotherReader) {
    std::string big;
    for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>((i * 7919) >> 3));
    WriteAll(dir_ / "big", big);
    WriteAll(dir_ / "empty", "");
    WriteAll(dir_ / "one", "1");

    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZip(dir_ / "out.zip", false));
    EXPECT_TRUE(zipper.AddFileToZip(dir_ / "big", "\\\\JOBS\\A"));
    EXPECT_TRUE(zipper.AddFileToZip(dir_ / "empty", "JOBS\\B.QJB"));
    EXPECT_TRUE(zipper.AddFileToZip(dir_ / "one", "TOP"));
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "one", "C:\\X"));
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "missing", "JOBS\\M"));
    EXPECT_TRUE(zipper.IsOpen());
    ASSERT_TRUE(zipper.CloseZip());

    // A refused name adds nothing; every other name brings its folder entry first, even
    // when its source then cannot be opened.
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "JOBS\t0\t00000000\t00000000\t10\n"
                  "JOBS\\A\t100000\t%08x\t%08x\t0\n"
                  "JOBS\t0\t00000000\t00000000\t10\n"
                  "JOBS\\B.QJB\t0\t00000000\t00000000\t0\n"
                  "TOP\t1\t%08x\t%08x\t0\n"
                  "JOBS\t0\t00000000\t00000000\t10\n"
                  "ok\n",
                  Crc32(big), Crc32(big), Crc32("1"), Crc32("1"));
    EXPECT_EQ(RunPython("read", dir_ / "out.zip"), expected);

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenZip(dir_ / "out.zip"));
    EXPECT_EQ(unzipper.GetFileCount(), 6);
}

// A source that opens but cannot be read (here a folder) fails the entry instead of
// passing for an empty file.
TEST_F(ZipArchiveTest, ReadErrorFailsTheEntry) {
    fs::create_directories(dir_ / "folder");
    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZip(dir_ / "out.zip", false));
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "folder", "USER\\F"));
    EXPECT_TRUE(zipper.IsOpen());
    EXPECT_TRUE(zipper.CloseZip());
}

TEST_F(ZipArchiveTest, ArchiveOfAnotherWriterUnzipsWhole) {
    RunPython("write", dir_ / "in.zip");
    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenZip(dir_ / "in.zip"));
    ASSERT_EQ(unzipper.GetFileCount(), 4);
    ASSERT_TRUE(unzipper.GotoFirstFile());

    struct Expected {
        std::string name;
        bool folder;
        std::string data;
    } expected[] = {
        {"USER\\", true, ""},
        {"USER\\A.TXT", false, std::string()},
        {"USER\\EMPTY", false, ""},
        {std::string(260, 'B'), false, "x"},
    };
    for (int i = 0; i < 2000; ++i) expected[1].data += "hello ";

    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ZipEntryInfo info;
        ASSERT_TRUE(unzipper.GetFileInfo(info));
        EXPECT_EQ(info.name, expected[i].name) << i;
        EXPECT_EQ(info.isFolder, expected[i].folder) << i;
        EXPECT_TRUE(unzipper.VerifyCurrentFile()) << i;
        if (!info.isFolder) {
            const fs::path target = dir_ / "deep" / "er" / ("f" + std::to_string(i));
            ASSERT_TRUE(unzipper.UnzipFile(target)) << i;
            EXPECT_EQ(ReadAll(target), expected[i].data) << i;
            EXPECT_EQ(info.crc32, Crc32(expected[i].data)) << i;
            EXPECT_FALSE(unzipper.UnzipFile("no-folder-part")) << i;
        }
        EXPECT_EQ(unzipper.GotoNextFile(), i + 1 < std::size(expected)) << i;
    }

    // The restored file carries the entry's time stamp (local time).
    struct stat st;
    ASSERT_EQ(stat((dir_ / "deep" / "er" / "f1").c_str(), &st), 0);
    struct tm parts;
    localtime_r(&st.st_mtime, &parts);
    EXPECT_EQ(parts.tm_year + 1900, 2024);
    EXPECT_EQ(parts.tm_mon, 2);
    EXPECT_EQ(parts.tm_mday, 5);
    EXPECT_EQ(parts.tm_hour, 14);
    EXPECT_EQ(parts.tm_min, 30);
    EXPECT_EQ(parts.tm_sec, 20);
}

TEST_F(ZipArchiveTest, DamagedEntryFailsVerification) {
    std::string data;
    for (int i = 0; i < 5000; ++i) data += "spectral " + std::to_string(i);
    WriteAll(dir_ / "src", data);
    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZip(dir_ / "a.zip", false));
    ASSERT_TRUE(zipper.AddFileToZip(dir_ / "src", "USER\\DATA"));
    ASSERT_TRUE(zipper.CloseZip());

    // One flipped bit in the middle of the deflated data: the directory still reads.
    std::string archive = ReadAll(dir_ / "a.zip");
    archive[archive.size() / 2] ^= 0x10;
    WriteAll(dir_ / "a.zip", archive);

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenZip(dir_ / "a.zip"));
    ASSERT_TRUE(unzipper.GotoFirstFile());
    ASSERT_TRUE(unzipper.GotoNextFile());
    ZipEntryInfo info;
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_EQ(info.name, "USER\\DATA");
    EXPECT_FALSE(unzipper.VerifyCurrentFile());
    EXPECT_FALSE(unzipper.UnzipFile(dir_ / "out" / "data"));
}

// The names of an archive held in memory, each file entry with its bytes after a tab.
std::vector<std::string> MemoryEntries(std::string& archive) {
    std::vector<std::string> entries;
    CUnzipper unzipper;
    EXPECT_TRUE(unzipper.OpenZipInMemory(archive));
    for (bool more = unzipper.GotoFirstFile(); more; more = unzipper.GotoNextFile()) {
        ZipEntryInfo info;
        EXPECT_TRUE(unzipper.GetFileInfo(info));
        std::string data;
        EXPECT_EQ(unzipper.ReadCurrentFile(data), !info.isFolder) << info.name;
        entries.push_back(info.isFolder ? info.name : info.name + "\t" + data);
    }
    return entries;
}

// Bytes in memory make the same archive as files holding them, with their times and
// attributes, and an archive in memory reads back like one on disk.
TEST_F(ZipArchiveTest, ArchiveInMemoryIsTheArchiveOfTheFiles) {
    std::string big;
    for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>((i * 7919) >> 3));
    const std::pair<std::string, std::string> files[] = {{"JOBS\\A", big}, {"JOBS\\B.QJB", ""}, {"TOP", "1"}};

    CZipper onDisk;
    ASSERT_TRUE(onDisk.OpenZip(dir_ / "out.zip", false));
    std::string archive = "old bytes";
    CZipper inMemory;
    ASSERT_TRUE(inMemory.OpenZipInMemory(archive));
    for (const auto& [name, data] : files) {
        const fs::path source = dir_ / "src";
        WriteAll(source, data);
        EXPECT_TRUE(onDisk.AddFileToZip(source, name)) << name;
        LocalTime time;
        ASSERT_TRUE(GetFileWriteTime(source, time, true));
        EXPECT_TRUE(inMemory.AddDataToZip(data, name, time, GetLocalFileAttributes(source))) << name;
    }
    EXPECT_FALSE(inMemory.AddDataToZip("x", "C:\\X", LocalTime{}, 0));
    ASSERT_TRUE(onDisk.CloseZip());
    ASSERT_TRUE(inMemory.CloseZip());
    EXPECT_TRUE(archive == ReadAll(dir_ / "out.zip")) << archive.size() << " bytes in memory";

    EXPECT_EQ(MemoryEntries(archive),
              (std::vector<std::string>{"JOBS", "JOBS\\A\t" + big, "JOBS", "JOBS\\B.QJB\t", "TOP\t1"}));
}

// Entries go in in the order handed over, however far the writer lags; after a failed
// entry nothing more goes in.
TEST_F(ZipArchiveTest, WriterThreadKeepsTheOrderAndStopsAtAFailedEntry) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("F" + std::to_string(i % 3) + "\\" + std::to_string(i));
    const struct {
        const char* what;
        std::vector<std::string> names;
        bool finished;
        std::size_t stored;  // file entries that make it into the archive
    } cases[] = {
        {"all written", many, true, many.size()},
        {"refused third name", {"A\\1", "A\\2", "C:\\X", "A\\3", "A\\4"}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string archive;
        CZipper zipper;
        ASSERT_TRUE(zipper.OpenZipInMemory(archive));
        {
            ZipWriterThread writer(zipper);
            for (const std::string& name : c.names) writer.Add(ZipEntryData{name, std::string(20000, name[0]), {}, 0});
            EXPECT_EQ(writer.Finish(), c.finished);
        }
        ASSERT_TRUE(zipper.CloseZip());
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.stored; ++i) {
            const std::string& name = c.names[i];
            expected.push_back(name.substr(0, name.find('\\')));
            expected.push_back(name + "\t" + std::string(20000, name[0]));
        }
        EXPECT_EQ(MemoryEntries(archive), expected);
    }
}

TEST_F(ZipArchiveTest, ClosedObjectsRefuseEverything) {
    CZipper zipper;
    EXPECT_TRUE(zipper.CloseZip());
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "x", "A\\B"));
    EXPECT_FALSE(zipper.OpenZip("", false));

    CUnzipper unzipper;
    EXPECT_FALSE(unzipper.GotoFirstFile());
    EXPECT_FALSE(unzipper.GotoNextFile());
    EXPECT_EQ(unzipper.GetFileCount(), 0);
    ZipEntryInfo info;
    EXPECT_FALSE(unzipper.GetFileInfo(info));
    EXPECT_FALSE(unzipper.OpenZip(dir_ / "absent.zip"));
    EXPECT_FALSE(unzipper.CloseZip());
}

}  // namespace
