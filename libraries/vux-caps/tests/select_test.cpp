// The selection capability: the native SelectT over Identity, what every lifted instance keeps
// of its layer, and LiftingSelect.
#include "Control/Monad/Select.h"
#include "CapsTesting.h"
#include "Control/Monad/Trans/Class.h"
#include "Control/Monad/Trans/Cont.h"
#include "Control/Monad/Trans/RWS/CPS.h"
#include "Control/Monad/Trans/Writer/CPS.h"
#include "Control/Monad/Trans/Writer/Shared.h"
#include "Data/Either.h"
#include "VUX/Internal/Maybe.h"

using namespace vux;

namespace {

using namespace caps_test;
using namespace Control::Monad::Select;
using vux::testing::failing;

// The selection function that scores the candidate 10 and chooses that score plus 1.
Value scoreTenPlusOne() {
    // With the scoring (+ 5) the candidate 10 scores 15 and the choice is 16; with the scoring
    // const 5 it scores 5 and the choice is 6.
    return fn1([](const Value& score) { return I(intv(rts::apply(score, I(10))) + 1); });
}
// Runs a SelectT Identity computation with the scoring (+ 5).
Value runSelect(const Value& m) { return rts::apply(m, plus(5)); }
// Runs one whose result is wrapped by a layer with the scoring that gives every candidate 5.
Value runSelectConstant(const Value& m) { return rts::apply(m, Base::const_(I(5))); }

TEST(Native, SelectChoosesWithTheScoring) {
    Value d = inst_MonadSelect_SelectT();
    // Every call to inst_MonadSelect_SelectT returns the same object.
    EXPECT_TRUE(rts::same(d, inst_MonadSelect_SelectT()));
    // The scoring (+ 5) gives 10 + 5 = 15, plus 1 is 16.
    EXPECT_EQ(intv(runSelect(rts::apply(select(d), scoreTenPlusOne()))), 16);
}

struct Layered {
    std::string name;
    Value record;
    std::function<Value(const Value&)> toSelect;  // the layered computation to a SelectT one
    std::function<Value(const Value&)> result;    // the SelectT result to the chosen candidate
};

std::vector<Layered> layers() {
    // dInner is the monad record of the native SelectT; evalContT needs it to run the ContT layer.
    Value d = inst_MonadSelect_SelectT();
    Value dInner = MonadSelect_Monad(d);
    auto same = [](const Value& c) { return c; };
    auto plain = [](const Value& r) { return r; };
    // at runs a layer by applying its computation to the layer's starting argument: the
    // environment, the state or the output so far.
    auto at = [](Value arg) { return [arg](const Value& c) { return rts::apply(c, arg); }; };
    // keeping runs a check on the pair or triple that a layer returns and then yields component 0,
    // the chosen candidate.
    auto keeping = [](std::function<void(const Value&)> check) {
        return [check](const Value& p) {
            check(p);
            return component(p, 0);
        };
    };
    auto stateIs3 = [](const Value& p) { EXPECT_EQ(intv(component(p, 1)), 3); };
    auto nothingWritten = [](size_t i) {
        return [i](const Value& p) { EXPECT_EQ(intList(component(p, i)), std::vector<int64_t>{}); };
    };
    auto outputKept = [](size_t i) {
        return [i](const Value& p) { EXPECT_EQ(intList(component(p, i)), std::vector<int64_t>{7}); };
    };
    return {
        {"MaybeT", inst_MonadSelect_MaybeT(d), same, unwrapping(VUX::Internal::Maybe::Just_tag)},
        {"ExceptT", inst_MonadSelect_ExceptT(d), same, unwrapping(Data::Either::Right_tag)},
        {"IdentityT", inst_MonadSelect_IdentityT(d), same, plain},
        {"ContT", inst_MonadSelect_ContT(d),
         [dInner](const Value& c) { return T::Cont::evalContT(dInner, c); }, plain},
        {"ReaderT", inst_MonadSelect_ReaderT(d), at(failing("environment")), plain},
        {"StateT.Lazy", inst_MonadSelect_StateT_Lazy(d), at(I(3)), keeping(stateIs3)},
        {"StateT.Strict", inst_MonadSelect_StateT_Strict(d), at(I(3)), keeping(stateIs3)},
        {"WriterT.CPS", inst_MonadSelect_WriterT_CPS(d), at(ints({7})), keeping(outputKept(1))},
        {"WriterT.Lazy", inst_MonadSelect_WriterT_Lazy(listMonoid(), d), same, keeping(nothingWritten(1))},
        {"WriterT.Strict", inst_MonadSelect_WriterT_Strict(listMonoid(), d), same,
         keeping(nothingWritten(1))},
        {"RWST.CPS", inst_MonadSelect_RWST_CPS(d),
         [](const Value& c) { return rts::apply(c, failing("environment"), I(3), ints({7})); },
         keeping([stateIs3, outputKept](const Value& t) {
             // For RWST the triple is (result, state, output), so the output is checked at index 2
             // rather than 1.
             stateIs3(t);
             outputKept(2)(t);
         })},
        {"RWST.Lazy", inst_MonadSelect_RWST_Lazy(listMonoid(), d),
         [](const Value& c) { return rts::apply(c, failing("environment"), I(3)); },
         keeping([stateIs3, nothingWritten](const Value& t) {
             stateIs3(t);
             nothingWritten(2)(t);
         })},
        {"RWST.Strict", inst_MonadSelect_RWST_Strict(listMonoid(), d),
         [](const Value& c) { return rts::apply(c, failing("environment"), I(3)); },
         keeping([stateIs3, nothingWritten](const Value& t) {
             stateIs3(t);
             nothingWritten(2)(t);
         })},
        {"AccumT", inst_MonadSelect_AccumT(listMonoid(), d), at(failing("accumulation")),
         keeping(nothingWritten(1))},
    };
}

TEST(Lifted, EveryLayerYieldsTheInnerChoiceAndKeepsItsOwnValues) {
    for (const auto& l : layers()) {
        SCOPED_TRACE(l.name);
        Value chosen =
            l.result(runSelectConstant(l.toSelect(rts::apply(select(l.record), scoreTenPlusOne()))));
        // Every layer yields 6, the choice under const 5. The ReaderT, RWST and AccumT layers are
        // given failing values, so a layer that forced its environment or accumulation would fail
        // instead.
        EXPECT_EQ(intv(chosen), 6);
    }
}

TEST(LiftingSelect, IsTheLiftOfTheInnerSelect) {
    Value d = inst_MonadSelect_SelectT();
    // dT is the shared writer transformer record over the list monoid, with the lazy match.
    Value dT = T::Writer::Shared::monadTransRecord(listMonoid(), T::Internal::Match::Lazy);
    // dTM is the monad record of t m, the writer layered over the native SelectT.
    Value dTM = T::Class::monadOf(dT, MonadSelect_Monad(d));
    Value lifted = inst_MonadSelect_LiftingSelect(dT, d, dTM);
    // The record's select and the lift of the inner select must agree: a chosen 6 and an empty
    // output.
    Value viaRecord = runSelectConstant(rts::apply(select(lifted), scoreTenPlusOne()));
    Value viaLift =
        runSelectConstant(T::Class::lift(dT, MonadSelect_Monad(d), rts::apply(select(d), scoreTenPlusOne())));
    EXPECT_EQ(intv(component(viaRecord, 0)), 6);
    EXPECT_EQ(intv(component(viaLift, 0)), 6);
    EXPECT_EQ(intList(component(viaRecord, 1)), std::vector<int64_t>{});
    // The wrapper's Monad record passes t m's operations on.
    Value m = Base::op_gt_gt(MonadSelect_Monad(lifted), ret(dTM, I(1)), ret(dTM, I(2)));
    EXPECT_EQ(intv(component(runSelectConstant(m), 0)), 2);
}

// The wrapper's Functor and Applicative records are the wrapped type's operations (here the list's),
// each taken from that record only when used.
TEST(LiftingSelect, FunctorAndApplicativeAreTheWrappedTypes) {
    using vux::testing::ints;
    Value dApplicative = Base::inst_Applicative_List();
    // The Functor wrapper is built from the list Applicative's own Functor record.
    Value dF = inst_Functor_LiftingSelect(Base::Applicative_Functor(dApplicative));
    Value dA = inst_Applicative_LiftingSelect(dApplicative);
    Value add = rts::fun<2>([](const Value& a, const Value& b) { return I(intv(a) + intv(b)); });
    struct Row {
        const char* operation;
        Value result;
        std::vector<int64_t> expected;
    } rows[] = {
        {"fmap", Base::fmap(dF, plus(1), ints({1, 2})), {2, 3}},
        {"<$", rts::apply(Base::op_lt_dollar(dF), I(7), ints({1, 2})), {7, 7}},
        {"Applicative's fmap", Base::fmap(Base::Applicative_Functor(dA), plus(1), ints({5})), {6}},
        {"pure", Base::pure(dA, I(4)), {4}},
        {"<*>",
         rts::apply(Base::op_lt_star_gt(dA), vux::testing::list({plus(1), plus(10)}), ints({1, 2})),
         {2, 3, 11, 12}},
        {"liftA2", rts::apply(Base::liftA2(dA), add, ints({1, 2}), ints({10, 20})), {11, 21, 12, 22}},
        {"*>", rts::apply(Base::op_star_gt(dA), ints({1, 2}), ints({3})), {3, 3}},
        {"<*", rts::apply(Base::op_lt_star(dA), ints({1, 2}), ints({3, 4})), {1, 1, 2, 2}},
    };
    // <*> takes each function in turn over the whole list, [(+1), (+10)] on [1, 2] giving [2, 3,
    // 11, 12]; liftA2 with addition on [1, 2] and [10, 20] gives [11, 21, 12, 22] in the same
    // order.
    for (const Row& r : rows) EXPECT_EQ(intList(r.result), r.expected) << r.operation;
    // Built from a record not yet available, the wrapper's records wait for it until used.
    Value lateF = inst_Functor_LiftingSelect(failing());
    Value lateA = inst_Applicative_LiftingSelect(failing());
    EXPECT_THROW(Base::fmap(lateF, plus(1), ints({1})), rts::Exception);
    EXPECT_THROW(Base::pure(lateA, I(1)), rts::Exception);
}

}  // namespace
