// The instrument's profile: a profile file uploaded to it, and the signature of the
// profile it holds. Both take the port lock for their whole run.
#pragma once

// 0 when the profile was stored; otherwise the failure's code, which is then also the
// last-error code.
int StoreProfile(const char* path);

// The signature as the instrument reports it, or with `decoded` one report line per
// field after it. An empty text when no instrument is connected, the command failed or
// (decoded) the signature is malformed. The text lives in one buffer shared by every
// caller, rewritten by the next call.
const char* GetSignatureReport(bool decoded);
