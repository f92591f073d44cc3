/*
 * Records whether the first library to report in is plain or profiling, and ends the process with
 * status 127 when a later library reports the other one. A library that matches the first returns
 * at once. The first library's address is kept only so the message can name its file.
 */
#include "rts/Variant.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vux::rts {
namespace {

std::mutex claims;
const void* first_library = nullptr;  // guarded by `claims`
bool first_profiling = false;

std::string file_of(const void* library) {
    Dl_info info;
    if (dladdr(library, &info) != 0 && info.dli_fname != nullptr) return info.dli_fname;
    return "a vux library";
}

const char* variant_name(bool profiling) { return profiling ? "profiling" : "plain"; }

}  // namespace

void claim_variant(const void* library, bool profiling) {
    std::lock_guard<std::mutex> lock(claims);
    if (first_library == nullptr) {
        first_library = library;
        first_profiling = profiling;
        return;
    }
    if (profiling == first_profiling) return;
    std::fprintf(stderr,
                 "vux: refusing to load %s, the %s variant, into a process that already uses the %s "
                 "variant (%s): link either the plain libraries or the profiling ones (_p), not both\n",
                 file_of(library).c_str(), variant_name(profiling), variant_name(first_profiling),
                 file_of(first_library).c_str());
    // std::_Exit ends at once, without running atexit handlers or static destructors.
    std::_Exit(127);
}

}  // namespace vux::rts
