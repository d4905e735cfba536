/*
 * Keeps the logging out of the NotConnected template, which calls it.
 */
#include "base/export_support.h"

#include "base/error_codes.h"
#include "base/log.h"

void RecordNotConnected() { LogError(err::kSendNotConnected, errtext::kNotConnected); }
