// What every link must do the same way (or in its own documented way), run over all
// four: the serial link on the simulator program's pseudo-terminal, the Bluetooth
// socket, WinUSB and the kernel-driver link. The cancel state they all inherit is
// tested once, on an unopened link.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/error_codes.h"
#include "link/bluetooth.h"
#include "support/link_rig.h"

namespace {

using linktest::LinkRig;

// Milliseconds on the performance counter. The tick count moves in steps of 10-16 ms,
// under wine only when the wine server next updates it, so a 200 ms sleep can read as
// 188 on it.
ULONGLONG Now() {
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The system times its waits in timer ticks: on a finer clock a wait may end up to one
// tick short of what it asked for.
constexpr ULONGLONG kTickMs = 16;

// The parameter names a link, and the rig built from it supplies the transport, the simulated
// instrument behind it and the constants in which the links differ. Each test gets a rig of its
// own, already open.
class LinkTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        rig_ = linktest::MakeRig(GetParam(), error);
        ASSERT_NE(rig_, nullptr) << error;
        ASSERT_EQ(rig_->Open(), 1) << rig_->Link().GetErrorCode() << " " << rig_->Link().GetErrorText();
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at an ASSERT, and then there may be no rig to
        // close.
        if (rig_) rig_->Link().ClosePort();
    }
    CTransport& Link() { return rig_->Link(); }
    std::unique_ptr<LinkRig> rig_;
};

TEST_P(LinkTest, FramesCarryBinaryPayloadsBothWays) {
    // Built with an explicit length because of the zero byte in the middle: taken as a plain C
    // string it would end after 13 of the 16 bytes. The check that follows guards the count.
    const std::string payload("Param Set X|\x7E\x00\x7F\x7E", 16);
    ASSERT_EQ(payload.size(), 16u);
    // The instrument answers with the same bytes it is sent, so one payload tests both directions:
    // the reply shows what the link received, the log what it delivered.
    rig_->Arm(sim::Fault::Next().Reply(payload));
    ASSERT_EQ(Link().SendPacket(payload.data(), static_cast<int>(payload.size())), 1);
    std::string reply;
    ASSERT_EQ(Link().RecvPacket(reply, 2000), 1) << Link().GetErrorText();
    EXPECT_EQ(reply, payload);
    const auto log = rig_->Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().payload, payload);

    // Length 0 is the text up to its terminating zero.
    ASSERT_EQ(Link().SendPacket("version\0ignored", 0), 1);
    ASSERT_EQ(Link().RecvPacket(reply, 2000), 1);
    EXPECT_EQ(rig_->Log().back().payload, "version");
}

struct ReceiveCase {
    const char* name;
    sim::Fault fault;
    // Expected code of RecvPacket by link kind; 0 means success.
    std::map<std::string, int> code;
    unsigned receiveMs = 800;
};

TEST_P(LinkTest, ReceiveChecksPerLink) {
    const int bad = err::kInvalidBcp, shortLength = err::kPacketLength;
    const ReceiveCase cases[] = {
        {"empty packet", sim::Fault::Next().Empty(), {{"serial", 0}, {"bluetooth", 0}, {"usbw", 0}, {"usbq", 0}}},
        {"wrong start byte", sim::Fault::Next().BadStart(),
         {{"serial", bad}, {"bluetooth", bad}, {"usbw", bad}, {"usbq", bad}}},
        {"another closing byte", sim::Fault::Next().BadEnd(0x0D),
         {{"serial", 0}, {"bluetooth", 0}, {"usbw", 0}, {"usbq", 0}}},
        {"length field beyond the bytes", sim::Fault::Next().BadLength(1),
         {{"serial", bad}, {"bluetooth", bad}, {"usbw", bad}, {"usbq", bad}}},
        {"two replies at once", sim::Fault::Next().Twice(),
         {{"serial", 0}, {"bluetooth", 0}, {"usbw", 0}, {"usbq", bad}}},
        // Fourteen gaps of 30 ms, each of which a loaded machine stretches.
        {"reply in 3-byte pieces", sim::Fault::Next().Split(3, 30),
         {{"serial", 0}, {"bluetooth", 0}, {"usbw", shortLength}, {"usbq", shortLength}}, 3000},
    };
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        rig_->ResetSim();
        rig_->Arm(c.fault);
        ASSERT_EQ(Link().SendPacket("version", 0), 1);
        std::string payload;
        const int ok = Link().RecvPacket(payload, c.receiveMs);
        const int expected = c.code.at(GetParam());
        if (expected == 0) {
            EXPECT_EQ(ok, 1) << Link().GetErrorCode() << " " << Link().GetErrorText();
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(Link().GetErrorCode(), expected);
            EXPECT_EQ(Link().GetErrorText(),
                      expected == bad ? rig_->Constants().frameText : rig_->Constants().lengthText);
        }
        // Start the next case on a fresh connection with nothing left over.
        Link().ClosePort();
        ASSERT_EQ(rig_->Open(), 1);
        std::string junk;
        while (Link().Receive(junk, 150)) {
        }
    }
}

// The serial and socket links reassemble a packet from a byte stream.
class StreamLinkTest : public LinkTest {};

TEST_P(StreamLinkTest, SecondPacketOfTwoIsKeptForTheNextReceive) {
    rig_->Arm(sim::Fault::Next().Twice());
    ASSERT_EQ(Link().SendPacket("version", 0), 1);
    std::string first, second;
    ASSERT_EQ(Link().RecvPacket(first, 1000), 1) << Link().GetErrorText();
    // No command was sent for this packet. It can only come from the bytes left over after the
    // first one, which the link must not throw away.
    ASSERT_EQ(Link().RecvPacket(second, 1000), 1) << Link().GetErrorText();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.compare(0, 12, "version 0x0 "), 0) << first;
}

// A disconnect cancels the waits from another thread while a read waits for a late
// reply: the read ends within one of its read steps and every later read fails at
// once, until waits are allowed again and the late reply can be read.
TEST_P(StreamLinkTest, CancelEndsAWaitingRead) {
    rig_->Arm(sim::Fault::Matching("version").Delay(1500));
    ASSERT_EQ(Link().SendPacket("version", 0), 1);
    int result = -1;
    ULONGLONG ended = 0;
    // Timed from here, not from the reader's start, which a loaded machine may delay
    // past the cancel.
    ULONGLONG start = Now();
    std::thread reader([&] {
        std::string payload;
        result = Link().RecvPacket(payload, 5000);
        ended = Now();
    });
    Sleep(300);
    Link().CancelWaits();
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Link().GetErrorCode(), err::kRecvNotConnected);
    EXPECT_GE(ended - start, 300u - kTickMs);
    // The late reply comes 1500 ms after the send.
    EXPECT_LT(ended - start, 1400u) << "the read waited for the late reply";

    std::string payload;
    start = Now();
    EXPECT_EQ(Link().RecvPacket(payload, 2000), 0);
    EXPECT_LT(Now() - start, 1000u) << "a read after the cancel waited";

    Link().AllowWaits();
    ASSERT_EQ(Link().RecvPacket(payload, 3000), 1) << Link().GetErrorText();
    EXPECT_EQ(payload.rfind("version 0x0 ", 0), 0u) << payload;
}

// Lets its parties go on together once all of them have arrived; used round after round.
class Barrier {
public:
    explicit Barrier(int parties) : parties_(parties) {}
    void ArriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        const unsigned generation = generation_;
        if (++arrived_ == parties_) {
            arrived_ = 0;
            ++generation_;
            released_.notify_all();
            return;
        }
        released_.wait(lock, [&] { return generation_ != generation; });
    }

private:
    const int parties_;
    int arrived_ = 0;
    unsigned generation_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
};

// A connect allowing the waits while a disconnect cancels them: whichever ends last
// decides, and the flag the reads check and the event the pauses wait on say the same.
TEST(CancelState, CancelRacingAllowLeavesFlagAndEventAgreeing) {
    constexpr int kRounds = 3000;
    CBluetooth link;
    Barrier barrier(3);
    std::atomic<bool> stop{false};
    auto worker = [&](void (CTransport::*operation)()) {
        for (;;) {
            barrier.ArriveAndWait();
            if (stop) return;
            (link.*operation)();
            barrier.ArriveAndWait();
        }
    };
    std::thread canceller(worker, &CTransport::CancelWaits);
    std::thread allower(worker, &CTransport::AllowWaits);
    int cancelledRounds = 0, disagreements = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) link.CancelWaits();
        else link.AllowWaits();
        barrier.ArriveAndWait();
        barrier.ArriveAndWait();
        const bool cancelled = link.WaitsCancelled();
        const bool paused = link.PauseUnlessCancelled(0);
        if (cancelled) ++cancelledRounds;
        if (paused == cancelled) ++disagreements;
    }
    stop = true;
    barrier.ArriveAndWait();
    canceller.join();
    allower.join();
    EXPECT_EQ(disagreements, 0) << "rounds of " << kRounds << " where the flag and the event disagreed ("
                                << cancelledRounds << " ended cancelled)";
}

// A link whose cancel event could not be made.
class EventlessLink : public CBluetooth {
public:
    EventlessLink() {
        CloseHandle(cancelEvent_);
        cancelEvent_ = nullptr;
    }
};

// Without the event a pause cannot be woken, but it still honours the flag: no sleep
// once cancelled, and a cancel during the sleep is reported after it.
TEST(CancelState, PauseWithoutTheEventHonoursTheFlag) {
    EventlessLink link;
    ULONGLONG start = Now();
    EXPECT_TRUE(link.PauseUnlessCancelled(200));
    EXPECT_GE(Now() - start, 200u - kTickMs);

    link.CancelWaits();
    start = Now();
    EXPECT_FALSE(link.PauseUnlessCancelled(2000));
    EXPECT_LT(Now() - start, 1000u) << "a cancelled pause slept";

    link.AllowWaits();
    bool paused = true;
    // Long enough that the cancel 100 ms on comes within it on a loaded machine too.
    std::thread pauser([&] { paused = link.PauseUnlessCancelled(1000); });
    Sleep(100);
    link.CancelWaits();
    pauser.join();
    EXPECT_FALSE(paused) << "the cancel during the sleep went unreported";
}

// A reply that comes after its command timed out, or a second copy of one, answers a
// command that is over: every later transaction still gets its own reply.
TEST_P(LinkTest, EveryTransactionGetsItsOwnReply) {
    const struct {
        const char* name;
        sim::Fault fault;
        unsigned firstTimeoutMs;
        int firstResult;
        const char* links;  // the links whose transport can carry this fault
    } cases[] = {
        {"late reply", sim::Fault::Matching("version").Delay(900), 300, 0, "serial bluetooth usbw usbq"},
        // On the USB links each piece would be a read of its own.
        {"late reply in pieces", sim::Fault::Matching("version").Delay(900).Split(4, 30), 300, 0,
         "serial bluetooth"},
        {"reply in pieces", sim::Fault::Matching("version").Split(3, 20), 3000, 1, "serial bluetooth"},
        // The kernel-driver link reads both copies at once and rejects the frame.
        {"doubled reply", sim::Fault::Matching("version").Twice(), 3000, 1, "serial bluetooth usbw"},
    };
    for (const auto& c : cases) {
        // A search for a part of the string is enough, since none of the four names is contained
        // in another.
        if (std::string(c.links).find(GetParam()) == std::string::npos) continue;
        SCOPED_TRACE(c.name);
        rig_->ResetSim();
        rig_->Arm(c.fault);
        std::string reply;
        EXPECT_EQ(Link().Transact("version", reply, c.firstTimeoutMs, 0), c.firstResult) << Link().GetErrorText();
        // Two different commands take turns so that a link running one reply behind is found out:
        // a leftover version reply does not start with "SerialNum 0x0 ".
        ASSERT_EQ(Link().Transact("SerialNum Get Inst", reply, 3000, 0), 1) << Link().GetErrorText();
        EXPECT_EQ(reply.rfind("SerialNum 0x0 ", 0), 0u) << reply;
        ASSERT_EQ(Link().Transact("version", reply, 3000, 0), 1) << Link().GetErrorText();
        EXPECT_EQ(reply.rfind("version 0x0 ", 0), 0u) << reply;
        // Needed after the second version command, because an old version reply would have passed
        // its check and left the new one for this command.
        ASSERT_EQ(Link().Transact("SerialNum Get Inst", reply, 3000, 0), 1) << Link().GetErrorText();
        EXPECT_EQ(reply.rfind("SerialNum 0x0 ", 0), 0u) << reply;
    }
}

// The echo word cannot tell a stray copy of a reply from the answer to a command of the
// same first word; only the input dropped before the send keeps it from answering.
TEST_P(LinkTest, DoubledReplyNeverAnswersTheNextCommandOfItsWord) {
    // The kernel-driver link reads both copies at once and rejects the frame.
    if (GetParam() == "usbq") return;
    rig_->Arm(sim::Fault::Matching("SerialNum Get Inst").Twice());
    std::string reply;
    ASSERT_EQ(Link().Transact("SerialNum Get Inst", reply, 3000, 0), 1) << Link().GetErrorText();
    EXPECT_EQ(reply.rfind("SerialNum 0x0 1234567", 0), 0u) << reply;
    ASSERT_EQ(Link().Transact("SerialNum Get Cal", reply, 3000, 0), 1) << Link().GetErrorText();
    EXPECT_EQ(reply.rfind("SerialNum 0x0 C7654321", 0), 0u) << reply;
}

TEST_P(LinkTest, EmptyReplyFailsWithACode) {
    // RecvPacket takes such a packet as good; it is the transaction that insists on some content.
    rig_->Arm(sim::Fault::Next().Empty());
    std::string reply;
    EXPECT_EQ(Link().Transact("version", reply, 1000, 0), 0);
    EXPECT_EQ(Link().GetErrorCode(), err::kPacketLength);
    EXPECT_EQ(Link().GetErrorText(), "Transact: Empty reply");
}

TEST_P(LinkTest, ReceiveTimesOut) {
    std::string data = "stale";
    const ULONGLONG start = Now();
    EXPECT_EQ(Link().Receive(data, 300), 0);
    const ULONGLONG took = Now() - start;
    EXPECT_EQ(Link().GetErrorCode(), err::kRecvTimeout);
    EXPECT_EQ(Link().GetErrorText(), "Receive: TIMEOUT");
    // The caller's string is emptied on a timeout, so old data cannot be mistaken for a reply.
    EXPECT_TRUE(data.empty());
    EXPECT_GE(took, 280u);
    EXPECT_LT(took, 900u);
}

// The last error is kept until another failure replaces it, so a caller must look at the return
// value first and not judge a transaction by its code.
TEST_P(LinkTest, LastFailureOutlivesASuccessfulTransaction) {
    std::string reply;
    EXPECT_EQ(Link().Receive(reply, 50), 0);
    ASSERT_EQ(Link().Transact("version", reply, 2000, 0), 1);
    EXPECT_EQ(reply.compare(0, 12, "version 0x0 "), 0) << reply;
    EXPECT_EQ(Link().GetErrorCode(), err::kRecvTimeout);
    EXPECT_EQ(Link().GetErrorText(), "Receive: TIMEOUT");
}

TEST_P(LinkTest, BusyPollsAreSpacedByTheLinksWaits) {
    // The instrument's wait is longer than any link's later wait plus the slack a
    // loaded machine needs, so the bounds tell the two waits apart.
    constexpr long long kWaitMs = 1000, kSlackMs = 600;
    sim::BusyRule rule;
    rule.pattern = "Meas";
    rule.waitMs = static_cast<int>(kWaitMs);
    rule.totalMs = 3000;
    rule.polls = 1;
    rig_->AddBusy(rule);
    std::string reply;
    ASSERT_EQ(Link().Transact("Meas", reply, 5000, 0), 1) << Link().GetErrorText();
    EXPECT_EQ(reply.compare(0, 8, "Meas 0x0"), 0) << reply;
    const auto log = rig_->Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].payload, "Meas");
    EXPECT_EQ(log[1].payload, "Meas DONE?");
    EXPECT_EQ(log[2].payload, "Meas DONE?");
    const long long later = rig_->Constants().poll.laterWaitMs;
    ASSERT_LT(later + kSlackMs, kWaitMs - 10);
    EXPECT_GE(log[1].ms - log[0].ms, kWaitMs - 10);
    EXPECT_LT(log[1].ms - log[0].ms, kWaitMs + kSlackMs);
    EXPECT_GE(log[2].ms - log[1].ms, later - 10);
    EXPECT_LT(log[2].ms - log[1].ms, later + kSlackMs);
}

TEST_P(LinkTest, PollTimeOutsAreTheBudgetThenTheFloor) {
    sim::BusyRule rule;
    rule.pattern = "Meas";
    rule.waitMs = 400;
    rule.totalMs = 3000;
    // Enough to keep the instrument busy past the poll that is silenced, so the measurement cannot
    // finish beforehand.
    rule.polls = 5;
    const struct {
        const char* name;
        // Counted from 1 with "Meas" itself as the first, so 2 silences the first poll and 3 the
        // second.
        int silentCommand;       // the command after arming that gets no reply
        long long expectedMs;    // what the transaction then takes
    } cases[] = {
        {"first poll waits the budget", 2, 400 + 2600},
        {"second poll waits the floor", 3,
         400 + static_cast<long long>(rig_->Constants().poll.laterWaitMs + rig_->Constants().poll.floorMs)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig_->ResetSim();
        rig_->AddBusy(rule);
        rig_->Arm(sim::Fault::Nth(c.silentCommand).NoReply());
        std::string reply;
        const ULONGLONG start = Now();
        EXPECT_EQ(Link().Transact("Meas", reply, 5000, 0), 0);
        const long long took = static_cast<long long>(Now() - start);
        EXPECT_EQ(Link().GetErrorCode(), err::kRecvTimeout);
        EXPECT_GE(took, c.expectedMs - 40);
        EXPECT_LT(took, c.expectedMs + 500);
        // Nothing more is sent once a poll has timed out, neither a repeat nor another poll.
        EXPECT_EQ(rig_->Log().size(), static_cast<std::size_t>(c.silentCommand));
    }
}

TEST_P(LinkTest, NotConnectedTexts) {
    // The wording differs between the links and is compared exactly, spelling and capitals
    // included.
    const std::map<std::string, std::pair<const char*, const char*>> texts = {
        {"serial", {"Send: NOT Connected", "Recieve: NOT Connected"}},
        {"bluetooth", {"Send: NOT Connected", "Recieve: NOT Connected"}},
        {"usbw", {"FAILED Send: NOT Connected", "FAILED Receive: Not Connected"}},
        {"usbq", {"Send: NOT Connected", "Receive: Not Connected"}},
    };
    Link().ClosePort();
    EXPECT_EQ(Link().IsConnected(), 0);
    std::string reply;
    // A transaction already fails at its send, so the receive has to be called by itself to get
    // its own code and text.
    EXPECT_EQ(Link().Transact("version", reply, 500, 0), 0);
    EXPECT_EQ(Link().GetErrorCode(), err::kSendNotConnected);
    EXPECT_EQ(Link().GetErrorText(), texts.at(GetParam()).first);
    EXPECT_EQ(Link().RecvPacket(reply, 100), 0);
    EXPECT_EQ(Link().GetErrorCode(), err::kRecvNotConnected);
    EXPECT_EQ(Link().GetErrorText(), texts.at(GetParam()).second);
}

TEST_P(LinkTest, CloseFromAnotherThreadDuringARead) {
    int result = -1;
    ULONGLONG readTook = 0, readEnded = 0;
    std::thread reader([&] {
        std::string payload;
        const ULONGLONG start = Now();
        result = Link().RecvPacket(payload, 3000);
        readEnded = Now();
        readTook = readEnded - start;
    });
    // Gives the reader time to get into its read, so that the close meets one in progress.
    Sleep(300);
    Link().ClosePort();
    const ULONGLONG closedAt = Now();
    // Joined before the results are looked at, since the reader writes them without a lock.
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Link().IsConnected(), 0);
    if (GetParam() == "usbq") {
        // Its close wakes the read instead of waiting for it.
        EXPECT_LT(readTook, 1500u);
    } else {
        // The read runs its full 3000 ms and ends as an ordinary timeout, as if nobody had asked
        // for the close.
        EXPECT_EQ(Link().GetErrorCode(), err::kRecvTimeout);
        EXPECT_GE(readTook, 2900u);
        EXPECT_GE(closedAt, readEnded) << "the close waits for the read in progress";
    }
}

// The lambda uses the link's name as the ending of the test name, so a failure shows which link it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::Values("serial", "bluetooth", "usbw", "usbq"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
// Runs just the test declared for StreamLinkTest. Tests written for the base class are not
// inherited, so the common ones do not run a second time here.
INSTANTIATE_TEST_SUITE_P(Streams, StreamLinkTest, ::testing::Values("serial", "bluetooth"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
