/*
 * Resolves the current model's template and runs the dialog through the replaceable g_configDialog
 * pointer; a template id of 0 ends the call before that pointer is used.
 */
#include "dialogs/config_dialog.h"

#include "control/model_profile.h"
#include "dialogs/config_dlg.h"
#include "ui/message_box.h"

int ShowConfigDialogStr(const std::wstring& ownerText) { return ShowConfigDialog(OwnerWindow(ownerText.c_str())); }

int ShowConfigDialog(HWND owner) {
    const int templateId = ConfigDialogTemplate(g_modelProfile.modelCode);
    if (templateId == 0) return 0;
    return g_configDialog(templateId, owner);
}

int RunConfigDialog(int templateId, HWND owner) {
    ConfigDlg dialog(templateId, owner);
    return static_cast<int>(dialog.DoModal());
}

int (*g_configDialog)(int templateId, HWND owner) = RunConfigDialog;
