/*
 * Builds the Monad and MonadTrans records of the failure transformer from an inner Monad
 * dictionary. A MaybeT computation is the inner computation itself, so pure and lift wrap results
 * in Just. Bind runs the inner step and forces its Maybe, and a Nothing ends the chain there.
 */
#include "Control/Monad/Trans/Maybe.h"

#include "Control/Monad/Trans/Class.h"
#include "Control/Monad/Trans/Internal.h"
#include "VUX/Internal/Maybe.h"

namespace vux::Control::Monad::Trans::Maybe {

using namespace Internal;
using VUX::Internal::Maybe::Just, VUX::Internal::Maybe::Nothing_tag;

namespace {
Value superclass(const Value& dMonad) { return inst_Monad_MaybeT(dMonad); }
Value lift(const Value& dMonad, const Value& m) {
    // The inner result a comes back as Just a, so lifting never fails.
    return bind(dMonad, m, rts::fun<1>([dMonad](const Value& a) { return ret(dMonad, Just(a)); }));
}
}  // namespace

Value hoistMaybe(const Value& dMonad, const Value& m) { return ret(dMonad, m); }

Value inst_Monad_MaybeT(const Value& dMonad) {
    Value pure = rts::fun<1>([dMonad](const Value& a) { return ret(dMonad, Just(a)); });
    Value bindFn = rts::fun<2>([dMonad](const Value& m, const Value& k) {
        return bind(dMonad, m, rts::fun<1>([dMonad, k](const Value& v) {
                        // The inner result must be forced to read its tag, so the Maybe is
                        // evaluated before the continuation is chosen.
                        const Value& e = VUX::Internal::Maybe::forceMaybe(v);
                        // On Nothing, the forced value is re-returned without calling k, so every
                        // later step is skipped. On Just, field 0 (the payload) goes to k.
                        return e->tag == Nothing_tag ? ret(dMonad, e) : rts::apply(k, rts::field(e, 0));
                    }));
    });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

constinit const VUX::Record::Static<Class::C_MonadTrans_class> inst_MonadTrans_MaybeT_closure{
    VUX::Record::fn<&superclass>, VUX::Record::fn<&lift>};

}  // namespace vux::Control::Monad::Trans::Maybe
