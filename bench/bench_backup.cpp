// Backup and restore benchmark: Backup and Restore through the in-process simulator
// (Bluetooth link over loopback TCP), beside the link's own time for the very same
// traffic: the commands each operation sent, as the simulator logged them, sent again
// in the same order with nothing else done. Shows what the zip archive, the cipher,
// the progress box and the rest of the driver's own work cost on top of the
// instrument traffic, in two workloads:
// - a few large files: bytes per second, and the operation's rate as a share of the
//   link's own;
// - many small files: milliseconds per file of the operation and of the link, and
//   their difference, the driver's own cost per file (with its cost per operation
//   spread over the files).
//
// bench_backup [rounds [small files]]: for each workload an uncounted round first (the
// process's first window and first connection cost more), then `rounds` counted ones
// (3 by default), each figure printed, and the medians last. The small files (1000 by
// default, a round of some 6 seconds under wine; 0 for none) fill five folders evenly,
// their count rounded up to that.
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

// Files put on the simulator beside its own.
struct Workload {
    int folders = 0, filesPerFolder = 0;
    std::size_t fileBytes = 0;
};

constexpr Workload kLargeFiles{4, 8, 64000};
constexpr int kSmallFolders = 5;
constexpr int kSmallFiles = 1000;
constexpr std::size_t kSmallFileBytes = 100;
// Longer than any time-out the operations give their commands.
constexpr unsigned kReplayTimeoutMs = 10000;

std::string Folder(int i) { return "USER" + std::to_string(i); }
std::string File(int j) { return "F" + std::to_string(j) + ".DAT"; }

// The simulator's fresh files and the workload's.
void Load(sim::Instrument& sim, const Workload& workload) {
    sim.Modify([&workload](sim::InstrumentState& s) {
        s.files = sim::FileSystem();
        for (int i = 0; i < workload.folders; ++i)
            for (int j = 0; j < workload.filesPerFolder; ++j)
                s.files.Store(Folder(i), File(j), sim::PatternData(workload.fileBytes, Folder(i) + File(j)));
    });
}

// Every file a backup takes, the simulator's own included.
struct Contents {
    int files = 0;
    double bytes = 0;
};

Contents BackedUp(const sim::Instrument& sim) {
    Contents contents;
    const sim::InstrumentState state = sim.State();
    for (const sim::Folder& folder : state.files.folders) {
        if (IsExcludedFromBackup(folder.name)) continue;
        contents.files += static_cast<int>(folder.files.size());
        for (const sim::StoredFile& file : folder.files) contents.bytes += static_cast<double>(file.data.size());
    }
    return contents;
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

// A backup to `path` and its restore, round after round, the uncounted round 0 first;
// `report(round, backup, restore)` takes each counted one. False if any failed.
template <class Report>
bool RunRounds(sim::Instrument& sim, const std::string& path, int rounds, Report report) {
    bool ok = true;
    for (int round = 0; round <= rounds; ++round) {
        const Pair backup = MeasurePair(sim, [&path] { return Backup(path.c_str()); });
        const Pair restore = MeasurePair(sim, [&path] { return Restore(path.c_str()); });
        ok = ok && backup.ok && restore.ok;
        if (round > 0) report(round, backup, restore);
    }
    return ok;
}

const char* Failures(bool ok) { return ok ? "" : " (failures)"; }

bool RunLargeFiles(sim::Instrument& sim, const std::string& path, int rounds) {
    Load(sim, kLargeFiles);
    const double bytes = BackedUp(sim).bytes;
    std::printf("%.0f bytes of files in the backup (%d of %zu bytes in %d folders, and the simulator's own)\n", bytes,
                kLargeFiles.folders * kLargeFiles.filesPerFolder, kLargeFiles.fileBytes, kLargeFiles.folders);
    std::vector<double> backupShare, restoreShare;
    const bool ok = RunRounds(sim, path, rounds, [&](int round, const Pair& backup, const Pair& restore) {
        backupShare.push_back(100.0 * backup.linkMs / backup.operationMs);
        restoreShare.push_back(100.0 * restore.linkMs / restore.operationMs);
        std::printf("round %d: Backup %.0f bytes/s, link (%zu commands) %.0f bytes/s: %.1f%%; "
                    "Restore %.0f bytes/s, link (%zu commands) %.0f bytes/s: %.1f%%\n",
                    round, bytes * 1000.0 / backup.operationMs, backup.commands, bytes * 1000.0 / backup.linkMs,
                    backupShare.back(), bytes * 1000.0 / restore.operationMs, restore.commands,
                    bytes * 1000.0 / restore.linkMs, restoreShare.back());
    });
    std::printf("median of %d rounds: Backup %.1f%%, Restore %.1f%% of the link's own rate for their commands%s\n",
                rounds, bench::Median(backupShare), bench::Median(restoreShare), Failures(ok));
    return ok;
}

// Milliseconds per file of one operation over the rounds: its own, the link's for its
// commands, and the difference, each round's taken on its own.
struct PerFile {
    std::vector<double> operation, link, own;

    void Add(const Pair& pair, int files) {
        operation.push_back(pair.operationMs / files);
        link.push_back(pair.linkMs / files);
        own.push_back(operation.back() - link.back());
    }
};

bool RunSmallFiles(sim::Instrument& sim, const std::string& path, int rounds, int files) {
    const Workload workload{kSmallFolders, (files + kSmallFolders - 1) / kSmallFolders, kSmallFileBytes};
    Load(sim, workload);
    const int backedUp = BackedUp(sim).files;
    std::printf("%d files in the backup (%d of %zu bytes in %d folders, and the simulator's own)\n", backedUp,
                workload.folders * workload.filesPerFolder, workload.fileBytes, workload.folders);
    PerFile backups, restores;
    const bool ok = RunRounds(sim, path, rounds, [&](int round, const Pair& backup, const Pair& restore) {
        backups.Add(backup, backedUp);
        restores.Add(restore, backedUp);
        std::printf("round %d: Backup %.3f ms/file, link (%zu commands) %.3f ms/file: own %.3f ms/file; "
                    "Restore %.3f ms/file, link (%zu commands) %.3f ms/file: own %.3f ms/file\n",
                    round, backups.operation.back(), backup.commands, backups.link.back(), backups.own.back(),
                    restores.operation.back(), restore.commands, restores.link.back(), restores.own.back());
    });
    std::printf("median of %d rounds: Backup %.3f ms/file, link %.3f ms/file, own %.3f ms/file; "
                "Restore %.3f ms/file, link %.3f ms/file, own %.3f ms/file%s\n",
                rounds, bench::Median(backups.operation), bench::Median(backups.link), bench::Median(backups.own),
                bench::Median(restores.operation), bench::Median(restores.link), bench::Median(restores.own),
                Failures(ok));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int smallFiles = argc > 2 ? std::max(0, std::atoi(argv[2])) : kSmallFiles;
    sim::Instrument sim;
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
    bool ok = RunLargeFiles(sim, path, rounds);
    if (smallFiles > 0) ok = RunSmallFiles(sim, path, rounds, smallFiles) && ok;
    DeleteFileW(file.c_str());
    g_instrument.Disconnect();
    return ok ? 0 : 1;
}
