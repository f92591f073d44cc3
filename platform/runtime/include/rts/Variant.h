// Build variants in one process.
//
// Every library but the runtime is built twice, plain and profiling (lib<name>_p.so), and a program
// uses one variant throughout. Each library claims its variant when it is loaded; the first library
// of the other variant to load stops the process with a message naming both libraries.
#pragma once

#include "rts/Language.h"

namespace vux::rts {

// Called once per library at load, with the library's identity (its __dso_handle).
void claim_variant(const void* library, bool profiling);

}  // namespace vux::rts
