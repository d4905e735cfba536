// The restore's check of a zip archive's directory, byte by byte, before the zip
// reader is trusted with it. The reader takes an entry's name from the central
// directory alone (it compares only the name's length with the local header's copy,
// and no CRC covers a name), and it walks as many entries as the end record counts,
// so a damaged name or count would otherwise pass for a good one.
#pragma once

#include <cstdint>

class MemoryArchive;

// True when `archive` is framed as a backup's archive is written: the zip signature
// at its start; the end record as its last 22 bytes (one disk, no comment, its two
// entry counts equal); a central directory that ends exactly where the end record
// stands, walked header by header, holding as many entries as the end record counts;
// each entry's local header where its central header says, before the directory,
// with the same name (length and bytes); and no 64-bit end record that the zip
// reader would follow instead. `entries` gets the count (0 for an archive of its end
// record alone).
bool CheckZipDirectory(const MemoryArchive& archive, std::uint32_t& entries);
