/*
 * Records the not-connected error, its code and text together, in the driver's log.
 */
#include "host/export_support.h"

#include "host/error_codes.h"
#include "host/log.h"

void RecordNotConnected() { LogError(err::kSendNotConnected, errtext::kNotConnected); }
