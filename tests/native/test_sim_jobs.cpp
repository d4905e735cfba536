// The simulator's stored data: jobs, projects, standards, samples and their clears,
// and the control lines that show and seed them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sim/core/control_protocol.h"
#include "sim/core/instrument.h"

using sim::Instrument;

namespace {

// Puts single spaces between the 31 copies and none at the ends, so the text can be compared
// directly with what is stored. Standard Set Refl takes this many values and refuses two.
std::string Spectrum(const char* value) {
    std::string text;
    for (int i = 0; i < 31; ++i) text += std::string(i ? " " : "") + value;
    return text;
}

// An open job or project collects the standards stored before its own Store. Blue therefore goes
// to the job and Red to the project, while Green is stored after both are closed and belongs to
// neither.
TEST(SimJobs, AJobWithItsStandardIsStoredAsSent) {
    Instrument sim;
    // The order matters: a Set or Store acts on the definition that an earlier New has opened.
    const char* const script[] = {
        "Job New Demo",
        "Job Set Header 2 1 0",
        "Job Set Tag 0 :JBI:J1",
        "Standard NEW Blue",
        "Standard Set GUID G-1",
        "Standard Set Tolerance Type 1 dLab",
        "Standard Set Tolerance Geometry 1 SPIN",
        "Standard Set Tolerance IllumObs 1 D65/10",
        "Standard Set Tolerance High 1 1.000000 1.500000 2.000000",
        "Standard Set Tolerance Asymmetric 1 1",
        "Standard Set Tolerance Low 1 -0.500000 -1.500000 -2.000000",
        "Standard Set Tolerance Enable 1",
        "Standard Store",
        "Job Store",
        "Project New Shelf",
        "Standard NEW Red",
        "Standard Store",
        "Project Store",
    };
    for (const char* command : script) {
        const std::string reply = sim.Respond(command);
        // The echoed first word is cut off and the rest must be just the status, so a reply with
        // data behind it fails too.
        EXPECT_EQ(reply.substr(reply.find(' ')), " 0x0") << command;
    }
    EXPECT_EQ(sim.Respond("Standard NEW Green"), "Standard 0x0");
    EXPECT_EQ(sim.Respond("Standard Set Refl SPIN " + Spectrum("0.5")), "Standard 0x0");
    EXPECT_EQ(sim.Respond("Standard Set Refl SPIN 0.5 0.5"), "Standard 0x2");
    EXPECT_EQ(sim.Respond("Standard Set Refl XXXX " + Spectrum("0.5")), "Standard 0x2");
    // Tolerance number 7 is refused, where 1 was accepted in the script.
    EXPECT_EQ(sim.Respond("Standard Set Tolerance Type 7 dLab"), "Standard 0x2");
    // The refused lines leave no trace: Green is listed below with only its name, GUID and SPIN
    // values.
    EXPECT_EQ(sim.Respond("Standard Store"), "Standard 0x0");

    // Pairs in a vector and not a map, because job.1.line occurs twice and the order is compared
    // as well. The "standards" values are numbers of standards and not counts: the project holds
    // one standard, Red, and shows 2.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"job.1.name", "Demo"},
        {"job.1.line", "Job Set Header 2 1 0"},
        {"job.1.line", "Job Set Tag 0 :JBI:J1"},
        {"job.1.standards", "1"},
        {"project.1.name", "Shelf"},
        {"project.1.standards", "2"},
        {"standard.1.name", "Blue"},
        {"standard.1.guid", "G-1"},
        {"standard.1.tol.1.type", "dLab"},
        {"standard.1.tol.1.geometry", "SPIN"},
        {"standard.1.tol.1.illumobs", "D65/10"},
        {"standard.1.tol.1.high", "1.000000 1.500000 2.000000"},
        {"standard.1.tol.1.asymmetric", "1"},
        {"standard.1.tol.1.low", "-0.500000 -1.500000 -2.000000"},
        {"standard.1.tol.1.enabled", "1"},
        {"standard.2.name", "Red"},
        {"standard.2.guid", ""},
        {"standard.3.name", "Green"},
        {"standard.3.guid", ""},
        {"standard.3.refl.SPIN", Spectrum("0.5")},
    };
    EXPECT_EQ(sim::StoredDataEntries(sim.State().stored), expected);
    // Standards are numbered from 1 in the order they were stored, so Green is 3 and 4 does not
    // exist.
    EXPECT_EQ(sim.Respond("Standard Get Name 3"), "Standard 0x0 Green");
    EXPECT_EQ(sim.Respond("Standard Get GUID 1"), "Standard 0x0 G-1");
    EXPECT_EQ(sim.Respond("Standard Get Name 4"), "Standard 0x2");

    // The control channel lists the same entries, values escaped.
    sim::ControlResult stored = sim::HandleControlLine(sim, "stored");
    // The first line tells the number of entries, 20 as in the list above.
    EXPECT_EQ(stored.answer.substr(0, 6), "OK 20\n");
    // The line breaks at both ends make this match one whole line, with each space of the value
    // written as %20.
    EXPECT_NE(stored.answer.find("\njob.1.line Job%20Set%20Header%202%201%200\n"), std::string::npos);
}

TEST(SimJobs, CommandsOutsideAnOpenDefinitionOrBeyondTheLimitsFail) {
    Instrument sim;
    // Nothing has been opened by a New yet, so there is nothing to change or store.
    EXPECT_EQ(sim.Respond("Job Set Header 1 1 0"), "Job 0x2");
    EXPECT_EQ(sim.Respond("Job Store"), "Job 0x2");
    EXPECT_EQ(sim.Respond("Project Store"), "Project 0x2");
    EXPECT_EQ(sim.Respond("Standard Set GUID x"), "Standard 0x2");
    EXPECT_EQ(sim.Respond("Standard Store"), "Standard 0x2");
    // With maxJobs at 1, job A can still be opened and stored, and B then fails at its New and not
    // only at its Store. A limit of 0 allows no standard at all.
    sim.Modify([](sim::InstrumentState& s) { s.stored.maxJobs = 1; s.stored.maxStandards = 0; });
    EXPECT_EQ(sim.Respond("Job New A"), "Job 0x0");
    EXPECT_EQ(sim.Respond("Job Store"), "Job 0x0");
    EXPECT_EQ(sim.Respond("Job New B"), "Job 0xA0");
    EXPECT_EQ(sim.Respond("Standard NEW S"), "Standard 0xA0");
}

TEST(SimJobs, SamplesAreSeededReadAndCleared) {
    Instrument sim;
    EXPECT_EQ(sim.Respond("Sample Get Count"), "Sample 0x0 0");
    // Stored first, so that standard=1 in the sample below names a standard that exists.
    EXPECT_EQ(sim::HandleControlLine(sim, "addstandard name=Blue guid=G-1").answer, "OK");
    EXPECT_EQ(sim::HandleControlLine(sim, "addsample time=01:02:03%2007/08/2019 spin=0.1%200.2 standard=1 "
                                          "tags=Batch%20Shift").answer,
              "OK");
    // The value is read as hex: asking for the tags of this sample gives status 0xC8 in place of
    // tags.
    EXPECT_EQ(sim::HandleControlLine(sim, "addsample tagstatus=C8").answer, "OK");
    EXPECT_EQ(sim::HandleControlLine(sim, "addsample colour=red").answer.substr(0, 3), "ERR");
    // The refused line with the unknown field added no sample.
    EXPECT_EQ(sim.Respond("Sample Get Count"), "Sample 0x0 2");
    EXPECT_EQ(sim.Respond("Sample Get TimeStamp 1"), "Sample 0x0 01:02:03 07/08/2019");
    // The spectrum comes back as it was seeded, even with two values; the count that Standard Set
    // Refl insists on is not asked for here.
    EXPECT_EQ(sim.Respond("Sample Get Refl 1 SPIN"), "Sample 0x0 0.1 0.2");
    // This sample was seeded with SPIN alone.
    EXPECT_EQ(sim.Respond("Sample Get Refl 1 SPEX"), "Sample 0x2");
    EXPECT_EQ(sim.Respond("Sample Get Standard 1"), "Sample 0x0 1");
    EXPECT_EQ(sim.Respond("Sample Get JobTags 1"), "Sample 0x0 Batch Shift");
    EXPECT_EQ(sim.Respond("Sample Get JobTags 2"), "Sample 0xC8");
    EXPECT_EQ(sim.Respond("Sample Get TimeStamp 3"), "Sample 0x2");
    // Sample numbers run from 1 to the count, so both 3 and 0 are refused.
    EXPECT_EQ(sim.Respond("Sample Get TimeStamp 0"), "Sample 0x2");

    EXPECT_EQ(sim.Respond("Sample Clear ALL"), "Sample 0x0");
    EXPECT_EQ(sim.Respond("Sample Get Count"), "Sample 0x0 0");
    // Gives the job and project clears something to remove; the standard Blue is still stored from
    // the start of the test.
    EXPECT_EQ(sim.Respond("Job New J"), "Job 0x0");
    EXPECT_EQ(sim.Respond("Job Store"), "Job 0x0");
    EXPECT_EQ(sim.Respond("Project New P"), "Project 0x0");
    EXPECT_EQ(sim.Respond("Project Store"), "Project 0x0");
    for (const char* clear : {"Job Clear Job All", "Job Clear Image All", "Project Clear All", "Standard Clear ALL"})
    {
        const std::string reply = sim.Respond(clear);
        EXPECT_EQ(reply.substr(reply.find(' ')), " 0x0") << clear;
    }
    // Blue, J and P must all be gone after the clears.
    EXPECT_TRUE(sim::StoredDataEntries(sim.State().stored).empty());
}

}  // namespace
