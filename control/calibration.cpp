// Calibration: the step operations (white standard, black trap, UV tile), the step
// interface a host drives with its own user interface, the calibration state query,
// and the guided calibration with the driver's own prompts.
//
// Threads: the step operations, GetCalStatus and Calibrate run with the port lock
// held. GetCalMode, GetCalSteps and AbortCalibration send without it (each exchange
// is whole under the transaction lock); GetCalProgress only reads. A step that goes
// on in the instrument stays pending and the status poll (or, in guided Device mode,
// this thread itself) asks for its end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "control/code_text.h"
#include "control/instrument.h"
#include "control/instrument_status.h"
#include "control/model_profile.h"
#include "base/message_pump.h"
#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/string_ids.h"
#include "base/text_util.h"
#include "ui/message_box.h"

namespace {

constexpr unsigned kCalTimeoutMs = 3000;
constexpr DWORD kUvPollMs = 250;
constexpr DWORD kGuidedSleepMs = 10;
constexpr int kGuidedSleeps = 25;

// The steps that share one frame; UV1 (UVCal) waits for its own end and has its own.
struct CalStep {
    const char* command;
    const char* pollCommand;
    const char* failText;
    bool flashOnEveryModel;  // else only on the UV models
    bool whiteStandard;      // 140 and 141 mean a wrong or dirty white standard
    bool keepsGoingWithoutSoftwareMode;
};

enum StepIndex { kWhite, kBlack, kVerifyUv };

const CalStep kSteps[] = {
    {"CalWhite", "CalWhite Done?", errtext::kWhiteCalCode, false, true, false},
    {"CalBlack Run", "CalBlack Done?", errtext::kBlackCalCode, false, false, false},
    {"CalUV Run", "CalUV Done?", errtext::kVerifyUvCode, true, false, true},
};

int ModelCode() { return g_modelProfile.modelCode; }

void RecordStatus(int status, const char* format) {
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(status));
    LogError(status, text);
}

// Switches the reading mode to "Software" for a step and back after it, keeping the
// step's last-error code across the restore's own commands.
class SoftwareReadingMode {
public:
    explicit SoftwareReadingMode(CInstrument& instrument) : instrument_(instrument) {
        saved_ = instrument_.ReadingMode();
        switched_ = instrument_.SetOption("Reading_Mode", "Software") != 0;
    }
    bool Switched() const { return switched_; }
    void Restore() {
        int code = LastErrorCode();
        instrument_.SetOption("Reading_Mode", saved_.c_str());
        SetLastErrorCode(code);
    }

private:
    CInstrument& instrument_;
    std::string saved_;
    bool switched_ = false;
};

}  // namespace

int CInstrument::RunCalStep(int stepIndex) {
    const CalStep& step = kSteps[stepIndex];
    std::optional<SoftwareReadingMode> readingMode;
    if (!ModelHasTriggerChoice(ModelCode())) {
        readingMode.emplace(*this);
        if (!readingMode->Switched() && !step.keepsGoingWithoutSoftwareMode) return 0;
    }
    WaitLampInterval();
    if (ModelHasScreens(ModelCode())) SetScreen("MAIN");

    calibration.stepPollCommand = step.pollCommand;
    std::string reply;
    int status = RunCommand(step.command, reply, kCalTimeoutMs);
    if (step.flashOnEveryModel || ModelHasUv(ModelCode())) calibration.lastFlashTime = GetTickCount();

    int result = 0;
    if (LastCommandFailedOnLink()) {
        // RunCommand has recorded the link's reason and disconnected.
        calibration.stepPending = 0;
    } else if (status == 0) {
        calibration.stepPending = 0;
        result = 1;
    } else if (status::IsAccepted(status)) {
        calibration.stepPending = 1;
        result = 1;
    } else if (step.whiteStandard && status::IsWhiteStandardFault(status)) {
        LogError(status, errtext::kCalWhiteDirty);
    } else {
        calibration.stepPending = 0;
        RecordStatus(status, step.failText);
    }
    if (readingMode) readingMode->Restore();
    if (stepIndex == kVerifyUv) calibration.lastFlashTime = GetTickCount();
    return result;
}

int CInstrument::WhiteCal() { return RunCalStep(kWhite); }

int CInstrument::BlackCal() { return RunCalStep(kBlack); }

int CInstrument::VerifyUV() { return RunCalStep(kVerifyUv); }

int CInstrument::UVCal() {
    SoftwareReadingMode readingMode(*this);
    if (!readingMode.Switched()) return 0;
    WaitLampInterval();
    if (ModelHasScreens(ModelCode())) SetScreen("MAIN");

    std::string reply;
    int status = RunCommand("CalUV Run", reply, kCalTimeoutMs);
    int result = 0;
    // No limit of its own: the instrument answers another status, or the link fails.
    for (;;) {
        if (LastCommandFailedOnLink()) break;
        if (status == 0) {
            RunCommand("CalUV Get uvinc result", reply, kCalTimeoutMs);
            result = 1;
            break;
        }
        if (!status::IsAccepted(status) && !status::IsUvCalibrationRunning(status)) {
            RecordStatus(status, errtext::kUvCalCode);
            break;
        }
        Sleep(kUvPollMs);
        status = RunCommand("CalUV Done?", reply, kCalTimeoutMs);
    }
    readingMode.Restore();
    calibration.lastFlashTime = GetTickCount();
    return result;
}

int CInstrument::GetCalStatus() {
    std::string reply;
    int status = RunCommand("CalStatus Get", reply, kCalTimeoutMs);
    switch (status) {
    case 0: return ReplyPayload(reply).find("OK") != std::string::npos ? 0 : 1;
    case status::kCalibrationNeededA: return 4;
    case status::kCalibrationNeededB: return 2;
    case status::kCalibrationNeeded: return 1;
    default: return -1;
    }
}

const char* CInstrument::GetCalMode() {
    if (!ModelHasTriggerChoice(ModelCode())) return "Software";
    std::string reply;
    if (RunCommand("Param Get MeasTriggerMode", reply, kCalTimeoutMs) != 0) return "Unknown";
    return std::atoi(ReplyPayload(reply).c_str()) == 0 ? "Software" : "Device";
}

const char* CInstrument::GetCalSteps() {
    const std::string mode = GetCalMode();
    if (ModelHasScreens(ModelCode()) && mode == "Device") return "DeviceDisplay";
    if (ModelHasUv(ModelCode())) {
        std::string reply;
        if (RunCommand("CalStatus Get", reply, kCalTimeoutMs) == 0 && reply.find("UV") != std::string::npos) {
            if (reply.find("WHITE") == std::string::npos && reply.find("BLACK") == std::string::npos)
                return "UV1;White;Black;UV2";
            return "White;Black;UV1;White;Black;UV2";
        }
    }
    return "White;Black";
}

int CInstrument::AbortCalibration() {
    calibration.stepPending = 0;
    if (ModelHasScreens(ModelCode())) SetScreen("MEASURE");
    // After the screen's commands, whose statuses would otherwise leave code 0 as the
    // reason of the abort.
    LogError(err::kUserAborted, errtext::kUserAborted);
    return 1;
}

int CInstrument::CalibrateStep(const char* step) {
    PortLockGuard lock;
    if (!lock.Held()) return 0;
    if (!IsConnected()) {
        LogError(err::kCalNotConnected, errtext::kCalNotConnected);
        return 0;
    }
    const std::string name = step ? step : "";
    if (EqualsIgnoringCase(name, "White")) return WhiteCal();
    if (EqualsIgnoringCase(name, "Black")) return BlackCal();
    if (EqualsIgnoringCase(name, "UV1")) return UVCal();
    if (EqualsIgnoringCase(name, "UV2")) return VerifyUV();
    if (EqualsIgnoringCase(name, "DeviceDisplay")) return SetScreen("CALIBRATE");
    LogError(err::kCalInvalidStep, errtext::kCalInvalidStep);
    return 0;
}

int CInstrument::GetCalProgress() { return calibration.stepPending ? 1 : LastErrorCode(); }

// Only a screen remembered at the start is shown again: in Device mode there is
// none, and an empty "GUI Set" would be refused and leave its status as the last error.
void CInstrument::RestoreScreen(const std::string& screen) {
    if (ModelHasScreens(ModelCode()) && !screen.empty()) SetScreen(screen.c_str());
}

int CInstrument::GuidedStepFailed(const std::string& restoreScreen) {
    int code = LastErrorCode();
    CloseWaitMessageBox();
    RestoreScreen(restoreScreen);
    std::wstring text;
    switch (code) {
    case err::kCalTriggerReleased:
        text = LoadLangString(textid::kCalTriggerReleased);
        LogError(err::kCalTriggerReleased, errtext::kCalTriggerReleased);
        break;
    case err::kCalWrongBlackTrap:
        text = LoadLangString(textid::kCalWrongBlackTrap);
        LogError(err::kCalWrongBlackTrap, errtext::kCalWrongBlackTrap);
        break;
    case status::kWrongWhiteStandard:
    case status::kDirtyWhiteStandard:
        text = LoadLangString(textid::kCalWhiteDirty);
        LogError(code, errtext::kCalWhiteDirty);
        break;
    case err::kUserAborted:
        // The user cancelled the wait box: no box, and the cancel stays the reason.
        SetLastErrorCode(code);
        return 0;
    default:
        RecordStatus(code, errtext::kCalibrationCode);
        text = FormatCodeText(LoadLangString(textid::kCalErrorCode), code);
        break;
    }
    ShowDriverMessageBox(text, MB_OK);
    SetLastErrorCode(code);
    return 0;
}

int CInstrument::Calibrate() {
    const std::vector<std::string> steps = SplitString(GetCalSteps(), ";");
    // Anything but "Software", "Unknown" included, is led by the instrument's trigger.
    const bool device = !EqualsIgnoringCase(GetCalMode(), "Software");

    std::string restoreScreen;
    if (ModelHasScreens(ModelCode()) && !device) {
        std::string reply;
        if (RunCommand("GUI Get", reply, kCalTimeoutMs) != 0) return 0;
        restoreScreen = ReplyPayload(reply);
        SetScreen("MAIN");
    }

    std::wstring prompt;
    for (const std::string& step : steps) {
        if (EqualsIgnoringCase(step, "DeviceDisplay")) {
            std::wstring text = LoadLangString(textid::kFollowInstrumentDisplay);
            if (!CalibrateStep(step.c_str())) return GuidedStepFailed(restoreScreen);
            if (ShowDriverMessageBox(text, MB_OKCANCEL) == IDOK) return 1;
            AbortCalibration();
            return 0;
        }
        if (EqualsIgnoringCase(step, "White")) {
            prompt = LoadLangString(device ? textid::kMeasureWhiteStandard : textid::kPlaceWhiteStandard);
        } else if (EqualsIgnoringCase(step, "Black")) {
            prompt = LoadLangString(device ? textid::kMeasureBlackTrap : textid::kPlaceBlackTrap);
        } else if (EqualsIgnoringCase(step, "UV2")) {
            prompt = LoadLangString(device ? textid::kMeasureUvTile : textid::kPlaceUvTile);
        } else if (EqualsIgnoringCase(step, "UV1")) {
            if (device) {
                if (ShowDriverMessageBox(LoadLangString(textid::kHoldUvTile), MB_OKCANCEL) != IDOK) {
                    LogError(err::kUserAborted, errtext::kUserAborted);
                    return 0;
                }
                prompt = LoadLangString(textid::kKeepShoeClosed);
            } else {
                prompt = LoadLangString(textid::kPlaceUvTile);
            }
        }

        if (!device) {
            if (ShowDriverMessageBox(prompt, MB_OKCANCEL) != IDOK) {
                LogError(err::kUserAborted, errtext::kUserAborted);
                return 0;
            }
        } else {
            ShowWaitMessageBox(prompt, MB_OKCANCEL);
        }
        if (!CalibrateStep(step.c_str())) return GuidedStepFailed(restoreScreen);
        if (!device) continue;

        // The user triggers the reading on the instrument; this thread holds the port
        // lock, so it makes the polls the status thread cannot.
        for (;;) {
            for (int i = 0; i < kGuidedSleeps; ++i) {
                Sleep(kGuidedSleepMs);
                PumpMessages();
                if (WaitMessageBoxCancelled()) {
                    LogError(err::kUserAborted, errtext::kUserAborted);
                    return GuidedStepFailed(restoreScreen);
                }
            }
            PollStatus();
            int progress = GetCalProgress();
            if (progress == 0) break;
            if (progress != 1) return GuidedStepFailed(restoreScreen);
        }
        CloseWaitMessageBox();
    }
    RestoreScreen(restoreScreen);
    return 1;
}
