#include "files/backup_cipher.h"

#include <windows.h>

#include <cstdio>
#include <new>

#include "base/error_codes.h"
#include "control/instrument.h"
#include "files/backup_key.h"
#include "files/file_failure.h"
#include "files/rc4.h"

namespace {

int Failure(const char* format, const LocalPath& path) {
    return RecordFileFailure(err::kBackupFile, format, PathText(path).c_str(), static_cast<unsigned>(GetLastError()));
}

void Crypt(std::string& data) {
    const IdentityState& id = g_instrument.identity;
    Rc4Crypt(BackupKeyText(id.serialNumber, id.reportedModel, id.firmwareVersion),
             reinterpret_cast<unsigned char*>(&data[0]), data.size());
}

}  // namespace

int ReadBackupFile(const LocalPath& path, std::string& archive) {
    archive.clear();
    std::FILE* in = OpenLocalFile(path, "rb", ShareMode::Readers);
    if (!in) return Failure(errtext::kBackupOpenInput, path);
    std::int64_t size = -1;
    if (SeekLocalFile(in, 0, SEEK_END) == 0) size = TellLocalFile(in);
    bool read = size >= 0 && SeekLocalFile(in, 0, SEEK_SET) == 0;
    if (read) {
        try {
            archive.resize(static_cast<std::size_t>(size));
            read = std::fread(&archive[0], 1, archive.size(), in) == archive.size();
        } catch (const std::bad_alloc&) {
            read = false;
        }
    }
    std::fclose(in);
    if (!read) {
        archive.clear();
        return Failure(errtext::kBackupReadInput, path);
    }
    Crypt(archive);
    return 1;
}

int WriteBackupFile(const LocalPath& path, std::string& archive) {
    Crypt(archive);
    std::FILE* out = OpenLocalFile(path, "wb", ShareMode::None);
    if (!out) return Failure(errtext::kBackupCreateOutput, path);
    bool written = std::fwrite(archive.data(), 1, archive.size(), out) == archive.size();
    if (std::fclose(out) != 0) written = false;
    if (!written) return Failure(errtext::kBackupWriteOutput, path);
    return 1;
}
