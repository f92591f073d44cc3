// Debug output: the exact bytes written for a character list, on the right stream, and nothing at
// all when the list or one of its characters fails.
#include <string>

#include <gtest/gtest.h>

#include "Testing.h"
#include "VUX/Debug.h"
#include "VUX/Magic.h"
#include "VUX/Tuple.h"

using namespace vux;

namespace {

using rts::Value;
using namespace VUX::Types;
using namespace vux::testing;

// Runs an action and returns its result.
Value run(const Value& action) { return rts::apply(action, VUX::Magic::realWorld_hash()); }

// Builds a character list with one C# box per code point, in order. Code points above 255 stay as
// they are, so the cases can check which byte of each one reaches the stream.
Value chars(const std::vector<uint32_t>& code_points) {
    std::vector<Value> items;
    for (uint32_t c : code_points) items.push_back(C_hash(c));
    return list(items);
}

// Holds the text captured from standard output and standard error while a body runs.
struct Written {
    std::string out, err;
};

// Runs `body`, returning what it wrote to each stream; `threw` tells whether it raised.
template <class Body>
Written capture(Body body, bool* threw = nullptr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Only rts::Exception is caught here, so both streams are still read back below when the
    // action raises. Other exception types pass straight through.
    bool raised = false;
    try {
        body();
    } catch (const rts::Exception&) {
        raised = true;
    }
    // Reading a captured stream also ends its capture. Stdout is read first, then stderr.
    Written w;
    w.out = ::testing::internal::GetCapturedStdout();
    w.err = ::testing::internal::GetCapturedStderr();
    if (threw) *threw = raised;
    return w;
}

// Runs the action, checking that its result is unit.
Written capture_run(const Value& action, bool* threw = nullptr) {
    // If the action raises, the unit check inside the lambda is skipped and the raise is reported
    // through `threw`.
    return capture(
        [&] {
            Value result = run(action);
            EXPECT_EQ(rts::force(result)->tag, VUX::Tuple::Unit_tag);
        },
        threw);
}

// One parameter of the DebugLine suite. `what` is only a label for test output.
struct LineCase {
    const char* what;
    std::vector<uint32_t> code_points;
    std::string bytes;  // written before the newline
};

// GoogleTest finds this through argument-dependent lookup and prints a case by its label instead
// of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class DebugLine : public ::testing::TestWithParam<LineCase> {};

// The expected bytes are the low byte of each code point, stopping at the first one whose low byte
// is 0. For example, 0x20AC gives 0xAC and 0x141 gives 0x41, which is 'A'.
TEST_P(DebugLine, StandardOutputGetsTheLowByteOfEachCharacter) {
    const LineCase& c = GetParam();
    // capture_run also checks that running the action yields unit.
    Written w = capture_run(VUX::Debug::debugLn(chars(c.code_points)));
    EXPECT_EQ(w.out, c.bytes + "\n");
    EXPECT_EQ(w.err, "");
}

TEST_P(DebugLine, StandardErrorGetsTheSameBytes) {
    const LineCase& c = GetParam();
    Written w = capture_run(VUX::Debug::debugErrLn(chars(c.code_points)));
    EXPECT_EQ(w.err, c.bytes + "\n");
    EXPECT_EQ(w.out, "");
}

// The newline is written even when the text is cut short. For example, 0x100 & 0xFF is 0, so {'a',
// 0x100, 'b'} writes "a\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugLine,
    ::testing::Values(LineCase{"the empty list", {}, ""},
                      LineCase{"plain text", {'h', 'e', 'y', ' ', '!'}, "hey !"},
                      LineCase{"Latin-1 is written raw, not as UTF-8", {0xE9, 0x80, 0xFF}, "\xE9\x80\xFF"},
                      LineCase{"U+0141 keeps its low byte", {0x141}, "A"},
                      LineCase{"U+20AC keeps its low byte", {'x', 0x20AC, 'y'}, "x\xACy"},
                      LineCase{"a character 0 ends the text", {'a', 'b', 0, 'c', 'd'}, "ab"},
                      LineCase{"so does a character whose low byte is 0", {'a', 0x100, 'b'}, "a"},
                      LineCase{"a leading 0 leaves just the newline", {0, 'z'}, ""},
                      LineCase{"an embedded newline is written as it is", {'a', '\n', 'b'}, "a\nb"}));

// 'a' and 'b' are readable before the third character fails. Empty output on both streams shows
// that no byte is written until every character has been evaluated.
TEST(DebugLine, AFailingCharacterWritesNothingAndPropagates) {
    Value text = Cons(C_hash('a'), Cons(C_hash('b'), Cons(failing("third"), str("de"))));
    for (Value action : {VUX::Debug::debugLn(text), VUX::Debug::debugErrLn(text)}) {
        bool failed_on_third = false;
        Written w = capture([&] {
            try {
                run(action);
            } catch (const rts::Exception& e) {
                failed_on_third = is_failure(e, "third");
            }
        });
        EXPECT_TRUE(failed_on_third);
        EXPECT_EQ(w.out, "");
        EXPECT_EQ(w.err, "");
    }
}

// `rfind(prefix, 0) == 0` is a starts-with test on the raised message.
TEST(DebugLine, AValueOfAnotherTypeWritesNothingAndRaisesNamingTheType) {
    const Value pair = VUX::Tuple::Tuple2(C_hash('a'), C_hash('b'));
    const struct {
        const char* what;
        Value text;
        const char* expected;
    } cases[] = {
        {"a pair for the list", pair, "expected a list"},
        {"a pair among the characters", Cons(C_hash('a'), Cons(pair, Nil())), "expected a character"},
        {"a function among the characters", Cons(rts::fun<1>([](const Value& x) { return x; }), Nil()),
         "expected a character"},
        {"an empty reference among the characters", Cons(C_hash('a'), Cons(Value(), Nil())),
         "expected a character"},
        {"a Bool among the characters", Cons(True(), Nil()), "expected a character"},
        {"a character beyond 32 bits", Cons(W_hash(uint64_t{1} << 40), Nil()), "expected a character"},
    };
    // The last case passes a W# box holding 2^40, which is a word and not a character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (Value action : {VUX::Debug::debugLn(c.text), VUX::Debug::debugErrLn(c.text)}) {
            std::string text = "no error";
            // `text` keeps "no error" unless failure assigns it. The check below prints it on a
            // mismatch.
            Written w = capture([&] { text = failure([&] { run(action); }); });
            EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
            EXPECT_EQ(w.out, "");
            EXPECT_EQ(w.err, "");
        }
    }
}

// The spine fails after two good cells. `threw` comes from capture_run, and only stdout is checked
// here.
TEST(DebugLine, AFailingSpineWritesNothingAndPropagates) {
    bool threw = false;
    Written w = capture_run(VUX::Debug::debugLn(Cons(C_hash('a'), Cons(C_hash('b'), failing()))), &threw);
    EXPECT_TRUE(threw);
    EXPECT_EQ(w.out, "");
}

// counting wraps a value in a suspension that counts its runs. The second run finds both the list
// and its character already evaluated, so each counter stays at 1.
TEST(DebugLine, BuildingTheActionEvaluatesNothingAndEachRunWritesALine) {
    Counter list_runs, char_runs;
    Value text = counting(list_runs, Cons(counting(char_runs, C_hash('q')), Nil()));
    Value action = VUX::Debug::debugLn(text);
    EXPECT_EQ(list_runs.count(), 0);
    EXPECT_EQ(capture_run(action).out, "q\n");
    EXPECT_EQ(capture_run(action).out, "q\n");
    EXPECT_EQ(list_runs.count(), 1);  // shared: the second run finds the list evaluated
    EXPECT_EQ(char_runs.count(), 1);
}

// The closure is applied to both arguments at once: the list and the state token. It writes the
// line and returns unit directly.
TEST(DebugLine, TheFunctionTakesTheListAndTheStateToken) {
    Value result;
    Written w = capture([&] {
        result =
            rts::apply(VUX::Debug::debugErrLn_closure.value(), str("direct"), VUX::Magic::realWorld_hash());
    });
    EXPECT_EQ(w.err, "direct\n");
    EXPECT_EQ(rts::force(result)->tag, VUX::Tuple::Unit_tag);
}

// The text is a million characters long. The letters cycle a to z, so a dropped or repeated
// character shows up in the string comparison.
TEST(DebugLine, ALongListIsWalkedWithoutDeepRecursion) {
    std::string text(1'000'000, ' ');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(capture_run(VUX::Debug::debugLn(str(text))).out, text + "\n");
}

}  // namespace
