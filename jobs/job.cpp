/*
 * Builds a job in memory from its source file. CreateJob sets up the three fixed items,
 * SetJobPaths stores the path, and LoadJobSource then reads that file, handing each section to the
 * item that parses it. Header, standards and tag sections go to the fixed items, while other
 * section types add new ones. The item table owns every item; the typed pointers and the pointers
 * handed out only refer into it.
 */
#include "jobs/job.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "base/text_util.h"
#include "jobs/job_values.h"

namespace {

struct SectionName {
    int type;
    const char* line;
};

const SectionName kSections[] = {
    {kSectionHeader, "[Header]"},         {kSectionView, "[View]"},
    {kSectionFlow, "[Flow]"},             {kSectionStandards, "[Standards]"},
    {kSectionMeasurement, "[Measurement]"}, {kSectionTag, "[Tag]"},
    {kSectionPrompt, "[Prompt]"},         {kSectionLoopBegin, "[Loop Begin]"},
    {kSectionLoopEnd, "[Loop End]"},      {kSectionTagAll, "[Tag All]"},
    {kSectionJobPrompt, "[Job Prompt]"},
};

// Room of a line read outside a section; a key line has 1023 (job_items.cpp).
constexpr size_t kOutsideLineRoom = 999;

template <class Item>
std::unique_ptr<CJobItem> MakeItem(CJob* job) {
    // The nothrow form gives null instead of an exception, which the callers test for.
    return std::unique_ptr<CJobItem>(new (std::nothrow) Item(job));
}

}  // namespace

int SectionTypeFromName(const std::string& line) {
    for (const SectionName& s : kSections)
        if (EqualsIgnoringCase(line, s.line)) return s.type;
    return kSectionNone;
}

std::unique_ptr<CJob> CJob::CreateJob() {
    std::unique_ptr<CJob> job(new (std::nothrow) CJob);
    if (!job) return nullptr;
    job->items_[0] = MakeItem<CItemHeader>(job.get());
    job->items_[1] = MakeItem<CItemStds>(job.get());
    job->items_[2] = MakeItem<CItemTags>(job.get());
    if (!job->items_[0] || !job->items_[1] || !job->items_[2]) return nullptr;
    // The casts rely on the entries filled just above: 0 is the header, 1 the standards, 2 the
    // tags.
    job->header_ = static_cast<CItemHeader*>(job->items_[0].get());
    job->standards_ = static_cast<CItemStds*>(job->items_[1].get());
    job->tags_ = static_cast<CItemTags*>(job->items_[2].get());
    job->itemCount_ = 3;
    return job;
}

CJobItem* CJob::CreateJobItem(int type) {
    if (itemCount_ >= kMaxItems) return nullptr;
    std::unique_ptr<CJobItem> item;
    switch (type) {
    case kSectionMeasurement: item = MakeItem<CItemMeas>(this); break;
    case kSectionPrompt: item = MakeItem<CItemPrompt>(this); break;
    case kSectionLoopBegin: item = MakeItem<CItemLoopBegin>(this); break;
    case kSectionLoopEnd: item = MakeItem<CItemLoopEnd>(this); break;
    case kSectionTagAll: item = MakeItem<CItemTagAll>(this); break;
    case kSectionJobPrompt: item = MakeItem<CItemJobPrompt>(this); break;
    default: return nullptr;
    }
    if (!item) return nullptr;
    // The count rises only after the item is stored, so entries below itemCount_ are never null.
    // The caller gets a plain pointer that lives as long as the job.
    items_[itemCount_] = std::move(item);
    return items_[itemCount_++].get();
}

int CJob::LoadJobSource() {
    struct stat info;
    if (stat(sourcePath_, &info) != 0) return 0;
    FILE* file = fopen(sourcePath_, "rb");
    JobSourceReader reader(file);
    int result = 1;
    std::string line;
    while (reader.Next(kOutsideLineRoom, line) == JobSourceReader::Result::Line) {
        int type = SectionTypeFromName(line);
        CJobItem* item = nullptr;
        if (type == kSectionHeader) item = header_;
        else if (type == kSectionStandards) item = standards_;
        else if (type == kSectionTag) item = tags_;
        else if (type != kSectionNone) item = CreateJobItem(type);
        // Lines outside a section are passed over, and so is a section that gets no item, such as
        // [View] and [Flow], which CreateJobItem does not know.
        if (!item) continue;
        // The item reads on from the same reader, so the loop continues wherever Parse stopped. On
        // failure the items already added stay in the job.
        if (!item->Parse(reader)) {
            result = 0;
            break;
        }
        if (type == kSectionHeader) SetJobName(header_->Comment());
    }
    if (file) fclose(file);
    return result;
}

void CJob::SetJobPaths(const std::string& path) {
    CopyField(sourcePath_, path);
    // The title is taken from the stored path, not from `path`, so a path that was cut gives a
    // title cut at the same place.
    std::string title = sourcePath_;
    size_t slash = title.rfind('\\');
    if (slash != std::string::npos) title.erase(0, slash + 1);
    size_t dot = title.rfind('.');
    // Only the last dot counts: "C:\jobs\gloss.v2.qjb" gives "gloss.v2". A name without a dot
    // gives an empty title. The folder is removed first, so a dot in a folder name plays no part.
    title = dot == std::string::npos ? std::string() : title.substr(0, dot);
    CopyField(title_, title);
}

int CJob::HasItemOfType(int type) const {
    for (int i = 0; i < itemCount_; ++i)
        if (items_[i]->Type() == type) return 1;
    return 0;
}

void CJob::SetJobName(const std::string& text) { CopyField(name_, text); }
