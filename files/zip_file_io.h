// minizip's file functions over OpenLocalFile: the archive path handed to minizip is
// a pointer to a LocalPath, so archives open with wide paths on Windows.
#pragma once

#include <minizip/ioapi.h>

zlib_filefunc64_def LocalZipFileFunctions();
