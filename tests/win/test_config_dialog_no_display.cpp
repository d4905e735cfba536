// Configure on a machine where no window can appear: CTest runs this program with an
// empty DISPLAY, so the driver's dialog cannot be created. A host must get a failure
// at once, with a code that says why, instead of a wait or a cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/dll_sandbox.h"

namespace {

TEST(ConfigDialogWithoutDisplay, ConfigureFailsAtOnceWithItsOwnCode) {
    ASSERT_EQ(EnvironmentText("DISPLAY"), "") << "this test needs an empty DISPLAY (see tests/CMakeLists.txt)";
    const std::string root = MakeTempFolder("nodisplay");
    const std::string data = root + "\\data";
    CreateDirectoryA(data.c_str(), nullptr);
    DllSandbox dll(root + "\\host", "[Data]\r\nPath=" + data + "\r\n");
    ASSERT_TRUE(dll.Load());
    auto configure = dll.Get<int (*)()>("Configure");
    auto errorCode = dll.Get<int (*)()>("GetLastErrorCode");
    auto errorText = dll.Get<const char* (*)()>("GetLastErrorString");
    ASSERT_TRUE(configure && errorCode && errorText);

    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(configure(), 0);
    EXPECT_LT(GetTickCount64() - start, 3000u);
    EXPECT_EQ(errorCode(), 20514);
    EXPECT_STREQ(errorText(), "FAILED: the configuration dialog cannot be shown (no display)");
    EXPECT_TRUE(dll.Unload());
}

}  // namespace
