#include "base/language.h"

#include <windows.h>

#include <cwchar>
#include <mutex>

#include "base/string_table.h"
#include "base/text_util.h"

namespace {

// Guards g_languageCode.
std::mutex g_languageLock;

// Values are at most 1999 characters, as the language files are written.
constexpr DWORD kValueChars = 2000;

unsigned KeptLanguageId(unsigned short languageId) {
    unsigned primary = languageId & 0x3FF;
    unsigned sub = languageId >> 10;
    if (primary == 4) {
        if (sub == 1 || sub == 3) return 0x404;
        if (sub == 2 || sub == 4) return 0x804;
    }
    return primary;
}

}  // namespace

std::wstring LanguageCodeFor(unsigned short languageId) {
    wchar_t code[16];
    swprintf(code, 16, L"%03X", KeptLanguageId(languageId));
    return code;
}

int SetLanguageId(unsigned short languageId) {
    std::wstring code = LanguageCodeFor(languageId);
    {
        std::lock_guard<std::mutex> lock(g_languageLock);
        g_languageCode.swap(code);
    }
    SetThreadLocale(KeptLanguageId(languageId));
    return 1;
}

std::wstring CurrentLanguageCode() {
    std::lock_guard<std::mutex> lock(g_languageLock);
    return g_languageCode;
}

std::wstring LoadLangString(int id) {
    if (id < 0) return std::wstring();
    const wchar_t* english = id > 0 ? StringTableText(id) : nullptr;
    std::wstring text = english ? english : L"";

    // Without a code or a file there is nothing to look up; an empty file name
    // would otherwise send the profile API to the Windows folder's win.ini.
    std::wstring section = CurrentLanguageCode();
    if (section.empty() || g_languageFilePath.empty()) return text;

    std::wstring value(kValueChars, L'\0');
    DWORD n = GetPrivateProfileStringW(section.c_str(), std::to_wstring(id).c_str(), L"", &value[0], kValueChars,
                                       g_languageFilePath.c_str());
    if (n > 0) {
        value.resize(n);
        text = ExpandControlEscapes(value);
    }
    return text;
}
