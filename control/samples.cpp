// Read-back of the samples the instrument stored in its offline mode.
#include <cstdio>

#include "base/decimal_number.h"
#include "base/error_codes.h"
#include "base/fixed_text.h"
#include "base/log.h"
#include "base/text_util.h"
#include "control/config_code.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/sample_reply.h"

namespace {

constexpr unsigned kSampleTimeoutMs = 3000;
constexpr int kNoJobTagsStatus = 200;  // a sample measured outside any job
constexpr int kMaxStandardNumber = 1000;

}  // namespace

// A failed query sets the count to 0 and returns the nonzero status. GetSampleCount drops that
// status, so its callers see 0 for a failure too.
int CInstrument::ReadSampleCount(int& count) {
    std::string payload;
    const int status = RunSettingCommand("Sample Get Count", &payload);
    count = status == 0 ? ReplyNumber(payload) : 0;
    return status;
}

int CInstrument::GetSampleCount() {
    int count = 0;
    ReadSampleCount(count);
    return count;
}

// A number below 1 returns before the reset, so the sample read earlier stays in place. Past that
// point a failed read returns 0 but does not undo the fields already stored.
int CInstrument::SetCurrentSample(int index) {
    if (index < 1) return 0;
    samples.Reset();
    return ReadSampleData(index);
}

// Fills samples.record in the order time stamp, spectral sets, standard, job tags, and returns 1
// when it gets through. A nonzero command status ends it with 0, except the job tags' answer for a
// sample outside any job.
int CInstrument::ReadSampleData(int index) {
    if (!SetScreen("MEASURE")) return 0;
    const std::string n = std::to_string(index);
    std::string reply;
    if (RunCommand(("Sample Get TimeStamp " + n).c_str(), reply, kSampleTimeoutMs) != 0) return 0;
    int stamp[6];
    // A stamp that cannot be parsed is not treated as a failure: the date fields keep what they
    // held and the read goes on.
    if (ParseSampleTimeStamp(reply, stamp)) {
        samples.record.year = stamp[0];
        samples.record.month = stamp[1];
        samples.record.day = stamp[2];
        samples.record.hour = stamp[3];
        samples.record.minute = stamp[4];
        samples.record.second = stamp[5];
    }

    // The record has room for 20 sets, so a larger angle count is cut to 20; a count of 6 reads 6
    // sets.
    const int sets = g_modelProfile.angleCount < SampleRecord::kSets ? g_modelProfile.angleCount : SampleRecord::kSets;
    for (int s = 0; s < sets; ++s) {
        const char* set = SpectralSetName(s);
        std::string payload;
        if (RunSettingCommand("Sample Get Refl " + n + " " + set, &payload) != 0) return 0;
        const std::vector<std::string> words = SplitString(payload, " ");
        for (int w = 0; w < kWavelengthCount; ++w) {
            // Too few words end the whole read. At this point w equals the number of words that
            // did arrive, and that number goes into the log text.
            if (w >= static_cast<int>(words.size())) {
                char text[160];
                snprintf(text, sizeof text, errtext::kSampleDataShort, set, w);
                LogError(err::kSampleDataShort, text);
                return 0;
            }
            samples.record.reflectances[s][w] = ParseDecimalFloat(words[w]);
        }
    }
    // Set only after all the sets are in, because GetSampleData checks its set number against it.
    samples.record.setCount = sets;

    std::string payload;
    if (RunSettingCommand("Sample Get Standard " + n, &payload) != 0) return 0;
    const int standard = ReplyNumber(payload);
    // A number outside 1 to 1000 skips the name and GUID queries and does not fail the read.
    if (standard >= 1 && standard <= kMaxStandardNumber) {
        const std::string number = std::to_string(standard);
        if (RunSettingCommand("Standard Get Name " + number, &payload) != 0) return 0;
        CopyField(samples.record.standardName, payload);
        if (RunSettingCommand("Standard Get GUID " + number, &payload) != 0) return 0;
        CopyField(samples.record.standardGuid, payload);
    }

    const int status = RunSettingCommand("Sample Get JobTags " + n, &payload);
    // A link's code could equal the status; only the instrument's answer means no tags.
    if (status == kNoJobTagsStatus && !LastCommandFailedOnLink()) return 1;
    if (status != 0) return 0;
    const std::vector<std::string> tags = SplitString(payload, " ");
    // Tags after the sixth are dropped. The count moves with each copy, so it matches the entries
    // filled here.
    for (size_t t = 0; t < tags.size() && t < SampleRecord::kTags; ++t) {
        CopyField(samples.record.tags[t], tags[t]);
        samples.record.tagCount = static_cast<int>(t) + 1;
    }
    return 1;
}

// The index counts from 0, unlike the sample numbers. The pointer leads into the record, so its
// text is good only until the next sample is read.
const char* CInstrument::GetSampleTag(int index) const {
    if (index < 0 || index >= SampleRecord::kTags || index >= samples.record.tagCount) return "";
    return samples.record.tags[index];
}

// Returns -1 for a set that was not read, but 0 for a value index outside the row.
float CInstrument::GetSampleData(int set, int index) const {
    if (set < 0 || set >= samples.record.setCount) return -1.0f;
    if (index < 0 || index >= SampleRecord::kValues) return 0.0f;
    return samples.record.reflectances[set][index];
}

// The caller gets a pointer to one static array, year first, which it must not free and which the
// next call fills again.
int* CInstrument::GetSampleDateTime() const {
    static int dateTime[6];
    const int values[6] = {samples.record.year, samples.record.month, samples.record.day, samples.record.hour, samples.record.minute, samples.record.second};
    for (int i = 0; i < 6; ++i) dateTime[i] = values[i];
    return dateTime;
}
