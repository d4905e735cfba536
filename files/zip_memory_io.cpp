#include "files/zip_memory_io.h"

#include <cstdint>
#include <new>

#include "files/memory_archive.h"

namespace {

// One open archive: its bytes and the position of the next read or write.
struct MemoryStream {
    MemoryArchive* archive;
    std::uint64_t position = 0;
    bool failed = false;  // a write that was refused
};

MemoryStream* Stream(voidpf stream) { return static_cast<MemoryStream*>(stream); }

voidpf ZCALLBACK OpenMemory(voidpf, const void* filename, int mode) {
    if (!filename) return nullptr;
    MemoryArchive* archive = static_cast<MemoryArchive*>(const_cast<void*>(filename));
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ && !(mode & ZLIB_FILEFUNC_MODE_EXISTING))
        archive->Clear();
    return new (std::nothrow) MemoryStream{archive};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buf, uLong size) {
    MemoryStream* s = Stream(stream);
    const std::size_t n = s->archive->Read(s->position, buf, size);
    s->position += n;
    return static_cast<uLong>(n);
}

// minizip writes an entry's header, its data, then seeks back to fill in the header's
// sizes and CRC: a write may overwrite bytes as well as extend the archive.
uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buf, uLong size) {
    MemoryStream* s = Stream(stream);
    if (!s->archive->Write(s->position, buf, size)) {
        s->failed = true;
        return 0;
    }
    s->position += size;
    return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return Stream(stream)->position; }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    MemoryStream* s = Stream(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->archive->Size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    s->position = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream) {
    delete Stream(stream);
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf stream) { return Stream(stream)->failed ? 1 : 0; }

}  // namespace

zlib_filefunc64_def MemoryZipFileFunctions() {
    return zlib_filefunc64_def{OpenMemory, ReadMemory, WriteMemory, TellMemory, SeekMemory, CloseMemory, MemoryError,
                               nullptr};
}
