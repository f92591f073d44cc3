// Module Prelude.Experimental only re-exports definitions of other modules and has no code of its own; this file
// gives the module its registration in the profiling variant.
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Prelude.Experimental");

namespace Prelude::Experimental {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Prelude.Experimental");
}  // namespace Prelude::Experimental
