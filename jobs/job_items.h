// The items of a job: one per section of the job source, each reading its section's
// key lines into fixed fields. Every field is filled by a bounded copy, and every
// index read from a key is checked against its table before it is used.
#pragma once

#include <string>

#include "jobs/job_source_reader.h"
#include "jobs/spectro_reference.h"

class CJob;

// Section type numbers, which are also the item types.
enum JobSectionType {
    kSectionNone = 0,
    kSectionHeader = 1,
    kSectionView = 2,
    kSectionFlow = 3,
    kSectionStandards = 4,
    kSectionMeasurement = 5,
    kSectionTag = 6,
    kSectionPrompt = 7,
    kSectionLoopBegin = 8,
    kSectionLoopEnd = 9,
    kSectionTagAll = 10,
    kSectionJobPrompt = 11,
};

class CJobItem {
public:
    CJobItem(int type, CJob* job) : type_(type), job_(job) {}
    virtual ~CJobItem() = default;
    CJobItem(const CJobItem&) = delete;
    CJobItem& operator=(const CJobItem&) = delete;

    // Reads the section's key lines and the line that ends the section; 1 when the
    // section was read, 0 when it failed.
    int Parse(JobSourceReader& reader);

    int Type() const { return type_; }
    const char* Comment() const { return comment_; }

protected:
    // One key line, split at its first "=". Returns false when the section fails.
    virtual bool ParseKey(const std::string& key, const std::string& value) = 0;
    // Called once before the section's first key line.
    virtual void BeginSection() {}
    void SetComment(const std::string& value);

    int type_;
    char comment_[44] = {};
    CJob* job_;  // the owner; never null
};

class CItemHeader : public CJobItem {
public:
    explicit CItemHeader(CJob* job) : CJobItem(kSectionHeader, job) {}
    int Version() const { return version_; }
    const char* JobId() const { return jobId_; }
    int BackButton() const { return backButton_; }
    int LampMode() const { return lampMode_; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    int version_ = 100;
    char jobId_[44] = {};
    int backButton_ = 0;
    int lampMode_ = 0;
};

class CItemStds : public CJobItem {
public:
    static constexpr int kStandards = 1000;
    explicit CItemStds(CJob* job) : CJobItem(kSectionStandards, job) {}
    // Entries 0 to count - 1 are the job's standards: the count is the number of
    // entries with an id, so an entry after a gap is never used.
    int GetCount() const;
    const SpectroReference& GetStandard(int index) const { return standards_[index]; }
    int FindStandardById(const std::string& id) const;

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;
    void BeginSection() override;

private:
    void ParseTolerance(const std::string& key, const std::string& value);
    void ParseReflectance(const std::string& key, const std::string& value);

    SpectroReference standards_[kStandards];
    // Section state: the standard that the keys without an index of their own address,
    // and the tolerance record number of the last tolerance key.
    int current_ = 0;
    int toleranceNumber_ = 0;
};

class CItemTags : public CJobItem {
public:
    static constexpr int kTags = 200;
    explicit CItemTags(CJob* job) : CJobItem(kSectionTag, job) {}
    // The number of non-empty entries, entry 0 (the job-id tag) included.
    int GetCount() const;
    const char* GetTagText(int index) const { return tags_[index]; }
    void SetTagText(int index, const std::string& text);
    // The first entry equal to the text, letter case ignored; -1 when none.
    int FindTagIndex(const std::string& text) const;

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    char tags_[kTags][43] = {};
};

// The fields a [Measurement] and a [Prompt] share.
struct StepText {
    char prompts[3][43] = {};
    int imageLayout = 0;
    char imageName[32] = {};
    char imagePath[260] = {};

    // "prompt1".."prompt3", "image", "imagelayout"; false for any other key.
    bool ParseKey(const std::string& key, const std::string& value);
};

class CItemMeas : public CJobItem {
public:
    static constexpr int kTagSlots = 6;
    explicit CItemMeas(CJob* job) : CJobItem(kSectionMeasurement, job) {}
    const StepText& Text() const { return text_; }
    int TagSlot(int slot) const { return tagSlots_[slot]; }
    void SetTagSlot(int slot, int tagIndex);
    int StandardNumber() const { return standardNumber_; }
    int Average() const { return average_; }
    int Skippable() const { return skippable_; }
    int AutoSave() const { return autoSave_; }
    int ReadKey() const { return readKey_; }
    int AllStandards() const { return allStandards_; }
    int ColorSpace() const { return colorSpace_; }
    int IllumObs() const { return illumObs_; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    StepText text_;
    int tagSlots_[kTagSlots] = {};
    int standardNumber_ = 0;
    int average_ = -1;
    int skippable_ = 0;
    int autoSave_ = 0;
    int readKey_ = 0;
    int allStandards_ = 1;
    int colorSpace_ = -1;
    int illumObs_ = -1;
};

class CItemPrompt : public CJobItem {
public:
    explicit CItemPrompt(CJob* job) : CJobItem(kSectionPrompt, job) {}
    const StepText& Text() const { return text_; }
    int Beep() const { return beep_; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    StepText text_;
    int beep_ = 0;
};

class CItemLoopBegin : public CJobItem {
public:
    explicit CItemLoopBegin(CJob* job) : CJobItem(kSectionLoopBegin, job) {}
    int EndIndex() const { return endIndex_; }
    int Forever() const { return forever_; }
    int Times() const { return times_; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    int endIndex_ = 0;
    int forever_ = 1;
    int times_ = 2;
};

class CItemLoopEnd : public CJobItem {
public:
    explicit CItemLoopEnd(CJob* job) : CJobItem(kSectionLoopEnd, job) {}
    int BeginIndex() const { return beginIndex_; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    int beginIndex_ = 0;
};

class CItemTagAll : public CJobItem {
public:
    static constexpr int kNames = 6;
    explicit CItemTagAll(CJob* job) : CJobItem(kSectionTagAll, job) {}
    const char* TagName(int index) const { return names_[index]; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;

private:
    char names_[kNames][43] = {};
};

class CItemJobPrompt : public CJobItem {
public:
    explicit CItemJobPrompt(CJob* job) : CJobItem(kSectionJobPrompt, job) {}
    const char* Prompt() const { return prompt_; }
    const char* Standard() const { return standard_; }
    int StandardNumber() const { return standardNumber_; }
    int ReadKey() const { return readKey_; }

protected:
    bool ParseKey(const std::string& key, const std::string& value) override;
    void BeginSection() override { readKey_ = 0; }

private:
    char prompt_[43] = {};
    char standard_[43] = {};
    int standardNumber_ = 0;
    int readKey_ = 0;
};
