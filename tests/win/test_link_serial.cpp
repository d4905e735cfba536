// The serial form of the serial and Bluetooth link, where no simulator is needed;
// its exchanges run over the simulator's pseudo-terminal in the common link tests.
#include <gtest/gtest.h>

#include "base/error_codes.h"
#include "link/bluetooth.h"
#include "support/link_fakes.h"

namespace {

TEST(SerialOpen, PortThatDoesNotExist) {
    CBluetooth link;
    EXPECT_EQ(link.OpenPort("COM249 extra words"), 0);
    EXPECT_EQ(link.GetErrorCode(), err::kSerialOpen);
    EXPECT_EQ(link.GetErrorText(), "FAILED to Open Serial Port");
    EXPECT_EQ(link.IsConnected(), 0);
}

TEST(SerialOpen, OnlyCapitalComIsAPort) {
    linktest::WinsockScope winsock;
    linktest::BluetoothFakes fakes;
    CBluetooth link;
    EXPECT_EQ(link.OpenPort("com249"), 0);
    EXPECT_EQ(fakes.searches, 1) << "looked up as a device name";
    EXPECT_EQ(link.GetErrorCode(), err::kNotAuthenticated);
    EXPECT_EQ(link.GetErrorText(), "OpenPort: Bluetooth device (com249) is not an authenticated device");
}

}  // namespace
