/*
 * Gives MonadWriter its defaults (writer through tell and tell through writer), the derived
 * listens and censor, and its records, whose fields run Monoid, Monad, writer, tell, listen, pass.
 * Plain pairs (output, value) form a native instance whose Monad record comes from the output's
 * monoid; WriterT and RWST bind the transformers' operations to the inner records, at once or
 * behind delays. Other layers go through lifted: writer and tell are lifted with Lifting::lift,
 * while listen and pass are rebuilt per layer, passing failures through, threading a reader or
 * state argument, or applying the inner operation unchanged.
 */
#include "Control/Monad/Writer/Class.h"

#include "Control/Monad/Trans/RWS/CPS.h"
#include "Control/Monad/Trans/RWS/Lazy.h"
#include "Control/Monad/Trans/RWS/Strict.h"
#include "Control/Monad/Trans/Writer/CPS.h"
#include "Control/Monad/Trans/Writer/Lazy.h"
#include "Control/Monad/Trans/Writer/Strict.h"
#include "Data/Either.h"
#include "VUX/Internal/Maybe.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.Writer.Class");

namespace vux::Control::Monad::Writer::Class {

namespace T = Control::Monad::Trans;
namespace Base = VUX::Internal::Base;
using Lifting::Layer;
using T::Internal::bind;
using T::Internal::Match;
using T::Internal::pair;
using T::Internal::ret;
using T::Internal::selectPairField;
using T::Internal::suspend;
using T::Internal::Tuple2;
// The tuple type the forcing helpers check pairs against.
constexpr const auto& Pair = VUX::Tuple::Tuple2_type;
using VUX::Record::with;

// writer (a, w) = tell w >> return a: for p = (5, w) this tells w and yields 5.
Value default_writer(const Value& d, const Value& p) {
    VUX_FUNCTION;
    Value dMonad = MonadWriter_Monad(d);
    return Base::op_gt_gt(dMonad, suspend(tell(d), selectPairField(p, 1)),
                          rts::delay([dMonad, a = selectPairField(p, 0)] { return ret(dMonad, a); }));
}

// tell w = writer ((), w), yielding () after adding w.
Value default_tell(const Value& d, const Value& w) {
    VUX_FUNCTION;
    return rts::apply(writer(d), Tuple2(T::Internal::unit(), w));
}

// listens g c = listen c >>= \(a, w) -> return (a, g w), with g w suspended; if c outputs "ab" and
// g is length, the result is (a, 2).
Value listens(const Value& d, const Value& g, const Value& c) {
    VUX_FUNCTION;
    Value dMonad = MonadWriter_Monad(d);
    return bind(dMonad, suspend(listen(d), c), rts::fun<1>([dMonad, g](const Value& x) {
                    return ret(dMonad, Tuple2(selectPairField(x, 0), suspend(g, selectPairField(x, 1))));
                }));
}

// censor f c = pass (c >>= \a -> return (a, f)): pairing each result with f makes pass apply f to
// the output c produced.
Value censor(const Value& d, const Value& f, const Value& c) {
    VUX_FUNCTION;
    Value dMonad = MonadWriter_Monad(d);
    Value withF =
        bind(dMonad, c, rts::fun<1>([dMonad, f](const Value& a) { return ret(dMonad, Tuple2(a, f)); }));
    return rts::apply(pass(d), std::move(withF));
}

// ---------------------------------------------------------------------------------------------
// Pairs (output, value): every pattern irrefutable, no use of the monoid's operations.

namespace {
// Swaps writer's (a, w) into this instance's output-first order: (5, w) becomes (w, 5).
Value pairWriter(const Value& p) {
    VUX_SCC("writer");
    return Tuple2(selectPairField(p, 1), selectPairField(p, 0));
}
Value pairTell(const Value& w) {
    VUX_SCC("tell");
    return Tuple2(w, T::Internal::unit());
}
// (w, a) becomes (w, (a, w)): the output stays and is also returned beside the value.
Value pairListen(const Value& p) {
    VUX_SCC("listen");
    Value w = selectPairField(p, 0);
    return Tuple2(w, Tuple2(selectPairField(p, 1), w));
}
// For p = (w, (a, f)) the result is (f w, a); f w is delayed and forces p and its second component
// only when the output is demanded.
Value pairPass(const Value& p) {
    VUX_SCC("pass");
    Value af = selectPairField(p, 1);
    Value output = rts::delay([p, af] {
        return rts::apply(rts::field(rts::force_as(Pair, af), 1), rts::field(rts::force_as(Pair, p), 0));
    });
    return Tuple2(std::move(output), selectPairField(af, 0));
}

// The Monad record of pairs with a monoid's output: return a = (mempty, a);
// (w, a) >>= k = (w <> w', b) where (w', b) = k a.
Value pairMonad(const Value& dMonoid) {
    // return pairs a with the monoid's mempty, computed at each call.
    Value pure = rts::fun<1>([dMonoid](const Value& a) { return Tuple2(T::Internal::mempty(dMonoid), a); });
    // k runs on m's value only when next is demanded: (xs, 1) >>= \a -> (ys, a + 1) gives (xs <>
    // ys, 2).
    Value bindFn = rts::fun<2>([dMonoid](const Value& m, const Value& k) {
        Value next = suspend(k, selectPairField(m, 1));
        return Tuple2(T::Internal::mappendLazy(dMonoid, selectPairField(m, 0), selectPairField(next, 0)),
                      selectPairField(next, 1));
    });
    return T::Internal::monadRecord(std::move(pure), std::move(bindFn));
}
}  // namespace

// The Monoid field is the caller's record itself, and the four operations are static function
// values; only the Monad record depends on dMonoid.
Value inst_MonadWriter_Tuple2(const Value& dMonoid) {
    VUX_FUNCTION;
    return C_MonadWriter(dMonoid, pairMonad(dMonoid), VUX::Record::static_fun<&pairWriter>.value(),
                         VUX::Record::static_fun<&pairTell>.value(),
                         VUX::Record::static_fun<&pairListen>.value(),
                         VUX::Record::static_fun<&pairPass>.value());
}

// ---------------------------------------------------------------------------------------------
// WriterT and RWST

namespace {
// The operations of a writer variant taking (Monoid, Monad, argument) or (Monad, argument).
template <auto Writer, auto Tell, auto Listen, auto Pass>
Value continuationPassing(Layer layer, const Value& dMonoid, const Value& dMonad) {
    // For the CPS variants, whose operations take both records: tell is bound at once, writer,
    // listen and pass only when their delayed fields are forced.
    return C_MonadWriter(dMonoid, Lifting::monadOf(layer, dMonoid, dMonad),
                         rts::delay([dMonoid, dMonad] { return with<Writer>(dMonoid, dMonad); }),
                         with<Tell>(dMonoid, dMonad),
                         rts::delay([dMonoid, dMonad] { return with<Listen>(dMonoid, dMonad); }),
                         rts::delay([dMonoid, dMonad] { return with<Pass>(dMonoid, dMonad); }));
}
template <auto Writer, auto Tell, auto Listen, auto Pass>
Value direct(Layer layer, const Value& dMonoid, const Value& dMonad, Value writerField) {
    // For the lazy and strict variants, whose tell, listen and pass take only the Monad record;
    // the caller supplies writer, which WriterT binds at once and RWST behind a delay.
    return C_MonadWriter(dMonoid, Lifting::monadOf(layer, dMonoid, dMonad), std::move(writerField),
                         rts::delay([dMonad] { return with<Tell>(dMonad); }),
                         rts::delay([dMonad] { return with<Listen>(dMonad); }),
                         rts::delay([dMonad] { return with<Pass>(dMonad); }));
}
}  // namespace

Value inst_MonadWriter_WriterT_CPS(const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    namespace W = T::Writer::CPS;
    return continuationPassing<&W::writer, &W::tell, &W::listen, &W::pass>(Layer::WriterT_CPS, dMonoid,
                                                                           dMonad);
}

Value inst_MonadWriter_WriterT_Lazy(const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    namespace W = T::Writer::Lazy;
    return direct<&W::writer, &W::tell, &W::listen, &W::pass>(Layer::WriterT_Lazy, dMonoid, dMonad,
                                                              with<&W::writer>(dMonad));
}

Value inst_MonadWriter_WriterT_Strict(const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    namespace W = T::Writer::Strict;
    return direct<&W::writer, &W::tell, &W::listen, &W::pass>(Layer::WriterT_Strict, dMonoid, dMonad,
                                                              with<&W::writer>(dMonad));
}

Value inst_MonadWriter_RWST_CPS(const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    namespace W = T::RWS::CPS;
    return continuationPassing<&W::writer, &W::tell, &W::listen, &W::pass>(Layer::RWST_CPS, dMonoid, dMonad);
}

Value inst_MonadWriter_RWST_Lazy(const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    namespace W = T::RWS::Lazy;
    return direct<&W::writer, &W::tell, &W::listen, &W::pass>(
        Layer::RWST_Lazy, dMonoid, dMonad, rts::delay([dMonad] { return with<&W::writer>(dMonad); }));
}

Value inst_MonadWriter_RWST_Strict(const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    namespace W = T::RWS::Strict;
    return direct<&W::writer, &W::tell, &W::listen, &W::pass>(
        Layer::RWST_Strict, dMonoid, dMonad, rts::delay([dMonad] { return with<&W::writer>(dMonad); }));
}

// ---------------------------------------------------------------------------------------------
// Lifting instances

namespace {
using VUX::Internal::Maybe::Just;
using VUX::Internal::Maybe::Nothing;

// (Nothing, id): what `pass` gives the inner `pass` for a computation that yielded Nothing.
constinit const rts::StaticCon<2> nothingUnchanged{
    0, rts::ref_slot(VUX::Internal::Maybe::Nothing_closure.object()),
    rts::ref_slot(Base::id_closure.object())};

// The components (a, b, c) of ((a, b), c): irrefutably, each selection evaluating the value and
// its first component, or at once.
std::array<Value, 3> nested(const Value& x, Match match) {
    // Strict: x and its first component are forced now; ((a, s'), w) gives {a, s', w}.
    if (match == Match::Strict) {
        const Value& e = rts::force_as(Pair, x);
        const Value& inner = rts::force_as(Pair, rts::field(e, 0));
        return {rts::field(inner, 0), rts::field(inner, 1), rts::field(e, 1)};
    }
    // Lazy: each component is a selection through one delayed value, so building the array forces
    // nothing and demanding any component forces x and its first component.
    Value whole = rts::delay([x] {
        const Value& e = rts::force_as(Pair, x);
        rts::force_as(Pair, rts::field(e, 0));
        return Value(e);
    });
    Value first = selectPairField(whole, 0);
    return {selectPairField(first, 0), selectPairField(first, 1), selectPairField(whole, 1)};
}

// The Either or Maybe layers: a failure passes through `listen` and `pass` untouched.
Value listenFailing(const Value& d, const Value& c, Layer layer) {
    Value dMonad = MonadWriter_Monad(d);
    // For MaybeT, return Nothing is built once per call and shared by every failure.
    Value nothing = layer == Layer::MaybeT ? ret(dMonad, Nothing()) : Value();
    return bind(dMonad, suspend(listen(d), c), rts::fun<1>([dMonad, nothing, layer](const Value& x) {
                    // The inner listen yields (e, w), matched strictly; e is forced to tell
                    // failure from success.
                    auto [e, w] = pair(x, Match::Strict);
                    const Value& result = layer == Layer::MaybeT ? VUX::Internal::Maybe::forceMaybe(e)
                                                                 : Data::Either::forceEither(e);
                    bool failed = layer == Layer::MaybeT ? result->tag == VUX::Internal::Maybe::Nothing_tag
                                                         : result->tag == Data::Either::Left_tag;
                    // A failure is returned as it is and w is dropped: Left err stays Left err,
                    // while Right 3 with output w becomes Right (3, w).
                    if (failed) return layer == Layer::MaybeT ? nothing : ret(dMonad, result);
                    Value both = Tuple2(rts::field(result, 0), w);
                    return ret(dMonad, layer == Layer::MaybeT ? Just(std::move(both))
                                                              : Data::Either::Right(std::move(both)));
                }));
}

// c yields the layer's Maybe or Either of (a, f); this reshapes it into the (result, f) pair the
// inner pass takes, so the inner pass applies f to the output.
Value passFailing(const Value& d, const Value& c, Layer layer) {
    Value dMonad = MonadWriter_Monad(d);
    Value nothing = layer == Layer::MaybeT ? ret(dMonad, nothingUnchanged.value()) : Value();
    Value unwrapped =
        bind(dMonad, c, rts::fun<1>([dMonad, nothing, layer](const Value& e) {
                 const Value& result = layer == Layer::MaybeT ? VUX::Internal::Maybe::forceMaybe(e)
                                                              : Data::Either::forceEither(e);
                 // Failures pair with id so the output passes unchanged: Nothing becomes the
                 // constant (Nothing, id), Left e becomes (Left e, id).
                 if (layer == Layer::MaybeT && result->tag == VUX::Internal::Maybe::Nothing_tag)
                     return nothing;
                 if (layer == Layer::ExceptT && result->tag == Data::Either::Left_tag)
                     return ret(dMonad, Tuple2(result, Base::id_closure.value()));
                 // Success: the inner pair is matched strictly, so Right (3, f) becomes (Right 3,
                 // f).
                 auto [a, f] = pair(rts::field(result, 0), Match::Strict);
                 Value success = layer == Layer::MaybeT ? Just(a) : Data::Either::Right(a);
                 return ret(dMonad, Tuple2(std::move(success), f));
             }));
    return rts::apply(pass(d), std::move(unwrapped));
}

// The state-carrying layers (StateT, and AccumT with the accumulated value as its state): the
// layered computation runs with the state given, and its pair is rearranged around the output.
Value listenCarrying(const Value& d, const Value& c, Match match) {
    // A function of the state s: c s runs under the inner listen, and its ((a, s'), w) becomes
    // ((a, w), s').
    return rts::fun<1>([d, c, match](const Value& s) {
        Value dMonad = MonadWriter_Monad(d);
        return bind(dMonad, suspend(listen(d), suspend(c, s)), rts::fun<1>([dMonad, match](const Value& x) {
                        auto [a, next, w] = nested(x, match);
                        return ret(dMonad, Tuple2(Tuple2(a, w), next));
                    }));
    });
}

Value passCarrying(const Value& d, const Value& c, Match match) {
    // A function of the state s: c s yields ((a, f), s'), rearranged to ((a, s'), f) so the inner
    // pass applies f to the output and yields (a, s').
    return rts::fun<1>([d, c, match](const Value& s) {
        Value dMonad = MonadWriter_Monad(d);
        Value rearranged = bind(dMonad, suspend(c, s), rts::fun<1>([dMonad, match](const Value& x) {
                                    auto [a, f, next] = nested(x, match);
                                    return ret(dMonad, Tuple2(Tuple2(a, next), f));
                                }));
        return rts::apply(pass(d), std::move(rearranged));
    });
}

Value liftedListen(Layer layer, const Value& d, const Value& c) {
    // Any layer without its own case applies the inner listen to c directly.
    switch (layer) {
        case Layer::ExceptT:
        case Layer::MaybeT: return listenFailing(d, c, layer);
        case Layer::ReaderT:
            // ReaderT: a function of the environment r running c r under the inner listen, with no
            // reshaping.
            return rts::fun<1>([d, c](const Value& r) { return rts::apply(listen(d), suspend(c, r)); });
        // Strict StateT matches the pairs strictly; lazy StateT and AccumT keep them irrefutable.
        case Layer::StateT_Strict: return listenCarrying(d, c, Match::Strict);
        case Layer::StateT_Lazy:
        case Layer::AccumT: return listenCarrying(d, c, Match::Lazy);
        default: return rts::apply(listen(d), c);  // IdentityT
    }
}

Value liftedPass(Layer layer, const Value& d, const Value& c) {
    // Mirrors liftedListen, with the inner pass in place of listen.
    switch (layer) {
        case Layer::ExceptT:
        case Layer::MaybeT: return passFailing(d, c, layer);
        case Layer::ReaderT:
            return rts::fun<1>([d, c](const Value& r) { return rts::apply(pass(d), suspend(c, r)); });
        case Layer::StateT_Strict: return passCarrying(d, c, Match::Strict);
        case Layer::StateT_Lazy:
        case Layer::AccumT: return passCarrying(d, c, Match::Lazy);
        default: return rts::apply(pass(d), c);  // IdentityT
    }
}

// dAccum: AccumT's own `Monoid` record (its `Monad` record and the `mempty` its lifting adds).
Value lifted(Layer layer, const Value& dAccum, const Value& d) {
    // The inner Monoid field is forced when this record is built, not when first used.
    Value dMonoid = rts::force(MonadWriter_Monoid(d));
    // Each lift reads d's Monad record at call time; dAccum is non-empty only for AccumT.
    auto lifted = [layer, dAccum, d](Value x) {
        return Lifting::lift(layer, dAccum, MonadWriter_Monad(d), std::move(x));
    };
    // Every field but the Monoid is delayed, so the operations are built only when first used.
    return C_MonadWriter(
        std::move(dMonoid),
        rts::delay([layer, dAccum, d] { return Lifting::monadOf(layer, dAccum, MonadWriter_Monad(d)); }),
        rts::delay([d, lifted] {
            return rts::fun<1>([d, lifted](const Value& p) { return lifted(suspend(writer(d), p)); });
        }),
        rts::delay([d, lifted] {
            return rts::fun<1>([d, lifted](const Value& w) { return lifted(suspend(tell(d), w)); });
        }),
        rts::delay([layer, d] {
            // listen and pass are not lifted: their argument c is already a computation of this
            // layer, so each is rebuilt per layer.
            return rts::fun<1>([layer, d](const Value& c) { return liftedListen(layer, d, c); });
        }),
        rts::delay([layer, d] {
            return rts::fun<1>([layer, d](const Value& c) { return liftedPass(layer, d, c); });
        }));
}
}  // namespace

// Only AccumT passes a record as dAccum; every other layer passes an empty Value.
Value inst_MonadWriter_ExceptT(const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::ExceptT, Value(), d);
}
Value inst_MonadWriter_IdentityT(const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::IdentityT, Value(), d);
}
Value inst_MonadWriter_MaybeT(const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::MaybeT, Value(), d);
}
Value inst_MonadWriter_ReaderT(const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::ReaderT, Value(), d);
}
Value inst_MonadWriter_StateT_Lazy(const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::StateT_Lazy, Value(), d);
}
Value inst_MonadWriter_StateT_Strict(const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::StateT_Strict, Value(), d);
}
Value inst_MonadWriter_AccumT(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return lifted(Layer::AccumT, dMonoid, d);
}

// ---------------------------------------------------------------------------------------------
// Type representations

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.Writer.Class");
// MonadWriter's type constructor has Lifting's capability kind.
VUX_DEFINE_TYCON(tcMonadWriter, trModule, "MonadWriter", 0, &Lifting::kindCapability.header);

}  // namespace vux::Control::Monad::Writer::Class
