// The interface language, the lookup of texts by id and the ANSI step of the text
// helpers, driven through the driver's own functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "base/language.h"
#include "base/module_state.h"
#include "control/instrument.h"
#include "base/string_table.h"
#include "base/text_util_ansi.h"
#include "tests/support/dll_sandbox.h"

namespace {

const std::wstring kEnglish29 =
    L"The instrument is not responding. Check that the instrument is powered on and connected to the correct port.";
// Must match entry 29 of the German section in the shipped Dm47.wqt, letter for letter.
const std::wstring kGerman29 =
    L"Das Messger\u00E4t antwortet nicht. Pr\u00FCfen Sie, ob das Messger\u00E4t eingeschaltet und mit dem "
    L"richtigen Anschluss verbunden ist.";

// Widens byte by byte, which is right for ASCII only; a path with other characters needs a real
// conversion, as in LanguageFileInAFolderWithANonAsciiName.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Language files are Unicode profile files: UTF-16 little-endian with a byte-order mark.
void WriteLanguageFile(const std::wstring& path, const std::wstring& content) {
    std::string bytes = "\xFF\xFE";
    // wchar_t is 16 bits and little-endian on Windows, so the string's memory already has the
    // file's encoding.
    bytes.append(reinterpret_cast<const char*>(content.data()), content.size() * sizeof(wchar_t));
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    ASSERT_EQ(written, bytes.size());
}

// The file path and the language are global to the process, so each test would otherwise hand its
// choice to the next. The path is saved and restored, while the language is simply set back to US
// English.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPath_ = g_languageFilePath;
        folder_ = Widen(MakeTempFolder("lang"));
    }
    void TearDown() override {
        g_languageFilePath = savedPath_;
        SetLanguageId(0x0409);
    }
    std::wstring folder_;

private:
    std::wstring savedPath_;
};

// The low ten bits of a language id are the primary language, so 0x0409, 0x0809 and 0x0C09 all
// give "009". Chinese is the exception: 0x0404 and 0x0C04 share "404", 0x0804 and 0x1004 share
// "804", and its other ids fall back to "004".
TEST_F(LanguageTest, LanguageIdsMapToSectionNames) {
    struct Case {
        unsigned short id;
        const wchar_t* code;
    } cases[] = {
        {0x0409, L"009"}, {0x0809, L"009"}, {0x0C09, L"009"}, {0x0407, L"007"}, {0x0807, L"007"},
        {0x040C, L"00C"}, {0x0411, L"011"}, {0x0404, L"404"}, {0x0C04, L"404"}, {0x0804, L"804"},
        {0x1004, L"804"}, {0x1404, L"004"}, {0x0004, L"004"}, {0x7C04, L"004"}, {0x0000, L"000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetLanguageId(c.id), 1);
        EXPECT_EQ(CurrentLanguageCode(), c.code) << std::hex << c.id;
        EXPECT_EQ(LanguageCodeFor(c.id), c.code) << std::hex << c.id;
    }
}

TEST_F(LanguageTest, WithoutALanguageFileTheEnglishTableHolds) {
    // No file is written at this path, so German is selected but has no source of texts.
    g_languageFilePath = folder_ + L"\\Dm47.wqt";
    SetLanguageId(0x0407);
    EXPECT_EQ(LoadLangString(29), kEnglish29);
    EXPECT_EQ(LoadLangString(30), L"Position the UV Adjustment Tile, close the shoe and hold.\nThen click 'OK'.");
    // An id without a text gives an empty string, and -29 is not taken for 29.
    for (int id : {-1, -29, 0, 1, 91, 65535}) EXPECT_EQ(LoadLangString(id), L"") << id;

    g_languageFilePath.clear();
    EXPECT_EQ(LoadLangString(29), kEnglish29);
}

TEST_F(LanguageTest, NonEmptyFileEntriesOfTheCurrentLanguageReplaceEnglish) {
    g_languageFilePath = folder_ + L"\\Dm47.wqt";
    // The doubled backslashes put a literal \n, \t or \r of two characters into the file; the
    // lookup has to turn them into control characters.
    WriteLanguageFile(g_languageFilePath,
                      L"[007]\r\n"
                      L"29=Keine Antwort\r\n"
                      L"30=Zeile eins\\nZeile zwei\r\n"
                      L"31=Spalte\\tzwei\\rR\u00FCcklauf\r\n"
                      L"12=\r\n"
                      L"500=Nur in der Datei\r\n"
                      L"[00C]\r\n"
                      L"29=Pas de r\u00E9ponse\r\n");
    // Under German, id 12 has an empty entry and id 15 has none, and both fall back to English. Id
    // 500 exists only in the German section, so it has a text there and is empty under English.
    struct Case {
        unsigned short language;
        int id;
        std::wstring text;
    } cases[] = {
        {0x0407, 29, L"Keine Antwort"},
        {0x0407, 30, L"Zeile eins\nZeile zwei"},
        {0x0407, 31, L"Spalte\tzwei\rR\u00FCcklauf"},
        {0x0407, 12, L"Position the Instrument White Calibration Standard and click 'OK'"},
        {0x0407, 15, L"Position the Black Trap and click 'OK'"},
        {0x0407, 500, L"Nur in der Datei"},
        {0x0407, -29, L""},
        {0x040C, 29, L"Pas de r\u00E9ponse"},
        {0x0409, 29, kEnglish29},
        {0x0409, 500, L""},
    };
    for (const Case& c : cases) {
        SetLanguageId(c.language);
        EXPECT_EQ(LoadLangString(c.id), c.text) << std::hex << c.language << std::dec << " id " << c.id;
    }
}

TEST_F(LanguageTest, ShippedLanguageFileTranslatesEveryTextKeepingItsFormat) {
    g_languageFilePath = ExeFolder() + L"\\Dm47.wqt";
    // Without this check a missing file would show up only as a long row of English texts below.
    ASSERT_NE(GetFileAttributesW(g_languageFilePath.c_str()), INVALID_FILE_ATTRIBUTES) << "Dm47.wqt beside the DLL";
    SetLanguageId(0x0407);
    EXPECT_EQ(LoadLangString(29), kGerman29);
    EXPECT_NE(LoadLangString(30).find(L".\nKlicken"), std::wstring::npos);
    // The range is wider than the table; ids without an English text are skipped.
    for (int id = 0; id <= 100; ++id) {
        const wchar_t* english = StringTableText(id);
        if (!english) continue;
        std::wstring german = LoadLangString(id);
        EXPECT_FALSE(german.empty()) << id;
        EXPECT_NE(german, english) << id;
        // A backslash left in the text would be an escape that the lookup did not convert.
        EXPECT_EQ(german.find(L'\\'), std::wstring::npos) << id;
        // Placeholder and line break must be present in both languages or in neither; their number
        // and position are not compared.
        EXPECT_EQ(german.find(L"%02X") != std::wstring::npos, std::wcsstr(english, L"%02X") != nullptr) << id;
        EXPECT_EQ(german.find(L'\n') != std::wstring::npos, std::wcschr(english, L'\n') != nullptr) << id;
    }
    SetLanguageId(0x0409);
    EXPECT_EQ(LoadLangString(29), kEnglish29);
}

// The driver finds its language file beside itself; the folder's narrow name is in
// the system code page, and a non-ASCII name must still lead to the file.
TEST_F(LanguageTest, LanguageFileInAFolderWithANonAsciiName) {
    const std::wstring folder = folder_ + L"\\Caf\u00E9";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((ExeFolder() + L"\\Dm47.wqt").c_str(), (folder + L"\\Dm47.wqt").c_str(), FALSE));
    char narrow[MAX_PATH * 2] = {};
    // The length -1 includes the terminating null, and two bytes per character leave room for
    // double-byte code pages.
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr), 0);
    const std::string savedModuleFolder = g_moduleFolder;
    // LoadModelProfile derives the language file's path from this global. It is restored before
    // the checks, so that a failing one cannot leave the wrong folder to later tests.
    g_moduleFolder = narrow;
    g_instrument.LoadModelProfile();
    g_moduleFolder = savedModuleFolder;
    EXPECT_EQ(g_languageFilePath, folder + L"\\Dm47.wqt");
    SetLanguageId(0x0407);
    EXPECT_EQ(LoadLangString(29), kGerman29);
}

TEST_F(LanguageTest, DllStringTableMatchesTheLookupTable) {
    std::string dll = BuiltDllPath();
    // Loaded as a data file, the DLL offers its resources without any of its code being run.
    HMODULE module = LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << dll;
    int entries = 0;
    for (int id = 0; id < 1000; ++id) {
        wchar_t buffer[2048] = {};
        int n = LoadStringW(module, static_cast<UINT>(id), buffer, 2048);
        const wchar_t* expected = StringTableText(id);
        // LoadStringW returns 0 for an id without a string, so this catches a text that is in only
        // one of the two tables, whichever it is.
        EXPECT_EQ(std::wstring(buffer, n), expected ? expected : L"") << id;
        if (n > 0) ++entries;
    }
    FreeLibrary(module);
    // Comparing alone would also pass with two empty tables. The number has to change whenever a
    // text is added or removed.
    EXPECT_EQ(entries, 36);
}

TEST(TextUtilAnsi, UnescapeToSafeNarrowKeepsOnlyPlainPrintableBytes) {
    struct Case {
        const char* text;
        const char* safe;
    } cases[] = {
        {"A?B\\u0007C", "A_B_C"},
        {"Caf\xE9", "Caf_"},
        {"Caf\\u00E9", "Caf_"},
        {"\\u4E2D\\u6587", "__"},
        {"\\u0041BC", "ABC"},
        {"Job 1: Probe", "Job 1: Probe"},
        {"\\u00E", "\\u00E"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UnescapeToSafeNarrow(c.text), c.safe) << c.text;
}

}  // namespace
