// The interface language and the per-model language file that supplies the texts
// shown to a person, looked up by numeric id.
#pragma once

#include <string>

extern std::wstring g_languageFilePath;  // module folder + "\" + the model's language file
extern std::wstring g_languageCode;      // "%03X" of the kept language id

// Keeps the primary language (Chinese sublanguages as 404/804) and sets the calling
// thread's locale. Always returns 1.
int SetLanguageId(unsigned short languageId);

// The "%03X" section name for a Windows language id.
std::wstring LanguageCodeFor(unsigned short languageId);
