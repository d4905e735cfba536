// The restore's check of a zip archive's directory, over the whole input as an
// archive: what it passes, the zip reader opens with the count the check gave, and
// walks no further than that.
#include "files/memory_archive.h"
#include "files/unzipper.h"
#include "files/zip_directory_check.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryArchive archive;
    fuzz::Check(archive.Append(data, size), "the input held in memory");
    std::uint32_t entries = 1;
    if (!CheckZipDirectory(archive, entries)) {
        fuzz::Check(entries == 0, "a count from a refused archive");
        return 0;
    }
    // The zip reader opens no archive without entries.
    if (entries == 0) return 0;
    CUnzipper unzipper;
    fuzz::Check(unzipper.OpenZipInMemory(archive), "a checked archive that the reader cannot open");
    fuzz::Check(unzipper.GetFileCount() == static_cast<int>(entries), "the reader counts otherwise");
    std::uint32_t walked = 0;
    for (bool more = unzipper.GotoFirstFile(); more; more = unzipper.GotoNextFile()) {
        fuzz::Check(++walked <= entries, "the reader walks past the checked directory");
        ZipEntryInfo info;
        fuzz::Check(unzipper.GetFileInfo(info), "an entry the reader walked but cannot describe");
    }
    return 0;
}
