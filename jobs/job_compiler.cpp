/*
 * Turns a loaded job into the compiled file beside its source, either as a script of "Job ..."
 * lines or as little-endian records of fixed size, as the host decides. CompileJob counts the
 * steps first because the header carries that number, asks KeepReason whether the output path may
 * be overwritten, then writes header, tags and steps in item order. A prompt gives one step and a
 * measurement gives two, the reading and its result. Settings that the job leaves open are fetched
 * from the instrument through the getters.
 */
#include "jobs/job_compiler.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "jobs/job.h"

namespace {

// The header is 2 + 2 + 2 + 2 + 4 bytes. A step head is 32 bytes of numbers and a 32-byte title; a
// text block is 256 bytes of prompts and a 32-byte image name. The offsets used below must stay
// inside these sizes.
constexpr size_t kHeaderSize = 12;
constexpr size_t kTagRecordSize = 44;
constexpr size_t kStepHeadSize = 64;
constexpr size_t kStepTextSize = 288;
constexpr size_t kColourRecordSize = 8;

// One step's values, filled once and then written in either form. `title` is not owned; only
// string literals are put there.
struct StepValues {
    int layout = 0;
    int flags = 0;
    uint64_t tagMask = 0;
    int standard = 0;
    int average = 0;
    int keyMode = 0;
    int lampMode = 0;
    const char* title = "";
};

// Lowest byte first, whatever the machine's own order: 300 in two bytes becomes 0x2C 0x01. The
// string must already reach `offset` + `bytes`, as nothing here makes it grow.
void PutLE(std::string& out, size_t offset, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Copies at most `size` - 1 bytes, so the text stays zero-terminated in its field.
void PutText(std::string& out, size_t offset, const std::string& text, size_t size) {
    // A text of exactly `size` bytes loses its last one as well. Replacing n bytes by n bytes
    // keeps the record's length, and the zeros behind the text stay.
    size_t n = text.size() < size ? text.size() : size - 1;
    out.replace(offset, n, text, 0, n);
}

std::string StepHead(const StepValues& v) {
    std::string r(kStepHeadSize, '\0');
    PutLE(r, 0, static_cast<uint32_t>(v.layout), 4);
    PutLE(r, 4, static_cast<uint32_t>(v.flags), 4);
    PutLE(r, 8, v.tagMask, 8);
    PutLE(r, 16, static_cast<uint32_t>(v.standard), 4);
    PutLE(r, 20, static_cast<uint32_t>(v.average), 4);
    PutLE(r, 24, static_cast<uint32_t>(v.keyMode), 4);
    PutLE(r, 28, static_cast<uint32_t>(v.lampMode), 4);
    PutText(r, 32, v.title, 32);
    return r;
}

// The separators are written for empty prompts too, so each prompt can be found by counting them;
// three empty prompts still give four newlines.
std::string StepTextBlock(const StepText& text, JobCompileHost& host) {
    std::string joined = host.SafeNarrow(text.prompts[0]) + "\n\n" + host.SafeNarrow(text.prompts[1]) + "\n\n" +
                         host.SafeNarrow(text.prompts[2]);
    std::string r(kStepTextSize, '\0');
    PutText(r, 0, joined, 256);
    PutText(r, 256, text.imageName, 32);
    return r;
}

// Follows the head of a result step, where other steps have a text block: a result step takes 64 +
// 8 bytes, the others 64 + 288.
std::string ColourRecord(int colorSpace, int illumObs) {
    std::string r(kColourRecordSize, '\0');
    PutLE(r, 0, static_cast<uint32_t>(colorSpace), 4);
    PutLE(r, 4, static_cast<uint32_t>(illumObs), 4);
    return r;
}

std::string Line(const std::string& text) { return text + "\r\n"; }
std::string N(long long value) { return std::to_string(value); }

std::string InstructionText(const StepText& text) {
    std::string out = text.prompts[0];
    for (int i = 1; i < 3; ++i)
        if (text.prompts[i][0] != '\0') out += std::string("\\u0020") + text.prompts[i];
    return out;
}

std::string StepLine(int step, const std::string& rest) { return Line("Job Set Step " + N(step) + " " + rest); }

// The tag mask goes out as two 16-bit numbers, low half first: 0x10003 prints as "3 1". Standards
// 0 and 1 both print as 0, so it is the flags (0x10 for all standards, 8 for a numbered one) that
// tell them apart.
std::string OtherLine(const StepValues& v) {
    // The text form counts standards from 0 and has no average of 0.
    return "Other " + N(v.layout) + " " + N(v.flags) + " " + N(v.tagMask & 0xFFFF) + " " +
           N((v.tagMask >> 16) & 0xFFFF) + " " + N(v.standard > 0 ? v.standard - 1 : v.standard) + " " +
           N(v.average == 0 ? 1 : v.average) + " " + N(v.keyMode) + " " + N(v.lampMode);
}

// Why the file at the compiled path must be kept; null when there is none yet, when
// it is empty (what an interrupted compile leaves) or when it begins as a compiled
// job does, so that it may be replaced.
const char* KeepReason(const std::string& path) {
    struct stat info;
    // Any failure of stat counts as "no file yet"; if the path is unusable, the fopen in
    // CompileJob fails instead.
    if (stat(path.c_str(), &info) != 0) return nullptr;
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (info.st_size == 0) return nullptr;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "a file that cannot be read";
    char head[8] = {};
    size_t n = fread(head, 1, sizeof head, file);
    fclose(file);
    // Either form may be replaced, whichever is about to be written, so a source can be compiled
    // again for another model. The byte counts keep a short file from matching by its zero
    // filling.
    if ((n >= 2 && memcmp(head, "qj", 2) == 0) || (n == 8 && memcmp(head, "Job New ", 8) == 0)) return nullptr;
    return "a file that is no compiled job";
}

int AskOr(JobCompileHost& host, const char* name, int fallback) {
    int value = 0;
    return host.AskParam(name, value) ? value : fallback;
}

}  // namespace

// Zero is a value the job can set; only a negative one, such as the -1 that CItemMeas starts with,
// means open.
int GetColorSpaceParam(JobCompileHost& host, int jobValue) {
    return jobValue >= 0 ? jobValue : AskOr(host, "ColorSpace", 1);
}

int GetIllumObsParam(JobCompileHost& host, int jobValue) {
    return jobValue >= 0 ? jobValue : AskOr(host, "IllumObs", 9);
}

int GetAverageParam(JobCompileHost& host, int jobValue) {
    if (jobValue >= 1) return jobValue;
    // A 0 in the job is an answer, meaning a single reading, so the instrument is asked only for
    // negative values.
    if (jobValue == 0) return 1;
    return AskOr(host, "Average", 1);
}

int GetMeasLampModeParam(JobCompileHost& host, int jobValue) {
    return jobValue >= 0 ? jobValue : AskOr(host, "MeasLampMode", 0);
}

std::string CompiledJobPath(const std::string& sourcePath) {
    size_t slash = sourcePath.find_last_of("\\/");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string path = sourcePath;
    // Only the file name changes case; the folders stay as given. Doing this before the suffix
    // test lets ".QJB" match: "C:\Jobs\Test.QJB" becomes "C:\Jobs\test.obj", and "a.txt" becomes
    // "a.txt.obj".
    for (size_t i = nameStart; i < path.size(); ++i)
        if (path[i] >= 'A' && path[i] <= 'Z') path[i] = static_cast<char>(path[i] - 'A' + 'a');
    const std::string suffix = ".qjb";
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        path.replace(path.size() - suffix.size(), suffix.size(), ".obj");
    else
        path += ".obj";
    return path;
}

int CompileJob(const CJob& job, int standardBase, JobCompileHost& host, std::string* failure) {
    const bool text = host.UsesTextForm();
    int steps = 0;
    bool hasMeasurement = false;
    // Must count exactly what the writing loop below emits: two prompts and one measurement make 4
    // steps.
    for (int i = 0; i < job.ItemCount(); ++i) {
        if (job.ItemType(i) == kSectionPrompt) steps += 1;
        if (job.ItemType(i) == kSectionMeasurement) {
            steps += 2;
            hasMeasurement = true;
        }
    }
    // A job of prompts alone is refused before the disk is touched, and `failure` stays as it was;
    // only the KeepReason case fills it.
    if (!hasMeasurement) return 0;
    const CItemHeader& header = job.Header();
    const CItemTags& tags = job.Tags();
    const int tagCount = tags.GetCount();
    const int options = header.BackButton() ? 2 : 0;

    const std::string path = CompiledJobPath(job.SourcePath());
    if (const char* reason = KeepReason(path)) {
        if (failure) *failure = path + " is " + reason + " and is not replaced";
        return 0;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    // A short write is only remembered; the code carries on and reports it in the return value at
    // the end.
    bool written = true;
    auto write = [&](const std::string& bytes) {
        if (fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) written = false;
    };

    if (text) {
        write(Line(std::string("Job New ") + job.Name()));
        write(Line("Job Set Header " + N(steps) + " " + N(tagCount) + " " + N(options)));
        for (int j = 0; j < tagCount; ++j) write(Line("Job Set Tag " + N(j) + " " + tags.GetTagText(j)));
    } else {
        std::string head(kHeaderSize, '\0');
        head[0] = 'q';
        head[1] = 'j';
        PutLE(head, 2, static_cast<uint16_t>(job.Version()), 2);
        PutLE(head, 4, static_cast<uint16_t>(steps), 2);
        PutLE(head, 6, static_cast<uint16_t>(tagCount), 2);
        PutLE(head, 8, static_cast<uint32_t>(options), 4);
        write(head);
        for (int j = 0; j < tagCount; ++j) {
            std::string record(kTagRecordSize, '\0');
            // The text field is 43 bytes of the 44-byte record, so the last byte is always zero.
            PutText(record, 0, tags.GetTagText(j), 43);
            write(record);
        }
    }

    // Settled once, before the first step, so all measurements of the job share one lamp mode. The
    // -1 makes the getter ask the instrument.
    const int lampMode =
        host.LampModeFromHeader() ? header.LampMode() : GetMeasLampModeParam(host, -1);

    // `s` numbers the steps for the text form only; in the binary file the position gives the
    // number. `first` marks the first measurement, even when prompts come before it.
    int s = 0;
    bool first = true;
    for (int i = 0; i < job.ItemCount(); ++i) {
        if (job.ItemType(i) == kSectionPrompt) {
            const auto& prompt = static_cast<const CItemPrompt&>(*job.Item(i));
            if (text) {
                // The numbers stand in the order of OtherLine: layout, flags, two mask halves,
                // standard, average, key mode, lamp mode.
                write(StepLine(s, "Other 0 1 0 0 0 1 3 " + N(lampMode)));
                write(StepLine(s, "Title Instructions"));
                write(StepLine(s, "Instr " + InstructionText(prompt.Text())));
                write(StepLine(s, "Store"));
                s += 1;
            } else {
                StepValues v;
                v.layout = prompt.Text().imageLayout;
                v.flags = 1;
                v.keyMode = 3;
                v.title = "Instructions";
                write(StepHead(v));
                write(StepTextBlock(prompt.Text(), host));
            }
            continue;
        }
        if (job.ItemType(i) != kSectionMeasurement) continue;
        const auto& meas = static_cast<const CItemMeas&>(*job.Item(i));
        const int colorSpace = GetColorSpaceParam(host, meas.ColorSpace());
        const int illumObs = GetIllumObsParam(host, meas.IllumObs());
        StepValues v;
        v.average = GetAverageParam(host, meas.Average());
        v.layout = meas.Text().imageLayout;
        v.flags = 2;
        // The binary form never marks its first measurement as skippable; the text form does. Bit
        // 1 is still clear here, so adding equals setting.
        if (meas.Skippable() && (text || !first)) v.flags += 1;
        if (meas.AllStandards()) {
            v.flags += 0x10;
        } else if (meas.StandardNumber() == 0) {
            // The partial file stays, as far as it was written.
            fclose(file);
            // A later compile can replace that file, because it already begins with the header
            // that KeepReason looks for.
            return 0;
        } else {
            // Job standards count from 1 and follow those of earlier jobs: base 10 and number 2
            // give 12, which the text form prints as 11.
            v.standard = standardBase + meas.StandardNumber();
            v.flags += 8;
        }
        // Bit 0 stands for tag entry 0, the job-id tag, and is set on the first measurement only.
        // With slots 3 and 5 that measurement's mask is 1 + 8 + 32 = 41. A slot of 0 adds nothing,
        // and a repeated index does no harm.
        v.tagMask = first ? 1 : 0;
        first = false;
        for (int slot = 0; slot < CItemMeas::kTagSlots; ++slot) {
            // Tag indexes beyond the mask's 64 bits cannot be carried.
            const int t = meas.TagSlot(slot);
            if (t > 0 && t < 64) v.tagMask |= uint64_t(1) << t;
        }
        v.keyMode = meas.ReadKey() ? 2 : 1;
        v.lampMode = lampMode;
        v.title = "Measurement";
        // The result step keeps the measurement's tags, standard, average and modes; only layout,
        // title and flags differ.
        StepValues result = v;
        result.layout = 4;
        result.title = "Result";
        if (text) {
            // Bit 2, which marks the reading, goes and bit 1 is set: 10 (numbered standard)
            // becomes 9. The binary branch clears the three low bits and adds 1, which gives the
            // same for these flags.
            result.flags = (v.flags & ~2) | 1;
            write(StepLine(s, OtherLine(v)));
            write(StepLine(s, "Title Measurement"));
            write(StepLine(s, "Instr " + InstructionText(meas.Text())));
            write(StepLine(s, "Store"));
            write(StepLine(s + 1, OtherLine(result) + " " + N(colorSpace) + " " + N(illumObs)));
            write(StepLine(s + 1, "Store"));
            s += 2;
        } else {
            result.flags = (v.flags & ~7) + 1;
            write(StepHead(v));
            write(StepTextBlock(meas.Text(), host));
            write(StepHead(result));
            write(ColourRecord(colorSpace, illumObs));
        }
    }
    // Closing flushes the buffered bytes, so a full disk may show only here.
    if (fclose(file) != 0) written = false;
    return written ? 1 : 0;
}
