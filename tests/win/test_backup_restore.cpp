// Backup and restore end to end through the simulator's file system: what comes back,
// what is refused with nothing formatted, and what a failed or cancelled backup leaves.
#include "tests/win/files_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "base/module_state.h"
#include "files/backup_cipher.h"
#include "files/backup_key.h"
#include "files/backup_restore.h"
#include "files/memory_archive.h"
#include "files/rc4.h"
#include "files/unzipper.h"
#include "files/zipper.h"
#include "interpreter/command_interpreter.h"
#include "support/driver_boxes.h"
#include "support/host_window.h"
#include "tests/support/zip_damage.h"
#include "tests/win/allocation_meter.h"
#include "ui/progress_box.h"

namespace {

using Folders = std::map<std::string, std::map<std::string, std::string>>;

constexpr int kTitleLine = 1093;  // the progress box's title control
// The backup test checks that no file of these folders is requested from the instrument.
const char* const kExcluded[] = {"FACTORY", "SAMPLES", "JOBS", "JOBMISC", "IMGS"};

class BackupRestoreTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        Identify("1234567", 2.10f);
        // Files of the sizes around the 8000-byte chunk in two user folders.
        for (std::size_t size : {0, 1, 7999, 8000, 8001, 100000}) {
            // Sizes 0 and 1 cover the empty and the smallest file, 8001 spills one byte into a
            // second chunk, and 100000 takes twelve full chunks and one of 4000 bytes. The folder
            // is part of the text given to PatternData, so files of the same name and size need
            // not look alike.
            const std::string name = "F" + std::to_string(size) + ".DAT";
            SimFile("STANDARDS", name, sim::PatternData(size, "STANDARDS/" + name));
            SimFile("NOTES", name, sim::PatternData(size, "NOTES/" + name));
        }
        backup_ = scratch_ / "instrument.bak";
        backupText_ = PathText(backup_);
    }

    // Changes what the driver believes about the connected instrument, not the simulator.
    // WriteBackup derives its key from these three fields, so call this before writing a backup
    // that is meant to match.
    static void Identify(const std::string& serial, float firmware) {
        g_instrument.identity.serialNumber = serial;
        g_instrument.identity.reportedModel = "Zu47VE+ZUZ";
        g_instrument.identity.firmwareVersion = firmware;
    }

    // Each file as its size and a hash of its bytes, so a difference prints short.
    Folders SimFolders() const {
        Folders folders;
        sim::InstrumentState state = sim_.State();
        for (const sim::Folder& f : state.files.folders) {
            // Creates the entry even for a folder without files, so an empty folder and a missing
            // one compare as different.
            auto& files = folders[f.name];
            for (const sim::StoredFile& file : f.files)
                files[file.name] = std::to_string(file.data.size()) + ":" +
                                   std::to_string(std::hash<std::string>()(file.data));
        }
        return folders;
    }
    // The count runs from the start of the test and is not reset, so ExpectRefusedUntouched fits
    // only where no restore has formatted anything before it.
    int Formats() const { return sim_.State().files.formats; }

    // Files a backup or restore might leave behind in TEMP or beside the backup.
    std::vector<std::wstring> Leftovers() const {
        // Looks at the top level of both folders and matches the prefixes at the start of the
        // name.
        std::vector<std::wstring> found;
        for (const auto& folder : {TempFolder(), scratch_}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::wstring name = entry.path().filename().wstring();
                for (const wchar_t* prefix : {L"bkz", L"bkf", L"bkn", L"rsz", L"rsf"})
                    if (name.rfind(prefix, 0) == 0) found.push_back(name);
            }
        }
        return found;
    }

    // A plain archive, changed by `damage` when one is given, enciphered under the
    // current key, as a backup file.
    void WriteBackup(const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::function<void(std::string&)>& damage = nullptr) {
        const auto source = scratch_ / "entry";
        const auto plain = scratch_ / "plain.zip";
        CZipper zipper;
        ASSERT_TRUE(zipper.OpenZip(plain, false));
        for (const auto& [name, data] : entries) {
            WriteLocal(source, data);
            ASSERT_TRUE(zipper.AddFileToZip(source, name)) << name;
        }
        ASSERT_TRUE(zipper.CloseZip());
        std::string bytes = ReadLocal(plain);
        if (damage) damage(bytes);
        Rc4Crypt(CurrentKey(), reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size());
        WriteLocal(backup_, bytes);
    }

    // A restore that must be refused before anything on the instrument changed.
    void ExpectRefusedUntouched(int code, const char* text) {
        // Taken before the restore so that the comparison covers names, sizes and contents in all
        // folders. The log is cleared next, which limits the command check below to what this
        // restore sent. A null text leaves the wording unchecked.
        const Folders before = SimFolders();
        ClearSent();
        EXPECT_EQ(Restore(backupText_.c_str()), 0);
        EXPECT_EQ(LastErrorCode(), code);
        if (text) {
            EXPECT_STREQ(LastErrorText(), text);
        }
        EXPECT_EQ(Formats(), 0);
        EXPECT_EQ(SimFolders(), before);
        // With a start position of 0, rfind can match only at the beginning, so npos means that
        // the command does not start with "File Format".
        for (const std::string& command : Sent()) EXPECT_EQ(command.rfind("File Format", 0), std::string::npos);
        EXPECT_TRUE(Leftovers().empty());
    }

    // Replaces every folder that a backup takes with `folders` folders of `perFolder`
    // files of `size` bytes each.
    void ManySimFiles(int folders, int perFolder, std::size_t size) {
        sim_.Modify([&](sim::InstrumentState& s) {
            s.files.folders.erase(std::remove_if(s.files.folders.begin(), s.files.folders.end(),
                                                 [](const sim::Folder& f) { return !IsExcludedFromBackup(f.name); }),
                                  s.files.folders.end());
            for (int f = 0; f < folders; ++f) {
                sim::Folder& folder = s.files.AddFolder("USER" + std::to_string(f));
                for (int i = 0; i < perFolder; ++i)
                    folder.files.push_back({"F" + std::to_string(i), std::string(size, static_cast<char>('a' + i % 26))});
            }
        });
    }

    static std::string CurrentKey() {
        const IdentityState& id = g_instrument.identity;
        return BackupKeyText(id.serialNumber, id.reportedModel, id.firmwareVersion);
    }

    // Bytes that do not deflate.
    static std::string Noise(std::size_t n, std::uint32_t seed) {
        std::string noise(n, '\0');
        for (char& c : noise) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            c = static_cast<char>(seed);
        }
        return noise;
    }

    // The backup file deciphered in one pass under the current key, as a zip file.
    std::filesystem::path DecipheredBackup() {
        std::string plain = ReadLocal(backup_);
        Rc4Crypt(CurrentKey(), reinterpret_cast<unsigned char*>(&plain[0]), plain.size());
        const auto zip = scratch_ / "plain.zip";
        WriteLocal(zip, plain);
        return zip;
    }

    // The names of the file entries of the backup file, each read whole with its CRC.
    std::vector<std::string> BackupEntryNames() {
        std::vector<std::string> names;
        CUnzipper unzipper;
        if (!unzipper.OpenZip(DecipheredBackup())) return names;
        for (bool more = unzipper.GotoFirstFile(); more; more = unzipper.GotoNextFile()) {
            ZipEntryInfo info;
            if (!unzipper.GetFileInfo(info) || !unzipper.VerifyCurrentFile()) names.push_back("<damaged>");
            else if (!info.isFolder) names.push_back(info.name);
        }
        return names;
    }

    bool NoFileCommandSent() const {
        for (const std::string& command : Sent())
            if (command.rfind("File Get", 0) == 0 || command.rfind("File Put", 0) == 0) return false;
        return true;
    }

    std::filesystem::path backup_;
    std::string backupText_;
};

TEST_F(BackupRestoreTest, EveryFolderButTheExcludedComesBackByteForByte) {
    const Folders original = SimFolders();
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_TRUE(Leftovers().empty());
    // The space after the folder name closes the prefix: a folder whose name merely begins with
    // "JOBS" would not be mistaken for it.
    for (const std::string& command : Sent())
        for (const char* excluded : kExcluded)
            EXPECT_NE(command.rfind(std::string("File Get ") + excluded + " ", 0), 0u) << command;

    // The instrument changes after the backup: files lost, files added, one replaced.
    sim_.Modify([](sim::InstrumentState& s) {
        // Each change tests one duty of the restore: bring back a lost file, drop an added one,
        // overwrite a changed one, and empty an excluded folder that is formatted but has nothing
        // in the backup.
        s.files.Remove("NOTES", "F8000.DAT");
        s.files.Store("NOTES", "NEW.DAT", "new");
        s.files.Store("STANDARDS", "F1.DAT", "changed");
        s.files.Store("SAMPLES", "S0002.SMP", "second");
    });
    ASSERT_EQ(Restore(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_TRUE(Leftovers().empty());

    Folders restored = SimFolders();
    // Whole file maps are compared, so NEW.DAT surviving in NOTES would fail just as a missing
    // F8000.DAT would. Folders are taken from the state before the backup.
    for (const auto& [folder, files] : original) {
        SCOPED_TRACE(folder);
        if (folder == "FACTORY") EXPECT_EQ(restored[folder], files) << "never formatted";
        else if (IsExcludedFromBackup(folder)) EXPECT_TRUE(restored[folder].empty()) << "formatted, not in the backup";
        else EXPECT_EQ(restored[folder], files);
    }
}

TEST_F(BackupRestoreTest, BackupOfAnotherInstrumentOrFirmwareIsRefused) {
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    struct Case {
        const char* serial;
        // One part of the identity differs per row: the serial number with firmware 2.10, then the
        // right serial number with firmware 2.11. The expected text is that of a file that does
        // not open as an archive, unlike "Invalid Backup", which the test of entry names expects.
        float firmware;
    } cases[] = {{"7654321", 2.10f}, {"1234567", 2.11f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        Identify(c.serial, c.firmware);
        ExpectRefusedUntouched(21001, "FAILED Restore: Invalid backup file");
    }
}

TEST_F(BackupRestoreTest, DamagedBackupIsRefusedWithNothingFormatted) {
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    const std::string good = ReadLocal(backup_);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"first byte", good},
        {"one bit in the data", good},
        {"end record", good},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last 30 bytes cut", good.substr(0, good.size() - 30)},
    };
    // A flipped bit in an RC4 stream flips the same bit of the deciphered archive and no other, so
    // the damage can be aimed. The indexes follow the order of the rows above.
    cases[1].bytes[0] ^= 0x01;
    cases[2].bytes[good.size() / 3] ^= 0x04;
    // The zip end record closes with a two-byte little-endian comment length. Setting the top bit
    // of its last byte turns 0 into 32768 comment bytes, none of which follow. Cutting 30 bytes in
    // the last row removes the whole 22-byte record and 8 bytes of the directory before it.
    cases[3].bytes[good.size() - 1] ^= 0x80;  // the archive comment's length
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLocal(backup_, c.bytes);
        ExpectRefusedUntouched(21001, nullptr);
    }
}

TEST_F(BackupRestoreTest, ArchiveNamesOutsideFolderBackslashFileAreRefused) {
    // A file name one byte longer than the instrument's, and one that reads as a good
    // name in its first 260 bytes.
    for (const std::string& name : {std::string("NOTES\\..\\X"), std::string("NOTES\\SUB\\X"), std::string("NOFOLDER"),
                                    std::string("..\\X"), std::string("NOTES\\A B"), "NOTES\\" + std::string(256, 'n'),
                                    "NOTES\\" + std::string(254, 'n') + " X"}) {
        SCOPED_TRACE(name);
        WriteBackup({{"NOTES\\GOOD", "good"}, {name, "bad"}});
        ExpectRefusedUntouched(21001, "FAILED Restore: Invalid Backup");
    }
}

// Damage that no CRC covers, in the names or the directory, that the zip reader
// would pass over.
TEST_F(BackupRestoreTest, DirectoryThatDisagreesWithItselfIsRefusedWithNothingFormatted) {
    const std::string name = "USER\\u08.txt";
    for (const zipdamage::Damage& damage : zipdamage::DirectoryDamages(name)) {
        SCOPED_TRACE(damage.what);
        WriteBackup({{"USER\\A", "a"}, {name, "named"}, {"NOTES\\B", "b"}}, damage.apply);
        ExpectRefusedUntouched(21001, "FAILED Restore: Invalid backup file");
    }
}

// Directories that agree with themselves but that no backup writes, which the zip
// reader would follow to a restore reported made, or made wrong: each refused by a
// guard of the directory check.
TEST_F(BackupRestoreTest, ForgedDirectoryIsRefusedWithNothingFormatted) {
    for (const zipdamage::Forgery& forgery : zipdamage::DirectoryForgeries()) {
        SCOPED_TRACE(forgery.what);
        WriteBackup(forgery.files, forgery.apply);
        ExpectRefusedUntouched(21001, "FAILED Restore: Invalid backup file");
    }
}

// Archives whose directory passes the check but that hold what no backup does: a file
// of a folder the instrument lacks (found out from the folder list, before any folder
// is formatted), a folder entry without files, a name with a NUL byte.
TEST_F(BackupRestoreTest, ArchiveNoBackupWritesIsRefusedWithNothingFormatted) {
    struct Case {
        zipdamage::Forgery forgery;
        const char* text;
        std::vector<std::string> sent;
    } cases[] = {
        {zipdamage::FileInUnknownFolder(), "FAILED Restore: The instrument has no folder QQTES", {"File List"}},
        {zipdamage::FolderEntryAlone(), "FAILED Restore: GotoFirstFile", {}},
        {zipdamage::NulInName(), "FAILED Restore: Invalid Backup", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forgery.what);
        WriteBackup(c.forgery.files, c.forgery.apply);
        ExpectRefusedUntouched(21001, c.text);
        EXPECT_EQ(Sent(), c.sent);
    }
}

// A file that is no backup (a wrong file picked) is refused before it is read whole:
// at once, holding next to nothing, when it is larger than any backup can be; from its
// first bytes, which decipher to no zip signature, when it is not.
TEST_F(BackupRestoreTest, FileThatIsNoBackupIsRefusedBeforeItIsRead) {
    struct Case {
        const char* what;
        std::uint64_t size;
        std::int64_t mostHeld;
    } cases[] = {
        {"larger than any backup", CZipper::kMaxBytes + 1, 256 * 1024},
        {"256 MiB", 256u << 20, 2 * static_cast<std::int64_t>(MemoryArchive::kBlockBytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sparse, so it takes neither time nor disk to make.
        HANDLE file =
            CreateFileW(backup_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(c.size);
        const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
        CloseHandle(file);
        ASSERT_TRUE(sized);

        ClearSent();
        allocmeter::IgnoreThread(server_.ThreadId());
        allocmeter::ResetPeak();
        const std::int64_t before = allocmeter::Held();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Restore(backupText_.c_str()), 0);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::int64_t held = allocmeter::Peak() - before;
        allocmeter::IgnoreThread(0);
        EXPECT_EQ(LastErrorCode(), 21001);
        EXPECT_STREQ(LastErrorText(), "FAILED Restore: Invalid backup file");
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_LT(held, c.mostHeld);
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(Leftovers().empty());
    }
}

// Nothing to back up still makes a backup file; restoring it changes nothing and fails
// for want of a first entry.
TEST_F(BackupRestoreTest, OnlyExcludedFoldersGiveAnEmptyBackup) {
    sim_.Modify([](sim::InstrumentState& s) {
        s.files.folders.erase(std::remove_if(s.files.folders.begin(), s.files.folders.end(),
                                             [](const sim::Folder& f) { return !IsExcludedFromBackup(f.name); }),
                              s.files.folders.end());
    });
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_EQ(std::filesystem::file_size(backup_), 22u) << "an archive of its end record alone";
    ExpectRefusedUntouched(21001, "FAILED Restore: GotoFirstFile");
}

TEST_F(BackupRestoreTest, FactoryEntriesAreUnzippedButNotSent) {
    WriteBackup({{"FACTORY\\CAL.DAT", "other calibration"}, {"NOTES\\A", "a"}});
    const std::string calibration = SimData("FACTORY", "CAL.DAT");
    ClearSent();
    ASSERT_EQ(Restore(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_EQ(SimData("FACTORY", "CAL.DAT"), calibration);
    // The exact list also shows that NOTES was formatted: the files SetUp stored there are gone,
    // and just the archive's entry is left.
    EXPECT_EQ(SimNames("NOTES"), (std::vector<std::string>{"A"}));
    for (const std::string& command : Sent()) EXPECT_EQ(command.find("FACTORY"), std::string::npos) << command;
}

TEST_F(BackupRestoreTest, FailedOrCancelledBackupKeepsTheEarlierFile) {
    WriteLocal(backup_, "an earlier backup");

    // An instrument failure half way.
    sim_.Arm(sim::Fault::Matching("File Get NOTES F8001.DAT !").Status(0x2));
    EXPECT_EQ(Backup(backupText_.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 2);
    EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
    EXPECT_TRUE(Leftovers().empty());

    // Cancel in the progress box while the files come over (slowly).
    sim_.Arm(sim::Fault::Matching("File Get *").Times(0).Delay(30));
    std::atomic<bool> pressed{false};
    std::wstring title;
    // Backup blocks this thread until it ends, so the button has to be pressed from another one.
    // That thread waits for a particular file request before it cancels, so the cancel lands
    // during the transfer and not before it.
    std::thread person([&] {
        HWND box = boxes::FindBox(20000);
        if (box && sim_.Log().WaitFor("File Get SETTINGS USER.INI !", 20000) >= 0) {
            title = boxes::WindowText(GetDlgItem(box, kTitleLine));
            pressed = boxes::Press(box, IDCANCEL);
        }
    });
    // The failed backup above may have logged the same request. Clearing the log before this
    // Backup opens its box keeps the waiting thread from reacting to the old entry.
    ClearSent();
    EXPECT_EQ(Backup(backupText_.c_str()), 0);
    // title is a plain string written by the other thread, so it may be read only after the join.
    person.join();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(title, L"Retrieving instrument data");
    EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
    EXPECT_TRUE(Leftovers().empty());
    // With no waiting time this just looks at the log; -1 means that the command was not found.
    EXPECT_EQ(sim_.Log().WaitFor("File Get NOTES F100000.DAT !", 0), -1) << "stopped at the cancel";
    EXPECT_EQ(boxes::FindBox(0), nullptr) << "the box is closed";
}

TEST_F(BackupRestoreTest, NamesWithDotsGoAndComeBackWhole) {
    const std::string data = sim::PatternData(9000, "dots");
    SimFile("NOTES", "notes..txt", data);
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    sim_.Modify([](sim::InstrumentState& s) { s.files.Remove("NOTES", "notes..txt"); });
    ASSERT_EQ(Restore(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_EQ(SimData("NOTES", "notes..txt"), data);
}

// Bytes above 0x7F are no separators, whatever the locale says of them: under code page
// 1252, whose 0xA0 (a no-break space) the C library takes for white space, such names
// go to the instrument and come back whole, each one word of its commands.
TEST_F(BackupRestoreTest, NamesWithBytesAbove0x7FGoAndComeBackWhole) {
    ASSERT_NE(setlocale(LC_ALL, "English_United States.1252"), nullptr);
    const std::vector<std::string> names = {"caf\xE9\xA0notes", "\xA0", "a\x85z", "\xFF\x80.txt"};
    ManySimFiles(0, 0, 0);
    for (const std::string& name : names) SimFile("USER", name, sim::PatternData(9000, name));
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    sim_.Modify([](sim::InstrumentState& s) { s.files.FindFolder("USER")->files.clear(); });
    const int restored = Restore(backupText_.c_str());
    setlocale(LC_ALL, "C");
    ASSERT_EQ(restored, 1) << LastErrorText();
    EXPECT_EQ(SimNames("USER"), names);
    for (const std::string& name : names) EXPECT_TRUE(SimData("USER", name) == sim::PatternData(9000, name));
}

// Names as long as the instrument's go and come back whole: a folder and a file name
// of 255 bytes each and the backslash, the longest a backup writes, and names alike in
// their first 260 bytes, which stay apart.
TEST_F(BackupRestoreTest, LongestNamesGoAndComeBackWhole) {
    const std::string folder(255, 'F');
    const std::vector<std::string> names = {std::string(255, 'n'), std::string(250, 'n') + "1.txt",
                                            std::string(250, 'n') + "2.txt"};
    for (std::size_t i = 0; i < names.size(); ++i) SimFile("SETTINGS", names[i], "file " + std::to_string(i));
    SimFile(folder, names[0], "in the long folder");
    const Folders original = SimFolders();
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    sim_.Modify([&](sim::InstrumentState& s) {
        for (const std::string& name : names) s.files.Remove("SETTINGS", name);
        s.files.Remove(folder, names[0]);
    });
    ASSERT_EQ(Restore(backupText_.c_str()), 1) << LastErrorText();
    Folders restored = SimFolders();
    EXPECT_EQ(restored["SETTINGS"], original.at("SETTINGS"));
    EXPECT_EQ(restored[folder], original.at(folder));
}

TEST_F(BackupRestoreTest, HostileNameFromTheInstrumentStopsTheBackup) {
    SimFile("NOTES", "..\\EVIL", "x");
    ClearSent();
    EXPECT_EQ(Backup(backupText_.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 20503);
    EXPECT_STREQ(LastErrorText(), "FAILED Backup: Invalid file name ..\\EVIL");
    // Not one file is requested, so the names are checked before the first transfer and not as
    // each file's turn comes.
    for (const std::string& command : Sent()) EXPECT_EQ(command.rfind("File Get", 0), std::string::npos) << command;
    EXPECT_FALSE(std::filesystem::exists(backup_));
    EXPECT_TRUE(Leftovers().empty());
}

// A folder holds no two files of one name. The sign "..." cuts a listing where it
// stands, so a folder of "a", "a...b" and "c" lists as "a a", which would fetch "a"
// twice and miss the others; the second listing, the one the files are fetched by, is
// held to the same.
TEST_F(BackupRestoreTest, ListingThatNamesAFileTwiceFailsTheBackup) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        std::vector<const char*> listings;  // replies to "File List USER", in turn
        bool fetches;                       // whether the folder before USER comes over
    } cases[] = {
        {"a name with the sign", {"a", "a...b", "c"}, {}, false},
        {"listed twice after the counting pass", {"a", "c"}, {"File 0x0 a c", "File 0x0 a a"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManySimFiles(1, 1, 10);
        for (const char* name : c.files) SimFile("USER", name, name);
        sim_.ClearFaults();
        for (const char* listing : c.listings) sim_.Arm(sim::Fault::Matching("File List USER").Reply(listing));
        WriteLocal(backup_, "an earlier backup");
        ClearSent();
        EXPECT_EQ(Backup(backupText_.c_str()), 0);
        EXPECT_EQ(LastErrorCode(), 21003);
        EXPECT_STREQ(LastErrorText(), "FAILED Backup: the folder USER lists the file a twice");
        EXPECT_EQ(sim_.Log().WaitFor("File Get USER *", 0), -1);
        EXPECT_EQ(NoFileCommandSent(), !c.fetches);
        EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
        EXPECT_TRUE(Leftovers().empty());
    }
}

// Listing pages that each bring 4000 new names and say that more follow stop as soon
// as the names pass what a backup holds, rather than thousands of pages later.
TEST_F(BackupRestoreTest, ListingPagesThatNeverEndStopOnceTheyPassWhatABackupHolds) {
    ManySimFiles(1, 0, 0);
    for (int page = 0; page < 20; ++page) {
        std::string reply = "File 0x0";
        for (int i = 0; i < 4000; ++i) reply += " P" + std::to_string(page) + "F" + std::to_string(i);
        const std::string command = "File List USER0" + (page ? " " + std::to_string(page) : std::string());
        sim_.Arm(sim::Fault::Matching(command).Reply(reply + " ..."));
    }
    WriteLocal(backup_, "an earlier backup");
    ClearSent();
    EXPECT_EQ(Backup(backupText_.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 21003);
    EXPECT_STREQ(LastErrorText(), "FAILED Backup: 36000 files, more than the 32767 a backup can hold");
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& command) { return command.rfind("File List USER0", 0) == 0; }),
              9);
    EXPECT_TRUE(NoFileCommandSent());
    EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
}

// A chunk count that says the file passes the 4 GB a backup holds is refused at the
// first chunk, rather than followed down one empty chunk at a time; a count just within
// it goes on. Every chunk but the last brings 8000 bytes, so after a first chunk of
// 8000 bytes a count of 536870 says at least 4294960000 bytes, and 536871 at least
// 4294968000.
TEST_F(BackupRestoreTest, ChunkCountPastWhatABackupHoldsIsRefusedAtOnce) {
    ManySimFiles(0, 0, 0);
    SimFile("USER", "BIG.DAT", sim::PatternData(9000, "big"));
    struct Case {
        long first;
        bool refused;
    } cases[] = {{2147483646, true}, {536871, true}, {536870, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // The count falls by one with every chunk, the chunks after the first empty;
        // the simulator's own chunks of the file follow.
        sim_.ClearFaults();
        for (long k = 0; k < 50; ++k)
            sim_.Arm(sim::Fault::Matching("File Get USER BIG.DAT")
                         .Reply("File 0x0 " + std::to_string(c.first - k) + " |" + std::string(k ? 0 : 8000, 'x')));
        WriteLocal(backup_, "an earlier backup");
        ClearSent();
        const int done = Backup(backupText_.c_str());
        const std::vector<std::string> sent = Sent();
        const long chunks = std::count(sent.begin(), sent.end(), "File Get USER BIG.DAT");
        if (c.refused) {
            EXPECT_EQ(done, 0);
            EXPECT_EQ(LastErrorCode(), 20506);
            EXPECT_STREQ(LastErrorText(), "FAILED FileGet: USER BIG.DAT holds more than 4294967294 bytes");
            EXPECT_EQ(chunks, 1);
            EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
        } else {
            EXPECT_EQ(done, 1) << LastErrorText();
            EXPECT_EQ(chunks, 52);
        }
        EXPECT_TRUE(Leftovers().empty());
    }
}

// A write of the new file beside the path that fails (another program holds that file
// open) names the host's path, which is all the host knows, with the system's reason.
TEST_F(BackupRestoreTest, FailedWriteThroughBackupNamesTheHostsPath) {
    WriteLocal(backup_, "an earlier backup");
    // The new file is made before the first command, whose reply is held back while
    // the other program opens it.
    sim_.Arm(sim::Fault::Matching("File List").Delay(500));
    ClearSent();
    HANDLE held = INVALID_HANDLE_VALUE;
    std::thread other([&] {
        if (sim_.Log().WaitFor("File List", 20000) < 0) return;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((scratch_ / L"bkn*.tmp").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        FindClose(search);
        held = CreateFileW((scratch_ / found.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    const int done = Backup(backupText_.c_str());
    other.join();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CloseHandle(held);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(LastErrorCode(), 21003);
    EXPECT_EQ(std::string(LastErrorText()),
              "FAILED Backup/Restore: Unable to create output file " + backupText_ + " - Code 0x20");
    EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
    EXPECT_TRUE(Leftovers().empty());
}

// A path that exists but cannot take the backup is found out before the first command,
// and the probe leaves what is there as it was.
TEST_F(BackupRestoreTest, PathThatCannotBeWrittenFailsBeforeAnyCommand) {
    const auto folder = scratch_ / "folder.bak";
    std::filesystem::create_directory(folder);
    const auto readOnly = scratch_ / "read-only.bak";
    WriteLocal(readOnly, "an earlier backup");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto writeTime = std::filesystem::last_write_time(readOnly);

    for (const auto& path : {folder, readOnly}) {
        const std::string text = PathText(path);
        SCOPED_TRACE(text);
        ClearSent();
        EXPECT_EQ(Backup(text.c_str()), 0);
        EXPECT_EQ(LastErrorCode(), 21003);
        EXPECT_EQ(std::string(LastErrorText()).rfind("FAILED Backup/Restore: Unable to create output file " + text, 0),
                  0u)
            << LastErrorText();
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(boxes::FindBox(0), nullptr);
        EXPECT_TRUE(Leftovers().empty());
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(ReadLocal(readOnly), "an earlier backup");
    EXPECT_EQ(std::filesystem::last_write_time(readOnly), writeTime);
    EXPECT_TRUE(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(BackupRestoreTest, PathAndConnectionFailures) {
    // A folder that does not exist: nothing is created, nothing is asked.
    const std::string nowhere = PathText(scratch_ / "absent" / "b.bak");
    ClearSent();
    EXPECT_EQ(Backup(nowhere.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 21003);
    // Just the start of the text is compared, so whatever follows the path is left open.
    EXPECT_EQ(std::string(LastErrorText()).rfind("FAILED Backup/Restore: Unable to create output file " + nowhere, 0), 0u);
    // The output path is tried before the instrument is asked for anything, so a bad path costs no
    // transfer.
    EXPECT_TRUE(Sent().empty());

    EXPECT_EQ(Restore(PathText(scratch_ / "absent.bak").c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 21003);
    EXPECT_EQ(std::string(LastErrorText()).rfind("FAILED Backup/Restore: Unable to open input file", 0), 0u);
    EXPECT_EQ(Formats(), 0);

    g_instrument.Disconnect();
    // The backup file does not exist in this test either, yet the error is 20481 and not 21003:
    // the connection is checked before the input file is opened.
    EXPECT_EQ(Restore(backupText_.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 20481);
    EXPECT_STREQ(LastErrorText(), "FAILED Restore: Not connected");
    EXPECT_EQ(boxes::FindBox(0), nullptr);
    EXPECT_TRUE(Leftovers().empty());
}

// A host window on the calling thread goes on getting its timer messages while a
// backup and a restore of many files run with the box up: the calling thread's queue
// is pumped at every file.
TEST_F(BackupRestoreTest, HostWindowOnTheCallingThreadStaysResponsive) {
    ManySimFiles(4, 150, 40);
    hostwin::RegisterHostClass();
    HWND host = hostwin::CreateHostWindow(L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(host, nullptr);
    static std::atomic<int> ticks;
    ASSERT_NE(SetTimer(host, 1, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; }), 0u);

    for (const char* operation : {"Backup", "Restore"}) {
        SCOPED_TRACE(operation);
        ticks = 0;
        std::atomic<bool> boxSeen{false};
        std::thread person([&] { boxSeen = boxes::FindBox(20000) != nullptr; });
        const double start = NowMs();
        const int done = operation[0] == 'B' ? Backup(backupText_.c_str()) : Restore(backupText_.c_str());
        const double ms = NowMs() - start;
        person.join();
        ASSERT_EQ(done, 1) << LastErrorText();
        EXPECT_TRUE(boxSeen);
        // A 20 ms timer whose messages are taken at every file ticks about every 20 ms;
        // a third of that allows for a loaded machine.
        EXPECT_GE(ticks * 60.0, ms) << ticks << " ticks in " << ms << " ms";
    }
    KillTimer(host, 1);
    DestroyWindow(host);
}

// What the driver holds at most during a backup and a restore of one large file that
// does not deflate: about the archive, in memory once, and a small constant, however
// large the file.
TEST_F(BackupRestoreTest, MemoryHeldIsAboutOneArchive) {
    constexpr std::size_t kSize = 12000000;
    constexpr std::int64_t kConstant = 2 * 1024 * 1024;
    ManySimFiles(0, 0, 0);
    SimFile("USER", "NOISE.DAT", Noise(kSize, 2463534242u));
    allocmeter::IgnoreThread(server_.ThreadId());

    allocmeter::ResetPeak();
    std::int64_t before = allocmeter::Held();
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    const std::int64_t archive = static_cast<std::int64_t>(std::filesystem::file_size(backup_));
    EXPECT_GT(archive, static_cast<std::int64_t>(kSize));
    EXPECT_LE(allocmeter::Peak() - before, archive + kConstant) << "archive " << archive;

    sim_.Modify([](sim::InstrumentState& s) { s.files.Remove("USER", "NOISE.DAT"); });
    allocmeter::ResetPeak();
    before = allocmeter::Held();
    ASSERT_EQ(Restore(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_LE(allocmeter::Peak() - before, archive + kConstant) << "archive " << archive;
    allocmeter::IgnoreThread(0);
    EXPECT_EQ(SimData("USER", "NOISE.DAT").size(), kSize);
}

// More files than an archive's entries can hold (a folder entry and a file entry
// each) are refused before any file is fetched, rather than made into a backup that
// its own restore refuses.
TEST_F(BackupRestoreTest, MoreFilesThanAnArchiveHoldsFailBeforeAnyFileIsFetched) {
    SetSim("files.pagesize", "2000");
    ManySimFiles(4, 8192, 0);
    WriteLocal(backup_, "an earlier backup");
    ClearSent();
    EXPECT_EQ(Backup(backupText_.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 21003);
    EXPECT_STREQ(LastErrorText(), "FAILED Backup: 32768 files, more than the 32767 a backup can hold");
    EXPECT_TRUE(NoFileCommandSent());
    EXPECT_EQ(boxes::FindBox(0), nullptr);
    EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
    EXPECT_TRUE(Leftovers().empty());
}

// An allocation that fails anywhere inside a backup or a restore run through the
// interpreter ends it with the archive closed and the box gone, so the next backup,
// the next restore and the unload find nothing left over.
TEST_F(BackupRestoreTest, AllocationFailureInsideBackupOrRestoreIsSurvived) {
    ManySimFiles(2, 2, 9000);
    const Folders original = SimFolders();
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    const std::string other = PathText(scratch_ / "other.bak");
    for (const std::string& command : {"backup " + other, "restore " + backupText_}) {
        SCOPED_TRACE(command);
        for (long n = 1;; n += 2) {
            SCOPED_TRACE(n);
            allocmeter::FailNthAllocationHere(n);
            ExecuteCommandLine(command.c_str());
            const bool reachedTheEnd = allocmeter::FailureArmed();
            allocmeter::FailNthAllocationHere(0);
            if (reachedTheEnd) break;
            // Whether the operation failed (a failure inside a progress update counts
            // as a cancel) or went on without what failed (a box that could not open),
            // nothing of it is left.
            ASSERT_FALSE(theZipper.IsOpen());
            ASSERT_FALSE(theUnzipper.IsOpen());
            ASSERT_EQ(boxes::FindBox(0), nullptr);
            ASSERT_TRUE(Leftovers().empty());
        }
    }
    ASSERT_STRNE(ExecuteCommandLine(("backup " + backupText_).c_str()), "") << LastErrorText();
    ASSERT_STRNE(ExecuteCommandLine(("restore " + backupText_).c_str()), "") << LastErrorText();
    Folders restored = SimFolders();
    for (const char* folder : {"USER0", "USER1"}) EXPECT_EQ(restored[folder], original.at(folder)) << folder;
    EXPECT_FALSE(theZipper.IsOpen());
    EXPECT_FALSE(theUnzipper.IsOpen());
}

// A folder that takes no new file (sysfs takes none, whoever asks) is found out before
// the first command, with the system's reason.
TEST_F(BackupRestoreTest, FolderThatTakesNoNewFileFailsBeforeAnyCommand) {
    const std::string path = "Z:\\sys\\instrument.bak";
    ClearSent();
    EXPECT_EQ(Backup(path.c_str()), 0);
    EXPECT_EQ(LastErrorCode(), 21003);
    const std::string text = LastErrorText();
    EXPECT_EQ(text.rfind("FAILED Backup/Restore: Unable to create output file " + path + " - Code 0x", 0), 0u) << text;
    EXPECT_NE(text, "FAILED Backup/Restore: Unable to create output file " + path + " - Code 0x0");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(boxes::FindBox(0), nullptr);
}

// A write that fails names the system's reason for it, not a stale code, and the path
// the host gave rather than the new file beside it, which is gone by then.
TEST_F(BackupRestoreTest, FailedWriteNamesTheHostsPathAndTheReason) {
    MemoryArchive archive;
    ASSERT_TRUE(archive.Append(std::string(100000, 'x').data(), 100000));
    const LocalPath host(L"C:\\host\\instrument.bak");
    struct Case {
        const wchar_t* written;
        const char* text;
    } cases[] = {
        {L"Z:\\dev\\full", "FAILED Backup/Restore: Unable to write output file C:\\host\\instrument.bak - Code 0x70"},
        {L"Z:\\absent\\folder\\bkn0000.tmp",
         "FAILED Backup/Restore: Unable to create output file C:\\host\\instrument.bak - Code 0x3"},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_BAD_COMMAND);
        EXPECT_EQ(WriteBackupFile(LocalPath(c.written), archive, host), 0);
        EXPECT_EQ(LastErrorCode(), 21003);
        EXPECT_STREQ(LastErrorText(), c.text);
    }
}

// The cipher runs over the backup file a block at a time with one keystream, so a
// backup of several blocks is one RC4 pass over the whole file, as earlier versions
// wrote and read it, in both directions.
TEST_F(BackupRestoreTest, BackupOfSeveralBlocksIsOneCipherPassOverTheFile) {
    const std::string noise = Noise(MemoryArchive::kBlockBytes * 5 / 2, 88172645u);
    ManySimFiles(0, 0, 0);
    SimFile("USER", "NOISE.DAT", noise);
    ASSERT_EQ(Backup(backupText_.c_str()), 1) << LastErrorText();
    ASSERT_GT(std::filesystem::file_size(backup_), 2 * MemoryArchive::kBlockBytes);
    EXPECT_EQ(BackupEntryNames(), (std::vector<std::string>{"USER\\NOISE.DAT"}));

    // And a file enciphered in one pass restores.
    WriteBackup({{"USER\\OTHER.DAT", noise}});
    sim_.Modify([](sim::InstrumentState& s) { s.files.Remove("USER", "NOISE.DAT"); });
    ASSERT_EQ(Restore(backupText_.c_str()), 1) << LastErrorText();
    EXPECT_TRUE(SimData("USER", "OTHER.DAT") == noise);
}

// An allocation that fails inside a backup is reported as what it is: the file it was
// taking, or the archive in memory that could not open.
TEST_F(BackupRestoreTest, AllocationFailureTextsNameWhatFailed) {
    ManySimFiles(1, 1, 9000);
    std::set<std::string> texts;
    const std::string command = "backup " + backupText_;
    for (long n = 1;; ++n) {
        allocmeter::FailNthAllocationHere(n);
        const bool done = ExecuteCommandLine(command.c_str())[0] != '\0' && LastErrorCode() == 0;
        const bool reachedTheEnd = allocmeter::FailureArmed();
        allocmeter::FailNthAllocationHere(0);
        if (reachedTheEnd) break;
        if (!done) texts.insert(LastErrorText());
    }
    for (const char* text : {"FAILED Backup: Out of memory at USER0\\F0", "FAILED Backup: OpenZip (archive in memory)"})
        EXPECT_EQ(texts.count(text), 1u) << text;
}

// An allocation that fails on the driver's other threads (the zip writer's and the
// progress box's) during a backup either fails the backup or leaves its files whole:
// no backup is reported made with a file missing, also when the writer refuses the
// last file. (A folder entry that could not be written is no loss: the restore passes
// over folder entries.)
TEST_F(BackupRestoreTest, FailureOnTheWritersThreadFailsTheBackup) {
    // Names longer than a short string holds, so that the writer allocates for them.
    const std::string folder = "LONGFOLDERNAME_A";
    std::vector<std::string> expected;
    ManySimFiles(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "LONGFILENAME_000" + std::to_string(i) + ".DAT";
        SimFile(folder, name, sim::PatternData(9000, name));
        expected.push_back(folder + "\\" + name);
    }
    allocmeter::IgnoreThread(server_.ThreadId());
    int failed = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        WriteLocal(backup_, "an earlier backup");
        allocmeter::FailNthAllocationElsewhere(n);
        const int done = Backup(backupText_.c_str());
        const bool reachedTheEnd = allocmeter::FailureElsewhereArmed();
        allocmeter::FailNthAllocationElsewhere(0);
        if (reachedTheEnd) break;
        if (done) {
            EXPECT_EQ(BackupEntryNames(), expected);
        } else {
            ++failed;
            EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
        }
        ASSERT_FALSE(theZipper.IsOpen());
        ASSERT_EQ(boxes::FindBox(0), nullptr);
    }
    allocmeter::IgnoreThread(0);
    EXPECT_GT(failed, 0) << "some allocation of the writer's failed";
}

// Whatever fails while the box's owner closes it (a log line of a cancel that cannot be
// built) stays inside: the box is closed and the program goes on.
TEST_F(BackupRestoreTest, BoxScopeSurvivesAFailureWhileItCloses) {
    g_debug = 1;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        {
            ProgressBoxScope scope;
            ASSERT_EQ(UpdateProgressInts(L"Retrieving instrument data", L"Please Wait...", 0, 10, 0), 1);
            HWND box = boxes::FindBox(0);
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(boxes::Press(box, IDCANCEL));
            ASSERT_TRUE(boxes::WaitUntil([] { return IsProgressCancelled() == 1; }));
            allocmeter::FailNthAllocationHere(n);
        }
        const bool reachedTheEnd = allocmeter::FailureArmed();
        allocmeter::FailNthAllocationHere(0);
        ASSERT_EQ(boxes::FindBox(0), nullptr);
        if (reachedTheEnd) break;
    }
    g_debug = 0;
}

// The new file beside the path passes over names already taken in any form; only a
// folder that takes no new file fails.
TEST_F(BackupRestoreTest, NewFileBesideThePathPassesOverTakenNames) {
    std::filesystem::create_directory(scratch_ / "bkn1234.tmp");
    WriteLocal(scratch_ / "bkn1235.tmp", "taken");
    // A file being deleted: gone once its last handle closes.
    const auto deleting = scratch_ / "bkn1236.tmp";
    WriteLocal(deleting, "being deleted");
    HANDLE held = CreateFileW(deleting.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DeleteFileW(deleting.c_str()));
    {
        TempFile file;
        ASSERT_TRUE(file.CreateFrom(scratch_, L"bkn", 0x1234)) << GetLastError();
        EXPECT_EQ(file.Path().filename(), L"bkn1237.tmp");
        EXPECT_EQ(ReadLocal(scratch_ / "bkn1235.tmp"), "taken");
    }
    CloseHandle(held);
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "bkn1237.tmp")) << "removed with its owner";

    // How Windows refuses a taken name differs from how wine does (which says the
    // name exists): a folder's name and a file being deleted give "access denied".
    std::filesystem::create_directory(scratch_ / "bkn2000.tmp");
    const auto pending = scratch_ / "bkn2001.tmp";
    WriteLocal(pending, "being deleted");
    held = CreateFileW(pending.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DeleteFileW(pending.c_str()));
    struct Case {
        LocalPath name;
        DWORD error;
        bool taken;
    } cases[] = {
        {scratch_ / "bkn2002.tmp", ERROR_FILE_EXISTS, true},
        {scratch_ / "bkn2000.tmp", ERROR_ACCESS_DENIED, true},
        {pending, ERROR_ACCESS_DENIED, true},
        {scratch_ / "bkn2002.tmp", ERROR_ACCESS_DENIED, false},
        {LocalPath(L"Z:\\sys\\bkn2002.tmp"), ERROR_ACCESS_DENIED, false},
        {scratch_ / "bkn2002.tmp", ERROR_PATH_NOT_FOUND, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempNameTaken(c.name, c.error), c.taken) << PathText(c.name) << " " << c.error;
    CloseHandle(held);

    TempFile none;
    SetLastError(0);
    EXPECT_FALSE(none.CreateFrom(LocalPath(L"Z:\\sys"), L"bkn", 0x1234));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_TRUE(none.Path().empty());
}

// Backups that fetch as many files as an archive holds: a minute each, so CTest runs
// them beside the others.
class BackupEntryLimitTest : public BackupRestoreTest {};

// A folder that gains files after the counting pass takes the backup past the entries
// an archive holds only when the last file goes in; the backup fails with the text for
// too many files rather than report a backup that its restore would refuse. The
// refusal of the last file is known only to the writer's thread.
TEST_F(BackupEntryLimitTest, FilesGainedAfterTheCountingPassStillCannotPassTheLimit) {
    SetSim("files.pagesize", "2000");
    ManySimFiles(4, 8192, 0);
    sim_.Modify([](sim::InstrumentState& s) { s.files.Remove("USER3", "F8191"); });
    WriteLocal(backup_, "an earlier backup");
    std::thread gain([&] {
        // The first file comes over after both listings of the folders; USER3's files
        // are listed again later.
        if (sim_.Log().WaitFor("File Get USER0 F0 !", 60000) >= 0)
            sim_.Modify([](sim::InstrumentState& s) { s.files.Store("USER3", "F8191", ""); });
    });
    EXPECT_EQ(Backup(backupText_.c_str()), 0);
    gain.join();
    EXPECT_EQ(LastErrorCode(), 21003);
    EXPECT_STREQ(LastErrorText(), "FAILED Backup: 32768 files, more than the 32767 a backup can hold");
    EXPECT_GE(sim_.Log().WaitFor("File Get USER3 F8191 !", 0), 0) << "the gained file was fetched";
    EXPECT_EQ(ReadLocal(backup_), "an earlier backup");
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
