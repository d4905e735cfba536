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
    // Read here, not through GetOption, whose returned text any host thread may be
    // rewriting at this moment.
    const std::string method = ConnectionMethod();
    links.stopFlag = 0;
    if (MethodUsesBluetoothLink(method)) {
        links.current = &links.bluetooth;
        if (links.bluetooth.OpenPort(method.c_str())) return 1;
        LogError(links.bluetooth.GetErrorCode(), links.bluetooth.GetErrorText().c_str());
        return 0;
    }
    // USB: the kernel-driver link first; its failure is not recorded, since the
    // WinUSB link is tried next and its reason is the one the host sees.
    const std::string port = UsbPortText();
    links.current = &links.usbq;
    if (links.usbq.OpenPort(port.c_str())) return 1;
    links.current = &links.usbw;
    if (links.usbw.OpenPort(port.c_str())) return 1;
    LogError(links.usbw.GetErrorCode(), links.usbw.GetErrorText().c_str());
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
    identity.serialNumber = GetSerialNum();
    // The service record carries this instrument's serial number, so it is written
    // once that is known rather than at the end of identification, when it still
    // held the previous connection's. No command moves.
    WriteServiceRecord();
    if (RunCommand("Transform Get Names", reply, kIdentifyTimeoutMs) != 0) return 0;
    SetSharedText(settings.transformList, BuildTransformList(ReplyPayload(reply)));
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
    fields.model = identity.reportedModel;
    fields.version = identity.firmwareVersion;
    fields.build = identity.firmwareBuild;
    fields.versionText = identity.firmwareVersionText;
    ParseVersionReply(reply, fields);
    identity.firmwareVersion = fields.version;
    identity.firmwareBuild = fields.build;
    identity.firmwareVersionText = fields.versionText;
    identity.reportedModel = fields.model;

    if (ModelAdoptsReportedName(g_modelProfile.modelCode)) {
        g_modelProfile.modelString = identity.reportedModel;
        return 1;
    }

    if (g_legacy) {
        if (EqualsIgnoringCase(g_modelProfile.modelString, kFamilyName)) {
            const int code = FamilyModelCode(identity.reportedModel);
            if (code == 0) {
                RecordWrongModel(identity.reportedModel);
                return 0;
            }
            const ModelRow* row = FindModelRow(code);
            if (row && ModelTakesOwnDefaultConfigCode(code)) g_modelProfile.defaultConfigCode = row->defaultConfigCode;
            g_modelProfile.modelCode = code;
            g_modelProfile.modelString = identity.reportedModel;
        }
    } else if (!EqualsIgnoringCase(identity.reportedModel, g_modelProfile.modelString)) {
        RecordWrongModel(identity.reportedModel);
        return 0;
    }

    const int model = g_modelProfile.modelCode;
    if (ModelHasShortIdentification(model)) return 1;

    if (ModelHasFixedAperture(model)) {
        SetSharedText(identity.aperture,
                      identity.reportedModel.size() > 4 && identity.reportedModel[4] == 'S' ? "Small" : "Medium");
    } else {
        if (RunCommand("System Query Aperture", reply, kIdentifyTimeoutMs) != 0) return 0;
        SetSharedText(identity.aperture, CapitalizeWord(ReplyPayload(reply)));
    }
    if (RunCommand("Param Set UseExtendedRefls 0", reply, kIdentifyTimeoutMs) != 0) return 0;

    identity.profilingStatus = "NA";
    identity.profilingExpiration = "NA";
    identity.profilingCreation = "NA";
    identity.modelSuffix = ModelSuffix(identity.reportedModel);

    if (Query("Vadaveda Get State").find("LOADED") != std::string::npos) {
        const std::time_t now = identificationClock ? identificationClock() : std::time(nullptr);
        std::time_t moment = 0;
        if (ReadProfilingDate(Query("VADAVEDA GET EXPIRATIONDATE"), moment)) {
            identity.profilingStatus = ProfilingStatusFor(moment, now);
            identity.profilingExpiration = FormatUtcTimestamp(moment);
        }
        if (ReadProfilingDate(Query("VADAVEDA GET WHENCREATED"), moment))
            identity.profilingCreation = FormatUtcTimestamp(moment);
    }

    identity.instrumentName = Query("Instrument Get Name");
    if (identity.instrumentName.empty()) identity.instrumentName = "NA";
    identity.bluetoothPermission = "Unknown";
    const std::string allowed = Query("Bluetooth Get Allowed?");
    if (!allowed.empty()) identity.bluetoothPermission = allowed == "1" ? "Yes" : "No";
    return 1;
}

int CInstrument::Disconnect() {
    std::unique_lock<std::recursive_mutex> serial(disconnectLock_, std::defer_lock);
    const bool onStatusThread = OnStatusThread();
    if (onStatusThread) {
        // Another thread is disconnecting and may be waiting for this one: ask the
        // loop to end and leave the rest to that thread.
        if (!serial.try_lock()) {
            links.stopFlag = 1;
            return 1;
        }
    } else if (g_processExiting) {
        // The other threads are gone; one of them may have died holding the lock.
        serial.try_lock();
    } else {
        serial.lock();
    }

    // A thread that ended its own connection keeps its handle for this join, and one
    // whose handle was never stored still counts while it runs.
    const bool hadThread = links.statusThread != nullptr || links.statusThreadRunning != 0;
    if (calibration.stepPending) {
        InterruptExchanges();
        AbortCalibration();
    }
    if (hadThread) links.stopFlag = 1;
    LogElapsed(nullptr);
    // Whatever the instrument asked to wait for, no wait on this link outlasts it.
    links.current.load()->CancelWaits();
    links.current.load()->ClosePort();
    measurement.dataReady = 0;
    calibration.stepPending = 0;
    SetSharedText(identity.aperture, "Unknown");
    SetSharedText(settings.selectedTransform, "Unknown");
    settings.profilingState = 0;
    if (hadThread) {
        StopStatusThread();
        LogElapsed("Status Thread Finished");
    }
    return 1;
}

// The abort's screen command needs the exchange, which the step's poll may hold for as
// long a busy wait as the instrument named. The cancel ends that wait (the poll fails
// on the link, so it is read as no status) and any other thread's; the status thread
// has ended before waits are allowed again, so it cannot start another one.
void CInstrument::InterruptExchanges() {
    CTransport* link = links.current.load();
    link->CancelWaits();
    StopStatusThread();
    // Once the exchange lock is ours, no exchange that the cancel cut short still runs.
    CriticalSectionLock exchange(transactionLock_);
    link->AllowWaits();
}

int CInstrument::IsConnected() {
    CTransport* link = links.current.load();
    return link != nullptr && link->IsConnected() == 1 ? 1 : 0;
}
