/*
 * Supplies the control layer with pointers to the command interpreter's export and the
 * configuration dialog.
 */
#include "control/upper_layer_calls.h"

#include "dialogs/config_dialog.h"
#include "include/spectro_driver.h"

// The initialisers are positional, so their order must follow the members of UpperLayerCalls.
const UpperLayerCalls g_upperLayer = {Execute, ShowConfigDialogStr};
