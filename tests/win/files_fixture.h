// The instrument's files through the static core against the in-process simulator,
// with a scratch folder of its own in the TEMP folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/log.h"
#include "files/file_names.h"
#include "files/local_fs.h"
#include "files/temp_file.h"
#include "sim/core/instrument_state.h"
#include "tests/win/sim_instrument_fixture.h"

// Adds a scratch folder on disk and shortcuts into the simulator's file store to the connected
// fixture. The Sim helpers see the instrument's side, the Local helpers the PC's side.
class FilesTest : public SimInstrumentTest {
protected:
    void SetUp() override {
        SimInstrumentTest::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        scratch_ = std::filesystem::path(temp) / (L"files_test_" + std::to_wstring(GetCurrentProcessId()));
        // The name holds just the process id, so tests of one run share it; clearing it here gives
        // each test an empty folder.
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override {
        SimInstrumentTest::TearDown();
        std::error_code ec;
        // The error_code overload does not throw, so a file still held open cannot turn the
        // clean-up into a test failure.
        std::filesystem::remove_all(scratch_, ec);
    }

    void SimFile(const std::string& folder, const std::string& name, std::string data) {
        sim_.Modify([&](sim::InstrumentState& s) { s.files.Store(folder, name, std::move(data)); });
    }
    std::string SimData(const std::string& folder, const std::string& name) const {
        // A local copy of the state: the pointer found below points into it and is valid until
        // this function returns.
        sim::InstrumentState state = sim_.State();
        const sim::StoredFile* file = state.files.FindFile(folder, name);
        // The marker tells an absent file from one that exists with no bytes.
        return file ? file->data : "<missing>";
    }
    std::vector<std::string> SimNames(const std::string& folder) const {
        sim::InstrumentState state = sim_.State();
        std::vector<std::string> names;
        if (const sim::Folder* f = state.files.FindFolder(folder))
            for (const sim::StoredFile& file : f->files) names.push_back(file.name);
        return names;
    }

    static std::string ReadLocal(const std::filesystem::path& path) {
        // Binary mode keeps line ends and 0x1A bytes as they are. A file that cannot be opened
        // reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteLocal(const std::filesystem::path& path, const std::string& data) {
        std::ofstream out(path, std::ios::binary);
        out << data;
    }

    std::filesystem::path scratch_;
};
