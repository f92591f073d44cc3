/*
 * Reads the two MonadTrans fields and applies them: the superclass function to an inner Monad
 * record, and `lift` to that record and an inner computation.
 */
#include "Control/Monad/Trans/Class.h"

namespace vux::Control::Monad::Trans::Class {

Value monadOf(const Value& dMonadTrans, const Value& dMonad) {
    return rts::apply(MonadTrans_Monad(dMonadTrans), dMonad);
}

Value lift(const Value& dMonadTrans, const Value& dMonad, const Value& m) {
    return rts::apply(lift(dMonadTrans), dMonad, m);
}

}  // namespace vux::Control::Monad::Trans::Class
