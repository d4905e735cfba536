"""An independent zip reader and writer for the zip class tests (Python's zipfile).

read ARCHIVE: one line per entry, "name<TAB>size<TAB>crc<TAB>data crc<TAB>attributes",
then "ok" when every entry's data matches its CRC.
write ARCHIVE: a small archive with a folder entry, deflated and stored files and
"/" separators, as another tool would write it.
"""
import sys
import zipfile
import zlib


def read(path):
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            data = archive.read(info)
            print("%s\t%d\t%08x\t%08x\t%x" % (info.filename, info.file_size, info.CRC,
                                                zlib.crc32(data) & 0xFFFFFFFF, info.external_attr))
        print("ok" if archive.testzip() is None else "bad")


def write(path):
    with zipfile.ZipFile(path, "w") as archive:
        folder = zipfile.ZipInfo("USER/", date_time=(2024, 3, 5, 14, 30, 20))
        folder.external_attr = 0x10
        archive.writestr(folder, b"")
        archive.writestr(zipfile.ZipInfo("USER/A.TXT", date_time=(2024, 3, 5, 14, 30, 20)),
                         b"hello " * 2000, compress_type=zipfile.ZIP_DEFLATED)
        archive.writestr(zipfile.ZipInfo("USER/EMPTY", date_time=(2024, 3, 5, 14, 30, 20)), b"",
                         compress_type=zipfile.ZIP_STORED)
        archive.writestr(zipfile.ZipInfo("B" * 300, date_time=(2024, 3, 5, 14, 30, 20)), b"x",
                         compress_type=zipfile.ZIP_STORED)


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])
