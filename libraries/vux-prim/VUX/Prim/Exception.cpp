/*
 * Defines the three arithmetic-error constants. Evaluating any one of them raises its runtime
 * error under its own cost centre.
 */
#include "VUX/Prim/Exception.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Prim.Exception");

namespace vux::VUX::Prim::Exception {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Prim.Exception");

RTS_CONSTANT(raiseOverflow) { VUX_CAF("raiseOverflow"); rts::raise(rts::RtsError::Overflow); }
RTS_CONSTANT(raiseUnderflow) { VUX_CAF("raiseUnderflow"); rts::raise(rts::RtsError::Underflow); }
RTS_CONSTANT(raiseDivZero) { VUX_CAF("raiseDivZero"); rts::raise(rts::RtsError::DivideByZero); }

}  // namespace vux::VUX::Prim::Exception
