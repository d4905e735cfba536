// The restore's check of an archive's directory: what the zipper writes passes, with
// its count; each damage that the zip reader would pass over is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/memory_archive.h"
#include "files/zip_directory_check.h"
#include "files/zipper.h"
#include "tests/support/zip_damage.h"

namespace {

const std::string kName = "USER\\u08.txt";
// Long enough to hold a 64-bit locator and its record's signature.
const std::string kLongName = "NOTES\\" + std::string(24, 'x');

// An archive as the backup writes it: a folder entry and a file entry per name with
// a backslash.
std::string Written(const zipdamage::Files& files) {
    MemoryArchive archive;
    CZipper zipper;
    EXPECT_TRUE(zipper.OpenZipInMemory(archive));
    for (const auto& [name, data] : files) {
        EXPECT_TRUE(zipper.OpenEntry(name, LocalTime{}, 0)) << name;
        EXPECT_TRUE(zipper.WriteEntry(data.data(), data.size())) << name;
        EXPECT_TRUE(zipper.CloseEntry()) << name;
    }
    EXPECT_TRUE(zipper.CloseZip());
    std::string bytes(archive.Size(), '\0');
    archive.Read(0, &bytes[0], bytes.size());
    return bytes;
}

std::string Written(const std::vector<std::string>& names) {
    zipdamage::Files files;
    for (const std::string& name : names) files.emplace_back(name, std::string(3000, 'd'));
    return Written(files);
}

bool Check(const std::string& bytes, ZipDirectory& directory) {
    MemoryArchive archive;
    EXPECT_TRUE(archive.Append(bytes.data(), bytes.size()));
    return CheckZipDirectory(archive, directory);
}

TEST(ZipDirectoryCheck, ArchivesAsWrittenPassWithTheirCount) {
    ZipDirectory directory{99, 99};
    // The longest name a backup writes: two names of 255 bytes and a backslash.
    const std::string longest = std::string(255, 'F') + "\\" + std::string(255, 'n');
    EXPECT_TRUE(Check(Written({"USER\\A", kName, kLongName, longest}), directory));
    EXPECT_EQ(directory.entries, 8u);
    EXPECT_EQ(directory.files, 4u);
    const std::string empty = Written(std::vector<std::string>{});
    EXPECT_EQ(empty.size(), zipdamage::kEndRecordBytes) << "the end record alone";
    EXPECT_TRUE(Check(empty, directory));
    EXPECT_EQ(directory.entries, 0u);
    EXPECT_EQ(directory.files, 0u);

    // Folder entries alone: the restore refuses an archive without files by the count.
    const zipdamage::Forgery alone = zipdamage::FolderEntryAlone();
    std::string bytes = Written(alone.files);
    alone.apply(bytes);
    EXPECT_TRUE(Check(bytes, directory));
    EXPECT_EQ(directory.entries, 1u);
    EXPECT_EQ(directory.files, 0u);
}

TEST(ZipDirectoryCheck, DamagedDirectoryIsRefused) {
    const std::string good = Written({"USER\\A", kName, kLongName});
    std::vector<zipdamage::Damage> damages = zipdamage::DirectoryDamages(kName);
    damages.push_back({"first byte", [](std::string& b) { b[0] ^= 0x01; }});
    damages.push_back({"a byte behind the end record", [](std::string& b) { b.push_back('\0'); }});
    damages.push_back({"an archive comment's length",
                       [](std::string& b) { zipdamage::AddToEndRecord(b, zipdamage::kCommentBytes, 2, 1); }});
    damages.push_back({"the end record cut", [](std::string& b) { b.pop_back(); }});
    damages.push_back({"a local header's name length",
                       [](std::string& b) { zipdamage::AddToField(b, b.find(kName) - 4, 2, 1); }});
    damages.push_back({"a local header's offset one on",
                       [](std::string& b) { zipdamage::AddToField(b, b.rfind(kName) - 4, 4, 1); }});
    damages.push_back({"the directory's offset one on",
                       [](std::string& b) { zipdamage::AddToEndRecord(b, zipdamage::kDirectoryOffset, 4, 1); }});
    damages.push_back({"a 64-bit locator that the zip reader follows", [](std::string& b) {
        // Both copies of the long name become a locator naming the record signature
        // that follows it in the central copy: the names still agree.
        const std::size_t central = b.rfind(kLongName) + 6;
        std::string locator("PK\6\7\0\0\0\0" "........" "\1\0\0\0" "PK\6\6", 24);
        for (std::size_t i = 0; i < 8; ++i) locator[8 + i] = static_cast<char>((central + 20) >> (8 * i));
        b.replace(b.find(kLongName) + 6, locator.size(), locator);
        b.replace(central, locator.size(), locator);
    }});
    for (const zipdamage::Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string bytes = good;
        damage.apply(bytes);
        ASSERT_NE(bytes, good);
        ZipDirectory directory{99, 99};
        EXPECT_FALSE(Check(bytes, directory));
        EXPECT_EQ(directory.entries, 0u);
        EXPECT_EQ(directory.files, 0u);
    }
}

// Directories that agree with themselves but that no backup writes: entries that share
// or overlap what they point at, two files of one name, 64-bit sizes, a folder entry
// with data, a name longer than any backup's.
TEST(ZipDirectoryCheck, ForgedDirectoryIsRefused) {
    for (const zipdamage::Forgery& forgery : zipdamage::DirectoryForgeries()) {
        SCOPED_TRACE(forgery.what);
        std::string bytes = Written(forgery.files);
        ZipDirectory directory;
        if (forgery.apply) {
            ASSERT_TRUE(Check(bytes, directory)) << "as written";
            forgery.apply(bytes);
        }
        directory = ZipDirectory{99, 99};
        EXPECT_FALSE(Check(bytes, directory));
        EXPECT_EQ(directory.entries, 0u);
        EXPECT_EQ(directory.files, 0u);
    }
}

}  // namespace
