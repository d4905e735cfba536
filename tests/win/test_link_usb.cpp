// The two USB links over named pipes standing in for device paths: the device search,
// the open with its controls or WinUSB calls, and their failures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/error_codes.h"
#include "base/log.h"
#include "link/bcp_frame.h"
#include "link/usbq.h"
#include "link/usbw.h"
#include "sim/core/instrument.h"
#include "support/link_fakes.h"
#include "support/link_servers.h"

namespace {

using linktest::PipeSimServer;

// Runs both USB link classes against simulated instruments, with no hardware attached. A generated
// pipe name carries the USB ids that the device search looks for, a pipe server answers on that
// name, and the fake device list offers it to the search. The fakes stand in for the WinUSB or
// driver calls, record some of them and fail on request, so that return value, error code and
// error text can be checked together. Names combine the process id with a counter, which keeps
// repeated calls and parallel test processes apart. A path has to be listed before OpenPort is
// called.
std::wstring PipePath(const wchar_t* ids) {
    static int counter = 0;
    wchar_t name[160];
    std::swprintf(name, 160, L"\\\\.\\pipe\\usb#%ls#t%lu-%d", ids, GetCurrentProcessId(), ++counter);
    return name;
}

// ---- WinUSB ----

class UsbwTest : public ::testing::Test {
protected:
    // Members are built in declaration order, whatever the order here: path_ has its value before
    // server_ is given it, and devices_ exists before fakes_. On the way out link_ goes first,
    // while fakes and server are still there.
    UsbwTest() : server_(instrument_, path_, PipeSimServer::Mode::kDuplex), fakes_(devices_) {
        devices_.paths.push_back(path_);
    }
    sim::Instrument instrument_;
    std::wstring path_ = PipePath(L"vid_7a55&pid_0131");
    PipeSimServer server_;
    linktest::FakeUsbDevices devices_;
    linktest::WinUsbFakes fakes_;
    USBW link_;
};

TEST_F(UsbwTest, SpecificationForms) {
    // Hex digits match in either case and leading zeros may be left out, so "131" equals 0131, and
    // the vendor id may be missing altogether. An empty or non-hex specification finds nothing
    // rather than the first device.
    const struct {
        const char* spec;
        int opens;
    } cases[] = {{"7a55:0131:Zu47VE+ZUZ", 1}, {"7A55:131", 1}, {"131", 1}, {"7a55:0132", 0}, {"", 0}, {"zz", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(link_.OpenPort(c.spec), c.opens);
        if (!c.opens) {
            EXPECT_EQ(link_.GetErrorCode(), err::kUsbDeviceNotFound);
            EXPECT_EQ(link_.GetErrorText(), "FAILED OpenPort: USB Device not found");
        }
        link_.ClosePort();
    }
}

TEST_F(UsbwTest, OnlyTheFirstMatchingDeviceIsTried) {
    // The unserved path goes to the front of the list. The served one behind it would open, so a
    // result of 0 shows that the search stops at its first match.
    devices_.paths.insert(devices_.paths.begin(), PipePath(L"vid_7a55&pid_0131"));  // nobody serves it
    EXPECT_EQ(link_.OpenPort("7a55:0131"), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kUsbDeviceNotFound);
}

TEST_F(UsbwTest, OpenSetsTheShortPacketPolicy) {
    ASSERT_EQ(link_.OpenPort("7a55:0131"), 1);
    // Exactly one policy is set, on pipe 0x01, whose clear top bit marks an OUT endpoint in USB
    // addressing. The value is a single byte, hence the length of 1.
    ASSERT_EQ(fakes_.policies.size(), 1u);
    EXPECT_EQ(fakes_.policies[0].pipe, 0x01);
    EXPECT_EQ(fakes_.policies[0].type, static_cast<ULONG>(SHORT_PACKET_TERMINATE));
    EXPECT_EQ(fakes_.policies[0].length, 1u);
    EXPECT_EQ(fakes_.policies[0].value, 1);
}

TEST_F(UsbwTest, OpenFailuresCloseTheLinkAgain) {
    fakes_.initializeError = ERROR_GEN_FAILURE;
    EXPECT_EQ(link_.OpenPort("7a55:0131"), 0);
    EXPECT_EQ(link_.GetErrorCode(), ERROR_GEN_FAILURE);
    EXPECT_EQ(link_.GetErrorText(), "FAILED OpenPort: could not initialize");
    EXPECT_EQ(link_.IsConnected(), 0);

    // The first fault has to be cleared, or the second open would never get as far as the policy
    // call.
    fakes_.initializeError = 0;
    fakes_.policyError = ERROR_INVALID_PARAMETER;
    EXPECT_EQ(link_.OpenPort("7a55:0131"), 0);
    EXPECT_EQ(link_.GetErrorCode(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(link_.GetErrorText(), "FAILED OpenPort: could not set short packet policy");
    EXPECT_EQ(link_.IsConnected(), 0);
    // One free over both attempts: the failed initialization had no handle to release, while the
    // failed policy call came after a successful initialization and must give its handle back.
    EXPECT_EQ(fakes_.frees, 1);
}

TEST_F(UsbwTest, SendDiscardsWhatTheInstrumentLeftUnread) {
    ASSERT_EQ(link_.OpenPort("7a55:0131"), 1);
    // This packet arrives before any command is sent. If Send did not empty the pipe first,
    // Transact would take "stale 0x0" for the answer to "version".
    server_.SendUnsolicited(bcp::BuildPacket("stale 0x0", 9));
    // Gives the server's packet time to reach the pipe, so that the drain really has something to
    // discard.
    Sleep(100);
    std::string reply;
    ASSERT_EQ(link_.Transact("version", reply, 2000, 0), 1) << link_.GetErrorText();
    EXPECT_EQ(reply.compare(0, 11, "version 0x0"), 0) << reply;
    ASSERT_EQ(link_.Send("x", 1), 1);
    // Success is told by the return value alone. The drain reads until it times out, so a Send
    // that returned 1 still leaves a time-out code.
    EXPECT_EQ(link_.GetErrorCode(), err::kRecvTimeout) << "the drain's time-out stays behind";
}

TEST_F(UsbwTest, TransferFailures) {
    ASSERT_EQ(link_.OpenPort("7a55:0131"), 1);
    fakes_.shortWrite = true;
    // A short write that succeeds sets no code of its own: what the thread's last code
    // holds then (the drain's aborted read) is no reason for it.
    EXPECT_EQ(link_.SendPacket("version", 0), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kSendWriteFile) << "a short write without a system code";
    EXPECT_EQ(link_.GetErrorText(), "FAILED Send: bulk transfer");
    fakes_.shortWrite = false;

    fakes_.readStartError = ERROR_GEN_FAILURE;
    std::string data;
    EXPECT_EQ(link_.Receive(data, 100), 0);
    EXPECT_EQ(link_.GetErrorCode(), ERROR_GEN_FAILURE);
    EXPECT_EQ(link_.GetErrorText(), "Receive: Failed ReadPipe");
    fakes_.readStartError = 0;

    const int aborts = fakes_.aborts;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(link_.Receive(data, 0), 0);
    EXPECT_LT(GetTickCount64() - start, 1000u);
    EXPECT_EQ(link_.GetErrorCode(), err::kRecvTimeout);
    EXPECT_EQ(fakes_.aborts, aborts + 1);
}

// No fakes are installed here, so the search runs on the machine's real devices; the test expects
// that none with these ids is attached.
TEST(UsbwRealCalls, NoDeviceHere) {
    USBW link;
    EXPECT_EQ(link.OpenPort("7a55:0131"), 0);
    EXPECT_EQ(link.GetErrorCode(), err::kUsbDeviceNotFound);
}

// ---- kernel driver ----

class UsbqTest : public ::testing::Test {
protected:
    UsbqTest() : fakes_(devices_) {}
    // Closes the link in the destructor body, before any member is destroyed, so the servers and
    // fakes still exist at that point.
    ~UsbqTest() override { link_.ClosePort(); }

    // A simulated instrument on a device path of its own.
    sim::Instrument& AddDevice(const char* model = nullptr, int instances = 4) {
        // Held by pointer so that the returned reference stays valid when the vector grows with
        // the next device.
        instruments_.push_back(std::make_unique<sim::Instrument>());
        sim::Instrument& instrument = *instruments_.back();
        if (model != nullptr) instrument.Modify([&](sim::InstrumentState& s) { s.identity.model = model; });
        const std::wstring path = PipePath(L"VID_7A55&PID_0131");
        servers_.push_back(std::make_unique<PipeSimServer>(instrument, path, PipeSimServer::Mode::kSplit, instances));
        // The order of AddDevice calls is the order in which the search meets the devices.
        devices_.paths.push_back(path);
        return instrument;
    }

    // Declared before the servers, which are built on these instruments; destruction runs in
    // reverse, so each server is gone before its instrument.
    std::vector<std::unique_ptr<sim::Instrument>> instruments_;
    std::vector<std::unique_ptr<PipeSimServer>> servers_;
    linktest::FakeUsbDevices devices_;
    linktest::UsbqFakes fakes_;
    USBQ link_;
};

TEST_F(UsbqTest, OpenConfiguresAndBindsBothHandles) {
    AddDevice();
    ASSERT_EQ(link_.OpenPort("7a55:0131"), 1) << link_.GetErrorText();
    const auto controls = fakes_.Controls();
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].code, 0x80942024u);
    // All 260 bytes are compared, so the size and the zero bytes count too. Bytes 8 and 9 hold
    // 0xE8 0x03, which is 0x03E8 or 1000 with the low byte first.
    std::string config(260, '\0');
    config[2] = 1;
    config[8] = static_cast<char>(0xE8);
    config[9] = 0x03;
    EXPECT_EQ(controls[0].input, config);
    EXPECT_EQ(controls[1].code, 0x80942078u);
    // The read handle is bound before the write handle. In USB endpoint addresses the top bit
    // means IN, so 0x82 is an input and 0x01 an output.
    EXPECT_EQ(controls[1].input, std::string(1, '\x82'));
    EXPECT_EQ(controls[2].code, 0x80942078u);
    EXPECT_EQ(controls[2].input, std::string(1, '\x01'));
    std::string reply;
    ASSERT_EQ(link_.Transact("version", reply, 2000, 0), 1) << link_.GetErrorText();
}

TEST_F(UsbqTest, ModelIsCheckedDeviceByDevice) {
    sim::Instrument& other = AddDevice("OTHER-1");
    AddDevice();
    ASSERT_EQ(link_.OpenPort("7a55:0131:zu47ve+zuz"), 1) << link_.GetErrorText();
    // The first device was asked for its version only, then passed over for the next one. The
    // model in the specification is lower case, so the comparison ignores case.
    EXPECT_EQ(other.Log().Texts(), std::vector<std::string>{"Version"});
    EXPECT_EQ(link_.GetErrorCode(), err::kRecvTimeout) << "left by the second open's drain";

    link_.ClosePort();
    // Drops the matching device. With only OTHER-1 left the open fails, and the error names the
    // model that was found.
    devices_.paths.pop_back();
    EXPECT_EQ(link_.OpenPort("7a55:0131:zu47ve+zuz"), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kWrongModel);
    EXPECT_EQ(link_.GetErrorText(), "Incorrect Instrument Model: OTHER-1");
    EXPECT_EQ(link_.IsConnected(), 0);
}

TEST_F(UsbqTest, DriverCodesAreMappedAndNamed) {
    AddDevice();
    // A code of 0 means the open must succeed, as it does when the device is already configured.
    // Other driver codes are passed on or replaced: ERROR_FILE_NOT_FOUND from the write binding
    // comes out as 0xFFFFFFFC, which is -4 as a signed int.
    const struct {
        const char* name;
        DWORD config, bindRead, bindWrite;
        unsigned code;
        std::string text;
    } cases[] = {
        {"already configured", 0xE0001005, 0, 0, 0, ""},
        {"bus driver range", 0xE0000005, 0, 0, 0xE1000002, "USB Host Controller Error"},
        {"not configured", 0xE0001006, 0, 0, 0xE0001006, "USB device is not configured"},
        {"pipe already bound", 0, 0xE0001008, 0, 0xE0001021, "USB device has been opened by a different process"},
        {"file not found", 0, 0, ERROR_FILE_NOT_FOUND, 0xFFFFFFFC, "OS ERROR CODE 0xFFFFFFFC "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are set on every turn, so that no failure from the previous case carries over.
        fakes_.configError = c.config;
        fakes_.bindReadError = c.bindRead;
        fakes_.bindWriteError = c.bindWrite;
        const int opened = link_.OpenPort("7a55:0131");
        EXPECT_EQ(opened, c.code == 0 ? 1 : 0);
        if (c.code != 0) {
            EXPECT_EQ(static_cast<unsigned>(link_.GetErrorCode()), c.code);
            EXPECT_EQ(link_.GetErrorText(), c.text);
            EXPECT_EQ(link_.IsConnected(), 0);
        }
        link_.ClosePort();
    }
    EXPECT_FALSE(UsbqErrorText(-4).empty());
}

TEST_F(UsbqTest, DevicesThatCannotBeOpened) {
    EXPECT_EQ(link_.OpenPort("7a55:0131"), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kUsbDeviceNotFound);
    EXPECT_EQ(link_.GetErrorText(), "USB Device not found");

    devices_.paths.push_back(PipePath(L"vid_7a55&pid_0131"));  // nobody serves it
    EXPECT_EQ(link_.OpenPort("0131"), 0);
    EXPECT_EQ(link_.GetErrorText(), "USB Device not found");

    // Without this the unserved path would still be first in the list.
    devices_.paths.clear();
    // The link opens the device twice, for reading and then for writing. A single pipe instance is
    // used up by the first open, so the failure belongs to the second and has its own code and
    // text.
    AddDevice(nullptr, 1);  // the second open finds no free pipe
    EXPECT_EQ(link_.OpenPort("0131"), 0);
    EXPECT_EQ(static_cast<unsigned>(link_.GetErrorCode()), 0xE1000001u);
    EXPECT_EQ(link_.GetErrorText(), "FAILED to open the USB device for writing");
}

TEST_F(UsbqTest, DataPendingAtOpenIsIgnored) {
    AddDevice();
    // Sent before the open, so the packet is already waiting when the link first reads.
    servers_.back()->SendUnsolicited(bcp::BuildPacket("junk 0x0", 8));
    ASSERT_EQ(link_.OpenPort("7a55:0131"), 1);
    // The packet's length field starts with a zero byte: the text ends after 0x7E,
    // so no zero byte reaches the log.
    EXPECT_EQ(LastReplyText(), "Ignore pending data - \x7E") << LastReplyText();
    EXPECT_EQ(link_.GetErrorCode(), err::kRecvTimeout);
    std::string reply;
    ASSERT_EQ(link_.Transact("version", reply, 2000, 0), 1);
    EXPECT_EQ(reply.compare(0, 11, "version 0x0"), 0) << reply;
}

TEST_F(UsbqTest, OversizedPayloadIsRefused) {
    AddDevice();
    ASSERT_EQ(link_.OpenPort("7a55:0131"), 1);
    // The link is open, so the refusal can only come from the length.
    const std::string tooLong(31995, 'x');
    EXPECT_EQ(link_.SendPacket(tooLong.data(), static_cast<int>(tooLong.size())), 0);
    EXPECT_EQ(link_.GetErrorCode(), err::kPacketLength);
    EXPECT_EQ(link_.GetErrorText(), "SendPacket: Payload too long");
}

TEST(UsbqRealCalls, NoDeviceHere) {
    USBQ link;
    EXPECT_EQ(link.OpenPort("7a55:0131"), 0);
    EXPECT_EQ(link.GetErrorCode(), err::kUsbDeviceNotFound);
}

}  // namespace
