// A profile file as "storeprofile" reads it: its stored lengths must never take the
// reader outside the bytes read, and a file it accepts always gives the upload's twelve
// commands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "interpreter/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ProfileData profile;
    const ProfileParse result = ParseProfile(data, size, profile);
    if (result != ProfileParse::Ok) return 0;
    if (ProfileCommands(profile, "SPIN", "SPEX").size() != 12) {
        std::fprintf(stderr, "an accepted profile did not give twelve commands\n");
        std::abort();
    }
    int fields[6];
    OleDateFields(profile.created, fields);
    return 0;
}
