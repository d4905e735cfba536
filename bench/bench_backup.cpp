// Backup and restore benchmark: bytes per second of Backup and Restore through the
// in-process simulator (Bluetooth link over loopback TCP), beside the link's own
// throughput for the very same traffic: the commands each operation sent, as the
// simulator logged them, sent again in the same order with nothing else done. Shows
// what the zip archive, the cipher, the progress box and the rest of the driver's own
// work cost on top of the instrument traffic.
//
// bench_backup [rounds]: an uncounted round first (the process's first window and
// first connection cost more), then `rounds` counted ones (3 by default), each
// figure printed, and the median ratios last.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "bench_sim_link.h"
#include "base/log.h"
#include "control/instrument.h"
#include "files/backup_restore.h"
#include "files/file_names.h"
#include "files/local_fs.h"
#include "sim/core/instrument.h"

namespace {

constexpr int kFolders = 4;
constexpr int kFilesPerFolder = 8;
constexpr std::size_t kFileBytes = 64000;
// Longer than any time-out the operations give their commands.
constexpr unsigned kReplayTimeoutMs = 10000;

std::string Folder(int i) { return "USER" + std::to_string(i); }
std::string File(int j) { return "F" + std::to_string(j) + ".DAT"; }

// The bytes of every file a backup takes (the simulator's own files included).
double BackedUpBytes(const sim::Instrument& sim) {
    double bytes = 0;
    const sim::InstrumentState state = sim.State();
    for (const sim::Folder& folder : state.files.folders)
        if (!IsExcludedFromBackup(folder.name))
            for (const sim::StoredFile& file : folder.files) bytes += static_cast<double>(file.data.size());
    return bytes;
}

// Sends logged payloads again, in order, through the driver's command layer: a
// payload with binary data goes with its whole length, as the operations send it.
bool Replay(const std::vector<sim::LogEntry>& entries) {
    std::string reply;
    for (const sim::LogEntry& entry : entries) {
        const int length = entry.payload.find('|') != std::string::npos ? static_cast<int>(entry.payload.size()) : 0;
        if (g_instrument.RunCommand(entry.payload.c_str(), reply, kReplayTimeoutMs, length) != 0) return false;
    }
    return true;
}

// One operation timed, then its traffic replayed and timed.
struct Pair {
    double operationMs = 0, linkMs = 0;
    std::size_t commands = 0;
    bool ok = false;
};

template <class Operation>
Pair MeasurePair(sim::Instrument& sim, Operation operation) {
    Pair pair;
    sim.Log().Clear();
    double start = bench::NowMs();
    const int done = operation();
    pair.operationMs = bench::NowMs() - start;
    const std::vector<sim::LogEntry> sent = sim.Log().Entries();
    pair.commands = sent.size();
    start = bench::NowMs();
    const bool replayed = Replay(sent);
    pair.linkMs = bench::NowMs() - start;
    pair.ok = done == 1 && replayed;
    if (!done) std::printf("operation failed: last error %d %s\n", LastErrorCode(), LastErrorText());
    return pair;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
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
    const std::filesystem::path file = std::filesystem::path(temp) / L"bench_backup.bak";
    const std::string path = PathText(file);
    const double bytes = BackedUpBytes(sim);
    std::printf("%.0f bytes of files in the backup (%d of %zu bytes in %d folders, and the simulator's own)\n", bytes,
                kFolders * kFilesPerFolder, kFileBytes, kFolders);

    bool ok = true;
    std::vector<double> backupShare, restoreShare;
    for (int round = 0; round <= rounds; ++round) {
        const Pair backup = MeasurePair(sim, [&path] { return Backup(path.c_str()); });
        const Pair restore = MeasurePair(sim, [&path] { return Restore(path.c_str()); });
        ok = ok && backup.ok && restore.ok;
        if (round == 0) continue;
        backupShare.push_back(100.0 * backup.linkMs / backup.operationMs);
        restoreShare.push_back(100.0 * restore.linkMs / restore.operationMs);
        std::printf("round %d: Backup %.0f bytes/s, link (%zu commands) %.0f bytes/s: %.1f%%; "
                    "Restore %.0f bytes/s, link (%zu commands) %.0f bytes/s: %.1f%%\n",
                    round, bytes * 1000.0 / backup.operationMs, backup.commands, bytes * 1000.0 / backup.linkMs,
                    backupShare.back(), bytes * 1000.0 / restore.operationMs, restore.commands,
                    bytes * 1000.0 / restore.linkMs, restoreShare.back());
    }
    std::printf("median of %d rounds: Backup %.1f%%, Restore %.1f%% of the link's own rate for their commands%s\n",
                rounds, bench::Median(backupShare), bench::Median(restoreShare), ok ? "" : " (failures)");
    DeleteFileW(file.c_str());
    g_instrument.Disconnect();
    return ok ? 0 : 1;
}
