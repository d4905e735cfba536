#include "ui/config_dialog.h"

#include <windows.h>

// The dialog's window is not part of the driver yet: it reports a cancel, so Configure
// sends nothing and records that the user aborted.
int RunConfigDialog() { return IDCANCEL; }

int (*g_configDialog)() = RunConfigDialog;
