/*
 * Defines the default operations of the MonadAccum capability, its native record for AccumT over
 * Identity, and the records that carry an inner capability through a layered type. The defaults
 * lean on one another: default_look and default_add go through the record's accum, and
 * default_accum goes through look and add. A record therefore cannot take both default_look and
 * default_accum, since each would call the other. The LiftingAccum instance and the derived
 * instances share liftedRecord, which wraps each of the inner record's three operations in a lift
 * function. They differ only in the Monad record and the lift they pass to it.
 */
#include "Control/Monad/Accum.h"

#include "Control/Monad/Trans/Accum.h"
#include "Control/Monad/Trans/Class.h"
#include "Control/Monad/Trans/Internal.h"
#include "Data/Functor/Identity.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.Accum");

namespace vux::Control::Monad::Accum {

namespace T = Control::Monad::Trans;
namespace Base = VUX::Internal::Base;
using Lifting::Layer;
using T::Internal::Match;
using T::Internal::selectField;
using T::Internal::suspend;
using T::Internal::Tuple2;

namespace {
// The Functor record is reached through the Applicative superclass of the Monad record, and is
// used below for <$ and fmap.
Value functorOf(const Value& dMonad) { return Base::Applicative_Functor(Base::Monad_Applicative(dMonad)); }
}  // namespace

Value default_look(const Value& d) {
    VUX_FUNCTION;
    // The Monoid record is field 0 of d; none is computed once per default_look call and shared by
    // every run of the resulting computation.
    Value none = T::Internal::mempty(selectField(d, 0));
    // look is written as accum: the function returns the whole accumulation as the result and
    // appends none. With accumulation [1,2] it gives ([1,2], mempty).
    return rts::apply(accum(d), rts::fun<1>([none](const Value& w) { return Tuple2(w, none); }));
}

Value default_add(const Value& d, const Value& x) {
    VUX_FUNCTION;
    // const_ makes the function ignore the accumulation, so the computation yields () and appends
    // x whatever was accumulated before.
    return rts::apply(accum(d), Base::const_(Tuple2(T::Internal::unit(), x)));
}

Value default_accum(const Value& d, const Value& f) {
    VUX_FUNCTION;
    Value dMonad = MonadAccum_Monad(d);
    Value dFunctor = functorOf(dMonad);
    // look runs first, and the accumulation acc is then fed to f; the result and the appended
    // value both come from that one application f acc.
    return T::Internal::bind(dMonad, look(d), rts::fun<1>([d, dFunctor, f](const Value& acc) {
                                 // The lazy match splits f acc into two projections without
                                 // evaluating it. p[1] is demanded only when add runs, and p[0]
                                 // only when the result is used.
                                 std::array<Value, 2> p = T::Internal::pair(suspend(f, acc), Match::Lazy);
                                 Value added = suspend(add(d), p[1]);
                                 // p[0] <$ added runs add on the second component and replaces its
                                 // () with the first component. Example: with f = \acc -> (length
                                 // acc, [9]) and acc [1,2], the computation appends [9] and yields
                                 // 2.
                                 return rts::apply(Base::op_lt_dollar(dFunctor), p[0], added);
                             }));
}

Value looks(const Value& d, const Value& g) {
    VUX_FUNCTION;
    // look is delayed, so the record's look field is not selected until fmap demands the
    // computation.
    Value looked = rts::delay([d] { return Value(look(d)); });
    // Example: with accumulation [1,2] and g = sum, the computation yields 3 and appends whatever
    // look appends.
    return Base::fmap(functorOf(MonadAccum_Monad(d)), g, looked);
}

// ---------------------------------------------------------------------------------------------
// AccumT over Identity: a computation is the function from the accumulation to (result, added).

namespace {
// add v as an AccumT computation ignores the accumulation, yields () and appends v.
Value addNative(const Value& v) {
    return rts::fun<1>([v](const Value&) { return Tuple2(T::Internal::unit(), v); });
}
// f already maps the accumulation to (result, added), which is exactly an AccumT computation, so
// the wrapper only applies it.
Value accumNative(const Value& f) {
    return rts::fun<1>([f](const Value& acc) { return rts::apply(f, acc); });
}
}  // namespace

Value inst_MonadAccum_AccumT(const Value& dMonoid) {
    VUX_FUNCTION;
    using Data::Functor::Identity::inst_Monad_Identity;
    // The fields are, in order: the Monoid record, the Monad record (delayed, built by
    // Lifting::monadOf for AccumT over Identity), look, add and accum. look returns the
    // accumulation as its result and calls mempty afresh on each run.
    return C_MonadAccum(
        dMonoid,
        rts::delay([dMonoid] { return Lifting::monadOf(Layer::AccumT, dMonoid, inst_Monad_Identity()); }),
        rts::fun<1>([dMonoid](const Value& acc) { return Tuple2(acc, T::Internal::mempty(dMonoid)); }),
        VUX::Record::static_fun<&addNative>.value(), VUX::Record::static_fun<&accumNative>.value());
}

// ---------------------------------------------------------------------------------------------
// LiftingAccum

Value inst_Functor_LiftingAccum(const Value& dFunctor) {
    VUX_FUNCTION;
    // The three wrapper records are built by the Lifting helpers alone; nothing in them is
    // specific to accumulation.
    return Lifting::wrappedFunctor(dFunctor);
}

Value inst_Applicative_LiftingAccum(const Value& dApplicative) {
    VUX_FUNCTION;
    return Lifting::wrappedApplicative(dApplicative);
}

Value inst_Monad_LiftingAccum(const Value& dMonad) {
    VUX_FUNCTION;
    return Lifting::wrappedMonad(dMonad);
}

namespace {
// The record lifting d's operations with `lifted` (a function of the inner computation), field 1
// copied from the evaluated d, field 2 as given.
template <class Lift>
Value liftedRecord(const Value& d, Value dMonad, Lift lifted) {
    // The Monoid record is selected when the record is built, while dMonad is stored exactly as
    // the caller passed it.
    Value dMonoid = MonadAccum_Monoid(d);
    // add and accum each suspend the inner operation applied to their argument and hand it to
    // lifted. The inner add or accum therefore runs only when the lifted computation does.
    return C_MonadAccum(std::move(dMonoid), std::move(dMonad), rts::delay([d, lifted] {
                            // look is a delayed value, not a function, so lifting happens when the
                            // field is first demanded; the inner look is delayed inside it as
                            // well.
                            return lifted(rts::delay([d] { return Value(look(d)); }));
                        }),
                        rts::fun<1>([d, lifted](const Value& v) { return lifted(suspend(add(d), v)); }),
                        rts::fun<1>([d, lifted](const Value& f) { return lifted(suspend(accum(d), f)); }));
}
}  // namespace

Value inst_MonadAccum_LiftingAccum(const Value& dMonadTrans, const Value& dMonad, const Value& d) {
    VUX_FUNCTION;
    // The outer Monad record is the LiftingAccum Monad record built from dMonad.
    return liftedRecord(d, inst_Monad_LiftingAccum(dMonad), [dMonadTrans, d](Value x) {
        // lift is given the Monad record of d, so d must be the capability of the inner m, not of
        // t m.
        return T::Class::lift(dMonadTrans, MonadAccum_Monad(d), std::move(x));
    });
}

// ---------------------------------------------------------------------------------------------
// Derived instances

namespace {
// The outer Monad record is built from the layer, the output Monoid record and the inner Monad
// record (field 1 of d), and it is delayed until demanded. Each operation is then lifted with that
// layer's own lift.
Value derived(Layer layer, const Value& dOutput, const Value& d) {
    return liftedRecord(
        d, rts::delay([layer, dOutput, d] { return Lifting::monadOf(layer, dOutput, selectField(d, 1)); }),
        [layer, dOutput, d](Value x) {
            // dOutput is Value() for every layer except the lazy and strict WriterT and RWST,
            // which pass their output Monoid record.
            return Lifting::lift(layer, dOutput, MonadAccum_Monad(d), std::move(x));
        });
}
}  // namespace

Value inst_MonadAccum_MaybeT(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::MaybeT, Value(), d);
}
Value inst_MonadAccum_ContT(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::ContT, Value(), d);
}
Value inst_MonadAccum_ExceptT(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::ExceptT, Value(), d);
}
Value inst_MonadAccum_IdentityT(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::IdentityT, Value(), d);
}
Value inst_MonadAccum_ReaderT(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::ReaderT, Value(), d);
}
Value inst_MonadAccum_SelectT(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::SelectT, Value(), d);
}
Value inst_MonadAccum_StateT_Lazy(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::StateT_Lazy, Value(), d);
}
Value inst_MonadAccum_StateT_Strict(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::StateT_Strict, Value(), d);
}
Value inst_MonadAccum_WriterT_CPS(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::WriterT_CPS, Value(), d);
}
Value inst_MonadAccum_WriterT_Lazy(const Value& d, const Value& dMonoid) {
    VUX_FUNCTION;
    // The lazy writer hands its output Monoid record on to both Lifting::monadOf and
    // Lifting::lift.
    return derived(Layer::WriterT_Lazy, dMonoid, d);
}
Value inst_MonadAccum_WriterT_Strict(const Value& d, const Value& dMonoid) {
    VUX_FUNCTION;
    return derived(Layer::WriterT_Strict, dMonoid, d);
}
Value inst_MonadAccum_RWST_CPS(const Value& d) {
    VUX_FUNCTION;
    return derived(Layer::RWST_CPS, Value(), d);
}
Value inst_MonadAccum_RWST_Lazy(const Value& d, const Value& dMonoid) {
    VUX_FUNCTION;
    return derived(Layer::RWST_Lazy, dMonoid, d);
}
Value inst_MonadAccum_RWST_Strict(const Value& d, const Value& dMonoid) {
    VUX_FUNCTION;
    return derived(Layer::RWST_Strict, dMonoid, d);
}

// ---------------------------------------------------------------------------------------------
// Type representations

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.Accum");
// MonadAccum's tycon takes the capability kind defined in Lifting.
VUX_DEFINE_TYCON(tcMonadAccum, trModule, "MonadAccum", 0, &Lifting::kindCapability.header);
VUX_DEFINE_LIFTING_WRAPPER(trModule, LiftingAccum);

}  // namespace vux::Control::Monad::Accum
