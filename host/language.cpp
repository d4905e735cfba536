/*
 * Reduces a Windows language id to the code that names its texts, and applies that code to the
 * calling thread.
 */
#include "host/language.h"

#include <windows.h>

#include <cwchar>

std::wstring LanguageCodeFor(unsigned short languageId) {
    unsigned primary = languageId & 0x3FF;
    unsigned sub = languageId >> 10;
    unsigned kept = primary;
    // Chinese keeps its script apart: 0x0C04 has sublanguage 3 and becomes 404, 0x1004 has 4 and
    // becomes 804. Other sublanguages stay at 004.
    if (primary == 4) {
        if (sub == 1 || sub == 3)
            kept = 0x404;
        else if (sub == 2 || sub == 4)
            kept = 0x804;
    }
    wchar_t code[16];
    swprintf(code, 16, L"%03X", kept);
    return code;
}

int SetLanguageId(unsigned short languageId) {
    g_languageCode = LanguageCodeFor(languageId);
    // Reading the code back as hex keeps the locale in step with the section name: 0x0407 gives
    // "007", then 7.
    unsigned kept = static_cast<unsigned>(wcstoul(g_languageCode.c_str(), nullptr, 16));
    SetThreadLocale(kept);
    return 1;
}
