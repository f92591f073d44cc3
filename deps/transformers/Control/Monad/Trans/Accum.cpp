/*
 * Implements the accumulation transformer as plain functions from the accumulated value to an
 * inner computation of a (result, addition) pair, built with Internal's `bind`, `ret` and lazy
 * pair patterns. The Monad record comes from `monadRecord` given `pure` and a bind that threads
 * the accumulation forward. The MonadTrans record derives that Monad record from any inner Monad
 * record. Additions are combined with suspended Monoid appends, so nothing is appended until a
 * result is demanded.
 */
#include "Control/Monad/Trans/Accum.h"

#include "Control/Monad/Trans/Class.h"
#include "Control/Monad/Trans/Internal.h"

namespace vux::Control::Monad::Trans::Accum {

using namespace Internal;

namespace {
// Runs m from w and yields field i of the resulting pair, 0 for the result and 1 for the addition.
// The pair is matched lazily, so it is evaluated only when the chosen field is read.
Value component(const Value& dMonad, const Value& m, const Value& w, size_t i) {
    return bind(dMonad, suspend(m, w), rts::fun<1>([dMonad, i](const Value& p) {
                    return ret(dMonad, std::move(pair(p, Match::Lazy)[i]));
                }));
}
}  // namespace

Value evalAccumT(const Value& dMonad, const Value& m, const Value& w) { return component(dMonad, m, w, 0); }
Value execAccumT(const Value& dMonad, const Value& m, const Value& w) { return component(dMonad, m, w, 1); }

Value mapAccumT(const Value& f, const Value& m) {
    return rts::fun<1>([f, m](const Value& w) { return rts::apply(f, suspend(m, w)); });
}

Value evalAccum(const Value& m, const Value& w) { return selectPairField(suspend(m, w), 0); }
Value execAccum(const Value& m, const Value& w) { return selectPairField(suspend(m, w), 1); }

Value inst_Monad_AccumT(const Value& dMonoid, const Value&, const Value& dMonad) {
    // mempty is captured once as a suspended value that every `pure` shares, and `const_` makes
    // the computation ignore the accumulation it is given.
    Value pure = rts::fun<1>([dMonad, none = mempty(dMonoid)](const Value& a) {
        return VUX::Internal::Base::const_(ret(dMonad, Tuple2(a, none)));
    });
    // m >>= k = \w -> m w >>= \~(a, w') -> k a (w <> w') >>= \~(b, w'') -> return (b, w' <> w'')
    Value bindFn = rts::fun<2>([dMonoid, dMonad](const Value& m, const Value& k) {
        return rts::fun<1>([dMonoid, dMonad, m, k](const Value& w) {
            return bind(dMonad, suspend(m, w), rts::fun<1>([dMonoid, dMonad, k, w](const Value& p) {
                            // The continuation runs with the accumulation before the first step
                            // extended by that step's addition: under string concatenation, with w
                            // = "a" and first addition "b", k runs from "ab".
                            auto [a, w1] = pair(p, Match::Lazy);
                            Value next = suspend(k, a, mappendLazy(dMonoid, w, w1));
                            return bind(dMonad, std::move(next),
                                        rts::fun<1>([dMonoid, dMonad, w1 = w1](const Value& q) {
                                            auto [b, w2] = pair(q, Match::Lazy);
                                            // The reported addition is w1 <> w2 only, without w:
                                            // with w = "a", additions "b" then "c", the bind
                                            // reports "bc", not "abc".
                                            return ret(dMonad, Tuple2(b, mappendLazy(dMonoid, w1, w2)));
                                        }));
                        }));
        });
    });
    return Internal::monadRecord(std::move(pure), std::move(bindFn));
}

Value inst_MonadTrans_AccumT(const Value& dMonoid) {
    // Builds the Monad record of `AccumT w m` each time it is applied. The Functor argument is
    // taken from the Monad's Applicative, though `inst_Monad_AccumT` leaves that parameter unnamed
    // and unused.
    Value superclass = rts::fun<1>([dMonoid](const Value& dMonad) {
        return inst_Monad_AccumT(
            dMonoid, VUX::Internal::Base::Applicative_Functor(VUX::Internal::Base::Monad_Applicative(dMonad)),
            dMonad);
    });
    // `lift` ignores the accumulation and pairs each result of m with the shared mempty, so
    // lifting adds nothing.
    Value lift = rts::fun<2>([none = mempty(dMonoid)](const Value& dMonad, const Value& m) {
        return VUX::Internal::Base::const_(bind(
            dMonad, m, rts::fun<1>([dMonad, none](const Value& a) { return ret(dMonad, Tuple2(a, none)); })));
    });
    return Class::C_MonadTrans(std::move(superclass), std::move(lift));
}

Value accum(const Value& dMonad, const Value& f) {
    // f w is suspended and returned as the whole pair, so f must yield a (result, addition) pair.
    // It runs only when that pair is matched.
    return rts::fun<1>([dMonad, f](const Value& w) { return ret(dMonad, suspend(f, w)); });
}

Value look(const Value& dMonoid, const Value& dMonad) {
    return rts::fun<1>(
        [dMonad, none = mempty(dMonoid)](const Value& w) { return ret(dMonad, Tuple2(w, none)); });
}

Value looks(const Value& dMonoid, const Value& dMonad, const Value& f) {
    return rts::fun<1>([dMonad, f, none = mempty(dMonoid)](const Value& w) {
        return ret(dMonad, Tuple2(suspend(f, w), none));
    });
}

Value add(const Value& dMonad, const Value& w) {
    // The same computation for every accumulation: it yields unit and reports w as its addition.
    return VUX::Internal::Base::const_(ret(dMonad, Tuple2(unit(), w)));
}

constinit const rts::StaticFun mapAccumT_closure{rts::static_fun_info<&mapAccumT>};

}  // namespace vux::Control::Monad::Trans::Accum
