// Everything the simulated instrument remembers. Plain data, extended by whoever adds
// commands: give a new member a default here and, when tests should set it through the
// control channel, an entry in the key table of instrument_state.cpp.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

constexpr int kWavelengths = 31;  // 400 to 700 nm in 10 nm steps
using Spectrum = std::array<double, kWavelengths>;

struct Identity {
    // The "version" reply reads "version 0x0 <family> <model> <label> <firmware>"; the
    // driver takes the fourth word as the model and the sixth as "<major.minor>.<build>".
    std::string family = "Vo4d";
    std::string model = "Zu47VE+ZUZ";
    std::string label = "FW";
    std::string firmware = "2.10.345";
    std::string serial = "1234567";
    std::string calSerial = "C7654321";
    std::string name;                   // "Instrument Get Name"; empty when unnamed
    std::string aperture = "MEDIUM";    // "System Query Aperture"
    std::string bluetoothAllowed = "1"; // "Bluetooth Get Allowed?"
};

struct Screen {
    std::string name = "MAIN";  // upper case, as the firmware reports it
    int number = 0;
};

struct Calibration {
    bool calibrated = true;
    int neededStatus = 142;             // what Meas and "meas done?" answer while not calibrated
    std::string neededSteps = "WHITE BLACK";  // "CalStatus Get" payload while not calibrated

    // Calibration steps ("CalWhite", "CalBlack Run", "CalUV Run"; commands_calibration.cpp).
    int startStatus = 0;     // what a step command answers: 0 done at once; 5, 7, 158 or 159
                             // the step goes on (ended by its "Done?"); anything else refused
    int pendingPolls = 0;    // "Done?" polls answered with startStatus before the step ends
    int doneStatus = 0;      // what the ending "Done?" answers; 0 counts the step as done
    std::string pending;     // the step going on: "white", "black" or "uv"; empty when none
    int pollsLeft = 0;
    bool whiteDone = false;
    bool blackDone = false;
    int steps = 0;           // step commands received
};

struct Measurement {
    std::array<Spectrum, 2> next{};     // what the next measurement reads (SPIN, SPEX)
    std::array<Spectrum, 2> last{};     // what "Meas Get" returns
    bool waiting = false;               // taken on the instrument, not yet reported
    int taken = 0;
};

struct Profiling {
    bool loaded = false;
    bool enabled = false;
    bool expired = false;
    std::string expiration = "12/31/30";  // month/day/two-digit year
    std::string created = "01/15/24";
};

// What the instrument stores for its offline mode: jobs, projects, standards and the
// samples measured with them (commands_jobs.cpp).
struct StoredTolerance {
    std::string type, geometry, illumObs, high, low, coef;  // as sent
    bool asymmetric = false;
    bool enabled = false;
};

struct StoredStandard {
    std::string name, guid;
    std::map<std::string, std::string> refl;      // set name -> its 31 values as sent
    std::map<int, StoredTolerance> tolerances;    // slots 1 to 6
};

struct StoredJob {
    std::string name;
    std::vector<std::string> lines;  // each "Job Set ..." command after "Job New", as sent
    std::vector<int> standards;      // numbers of the standards stored while it was open
};

struct StoredSample {
    std::string timeStamp = "12:34:56 12/31/19";  // "Sample Get TimeStamp" payload
    std::map<std::string, std::string> refl;      // set name -> "Sample Get Refl" payload
    int standard = 0;                             // 1-based; 0 for none
    std::string jobTags;                          // "Sample Get JobTags" payload
    int jobTagsStatus = 0;                        // non-zero: that command fails with it
};

struct StoredData {
    static constexpr int kMaxTolerances = 6;
    int maxJobs = 20;
    int maxStandards = 1000;
    std::vector<StoredJob> jobs;
    std::vector<StoredJob> projects;              // no lines
    std::vector<StoredStandard> standards;        // numbered from 1
    std::vector<StoredSample> samples;            // numbered from 1
    int images = 0;
    // Being defined: from "... New" to "... Store".
    std::optional<StoredJob> openJob;
    std::optional<StoredJob> openProject;
    std::optional<StoredStandard> openStandard;
};

// Every stored value as (key, value): "job.1.name", "job.1.line" (one per line),
// "job.1.standards", "project.1.name", "standard.1.refl.SPIN", "standard.1.tol.2.high",
// "sample.1.time", ... in a fixed order; the control channel's "stored" lists them.
std::vector<std::pair<std::string, std::string>> StoredDataEntries(const StoredData& data);
// Appends a sample from control options time=, spin=, spex=, standard=, tags=,
// tagstatus=<hex>; false with `error` on an unknown option or a bad number.
bool AddStoredSample(StoredData& data, const std::vector<std::pair<std::string, std::string>>& options,
                     std::string& error);
// The instrument's files: named folders of named files, in listing order.
struct StoredFile {
    std::string name;
    std::string data;
};

struct Folder {
    std::string name;
    std::vector<StoredFile> files;
};

struct FileSystem {
    FileSystem();

    std::vector<Folder> folders;
    int pageSize = 16;          // names per page of "File List <folder>"
    static constexpr std::size_t kChunk = 8000;

    // The transfer going on: "File Get ... !" and "File Put ... ! |" open one.
    struct Transfer {
        bool open = false;
        std::string folder, file;
        std::size_t offset = 0;  // get: bytes sent so far
        long expected = 0;       // put: the count the next chunk must carry
        std::string data;        // put: bytes received so far
    };
    Transfer get;
    Transfer put;
    int formats = 0;            // "File Format" commands carried out

    Folder* FindFolder(const std::string& name);
    const Folder* FindFolder(const std::string& name) const;
    StoredFile* FindFile(const std::string& folder, const std::string& name);
    const StoredFile* FindFile(const std::string& folder, const std::string& name) const;
    Folder& AddFolder(const std::string& name);
    // Stores (or replaces) a file, creating its folder.
    void Store(const std::string& folder, const std::string& name, std::string data);
    bool Remove(const std::string& folder, const std::string& name);
};

// Deterministic bytes of any value for seeding files of a given size; another seed
// gives other bytes.
std::string PatternData(std::size_t size, const std::string& seed);

// What "Vadaveda set ..." uploaded, and the signature "VadavEda Get Signature" reports.
struct ProfileUpload {
    std::string version;                        // the number of "Vadaveda set version"
    std::string whenCreated;                    // the six fields of "Vadaveda set WhenCreated"
    std::map<std::string, std::string> tables;  // "SPIN White" -> its 31 numbers, as sent
    int stores = 0;                             // "Vadaveda Store" received
    std::string signature = "S5G4V2W0A2BC190H03E8C5A000000N05ZU47VEX7F";
};

// A job picture being uploaded column by column (commands_job_image.cpp).
struct ImageUpload {
    std::string name;
    int columns = 0;  // "Job Set Image Data" lines received
};

// The display that "screen capture" serves: the known picture of DisplayPixel, split
// into `blocks` numbered blocks of raw pixels (red, green, blue).
struct Display {
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    int blocks = 8;
    long pixels = kWidth * kHeight;  // pixels served over all blocks; more spill past the screen
};

// Pixel p of the known picture, counted row by row over the 240-pixel-wide display
// (red, green, blue). Pixels past the screen's end carry on the same pattern.
std::array<unsigned char, 3> DisplayPixel(long p);

// The UV whiteness target of the UV models ("CalUV Get/Set UVinc Whiteness",
// "CalUV Store"; commands_uv_target.cpp).
struct UvTarget {
    double whiteness = 95.0;
    int stores = 0;
};

struct Param {
    std::string name;   // as first defined
    std::string value;
};

struct InstrumentState {
    InstrumentState();

    Identity identity;
    std::map<std::string, Param> params;  // keyed by lower-case name
    Screen screen;
    Calibration calibration;
    Measurement measurement;
    Profiling profiling;
    UvTarget uvTarget;
    std::vector<std::string> transforms;  // "Transform Get Names"
    std::string transform = "OFF";        // "Transform Get Name"
    std::string allowedColorSpaces = "LAB LCH";
    std::string allowedIllumObs = "A/10 D65/10 F2/10";
    int modelConfigStores = 0;
    StoredData stored;
    FileSystem files;

    ProfileUpload profileUpload;
    std::optional<ImageUpload> imageUpload;
    Display display;
    // Standards whose Tag2 flag is set ("Standard Get Tag2 <n>" answers 1): the driver
    // refuses to read their reflectances.
    std::vector<std::string> lockedStandards;

    Param* FindParam(const std::string& name);
    void SetParam(const std::string& name, const std::string& value);
};

// Named values for the control channel ("set model X", "get serial"). Keys are
// compared without regard to case; "param.<Name>" reaches any parameter.
bool SetStateValue(InstrumentState& state, const std::string& key, const std::string& value,
                   std::string& error);
std::optional<std::string> GetStateValue(const InstrumentState& state, const std::string& key);
std::vector<std::string> StateKeys();

std::string FormatSpectrum(const Spectrum& values);

}  // namespace sim
