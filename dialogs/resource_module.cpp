/*
 * Finds the module that holds this code and derives the message caption from its file name.
 */
#include "dialogs/resource_module.h"

HMODULE ResourceModule() {
    HMODULE module = nullptr;
    // The module this function's code lives in, without taking a reference on it.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ResourceModule), &module);
    return module;
}

std::wstring ApplicationName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(ResourceModule(), path, MAX_PATH);
    // A length of MAX_PATH means a truncated path and 0 a failure; both give an empty name.
    std::wstring name(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = name.find_last_of(L"\\/");
    // The folder goes first, so a dot in it cannot be mistaken for the extension's.
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}
