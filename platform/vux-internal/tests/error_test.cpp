// Errors with call stacks, their standard text, and catching exceptions by type.
#include <gtest/gtest.h>

#include "Data/Either.h"
#include "Testing.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/Stack.h"

using namespace vux;

using namespace VUX::Internal;
using namespace VUX::Types;
using rts::Value;
using vux::testing::str;
using vux::testing::to_string;

namespace {

const Stack::Loc kMixLoc{"vux-cover-0.7.0.2-c685", "Trace.Cover.Mix", "libraries/vux-cover/Trace/Cover/Mix", 60, 27, 60, 32};

// Reduces a caught exception to the text the runtime displays for it, so tests can compare whole
// messages as strings.
std::string textOf(const rts::Exception& e) { return rts::display(e); }

// errorValue builds an unevaluated value carrying the message and the stack; nothing is raised
// until something forces it.
TEST(Errors, ErrorTextWithCallStack) {
    // A one-entry stack. It renders as one indented line: "name, called at file:line:column in
    // package:module".
    Value stack = Stack::callStack({{"error", kMixLoc}});
    Value failing = Err::errorValue(str("updateTix failed"), stack);
    try {
        // Forcing raises. The FAIL below runs only if force returns normally.
        rts::force(failing);
        FAIL() << "no exception";
    } catch (const rts::Exception& e) {
        // The message comes first, then the fixed header line, then one line per stack entry.
        EXPECT_EQ(textOf(e),
                  "updateTix failed\n"
                  "CallStack (from HasCallStack):\n"
                  "  error, called at libraries/vux-cover/Trace/Cover/Mix:60:27 in vux-cover-0.7.0.2-c685:Trace.Cover.Mix");
        // The exception is kept: a second demand raises the same value without running again.
        try {
            rts::force(failing);
        } catch (const rts::Exception& again) {
            // same compares identity, so the second force delivered the very exception value the
            // first one raised, not a rebuilt copy.
            EXPECT_TRUE(same(again.value(), e.value()));
        }
    }
}

TEST(Errors, TwoEntriesAndNoStack) {
    // Entries are listed innermost first, and prettyCallStack prints them in that order: lastError
    // before last.
    Value stack = Stack::callStack({{"lastError", {"vux-internal", "VUX.Internal.List", "platform/vux-internal/VUX/Internal/List", 1646, 29, 1646, 38}},
                                    {"last", {"vux-boot-th", "VUX.Boot.TH.Ppr", "libraries/vux-boot-th/VUX/Boot/TH/Ppr", 12, 3, 12, 7}}});
    // prettyCallStack renders only the header and the entries, without any message.
    EXPECT_EQ(to_string(Stack::prettyCallStack(stack)),
              "CallStack (from HasCallStack):\n"
              "  lastError, called at platform/vux-internal/VUX/Internal/List:1646:29 in vux-internal:VUX.Internal.List\n"
              "  last, called at libraries/vux-boot-th/VUX/Boot/TH/Ppr:12:3 in vux-boot-th:VUX.Boot.TH.Ppr");
    try {
        // With no stack, the text is the bare message, with no header line.
        Err::errorWithoutStackTrace(str("stimes: positive multiplier expected"));
    } catch (const rts::Exception& e) {
        EXPECT_EQ(textOf(e), "stimes: positive multiplier expected");
    }
    // `last` of an empty list pushes lastError's own entry onto the caller's stack.
    Value caller = Stack::callStack({{"last", {"vux-boot-th", "VUX.Boot.TH.Ppr", "libraries/vux-boot-th/VUX/Boot/TH/Ppr", 12, 3, 12, 7}}});
    try {
        // last is given the caller's stack as an explicit argument; the list is empty, so it
        // raises.
        List::last(Nil(), caller);
        FAIL();
    } catch (const rts::Exception& e) {
        // The caught value is forced to reach the SomeException, whose context carries the call
        // stack.
        const Value& some = rts::force(e.value());
        // Two entries: the caller's single "last" entry plus the one lastError pushed on top of
        // it.
        EXPECT_EQ(List::length(Stack::getCallStack(Exception::someExceptionContext(some))), 2);
        // 25 characters is exactly "Prelude.last: empty list" plus its newline. This shows the
        // message is followed by more text, namely the stack.
        EXPECT_EQ(textOf(e).substr(0, 25), "Prelude.last: empty list\n");
    }
}

// withFrozenCallStack pops the top entry of the stack it is given, then freezes the rest; pushes
// onto a frozen stack are dropped.
TEST(Errors, FrozenStacksIgnorePushes) {
    Value base = Stack::callStack({{"ioError", kMixLoc}, {"throwError", kMixLoc}});
    Value seen;
    // Records the stack the function was handed, so it can be inspected after the call returns.
    Value f = rts::fun<1>([&seen](const Value& s) {
        seen = s;
        return I_hash(0);
    });
    // base holds ioError then throwError. Popping leaves only throwError, frozen, which is what f
    // sees.
    Stack::withFrozenCallStack(base, f);
    // The push of "x" onto the frozen stack is ignored, so the stack keeps one entry.
    Value pushed = Stack::pushCallStack(str("x"), Stack::srcLoc(kMixLoc), seen);
    EXPECT_EQ(List::length(Stack::getCallStack(pushed)), 1);
    // Field 0 of a stack entry is its name; the surviving entry is throwError, not the popped
    // ioError.
    EXPECT_EQ(to_string(rts::field(rts::force(vux::testing::items(Stack::getCallStack(pushed))[0]), 0)), "throwError");
}

// Runs act under a handler for ArithException only. The handler returns 100 plus the caught
// constructor's tag, so the result shows which constructor arrived; DivideByZero gives 100 +
// DivideByZero_tag.
Value runCatchArith(Value act) {
    Value handler = rts::fun<1>([](const Value& e) { return IO::returnIO(I_hash(100 + rts::force(e)->tag)); });
    // catch_ takes the Exception dictionary of the type to catch; exceptions of other types
    // propagate out of runIO.
    return IO::runIO(Exception::catch_(Exception::inst_Exception_ArithException(), act, handler));
}

TEST(Exceptions, CatchByTypeLetsOthersPass) {
    // A runtime failure arrives as the language's ArithException.
    Value divide = IO::io([]() -> Value { rts::raise(rts::RtsError::DivideByZero); });
    // The runtime's divide-by-zero reaches the handler as the DivideByZero constructor.
    EXPECT_EQ(intOf(rts::force(runCatchArith(divide))), 100 + Exception::DivideByZero_tag);

    // An error call is not an ArithException: it passes the handler unchanged.
    Value err = IO::io([]() -> Value { Err::errorWithoutStackTrace(str("boom")); });
    try {
        // An ErrorCall does not match the ArithException dictionary, so runIO throws and the
        // handler is never called.
        runCatchArith(err);
        FAIL();
    } catch (const rts::Exception& e) {
        EXPECT_EQ(textOf(e), "boom");
    }
    // A value that is not a SomeException at all passes too.
    Value marker = IO::io([]() -> Value { return rts::force(vux::testing::failing("marker")); });
    try {
        runCatchArith(marker);
        FAIL();
    } catch (const rts::Exception& e) {
        // The original failure comes out unchanged, still recognisable by its marker.
        EXPECT_TRUE(vux::testing::is_failure(e, "marker"));
    }
    // catching SomeException catches everything.
    Value all = Exception::catch_(Exception::inst_Exception_SomeException(), err,
                                  rts::fun<1>([](const Value& some) {
                                      // This handler turns the caught exception back into its
                                      // display text and returns that text as the result.
                                      return IO::returnIO(Exception::displaySomeExceptionText(some));
                                  }));
    // The ErrorCall from err is caught here, and its text is the plain message.
    EXPECT_EQ(to_string(IO::runIO(all)), "boom");
}

TEST(Exceptions, TryThrowIOEvaluate) {
    // try_ with the ErrorCall dictionary catches only ErrorCall values.
    Value dErr = Exception::inst_Exception_ErrorCall();
    // An action that does not raise gives Right with its result.
    Value ok = IO::runIO(Exception::try_(dErr, IO::returnIO(I_hash(3))));
    ASSERT_EQ(rts::force(ok)->tag, Data::Either::Right_tag);
    // throwIO raises the ErrorCall when the action runs, and try_ turns it into Left.
    Value thrown = IO::runIO(Exception::try_(dErr, Exception::throwIO(dErr, Exception::ErrorCall(str("io")))));
    ASSERT_EQ(rts::force(thrown)->tag, Data::Either::Left_tag);
    // Left's field 0 is the ErrorCall, and that value's field 0 is its message, "io".
    EXPECT_EQ(to_string(rts::field(rts::force(rts::field(rts::force(thrown), 0)), 0)), "io");
    // Building the action raises nothing; evaluate raises when run.
    Value act = Exception::evaluate(Err::errorValue(str("late"), Stack::EmptyCallStack()));
    // Only running act forces the error value, and try_ then catches it as a Left.
    Value caught = IO::runIO(Exception::try_(dErr, act));
    EXPECT_EQ(rts::force(caught)->tag, Data::Either::Left_tag);
}

// Which handler type catches a runtime failure, and what it sees.
TEST(Exceptions, RuntimeFailuresAreTheLanguagesExceptionValues) {
    // The enumerators index records below, so their order must match it: ArithException,
    // AsyncException, NonTermination.
    enum Type { Arith, Async, Loop };
    struct Case {
        rts::RtsError kind;
        Type type;
        // For NonTermination the caught value's tag is compared with 0.
        uint8_t tag;  // constructor of ArithException or AsyncException
        const char* text;
    };
    // Each runtime error kind, the handler type that should catch it, the constructor it should
    // arrive as, and its display text.
    const Case cases[] = {
        {rts::RtsError::Overflow, Arith, Exception::Overflow_tag, "arithmetic overflow"},
        {rts::RtsError::Underflow, Arith, Exception::Underflow_tag, "arithmetic underflow"},
        {rts::RtsError::DivideByZero, Arith, Exception::DivideByZero_tag, "divide by zero"},
        {rts::RtsError::NonTermination, Loop, 0, "<<loop>>"},
        {rts::RtsError::StackOverflow, Async, Exception::StackOverflow_tag, "stack overflow"},
        {rts::RtsError::HeapOverflow, Async, Exception::HeapOverflow_tag, "heap overflow"},
        {rts::RtsError::ThreadKilled, Async, Exception::ThreadKilled_tag, "thread killed"},
    };
    // The Exception dictionaries, indexed by Type.
    const Value records[] = {Exception::inst_Exception_ArithException(),
                             Exception::inst_Exception_AsyncException(),
                             Exception::inst_Exception_NonTermination()};
    for (const Case& c : cases) {
        // Labels every failure inside this iteration with the case's text.
        SCOPED_TRACE(c.text);
        // The kind is captured by value, so the action still refers to it after this iteration's c
        // is gone.
        Value raising = IO::io([kind = c.kind]() -> Value { rts::raise(kind); });
        try {
            IO::runIO(raising);
            FAIL();
        } catch (const rts::Exception& e) {
            EXPECT_EQ(textOf(e), c.text);
            // Whatever the kind, the runtime throws a value wrapped as a SomeException.
            ASSERT_TRUE(Exception::isSomeException(e.value()));
        }
        // Exactly the handler of its own type takes it, and sees the constructor; the others
        // let it pass.
        for (int t = Arith; t <= Loop; ++t) {
            // attempt is a fresh action, so each handler type sees its own run of raising.
            Value attempt = Exception::try_(records[t], raising);
            if (t != c.type) {
                // The stream text names the handler type that wrongly caught the exception.
                EXPECT_THROW(IO::runIO(attempt), rts::Exception) << "caught by the handler of type " << t;
                continue;
            }
            Value r = IO::runIO(attempt);
            const Value& either = rts::force(r);
            ASSERT_EQ(either->tag, Data::Either::Left_tag);
            // The Left holds the exception value itself, whose tag is the expected constructor.
            EXPECT_EQ(rts::force(rts::field(either, 0))->tag, c.tag);
        }
        // Asynchronous ones travel in a SomeAsyncException, which a handler of that type takes;
        // it shows and displays as the exception inside.
        Value someAsync = Exception::try_(Exception::inst_Exception_SomeAsyncException(), raising);
        // Only asynchronous kinds are wrapped in a SomeAsyncException; the others pass that
        // handler too.
        if (c.type != Async) {
            EXPECT_THROW(IO::runIO(someAsync), rts::Exception);
            continue;
        }
        Value layer = IO::runIO(someAsync);
        const Value& either = rts::force(layer);
        ASSERT_EQ(either->tag, Data::Either::Left_tag);
        // inner is the SomeAsyncException layer, not the AsyncException inside it.
        const Value& inner = rts::field(either, 0);
        EXPECT_EQ(to_string(Exception::displayException(Exception::inst_Exception_SomeAsyncException(), inner)),
                  c.text);
        // Even at precedence 11, showsPrec adds no parentheses. The inner exception's text comes
        // out followed directly by the "!" suffix.
        EXPECT_EQ(to_string(Show::showsPrec(Exception::inst_Show_SomeAsyncException(), 11, inner, str("!"))),
                  std::string(c.text) + "!");
    }
    // An AsyncException thrown by language code has the same shape as the runtime's.
    Value userInterrupt = Value::adopt(Exception::AsyncException_closure_tbl[Exception::UserInterrupt_tag]);
    Value thrown = IO::runIO(Exception::try_(Exception::inst_Exception_SomeAsyncException(),
                                             Exception::throwIO(records[Async], userInterrupt)));
    ASSERT_EQ(rts::force(thrown)->tag, Data::Either::Left_tag);
    // Field 1 of the SomeAsyncException layer is identical to the value that was thrown, so both
    // paths give the same shape.
    EXPECT_TRUE(same(rts::field(rts::force(rts::field(rts::force(thrown), 0)), 1), userInterrupt));
}

TEST(Errors, ErrorAtNamesTheCallersSourceLine) {
    // errorAt records the file and line of its own call, which is two lines below this one. The
    // expected text is built from that.
    const int line = __LINE__ + 2;
    try {
        Err::errorAt("layout failed", "vux-pretty-1.1.3.6", "Text.PrettyPrint.Annotated.Drovane");
    } catch (const rts::Exception& e) {
        const std::string expected = "layout failed\n"
                                     "CallStack (from HasCallStack):\n"
                                     "  error, called at platform/vux-internal/tests/error_test.cpp:" +
                                     std::to_string(line) + ":";
        const std::string text = textOf(e);
        // Only the prefix up to the colon after the line is compared, because the column that
        // follows is not fixed here.
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        const std::string site = " in vux-pretty-1.1.3.6:Text.PrettyPrint.Annotated.Drovane";
        // The text must be long enough to hold both the prefix and the suffix, so the substr below
        // cannot start before the text does.
        ASSERT_GT(text.size(), expected.size() + site.size());
        // The package and module come from errorAt's arguments and end the single stack line.
        EXPECT_EQ(text.substr(text.size() - site.size()), site);
    }
}

}  // namespace
