// minizip's file functions over a MemoryArchive: the archive "path" handed to minizip
// is a pointer to the MemoryArchive, so a backup is built and a restore read without
// an archive file. Creating empties the archive; it must outlive the archive's close.
#pragma once

#include <minizip/ioapi.h>

zlib_filefunc64_def MemoryZipFileFunctions();
