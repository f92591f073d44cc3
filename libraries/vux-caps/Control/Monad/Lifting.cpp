/*
 * Builds, for each Layer, the layered type's Monad record and the lift of an inner computation. It
 * does this through a switch that names every layer, and it also rebuilds the records of wrappers
 * that share their wrapped type's representation. Lifting instances in the capability modules call
 * monadOf for their Monad field, and lift for each operation that only runs an inner computation.
 * The second half defines static kind representations shared by those modules' type constructors;
 * each constant is chained by address to the ones it is built from.
 */
#include "Control/Monad/Lifting.h"

#include "Control/Monad/Trans/Accum.h"
#include "Control/Monad/Trans/Cont.h"
#include "Control/Monad/Trans/Except.h"
#include "Control/Monad/Trans/Identity.h"
#include "Control/Monad/Trans/Maybe.h"
#include "Control/Monad/Trans/RWS/CPS.h"
#include "Control/Monad/Trans/RWS/Lazy.h"
#include "Control/Monad/Trans/RWS/Strict.h"
#include "Control/Monad/Trans/Reader.h"
#include "Control/Monad/Trans/Select.h"
#include "Control/Monad/Trans/State/Lazy.h"
#include "Control/Monad/Trans/State/Strict.h"
#include "Control/Monad/Trans/Writer/CPS.h"
#include "Control/Monad/Trans/Writer/Lazy.h"
#include "Control/Monad/Trans/Writer/Strict.h"
#include "Data/Either.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Control.Monad.Lifting");

namespace vux::Control::Monad::Lifting {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Control.Monad.Lifting");

namespace T = Control::Monad::Trans;
namespace Base = VUX::Internal::Base;
using T::Internal::bind;
using T::Internal::ret;
using T::Internal::Tuple2;
using T::Internal::Tuple3;

// Each case passes only the records that layer's Monad instance takes: ContT takes none, and CPS
// WriterT and CPS RWST ignore dMonoid, so callers may pass an empty Value there.
Value monadOf(Layer layer, const Value& dMonoid, const Value& dMonad) {
    VUX_FUNCTION;
    switch (layer) {
        case Layer::ContT: return T::Cont::inst_Monad_ContT();
        case Layer::ExceptT: return T::Except::inst_Monad_ExceptT(dMonad);
        case Layer::IdentityT: return T::Identity::inst_Monad_IdentityT(dMonad);
        case Layer::MaybeT: return T::Maybe::inst_Monad_MaybeT(dMonad);
        case Layer::ReaderT: return T::Reader::inst_Monad_ReaderT(dMonad);
        case Layer::SelectT: return T::Select::inst_Monad_SelectT(dMonad);
        case Layer::StateT_Lazy: return T::State::Lazy::inst_Monad_StateT_Lazy(dMonad);
        case Layer::StateT_Strict: return T::State::Strict::inst_Monad_StateT_Strict(dMonad);
        case Layer::WriterT_CPS: return T::Writer::CPS::inst_Monad_WriterT_CPS(dMonad);
        case Layer::WriterT_Lazy: return T::Writer::Lazy::inst_Monad_WriterT_Lazy(dMonoid, dMonad);
        case Layer::WriterT_Strict: return T::Writer::Strict::inst_Monad_WriterT_Strict(dMonoid, dMonad);
        // AccumT's instance also takes the inner Functor record, reached through the inner Monad's
        // Applicative superclass.
        case Layer::AccumT:
            return T::Accum::inst_Monad_AccumT(
                dMonoid, Base::Applicative_Functor(Base::Monad_Applicative(dMonad)), dMonad);
        case Layer::RWST_CPS: return T::RWS::CPS::inst_Monad_RWST_CPS(dMonad);
        case Layer::RWST_Lazy: return T::RWS::Lazy::inst_Monad_RWST_Lazy(dMonoid, dMonad);
        case Layer::RWST_Strict: return T::RWS::Strict::inst_Monad_RWST_Strict(dMonoid, dMonad);
    }
    // Reached only by a Layer value outside the enumerators, such as one cast from an integer;
    // lift ends with the same guard.
    rts::raise_error("not a layer of the lifting table");
}

namespace {
// x >>= \a -> return (wrap a)
template <class Wrap>
Value then(const Value& dMonad, Value x, Wrap wrap) {
    // The bound function and each inner return capture dMonad and wrap by value, so the result
    // does not depend on the caller's arguments staying alive.
    return bind(dMonad, std::move(x),
                rts::fun<1>([dMonad, wrap](const Value& a) { return ret(dMonad, wrap(a)); }));
}
}  // namespace

// Each case builds the layer's run-time form directly: a function of the continuation, state,
// output or environment where the layer has one, otherwise an inner computation whose result is
// wrapped.
Value lift(Layer layer, const Value& dMonoid, const Value& dMonad, Value x) {
    VUX_FUNCTION;
    switch (layer) {
        // The continuation c is bound straight after x, so lift x applied to c is x >>= c.
        case Layer::ContT: return rts::fun<1>([dMonad, x](const Value& c) { return bind(dMonad, x, c); });
        case Layer::ExceptT:
            return then(dMonad, std::move(x), [](const Value& a) { return Data::Either::Right(a); });
        case Layer::MaybeT:
            return then(dMonad, std::move(x), [](const Value& a) { return VUX::Internal::Maybe::Just(a); });
        case Layer::IdentityT: return x;
        case Layer::ReaderT:
        case Layer::SelectT: return Base::const_(std::move(x));
        case Layer::StateT_Lazy:
        case Layer::StateT_Strict:
        case Layer::WriterT_CPS:
            // The state, or CPS output so far, arrives as s and comes back unchanged beside the
            // result: with s = 5 and x yielding a, the run yields (a, 5).
            return rts::fun<1>([dMonad, x](const Value& s) {
                return then(dMonad, x, [s](const Value& a) { return Tuple2(a, s); });
            });
        case Layer::WriterT_Lazy:
        case Layer::WriterT_Strict:
            // mempty is taken once, when lift is called, and captured into every run.
            return then(dMonad, std::move(x),
                        [none = T::Internal::mempty(dMonoid)](const Value& a) { return Tuple2(a, none); });
        case Layer::AccumT:
            return Base::const_(
                then(dMonad, std::move(x),
                     [none = T::Internal::mempty(dMonoid)](const Value& a) { return Tuple2(a, none); }));
        case Layer::RWST_CPS:
            // The environment is the unnamed first argument and is dropped; the state and output
            // so far are returned as given.
            return rts::fun<3>([dMonad, x](const Value&, const Value& s, const Value& w) {
                return then(dMonad, x, [s, w](const Value& a) { return Tuple3(a, s, w); });
            });
        case Layer::RWST_Lazy:
        case Layer::RWST_Strict:
            // Lazy and strict RWST take no output argument, so the triple carries the state and
            // the mempty captured at lift time.
            return rts::fun<2>(
                [dMonad, x, none = T::Internal::mempty(dMonoid)](const Value&, const Value& s) {
                    return then(dMonad, x, [s, none](const Value& a) { return Tuple3(a, s, none); });
                });
    }
    rts::raise_error("not a layer of the lifting table");
}

Value wrappedFunctor(const Value& dFunctor) {
    // A fresh Functor record holding fields 0 and 1 of the wrapped one.
    return Base::C_Functor(T::Internal::selectField(dFunctor, 0), T::Internal::selectField(dFunctor, 1));
}

Value wrappedApplicative(const Value& dApplicative) {
    // This lambda captures by reference and is called only within this expression; the delayed
    // superclass copies dApplicative because it may run later.
    auto field = [&dApplicative](size_t i) { return T::Internal::selectField(dApplicative, i); };
    return Base::C_Applicative(
        rts::delay([dApplicative] { return wrappedFunctor(T::Internal::selectField(dApplicative, 0)); }),
        field(1), field(2), field(3), field(4), field(5));
}

Value wrappedMonad(const Value& dMonad) {
    auto field = [&dMonad](size_t i) { return T::Internal::selectField(dMonad, i); };
    // Field 0 is the superclass: it is delayed and rebuilt through wrappedApplicative, which in
    // turn rebuilds the Functor, so the chain is built only as far as it is forced.
    return Base::C_Monad(
        rts::delay([dMonad] { return wrappedApplicative(T::Internal::selectField(dMonad, 0)); }), field(1),
        field(2), field(3));
}

// ---------------------------------------------------------------------------------------------
// Kinds of the type representations

namespace {
using VUX::Types::kindConstraint;
using VUX::Types::kindType;
using VUX::Types::kindTypeToType;
// Kind representations are constant two-field constructors whose fields point at other constants,
// so nested kinds are written inside out.
constexpr rts::StaticCon<2> pair(uint8_t tag, const rts::Object* a, const rts::Object* b) {
    return rts::StaticCon<2>(tag, rts::ref_slot(a), rts::ref_slot(b));
}
constexpr rts::StaticCon<2> arrow(const rts::Object* from, const rts::Object* to) {
    return pair(VUX::Types::KindRepFun_tag, from, to);
}
constexpr rts::StaticCon<2> cons(const rts::Object* head, const rts::Object* tail) {
    return pair(VUX::Types::Cons_tag, head, tail);
}
// (Type -> Type) -> Type -> Type, the kind of the t a wrapper is applied to.
constinit const rts::StaticCon<2> kindTransformer = arrow(kindTypeToType, kindTypeToType);
// Kind variables are numbered by position: t is 0, m is 1 and a is 2, the order of
// kindWrapperArgs.
constinit const rts::StaticCon<0, 1> kindVarT{VUX::Types::KindRepVar_tag, rts::word_slot(0)};
constinit const rts::StaticCon<0, 1> kindVarM{VUX::Types::KindRepVar_tag, rts::word_slot(1)};
constinit const rts::StaticCon<0, 1> kindVarA{VUX::Types::KindRepVar_tag, rts::word_slot(2)};
// Lists are built from the tail up: argsA is [a] and argsMA is [m, a].
constinit const rts::StaticCon<2> argsA = cons(&kindVarA.header, &VUX::Types::Nil_closure.header);
constinit const rts::StaticCon<2> argsMA = cons(&kindVarM.header, &argsA.header);
// t applied to m; applying this to a gives kindWrappedComputation.
constinit const rts::StaticCon<2> kindTM =
    pair(VUX::Types::KindRepApp_tag, &kindVarT.header, &kindVarM.header);
}  // namespace

constinit const rts::StaticCon<2> kindComputationToConstraint = arrow(kindTypeToType, kindConstraint);
// Nests kindComputationToConstraint, so it reads Type -> ((Type -> Type) -> Constraint).
constinit const rts::StaticCon<2> kindCapability = arrow(kindType, &kindComputationToConstraint.header);
constinit const rts::StaticCon<2> kindLiftingWrapper =
    arrow(&kindTransformer.header, &kindTransformer.header);
constinit const rts::StaticCon<2> kindWrapperArgs = cons(&kindVarT.header, &argsMA.header);
constinit const rts::StaticCon<2> kindWrappedComputation =
    pair(VUX::Types::KindRepApp_tag, &kindTM.header, &kindVarA.header);

}  // namespace vux::Control::Monad::Lifting
