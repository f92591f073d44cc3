/*
 * Forwards the thread allocation counter query to the runtime, under a cost centre named
 * getThreadAllocationCounter#.
 */
#include "VUX/Prim/Ext.h"

#include "VUX/Types.h"
#include "rts/Profiling.h"
#include "rts/Threads.h"

VUX_MODULE("VUX.Prim.Ext");

namespace vux::VUX::Prim::Ext {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Prim.Ext");

int64_t getThreadAllocationCounter_hash() { VUX_SCC("getThreadAllocationCounter#"); return rts::getThreadAllocationCounter_hash(); }

}  // namespace vux::VUX::Prim::Ext
