// The progress box: opened by the first update on a thread of its own, showing what
// the working thread sets, answering Cancel without closing, owned and disabling the
// host's window while it is up, and never holding an operation up when it cannot open.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/module_state.h"
#include "control/model_profile.h"
#include "tests/support/dll_sandbox.h"
#include "tests/support/driver_boxes.h"
#include "tests/support/host_window.h"
#include "tests/support/window_shot.h"
#include "ui/cancel_dlg.h"
#include "ui/message_box.h"
#include "ui/progress_box.h"

namespace {

// Run instead of the tests when CTest starts this program with the flag and without
// DISPLAY (a wine process's own children keep the display, so CTest makes that
// process): no window can be created, so the box cannot open, and an operation's
// updates must go on at once without it. The exit code says how it went.
constexpr const wchar_t* kNoDisplayFlag = L"PROGRESS_BOX_NO_DISPLAY";

int RunWithoutDisplay() {
    hostwin::RegisterHostClass();
    if (HWND w = hostwin::CreateHostWindow(L"probe", WS_OVERLAPPEDWINDOW)) {
        DestroyWindow(w);
        fprintf(stderr, "a window could still be created: DISPLAY is set\n");
        return 2;
    }
    const DWORD start = GetTickCount();
    const int first = UpdateProgressInts(L"Sending Standards...", L"Bright Red", 1, 10, 1);
    const int value = UpdateProgressValue(5);
    const int cancelled = IsProgressCancelled();
    const int end = EndProgress();
    // The same for a box started without waiting, whose thread finds out alone.
    const int started = StartProgressInts(L"Restoring instrument data", L"Please Wait...", 0, 10, 0);
    const int set = SetProgressValue(3);
    const int later = UpdateProgressValue(4);
    const int ended = EndProgress();
    const DWORD took = GetTickCount() - start;
    if (first != 1 || value != 1 || cancelled != 0 || end != 1) {
        fprintf(stderr, "updates gave %d %d, cancelled %d, end %d; expected 1 1 0 1\n", first, value, cancelled, end);
        return 3;
    }
    if (started != 1 || set != 1 || later != 1 || ended != 1) {
        fprintf(stderr, "a box started without waiting gave %d %d %d, end %d; expected 1 1 1 1\n", started, set, later,
                ended);
        return 5;
    }
    if (took >= 2000) {
        fprintf(stderr, "the updates took %lu ms\n", static_cast<unsigned long>(took));
        return 4;
    }
    fprintf(stderr, "without a display the updates went on in %lu ms\n", static_cast<unsigned long>(took));
    return 0;
}

// Runs after every global of the driver is set up, before the first test.
class NoDisplayRun : public ::testing::Environment {
public:
    void SetUp() override {
        // Four characters are enough, since the value itself is not used. GetEnvironmentVariableW
        // returns a length, or the size needed when the value is longer, and both are nonzero; an
        // unset variable gives 0 and the normal tests run.
        wchar_t flag[4];
        if (GetEnvironmentVariableW(kNoDisplayFlag, flag, 4)) ExitProcess(RunWithoutDisplay());
    }
};

::testing::Environment* const g_noDisplayRun = ::testing::AddGlobalTestEnvironment(new NoDisplayRun);

std::wstring ItemText(HWND box, int id) { return boxes::WindowText(GetDlgItem(box, id)); }

// The position counts tenths of a percent and stays within 0 to 1000, so 45.5% reads as 455.
int BarPosition(HWND box) {
    return static_cast<int>(SendMessageW(GetDlgItem(box, progress_ids::kBar), PBM_GETPOS, 0, 0));
}

class ProgressBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_modelProfile.modelString = kModelString;
        // A new folder for each test keeps log lines of earlier tests out of the searches in Log.
        g_logPath = MakeTempFolder("progress") + "\\spectro.log";
        g_debug = 0;
        hostwin::RegisterHostClass();
    }
    void TearDown() override {
        // Comes before the hosts are destroyed, because an open box is owned by one of them and
        // keeps it disabled. It also ends a box left open by a failed ASSERT.
        StopCancelThread();
        for (HWND w : hosts_) DestroyWindow(w);
        g_debug = 0;
        g_logPath.clear();
    }
    // Reads the file afresh on each call, so a test can look before and after a step.
    static std::string Log() { return ReadWholeFile(g_logPath); }
    HWND Host(const wchar_t* title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
        HWND w = hostwin::CreateHostWindow(title, style);
        EXPECT_NE(w, nullptr) << "creating a window needs a display (DISPLAY)";
        hosts_.push_back(w);
        return w;
    }
    // The box must be on screen when the update that opened it returns.
    static HWND Box() { return boxes::FindBox(0); }

private:
    std::vector<HWND> hosts_;
};

TEST_F(ProgressBoxTest, OpensOnFirstUpdateAndShowsItsItems) {
    EXPECT_EQ(Box(), nullptr);
    // 91 of 200 is 45.5%, which the checks below expect as text and as bar position 455. Mode 0
    // leaves the value standing, so these checks do not race with a timer.
    ASSERT_EQ(UpdateProgressInts(L"Sending Standards...", L"Bright Red", 91, 200, 0), 1);
    HWND box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxes::WindowText(box), L"Zu47VE+ZUZ");
    EXPECT_NE(GetWindowThreadProcessId(box, nullptr), GetCurrentThreadId()) << "the box runs on its own thread";
    EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) << "system-modal: the box stays on top";
    EXPECT_EQ(ItemText(box, progress_ids::kTitle), L"Sending Standards...");
    EXPECT_EQ(ItemText(box, progress_ids::kText), L"Bright Red");
    EXPECT_EQ(ItemText(box, progress_ids::kPercent), L"45.5%");
    EXPECT_EQ(BarPosition(box), 455);
    // The value is kept in an item of the dialog that can be read as text, which lets the tests
    // see the raw number behind the percentage.
    EXPECT_EQ(ItemText(box, progress_ids::kHiddenValue), L"91");
    EXPECT_TRUE(boxes::ButtonShown(box, IDCANCEL));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, progress_ids::kHidden1)));

    // For a person to look at: the box as it stands now.
    EXPECT_TRUE(SaveWindowPng(box, ScreenshotFolder() + L"progress_box.png"));

    EXPECT_EQ(EndProgress(), 1);
    EXPECT_FALSE(IsWindow(box)) << "the window is gone when EndProgress returns";
    EXPECT_EQ(EndProgress(), 1) << "with no box open";
}

TEST_F(ProgressBoxTest, FreshBoxHasEmptyLinesAndNoPercentage) {
    // Each call is made with no box open and has to open one, even the plain query. The query
    // answers 0 for "not cancelled", so it is turned round to make 1 the expected result in both
    // rows.
    const struct {
        const char* name;
        int (*open)();
    } cases[] = {
        {"IsProgressCancelled", [] { return 1 - IsProgressCancelled(); }},
        {"UpdateProgressValue", [] { return UpdateProgressValue(7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.open(), 1);
        HWND box = Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ItemText(box, progress_ids::kTitle), L"");
        EXPECT_EQ(ItemText(box, progress_ids::kText), L"");
        // The text has no decimal because nothing has been calculated yet. A calculated zero reads
        // "0.0%", as the next test shows.
        EXPECT_EQ(ItemText(box, progress_ids::kPercent), L"0%") << "a total of 0 shows no percentage";
        EXPECT_EQ(BarPosition(box), 0);
        EXPECT_EQ(EndProgress(), 1);
    }
}

TEST_F(ProgressBoxTest, UpdatesChangeOnlyTheItemsGiven) {
    ASSERT_EQ(UpdateProgressInts(L"Title", L"Text", 1, 4, 0), 1);
    HWND box = Box();
    ASSERT_NE(box, nullptr);
    // Each row is applied to the same box, after the rows above it.
    const struct {
        // A null pointer or the lower-case word "null" leaves an item alone, while "Null" is
        // ordinary text and reads as 0 when given for a number. Numbers may have leading blanks, a
        // plus sign and trailing text: "  15 kg" of "+10" gives 150.0%, with the bar held at 1000.
        // A total of 0 or less leaves percentage and bar as they were, so 3 of 0 still shows
        // 150.0%. A value of -7 of 8 gives -87.5%, with the bar held at 0.
        const wchar_t *title, *text, *value, *total, *mode;
        const wchar_t *wantTitle, *wantText, *wantValue, *wantPercent;
        int wantBar;
    } steps[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, L"Title", L"Text", L"1", L"25.0%", 250},
        {L"null", L"null", L"null", L"null", L"null", L"Title", L"Text", L"1", L"25.0%", 250},
        {L"Null", nullptr, L"Null", nullptr, nullptr, L"Null", L"Text", L"0", L"0.0%", 0},
        {nullptr, L"Dark Blue", L"  15 kg", L"+10", nullptr, L"Null", L"Dark Blue", L"15", L"150.0%", 1000},
        {nullptr, nullptr, L"3", L"0", nullptr, L"Null", L"Dark Blue", L"3", L"150.0%", 1000},
        {nullptr, nullptr, L"5", L"-2", nullptr, L"Null", L"Dark Blue", L"5", L"150.0%", 1000},
        {nullptr, nullptr, L"-7", L"8", nullptr, L"Null", L"Dark Blue", L"-7", L"-87.5%", 0},
        {L"", L"", L"x", L"", nullptr, L"", L"", L"0", L"-87.5%", 0},
    };
    int row = 0;
    for (const auto& s : steps) {
        // Names the row in a failure message, counted from 0.
        SCOPED_TRACE(row++);
        EXPECT_EQ(UpdateProgress(nullptr, s.title, s.text, s.value, s.total, s.mode), 1);
        EXPECT_EQ(ItemText(box, progress_ids::kTitle), s.wantTitle);
        EXPECT_EQ(ItemText(box, progress_ids::kText), s.wantText);
        EXPECT_EQ(ItemText(box, progress_ids::kHiddenValue), s.wantValue);
        EXPECT_EQ(ItemText(box, progress_ids::kPercent), s.wantPercent);
        EXPECT_EQ(BarPosition(box), s.wantBar);
    }
    // In this form -1 stands for "leave as it is", which is why the value below still reads 0 and
    // not -1.
    EXPECT_EQ(UpdateProgressInts(nullptr, L"Only the text", -1, -1, -1), 1);
    EXPECT_EQ(ItemText(box, progress_ids::kTitle), L"");
    EXPECT_EQ(ItemText(box, progress_ids::kText), L"Only the text");
    EXPECT_EQ(ItemText(box, progress_ids::kHiddenValue), L"0");
    EXPECT_EQ(EndProgress(), 1);
}

// Mode 1 makes the box add one to the value every 100 ms without further calls. From 0 with a
// total of 5 it reaches 100.0% after five ticks and must then stay there.
TEST_F(ProgressBoxTest, TimedModeCountsUpToTheTotalAndStops) {
    ASSERT_EQ(UpdateProgressInts(L"Clearing", L"", 0, 5, 1), 1);
    HWND box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(boxes::WaitUntil([&] { return ItemText(box, progress_ids::kPercent) == L"100.0%"; }))
        << "5 ticks of 100 ms: " << ItemText(box, progress_ids::kPercent).c_str();
    // A few more ticks change nothing.
    boxes::WaitUntil([] { return false; }, 350);
    // The pause above spans about three more ticks, so counting past the total would show here as
    // 6 or more.
    EXPECT_EQ(ItemText(box, progress_ids::kHiddenValue), L"5");
    EXPECT_EQ(BarPosition(box), 1000);

    // A value set above the total comes down to it at the next tick.
    EXPECT_EQ(UpdateProgressInts(nullptr, nullptr, 15, 10, -1), 1);
    // The update passed -1 as mode, so the box is still in timed mode and has a tick that can
    // bring 15 down to 10.
    EXPECT_TRUE(boxes::WaitUntil([&] { return ItemText(box, progress_ids::kHiddenValue) == L"10"; }));
    EXPECT_EQ(ItemText(box, progress_ids::kPercent), L"100.0%");
    EXPECT_EQ(EndProgress(), 1);
}

TEST_F(ProgressBoxTest, CancelRaisesTheFlagAndTheNextBoxStartsAfresh) {
    ASSERT_EQ(UpdateProgressInts(L"Sending Standards...", L"Bright Red", 1, 10, 1), 1);
    HWND box = Box();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(boxes::Press(box, IDCANCEL));
    // The button is handled on the box's thread, so the flag may rise a moment after Press
    // returns.
    EXPECT_TRUE(boxes::WaitUntil([] { return IsProgressCancelled() == 1; }));
    EXPECT_EQ(Log().find("User Abort"), std::string::npos) << "only with Debug on";
    // Switched on only after the log was found without the entry. The "User Abort" found further
    // down was therefore written after this point, not at the moment of the press.
    g_debug = 1;
    EXPECT_TRUE(IsWindowVisible(box)) << "Cancel does not close the box";
    // The count began at 1, so reaching 3 takes two ticks.
    EXPECT_TRUE(boxes::WaitUntil([&] { return ItemText(box, progress_ids::kHiddenValue) == L"3"; }))
        << "and it keeps counting";
    // From the cancel on, updates return 0 to tell the working thread to stop, though they are
    // still applied to the box.
    EXPECT_EQ(UpdateProgressValue(4), 0);
    EXPECT_EQ(UpdateProgressInts(L"Renamed", nullptr, -1, -1, -1), 0) << "the flag stays set";
    // Reports the cancel one last time and clears it. The second EndProgress below returns 1
    // because no box and no cancel are left.
    EXPECT_EQ(EndProgress(), 0);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_NE(Log().find("User Abort"), std::string::npos);
    EXPECT_EQ(EndProgress(), 1);

    EXPECT_EQ(UpdateProgressInts(L"Next operation", nullptr, 0, 10, 0), 1);
    HWND next = Box();
    ASSERT_NE(next, nullptr);
    // A cancel left over from the previous box would end the next operation before it began.
    EXPECT_EQ(IsProgressCancelled(), 0);
    // Opening a box while one is open closes the old one first.
    ASSERT_EQ(StartCancelThread(kProgressTemplate, nullptr), 1);
    EXPECT_FALSE(IsWindow(next));
    EXPECT_NE(Box(), nullptr);
    EXPECT_EQ(EndProgress(), 1);
    EXPECT_EQ(Box(), nullptr);
}

// An operation that goes on while its box comes up: the box shows what was set in the
// meantime, and a value set without a message shows at the box's next tick.
TEST_F(ProgressBoxTest, BoxStartedWithoutWaitingShowsWhatWasSetMeanwhile) {
    ASSERT_EQ(StartProgressInts(L"Restoring instrument data", L"Please Wait...", 0, 8, 0), 1);
    EXPECT_EQ(UpdateProgressInts(nullptr, L"Second line", -1, -1, -1), 1);
    EXPECT_EQ(SetProgressValue(2), 1);
    HWND box = boxes::FindBox(5000);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(boxes::WaitUntil([&] {
        return ItemText(box, progress_ids::kText) == L"Second line" && ItemText(box, progress_ids::kPercent) == L"25.0%";
    })) << ItemText(box, progress_ids::kPercent).c_str();
    EXPECT_EQ(ItemText(box, progress_ids::kTitle), L"Restoring instrument data");

    EXPECT_EQ(SetProgressValue(6), 1);
    EXPECT_TRUE(boxes::WaitUntil([&] { return ItemText(box, progress_ids::kHiddenValue) == L"6"; }));
    EXPECT_EQ(ItemText(box, progress_ids::kPercent), L"75.0%");
    EXPECT_EQ(BarPosition(box), 750);

    ASSERT_TRUE(boxes::Press(box, IDCANCEL));
    EXPECT_TRUE(boxes::WaitUntil([] { return SetProgressValue(7) == 0; }));
    EXPECT_EQ(EndProgress(), 0);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(SetProgressValue(1), 1) << "with no box there is no cancel";
    EXPECT_EQ(Box(), nullptr) << "and none opens";
}

TEST_F(ProgressBoxTest, OwnerIsTheNamedVisibleWindowOrTheTopWindow) {
    Host(L"Host main window");
    Host(L"Host palette");
    // Created without WS_VISIBLE. It serves below as a valid window handle that must still be
    // refused as owner.
    HWND hidden = Host(L"Host hidden window", WS_OVERLAPPEDWINDOW);
    HWND top = FindProcessTopWindow();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top, hidden);
    HWND other = nullptr;
    // Walks the desktop's windows from the top down and takes the first visible host window that
    // is not the current top one. Either of the two hosts may be in front, so neither can be
    // assumed to be the other.
    for (HWND w = GetTopWindow(nullptr); w && !other; w = GetWindow(w, GW_HWNDNEXT))
        if (w != top && IsWindowVisible(w) && boxes::ClassOf(w) == hostwin::kClass) other = w;
    ASSERT_NE(other, nullptr);

    // These strings must stay alive as long as the table below, which holds only pointers into
    // them.
    const std::wstring otherText = IntToWideString(static_cast<int>(reinterpret_cast<intptr_t>(other)));
    const std::wstring hiddenText = IntToWideString(static_cast<int>(reinterpret_cast<intptr_t>(hidden)));
    // A null expectation is the process's top window as it stands at that call: a box
    // that closes hands activation back to its owner, which may change the window order.
    const struct {
        const wchar_t* ownerText;
        HWND want;
    } cases[] = {
        {nullptr, nullptr}, {L"", nullptr}, {L"null", nullptr}, {L"12345", nullptr},
        {hiddenText.c_str(), nullptr}, {otherText.c_str(), other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownerText ? c.ownerText : L"(null)");
        // Resolved on every pass and before the box opens, so the answer belongs to the window
        // order that the coming call meets.
        HWND want = c.want ? c.want : FindProcessTopWindow();
        ASSERT_NE(want, hidden);
        ASSERT_EQ(UpdateProgress(c.ownerText, L"Owned", nullptr, nullptr, nullptr, nullptr), 1);
        HWND box = Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(GetWindow(box, GW_OWNER), want);
        // A window that is disabled here and not enabled again at the close would leave the host
        // application unusable after the operation.
        EXPECT_FALSE(IsWindowEnabled(want)) << "the owner takes no input while the box is up";
        EXPECT_EQ(EndProgress(), 1);
        EXPECT_TRUE(IsWindowEnabled(want)) << "and is enabled again when the box has closed";
    }
}

// A host whose window thread waits, without pumping, for the operation that opens the
// box: the box comes up and closes at once, without that window as its owner.
TEST_F(ProgressBoxTest, WindowWhoseThreadWaitsNeitherOwnsNorHoldsUpTheBox) {
    hostwin::ThreadHostWindow waiting(L"Waiting host", false);
    ASSERT_NE(waiting.Window(), nullptr) << "creating a window needs a display (DISPLAY)";
    const DWORD start = GetTickCount();
    ASSERT_EQ(UpdateProgressInts(L"Sending Standards...", L"Bright Red", 1, 10, 0), 1);
    HWND box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(waiting.Window()));
    EXPECT_EQ(EndProgress(), 1);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_LT(GetTickCount() - start, 3000u) << "the box waited for the host's window thread";
}

TEST_F(ProgressBoxTest, BoxThatCannotOpenLetsTheOperationGoOn) {
    const DWORD start = GetTickCount();
    // The failure is remembered: the update that follows returns 1 without opening a box of its
    // own, so an operation does not try again with each step.
    EXPECT_EQ(StartCancelThread(4321, nullptr), 0) << "no such template: the dialog cannot be created";
    EXPECT_EQ(UpdateProgressInts(L"Sending Standards...", nullptr, 1, 10, 0), 1);
    EXPECT_EQ(IsProgressCancelled(), 0);
    EXPECT_EQ(Box(), nullptr);
    // Ends the failed operation and clears that memory, which is what lets the update further down
    // open a box again.
    EXPECT_EQ(EndProgress(), 1);
    EXPECT_LT(GetTickCount() - start, 2000u) << "nothing waited for a box that could not come";
    // The caller sees only normal results, so the log is where the failure can be noticed.
    EXPECT_NE(Log().find("Progress box could not open"), std::string::npos);

    EXPECT_EQ(UpdateProgressInts(L"Next operation", nullptr, 0, 10, 0), 1);
    EXPECT_NE(Box(), nullptr) << "the next operation's box opens";
    EXPECT_EQ(EndProgress(), 1);
}

}  // namespace
