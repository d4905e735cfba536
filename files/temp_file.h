// The folder named by "TEMP", and the new backup file that a backup writes beside its
// path: each call gets a name of its own, so two hosts never share one, and the file
// is removed when the object goes, on every path out of the operation.
#pragma once

#include <string>

#include "files/local_fs.h"

// The folder named by the environment value "TEMP" when it names an existing folder;
// empty otherwise.
LocalPath TempFolder();

class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates a new, empty file with a unique name in `folder`; false when it cannot.
    bool Create(const LocalPath& folder, const wchar_t* prefix);
    const LocalPath& Path() const { return path_; }
    // Deletes the file now (also done by the destructor); false when it stays.
    bool Remove();
    // The file is no longer this object's to delete (it was moved into place).
    void Release() { path_.clear(); }

private:
    LocalPath path_;
};
