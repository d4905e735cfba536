// minizip's file functions over a string in memory: the archive "path" handed to
// minizip is a pointer to the std::string that holds the archive, so a backup is built
// and a restore read without an archive file. Creating empties the string; the string
// must outlive the archive's close.
#pragma once

#include <minizip/ioapi.h>

zlib_filefunc64_def MemoryZipFileFunctions();
