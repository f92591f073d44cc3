// Module Control.Monad.State.Lazy has no operations of its own; this file gives the module its registration
// in the profiling variant.
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.State.Lazy");

namespace vux::Control::Monad::State::Lazy {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.State.Lazy");
}  // namespace vux::Control::Monad::State::Lazy
