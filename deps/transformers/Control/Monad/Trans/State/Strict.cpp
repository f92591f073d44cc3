/*
 * Builds the static MonadTrans record of the strict StateT: its superclass entry yields the strict
 * Monad record for an inner Monad, and lift is the shared one.
 */
#include "Control/Monad/Trans/State/Strict.h"

namespace vux::Control::Monad::Trans::State::Strict {

namespace {
Value superclass(const Value& dMonad) { return Shared::monadRecord(dMonad, kMatch); }
}  // namespace

constinit const VUX::Record::Static<Class::C_MonadTrans_class> inst_MonadTrans_StateT_Strict_closure{
    VUX::Record::fn<&superclass>, VUX::Record::fn<&Shared::lift>};

}  // namespace vux::Control::Monad::Trans::State::Strict
