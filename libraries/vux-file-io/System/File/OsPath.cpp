// Re-exports only; the module is registered for the profiler.
#include "System/File/OsPath.h"

#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("System.File.OsPath");

namespace vux::System::File::OsPath {
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "System.File.OsPath");
}  // namespace vux::System::File::OsPath
