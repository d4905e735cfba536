/*
 * Runs a whole file through RC4 in memory and writes the result to a second file. The key comes
 * from the identity held in the global instrument object at the time of the call, so that identity
 * must already be filled in.
 */
#include "files/backup_cipher.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "base/error_codes.h"
#include "control/instrument.h"
#include "files/backup_key.h"
#include "files/file_failure.h"
#include "files/rc4.h"

namespace {

int Failure(const char* format, const LocalPath& path) {
    return RecordFileFailure(err::kBackupFile, format, PathText(path).c_str(), static_cast<unsigned>(GetLastError()));
}

}  // namespace

int CryptBackupFile(const LocalPath& input, const LocalPath& output) {
    std::FILE* in = OpenLocalFile(input, "rb", ShareMode::Readers);
    if (!in) return Failure(errtext::kBackupOpenInput, input);
    // Stays -1 when seeking fails, which the test below treats as a read failure.
    std::int64_t size = -1;
    if (SeekLocalFile(in, 0, SEEK_END) == 0) size = TellLocalFile(in);
    std::vector<unsigned char> data;
    bool read = size >= 0 && SeekLocalFile(in, 0, SEEK_SET) == 0;
    if (read) {
        data.resize(static_cast<std::size_t>(size));
        read = std::fread(data.data(), 1, data.size(), in) == data.size();
    }
    std::fclose(in);
    if (!read) return Failure(errtext::kBackupReadInput, input);

    const IdentityState& id = g_instrument.identity;
    Rc4Crypt(BackupKeyText(id.serialNumber, id.reportedModel, id.firmwareVersion), data.data(), data.size());

    std::FILE* out = OpenLocalFile(output, "wb", ShareMode::None);
    if (!out) return Failure(errtext::kBackupCreateOutput, output);
    bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    // Closing flushes buffered data, so a full disk may show up only here; success needs both the
    // write and the close.
    if (std::fclose(out) != 0) written = false;
    if (!written) return Failure(errtext::kBackupWriteOutput, output);
    return 1;
}
