// Module Control.Monad.Except has no operations of its own; this file gives the module its registration in
// the profiling variant.
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.Except");

namespace vux::Control::Monad::Except {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.Except");
}  // namespace vux::Control::Monad::Except
