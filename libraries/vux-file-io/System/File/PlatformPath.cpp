// Re-exports only; the module is registered for the profiler.
#include "System/File/PlatformPath.h"

#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("System.File.PlatformPath");

namespace vux::System::File::PlatformPath {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "System.File.PlatformPath");
}  // namespace vux::System::File::PlatformPath
