#include "ui/cancel_dlg.h"

#include <commctrl.h>

#include <cwchar>
#include <new>
#include <utility>

#include "ui/dialog_instance.h"
#include "ui/localise_dialog.h"

namespace {

constexpr UINT_PTR kTimerNumber = 1;
constexpr UINT kTimerPeriodMs = 100;
constexpr int kBarRange = 1000;  // tenths of a percent

std::wstring IntText(int value) {
    wchar_t text[16];
    swprintf(text, 16, L"%d", value);
    return text;
}

// Each write of a visible control repaints it, which under wine is a round trip to
// the display: a control is written only when its text changes.
void ShowItem(HWND window, int id, std::wstring& shown, const std::wstring& text) {
    if (shown == text) return;
    SetDlgItemTextW(window, id, text.c_str());
    shown = text;
}

}  // namespace

CCancelDlg::CCancelDlg(int templateId, HWND owner, std::wstring caption)
    : templateId_(templateId), owner_(owner), caption_(std::move(caption)) {}

CCancelDlg::~CCancelDlg() { Destroy(); }

bool CCancelDlg::Create(HMODULE module) {
    // `this` travels as the lParam of WM_INITDIALOG, which is handled before this call returns, so
    // window_ is already set by then.
    HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(templateId_), owner_, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

void CCancelDlg::Destroy() {
    // The handle is taken out first, so a second call, such as the destructor's after an explicit
    // Destroy, finds null. DestroyWindow works only on the thread that created the window.
    HWND window = window_.exchange(nullptr);
    if (window) DestroyWindow(window);
}

void CCancelDlg::SetTitle(const std::wstring& title) {
    std::lock_guard<std::mutex> hold(lock_);
    state_.title = title;
}

void CCancelDlg::SetText(const std::wstring& text) {
    std::lock_guard<std::mutex> hold(lock_);
    state_.text = text;
}

void CCancelDlg::SetValue(int value) {
    std::lock_guard<std::mutex> hold(lock_);
    state_.value = value;
}

void CCancelDlg::SetTotal(int total) {
    std::lock_guard<std::mutex> hold(lock_);
    state_.total = total;
}

void CCancelDlg::SetMode(int mode) {
    std::lock_guard<std::mutex> hold(lock_);
    state_.mode = mode;
}

ProgressState CCancelDlg::State() const {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

void CCancelDlg::Refresh() {
    // Runs on the box's thread, where nothing thrown may leave: a refresh that cannot
    // copy its texts shows what it showed, and the next tick tries again.
    try {
        RefreshItems();
    } catch (const std::bad_alloc&) {
    }
}

void CCancelDlg::RefreshItems() {
    HWND window = window_;
    if (!window || !IsWindowVisible(window)) return;
    const ProgressState s = State();
    ShowItem(window, progress_ids::kHidden1, shown_.hidden1, IntText(0));
    ShowItem(window, progress_ids::kHidden2, shown_.hidden2, IntText(0));
    ShowItem(window, progress_ids::kHiddenValue, shown_.value, IntText(s.value));
    ShowItem(window, progress_ids::kTitle, shown_.title, s.title);
    ShowItem(window, progress_ids::kText, shown_.text, s.text);
    if (s.total <= 0) return;
    const float percent = static_cast<float>(s.value) * 100.0f / static_cast<float>(s.total);
    wchar_t text[64];
    swprintf(text, 64, L"%1.1f%%", percent);
    ShowItem(window, progress_ids::kPercent, shown_.percent, text);
    // Clamped before the cast: a value far beyond the total must not overflow the
    // conversion; the bar shows full (or empty) either way.
    const float tenths = percent * 10.0f;
    const int position = tenths >= kBarRange ? kBarRange : tenths <= 0.0f ? 0 : static_cast<int>(tenths);
    if (position == shown_.bar) return;
    SendDlgItemMessageW(window, progress_ids::kBar, PBM_SETPOS, position, 0);
    shown_.bar = position;
}

BOOL CCancelDlg::OnInitDialog() {
    HWND window = window_;
    // Centred on the owner when there is one, else on the screen.
    RECT box, area;
    GetWindowRect(window, &box);
    if (!owner_ || !GetWindowRect(owner_, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int width = box.right - box.left, height = box.bottom - box.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // A box whose texts cannot be localised keeps its template's.
    try {
        LocaliseDialog(templateId_, window);
    } catch (const std::bad_alloc&) {
    }
    SetWindowTextW(window, caption_.c_str());
    for (int id : {progress_ids::kHidden1, progress_ids::kHidden2, progress_ids::kHiddenValue, progress_ids::kTitle,
                   progress_ids::kText})
        SetDlgItemTextW(window, id, L"");
    SetDlgItemTextW(window, progress_ids::kPercent, L"0%");

    HWND bar = GetDlgItem(window, progress_ids::kBar);
    SetWindowLongPtrW(bar, GWL_EXSTYLE, GetWindowLongPtrW(bar, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_STATICEDGE));
    SetWindowPos(bar, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SendMessageW(bar, PBM_SETRANGE32, 0, kBarRange);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    shown_ = ShownItems{};
    shown_.percent = L"0%";

    timerId_ = SetTimer(window, kTimerNumber, kTimerPeriodMs, nullptr);
    return TRUE;
}

void CCancelDlg::OnTimer() {
    // Only stops the ticks; the message loop in CCancelThread tests the same flag after this
    // message and destroys the window.
    if (CloseRequested()) {
        if (timerId_) KillTimer(window_, timerId_);
        timerId_ = 0;
        return;
    }
    {
        // The inner block frees lock_ before Refresh, whose call to State locks the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> hold(lock_);
        // With total 10, a value of 7 becomes 8, and 12 becomes 10.
        if (state_.mode != 0) {
            // Also brings a value above the total back down to it.
            state_.value = state_.value < state_.total ? state_.value + 1 : state_.total;
        }
    }
    Refresh();
}

INT_PTR CALLBACK CCancelDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CCancelDlg* self = DialogInstance<CCancelDlg>(window, message, lParam);
    if (!self) return FALSE;
    if (message == WM_INITDIALOG) {
        // Set before OnInitDialog, which reads window_.
        self->window_ = window;
        return self->OnInitDialog();
    }
    switch (message) {
    case WM_TIMER:
        if (wParam != kTimerNumber) return FALSE;
        self->OnTimer();
        return TRUE;
    case WM_COMMAND:
        // Cancel (the button or Escape) only raises the flag; the box stays up until
        // the working operation closes it. The button also reports its focus changes
        // (it notifies), which are no press.
        if (LOWORD(wParam) != IDCANCEL || HIWORD(wParam) != BN_CLICKED) return FALSE;
        self->OnCancel();
        return TRUE;
    default:
        if (message != kRefreshMessage) return FALSE;
        // RefreshProgress on another thread waits for this answer, so a sender must not hold
        // lock_.
        self->Refresh();
        return TRUE;
    }
}
