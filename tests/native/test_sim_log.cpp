/*
 * Checks the record an Instrument keeps of the commands it gets through Handle, and the calls that
 * wait on that record. Entries carry a running number, a time and the full payload. Several
 * threads may send commands at once, and one thread may wait in the log while another sends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "sim/core/instrument.h"

using sim::Instrument;

TEST(SimLog, RecordsEveryCommandInOrderWithItsTime) {
    Instrument instrument;
    std::int64_t now = 100;
    // The clock reads the local variable by reference, so the test moves time by assigning to it.
    instrument.SetClock([&now] { return now; });
    // A command whose reply is suppressed must be logged all the same.
    instrument.Arm(sim::Fault::Next().NoReply());
    instrument.Handle("version");
    now = 250;
    instrument.Handle(std::string("File Put x|\x00\x01", 13));
    std::vector<sim::LogEntry> log = instrument.Log().Entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].index, 1u);
    EXPECT_EQ(log[0].ms, 100);
    EXPECT_EQ(log[0].payload, "version");
    EXPECT_EQ(log[1].index, 2u);
    EXPECT_EQ(log[1].ms, 250);
    EXPECT_EQ(log[1].payload, std::string("File Put x|\x00\x01", 13));
    // Texts leaves out the bar and the bytes after it, while Entries keeps them.
    EXPECT_EQ(instrument.Log().Texts(), (std::vector<std::string>{"version", "File Put x"}));
}

TEST(SimLog, ClearEmptiesTheLogButCountingGoesOn) {
    Instrument instrument;
    instrument.Handle("version");
    instrument.Log().Clear();
    instrument.Handle("GUI Get");
    std::vector<sim::LogEntry> log = instrument.Log().Entries();
    ASSERT_EQ(log.size(), 1u);
    // The number continues from before the Clear, so it is not the position in the log.
    EXPECT_EQ(log[0].index, 2u);
    EXPECT_EQ(instrument.CommandsReceived(), 2u);
}

TEST(SimLog, ConcurrentCommandsGetDistinctOrderedEntries) {
    Instrument instrument;
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&instrument] {
            for (int i = 0; i < kEach; ++i) instrument.Handle("meas done?");
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<sim::LogEntry> log = instrument.Log().Entries();
    ASSERT_EQ(log.size(), static_cast<std::size_t>(kThreads * kEach));
    for (std::size_t i = 0; i < log.size(); ++i) {
        // Numbers 1 to 1000 without gap or repeat, with times that never go back, show that
        // entries are numbered and stamped in one order.
        EXPECT_EQ(log[i].index, i + 1);
        if (i > 0) {
            EXPECT_LE(log[i - 1].ms, log[i].ms);
        }
    }
}

TEST(SimLog, WaitForWakesWhenAMatchingCommandArrives) {
    Instrument instrument;
    instrument.Handle("Meas Get SPIN");  // before `from`: does not count
    // The thread may start before or after the commands below are sent. WaitFor has to find an
    // entry that is already there as well as a new one, so the result is the same.
    auto waiter = std::async(std::launch::async, [&instrument] {
        return instrument.Log().WaitFor("meas get *", 5000, 1);
    });
    instrument.Handle("meas done?");
    instrument.Handle("Meas Get SPEX");
    // The result is a position counted from 0: SPIN is 0, "meas done?" is 1 and SPEX is 2.
    EXPECT_EQ(waiter.get(), 2);

    auto start = std::chrono::steady_clock::now();
    // A wait that runs out returns -1, and not before its time is up.
    EXPECT_EQ(instrument.Log().WaitFor("CalWhite*", 50), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // Three commands are already logged, so even a wait of 0 ms succeeds.
    EXPECT_TRUE(instrument.Log().WaitForCount(3, 0));
    EXPECT_FALSE(instrument.Log().WaitForCount(4, 10));
}
