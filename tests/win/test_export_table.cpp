// The built DLL's export and import tables, read from the file itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "tests/support/dll_sandbox.h"

namespace {

// One row of export_table.inc: a public name and the ordinal that hosts may link against. The
// order of the rows matters too, since a later test checks names at fixed positions.
struct ExpectedExport {
    const char* name;
    int ordinal;
};

const ExpectedExport kExpected[] = {
#include "export_table.inc"
};

// Reads a 64-bit PE file from its raw bytes, without loading it. The structure pointers it hands
// out point into bytes_, so they last only as long as the image and bytes_ must not change after
// construction.
class PeImage {
public:
    explicit PeImage(std::string bytes) : bytes_(std::move(bytes)) {
        auto dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
        nt_ = At<IMAGE_NT_HEADERS64>(dos->e_lfanew);
    }
    // This must be true before Directory, Offset, AtRva or TextAt is used, because they read
    // through nt_ or call one that does. It is false for a file too short for the headers or
    // without the MZ or PE signature.
    bool Valid() const { return nt_ && nt_->Signature == IMAGE_NT_SIGNATURE; }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return nt_->OptionalHeader.DataDirectory[index]; }

    // Offset in the file of a relative virtual address.
    size_t Offset(DWORD rva) const {
        auto section = IMAGE_FIRST_SECTION(nt_);
        for (int i = 0; i < nt_->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
                return rva - section->VirtualAddress + section->PointerToRawData;
        }
        return 0;
    }
    template <class T>
    const T* AtRva(DWORD rva) const {
        return At<T>(Offset(rva));
    }
    std::string TextAt(DWORD rva) const {
        size_t off = Offset(rva);
        // The text ends at its first null byte; the terminator of bytes_ itself stops the read at
        // the end of the file.
        return off < bytes_.size() ? std::string(bytes_.c_str() + off) : std::string();
    }

private:
    template <class T>
    const T* At(size_t offset) const {
        if (offset + sizeof(T) > bytes_.size()) return nullptr;
        return reinterpret_cast<const T*>(bytes_.data() + offset);
    }
    std::string bytes_;
    const IMAGE_NT_HEADERS64* nt_ = nullptr;
};

class ExportTableTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the headers
    // without checking them again.
    void SetUp() override { ASSERT_TRUE(image_.Valid()) << BuiltDllPath(); }
    PeImage image_{ReadWholeFile(BuiltDllPath())};
};

TEST_F(ExportTableTest, ExportsExactlyTheInterfaceByNameWithItsOrdinals) {
    const IMAGE_DATA_DIRECTORY& dir = image_.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    auto exp = image_.AtRva<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress);
    ASSERT_NE(exp, nullptr);
    EXPECT_EQ(image_.TextAt(exp->Name), "Zu47VE+ZUZ.dll");
    // Equal counts of functions and names leave no room for an export that has only an ordinal.
    EXPECT_EQ(exp->NumberOfFunctions, 92u);
    ASSERT_EQ(exp->NumberOfNames, 92u);

    auto names = image_.AtRva<DWORD>(exp->AddressOfNames);
    auto ordinals = image_.AtRva<WORD>(exp->AddressOfNameOrdinals);
    std::map<std::string, int> actual;
    // The name-ordinal table holds indexes counted from 0, and Base turns them into public
    // ordinals: index 4 with a Base of 1 is ordinal 5.
    for (DWORD i = 0; i < exp->NumberOfNames; ++i) actual[image_.TextAt(names[i])] = ordinals[i] + exp->Base;

    std::map<std::string, int> expected;
    for (const ExpectedExport& e : kExpected) expected[e.name] = e.ordinal;
    EXPECT_EQ(actual, expected);
}

TEST_F(ExportTableTest, OrdinalsFollowByteOrderOfNamesWithinEachFamily) {
    std::vector<std::string> legacy, plain;
    for (const ExpectedExport& e : kExpected)
        (std::string(e.name).rfind("Instrument_", 0) == 0 ? legacy : plain).push_back(e.name);
    ASSERT_EQ(legacy.size(), 15u);
    ASSERT_EQ(plain.size(), 77u);
    EXPECT_TRUE(std::is_sorted(legacy.begin(), legacy.end()));
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    EXPECT_STREQ(kExpected[0].name, "Instrument_Calibrate");
    EXPECT_STREQ(kExpected[15].name, "AbortCalibration");
    // Byte order puts capitals before small letters: after "GetAngle", 'V' (0x56) comes before 's'
    // (0x73). A sort that ignored case would swap these two rows.
    EXPECT_STREQ(kExpected[29].name, "GetAngleValue");
    EXPECT_STREQ(kExpected[30].name, "GetAngles");
    EXPECT_STREQ(kExpected[91].name, "WhiteCal");
}

TEST_F(ExportTableTest, ImportsOnlySystemLibraries) {
    static const std::set<std::string> kSystem = {
        "kernel32.dll", "user32.dll", "gdi32.dll",   "advapi32.dll", "shell32.dll",  "ole32.dll",
        "oleaut32.dll", "ws2_32.dll", "msvcrt.dll",  "setupapi.dll", "winusb.dll",   "bthprops.cpl",
        "gdiplus.dll",  "comctl32.dll", "comdlg32.dll"};
    const IMAGE_DATA_DIRECTORY& dir = image_.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    auto desc = image_.AtRva<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress);
    ASSERT_NE(desc, nullptr);
    // The import table has no count; a descriptor with a zero Name ends it.
    for (; desc->Name; ++desc) {
        std::string name = image_.TextAt(desc->Name);
        // Windows ignores case in DLL names, so they are lowered to match the set. The unsigned
        // char parameter keeps bytes above 127 valid for tolower.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(kSystem.count(name)) << "imports " << name;
    }
}

}  // namespace
