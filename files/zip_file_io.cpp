/*
 * Lets minizip work on archives through C stdio streams. OpenFile yields the std::FILE pointer
 * that minizip hands back as `stream` to the other callbacks, until CloseFile ends it.
 * LocalZipFileFunctions bundles the callbacks into the table that is passed along when an archive
 * is opened.
 */
#include "files/zip_file_io.h"

#include "files/local_fs.h"

namespace {

voidpf ZCALLBACK OpenFile(voidpf, const void* filename, int mode) {
    if (!filename) return nullptr;
    const char* text = nullptr;
    // Reading is tested through the read/write mask, because a writer sets the read bit as well;
    // it falls through to "r+b", which keeps the existing bytes, or "wb", which empties the file.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) text = "rb";
    else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) text = "r+b";
    else if (mode & ZLIB_FILEFUNC_MODE_CREATE) text = "wb";
    if (!text) return nullptr;
    return OpenLocalFile(*static_cast<const LocalPath*>(filename), text, ShareMode::None);
}

// A short count can mean the end or an error; minizip asks FileError to tell them apart.
uLong ZCALLBACK ReadFile(voidpf, voidpf stream, void* buf, uLong size) {
    return static_cast<uLong>(std::fread(buf, 1, size, static_cast<std::FILE*>(stream)));
}

uLong ZCALLBACK WriteFile(voidpf, voidpf stream, const void* buf, uLong size) {
    return static_cast<uLong>(std::fwrite(buf, 1, size, static_cast<std::FILE*>(stream)));
}

ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream) {
    return static_cast<ZPOS64_T>(TellLocalFile(static_cast<std::FILE*>(stream)));
}

// The result is only a status, 0 or -1, so a 32-bit long does not limit the offsets.
long ZCALLBACK SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) whence = SEEK_CUR;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) whence = SEEK_END;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    return SeekLocalFile(static_cast<std::FILE*>(stream), static_cast<std::int64_t>(offset), whence) == 0 ? 0 : -1;
}

// A failed last flush shows up here as nonzero, which makes minizip's own close report an error.
int ZCALLBACK CloseFile(voidpf, voidpf stream) { return std::fclose(static_cast<std::FILE*>(stream)); }

int ZCALLBACK FileError(voidpf, voidpf stream) { return std::ferror(static_cast<std::FILE*>(stream)); }

}  // namespace

zlib_filefunc64_def LocalZipFileFunctions() {
    zlib_filefunc64_def functions = {};
    functions.zopen64_file = OpenFile;
    functions.zread_file = ReadFile;
    functions.zwrite_file = WriteFile;
    functions.ztell64_file = TellFile;
    functions.zseek64_file = SeekFile;
    functions.zclose_file = CloseFile;
    functions.zerror_file = FileError;
    return functions;
}
