// The zip classes against an independent implementation (Python's zipfile): what
// CZipper writes reads back there with the names, sizes and CRCs expected, and what
// it writes CUnzipper reads back; archives in memory are those written to disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/memory_archive.h"
#include "files/unzipper.h"
#include "files/zip_directory_check.h"
#include "files/zip_writer_thread.h"
#include "files/zipper.h"

namespace fs = std::filesystem;

namespace {

// Computes the CRC-32 that zip uses, bit by bit and without the zip classes, so their values are
// checked against a separate calculation. Empty input gives 0, since the start value is inverted
// again at the end.
std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when a 1 is shifted out.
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

// Runs the helper script in the given mode and returns what it prints. The quotes keep the path
// one word for the shell. If the pipe cannot be opened, the result is empty.
std::string RunPython(const std::string& mode, const fs::path& archive) {
    const std::string command = "python3 " SPECTRO_SOURCE_DIR "/tests/native/zip_interop.py " + mode + " '" +
                                archive.string() + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        // pclose waits for the script and returns its exit status, so a script that fails also
        // fails the test.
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
    // The largest product, 99999 * 7919, is about 792 million and still fits an int. The cast
    // keeps its low byte after the shift.
    for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>((i * 7919) >> 3));
    WriteAll(dir_ / "big", big);
    WriteAll(dir_ / "empty", "");
    WriteAll(dir_ / "one", "1");

    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZip(dir_ / "out.zip", false));
    // The leading backslashes are dropped: the entry is stored as JOBS\A, after a JOBS folder
    // entry.
    EXPECT_TRUE(zipper.AddFileToZip(dir_ / "big", "\\\\JOBS\\A"));
    EXPECT_TRUE(zipper.AddFileToZip(dir_ / "empty", "JOBS\\B.QJB"));
    EXPECT_TRUE(zipper.AddFileToZip(dir_ / "one", "TOP"));
    // A name with a drive letter is refused before anything is written, so no line for it appears
    // in the listing below.
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "one", "C:\\X"));
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "missing", "JOBS\\M"));
    // Neither refusal closes the archive, so a caller can go on adding files or close it normally.
    EXPECT_TRUE(zipper.IsOpen());
    ASSERT_TRUE(zipper.CloseZip());

    // A refused name adds nothing; every other name brings its folder entry first, even
    // when its source then cannot be opened.
    char expected[512];
    // JOBS appears three times because folder entries are not merged. The last one comes from the
    // missing source, and TOP has no folder part and so brings none.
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
    // Folder entries count as well: three for JOBS and three files.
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
    // The failed entry does not keep the archive from being closed successfully.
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
        {std::string(300, 'B'), false, "x"},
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
    // XOR with 0x10 flips exactly one bit, whatever the byte was, so the archive keeps its size
    // and its offsets.
    archive[archive.size() / 2] ^= 0x10;
    WriteAll(dir_ / "a.zip", archive);

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenZip(dir_ / "a.zip"));
    ASSERT_TRUE(unzipper.GotoFirstFile());
    // The first entry is the USER folder that came with the name, so the data is one step further.
    ASSERT_TRUE(unzipper.GotoNextFile());
    ZipEntryInfo info;
    ASSERT_TRUE(unzipper.GetFileInfo(info));
    EXPECT_EQ(info.name, "USER\\DATA");
    EXPECT_FALSE(unzipper.VerifyCurrentFile());
    // Unzipping must notice the damage by itself and not rely on an earlier call to
    // VerifyCurrentFile.
    EXPECT_FALSE(unzipper.UnzipFile(dir_ / "out" / "data"));
}

// The names of an archive held in memory, each file entry with its bytes after a tab,
// read in pieces of an odd size.
std::vector<std::string> MemoryEntries(MemoryArchive& archive) {
    std::vector<std::string> entries;
    CUnzipper unzipper;
    EXPECT_TRUE(unzipper.OpenZipInMemory(archive));
    for (bool more = unzipper.GotoFirstFile(); more; more = unzipper.GotoNextFile()) {
        ZipEntryInfo info;
        EXPECT_TRUE(unzipper.GetFileInfo(info));
        std::string data;
        EXPECT_TRUE(unzipper.OpenCurrentFile()) << info.name;
        char piece[3001];
        for (long long got; (got = unzipper.ReadCurrentFile(piece, sizeof piece)) > 0;) data.append(piece, got);
        EXPECT_TRUE(unzipper.CloseCurrentFile()) << info.name;
        entries.push_back(info.isFolder ? info.name : info.name + "\t" + data);
    }
    return entries;
}

std::string Bytes(const MemoryArchive& archive) {
    std::string bytes(archive.Size(), '\0');
    archive.Read(0, &bytes[0], bytes.size());
    return bytes;
}

// Bytes in memory, handed over in pieces, make the same archive as files holding them,
// with their times and attributes, and an archive in memory reads back like one on disk.
TEST_F(ZipArchiveTest, ArchiveInMemoryIsTheArchiveOfTheFiles) {
    std::string big;
    for (int i = 0; i < 100000; ++i) big.push_back(static_cast<char>((i * 7919) >> 3));
    const std::pair<std::string, std::string> files[] = {{"JOBS\\A", big}, {"JOBS\\B.QJB", ""}, {"TOP", "1"}};

    CZipper onDisk;
    ASSERT_TRUE(onDisk.OpenZip(dir_ / "out.zip", false));
    MemoryArchive archive;
    ASSERT_TRUE(archive.Append("old bytes", 9));
    CZipper inMemory;
    ASSERT_TRUE(inMemory.OpenZipInMemory(archive));
    for (const auto& [name, data] : files) {
        const fs::path source = dir_ / "src";
        WriteAll(source, data);
        EXPECT_TRUE(onDisk.AddFileToZip(source, name)) << name;
        LocalTime time;
        ASSERT_TRUE(GetFileWriteTime(source, time, true));
        ASSERT_TRUE(inMemory.OpenEntry(name, time, GetLocalFileAttributes(source))) << name;
        for (std::size_t at = 0; at < data.size(); at += 7000)
            EXPECT_TRUE(inMemory.WriteEntry(data.data() + at, std::min<std::size_t>(7000, data.size() - at)));
        EXPECT_TRUE(inMemory.CloseEntry()) << name;
    }
    EXPECT_FALSE(inMemory.OpenEntry("C:\\X", LocalTime{}, 0));
    EXPECT_FALSE(inMemory.WriteEntry("x", 1)) << "no entry open";
    ASSERT_TRUE(onDisk.CloseZip());
    ASSERT_TRUE(inMemory.CloseZip());
    EXPECT_TRUE(Bytes(archive) == ReadAll(dir_ / "out.zip")) << archive.Size() << " bytes in memory";

    EXPECT_EQ(MemoryEntries(archive),
              (std::vector<std::string>{"JOBS", "JOBS\\A\t" + big, "JOBS", "JOBS\\B.QJB\t", "TOP\t1"}));
}

// Pieces go in in the order handed over, however far the writer lags, files of any
// size split into pieces of any size; after a failed piece nothing more goes in.
TEST_F(ZipArchiveTest, WriterThreadKeepsTheOrderAndStopsAtAFailedEntry) {
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) many.push_back("F" + std::to_string(i % 3) + "\\" + std::to_string(i));
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::size_t size, piece;  // of each file, and of the pieces it is handed over in
        bool finished;
        std::size_t stored;  // file entries that make it into the archive
    } cases[] = {
        {"many small files, whole", many, 300, 300, true, many.size()},
        {"empty files", {"A\\1", "A\\2", "B\\3"}, 0, 1, true, 3},
        {"large files in chunks", {"A\\1", "A\\2", "B\\3"}, 600000, 8000, true, 3},
        {"refused third name", {"A\\1", "A\\2", "C:\\X", "A\\3", "A\\4"}, 20000, 8000, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryArchive archive;
        CZipper zipper;
        ASSERT_TRUE(zipper.OpenZipInMemory(archive));
        {
            ZipWriterThread writer(zipper);
            for (const std::string& name : c.names) {
                const std::string data(c.size, name.back());
                std::size_t at = 0;
                do {
                    ZipPiece piece;
                    piece.opens = at == 0;
                    piece.name = name;
                    piece.data = data.substr(at, c.piece);
                    at += c.piece;
                    piece.closes = at >= data.size();
                    writer.Add(std::move(piece));
                } while (at < data.size());
            }
            EXPECT_EQ(writer.Finish(), c.finished);
        }
        ASSERT_TRUE(zipper.CloseZip());
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.stored; ++i) {
            const std::string& name = c.names[i];
            expected.push_back(name.substr(0, name.find('\\')));
            expected.push_back(name + "\t" + std::string(c.size, name.back()));
        }
        EXPECT_EQ(MemoryEntries(archive), expected);
    }
}

// The most entries an archive holds without the format's 64-bit extensions read back
// whole and counted, here and in another reader; an entry past them is refused, and so
// is a file whose folder entry would fit without its own, so the archive never holds
// more than its count can say. That is why a backup takes at most half as many files.
TEST_F(ZipArchiveTest, ArchiveTakesTheMostEntriesItCanCountAndRefusesMore) {
    MemoryArchive archive;
    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZipInMemory(archive));
    for (int i = 0; i < CZipper::kMaxEntries - 1; ++i) {
        ASSERT_TRUE(zipper.OpenEntry("E" + std::to_string(i), LocalTime{}, 0)) << i;
        ASSERT_TRUE(zipper.CloseEntry());
    }
    WriteAll(dir_ / "one", "1");
    EXPECT_FALSE(zipper.OpenEntry("A\\PAIR", LocalTime{}, 0)) << "a folder entry and a file entry";
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "one", "A\\PAIR"));
    EXPECT_TRUE(zipper.PassedEntryLimit());
    ASSERT_TRUE(zipper.OpenEntry("LAST", LocalTime{}, 0)) << "one entry still fits";
    ASSERT_TRUE(zipper.CloseEntry());
    EXPECT_FALSE(zipper.OpenEntry("PAST", LocalTime{}, 0));
    EXPECT_FALSE(zipper.AddFileToZip(dir_ / "one", "PAST"));
    EXPECT_TRUE(zipper.PassedZipLimits());
    EXPECT_FALSE(zipper.CloseZip()) << "the archive lacks what was refused";

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenZipInMemory(archive));
    int n = 0;
    std::string last;
    for (bool more = unzipper.GotoFirstFile(); more; more = unzipper.GotoNextFile()) {
        ++n;
        ZipEntryInfo info;
        ASSERT_TRUE(unzipper.GetFileInfo(info));
        last = info.name;
    }
    EXPECT_EQ(n, CZipper::kMaxEntries);
    EXPECT_EQ(unzipper.GetFileCount(), n);
    EXPECT_EQ(last, "LAST");
    ZipDirectory checked;
    EXPECT_TRUE(CheckZipDirectory(archive, checked)) << "the restore's check passes it";
    EXPECT_EQ(checked.entries, static_cast<std::uint32_t>(n));
    EXPECT_EQ(checked.files, static_cast<std::uint32_t>(n));
    WriteAll(dir_ / "most.zip", Bytes(archive));
    const std::string listing = RunPython("read", dir_ / "most.zip");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), n + 1);
    EXPECT_EQ(listing.substr(listing.size() - 3), "ok\n");

    MemoryArchive next;
    ASSERT_TRUE(zipper.OpenZipInMemory(next));
    EXPECT_FALSE(zipper.PassedEntryLimit()) << "the next open starts afresh";
    EXPECT_TRUE(zipper.OpenEntry("A\\PAIR", LocalTime{}, 0));
    EXPECT_TRUE(zipper.CloseZip());
}

// However far the writer lags behind, what waits for it stays bounded: Add waits while
// the queue holds its most pieces or bytes, so memory does not grow with the files.
TEST_F(ZipArchiveTest, WriterThatLagsHoldsTheCallerBack) {
    struct Case {
        const char* what;
        std::size_t pieceBytes;
        std::size_t mostHandedOver;  // the piece being written and those that wait
    } cases[] = {
        {"small pieces", 100, ZipWriterThread::kMaxWaitingPieces + 1},
        {"large pieces", 100 * 1024, 1 + (ZipWriterThread::kMaxWaitingBytes + 100 * 1024 - 1) / (100 * 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        std::size_t written = 0;
        std::atomic<std::size_t> handedOver{0};
        {
            ZipWriterThread writer([&](const ZipPiece&) {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [&] { return open; });
                ++written;
                return true;
            });
            std::thread caller([&] {
                for (int i = 0; i < 200; ++i) {
                    ZipPiece piece;
                    piece.data.assign(c.pieceBytes, 'x');
                    if (!writer.Add(std::move(piece))) return;
                    ++handedOver;
                }
            });
            // The caller gets as far as the bound lets it and no further.
            for (int i = 0; i < 200 && handedOver < c.mostHandedOver; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(handedOver.load(), c.mostHandedOver);
            {
                std::lock_guard<std::mutex> hold(lock);
                open = true;
            }
            changed.notify_all();
            caller.join();
            EXPECT_TRUE(writer.Finish());
        }
        EXPECT_EQ(written, 200u);
    }
}

// A write that would take the archive past its limit is refused, and the zipper says
// so after its close as well; the next open starts afresh.
TEST_F(ZipArchiveTest, ArchivePastItsLimitIsRefused) {
    std::string noise(200000, '\0');
    std::uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    MemoryArchive archive(100000);
    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZipInMemory(archive));
    ASSERT_TRUE(zipper.OpenEntry("A\\NOISE", LocalTime{}, 0));
    bool written = true;
    for (std::size_t at = 0; at < noise.size() && written; at += 8000) written = zipper.WriteEntry(&noise[at], 8000);
    EXPECT_FALSE(written && zipper.CloseEntry());
    EXPECT_FALSE(zipper.CloseZip());
    EXPECT_TRUE(archive.Overflowed());
    EXPECT_LE(archive.Size(), 100000u);
    EXPECT_TRUE(zipper.PassedZipLimits());

    MemoryArchive roomy;
    ASSERT_TRUE(zipper.OpenZipInMemory(roomy));
    EXPECT_FALSE(zipper.PassedZipLimits());
    ASSERT_TRUE(zipper.OpenEntry("A\\NOISE", LocalTime{}, 0));
    EXPECT_TRUE(zipper.WriteEntry(noise.data(), noise.size()));
    EXPECT_TRUE(zipper.CloseEntry());
    EXPECT_TRUE(zipper.CloseZip());
    EXPECT_EQ(MemoryEntries(roomy), (std::vector<std::string>{"A", "A\\NOISE\t" + noise}));
}

// An entry read in pieces counts as whole only when it was read to its end and matched
// its CRC.
TEST_F(ZipArchiveTest, EntryReadInPiecesIsWholeOnlyAtItsEnd) {
    std::string data;
    for (int i = 0; i < 5000; ++i) data += "spectral " + std::to_string(i);
    MemoryArchive archive;
    CZipper zipper;
    ASSERT_TRUE(zipper.OpenZipInMemory(archive));
    ASSERT_TRUE(zipper.OpenEntry("USER\\DATA", LocalTime{}, 0));
    ASSERT_TRUE(zipper.WriteEntry(data.data(), data.size()));
    ASSERT_TRUE(zipper.CloseEntry());
    ASSERT_TRUE(zipper.CloseZip());

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenZipInMemory(archive));
    ASSERT_TRUE(unzipper.GotoFirstFile());
    ASSERT_TRUE(unzipper.GotoNextFile());
    char piece[1000];
    EXPECT_EQ(unzipper.ReadCurrentFile(piece, sizeof piece), -1) << "not open";
    ASSERT_TRUE(unzipper.OpenCurrentFile());
    EXPECT_EQ(unzipper.ReadCurrentFile(piece, sizeof piece), 1000);
    EXPECT_FALSE(unzipper.CloseCurrentFile()) << "read only in part";

    // One flipped bit in the deflated data.
    std::string bytes = Bytes(archive);
    bytes[bytes.size() / 2] ^= 0x10;
    MemoryArchive damaged;
    ASSERT_TRUE(damaged.Append(bytes.data(), bytes.size()));
    ASSERT_TRUE(unzipper.OpenZipInMemory(damaged));
    ASSERT_TRUE(unzipper.GotoFirstFile());
    ASSERT_TRUE(unzipper.GotoNextFile());
    ASSERT_TRUE(unzipper.OpenCurrentFile());
    bool failed = false;
    for (long long got = 1; got > 0 && !failed;) failed = (got = unzipper.ReadCurrentFile(piece, sizeof piece)) < 0;
    EXPECT_FALSE(!failed && unzipper.CloseCurrentFile());
}

TEST_F(ZipArchiveTest, ClosedObjectsRefuseEverything) {
    CZipper zipper;
    // Closing a zipper that was never opened succeeds, whereas the unzipper below reports false
    // for the same call.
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
    // The failed OpenZip has left the object closed, so there is nothing to close.
    EXPECT_FALSE(unzipper.CloseZip());
}

}  // namespace
