// Module Text.PrettyPrint: the plain document library under its short name. It has no code of its
// own (see the header); this file gives the module its registration in the profiling variant.
#include "Text/PrettyPrint.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Text.PrettyPrint");

namespace vux::Text::PrettyPrint {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Text.PrettyPrint");
}  // namespace vux::Text::PrettyPrint
