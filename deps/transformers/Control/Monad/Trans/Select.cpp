/*
 * Builds the Monad and MonadTrans records of the selection transformer. A computation takes a
 * scoring function k and returns an inner computation of a chosen candidate. Bind scores each
 * candidate x of m by letting f pick from x and scoring that pick with k. It then runs f on m's
 * winner with the same k.
 */
#include "Control/Monad/Trans/Select.h"

#include "Control/Monad/Trans/Class.h"
#include "Control/Monad/Trans/Internal.h"

namespace vux::Control::Monad::Trans::Select {

using namespace Internal;

namespace {
Value superclass(const Value& dMonad) { return inst_Monad_SelectT(dMonad); }
// The scoring function is ignored: const_ makes the inner computation m the choice for any k.
Value lift(const Value&, const Value& m) { return VUX::Internal::Base::const_(m); }
}  // namespace

Value mapSelectT(const Value& f, const Value& m) {
    return rts::fun<1>([f, m](const Value& k) { return rts::apply(f, suspend(m, k)); });
}

Value select(const Value& f) {
    return rts::fun<1>([f](const Value& k) { return suspend(f, k); });
}

Value inst_Monad_SelectT(const Value& dMonad) {
    Value pure =
        rts::fun<1>([dMonad](const Value& a) { return VUX::Internal::Base::const_(ret(dMonad, a)); });
    // m >>= f = \k -> let h x = f x k in m (\x -> h x >>= k) >>= h
    Value bindFn = rts::fun<2>([dMonad](const Value& m, const Value& f) {
        return rts::fun<1>([dMonad, m, f](const Value& k) {
            // score x runs f's choice for x and then scores that choice with k, so m compares
            // candidates by their final outcome, not by x alone.
            Value score =
                rts::fun<1>([dMonad, f, k](const Value& x) { return bind(dMonad, suspend(f, x, k), k); });
            // After m picks y, f y k is run again; no choice made while scoring is reused.
            return bind(dMonad, suspend(m, score),
                        rts::fun<1>([f, k](const Value& y) { return rts::apply(f, y, k); }));
        });
    });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

constinit const VUX::Record::Static<Class::C_MonadTrans_class> inst_MonadTrans_SelectT_closure{
    VUX::Record::fn<&superclass>, VUX::Record::fn<&lift>};

}  // namespace vux::Control::Monad::Trans::Select
