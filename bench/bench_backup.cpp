// Backup and restore benchmark: bytes per second of Backup and Restore through the
// in-process simulator (Bluetooth link over loopback TCP), beside the link's own
// throughput for the same chunked "File Get" and "File Put" exchanges with nothing
// else done to the data. Shows what the zip archive, the cipher and the temporary
// files cost on top of the instrument traffic.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "bench_sim_link.h"
#include "base/log.h"
#include "control/instrument.h"
#include "files/backup_restore.h"
#include "files/local_fs.h"
#include "sim/core/instrument.h"

namespace {

// Four folders of eight files of 64000 bytes make 2,048,000 bytes, the total behind each of the
// four rates.
constexpr int kFolders = 4;
constexpr int kFilesPerFolder = 8;
constexpr std::size_t kFileBytes = 64000;
// Divides kFileBytes evenly, 64000 / 8000 = 8; ChunkedPuts relies on this, as it sends only whole
// chunks.
constexpr std::size_t kChunk = 8000;

std::string Folder(int i) { return "USER" + std::to_string(i); }
std::string File(int j) { return "F" + std::to_string(j) + ".DAT"; }

// Every file fetched chunk by chunk, the data dropped.
bool ChunkedGets() {
    std::string reply;
    for (int i = 0; i < kFolders; ++i) {
        for (int j = 0; j < kFilesPerFolder; ++j) {
            const std::string name = Folder(i) + " " + File(j);
            // The request with "!" opens the exchange for a file; the requests that follow repeat
            // the name without it.
            if (g_instrument.RunCommand(("File Get " + name + " !").c_str(), reply, 3000) != 0) return false;
            // Nine requests follow for each file: 64000 / 8000 = 8, plus one.
            for (std::size_t left = kFileBytes / kChunk + 1; left > 0; --left)
                if (g_instrument.RunCommand(("File Get " + name).c_str(), reply, 5000) != 0) return false;
        }
    }
    return true;
}

// Every file sent chunk by chunk from a buffer in memory.
bool ChunkedPuts() {
    std::string reply;
    // Room for the command text and the 8000 data bytes behind it. The contents of the data do not
    // matter here, so the buffer is not refilled for each chunk.
    std::vector<char> buffer(10000);
    for (int i = 0; i < kFolders; ++i) {
        for (int j = 0; j < kFilesPerFolder; ++j) {
            const std::string name = Folder(i) + " " + File(j);
            // The number in the command counts down from 8 to 0, which gives nine commands for
            // each file, and only the first carries the "!".
            for (long follow = static_cast<long>(kFileBytes / kChunk); follow >= 0; --follow) {
                const int text = std::snprintf(buffer.data(), buffer.size(),
                                               follow == static_cast<long>(kFileBytes / kChunk) ? "File Put %s %ld ! |"
                                                                                               : "File Put %s %ld |",
                                               name.c_str(), follow);
                // The commands numbered 8 to 1 carry 8000 bytes each, 64000 in all; the one
                // numbered 0 carries none.
                const int n = follow ? static_cast<int>(kChunk) : 0;
                // The length is passed explicitly because the data starts at the terminator
                // snprintf wrote and holds zero bytes, so the end of the text is not the end of
                // the command.
                if (g_instrument.RunCommand(buffer.data(), reply, 5000, text + n) != 0) return false;
            }
        }
    }
    return true;
}

}  // namespace

// Fills the simulator with known files and times four transfers of the same size, one after the
// other over one link. The exit code is 0 only when all four succeed.
int main() {
    sim::Instrument sim;
    sim.Modify([](sim::InstrumentState& s) {
        for (int i = 0; i < kFolders; ++i)
            for (int j = 0; j < kFilesPerFolder; ++j)
                s.files.Store(Folder(i), File(j), sim::PatternData(kFileBytes, Folder(i) + File(j)));
    });
    bench::SimLink link(sim);
    if (!link.Open()) {
        std::printf("simulator link unavailable: %s\n", g_instrument.links.bluetooth.GetErrorText().c_str());
        return 1;
    }
    g_instrument.identity.serialNumber = "1234567";
    g_instrument.identity.reportedModel = "Zu47VE+ZUZ";
    g_instrument.identity.firmwareVersion = 2.10f;

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string path = PathText(std::filesystem::path(temp) / L"bench_backup.bak");
    const double total = static_cast<double>(kFolders) * kFilesPerFolder * kFileBytes;

    // Reads the clock when called, so it has to be called directly after the step it measures. It
    // assumes the full total was moved: 2,048,000 bytes in 2000 ms give 1,024,000 bytes/s, and a
    // step that failed early shows too high a rate, hence the "(failed)" marks.
    auto rate = [total](double startMs) { return total * 1000.0 / (bench::NowMs() - startMs); };
    double start = bench::NowMs();
    const bool getsOk = ChunkedGets();
    const double getRate = rate(start);
    start = bench::NowMs();
    // Has to run before Restore, which reads the archive written here.
    const int backedUp = Backup(path.c_str());
    const double backupRate = rate(start);
    start = bench::NowMs();
    const int restored = Restore(path.c_str());
    const double restoreRate = rate(start);
    // Last: it overwrites the instrument's files.
    start = bench::NowMs();
    const bool putsOk = ChunkedPuts();
    const double putRate = rate(start);
    const bool linkOk = getsOk && putsOk;

    std::printf("%d files of %zu bytes (%.0f bytes) in %d folders\n", kFolders * kFilesPerFolder, kFileBytes, total,
                kFolders);
    std::printf("link, chunked File Get: %.0f bytes/s%s\n", getRate, getsOk ? "" : " (failed)");
    std::printf("link, chunked File Put: %.0f bytes/s%s\n", putRate, putsOk ? "" : " (failed)");
    // Relates the rate to the bare exchange in the same direction: 50% means that Backup took
    // twice as long as the chunked gets.
    std::printf("Backup:  %.0f bytes/s (%.1f%% of the link's File Get)%s\n", backupRate, 100.0 * backupRate / getRate,
                backedUp ? "" : " (failed)");
    std::printf("Restore: %.0f bytes/s (%.1f%% of the link's File Put)%s\n", restoreRate,
                100.0 * restoreRate / putRate, restored ? "" : " (failed)");
    if (!backedUp || !restored) std::printf("last error %d %s\n", LastErrorCode(), LastErrorText());
    // Done after a failure too, so no archive stays in the temporary folder.
    DeleteFileW((std::filesystem::path(temp) / L"bench_backup.bak").c_str());
    g_instrument.Disconnect();
    return linkOk && backedUp && restored ? 0 : 1;
}
