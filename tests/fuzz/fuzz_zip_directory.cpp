// The restore's check of a zip archive's directory, over the whole input as an
// archive: what it passes, the zip reader opens with the count the check gave, walks
// no further than that, and describes with as many file entries, none of a 64-bit
// size, no two of one name.
#include <set>
#include <string>

#include "files/memory_archive.h"
#include "files/unzipper.h"
#include "files/zip_directory_check.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryArchive archive;
    fuzz::Check(archive.Append(data, size), "the input held in memory");
    ZipDirectory directory{1, 1};
    if (!CheckZipDirectory(archive, directory)) {
        fuzz::Check(directory.entries == 0 && directory.files == 0, "a count from a refused archive");
        return 0;
    }
    fuzz::Check(directory.files <= directory.entries, "more files than entries");
    // The zip reader opens no archive without entries.
    if (directory.entries == 0) return 0;
    CUnzipper unzipper;
    fuzz::Check(unzipper.OpenZipInMemory(archive), "a checked archive that the reader cannot open");
    fuzz::Check(unzipper.GetFileCount() == static_cast<int>(directory.entries), "the reader counts otherwise");
    std::uint32_t walked = 0;
    std::set<std::string> files;
    for (bool more = unzipper.GotoFirstFile(); more; more = unzipper.GotoNextFile()) {
        fuzz::Check(++walked <= directory.entries, "the reader walks past the checked directory");
        ZipEntryInfo info;
        fuzz::Check(unzipper.GetFileInfo(info), "an entry the reader walked but cannot describe");
        fuzz::Check(info.compressedSize != 0xFFFFFFFF && info.uncompressedSize != 0xFFFFFFFF,
                    "a 64-bit size the check passed");
        if (!info.isFolder) fuzz::Check(files.insert(info.name).second, "two file entries of one name");
    }
    fuzz::Check(files.size() == directory.files, "the reader finds another number of files");
    return 0;
}
