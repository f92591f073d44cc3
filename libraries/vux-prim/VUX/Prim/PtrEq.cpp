// Every comparison is inline in the header; this unit keeps the module's place in the library.
#include "VUX/Prim/PtrEq.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Prim.PtrEq");

namespace vux::VUX::Prim::PtrEq {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Prim.PtrEq");
}  // namespace vux::VUX::Prim::PtrEq
