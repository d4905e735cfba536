// The one message pump of the driver's waits: a thread that waits for one of the
// driver's windows keeps its own windows (and the host's, on a host thread) alive.
#pragma once

// Takes every message waiting in the calling thread's queue, translates and
// dispatches it, until the queue is empty. Returns 1.
int PumpMessages();

// The same for the messages whose identifiers lie from `first` to `last`; the others
// stay queued. Returns 1.
int PumpMessageRange(unsigned first, unsigned last);
