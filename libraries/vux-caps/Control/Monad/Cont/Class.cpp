/*
 * Implements the helpers and instances of the continuation capability: label and label_ built on a
 * record's callCC, a generic liftCallCC for any MonadTrans, the static ContT record, and the
 * lifting records for each layer. Lifting through a layer works in two steps. First, callCCThrough
 * takes the layer's own arguments (environment, state, output) when the lifted computation runs
 * and calls the inner callCC. It then hands f an escape that escapeOf builds from the inner
 * continuation c. escapeOf decides what a jump keeps, while callCCThrough decides how many
 * arguments the layer takes and what start and none hold, so a new layer needs a case in both
 * switches.
 */
#include "Control/Monad/Cont/Class.h"

#include "Control/Monad/Trans/Class.h"
#include "Control/Monad/Trans/Cont.h"
#include "Control/Monad/Trans/Internal.h"
#include "Data/Either.h"
#include "VUX/Internal/Maybe.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.Cont.Class");

namespace vux::Control::Monad::Cont::Class {

namespace T = Control::Monad::Trans;
namespace Base = VUX::Internal::Base;
using Lifting::Layer;
using T::Internal::bind;
using T::Internal::ret;
using T::Internal::suspend;
using T::Internal::Tuple2;
using T::Internal::Tuple3;
using VUX::Record::ref;

// ---------------------------------------------------------------------------------------------
// label, label_, liftCallCC

namespace {
// The jump of `label` to the escape k: go b = k (go, b), with go made anew from k at each jump.
Value jumpTo(const Value& k) {
    // Example: label a yields (go, a). Calling go b applies k to (go', b), so the callCC
    // computation yields again, now (go', b), where go' is a fresh closure over the same k.
    return rts::fun<1>([k](const Value& b) { return rts::apply(k, Tuple2(jumpTo(k), b)); });
}

// The jump action of `label_`: the computation k x, where x is the same action made anew.
Value jumpAction(const Value& k) {
    // Forcing the action applies k to a fresh jumpAction(k), so after each jump label_ yields a
    // new action that jumps to the same point.
    return rts::delay([k] { return rts::apply(k, jumpAction(k)); });
}
}  // namespace

Value label(const Value& d, const Value& a) {
    VUX_FUNCTION;
    Value dMonad = MonadCont_Monad(d);
    // The callCC body returns at once, so the first pass through label yields (jumpTo k, a)
    // without jumping.
    return rts::apply(callCC(d),
                      rts::fun<1>([dMonad, a](const Value& k) { return ret(dMonad, Tuple2(jumpTo(k), a)); }));
}

Value label_(const Value& d) {
    VUX_FUNCTION;
    Value dMonad = MonadCont_Monad(d);
    // label_ works like label without a value: the body yields the jump action itself.
    return rts::apply(callCC(d),
                      rts::fun<1>([dMonad](const Value& k) { return ret(dMonad, jumpAction(k)); }));
}

Value liftCallCC(const Value& dT, const Value& dM, const Value&) {
    VUX_FUNCTION;
    // The Monad record of t m is built on first use and shared by every call of the returned
    // operation.
    Value dTM = rts::delay([dT, dM] { return T::Class::monadOf(dT, dM); });
    // f is the callCC-shaped operation of m, and g is the body written for t m.
    return rts::fun<2>([dT, dM, dTM](const Value& f, const Value& g) {
        // escape is what f receives. Given m's exit, it returns pure in m of the t m computation g
        // h, so f's computation yields a t m computation as its result.
        Value escape = rts::fun<1>([dT, dM, dTM, g](const Value& exit) {
            Value h = rts::fun<1>([dT, dM, dTM, exit](const Value& x) {
                // h x performs the jump: it passes pure x (in t m) to exit and lifts that jump
                // into t m.
                Value pureX = rts::delay([dTM, x] { return Base::pure(Base::Monad_Applicative(dTM), x); });
                return T::Class::lift(dT, dM, suspend(exit, pureX));
            });
            return rts::delay([dM, g, h] { return Base::pure(Base::Monad_Applicative(dM), suspend(g, h)); });
        });
        // lift (f escape) yields a t m computation as its result; binding it with id then runs
        // that computation, joining the two levels.
        Value lifted = rts::delay([dT, dM, f, escape] { return T::Class::lift(dT, dM, suspend(f, escape)); });
        return bind(dTM, lifted, Base::id_closure.value());
    });
}

// ---------------------------------------------------------------------------------------------
// Instances

constinit const VUX::Record::Static<C_MonadCont_class> inst_MonadCont_ContT_closure{
    ref(T::Cont::inst_Monad_ContT_closure), ref(T::Cont::callCC_closure)};

namespace {
// The escape of a layer from the inner continuation c: what a jump with a keeps of the layer's
// own arguments. `start` is the output so far when callCC started (CPS writers), `none` the
// empty output or accumulation.
Value escapeOf(Layer layer, const Value& c, const Value& start, const Value& none) {
    // Each case returns a function from the jump value a to a computation in the layer's own
    // representation. That function calls c with the result the inner computation would have
    // produced at that point.
    switch (layer) {
        case Layer::ExceptT:
            // For ExceptT a jump counts as success, so a is wrapped as Right.
            return rts::fun<1>([c](const Value& a) { return rts::apply(c, Data::Either::Right(a)); });
        case Layer::MaybeT:
            // For MaybeT a jump likewise counts as success, so a is wrapped as Just.
            return rts::fun<1>([c](const Value& a) { return rts::apply(c, VUX::Internal::Maybe::Just(a)); });
        // ReaderT ignores the environment at the jump; const_ discards it.
        case Layer::ReaderT: return rts::fun<1>([c](const Value& a) { return Base::const_(suspend(c, a)); });
        case Layer::StateT_Lazy:
        case Layer::StateT_Strict:
            // StateT keeps the state current at the jump: c receives (a, s), where s is the state
            // when k was called.
            return rts::fun<1>([c](const Value& a) {
                return rts::fun<1>([c, a](const Value& s) { return rts::apply(c, Tuple2(a, s)); });
            });
        case Layer::WriterT_Lazy:
        case Layer::WriterT_Strict:
            // The lazy and strict writers append nothing at a jump: the output paired with a is
            // none.
            return rts::fun<1>([c, none](const Value& a) { return rts::apply(c, Tuple2(a, none)); });
        case Layer::WriterT_CPS:
        case Layer::AccumT:  // the jump adds nothing: `none` for AccumT, the output so far for the writer
            // The current output argument is ignored and c receives start instead. For
            // WriterT_CPS, start is the output when callCC began, so anything written between
            // callCC and the jump is dropped.
            return rts::fun<1>([c, start](const Value& a) {
                return rts::fun<1>([c, a, start](const Value&) { return rts::apply(c, Tuple2(a, start)); });
            });
        case Layer::RWST_Lazy:
        case Layer::RWST_Strict:
            // For RWST lazy and strict, the environment is ignored, the state at the jump is kept,
            // and the output is none.
            return rts::fun<1>([c, none](const Value& a) {
                return rts::fun<2>(
                    [c, a, none](const Value&, const Value& s) { return rts::apply(c, Tuple3(a, s, none)); });
            });
        case Layer::RWST_CPS:
            // RWST_CPS works like the CPS writer: the state at the jump is kept and the output is
            // reset to start.
            return rts::fun<1>([c, start](const Value& a) {
                return rts::fun<3>([c, a, start](const Value&, const Value& s, const Value&) {
                    return rts::apply(c, Tuple3(a, s, start));
                });
            });
        default:  // IdentityT
            return c;
    }
}

// `callCC f` through a layer: the inner callCC, f k run from the arguments callCC was given.
Value callCCThrough(Layer layer, const Value& dMonoid, const Value& d, const Value& f) {
    // The inner callCC is selected once for each callCC f.
    Value inner = callCC(d);
    // mempty is computed only when called, and only the layers that need it call it.
    auto withNone = [dMonoid] { return T::Internal::mempty(dMonoid); };
    switch (layer) {
        case Layer::ReaderT:
        case Layer::StateT_Lazy:
        case Layer::StateT_Strict:
        case Layer::WriterT_CPS:
        case Layer::AccumT:
            // These layers take one argument w (environment, state or output) when run, and f's
            // computation is applied to that same w.
            return rts::fun<1>([layer, inner, f, withNone](const Value& w) {
                // For AccumT a jump adds mempty. For the other layers start is the argument
                // itself, which the ReaderT and StateT escapes ignore.
                Value start = layer == Layer::AccumT ? withNone() : w;
                return rts::apply(inner, rts::fun<1>([layer, f, w, start](const Value& c) {
                                      return rts::apply(f, escapeOf(layer, c, start, Value()), w);
                                  }));
            });
        case Layer::RWST_Lazy:
        case Layer::RWST_Strict:
            // withNone runs on each run of the computation and provides the none output for the
            // escape.
            return rts::fun<2>([layer, inner, f, withNone](const Value& r, const Value& s) {
                Value none = withNone();
                return rts::apply(inner, rts::fun<1>([layer, f, r, s, none](const Value& c) {
                                      return rts::apply(f, escapeOf(layer, c, Value(), none), r, s);
                                  }));
            });
        case Layer::RWST_CPS:
            // start is the output w given when the RWST_CPS computation runs, so the escape resets
            // to it.
            return rts::fun<3>([layer, inner, f](const Value& r, const Value& s, const Value& w) {
                return rts::apply(inner, rts::fun<1>([layer, f, r, s, w](const Value& c) {
                                      return rts::apply(f, escapeOf(layer, c, w, Value()), r, s, w);
                                  }));
            });
        default: {  // ExceptT, IdentityT, MaybeT, lazy and strict WriterT
            // Only the lazy and strict writers need none. Because these layers take no argument,
            // it is computed once, when callCC f is built.
            Value none =
                layer == Layer::WriterT_Lazy || layer == Layer::WriterT_Strict ? withNone() : Value();
            // The inner callCC is applied immediately, since there is no layer argument to wait
            // for.
            return rts::apply(inner, rts::fun<1>([layer, f, none](const Value& c) {
                                  return rts::apply(f, escapeOf(layer, c, Value(), none));
                              }));
        }
    }
}
}  // namespace

Value liftedMonadCont(Layer layer, const Value& dMonoid, const Value& d) {
    // The Monad record is delayed and built from field 0 of d, the inner Monad record, for the
    // given layer.
    return C_MonadCont(
        rts::delay(
            [layer, dMonoid, d] { return Lifting::monadOf(layer, dMonoid, T::Internal::selectField(d, 0)); }),
        rts::fun<1>([layer, dMonoid, d](const Value& f) { return callCCThrough(layer, dMonoid, d, f); }));
}

Value inst_MonadCont_ExceptT(const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::ExceptT, Value(), d);
}
Value inst_MonadCont_IdentityT(const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::IdentityT, Value(), d);
}
Value inst_MonadCont_MaybeT(const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::MaybeT, Value(), d);
}
Value inst_MonadCont_ReaderT(const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::ReaderT, Value(), d);
}
Value inst_MonadCont_StateT_Lazy(const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::StateT_Lazy, Value(), d);
}
Value inst_MonadCont_StateT_Strict(const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::StateT_Strict, Value(), d);
}
Value inst_MonadCont_WriterT_CPS(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::WriterT_CPS, dMonoid, d);
}
Value inst_MonadCont_WriterT_Lazy(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::WriterT_Lazy, dMonoid, d);
}
Value inst_MonadCont_WriterT_Strict(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::WriterT_Strict, dMonoid, d);
}
Value inst_MonadCont_RWST_CPS(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::RWST_CPS, dMonoid, d);
}
Value inst_MonadCont_RWST_Lazy(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::RWST_Lazy, dMonoid, d);
}
Value inst_MonadCont_RWST_Strict(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    return liftedMonadCont(Layer::RWST_Strict, dMonoid, d);
}
Value inst_MonadCont_AccumT(const Value& dMonoid, const Value& d) {
    VUX_FUNCTION;
    // AccumT's Monoid record supplies the mempty that its escapes pass as the accumulation added
    // by a jump.
    return liftedMonadCont(Layer::AccumT, dMonoid, d);
}

// ---------------------------------------------------------------------------------------------
// Type representations

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.Cont.Class");
// MonadCont's tycon takes the kind from computation to constraint, not the capability kind used by
// MonadAccum and MonadError.
VUX_DEFINE_TYCON(tcMonadCont, trModule, "MonadCont", 0, &Lifting::kindComputationToConstraint.header);

}  // namespace vux::Control::Monad::Cont::Class
