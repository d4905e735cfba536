// Connect, identification and disconnect.
//
// Threads: Connect (with OpenLink and IdentifyInstrument) runs on a host thread under
// the port lock; identification's profiling, name and Bluetooth queries go through
// the interpreter (g_upperLayer.execute), which takes the port lock again on this
// thread. Disconnect takes no port lock and runs on any thread, the status thread
// included; disconnectLock_ keeps two disconnects from tearing down the same thread
// handle at once.
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "control/command_reply.h"
#include "control/identity_text.h"
#include "control/instrument.h"
#include "control/model_profile.h"
#include "control/upper_layer_calls.h"
#include "base/error_codes.h"
#include "base/language.h"
#include "base/log.h"
#include "base/string_ids.h"
#include "base/module_instance.h"
#include "base/module_state.h"
#include "base/text_util.h"
#include "base/text_util_ansi.h"
#include "link/port_text.h"
#include "ui/message_box.h"

namespace {

constexpr unsigned kIdentifyTimeoutMs = 3000;
constexpr const char* kFamilyName = "Vo4d";

// The answer of an identification query through the interpreter: its payload, or an
// empty text on failure. The interpreter's "<00>" for an empty payload means the
// instrument has nothing to say, so it counts as empty too.
std::string Query(const char* line) {
    const char* answer = g_upperLayer.execute(line);
    std::string text = answer ? answer : "";
    return text == "<00>" ? std::string() : text;
}

void RecordWrongModel(const std::string& reportedModel) {
    char text[256];
    snprintf(text, sizeof text, errtext::kWrongModel, reportedModel.c_str());
    LogError(err::kWrongModel, text);
}

}  // namespace

std::string CInstrument::UsbPortText() const {
    char product[16];
    snprintf(product, sizeof product, "%04x", kInstrumentUsbProductId);
    if (g_legacy) return product;
    return std::string(kMakerUsbVendorText) + ":" + product + ":" + g_modelProfile.modelString;
}

int CInstrument::OpenLink() {
    const std::string method = GetOption("Connection_Method");
    stopFlag = 0;
    if (MethodUsesBluetoothLink(method)) {
        current = &bluetooth;
        if (bluetooth.OpenPort(method.c_str())) return 1;
        LogError(bluetooth.GetErrorCode(), bluetooth.GetErrorText().c_str());
        return 0;
    }
    // USB: the kernel-driver link first; its failure is not recorded, since the
    // WinUSB link is tried next and its reason is the one the host sees.
    const std::string port = UsbPortText();
    current = &usbq;
    if (usbq.OpenPort(port.c_str())) return 1;
    current = &usbw;
    if (usbw.OpenPort(port.c_str())) return 1;
    LogError(usbw.GetErrorCode(), usbw.GetErrorText().c_str());
    return 0;
}

int CInstrument::Connect() {
    Disconnect();
    if (!OpenLink() || !IdentifyInstrument()) return ConnectFailed();
    const int model = g_modelProfile.modelCode;
    if (!ModelRunsStatusThread(model)) return 1;
    if (!ModelHasShortIdentification(model) && !PrepareInstrument()) return ConnectFailed();
    if (!StartStatusThread()) {
        Disconnect();
        LogError(err::kStatusThread, errtext::kStatusThread);
        return 0;
    }
    return 1;
}

int CInstrument::PrepareInstrument() {
    std::string reply;
    // A measurement taken before the connect is fetched and dropped, so the host's
    // first data is its own.
    if (RunCommand("meas done?", reply, kIdentifyTimeoutMs) == 0 &&
        RunCommand("meas get spin", reply, kIdentifyTimeoutMs) != 0)
        return 0;
    if (!g_appLocalMode && !g_deviceServiceMode && !SetConfiguration(nullptr)) return 0;
    serialNumber = GetSerialNum();
    // The service record carries this instrument's serial number, so it is written
    // once that is known rather than at the end of identification, when it still
    // held the previous connection's. No command moves.
    WriteServiceRecord();
    if (RunCommand("Transform Get Names", reply, kIdentifyTimeoutMs) != 0) return 0;
    transformList = BuildTransformList(ReplyPayload(reply));
    UpdateInsrumentStatus(0);
    return 1;
}

int CInstrument::ConnectFailed() {
    Disconnect();
    if (g_messageBoxes && ModelCodeSet(g_modelProfile.modelCode)) {
        std::wstring text;
        if (LastErrorCode() == err::kWrongModel) {
            const std::string reason = LastErrorText();
            const size_t colon = reason.find(':');
            text = LoadLangString(textid::kWrongModel) + WidenAnsi(colon == std::string::npos ? reason : reason.substr(colon));
        } else {
            text = LoadLangString(textid::kNotResponding);
        }
        ShowDriverMessageBox(text, MB_OK);
    }
    return 0;
}

int CInstrument::IdentifyInstrument() {
    std::string reply;
    if (RunCommand("version", reply, kIdentifyTimeoutMs) != 0) return 0;
    VersionFields fields;
    fields.model = reportedModel;
    fields.version = firmwareVersion;
    fields.build = firmwareBuild;
    fields.versionText = firmwareVersionText;
    ParseVersionReply(reply, fields);
    firmwareVersion = fields.version;
    firmwareBuild = fields.build;
    firmwareVersionText = fields.versionText;
    reportedModel = fields.model;

    if (ModelAdoptsReportedName(g_modelProfile.modelCode)) {
        g_modelProfile.modelString = reportedModel;
        return 1;
    }

    if (g_legacy) {
        if (EqualsIgnoringCase(g_modelProfile.modelString, kFamilyName)) {
            const int code = FamilyModelCode(reportedModel);
            if (code == 0) {
                RecordWrongModel(reportedModel);
                return 0;
            }
            const ModelRow* row = FindModelRow(code);
            if (row && ModelTakesOwnDefaultConfigCode(code)) g_modelProfile.defaultConfigCode = row->defaultConfigCode;
            g_modelProfile.modelCode = code;
            g_modelProfile.modelString = reportedModel;
        }
    } else if (!EqualsIgnoringCase(reportedModel, g_modelProfile.modelString)) {
        RecordWrongModel(reportedModel);
        return 0;
    }

    const int model = g_modelProfile.modelCode;
    if (ModelHasShortIdentification(model)) return 1;

    if (ModelHasFixedAperture(model)) {
        aperture = reportedModel.size() > 4 && reportedModel[4] == 'S' ? "Small" : "Medium";
    } else {
        if (RunCommand("System Query Aperture", reply, kIdentifyTimeoutMs) != 0) return 0;
        aperture = CapitalizeWord(ReplyPayload(reply));
    }
    if (RunCommand("Param Set UseExtendedRefls 0", reply, kIdentifyTimeoutMs) != 0) return 0;

    profilingStatus = "NA";
    profilingExpiration = "NA";
    profilingCreation = "NA";
    modelSuffix = ModelSuffix(reportedModel);

    if (Query("Vadaveda Get State").find("LOADED") != std::string::npos) {
        const std::time_t now = identificationClock ? identificationClock() : std::time(nullptr);
        std::time_t moment = 0;
        if (ReadProfilingDate(Query("VADAVEDA GET EXPIRATIONDATE"), moment)) {
            profilingStatus = ProfilingStatusFor(moment, now);
            profilingExpiration = FormatUtcTimestamp(moment);
        }
        if (ReadProfilingDate(Query("VADAVEDA GET WHENCREATED"), moment))
            profilingCreation = FormatUtcTimestamp(moment);
    }

    instrumentName = Query("Instrument Get Name");
    if (instrumentName.empty()) instrumentName = "NA";
    bluetoothPermission = "Unknown";
    const std::string allowed = Query("Bluetooth Get Allowed?");
    if (!allowed.empty()) bluetoothPermission = allowed == "1" ? "Yes" : "No";
    return 1;
}

int CInstrument::Disconnect() {
    std::unique_lock<std::recursive_mutex> serial(disconnectLock_, std::defer_lock);
    const bool onStatusThread = statusThread != nullptr && GetCurrentThreadId() == statusThreadId;
    if (onStatusThread) {
        // Another thread is disconnecting and may be waiting for this one: ask the
        // loop to end and leave the rest to that thread.
        if (!serial.try_lock()) {
            stopFlag = 1;
            return 1;
        }
    } else if (g_processExiting) {
        // The other threads are gone; one of them may have died holding the lock.
        serial.try_lock();
    } else {
        serial.lock();
    }

    if (stepPending) AbortCalibration();
    const bool hadThread = statusThread != nullptr;
    if (hadThread) stopFlag = 1;
    LogElapsed(nullptr);
    current.load()->ClosePort();
    dataReady = 0;
    stepPending = 0;
    aperture = "Unknown";
    selectedTransform = "Unknown";
    profilingState = 0;
    if (hadThread) {
        StopStatusThread();
        LogElapsed("Status Thread Finished");
    }
    return 1;
}

int CInstrument::IsConnected() {
    CTransport* link = current.load();
    return link != nullptr && link->IsConnected() == 1 ? 1 : 0;
}
