// Module Control.Monad.Reader has no operations of its own; this file gives the module its registration in
// the profiling variant.
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.Reader");

namespace vux::Control::Monad::Reader {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.Reader");
}  // namespace vux::Control::Monad::Reader
