// Module Data.Sum.Experimental only re-exports definitions of other modules and has no code of its own; this file
// gives the module its registration in the profiling variant.
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Data.Sum.Experimental");

namespace vux::Data::Sum::Experimental {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Data.Sum.Experimental");
}  // namespace vux::Data::Sum::Experimental
