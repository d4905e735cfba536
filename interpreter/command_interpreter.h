// The text command interpreter behind the export Execute: a line whose first word is
// one of the driver's keywords runs that operation; any other line goes to the
// instrument, with an optional binary part written in hexadecimal after "|".
//
// Threads: the whole call holds the port lock (re-entrant, so the driver's own calls
// from inside a locked operation nest). The returned text lives in the one reply
// buffer shared by every call; a caller copies it before anyone calls Execute again.
#pragma once

// The reply's text; an empty text on failure, with the reason in the last-error pair.
// A null line counts as an empty one.
const char* ExecuteCommandLine(const char* line);

// The two texts of "setcontext"; nothing is kept.
void SetContext(const char* first, const char* second);
