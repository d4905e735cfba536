// One job source in memory: its name and paths and the table of its items, one per
// section of the file. Entries 0, 1 and 2 always hold the header, standards and tags
// items; the items of the other sections follow in file order.
//
// A job is about 4 MB (the standards item holds 1000 standards in place), so it lives
// on the heap only: CreateJob returns null when the memory is not there.
#pragma once

#include <memory>
#include <string>

#include "jobs/job_items.h"

class CJob {
public:
    static constexpr int kMaxItems = 500;

    // A new job with its three fixed items; null when an allocation failed.
    static std::unique_ptr<CJob> CreateJob();

    // A new item of a type that sections add (measurement, prompt, loops, tag all,
    // job prompt) at the end of the table; null for any other type, a full table or
    // a failed allocation.
    CJobItem* CreateJobItem(int type);

    // Reads the file named by the source path; 1 loaded, 0 failed. A folder or a file
    // that cannot be read loads as an empty job.
    int LoadJobSource();

    // The source path becomes the first 259 characters of `path`; the title is the
    // file name of that text without its extension.
    void SetJobPaths(const std::string& path);

    // 1 when any item, the fixed ones included, has the type.
    int HasItemOfType(int type) const;
    void SetJobName(const std::string& text);

    int ItemCount() const { return itemCount_; }
    // No range check: callers stay below ItemCount().
    CJobItem* Item(int index) const { return items_[index].get(); }
    int ItemType(int index) const { return items_[index]->Type(); }
    CItemHeader& Header() const { return *header_; }
    CItemStds& Standards() const { return *standards_; }
    CItemTags& Tags() const { return *tags_; }
    int Version() const { return version_; }
    const char* Name() const { return name_; }
    const char* SourcePath() const { return sourcePath_; }
    const char* Title() const { return title_; }

private:
    CJob() = default;

    char name_[43] = {};
    char sourcePath_[260] = {};
    char title_[256] = {};
    int itemCount_ = 0;
    int version_ = 1;
    std::unique_ptr<CJobItem> items_[kMaxItems];
    CItemHeader* header_ = nullptr;
    CItemStds* standards_ = nullptr;
    CItemTags* tags_ = nullptr;
};

// The type of the section line that equals `line` without regard to case; 0 when the
// line is no section line.
int SectionTypeFromName(const std::string& line);
