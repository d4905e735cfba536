// The few calls the instrument object makes into the layers above it: identification
// asks its queries through the command interpreter, and Configure opens the dialog.
// The table is declared here so that control/ includes nothing above it; the
// exported surface defines it (api/upper_layer_calls.cpp) with the real functions,
// constant-initialised, so it is filled before any code runs and never changes.
#pragma once

#include <string>

struct UpperLayerCalls {
    // One interpreter command line under the port lock; the interpreter's answer
    // text ("<00>" for an empty payload, empty on failure).
    const char* (*execute)(const char* line);
    // The configuration dialog, owned by the window the decimal text names (else the
    // process's top window): IDOK, IDCANCEL, or 0 for a model without a template.
    int (*showConfigDialog)(const std::wstring& ownerText);
};

extern const UpperLayerCalls g_upperLayer;
