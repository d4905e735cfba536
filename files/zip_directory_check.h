// The restore's check of a zip archive's directory, byte by byte, before the zip
// reader is trusted with it. The reader takes an entry's name from the central
// directory alone (it compares only the name's length with the local header's copy,
// and no CRC covers a name), and it walks as many entries as the end record counts,
// so a damaged name or count would otherwise pass for a good one. It reads where each
// entry points, however the entries overlap, so entries that share their data would
// inflate it once each; and it compares an entry's CRC only when its 64-bit count of
// bytes runs out, which a 64-bit size can keep from happening.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryArchive;

struct ZipDirectory {
    std::uint32_t entries = 0;  // folder entries included
    std::uint32_t files = 0;    // entries without the directory attribute
};

// Whether `n` bytes at `bytes` begin as a backup's archive does: with the signature of
// a local header, or of the end record of an archive without entries.
bool BeginsAsZipArchive(const unsigned char* bytes, std::size_t n);

// True when `archive` is framed as a backup's archive is written: it begins as
// BeginsAsZipArchive tells; the end record as its last 22 bytes (one disk, no comment,
// its two entry counts equal); a central directory that ends exactly where the end
// record stands, walked header by header, holding as many entries as the end record
// counts; no 64-bit end record that the zip reader would follow instead. And each
// entry as the backup writes it: a name no longer than two instrument names and a
// backslash; no size or offset marked for the 64-bit extension (0xFFFFFFFF); a folder
// entry without data; its local header where its central header says, with the same
// name (length and bytes), and the local header, name, extra field and data lying
// wholly after the previous entry's and before the directory; no two file entries of
// one name once "/" is read as "\" (folder entries repeat their folder's name).
// `directory` gets the counts (0 for an archive of its end record alone, and 0 when
// refused).
bool CheckZipDirectory(const MemoryArchive& archive, ZipDirectory& directory);
