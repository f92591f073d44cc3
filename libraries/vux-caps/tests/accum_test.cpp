// The accumulation capability: the native AccumT over Identity, the defaults and looks against it,
// what every derived instance and LiftingAccum keep of their layer, and what the records and
// operations leave unevaluated.
#include "Control/Monad/Accum.h"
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
using namespace Control::Monad::Accum;
using vux::testing::failing;

// The native instance: AccumT over Identity, so a run is a plain function from the accumulation to
// a (result, added) pair, with lists as the accumulation monoid.
Value native() { return inst_MonadAccum_AccumT(listMonoid()); }
// Runs an AccumT Identity computation from the accumulation [0]: (result, what it added).
std::pair<Value, Value> runAccum(const Value& m) {
    // Identity adds no wrapper, so applying the computation to [0] gives the pair itself;
    // component forces it before taking each field.
    Value p = rts::apply(m, ints({0}));
    return {component(p, 0), component(p, 1)};
}
Value addOf(const Value& d, std::initializer_list<int64_t> xs) { return rts::apply(add(d), ints(xs)); }
// add [5] >> look
Value addThenLook(const Value& d) { return Base::op_gt_gt(MonadAccum_Monad(d), addOf(d, {5}), look(d)); }

TEST(Native, LookAddAndAccum) {
    Value d = native();
    // From [0], add [5] makes the accumulation [0] ++ [5], so look sees [0, 5], but the added part
    // is only [5]: the starting accumulation is not counted as output.
    auto [seen, added] = runAccum(addThenLook(d));
    EXPECT_EQ(intList(seen), (std::vector<int64_t>{0, 5}));
    EXPECT_EQ(intList(added), std::vector<int64_t>{5});
    // add examines neither the value nor the accumulation; accum f is f of the accumulation.
    Value p = rts::apply(rts::apply(add(d), failing("value")), failing("accumulation"));
    // The unit result is read without forcing either failing value; forcing one would raise and
    // fail the test.
    EXPECT_TRUE(isUnit(component(p, 0)));
    // accum f from [1], with f returning (acc, [9]): the result is the accumulation [1] as f saw
    // it, and [9] is what was added.
    Value stepped = rts::apply(
        rts::apply(accum(d), fn1([](const Value& acc) { return pair(acc, ints({9})); })), ints({1}));
    EXPECT_EQ(intList(component(stepped, 0)), std::vector<int64_t>{1});
    EXPECT_EQ(intList(component(stepped, 1)), std::vector<int64_t>{9});
    // Building the record leaves the monoid unevaluated; a failing monoid would throw here
    // otherwise.
    EXPECT_NO_THROW(inst_MonadAccum_AccumT(failing("monoid")));
}

TEST(Defaults, BehaveAsTheOperationsTheyStandFor) {
    Value d = native();
    auto [seen, added] = runAccum(default_look(d));
    EXPECT_EQ(intList(seen), std::vector<int64_t>{0});
    EXPECT_EQ(intList(added), std::vector<int64_t>{});
    auto [u, addedByAdd] = runAccum(default_add(d, ints({3})));
    EXPECT_TRUE(isUnit(u));
    EXPECT_EQ(intList(addedByAdd), std::vector<int64_t>{3});
    // The step yields the length of the accumulation it is given; from [0] that is 1, which shows
    // default_accum passes the current accumulation.
    Value step = fn1([](const Value& acc) { return pair(I(intList(acc).size()), ints({4})); });
    auto [n, addedByAccum] = runAccum(default_accum(d, step));
    EXPECT_EQ(intv(n), 1);
    EXPECT_EQ(intList(addedByAccum), std::vector<int64_t>{4});
    auto [length, addedByLooks] =
        runAccum(looks(d, fn1([](const Value& w) { return I(intList(w).size()); })));
    EXPECT_EQ(intv(length), 1);
    EXPECT_EQ(intList(addedByLooks), std::vector<int64_t>{});
}

TEST(Defaults, AccumAppliesTheStepOnlyWhenAComponentIsDemanded) {
    // A shared counter of how many times the step runs, read after the closure has been handed to
    // the runtime.
    auto applied = std::make_shared<int>(0);
    Value step = fn1([applied](const Value& acc) {
        ++*applied;
        return pair(I(1), ints({2}));
    });
    Value p = rts::apply(default_accum(native(), step), ints({0}));
    // Forcing the pair alone must not run the step: the pair exists before its components are
    // known.
    rts::force(p);
    EXPECT_EQ(*applied, 0);
    EXPECT_EQ(intv(component(p, 0)), 1);
    EXPECT_EQ(*applied, 1);
}

// ---------------------------------------------------------------------------------------------
// Derived instances over AccumT Identity: add [5] >> look through each layer, run down to the
// AccumT computation; the layer's own state, environment or output checked on the way.

struct Layered {
    std::string name;
    Value record;
    std::function<Value(const Value&)> toAccum;  // the layered computation to an AccumT one
    std::function<Value(const Value&)> result;   // the AccumT result to the looked value
};

// Each entry stacks one layer on the native instance and says how to run it down to AccumT and
// where the looked value sits in the result.
std::vector<Layered> layers() {
    Value d = native();
    Value dInner = MonadAccum_Monad(d);
    auto same = [](const Value& c) { return c; };
    // Runs a layer that takes an argument (environment, selection or starting state); a failing
    // argument shows the layer never reads it.
    auto at = [](Value arg) { return [arg](const Value& c) { return rts::apply(c, arg); }; };
    // For state-carrying layers the result is (value, state), and the state 3 must come back
    // unchanged, since add and look never touch it.
    auto keeping = [](Value expected) {
        return [expected](const Value& p) {
            EXPECT_EQ(intv(component(p, 1)), intv(expected));
            return component(p, 0);
        };
    };
    // Writer layers keep their own output apart from the accumulation: add must write nothing to
    // it.
    auto noOutput = [](const Value& p) {
        EXPECT_EQ(intList(component(p, 1)), std::vector<int64_t>{});
        return component(p, 0);
    };
    return {
        {"MaybeT", inst_MonadAccum_MaybeT(d), same, unwrapping(VUX::Internal::Maybe::Just_tag)},
        {"ExceptT", inst_MonadAccum_ExceptT(d), same, unwrapping(Data::Either::Right_tag)},
        {"IdentityT", inst_MonadAccum_IdentityT(d), same, [](const Value& r) { return r; }},
        {"ContT", inst_MonadAccum_ContT(d),
         [dInner](const Value& c) { return T::Cont::evalContT(dInner, c); },
         [](const Value& r) { return r; }},
        {"ReaderT", inst_MonadAccum_ReaderT(d), at(failing("environment")), [](const Value& r) { return r; }},
        {"SelectT", inst_MonadAccum_SelectT(d), at(failing("selection")), [](const Value& r) { return r; }},
        {"StateT.Lazy", inst_MonadAccum_StateT_Lazy(d), at(I(3)), keeping(I(3))},
        {"StateT.Strict", inst_MonadAccum_StateT_Strict(d), at(I(3)), keeping(I(3))},
        {"WriterT.Lazy", inst_MonadAccum_WriterT_Lazy(d, listMonoid()), same, noOutput},
        {"WriterT.Strict", inst_MonadAccum_WriterT_Strict(d, listMonoid()), same, noOutput},
        {"WriterT.CPS", inst_MonadAccum_WriterT_CPS(d),
         [](const Value& c) { return T::Writer::CPS::runWriterT(listMonoid(), c); }, noOutput},
        {"RWST.Lazy", inst_MonadAccum_RWST_Lazy(d, listMonoid()),
         [](const Value& c) { return rts::apply(c, failing("environment"), I(3)); }, keeping(I(3))},
        {"RWST.Strict", inst_MonadAccum_RWST_Strict(d, listMonoid()),
         [](const Value& c) { return rts::apply(c, failing("environment"), I(3)); }, keeping(I(3))},
        {"RWST.CPS", inst_MonadAccum_RWST_CPS(d),
         [](const Value& c) { return T::RWS::CPS::runRWST(listMonoid(), c, failing("environment"), I(3)); },
         keeping(I(3))},
    };
}

TEST(Derived, EveryLayerLooksAtWhatItAdded) {
    for (const auto& l : layers()) {
        SCOPED_TRACE(l.name);
        // Every layer, run from [0], must see [0, 5] and pass the added [5] through exactly once.
        auto [r, added] = runAccum(l.toAccum(addThenLook(l.record)));
        Value seen = l.result(r);
        EXPECT_EQ(intList(seen), (std::vector<int64_t>{0, 5}));
        EXPECT_EQ(intList(added), std::vector<int64_t>{5});
    }
}

TEST(Derived, TheRecordEvaluatesTheInnerRecordAndItsMonoidOnly) {
    // Building a derived record forces the inner record: the failing one raises at construction.
    expectFailure([] { inst_MonadAccum_StateT_Lazy(failing("inner record")); }, "inner record");
    // A record whose only real field is the monoid; every other field fails if forced.
    Value partial =
        C_MonadAccum(listMonoid(), failing("monad"), failing("look"), failing("add"), failing("accum"));
    Value d = inst_MonadAccum_WriterT_Lazy(partial, listMonoid());
    // The derived record's monoid is the inner record's monoid object itself, and building it
    // forced none of the failing fields.
    EXPECT_TRUE(rts::same(MonadAccum_Monoid(d), rts::force(listMonoid())));
}

TEST(LiftingAccum, LiftsThroughTheGivenMonadTrans) {
    Value d = native();
    Value dT = T::Writer::Shared::monadTransRecord(listMonoid(), T::Internal::Match::Lazy);
    // monadOf gives the Monad record of the lazy writer over the native AccumT, which LiftingAccum
    // takes beside the transformer and inner records.
    Value lifted = inst_MonadAccum_LiftingAccum(dT, T::Class::monadOf(dT, MonadAccum_Monad(d)), d);
    // Through the writer the result is (looked value, writer output): the look still sees [0, 5],
    // the writer's output stays empty and the accumulation gains [5].
    auto [p, added] = runAccum(addThenLook(lifted));
    EXPECT_EQ(intList(component(p, 0)), (std::vector<int64_t>{0, 5}));
    EXPECT_EQ(intList(component(p, 1)), std::vector<int64_t>{});
    EXPECT_EQ(intList(added), std::vector<int64_t>{5});
}

}  // namespace
