// Linked into every library: tells the runtime at load which variant the library was built as,
// so that a process that loads plain and profiling libraries together stops with a clear message
// instead of mixing two builds of the same code.
#include "rts/Variant.h"

// The identity of the shared object this file is linked into.
extern "C" void* __dso_handle __attribute__((visibility("hidden")));

namespace {

#ifdef VUX_PROFILING
constexpr bool kProfiling = true;
#else
constexpr bool kProfiling = false;
#endif

[[gnu::constructor]] void claim_this_library() { vux::rts::claim_variant(&__dso_handle, kProfiling); }

}  // namespace
