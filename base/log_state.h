// The process-wide state behind the log and the last-error pair. Defined among the
// driver's globals (api/globals.cpp) in their construction order; only base/log.cpp
// touches it, always under `lock`.
#pragma once

#include <atomic>
#include <string>

#include "base/critical_section.h"

// The last-error text lives in a ring of fixed slots: a host may still be reading the
// pointer it was handed while another thread records the next failure, so a slot is
// only reused after several more texts have been set, and never freed.
struct LastErrorSlots {
    static constexpr int kSlots = 16;
    static constexpr int kSize = 2048;
    char slots[kSlots][kSize] = {};
    int current = 0;
};

struct LogTexts {
    std::string lastCommand;
    std::string lastReply;
};

extern CriticalSection g_logLock;
extern LogTexts g_logTexts;
extern LastErrorSlots g_lastErrorText;
