// Localising an open dialog from the language file: a real dialog, built from an
// in-memory template, under the display.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/language.h"
#include "ui/localise_dialog.h"
#include "tests/support/dll_sandbox.h"

namespace {

// Also the text id of the caption: the entry 300 in the language file replaces the dialog's title.
constexpr int kDialogId = 300;

struct Control {
    WORD id;
    WORD atom;  // 0x0080 button, 0x0082 static
    const wchar_t* text;
};

// The control ids double as text ids. 1001 and 1002 keep their template text unless the file has
// an entry for them; 78 turns into "None" once a language file exists, even one without an entry
// 78.
const Control kControls[] = {
    {1001, 0x0082, L"Template first"},
    {1002, 0x0080, L"Template second"},
    {78, 0x0082, L"Template average"},
};

void PushText(std::vector<WORD>& t, const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) t.push_back(static_cast<WORD>(*p));
    t.push_back(0);
}

// The low word goes first, as a DWORD lies in memory on Windows.
void PushDword(std::vector<WORD>& t, DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
}

// A DLGTEMPLATE with the controls above, caption "Template caption".
std::vector<WORD> DialogTemplate() {
    std::vector<WORD> t;
    // No font is requested in the style, so no font fields may follow the caption.
    PushDword(t, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    PushDword(t, 0);
    // Must equal the number of items appended below, since the system reads that many.
    t.push_back(static_cast<WORD>(sizeof kControls / sizeof kControls[0]));
    for (short v : {10, 10, 200, 100}) t.push_back(static_cast<WORD>(v));
    t.push_back(0);  // no menu
    t.push_back(0);  // standard class
    PushText(t, L"Template caption");
    short y = 5;
    for (const Control& c : kControls) {
        // The vector holds 16-bit words, so an odd size means that the next item would start in
        // the middle of a DWORD.
        if (t.size() % 2) t.push_back(0);  // each item starts on a DWORD boundary
        PushDword(t, WS_CHILD | WS_VISIBLE);
        PushDword(t, 0);
        for (short v : {short(5), y, short(150), short(12)}) t.push_back(static_cast<WORD>(v));
        y = static_cast<short>(y + 15);
        t.push_back(c.id);
        // 0xFFFF announces that the window class is given as an atom and not as a name.
        t.push_back(0xFFFF);
        t.push_back(c.atom);
        PushText(t, c.text);
        t.push_back(0);  // no creation data
    }
    return t;
}

// TRUE for WM_INITDIALOG lets the system set the initial focus; FALSE for everything else leaves
// the message to the default handling.
INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

void WriteLanguageFile(const std::wstring& path, const std::wstring& content) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(content.data()), content.size() * sizeof(wchar_t));
    // Drops the upper half of each character, so the path has to be ASCII, whereas the content may
    // hold any UTF-16 text.
    std::string narrow(path.begin(), path.end());
    ASSERT_TRUE(WriteWholeFile(narrow, bytes));
}

class LocaliseDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = MakeTempFolder("dialog");
        folder_ = std::wstring(folder.begin(), folder.end());
        templ_ = DialogTemplate();
        // The dialog is modeless: the call returns with all controls created, so the tests can
        // read and change their texts without a message loop.
        dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<const DLGTEMPLATE*>(templ_.data()), nullptr,
                                             DialogProc, 0);
        ASSERT_NE(dialog_, nullptr) << "creating a dialog needs a display (DISPLAY)";
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no dialog to destroy.
        if (dialog_) DestroyWindow(dialog_);
        g_languageFilePath.clear();
        SetLanguageId(0x0409);
    }
    std::wstring Caption() const { return TextOf(dialog_); }
    std::wstring Item(int id) const { return TextOf(GetDlgItem(dialog_, id)); }

    std::wstring folder_;
    std::vector<WORD> templ_;
    HWND dialog_ = nullptr;
};

// The path is set but no file exists there, so even control 78 keeps its template text.
TEST_F(LocaliseDialogTest, WithoutALanguageFileNothingChanges) {
    g_languageFilePath = folder_ + L"\\Dm47.wqt";
    SetLanguageId(0x0407);
    LocaliseDialog(kDialogId, dialog_);
    EXPECT_EQ(Caption(), L"Template caption");
    EXPECT_EQ(Item(1001), L"Template first");
    EXPECT_EQ(Item(1002), L"Template second");
    EXPECT_EQ(Item(78), L"Template average") << "the English table alone does not localise a dialog";
}

TEST_F(LocaliseDialogTest, EntriesReplaceTextsAndControlsWithoutOneKeepTheTemplate) {
    g_languageFilePath = folder_ + L"\\Dm47.wqt";
    WriteLanguageFile(g_languageFilePath,
                      L"[007]\r\n300=Dialogtitel\r\n1001=Erste Zeile\\nZweite Zeile\r\n1002=\r\n");
    struct Case {
        unsigned short language;
        const wchar_t* caption;
        const wchar_t* first;
        const wchar_t* average;
    } cases[] = {
        {0x0409, L"Template caption", L"Template first", L"None"},
        {0x0407, L"Dialogtitel", L"Erste Zeile\nZweite Zeile", L"None"},
    };
    // Both cases work on the same dialog, and the texts of one carry over into the next. English
    // has to come first, because it expects the template caption that German then replaces.
    for (const Case& c : cases) {
        SetLanguageId(c.language);
        LocaliseDialog(kDialogId, dialog_);
        EXPECT_EQ(Caption(), c.caption);
        EXPECT_EQ(Item(1001), c.first);
        EXPECT_EQ(Item(1002), L"Template second") << "an empty entry is not applied";
        EXPECT_EQ(Item(78), c.average);
    }
}

}  // namespace
