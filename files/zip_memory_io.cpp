#include "files/zip_memory_io.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

// One open archive: its bytes and the position of the next read or write.
struct MemoryStream {
    std::string* data;
    std::uint64_t position = 0;
    bool failed = false;  // a write that found no memory
};

MemoryStream* Stream(voidpf stream) { return static_cast<MemoryStream*>(stream); }

voidpf ZCALLBACK OpenMemory(voidpf, const void* filename, int mode) {
    if (!filename) return nullptr;
    std::string* data = static_cast<std::string*>(const_cast<void*>(filename));
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ && !(mode & ZLIB_FILEFUNC_MODE_EXISTING))
        data->clear();
    return new (std::nothrow) MemoryStream{data};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buf, uLong size) {
    MemoryStream* s = Stream(stream);
    if (s->position >= s->data->size()) return 0;
    const std::uint64_t left = s->data->size() - s->position;
    const uLong n = left < size ? static_cast<uLong>(left) : size;
    std::memcpy(buf, s->data->data() + s->position, n);
    s->position += n;
    return n;
}

// minizip writes an entry's header, its data, then seeks back to fill in the header's
// sizes and CRC: a write may overwrite bytes as well as extend the string.
uLong ZCALLBACK WriteMemory(voidpf, voidpf stream, const void* buf, uLong size) {
    MemoryStream* s = Stream(stream);
    try {
        if (s->position + size > s->data->size()) s->data->resize(static_cast<std::size_t>(s->position + size));
    } catch (const std::bad_alloc&) {
        s->failed = true;
        return 0;
    }
    std::memcpy(&(*s->data)[static_cast<std::size_t>(s->position)], buf, size);
    s->position += size;
    return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return Stream(stream)->position; }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    MemoryStream* s = Stream(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->data->size();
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
