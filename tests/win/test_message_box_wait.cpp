// The wait box of guided calibration: a system-modal box on a thread of its own with
// only Cancel shown, found on the display and answered like any other window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "control/model_profile.h"
#include "base/module_state.h"
#include "tests/support/driver_boxes.h"
#include "tests/support/host_window.h"
#include "ui/message_box.h"

namespace {

const std::wstring kPrompt = L"Measure the Black Trap.";

class WaitBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_modelProfile.modelString = kModelString;
        g_messageBoxes = 1;
        hostwin::RegisterHostClass();
    }
    // The box is closed before the host because the host may own it. The close also covers tests
    // that end with a box still open, whether by design or after a failed ASSERT.
    void TearDown() override {
        CloseWaitMessageBox();
        if (host_) DestroyWindow(host_);
        g_messageBoxes = 1;
    }
    // Remembers a single window, so a test may call this only once; the handle of an earlier host
    // would be lost to TearDown.
    HWND Host(const wchar_t* title) {
        host_ = hostwin::CreateHostWindow(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        EXPECT_NE(host_, nullptr) << "creating a window needs a display (DISPLAY)";
        return host_;
    }

private:
    HWND host_ = nullptr;
};

TEST_F(WaitBoxTest, ShowsOnlyCancelAndClosesOnRequest) {
    HWND host = Host(L"Host application");
    ShowWaitMessageBox(kPrompt, MB_OKCANCEL);
    // A wait of 0 gives the box no time to turn up late, so it must already be there.
    HWND box = boxes::FindBox(0);
    ASSERT_NE(box, nullptr) << "the box is on screen when ShowWaitMessageBox returns";
    EXPECT_EQ(boxes::BoxText(box), kPrompt);
    // The OK button exists because the type is MB_OKCANCEL, but it is hidden. Both checks are
    // needed to tell a hidden button from a missing one.
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
    EXPECT_FALSE(boxes::ButtonShown(box, IDOK));
    EXPECT_TRUE(boxes::ButtonShown(box, IDCANCEL));
    EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(box, GW_OWNER), host);
    EXPECT_NE(GetWindowThreadProcessId(box, nullptr), GetCurrentThreadId()) << "the box runs on its own thread";
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);

    CloseWaitMessageBox();
    EXPECT_FALSE(IsWindow(box)) << "the window is gone when CloseWaitMessageBox returns";
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);
    EXPECT_EQ(boxes::FindBox(0), nullptr);
    // Closing with no box open must be harmless and must not leave a cancel behind.
    CloseWaitMessageBox();
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);
}

TEST_F(WaitBoxTest, UserCancelReadsAsCancelledUntilTheBoxIsClosed) {
    ShowWaitMessageBox(kPrompt, MB_OKCANCEL);
    HWND box = boxes::FindBox(0);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(boxes::Press(box, IDCANCEL));
    // The press is handled on the box's thread, so both the flag and the disappearance of the
    // window are polled rather than expected at once.
    EXPECT_TRUE(boxes::WaitUntil([] { return WaitMessageBoxCancelled() == 1; }));
    EXPECT_TRUE(boxes::WaitUntil([box] { return !IsWindow(box); }));
    // The cancel outlives the window, so a caller that polls late still sees it. Only the close
    // below clears it.
    EXPECT_EQ(WaitMessageBoxCancelled(), 1);

    CloseWaitMessageBox();
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);
}

// The close sends the box a Cancel of its own; that must never read as the user's.
TEST_F(WaitBoxTest, ClosesByTheDriverNeverReadAsTheUsersCancel) {
    // Repeated so that a cancel left over from one round, or one that arrives late from the box's
    // thread, has further rounds in which to show up.
    for (int i = 0; i < 5; ++i) {
        ShowWaitMessageBox(kPrompt, MB_OKCANCEL);
        ASSERT_NE(boxes::FindBox(0), nullptr) << i;
        CloseWaitMessageBox();
        ASSERT_EQ(WaitMessageBoxCancelled(), 0) << i;
    }
}

TEST_F(WaitBoxTest, AnotherWindowWithTheModelAsTitleIsNotTakenForTheBox) {
    // The title equals the box's caption, so a search by caption alone could pick this window.
    HWND lookalike = Host(L"Zu47VE+ZUZ");
    ASSERT_NE(lookalike, nullptr);
    ShowWaitMessageBox(kPrompt, MB_OKCANCEL);
    HWND box = boxes::FindBox(0);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box, lookalike);
    // Shows that the OK button was hidden on the real box and not looked for on the lookalike.
    EXPECT_FALSE(boxes::ButtonShown(box, IDOK));
    CloseWaitMessageBox();
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(IsWindow(lookalike));
}

TEST_F(WaitBoxTest, ShowingASecondBoxEndsTheFirst) {
    ShowWaitMessageBox(L"first", MB_OKCANCEL);
    HWND first = boxes::FindBox(0);
    ASSERT_NE(first, nullptr);
    ShowWaitMessageBox(L"second", MB_OKCANCEL);
    // The first box must be gone by the time the second call returns, so two wait boxes are never
    // up together here.
    EXPECT_FALSE(IsWindow(first));
    HWND second = boxes::FindBox(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(boxes::BoxText(second), L"second");
    // Replacing the first box closes it from the driver's side, which must not count as a cancel
    // of the second.
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);
}

// The switch only governs the failed connect's box: a guided calibration in app-local
// mode still waits behind its box.
TEST_F(WaitBoxTest, SwitchLeavesTheWaitBox) {
    g_messageBoxes = 0;
    ShowWaitMessageBox(kPrompt, MB_OKCANCEL);
    EXPECT_NE(boxes::FindBox(0), nullptr);
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);
    CloseWaitMessageBox();
    EXPECT_EQ(WaitMessageBoxCancelled(), 0);
}

}  // namespace
