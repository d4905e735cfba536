#include "dialogs/bt_help.h"

#include <richedit.h>

#include <cstring>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "dialogs/resource_module.h"
#include "ui/dialog_instance.h"

namespace {

constexpr int kMargin = 5;

// The help text's bytes and how far the stream has read them.
struct MemoryFile {
    const char* data;
    std::size_t size;
    std::size_t position;
};

DWORD CALLBACK ReadMemoryFile(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* read) {
    MemoryFile* file = reinterpret_cast<MemoryFile*>(cookie);
    const std::size_t left = file->size - file->position;
    const std::size_t count = wanted > 0 && static_cast<std::size_t>(wanted) < left ? static_cast<std::size_t>(wanted) : left;
    std::memcpy(buffer, file->data + file->position, count);
    file->position += count;
    *read = static_cast<LONG>(count);
    return 0;
}

// A copy of the "RTF" resource of type "DATA"; empty when the module has none.
std::vector<char> HelpText() {
    HMODULE module = ResourceModule();
    HRSRC resource = FindResourceW(module, L"RTF", L"DATA");
    if (!resource) return {};
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    const char* begin = static_cast<const char*>(bytes);
    return std::vector<char>(begin, begin + size);
}

}  // namespace

BTHelp::BTHelp(HWND parent) : parent_(parent) {
    // Loaded once and kept for the rest of the process: the window class must outlive
    // every dialog that uses it.
    static const HMODULE richEdit = LoadLibraryW(L"RICHED20.DLL");
    (void)richEdit;
}

INT_PTR BTHelp::DoModal() {
    return DialogBoxParamW(ResourceModule(), MAKEINTRESOURCEW(IDD_BT_HELP), parent_, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK BTHelp::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    BTHelp* self = DialogInstance<BTHelp>(window, message, lParam);
    if (!self) return FALSE;
    if (message == WM_INITDIALOG) {
        self->window_ = window;
        return self->OnInitDialog();
    }
    switch (message) {
    case WM_SIZE:
        self->OnSize(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(window, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL BTHelp::OnInitDialog() {
    text_ = GetDlgItem(window_, IDC_BT_HELP_TEXT);
    std::vector<char> help = HelpText();
    if (text_ && !help.empty()) {
        MemoryFile file{help.data(), help.size(), 0};
        EDITSTREAM stream = {};
        stream.dwCookie = reinterpret_cast<DWORD_PTR>(&file);
        stream.pfnCallback = ReadMemoryFile;
        SendMessageW(text_, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    }
    // Nothing takes the focus: the only control is a disabled text.
    return FALSE;
}

void BTHelp::OnSize(int width, int height) {
    if (text_) MoveWindow(text_, kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin, TRUE);
}
