// Jobs, projects, standards and stored samples: what the offline mode keeps.
#include <climits>

#include "sim/core/command_table.h"
#include "sim/core/text_util.h"

namespace sim {

namespace {

// The case counts here: "spin" is refused, and the accepted spelling becomes the key in refl.
bool IsSetName(const std::string& name) { return name == "SPIN" || name == "SPEX"; }

// A 1-based number naming an entry of `size`, or -1.
long long EntryIndex(const std::string& word, std::size_t size) {
    long long n = 0;
    // With three entries, "1" gives 0 and "3" gives 2, while "0", "4" and a word that is no number
    // give -1. An empty list refuses every number.
    if (!ParseInt(word, n) || n < 1 || n > static_cast<long long>(size)) return -1;
    return n - 1;
}

// Shared by the tolerance commands, whose first argument is a slot from 1 to kMaxTolerances.
// Returns null for a bad slot or when no standard is open, so callers must test it before use. The
// pointer leads into the open standard and must not be kept after that is stored, cleared or
// replaced.
StoredTolerance* ToleranceSlot(CommandContext& c) {
    StoredData& d = c.state.stored;
    long long slot = 0;
    if (!d.openStandard || !ParseInt(c.Arg(0), slot) || slot < 1 || slot > StoredData::kMaxTolerances)
        return nullptr;
    // Indexing creates the slot on its first use, so its fields can be set in any order.
    return &d.openStandard->tolerances[static_cast<int>(slot)];
}

// "Standard Set Tolerance <field> <slot> <value...>".
void AddToleranceField(CommandTable& table, const char* field, std::string StoredTolerance::*member) {
    // The member pointer lets one handler body serve all the plain text fields. It is captured by
    // value because the handler lives on in the table after this call.
    table.Add(std::string("standard set tolerance ") + field, [member](CommandContext& c) {
        StoredTolerance* t = ToleranceSlot(c);
        if (!t || c.ArgCount() < 2) return Reply::Fail(kStatusBadArgument);
        // args is the position of the slot, so the value starts one later: "standard set tolerance
        // high 2 0.5 0.7" stores "0.5 0.7" in slot 2.
        t->*member = c.command.Rest(c.args + 1);
        return Reply::Ok();
    });
}

// "Standard Get <field> <n>" of a stored standard.
Reply StandardField(CommandContext& c, std::string StoredStandard::*field) {
    long long i = EntryIndex(c.Arg(0), c.state.stored.standards.size());
    if (i < 0) return Reply::Fail(kStatusBadArgument);
    return Reply::Ok(c.state.stored.standards[static_cast<std::size_t>(i)].*field);
}

// Refuses a bad sample number before answer runs, so the callbacks can rely on an existing sample.
// The callback is finished when this returns, which lets callers capture their locals by
// reference.
Reply Sample(CommandContext& c, const std::function<Reply(const StoredSample&)>& answer) {
    long long i = EntryIndex(c.Arg(0), c.state.stored.samples.size());
    if (i < 0) return Reply::Fail(kStatusBadArgument);
    return answer(c.state.stored.samples[static_cast<std::size_t>(i)]);
}

}  // namespace

// Jobs, projects and standards share one path: "new" opens a draft, set commands fill it where
// there are any, and "store" appends it to its list and closes it. A draft is not in the list
// before that, and a second "new" drops an unfinished one. The three drafts are open side by side,
// which is how a standard being stored can attach itself to the open job and project.
void RegisterJobCommands(CommandTable& table) {
    // ---- jobs ----
    table.Add("job new", [](CommandContext& c) {
        StoredData& d = c.state.stored;
        // Counts stored jobs, not the open one. With maxJobs 2 and two stored, the command is
        // refused and a job already open stays as it was.
        if (static_cast<int>(d.jobs.size()) >= d.maxJobs) return Reply::Fail(kStatusStorageFull);
        d.openJob = StoredJob{c.ArgsText(), {}, {}};
        return Reply::Ok();
    });
    // Receives the "job set" commands that have no longer key of their own; "job set image name",
    // for one, goes to its own handler.
    table.Add("job set", [](CommandContext& c) {
        if (!c.state.stored.openJob) return Reply::Fail(kStatusBadArgument);
        // The text is kept with its key words, but without any binary part.
        c.state.stored.openJob->lines.push_back(c.command.text);
        return Reply::Ok();
    });
    table.Add("job store", [](CommandContext& c) {
        StoredData& d = c.state.stored;
        if (!d.openJob) return Reply::Fail(kStatusBadArgument);
        // The draft must be copied before the reset empties it. After that, "job set" and "job
        // store" are refused until the next "job new".
        d.jobs.push_back(*d.openJob);
        d.openJob.reset();
        return Reply::Ok();
    });
    table.Add("job clear job all", [](CommandContext& c) {
        c.state.stored.jobs.clear();
        // The draft goes too, so a "job store" after the clear cannot bring an old job back.
        c.state.stored.openJob.reset();
        return Reply::Ok();
    });
    table.Add("job clear image all", [](CommandContext& c) {
        // Images are kept only as a count, raised by "job store image", so there is no list to
        // empty.
        c.state.stored.images = 0;
        return Reply::Ok();
    });

    // ---- projects ----
    table.Add("project new", [](CommandContext& c) {
        // Projects are opened without the limit check that jobs and standards have.
        c.state.stored.openProject = StoredJob{c.ArgsText(), {}, {}};
        return Reply::Ok();
    });
    table.Add("project store", [](CommandContext& c) {
        StoredData& d = c.state.stored;
        if (!d.openProject) return Reply::Fail(kStatusBadArgument);
        d.projects.push_back(*d.openProject);
        d.openProject.reset();
        return Reply::Ok();
    });
    table.Add("project clear all", [](CommandContext& c) {
        c.state.stored.projects.clear();
        c.state.stored.openProject.reset();
        return Reply::Ok();
    });

    // ---- standards ----
    table.Add("standard new", [](CommandContext& c) {
        StoredData& d = c.state.stored;
        if (static_cast<int>(d.standards.size()) >= d.maxStandards) return Reply::Fail(kStatusStorageFull);
        // Starting from a fresh value keeps reflectances and tolerances of an unfinished standard
        // out of the new one.
        d.openStandard = StoredStandard{};
        d.openStandard->name = c.ArgsText();
        return Reply::Ok();
    });
    table.Add("standard set guid", [](CommandContext& c) {
        if (!c.state.stored.openStandard) return Reply::Fail(kStatusBadArgument);
        c.state.stored.openStandard->guid = c.ArgsText();
        return Reply::Ok();
    });
    table.Add("standard set refl", [](CommandContext& c) {
        StoredData& d = c.state.stored;
        // One word for the set name plus exactly kWavelengths values. The values are counted, not
        // parsed, and are stored as text; a repeated set replaces the earlier one.
        if (!d.openStandard || !IsSetName(c.Arg(0)) || c.ArgCount() != 1 + kWavelengths)
            return Reply::Fail(kStatusBadArgument);
        d.openStandard->refl[c.Arg(0)] = c.command.Rest(c.args + 1);
        return Reply::Ok();
    });
    // The field name is part of the key and the slot follows it, so each field needs its own table
    // entry.
    AddToleranceField(table, "type", &StoredTolerance::type);
    AddToleranceField(table, "geometry", &StoredTolerance::geometry);
    AddToleranceField(table, "illumobs", &StoredTolerance::illumObs);
    AddToleranceField(table, "high", &StoredTolerance::high);
    AddToleranceField(table, "low", &StoredTolerance::low);
    AddToleranceField(table, "coef", &StoredTolerance::coef);
    table.Add("standard set tolerance asymmetric", [](CommandContext& c) {
        StoredTolerance* t = ToleranceSlot(c);
        // Arg(1) is the word after the slot; when it is missing it reads as empty text and is
        // refused too.
        if (!t || (c.Arg(1) != "0" && c.Arg(1) != "1")) return Reply::Fail(kStatusBadArgument);
        t->asymmetric = c.Arg(1) == "1";
        return Reply::Ok();
    });
    table.Add("standard set tolerance enable", [](CommandContext& c) {
        StoredTolerance* t = ToleranceSlot(c);
        if (!t) return Reply::Fail(kStatusBadArgument);
        t->enabled = true;
        return Reply::Ok();
    });
    table.Add("standard store", [](CommandContext& c) {
        StoredData& d = c.state.stored;
        if (!d.openStandard) return Reply::Fail(kStatusBadArgument);
        d.standards.push_back(*d.openStandard);
        d.openStandard.reset();
        // Taken after the push, so the first standard stored is number 1, the same number
        // "standard get name" accepts for it.
        const int number = static_cast<int>(d.standards.size());
        // An open job and an open project both receive the number. One that is opened later does
        // not, so it must be opened before its standards are stored.
        if (d.openJob) d.openJob->standards.push_back(number);
        if (d.openProject) d.openProject->standards.push_back(number);
        return Reply::Ok();
    });
    table.Add("standard get name", [](CommandContext& c) { return StandardField(c, &StoredStandard::name); });
    table.Add("standard get guid", [](CommandContext& c) { return StandardField(c, &StoredStandard::guid); });
    table.Add("standard clear all", [](CommandContext& c) {
        c.state.stored.standards.clear();
        c.state.stored.openStandard.reset();
        return Reply::Ok();
    });

    // ---- samples ----
    table.Add("sample get count",
              [](CommandContext& c) { return Reply::Ok(std::to_string(c.state.stored.samples.size())); });
    table.Add("sample get timestamp",
              [](CommandContext& c) { return Sample(c, [](const StoredSample& s) { return Reply::Ok(s.timeStamp); }); });
    table.Add("sample get refl", [](CommandContext& c) {
        const std::string set = c.Arg(1);
        return Sample(c, [&set](const StoredSample& s) {
            // A set the sample lacks is refused, not answered with empty text. The name is looked
            // up as sent, so "spin" does not find "SPIN".
            auto it = s.refl.find(set);
            return it == s.refl.end() ? Reply::Fail(kStatusBadArgument) : Reply::Ok(it->second);
        });
    });
    table.Add("sample get standard", [](CommandContext& c) {
        return Sample(c, [](const StoredSample& s) { return Reply::Ok(std::to_string(s.standard)); });
    });
    table.Add("sample get jobtags", [](CommandContext& c) {
        return Sample(c, [](const StoredSample& s) {
            // A nonzero status takes the place of the tags, so a sample can be set up to fail on
            // this command alone.
            return s.jobTagsStatus ? Reply::Fail(s.jobTagsStatus) : Reply::Ok(s.jobTags);
        });
    });
    table.Add("sample clear all", [](CommandContext& c) {
        c.state.stored.samples.clear();
        return Reply::Ok();
    });
}

// Flattens the stored lists into key and value pairs, numbering entries from 1 as the commands do;
// open drafts are left out. Keys can repeat: a job with two lines gives "job.1.line" twice, so the
// order matters and the result cannot become a map without losing lines.
std::vector<std::pair<std::string, std::string>> StoredDataEntries(const StoredData& data) {
    std::vector<std::pair<std::string, std::string>> out;
    auto numbers = [](const std::vector<int>& list) {
        std::string text;
        // Numbers 3 and 5 become "3,5"; an empty list gives empty text, and its entry is still
        // written.
        for (int n : list) text += (text.empty() ? "" : ",") + std::to_string(n);
        return text;
    };
    auto jobs = [&](const char* kind, const std::vector<StoredJob>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string key = std::string(kind) + "." + std::to_string(i + 1) + ".";
            out.emplace_back(key + "name", list[i].name);
            for (const std::string& line : list[i].lines) out.emplace_back(key + "line", line);
            out.emplace_back(key + "standards", numbers(list[i].standards));
        }
    };
    jobs("job", data.jobs);
    jobs("project", data.projects);
    for (std::size_t i = 0; i < data.standards.size(); ++i) {
        const StoredStandard& s = data.standards[i];
        const std::string key = "standard." + std::to_string(i + 1) + ".";
        out.emplace_back(key + "name", s.name);
        out.emplace_back(key + "guid", s.guid);
        for (const auto& r : s.refl) out.emplace_back(key + "refl." + r.first, r.second);
        // Only slots that were created appear, under their own number: slot 2 of the first
        // standard gives "standard.1.tol.2.type" even when slot 1 was never used.
        for (const auto& t : s.tolerances) {
            const std::string tk = key + "tol." + std::to_string(t.first) + ".";
            const StoredTolerance& v = t.second;
            out.emplace_back(tk + "type", v.type);
            out.emplace_back(tk + "geometry", v.geometry);
            out.emplace_back(tk + "illumobs", v.illumObs);
            out.emplace_back(tk + "high", v.high);
            out.emplace_back(tk + "asymmetric", v.asymmetric ? "1" : "0");
            // low and coef are left out when empty, while the other fields are written even then.
            if (!v.low.empty()) out.emplace_back(tk + "low", v.low);
            if (!v.coef.empty()) out.emplace_back(tk + "coef", v.coef);
            out.emplace_back(tk + "enabled", v.enabled ? "1" : "0");
        }
    }
    for (std::size_t i = 0; i < data.samples.size(); ++i) {
        const StoredSample& s = data.samples[i];
        const std::string key = "sample." + std::to_string(i + 1) + ".";
        out.emplace_back(key + "time", s.timeStamp);
        for (const auto& r : s.refl) out.emplace_back(key + "refl." + r.first, r.second);
        out.emplace_back(key + "standard", std::to_string(s.standard));
        out.emplace_back(key + "tags", s.jobTags);
    }
    return out;
}

bool AddStoredSample(StoredData& data, const std::vector<std::pair<std::string, std::string>>& options,
                     std::string& error) {
    StoredSample sample;
    for (const auto& o : options) {
        long long n = 0;
        if (o.first == "time") sample.timeStamp = o.second;
        else if (o.first == "spin" || o.first == "spex") sample.refl[ToUpper(o.first)] = o.second;
        else if (o.first == "tags") sample.jobTags = o.second;
        else if (o.first == "standard" && ParseIntInRange(o.second, INT_MIN, INT_MAX, n))
            sample.standard = static_cast<int>(n);
        else if (o.first == "tagstatus" && ParseIntInRange(o.second, 0, kStatusWordMax, n, 16))
            sample.jobTagsStatus = StatusFromWord(n);
        else return error = "bad sample option " + o.first, false;
    }
    data.samples.push_back(sample);
    return true;
}

}  // namespace sim
