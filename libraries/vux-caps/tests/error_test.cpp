// The error capability: the native instances (what IO catches and the call stack it raises with,
// what Maybe and Either force), what every lifting instance's handler starts from, and the
// operations built on the capability.
#include "CapsTesting.h"
#include "Control/Monad/Error/Class.h"
#include "Control/Monad/Trans/Except.h"
#include "Control/Monad/Trans/State/Shared.h"
#include "Control/Monad/Trans/Writer/Shared.h"
#include "Data/Either.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/Maybe.h"

using namespace vux;

namespace {

using namespace caps_test;
using namespace Control::Monad::Error::Class;
using vux::testing::failing;
namespace Either = Data::Either;
namespace Maybe = VUX::Internal::Maybe;
namespace IOError = VUX::Internal::IOError;
namespace Exc = VUX::Internal::Exception;

Value eitherRecord() { return inst_MonadError_Either(); }
// Checks the tag before unwrapping, so a Right where a Left is expected fails the test rather than
// reading the wrong field.
Value left(const Value& v) {
    EXPECT_EQ(rts::tag_of(rts::force(v)), Either::Left_tag);
    return component(v, 0);
}
Value right(const Value& v) {
    EXPECT_EQ(rts::tag_of(rts::force(v)), Either::Right_tag);
    return component(v, 0);
}
Value raise(const Value& d, Value e) { return rts::apply(throwError(d), std::move(e)); }
Value pureIn(const Value& d, Value a) { return ret(MonadError_Monad(d), std::move(a)); }
Value catching(const Value& d, Value x, Value h) {
    return rts::apply(catchError(d), std::move(x), std::move(h));
}
// The handler e -> return (e * 10).
Value timesTen(const Value& d) {
    // A handler that recovers with ten times the error: error 4 becomes 40.
    return fn1([d](const Value& e) { return pureIn(d, I(intv(e) * 10)); });
}

// ---------------------------------------------------------------------------------------------
// Native instances

TEST(Either, ThrowKeepsTheErrorUnevaluatedAndCatchRunsTheHandlerOnLeftOnly) {
    Value d = eitherRecord();
    // throwError builds the Left without forcing the error, or the failing value would raise here.
    EXPECT_EQ(rts::tag_of(rts::force(raise(d, failing("e")))), Either::Left_tag);
    Value r = Either::Right(I(1));
    // Catching a Right returns the same object and never forces the handler.
    EXPECT_TRUE(rts::same(rts::force(catching(d, r, failing("handler"))), rts::force(r)));
    EXPECT_EQ(intv(right(catching(d, Either::Left(I(4)), timesTen(d)))), 40);
}

TEST(Maybe, ThrowForcesItsUnitAndCatchGivesTheHandlerUnit) {
    Value d = inst_MonadError_Maybe();
    // Maybe's throwError takes () and forces it, so the failing value raises.
    expectFailure([&] { rts::force(raise(d, failing("unit"))); }, "unit");
    EXPECT_TRUE(Maybe::isNothing(rts::force(raise(d, unit()))));
    // On Nothing the handler is given () and its Just 7 becomes the result.
    Value handled = catching(d, Maybe::Nothing(), fn1([](const Value& u) {
                                 EXPECT_TRUE(isUnit(u));
                                 return Maybe::Just(I(7));
                             }));
    EXPECT_EQ(intv(component(handled, 0)), 7);
    Value just = Maybe::Just(I(1));
    EXPECT_TRUE(rts::same(rts::force(catching(d, just, failing("handler"))), rts::force(just)));
}

TEST(ExceptT, ThrowIsReturnOfLeftAndCatchReplacesALeft) {
    // ExceptT over Identity, so running a computation is just reading the Either itself.
    Value d = inst_MonadError_ExceptT(identity());
    EXPECT_EQ(intv(left(raise(d, I(3)))), 3);
    // Left 3 is caught and replaced: the handler's 30 comes back as Right.
    EXPECT_EQ(intv(right(catching(d, raise(d, I(3)), timesTen(d)))), 30);
    EXPECT_EQ(intv(right(catching(d, pureIn(d, I(2)), failing("handler")))), 2);
}

Value userError(const char* text) { return IOError::userError(vux::testing::str(text)); }

TEST(IO, CatchesIOExceptionsAlone) {
    Value d = inst_MonadError_IO();
    // An IOError raised by throwError is caught, and the handler reads its message back.
    Value caught = VUX::Internal::IO::runIO(catching(
        d, raise(d, userError("boom")),
        fn1([](const Value& e) { return VUX::Internal::IO::returnIO(IOError::ioeGetErrorString(e)); })));
    EXPECT_EQ(vux::testing::to_string(caught), "boom");

    // An ErrorCall is not an IOError: catchError lets it pass out of runIO untouched and never
    // forces the failing handler.
    Value other = Exc::throwIO(Exc::inst_Exception_ErrorCall(), Exc::ErrorCall(vux::testing::str("other")));
    try {
        VUX::Internal::IO::runIO(catching(d, other, failing("handler")));
        ADD_FAILURE() << "the ErrorCall was caught";
    } catch (const rts::Exception& e) {
        EXPECT_EQ(Exc::displaySomeException(e.value()), "other");
    }
}

TEST(IO, ThrowRaisesWithTheOneEntryOfItsCallSite) {
    Value d = inst_MonadError_IO();
    try {
        VUX::Internal::IO::runIO(raise(d, userError("boom")));
        ADD_FAILURE() << "nothing raised";
    } catch (const rts::Exception& e) {
        // The exact text: the user error, then a call stack of exactly one entry, pointing at the
        // ioError call inside the Error.Class module; moving that call changes the expected line
        // and column.
        EXPECT_EQ(Exc::displaySomeException(e.value()),
                  "user error (boom)\nCallStack (from HasCallStack):\n"
                  "  ioError, called at libraries/vux-caps/Control/Monad/Error/Class:126:18 in "
                  "vux-caps-2.3.1-0868:Control.Monad.Error.Class");
    }
}

// ---------------------------------------------------------------------------------------------
// Lifting instances, over ExceptT Int Identity (the inner computation: Either Int r)

// A layered type with its record and how to run a computation to the inner result, given the
// starting value the layer carries (environment, state or output so far), checking what it keeps.
struct Layered {
    std::string name;
    Value record;
    std::function<Value(const Value& c)> run;  // to the inner Either's payload (Right unwrapped)
};

// ExceptT Int over Identity: every lifting instance here sits on it, and a run ends in Either Int.
Value inner() { return inst_MonadError_ExceptT(identity()); }

std::vector<Layered> layers() {
    Value d = inner();
    auto same = [](const Value& c) { return c; };
    auto firstOf = [](const Value& p) { return component(p, 0); };
    // Applies a layer that takes an argument (environment or starting state) to it.
    auto at = [](Value arg) { return [arg](const Value& c) { return rts::apply(c, arg); }; };
    // then runs start, lets a Left through unchanged, and on Right strips the layer's own wrapping
    // with finish and wraps the rest in Right again; for example StateT's Right (2, 0) becomes
    // Right 2.
    auto then = [](std::function<Value(const Value&)> start, std::function<Value(const Value&)> finish) {
        return [start, finish](const Value& c) -> Value {
            Value r = start(c);
            if (rts::tag_of(rts::force(r)) == Either::Left_tag) return r;
            return Either::Right(finish(right(r)));
        };
    };
    return {
        {"IdentityT", inst_MonadError_IdentityT(d), same},
        {"MaybeT", inst_MonadError_MaybeT(d), then(same, unwrapping(Maybe::Just_tag))},
        {"ReaderT", inst_MonadError_ReaderT(d), at(I(0))},
        {"StateT.Lazy", inst_MonadError_StateT_Lazy(d), then(at(I(0)), firstOf)},
        {"StateT.Strict", inst_MonadError_StateT_Strict(d), then(at(I(0)), firstOf)},
        {"WriterT.CPS", inst_MonadError_WriterT_CPS(listMonoid(), d), then(at(ints({})), firstOf)},
        {"WriterT.Lazy", inst_MonadError_WriterT_Lazy(listMonoid(), d), then(same, firstOf)},
        {"WriterT.Strict", inst_MonadError_WriterT_Strict(listMonoid(), d), then(same, firstOf)},
        {"AccumT", inst_MonadError_AccumT(listMonoid(), d), then(at(ints({})), firstOf)},
        {"RWST.CPS", inst_MonadError_RWST_CPS(listMonoid(), d),
         then([](const Value& c) { return rts::apply(c, I(0), I(0), ints({})); }, firstOf)},
        {"RWST.Lazy", inst_MonadError_RWST_Lazy(listMonoid(), d),
         then([](const Value& c) { return rts::apply(c, I(0), I(0)); }, firstOf)},
        {"RWST.Strict", inst_MonadError_RWST_Strict(listMonoid(), d),
         then([](const Value& c) { return rts::apply(c, I(0), I(0)); }, firstOf)},
    };
}

TEST(Lifted, ThrowAndCatchThroughEveryLayer) {
    for (const auto& l : layers()) {
        SCOPED_TRACE(l.name);
        Value d = l.record;
        // Through every layer: throwing 5 reaches the bottom as Left 5, catching it with timesTen
        // gives Right 50, and a caught success 2 passes without forcing the handler.
        EXPECT_EQ(intv(left(l.run(raise(d, I(5))))), 5);
        EXPECT_EQ(intv(right(l.run(catching(d, raise(d, I(5)), timesTen(d))))), 50);
        EXPECT_EQ(intv(right(l.run(catching(d, pureIn(d, I(2)), failing("handler"))))), 2);
    }
}

TEST(Lifted, TheHandlerStartsFromTheStateAtTheStartOfTheCaughtComputation) {
    Value d = inst_MonadError_StateT_Lazy(inner());
    Value dInner = identity();
    Value dM = T::Except::inst_Monad_ExceptT(dInner);
    // From state 3: put 9, then throw; the handler only reads the state.
    Value changedThenFails = bind(MonadError_Monad(d), T::State::Shared::put(dM, I(9)),
                                  fn1([d](const Value&) { return raise(d, I(1)); }));
    Value getState = T::State::Shared::get(dM);
    Value handler = fn1([getState](const Value&) { return getState; });
    Value p = right(rts::apply(catching(d, changedThenFails, handler), I(3)));
    // Both the handler's reading and the final state are 3: the put 9 is lost with the thrown
    // computation, and the handler resumes from the state at the start of the catch.
    EXPECT_EQ(intv(component(p, 0)), 3);
    EXPECT_EQ(intv(component(p, 1)), 3);
}

TEST(Lifted, MaybeTNothingIsAResultNotAnError) {
    Value d = inst_MonadError_MaybeT(inner());
    Value nothing = ret(T::Except::inst_Monad_ExceptT(identity()), Maybe::Nothing());
    // catchError passes the Nothing through and never forces the failing handler.
    EXPECT_TRUE(Maybe::isNothing(rts::force(right(catching(d, nothing, failing("handler"))))));
}

TEST(Lifted, ReaderTHandlerSeesTheSameEnvironment) {
    Value d = inst_MonadError_ReaderT(inner());
    Value dM = T::Except::inst_Monad_ExceptT(identity());
    // The handler returns a ReaderT computation that yields its environment; run at 42 it must see
    // 42, the same environment as the caught computation.
    Value handler = fn1([dM](const Value&) { return fn1([dM](const Value& r) { return ret(dM, r); }); });
    EXPECT_EQ(intv(right(rts::apply(catching(d, raise(d, I(1)), handler), I(42)))), 42);
}

// ---------------------------------------------------------------------------------------------
// Operations, over Either Int

TEST(Operations, LiftTryWithHandleMapModify) {
    Value d = eitherRecord();
    // liftEither turns an Either into the computation as it stands.
    EXPECT_EQ(intv(left(liftEither(d, Either::Left(I(1))))), 1);
    EXPECT_EQ(intv(right(liftEither(d, Either::Right(I(2))))), 2);

    // tryError always succeeds: Right 3 becomes Right (Right 3), and Left 4 becomes Right (Left
    // 4).
    EXPECT_EQ(intv(right(right(tryError(d, Either::Right(I(3)))))), 3);
    EXPECT_EQ(intv(left(right(tryError(d, Either::Left(I(4)))))), 4);

    // withError converts only errors: on a Right the failing f is never forced, and on Left 5 it
    // gives 5 * 3 = 15.
    EXPECT_EQ(intv(right(withError(d, failing("f"), Either::Right(I(5))))), 5);
    EXPECT_EQ(intv(left(withError(d, times(3), Either::Left(I(5))))), 15);

    EXPECT_EQ(intv(right(handleError(d, timesTen(d), Either::Left(I(6))))), 60);

    Value idFn = fn1([](const Value& x) { return x; });
    // mapError with an identity conversion leaves both Left 7 and Right 8 as they were.
    EXPECT_EQ(intv(left(mapError(d, d, idFn, Either::Left(I(7))))), 7);
    EXPECT_EQ(intv(right(mapError(d, d, idFn, Either::Right(I(8))))), 8);

    // An ExceptT over Either: its Left is converted, the outer Left passes untouched.
    EXPECT_EQ(intv(left(modifyError(d, plus(100), Either::Right(Either::Left(I(1)))))), 101);
    EXPECT_EQ(intv(right(modifyError(d, failing("f"), Either::Right(Either::Right(I(2)))))), 2);
    EXPECT_EQ(intv(left(modifyError(d, failing("f"), Either::Left(I(9))))), 9);
}

// Where an Either is read (the value given to liftEither, the computation caught by the Either
// instance, what modifyError's computation yields, what mapError's conversion answers), a value of
// another type is refused, never read as Left or Right.
TEST(Operations, ValuesThatAreNotAnEitherAreRefused) {
    const Value d = eitherRecord();
    const Value exceptT = inst_MonadError_ExceptT(Either::inst_Monad_Either());
    const Value idFn = fn1([](const Value& x) { return x; });
    // wrong_values supplies named values of other types; each is fed to every place that reads an
    // Either.
    for (const auto& [name, valueBound] : vux::testing::wrong_values()) {
        const auto& value = valueBound;  // a lambda captures it, which clang 14 cannot do with a binding
        // A conversion that answers the wrong value, whatever it is given.
        const Value answer = fn1([value](const Value&) { return value; });
        struct Operation {
            const char* name;
            std::function<Value()> run;
            bool suspended = false;  // the value is the answer of a suspended computation
        };
        // Each entry is run inside expect_refused, so a refusal raised while building or while
        // forcing counts.
        const Operation operations[] = {
            {"liftEither", [&] { return liftEither(d, value); }},
            {"catchError", [&] { return catching(d, value, timesTen(d)); }},
            {"handleError", [&] { return handleError(d, timesTen(d), value); }},
            {"modifyError's computation", [&] { return modifyError(exceptT, idFn, Either::Right(value)); }},
            {"mapError's conversion", [&] { return mapError(d, d, answer, Either::Right(I(1))); }, true}};
        for (const auto& [operation, runBound, suspended] : operations) {
            const auto& run = runBound;
            // An empty answer is read by the runtime's suspended computations before any reader
            // here: not this table's case.
            if (suspended && name == "an empty reference") continue;
            // Every operation, forced, must be refused with the message naming an Either.
            vux::testing::expect_refused(std::string(operation) + " given " + name,
                                         [&] { rts::force(run()); }, "expected an Either");
        }
        // The Maybe instance reads the caught computation as a Maybe.
        const Value handler = fn1([](const Value&) { return Maybe::Just(I(0)); });
        vux::testing::expect_refused("the Maybe instance's catchError given " + name,
                                     [&] { rts::force(catching(inst_MonadError_Maybe(), value, handler)); },
                                     "expected a Maybe");
    }
}

}  // namespace
