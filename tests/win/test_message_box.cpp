// The driver's message boxes as a person meets them: real windows under the display,
// found by class and caption, read and answered from a second thread while the box
// blocks the caller.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/model_profile.h"
#include "base/language.h"
#include "base/module_state.h"
#include "tests/support/dll_sandbox.h"
#include "tests/support/driver_boxes.h"
#include "tests/support/host_window.h"
#include "ui/message_box.h"

namespace {

// A box the driver shows must be up and answered within this, whatever the host's
// other threads do.
constexpr DWORD kPromptMs = 3000;

// Filled by Person's thread and read only after that thread is joined, so the fields need no lock.
// The defaults describe a box that never appeared, which is why tests check found before they
// trust the rest.
struct SeenBox {
    bool found = false;
    std::wstring text;
    HWND owner = nullptr;
    bool topmost = false;
    bool ok = false;
    bool cancel = false;
    bool pressed = false;
};

// Waits for the next box with the caption, notes what it shows and presses a
// button; a box it cannot answer is closed so the caller never hangs.
class Person {
public:
    // The lambda copies button and caption because the caption argument may be a temporary that is
    // gone once the constructor returns, while the thread goes on using it.
    Person(int button, const std::wstring& caption = boxes::kCaption)
        : thread_([this, button, caption] {
              // The difference of two unsigned tick counts stays right when the counter wraps, so
              // the search ends after about ten seconds either way.
              const DWORD start = GetTickCount();
              HWND box = nullptr;
              while (!box && !stop_ && GetTickCount() - start < 10000) box = boxes::FindBox(50, caption);
              if (!box) return;
              seen_.found = true;
              // Everything is read before the button is pressed, because the answer destroys the
              // box and its handle with it.
              seen_.text = boxes::BoxText(box);
              seen_.owner = GetWindow(box, GW_OWNER);
              seen_.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
              seen_.ok = boxes::ButtonShown(box, IDOK);
              seen_.cancel = boxes::ButtonShown(box, IDCANCEL);
              seen_.pressed = boxes::Press(box, button);
              // Posted rather than sent, so this thread does not wait for the thread that runs the
              // box.
              if (!seen_.pressed) PostMessageW(box, WM_CLOSE, 0, 0);
          }) {}
    // Joins even when a failed ASSERT leaves the test early; destroying a std::thread that is
    // still joinable would terminate the program.
    ~Person() { Finish(); }
    // Waits for the thread to end, so call it after the blocking box call has returned. Called
    // earlier on the same thread, it would wait for a box that cannot open yet. Further calls find
    // nothing left to join and return the same result.
    const SeenBox& Seen() {
        Finish();
        return seen_;
    }
    // Ends only the search. A box that has already been found is still read and answered.
    void Stop() { stop_ = true; }

private:
    void Finish() {
        if (thread_.joinable()) thread_.join();
    }
    SeenBox seen_;
    std::atomic<bool> stop_{false};
    // Declared last on purpose: members are initialised in this order, and the thread starts using
    // seen_ and stop_ at once.
    std::thread thread_;
};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_modelProfile.modelString = kModelString;
        g_messageBoxes = 1;
        hostwin::RegisterHostClass();
    }
    // The globals and windows outlive a single test, so they are put back here. A visible titled
    // window left behind could become the owner of a box in the next test.
    void TearDown() override {
        for (HWND w : windows_) DestroyWindow(w);
        g_messageBoxes = 1;
        g_languageFilePath.clear();
        SetLanguageId(0x0409);
    }
    // Only windows without a parent are recorded, since destroying a window also destroys its
    // children and the windows it owns.
    HWND Window(const wchar_t* title, DWORD style, HWND parent = nullptr) {
        HWND w = hostwin::CreateHostWindow(title, style, parent);
        EXPECT_NE(w, nullptr) << "creating a window needs a display (DISPLAY)";
        if (w && !parent) windows_.push_back(w);
        return w;
    }
    HWND Host(const wchar_t* title) { return Window(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE); }

private:
    std::vector<HWND> windows_;
};

TEST_F(MessageBoxTest, DriverBoxIsSystemModalCaptionedWithTheModelAndReturnsTheButton) {
    // The language is set before the table below is built, because its last row calls
    // LoadLangString while the array is being initialised.
    g_languageFilePath = ExeFolder() + L"\\Dm47.wqt";
    SetLanguageId(0x0407);
    struct Case {
        std::wstring text;
        unsigned type;
        int button;
        int result;
        bool cancelShown;
    } cases[] = {
        {L"Instrument needs calibration.", MB_OK, IDOK, IDOK, false},
        {L"Position the Black Trap and click 'OK'", MB_OKCANCEL, IDOK, IDOK, true},
        {L"Position the Black Trap and click 'OK'", MB_OKCANCEL, IDCANCEL, IDCANCEL, true},
        {LoadLangString(30), MB_OKCANCEL, IDCANCEL, IDCANCEL, true},
    };
    for (const Case& c : cases) {
        // Must exist before the call below, which blocks this thread until somebody answers the
        // box.
        Person person(c.button);
        int result = ShowDriverMessageBox(c.text, c.type);
        const SeenBox& seen = person.Seen();
        ASSERT_TRUE(seen.found) << "no box appeared";
        EXPECT_EQ(seen.text, c.text);
        EXPECT_TRUE(seen.topmost) << "system-modal boxes stay on top";
        EXPECT_EQ(seen.owner, nullptr) << "the process has no window of its own";
        EXPECT_TRUE(seen.ok);
        EXPECT_EQ(seen.cancel, c.cancelShown);
        EXPECT_TRUE(seen.pressed);
        EXPECT_EQ(result, c.result);
    }
    EXPECT_NE(cases[3].text.find(L".\nKlicken"), std::wstring::npos) << "the language file's \\n is a line break";
}

TEST_F(MessageBoxTest, OwnerIsTheFirstVisibleParentlessTitledWindowOfTheProcess) {
    // The rest of the test relies on starting with no candidate window left over in the process.
    EXPECT_EQ(FindProcessTopWindow(), nullptr);

    // Each window up to the next check fails one condition: this one is hidden, the next is a
    // child, the third has no title and the last is owned by the hidden one.
    HWND hiddenParent = Host(L"Hidden host");
    ShowWindow(hiddenParent, SW_HIDE);
    HWND child = Window(L"Child", WS_CHILD | WS_VISIBLE, hiddenParent);
    ASSERT_NE(child, nullptr);
    Window(L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Window(L"Owned popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, hiddenParent);
    EXPECT_EQ(FindProcessTopWindow(), nullptr) << "child, untitled and owned windows never own a box";
    {
        Person person(IDOK);
        EXPECT_EQ(ShowDriverMessageBox(L"ownerless", MB_OK), IDOK);
        EXPECT_TRUE(person.Seen().found);
        EXPECT_EQ(person.Seen().owner, nullptr);
    }

    HWND first = Host(L"First host");
    HWND second = Host(L"Second host");
    // The order is set explicitly, because which of two new windows ends up in front is otherwise
    // left to the window manager. Raising the second one afterwards shows that the choice follows
    // the current order, not the order of creation.
    SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(FindProcessTopWindow(), first);
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(FindProcessTopWindow(), second);
    {
        Person person(IDOK);
        EXPECT_EQ(ShowDriverMessageBox(L"owned", MB_OK), IDOK);
        EXPECT_TRUE(person.Seen().found);
        EXPECT_EQ(person.Seen().owner, second);
    }
}

TEST_F(MessageBoxTest, OwnerTextNamesTheOwnerWhenThatWindowIsVisible) {
    HWND named = Host(L"Named host");
    HWND hidden = Host(L"Hidden host");
    ShowWindow(hidden, SW_HIDE);
    HWND gone = Host(L"Gone");
    // Window handles carry only 32 significant bits, so passing one through int and decimal text
    // loses nothing. The text is taken while the window still exists.
    std::wstring goneText = IntToWideString(static_cast<int>(reinterpret_cast<intptr_t>(gone)));
    DestroyWindow(gone);
    HWND top = Host(L"Top host");
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(FindProcessTopWindow(), top);

    // Only the first row names a visible window and gets it as owner. Text for a hidden or
    // destroyed window, zero and empty text all fall back to the process's top window.
    struct Case {
        std::wstring ownerText;
        HWND owner;
    } cases[] = {
        {IntToWideString(static_cast<int>(reinterpret_cast<intptr_t>(named))), named},
        {IntToWideString(static_cast<int>(reinterpret_cast<intptr_t>(hidden))), top},
        {goneText, top},
        {L"0", top},
        {L"", top},
    };
    for (const Case& c : cases) {
        // Closing a box hands activation back to its owner, which rises above `top`.
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Person person(IDCANCEL, L"Own caption");
        // The box type also travels as decimal text: MB_OKCANCEL is 1, so the call receives "1".
        int result = ShowMessageBoxStr(c.ownerText, L"by text", L"Own caption", IntToWideString(MB_OKCANCEL));
        ASSERT_TRUE(person.Seen().found) << "owner text '" << std::string(c.ownerText.begin(), c.ownerText.end());
        EXPECT_EQ(person.Seen().owner, c.owner);
        EXPECT_FALSE(person.Seen().topmost) << "only the driver's own boxes are made system-modal";
        EXPECT_EQ(result, IDCANCEL);
    }
}

// A host whose window thread waits, without pumping, for the worker that calls the
// driver: that call's box comes up at once, owned by a window whose thread answers, or
// by none.
TEST_F(MessageBoxTest, WindowWhoseThreadWaitsForTheCallerOwnsNoBox) {
    for (bool answeringHost : {true, false}) {
        SCOPED_TRACE(answeringHost ? "beneath it a window that answers" : "the process's only window");
        std::unique_ptr<hostwin::ThreadHostWindow> answering;
        if (answeringHost) answering = std::make_unique<hostwin::ThreadHostWindow>(L"Answering host", true);
        hostwin::ThreadHostWindow waiting(L"Waiting host", false);
        ASSERT_NE(waiting.Window(), nullptr) << "creating a window needs a display (DISPLAY)";
        const DWORD start = GetTickCount();
        Person person(IDOK);
        EXPECT_EQ(ShowDriverMessageBox(L"from a worker", MB_OK), IDOK);
        EXPECT_LT(GetTickCount() - start, kPromptMs) << "the box waited for the host's window thread";
        ASSERT_TRUE(person.Seen().found);
        EXPECT_EQ(person.Seen().owner, answering ? answering->Window() : nullptr);
    }
}

// The same as a host meets it: the old interface's measurement, on a worker and with no
// instrument, shows its box while the host's window thread waits for that worker.
TEST_F(MessageBoxTest, LegacyMeasureOnAWorkerShowsItsBoxWhileTheWindowThreadWaits) {
    const std::string root = MakeTempFolder("boxdll");
    DllSandbox dll(root + "\\host", "[Data]\r\nPath=" + root + "\r\n");
    ASSERT_TRUE(dll.Load());
    auto measure = dll.Get<int (*)()>("Instrument_Measure");
    ASSERT_TRUE(measure);
    {
        hostwin::ThreadHostWindow waiting(L"Waiting host", false);
        ASSERT_NE(waiting.Window(), nullptr) << "creating a window needs a display (DISPLAY)";
        const DWORD start = GetTickCount();
        Person person(IDOK);
        EXPECT_EQ(measure(), 0);
        EXPECT_LT(GetTickCount() - start, kPromptMs) << "the box waited for the host's window thread";
        ASSERT_TRUE(person.Seen().found);
        EXPECT_NE(person.Seen().text.find(L"not responding"), std::wstring::npos) << person.Seen().text;
        EXPECT_EQ(person.Seen().owner, nullptr);
    }
    EXPECT_TRUE(dll.Unload());
}

// The switch (off in app-local mode) only decides whether a failed connect shows its
// box; every other box of the driver shows all the same.
TEST_F(MessageBoxTest, SwitchLeavesTheDriversOtherBoxes) {
    g_messageBoxes = 0;
    Person person(IDOK);
    EXPECT_EQ(ShowDriverMessageBox(L"shown", MB_OKCANCEL), IDOK);
    // Had no box appeared, the call above would have returned at once and Seen would wait out the
    // ten-second search. When a box was shown, it has been answered by now and this changes
    // nothing.
    person.Stop();
    EXPECT_TRUE(person.Seen().found);
}

}  // namespace
