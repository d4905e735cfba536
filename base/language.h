// The interface language and the per-model language file that supplies the texts
// shown to a person, looked up by numeric id.
#pragma once

#include <string>

// Written once while the library loads (CInstrument::LoadModelProfile), read freely.
extern std::wstring g_languageFilePath;  // module folder + "\" + the model's language file
// "%03X" of the kept language id. SetLanguage may run on any thread while others look
// texts up, so it is guarded: go through SetLanguageId and CurrentLanguageCode only.
extern std::wstring g_languageCode;

// Keeps the primary language (Chinese sublanguages as 404/804) and sets the calling
// thread's locale. Always returns 1.
int SetLanguageId(unsigned short languageId);

// The "%03X" section name for a Windows language id.
std::wstring LanguageCodeFor(unsigned short languageId);

// The language code SetLanguageId last set; empty before the first call.
std::wstring CurrentLanguageCode();

// The text for the id in the current language: the English string table's text,
// replaced by the language file's non-empty entry (with its \t, \n and \r escapes
// expanded). Empty for a negative id and for an id that neither holds.
std::wstring LoadLangString(int id);
