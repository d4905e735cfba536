// The Bluetooth socket side of the serial and Bluetooth link, over a loopback TCP
// socket standing in for RFCOMM.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "base/error_codes.h"
#include "link/bluetooth.h"
#include "sim/core/instrument.h"
#include "support/link_fakes.h"
#include "support/link_servers.h"

namespace {

using linktest::BluetoothFakes;

// Opens CBluetooth links whose system calls are replaced by BluetoothFakes: the search sees a list
// of paired devices, and the connect ends at a TCP server that speaks for a simulated instrument.
// Tests set a failure in the fakes or arm a fault in the instrument, call the link, then check its
// result, its error pair and what the fakes recorded. The busy flag is shared by all links in the
// process, so a test that takes it has to give it back. The last two tests run without the fakes.
constexpr std::uint64_t kAddress = 0x001A7DDA7113ull;

// Member order matters: Winsock is started before the server needs a socket, and link_, declared
// last, is destroyed first, while the server and the fakes still exist.
class BluetoothTest : public ::testing::Test {
protected:
    BluetoothTest() : server_(instrument_) {
        fakes_.tcpPort = server_.Port();
        // The wanted device comes second, so a search that looks only at the first entry fails.
        fakes_.paired = {{L"Other", 0x1}, {L"Dize-4711", kAddress}};
    }
    linktest::WinsockScope winsock_;
    sim::Instrument instrument_;
    linktest::TcpSimServer server_;
    BluetoothFakes fakes_;
    CBluetooth link_;
};

TEST_F(BluetoothTest, PairedDeviceByNameIgnoringCase) {
    ASSERT_EQ(link_.OpenPort("dize-4711"), 1) << link_.GetErrorText();
    EXPECT_EQ(link_.IsConnected(), 1);

    EXPECT_TRUE(fakes_.lastSearch.fReturnAuthenticated);
    EXPECT_FALSE(fakes_.lastSearch.fReturnRemembered);
    EXPECT_FALSE(fakes_.lastSearch.fReturnUnknown);
    EXPECT_FALSE(fakes_.lastSearch.fReturnConnected);
    EXPECT_FALSE(fakes_.lastSearch.fIssueInquiry);
    EXPECT_EQ(fakes_.lastSearch.cTimeoutMultiplier, 1);
    // Each search handle that was opened must also be closed.
    EXPECT_EQ(fakes_.searchCloses, fakes_.searches);

    EXPECT_EQ(fakes_.socketFamily, AF_BTH);
    EXPECT_EQ(fakes_.socketType, SOCK_STREAM);
    EXPECT_EQ(fakes_.socketProtocol, BTHPROTO_RFCOMM);
    // The packed size of SOCKADDR_BTH: 2 bytes family, 8 address, 16 service class and 4 port.
    EXPECT_EQ(fakes_.lastAddressLength, 30);
    EXPECT_EQ(fakes_.lastAddress.addressFamily, AF_BTH);
    EXPECT_EQ(fakes_.lastAddress.btAddr, kAddress);
    // The standard Serial Port service class. With port 0 the system looks up the channel from
    // this id, so the two have to go together.
    const GUID serialPort = {0x00001101, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
    EXPECT_EQ(std::memcmp(&fakes_.lastAddress.serviceClassId, &serialPort, sizeof serialPort), 0);
    EXPECT_EQ(fakes_.lastAddress.port, 0u);
    EXPECT_NE(fakes_.connectThread, GetCurrentThreadId()) << "the connect runs on a worker thread";

    std::string reply;
    ASSERT_EQ(link_.Transact("version", reply, 2000, 0), 1) << link_.GetErrorText();
    EXPECT_EQ(reply.compare(0, 11, "version 0x0"), 0);
}

TEST_F(BluetoothTest, AddressInParenthesesNeedsNoSearch) {
    // With no paired device left, only the address in the text can lead to the connect. Its
    // leftmost pair is the highest byte, so 00:1A:7D:DA:71:13 gives 0x001A7DDA7113.
    fakes_.paired.clear();
    ASSERT_EQ(link_.OpenPort("Dize-4711 (00:1A:7D:DA:71:13)"), 1) << link_.GetErrorText();
    EXPECT_EQ(fakes_.searches, 0);
    EXPECT_EQ(fakes_.lastAddress.btAddr, kAddress);
}

TEST_F(BluetoothTest, UnknownNameIsNotAuthenticated) {
    EXPECT_EQ(link_.OpenPort("Nobody"), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kNotAuthenticated);
    EXPECT_EQ(link_.GetErrorText(), "OpenPort: Bluetooth device (Nobody) is not an authenticated device");
    // The search did find devices, just not this one, so its handle has to be closed on the
    // failure path too.
    EXPECT_EQ(fakes_.searchCloses, 1);
    EXPECT_EQ(fakes_.socketFamily, 0) << "no socket without a device";
}

TEST_F(BluetoothTest, SocketCannotBeCreated) {
    fakes_.socketError = WSAENETDOWN;
    EXPECT_EQ(link_.OpenPort("Dize-4711"), 0);
    EXPECT_EQ(link_.GetErrorCode(), WSAENETDOWN);
    EXPECT_EQ(link_.GetErrorText(), "FAILED OpenPort: Unable to create bluetooth socket");
    EXPECT_EQ(link_.IsConnected(), 0);
}

TEST_F(BluetoothTest, ConnectResultsAndTheirTexts) {
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {10014, "Invalid Bluetooth structure"},     {10022, "Bluetooth device state is invalid"},
        {10037, "Connect call is already in progress"}, {10047, "Invalid socket family"},
        {10048, "Bluetooth address is already in use"}, {10049, "Invalid Bluetooth address"},
        {10050, "Network subsystem has failed"},    {10051, "Network cannot be reached"},
        {10055, "Inadequate buffer space"},         {10056, "Bluetooth device already connected"},
        {10060, "Connection Timeout"},              {10061, "Connection rejected"},
        {10065, "Unreachable Host"},                {10093, "WSAStartup call missing"},
        {10043, "Unknown Bluetooth Error"},
    };
    // The same link is opened again for each result, so a failed connect must release the busy
    // flag; otherwise the next round would report busy instead of its own code. The last entry has
    // no text of its own and gets the general one, with its code still passed on.
    for (const auto& c : cases) {
        fakes_.connectError = c.result;
        EXPECT_EQ(link_.OpenPort("Dize-4711"), 0);
        EXPECT_EQ(link_.GetErrorCode(), c.result);
        EXPECT_EQ(link_.GetErrorText(), c.text);
        EXPECT_EQ(link_.IsConnected(), 0);
    }
}

TEST_F(BluetoothTest, WorkerThatCannotStartDoesNotHangTheOpen) {
    // The worker never runs, so an open that waited for its result would not return.
    fakes_.threadStartFails = true;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(link_.OpenPort("Dize-4711"), 0);
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_EQ(link_.GetErrorCode(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(link_.GetErrorText(), "FAILED OpenPort: Unable to start connect thread");
    EXPECT_EQ(link_.IsConnected(), 0);
}

// Global because a timer callback gets no pointer of the caller's through which to reach the
// event.
HANDLE g_timerFired = nullptr;
void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { SetEvent(g_timerFired); }

TEST_F(BluetoothTest, OpenerDispatchesItsMessagesDuringTheConnect) {
    // The fake connect waits for a timer of the opening thread: only an opener that
    // dispatches its messages lets it go on.
    g_timerFired = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    fakes_.connectWaitsFor = g_timerFired;
    // A timer without a window posts to the queue of the thread that set it, and OnTimer runs only
    // when that thread dispatches the message. The system picks the id, which KillTimer needs.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, OnTimer);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(link_.OpenPort("Dize-4711"), 1) << link_.GetErrorText();
    // Stopped before the handle is closed, because OnTimer sets that event.
    KillTimer(nullptr, timer);
    CloseHandle(g_timerFired);
}

TEST_F(BluetoothTest, BusyFlagSerialisesOpensAndTransactions) {
    ASSERT_EQ(link_.OpenPort("Dize-4711"), 1);
    // The slow transaction holds the link for 2 s, well past what an open that refuses
    // at once takes on a loaded machine.
    instrument_.Arm(sim::Fault::Matching("version").Delay(2000));
    int first = -1;
    std::thread slow([&] {
        std::string reply;
        first = link_.Transact("version", reply, 3000, 0);
    });
    // Goes on only once the instrument has logged the command, which proves that the slow
    // transaction already holds the link.
    ASSERT_GE(instrument_.Log().WaitFor("version", 2000), 0);

    // A second object, to show that the busy flag belongs to the process and not to one link.
    CBluetooth other;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(other.OpenPort("Dize-4711"), 0);
    EXPECT_LT(GetTickCount64() - start, 1000u) << "an open refuses at once";
    EXPECT_EQ(other.GetErrorCode(), err::kOpenBusy);
    EXPECT_EQ(other.GetErrorText(), "FAILED OpenPort: Busy");

    std::string reply;
    EXPECT_EQ(link_.Transact("version", reply, 3000, 0), 1) << "a transaction waits its turn";
    // The join comes before the read of first, which the other thread writes.
    slow.join();
    EXPECT_EQ(first, 1);
}

TEST_F(BluetoothTest, BusyWaitGivesUpWithACode) {
    ASSERT_EQ(link_.OpenPort("Dize-4711"), 1);
    // The test takes the flag itself and nobody releases it, so the transaction has to run into
    // its own limit.
    ASSERT_TRUE(SetTransportBusy());
    std::string reply;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(link_.Transact("version", reply, 1000, 0), 0);
    const ULONGLONG took = GetTickCount64() - start;
    ClearTransportBusy();
    // The wait for the flag lasts about 5 s although the receive timeout is 1000 ms: the two are
    // counted separately.
    EXPECT_GE(took, 5000u);
    EXPECT_LT(took, 5600u);
    EXPECT_EQ(link_.GetErrorCode(), err::kOpenBusy);
    EXPECT_EQ(link_.GetErrorText(), "FAILED Transact: Busy");
    EXPECT_EQ(instrument_.CommandsReceived(), 0u);
}

TEST_F(BluetoothTest, NegativeBusyWaitPollsAtOnce) {
    ASSERT_EQ(link_.OpenPort("Dize-4711"), 1);
    // Taken as an unsigned number of milliseconds, -1 would be the longest wait there is. The
    // bound below demands a poll without a pause, and the log must hold just the command and one
    // poll.
    instrument_.Arm(sim::Fault::Matching("Meas").Reply("Meas 0x5 -1 0"));
    std::string reply;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(link_.Transact("Meas", reply, 2000, 0), 1) << link_.GetErrorText();
    EXPECT_LT(GetTickCount64() - start, 1000u);
    const auto texts = instrument_.Log().Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Meas DONE?");
}

TEST_F(BluetoothTest, HangUpEndsTheReceiveAtOnce) {
    ASSERT_EQ(link_.OpenPort("Dize-4711"), 1);
    instrument_.Arm(sim::Fault::Next().Drop(3));
    std::string reply;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(link_.Transact("version", reply, 4000, 0), 0);
    // Well under the 4000 ms receive timeout, so the hang-up itself must have ended the read; the
    // code then says reset, not timeout.
    EXPECT_LT(GetTickCount64() - start, 1500u);
    EXPECT_EQ(link_.GetErrorCode(), WSAECONNRESET);
}

TEST_F(BluetoothTest, ListsNamesByPrefixOnce) {
    // Only Dize-1 and Dize-3 remain, in search order: dize-2 differs in case, which matters here
    // though not in OpenPort, the second Dize-1 repeats a name under another address, and the rest
    // lack the prefix.
    fakes_.paired = {{L"Dize-1", 1}, {L"dize-2", 2}, {L"Dize-1", 3}, {L"", 4}, {L"Other", 5}, {L"Dize-3", 6}};
    ASSERT_EQ(link_.ListBluetoothDevices("Dize"), 2);
    EXPECT_EQ(link_.GetBluetoothDeviceName(0), "Dize-1");
    EXPECT_EQ(link_.GetBluetoothDeviceName(1), "Dize-3");
    // An index outside the list, negative included, gives an empty name.
    EXPECT_EQ(link_.GetBluetoothDeviceName(2), "");
    EXPECT_EQ(link_.GetBluetoothDeviceName(-1), "");
    EXPECT_EQ(fakes_.searchCloses, 1);
}

TEST_F(BluetoothTest, OversizedWritesAreRefused) {
    ASSERT_EQ(link_.OpenPort("Dize-4711"), 1);
    // The longest payload accepted; one byte more is refused.
    const std::string largest(31994, 'x');
    EXPECT_EQ(link_.SendPacket(largest.data(), static_cast<int>(largest.size())), 1);
    const std::string tooLong(31995, 'x');
    EXPECT_EQ(link_.SendPacket(tooLong.data(), static_cast<int>(tooLong.size())), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kPacketLength);
    EXPECT_EQ(link_.GetErrorText(), "SendPacket: Payload too long");
    // The length given exceeds the 31995 bytes behind the pointer, so it has to be refused before
    // any data is read.
    EXPECT_EQ(link_.Send(tooLong.data(), 32001), 0);
    EXPECT_EQ(link_.GetErrorText(), "Send: Data too long");
    EXPECT_EQ(link_.Send("x", -1), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kPacketLength);
}

// Without the fakes: what wine's real Bluetooth calls give.
TEST(BluetoothRealCalls, NoRadioHere) {
    linktest::WinsockScope winsock;
    CBluetooth link;
    // A name fails in the search for paired devices. The form with an address skips that search
    // and so gets as far as creating the socket, which fails with a different code.
    EXPECT_EQ(link.OpenPort("Dize-4711"), 0);
    EXPECT_EQ(link.GetErrorCode(), err::kNotAuthenticated);
    EXPECT_EQ(link.OpenPort("Dize-4711 (00:1A:7D:DA:71:13)"), 0);
    EXPECT_EQ(link.GetErrorCode(), WSAEPROTONOSUPPORT);
    EXPECT_EQ(link.GetErrorText(), "FAILED OpenPort: Unable to create bluetooth socket");
    EXPECT_EQ(link.ListBluetoothDevices("Dize"), 0);
}

// The error pair is read while another thread records failures.
TEST(TransportErrors, GettersNeverSeeAHalfWrittenText) {
    CBluetooth link;
    // Different letters and lengths, so a text mixed from two writes, or cut short, equals
    // neither.
    const std::string a(200, 'a'), b(300, 'b');
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) link.SetError(i % 2 ? 1 : 2, i % 2 ? a.c_str() : b.c_str());
    });
    for (int i = 0; i < 20000; ++i) {
        const std::string text = link.GetErrorText();
        // Empty is allowed because the reader may come before the writer's first SetError.
        ASSERT_TRUE(text.empty() || text == a || text == b);
    }
    stop = true;
    writer.join();
}

}  // namespace
