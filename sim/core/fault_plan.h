// Misbehaviour scripted by a test. A fault is armed for the Nth command from now, for
// commands whose text matches a pattern, or (neither given) for the next command; it
// fires a number of times and is then spent. The first armed fault that matches wins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct Fault {
    // Which commands: nth > 0 means the nth command after arming (1 = the next one);
    // a non-empty pattern is matched against the command text (GlobMatch).
    int nth = 0;
    std::string pattern;
    int times = 1;  // 0 = every matching command, for ever

    // What the reply becomes. Status and reply replace the handler's answer and the
    // command has no effect; everything else acts on the bytes of the reply.
    std::optional<int> status;          // "<echo> 0x<status>"
    std::optional<std::string> reply;   // the whole reply payload, as given
    int delayMs = 0;                    // before the first byte
    bool noReply = false;
    std::size_t chunkSize = 0;          // split the reply into chunks of this size
    int gapMs = 0;                      // between chunks
    bool twice = false;                 // two replies at once
    bool empty = false;                 // a packet with N = 0
    std::optional<unsigned char> firstByte;  // broken frame: this in place of 0x7E
    std::optional<unsigned char> lastByte;   // a frame closed by this in place of 0x7F
    int lengthDelta = 0;                // broken frame: length field off by this
    bool drop = false;                  // hang up the link
    std::size_t dropAfter = 0;          // ... after this many bytes of the reply

    // Builders, so a test reads as what it scripts.
    static Fault Next() { return Fault{}; }
    static Fault Nth(int n) { Fault f; f.nth = n; return f; }
    static Fault Matching(std::string glob) { Fault f; f.pattern = std::move(glob); return f; }
    Fault& Times(int n) { times = n; return *this; }
    Fault& Status(int s) { status = s; return *this; }
    Fault& Reply(std::string payload) { reply = std::move(payload); return *this; }
    Fault& Delay(int ms) { delayMs = ms; return *this; }
    Fault& NoReply() { noReply = true; return *this; }
    Fault& Split(std::size_t size, int gap = 0) { chunkSize = size; gapMs = gap; return *this; }
    Fault& Twice() { twice = true; return *this; }
    Fault& Empty() { empty = true; return *this; }
    Fault& BadStart(unsigned char byte = '#') { firstByte = byte; return *this; }
    Fault& BadEnd(unsigned char byte = 0x00) { lastByte = byte; return *this; }
    Fault& BadLength(int delta) { lengthDelta = delta; return *this; }
    Fault& Drop(std::size_t afterBytes = 0) { drop = true; dropAfter = afterBytes; return *this; }
};

// Not thread-safe: the Instrument guards it with its own lock.
class FaultPlan {
public:
    // commandsSoFar: how many commands the instrument has received when arming.
    void Arm(const Fault& fault, std::uint64_t commandsSoFar);
    // The fault for the command with this 1-based index and text, spending one use.
    std::optional<Fault> Take(std::uint64_t index, const std::string& text);
    void Clear() { armed_.clear(); }

private:
    struct Entry {
        Fault fault;
        std::uint64_t index;  // absolute command index for nth faults
        int left;             // uses left; 0 = unlimited
    };
    std::vector<Entry> armed_;
};

}  // namespace sim
