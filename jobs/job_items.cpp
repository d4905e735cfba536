/*
 * Turns the key lines of a job source's sections into fixed fields. CJobItem::Parse drives each
 * section: it resets the section state, then splits lines and hands them to the item's ParseKey
 * until a line without "=" or the end of the source. Unknown keys are ignored, and only a standard
 * id with an index past the table fails a section. Items meet through the owning job: the header
 * writes tag entry 0, and a measurement looks up standards and tags, so those sections must be
 * read before it.
 */
#include "jobs/job_items.h"

#include "base/text_util.h"
#include "jobs/job.h"
#include "base/decimal_number.h"
#include "jobs/job_values.h"

namespace {

constexpr size_t kKeyLineRoom = 1023;

// Both tests are exact, so "True" counts as false.
bool IsTrue(const std::string& value) { return value == "true"; }
bool IsTrueOrOne(const std::string& value) { return value == "true" || value == "1"; }

// Reads "<letters><number>" with scanf's "%d" rules for the number: the letters must
// match exactly; returns false, leaving `number`, when they or the number do not.
bool ScanPrefixedNumber(const std::string& text, size_t& pos, const char* letters, int& number) {
    const std::string prefix = letters;
    if (text.compare(pos, prefix.size(), prefix) != 0) return false;
    // Works on a copy of the position, so `pos` moves only on a full match and a second call can
    // go on from there: in "std12tol3" the "std" call moves it from 0 to 5, where "tol" is found.
    size_t i = pos + prefix.size();
    if (!ScanDecimalInt(text, i, number)) return false;
    pos = i;
    return true;
}

// The image path as written and the file name after its last backslash.
void SetImage(const std::string& value, char (&path)[260], char (&name)[32]) {
    CopyField(path, value);
    // "C:\img\a.bmp" gives the name "a.bmp"; without a backslash path and name come from the same
    // text, and a trailing backslash leaves the name empty.
    size_t slash = value.rfind('\\');
    CopyField(name, slash == std::string::npos ? value : value.substr(slash + 1));
}

}  // namespace

int CJobItem::Parse(JobSourceReader& reader) {
    BeginSection();
    std::string line;
    for (;;) {
        JobSourceReader::Result result = reader.Next(kKeyLineRoom, line);
        if (result == JobSourceReader::Result::End) return 1;
        size_t eq = line.find('=');
        // A line without "=" closes the section normally. Only the first "=" splits, so a value
        // may contain more of them.
        if (eq == std::string::npos) return 1;
        if (!ParseKey(line.substr(0, eq), line.substr(eq + 1))) return 0;
        // What the reader gave of an overlong line has been applied above; the section then ends
        // there and still counts as read.
        if (result == JobSourceReader::Result::Overlong) return 1;
    }
}

void CJobItem::SetComment(const std::string& value) { CopyField(comment_, CutItemValue(value)); }

bool CItemHeader::ParseKey(const std::string& key, const std::string& value) {
    if (key == "comment") {
        SetComment(BlanksToUnderscores(value));
    } else if (key == "version") {
        version_ = ParseDecimalInt(value);
    } else if (key == "jobid") {
        CopyField(jobId_, value);
        // Entry 0 of the tag table is kept for this job-id tag; CItemTags::ParseKey stores the
        // source's own tags from entry 1 on.
        job_->Tags().SetTagText(0, ":JBI:" + value);
    } else if (key == "backbutton") {
        backButton_ = IsTrue(value) ? 1 : 0;
    } else if (key == "duallamp") {
        lampMode_ = IsTrue(value) ? 3 : 0;
    }
    return true;
}

int CItemStds::GetCount() const {
    int n = 0;
    for (const SpectroReference& s : standards_)
        if (s.id[0] != '\0') ++n;
    return n;
}

int CItemStds::FindStandardById(const std::string& id) const {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (id == standards_[i].id) return i;
    return -1;
}

// Standards read earlier stay; only the cursor goes back, so reflectance lines ahead of the first
// "std" key go to entry 0.
void CItemStds::BeginSection() {
    current_ = 0;
    toleranceNumber_ = 0;
}

bool CItemStds::ParseKey(const std::string& key, const std::string& value) {
    // The order of the tests below matters, as "std_id5", "std5" and "std5tol0" all begin with
    // "std": the id is tested first, then the name, which must not contain "tol", and what remains
    // is a tolerance.
    const bool hasTol = key.find("tol") != std::string::npos;
    if (EqualsIgnoringCase(key, "comment")) {
        SetComment(value);
    } else if (StartsWithIgnoringCase(key, "std_id")) {
        int n = ParseDecimalInt(key.substr(6));
        // An id index past the table fails the whole section, while a negative one, like a bad
        // index in a name or "num tol" key, only drops its line.
        if (n >= kStandards) return false;
        if (n < 0) return true;
        current_ = n;
        CopyField(standards_[n].id, value);
    } else if (StartsWithIgnoringCase(key, "std") && !hasTol) {
        int n = ParseDecimalInt(key.substr(3));
        if (n < 0 || n >= kStandards) return true;
        current_ = n;
        CopyField(standards_[n].name, BlanksToUnderscores(CutItemValue(value)));
    } else if (StartsWithIgnoringCase(key, "num tol")) {
        int n = ParseDecimalInt(key.substr(7));
        if (n < 0 || n >= kStandards) return true;
        current_ = n;
        int count = ParseDecimalInt(value);
        standards_[n].toleranceCount =
            count > SpectroReference::kTolerances ? SpectroReference::kTolerances : (count < 0 ? 0 : count);
    } else if (StartsWithIgnoringCase(key, "std")) {
        ParseTolerance(key, value);
    } else if (StartsWithIgnoringCase(key, "refl")) {
        ParseReflectance(key, value);
    }
    return true;
}

void CItemStds::ParseTolerance(const std::string& key, const std::string& value) {
    // "std%dtol%d": a part that does not match leaves the earlier index in place.
    size_t pos = 0;
    int standard = current_;
    int number = toleranceNumber_;
    // The "tol" number is tried only after "std" matched, since it starts where that scan stopped.
    if (ScanPrefixedNumber(key, pos, "std", standard)) ScanPrefixedNumber(key, pos, "tol", number);
    if (standard < 0 || standard >= kStandards) return;
    current_ = standard;
    if (number < 0 || number >= SpectroReference::kTolerances) return;
    toleranceNumber_ = number;
    ToleranceRecord& record = standards_[current_].tolerances[toleranceNumber_];

    // "%[^,],%[^,],%[^,],%f,%f,%f,%f,%f,%f": three texts and up to six numbers; reading
    // stops at the first field that does not match.
    std::string texts[3];
    int fields = 0;
    size_t i = 0;
    bool matching = true;
    for (int t = 0; t < 3 && matching; ++t) {
        size_t comma = value.find(',', i);
        size_t end = comma == std::string::npos ? value.size() : comma;
        // An empty text does not match, as with scanf, so "LAB,,x" stops after one field.
        if (end == i) break;
        texts[t] = value.substr(i, end - i);
        ++fields;
        matching = comma != std::string::npos;
        i = end + 1;
    }
    float numbers[6];
    int numberCount = 0;
    if (fields == 3 && matching) {
        for (int k = 0; k < 6; ++k) {
            if (k > 0) {
                if (i >= value.size() || value[i] != ',') break;
                ++i;
            }
            if (!ScanDecimalFloat(value, i, numbers[k])) break;
            ++numberCount;
        }
    }
    fields += numberCount;

    const std::string type = ToUpper(texts[0]);
    CopyField(record.type, type);
    CopyField(record.geometry, texts[2]);
    // Keeps the leading run of allowed characters: "D65/10 deg" is stored as "D65/10".
    CopyField(record.illumObs, texts[1].substr(0, texts[1].find_first_not_of("ACDF/0123456789")));
    for (int k = 0; k < numberCount; ++k) record.limits[k] = numbers[k];

    // Compared as stored, in upper case, so "dlab" in the source takes the DLAB rule.
    const std::string kind = record.type;
    const bool threeLimits = kind == "L*A*B*" || kind == "L*C*H*" || kind == "LAB" || kind == "DLAB" ||
                             kind == "DLCH" || kind == "DXYZ" || kind == "DYXY";
    // Six fields are three texts and three numbers: the limits given are mirrored, so 1, 2, 3
    // becomes 1, 2, 3, -1, -2, -3. With all six numbers the count is 9 and they stay as written.
    if (threeLimits && fields == 6) {
        for (int k = 0; k < 3; ++k) record.limits[k + 3] = -record.limits[k];
    } else if ((kind == "DSI" || kind == "DIL") && fields < 5) {
        // With a single number the second limit is its negative: 0.5 gives 0.5 and -0.5.
        record.limits[1] = -record.limits[0];
    }
}

// The row goes to the standard selected last, so a standard's "refl" lines must follow a key that
// names it. The first list entry is the angle name, the rest are values: "refl2" with the entries
// 45, 10.5 and 11.2 names row 2 "45" and sets its values 0 and 1. Values past kValues are dropped.
void CItemStds::ParseReflectance(const std::string& key, const std::string& value) {
    size_t pos = 0;
    int row = -1;
    if (!ScanPrefixedNumber(key, pos, "refl", row)) return;
    if (row < 0 || row >= SpectroReference::kAngles) return;
    SpectroReference& standard = standards_[current_];
    std::vector<std::string> fields = SplitList(value);
    if (fields.empty()) return;
    CopyField(standard.angleNames[row], fields[0]);
    for (size_t k = 1; k < fields.size() && k <= SpectroReference::kValues; ++k)
        standard.reflectances[row][k - 1] = ParseDecimalFloat(fields[k]);
}

int CItemTags::GetCount() const {
    int n = 0;
    for (const auto& tag : tags_)
        if (tag[0] != '\0') ++n;
    return n;
}

void CItemTags::SetTagText(int index, const std::string& text) {
    if (index >= 0 && index < kTags) CopyField(tags_[index], text);
}

int CItemTags::FindTagIndex(const std::string& text) const {
    for (int i = 0; i < kTags; ++i)
        if (EqualsIgnoringCase(text, tags_[i])) return i;
    return -1;
}

bool CItemTags::ParseKey(const std::string& key, const std::string& value) {
    if (key == "comment") {
        SetComment(value);
    } else if (key.compare(0, 3, "tag") == 0) {
        int n = ParseDecimalInt(key.substr(3));
        // "tag0" goes to entry 1 and "tag198" to the last entry, 199; higher numbers are ignored.
        if (n >= 0 && n < kTags - 1) SetTagText(n + 1, CutItemValue(value));
    }
    return true;
}

// Returns true only for a key it has used, so the item holding it can go on to its own keys.
bool StepText::ParseKey(const std::string& key, const std::string& value) {
    static const char* const kPromptKeys[3] = {"prompt1", "prompt2", "prompt3"};
    for (int i = 0; i < 3; ++i) {
        if (EqualsIgnoringCase(key, kPromptKeys[i])) {
            CopyField(prompts[i], CutItemValue(value));
            return true;
        }
    }
    if (EqualsIgnoringCase(key, "image")) {
        SetImage(value, imagePath, imageName);
        return true;
    }
    if (EqualsIgnoringCase(key, "imagelayout")) {
        imageLayout = ParseDecimalInt(value);
        return true;
    }
    return false;
}

void CItemMeas::SetTagSlot(int slot, int tagIndex) {
    if (slot >= 0 && slot < kTagSlots) tagSlots_[slot] = tagIndex;
}

bool CItemMeas::ParseKey(const std::string& key, const std::string& value) {
    if (text_.ParseKey(key, value)) return true;
    CItemTags& tags = job_->Tags();
    if (EqualsIgnoringCase(key, "comment")) {
        // An empty comment is ignored; it would otherwise match the first empty tag entry.
        if (value.empty()) return true;
        SetComment(value);
        // The comment also names the step's own tag, added to the tag table when new.
        int index = tags.FindTagIndex(comment_);
        if (index < 0) {
            index = tags.GetCount();
            if (index >= CItemTags::kTags) return true;
            tags.SetTagText(index, comment_);
        }
        SetTagSlot(0, index);
    } else if (EqualsIgnoringCase(key, "average")) {
        average_ = ParseDecimalInt(value);
    } else if (EqualsIgnoringCase(key, "tags")) {
        int slot = 1;
        // Slot 0 is the step's own tag, so the list fills slots 1 to 5. An unknown name takes no
        // slot: with B unknown, the names A, B, C put A in slot 1 and C in slot 2.
        for (const std::string& name : SplitList(value)) {
            if (slot >= kTagSlots) break;
            int index = tags.FindTagIndex(name.substr(0, kJobTextLength));
            if (index >= 0) SetTagSlot(slot++, index);
        }
    } else if (EqualsIgnoringCase(key, "all stds")) {
        allStandards_ = IsTrueOrOne(value) ? 1 : 0;
    } else if (EqualsIgnoringCase(key, "stds")) {
        std::vector<std::string> ids = SplitList(value);
        int index = ids.empty() ? -1 : job_->Standards().FindStandardById(ids[0]);
        // Only the first id of the list is used. The number is the index plus 1, so entry 0 gives
        // 1 and stays distinct from the initial 0; an unknown id changes nothing.
        if (index >= 0) standardNumber_ = index + 1;
    } else if (EqualsIgnoringCase(key, "skippable")) {
        skippable_ = IsTrueOrOne(value) ? 1 : 0;
    } else if (EqualsIgnoringCase(key, "autosave")) {
        autoSave_ = IsTrueOrOne(value) ? 1 : 0;
    } else if (EqualsIgnoringCase(key, "readkey")) {
        readKey_ = IsTrueOrOne(value) ? 1 : 0;
    } else if (EqualsIgnoringCase(key, "colorspace")) {
        colorSpace_ = ParseDecimalInt(value);
    } else if (EqualsIgnoringCase(key, "illumobs")) {
        illumObs_ = ParseDecimalInt(value);
    }
    return true;
}

bool CItemPrompt::ParseKey(const std::string& key, const std::string& value) {
    if (text_.ParseKey(key, value)) return true;
    if (EqualsIgnoringCase(key, "comment")) SetComment(value);
    else if (EqualsIgnoringCase(key, "beep")) beep_ = ParseDecimalInt(value);
    return true;
}

bool CItemLoopBegin::ParseKey(const std::string& key, const std::string& value) {
    if (EqualsIgnoringCase(key, "comment")) SetComment(value);
    else if (EqualsIgnoringCase(key, "endindex")) endIndex_ = ParseDecimalInt(value);
    else if (EqualsIgnoringCase(key, "forever")) forever_ = IsTrueOrOne(value) ? 1 : 0;
    else if (EqualsIgnoringCase(key, "times")) times_ = ParseDecimalInt(value);
    return true;
}

bool CItemLoopEnd::ParseKey(const std::string& key, const std::string& value) {
    if (EqualsIgnoringCase(key, "comment")) SetComment(value);
    else if (EqualsIgnoringCase(key, "beginindex")) beginIndex_ = ParseDecimalInt(value);
    return true;
}

bool CItemTagAll::ParseKey(const std::string& key, const std::string& value) {
    if (EqualsIgnoringCase(key, "comment")) {
        SetComment(value);
    } else if (EqualsIgnoringCase(key, "tags")) {
        std::vector<std::string> names = SplitList(value);
        // Names go in by position; those past the sixth are dropped, and places without a name
        // keep what they had.
        for (size_t i = 0; i < names.size() && i < kNames; ++i) CopyField(names_[i], names[i]);
    }
    return true;
}

bool CItemJobPrompt::ParseKey(const std::string& key, const std::string& value) {
    if (EqualsIgnoringCase(key, "comment")) SetComment(value);
    else if (EqualsIgnoringCase(key, "prompt")) CopyField(prompt_, CutItemValue(value));
    else if (EqualsIgnoringCase(key, "std")) CopyField(standard_, value);
    else if (EqualsIgnoringCase(key, "std_id")) standardNumber_ = ParseDecimalInt(value);
    else if (EqualsIgnoringCase(key, "readkey")) readKey_ = ParseDecimalInt(value);
    return true;
}
