// The configuration dialog as CInstrument::Configure opens it: modal, owned by the
// process's top window. Returns IDOK when the user confirmed it.
#pragma once

int RunConfigDialog();

// The dialog that Configure runs: RunConfigDialog unless a test of the static
// library puts its own answer here. Not exported; the shipped DLL never changes it.
extern int (*g_configDialog)();
