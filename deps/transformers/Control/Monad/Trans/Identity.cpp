/*
 * Gives IdentityT its MonadTrans record. Because an IdentityT computation is its inner
 * computation, the superclass function returns the inner Monad record unchanged and `lift` returns
 * the inner computation unchanged.
 */
#include "Control/Monad/Trans/Identity.h"

#include "Control/Monad/Trans/Class.h"

namespace vux::Control::Monad::Trans::Identity {

namespace {
Value superclass(const Value& dMonad) { return dMonad; }
Value lift(const Value&, const Value& m) { return m; }
}  // namespace

constinit const VUX::Record::Static<Class::C_MonadTrans_class> inst_MonadTrans_IdentityT_closure{
    VUX::Record::fn<&superclass>, VUX::Record::fn<&lift>};

}  // namespace vux::Control::Monad::Trans::Identity
