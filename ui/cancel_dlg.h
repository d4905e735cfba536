// The progress box's dialog: a modeless window on its own template, owned by the box's
// thread (CCancelThread). Which thread touches what:
// - the working thread writes the texts and numbers (under lock_) and the close
//   request, and reads the cancelled flag;
// - the box's thread creates, refreshes and destroys the window, sets the cancelled
//   flag and, in a timed mode, advances the value.
// The working thread never calls into the window itself: RefreshProgress sends the box
// a message that its own thread answers.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

constexpr int kProgressTemplate = 108;

namespace progress_ids {
constexpr int kHidden1 = 1092;
constexpr int kTitle = 1093;
constexpr int kHidden2 = 1094;
constexpr int kHiddenValue = 1095;
constexpr int kBar = 1096;
constexpr int kPercent = 1097;
constexpr int kText = 1098;
}  // namespace progress_ids

// What the box shows; copied out under the lock so the window is written without it.
struct ProgressState {
    std::wstring text;
    std::wstring title;
    int mode = 0;   // not 0: the 100 ms timer adds 1 to the value, up to the total
    int value = 0;
    int total = 0;  // 0 or less: no percentage, the bar is left alone
};

class CCancelDlg {
public:
    CCancelDlg(int templateId, HWND owner, std::wstring caption);
    ~CCancelDlg();
    CCancelDlg(const CCancelDlg&) = delete;
    CCancelDlg& operator=(const CCancelDlg&) = delete;

    // Box thread: creates the modeless window from the template in `module`, the owner
    // as its parent. False when the window could not be created (no display).
    bool Create(HMODULE module);
    // Box thread: destroys the window, if any.
    void Destroy();
    HWND Window() const { return window_; }
    HWND Owner() const { return owner_; }

    // Working thread: each changes one item; RefreshProgress shows them.
    void SetTitle(const std::wstring& title);
    void SetText(const std::wstring& text);
    void SetValue(int value);
    void SetTotal(int total);
    void SetMode(int mode);
    ProgressState State() const;

    bool Cancelled() const { return cancelled_ != 0; }
    void RequestClose() { closeRequest_ = 1; }
    bool CloseRequested() const { return closeRequest_ != 0; }

    // Box thread: writes the state into the controls while the window is visible;
    // only the controls whose text changes are written, so a refresh that finds
    // nothing new costs nothing.
    void Refresh();

    // The message with which another thread asks the box's thread for Refresh.
    static constexpr UINT kRefreshMessage = WM_APP + 1;

private:
    // What the controls show now; only the box's thread uses it.
    struct ShownItems {
        std::wstring hidden1, hidden2, value, title, text, percent;
        int bar = 0;
    };

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnTimer();
    void RefreshItems();
    void OnCancel() { cancelled_ = 1; }

    mutable std::mutex lock_;
    ProgressState state_;
    std::atomic<int> cancelled_{0};     // set by Cancel, never cleared while the box exists
    std::atomic<int> closeRequest_{0};  // set by StopCancelThread
    const int templateId_;
    const HWND owner_;
    const std::wstring caption_;
    UINT_PTR timerId_ = 0;
    ShownItems shown_;
    std::atomic<HWND> window_{nullptr};
};
