// The folder named by "TEMP", and the new backup file that a backup writes beside its
// path: each call gets a name of its own, so two hosts never share one, and the file
// is removed when the object goes, on every path out of the operation.
#pragma once

#include <string>

#include "files/local_fs.h"

// The folder named by the environment value "TEMP" when it names an existing folder;
// empty otherwise.
LocalPath TempFolder();

// Whether a create of `candidate` that the system refused with `createError` met a
// name already in use (a file, a folder, a file being deleted) rather than a folder
// that takes no new file. Windows refuses a folder's name or a file being deleted
// with "access denied", as it refuses a folder that takes nothing.
bool TempNameTaken(const LocalPath& candidate, unsigned long createError);

class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates a new, empty file with a unique name in `folder` ("<prefix>XXXX.tmp",
    // the first three characters of the prefix and four hexadecimal digits); false,
    // with the system's reason as its last error, when the folder takes no new file.
    // A name already taken in any form (a file, a folder, a file being deleted) is
    // passed over.
    bool Create(const LocalPath& folder, const wchar_t* prefix);
    // The same, trying the numbers from `first` on.
    bool CreateFrom(const LocalPath& folder, const wchar_t* prefix, unsigned first);
    const LocalPath& Path() const { return path_; }
    // Deletes the file now (also done by the destructor); false when it stays.
    bool Remove();
    // The file is no longer this object's to delete (it was moved into place).
    void Release() { path_.clear(); }

private:
    LocalPath path_;
};
