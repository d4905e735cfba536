#include "files/backup_restore.h"

#include "base/export_support.h"

// Not built yet: both fail as the other unbuilt operations do.
int Backup(const char*) { return NotConnected(0); }
int Restore(const char*) { return NotConnected(0); }
