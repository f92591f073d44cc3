// Singleton arithmetic: symbols, characters and naturals at their limits (the character range,
// underflow, division by zero, log2, powers), each result suspended until demanded, and proofs
// never looked at.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Testing.h"
#include "VUX/Num/Natural.h"
#include "VUX/TypeLits/Experimental.h"
#include "VUX/TypeNats/Experimental.h"
#include "VUX/Types.h"

using namespace vux;

namespace {

using rts::Value;
using namespace VUX::TypeLits::Experimental;
using namespace VUX::TypeNats::Experimental;
namespace N = VUX::Num::Natural;
using vux::testing::failing;
using vux::testing::str;
using vux::testing::to_string;

// Naturals beyond one word come from decimal text. The parser's result is dereferenced directly,
// so the text must be valid decimal.
Value natOf(const char* decimal) { return *N::naturalFromDecimal(decimal); }
Value nat(uint64_t w) { return N::naturalFromWord_hash(w); }
// Forces the natural before rendering it; this is where a suspended result's failure is raised.
std::string text(const Value& natural) { return N::naturalToDecimal(rts::force(natural)); }
// A proof is never looked at: one that fails when demanded shows it.
Value proof() { return failing("proof demanded"); }

// The text of what demanding `v` raises, or "no exception".
std::string raisedBy(const Value& v) {
    // Forces `v`. An rts::Exception is caught and its displayed text is answered, while any other
    // exception passes out.
    try {
        rts::force(v);
    } catch (const rts::Exception& e) {
        return rts::display(e);
    }
    return "no exception";
}

// Each result is built when the table is made but computed only inside text. The cases sit at word
// edges: (2^64 − 1) + 1 = 2^64 needs a second word, and 2^64 − 1 comes back down to one. Also,
// 2^65 div 2^64 = 2, a dividend below the divisor is its own remainder (4 mod 2^64 = 4), and log2
// takes the floor, with log2 0 answering 0.
TEST(Naturals, ArithmeticAtItsLimits) {
    const struct {
        Value result;
        const char* expected;
    } cases[] = {
        {plusSNat(nat(~uint64_t(0)), nat(1)), "18446744073709551616"},
        {timesSNat(nat(~uint64_t(0)), nat(~uint64_t(0))), "340282366920938463426481119284349108225"},
        {minusSNat(proof(), nat(5), nat(5)), "0"},
        {minusSNat(proof(), natOf("18446744073709551616"), nat(1)), "18446744073709551615"},
        {divSNat(proof(), nat(17), nat(5)), "3"},
        {modSNat(proof(), nat(17), nat(5)), "2"},
        {divSNat(proof(), natOf("36893488147419103232"), natOf("18446744073709551616")), "2"},
        {modSNat(proof(), nat(4), natOf("18446744073709551616")), "4"},
        {log2SNat(proof(), nat(0)), "0"},
        {log2SNat(proof(), nat(1)), "0"},
        {log2SNat(proof(), nat(1024)), "10"},
        {log2SNat(proof(), nat(~uint64_t(0))), "63"},
        {log2SNat(proof(), natOf("18446744073709551616")), "64"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.result), c.expected);
}

// Anything to the power 0 is 1, including 0^0; 0 to a positive power is 0; and 1 to an exponent
// beyond a word is still 1.
TEST(Naturals, Powers) {
    const struct {
        Value x, y;
        const char* expected;
    } cases[] = {
        {nat(0), nat(0), "1"},
        {nat(5), nat(0), "1"},
        {nat(0), nat(7), "0"},
        {nat(2), nat(10), "1024"},
        {nat(3), nat(5), "243"},
        {nat(7), nat(1), "7"},
        {nat(1), natOf("18446744073709551616"), "1"},
        {nat(2), nat(64), "18446744073709551616"},
        {nat(3), nat(40), "12157665459056928801"},
        {nat(10), nat(30), "1000000000000000000000000000000"},
        {natOf("18446744073709551616"), nat(3), "6277101735386680763835789423207666416102355444464034512896"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(powerSNat(c.x, c.y)), c.expected);
    // Every exponent up to 70 against repeated multiplication (each pattern of odd and even steps).
    Value expected = nat(1);
    // `expected` is kept equal to 13^y by multiplying once per step, so every exponent is checked,
    // including those past the point where 13^y leaves one word.
    for (uint64_t y = 0; y <= 70; ++y) {
        EXPECT_EQ(text(powerSNat(nat(13), nat(y))), text(expected)) << "13^" << y;
        expected = N::naturalMul(expected, nat(13));
    }
}

// Building these values raises nothing; forcing them does. 3 − 5 underflows, and division or
// remainder by zero fails whether the dividend fits a word or not.
TEST(Naturals, FailuresComeWhenTheResultIsDemanded) {
    Value under = minusSNat(proof(), nat(3), nat(5));
    Value byZeroDiv = divSNat(proof(), nat(3), nat(0));
    Value byZeroMod = modSNat(proof(), natOf("18446744073709551616"), nat(0));
    EXPECT_EQ(raisedBy(under), "arithmetic underflow");
    EXPECT_EQ(raisedBy(byZeroDiv), "divide by zero");
    EXPECT_EQ(raisedBy(byZeroMod), "divide by zero");
    // Nothing is evaluated before the result is demanded.
    Value lazy[] = {plusSNat(failing(), failing()), timesSNat(failing(), failing()),
                    powerSNat(failing(), failing()), minusSNat(failing(), failing(), failing()),
                    log2SNat(failing(), failing())};
    // Every operand here fails if forced, so a result left unevaluated shows that no operand was
    // read when it was built.
    for (const Value& v : lazy) EXPECT_FALSE(rts::is_evaluated(v));
}

// Code points 0 through 0x10FFFF convert. 2^64 + 65 keeps only its low 64 bits, 65, hence 'A'. Out
// of range, the message prints the low word as a signed 64-bit number, so 2^64 − 1 shows as (-1)
// and 2^63 as the most negative value.
TEST(Characters, TheCodePointRange) {
    EXPECT_EQ(VUX::Types::charOf(rts::force(sNatToSChar(proof(), nat(65)))), uint32_t('A'));
    EXPECT_EQ(VUX::Types::charOf(rts::force(sNatToSChar(proof(), nat(0)))), 0u);
    EXPECT_EQ(VUX::Types::charOf(rts::force(sNatToSChar(proof(), nat(0x10FFFF)))), 0x10FFFFu);
    // A big natural keeps its low 64 bits.
    EXPECT_EQ(VUX::Types::charOf(rts::force(sNatToSChar(proof(), natOf("18446744073709551681")))),
              uint32_t('A'));
    const struct {
        Value n;
        const char* message;
    } outside[] = {
        {nat(0x110000), "Prelude.chr: bad argument: 1114112"},
        {nat(~uint64_t(0)), "Prelude.chr: bad argument: (-1)"},
        {nat(uint64_t(1) << 63), "Prelude.chr: bad argument: (-9223372036854775808)"},
    };
    for (const auto& c : outside) {
        Value ch = sNatToSChar(proof(), c.n);
        // The range check waits until the character is demanded.
        EXPECT_FALSE(rts::is_evaluated(ch));
        EXPECT_EQ(raisedBy(ch), c.message);
    }
    EXPECT_EQ(text(sCharToSNat(VUX::Types::C_hash('A'))), "65");
    EXPECT_EQ(text(sCharToSNat(VUX::Types::C_hash(0x10FFFF))), "1114111");
    // Converting a character back builds a suspended natural, so even a failing argument stays
    // unread.
    EXPECT_FALSE(rts::is_evaluated(sCharToSNat(failing())));
}

TEST(Symbols, AppendAndCons) {
    Value s = str("xyz");
    // Appending the empty symbol on either side leaves the other symbol unchanged.
    EXPECT_EQ(to_string(appendSSymbol(str(""), s)), "xyz");
    EXPECT_EQ(to_string(appendSSymbol(s, str(""))), "xyz");
    EXPECT_EQ(to_string(appendSSymbol(str("ab"), str("cd"))), "abcd");
    EXPECT_EQ(to_string(consSSymbol(VUX::Types::C_hash('x'), s)), "xxyz");
    // Cons forces neither argument; append walks its first argument only as far as it is read.
    Value cell = consSSymbol(failing("head"), failing("tail"));
    // The cell's constructor is known without touching either failing field.
    EXPECT_EQ(rts::force(cell)->tag, VUX::Types::Cons_tag);
    // Only the first element of the appended list is read, so its failing rest is never forced.
    Value partial = appendSSymbol(VUX::Types::Cons(VUX::Types::C_hash('a'), failing("rest")), str("b"));
    const Value& first = rts::force(partial);
    ASSERT_EQ(first->tag, VUX::Types::Cons_tag);
    EXPECT_EQ(VUX::Types::charOf(rts::force(rts::field(first, 0))), uint32_t('a'));
}

// A value of another type where a natural is expected raises, naming the type, when the
// result is demanded. (A box of one word, such as a Double, has the shape of a small Natural.)
TEST(WrongValues, RaiseNamingTheExpectedTypeWhenTheResultIsDemanded) {
    auto wrong = vux::testing::wrong_values();
    // The shared list of wrongly shaped values is extended with one more that every case must also
    // refuse.
    wrong.push_back({"a constructor of tag 5 with three fields", rts::con(5, nat(1), nat(2), nat(3))});
    const struct {
        const char* name;
        std::function<Value(const Value&)> result;
        const char* expected;
    } cases[] = {
        {"plusSNat", [](const Value& w) { return plusSNat(w, nat(1)); }, "expected a Natural"},
        {"plusSNat's second", [](const Value& w) { return plusSNat(nat(1), w); }, "expected a Natural"},
        {"timesSNat", [](const Value& w) { return timesSNat(nat(2), w); }, "expected a Natural"},
        {"powerSNat", [](const Value& w) { return powerSNat(w, nat(3)); }, "expected a Natural"},
        {"powerSNat's exponent", [](const Value& w) { return powerSNat(nat(3), w); }, "expected a Natural"},
        {"minusSNat", [](const Value& w) { return minusSNat(proof(), w, nat(0)); }, "expected a Natural"},
        {"divSNat", [](const Value& w) { return divSNat(proof(), nat(7), w); }, "expected a Natural"},
        {"modSNat", [](const Value& w) { return modSNat(proof(), w, nat(7)); }, "expected a Natural"},
        {"log2SNat", [](const Value& w) { return log2SNat(proof(), w); }, "expected a Natural"},
        {"sNatToSChar", [](const Value& w) { return sNatToSChar(proof(), w); }, "expected a Natural"},
    };
    for (const auto& c : cases) {
        for (const auto& [what, w] : wrong) {
            // These are skipped because a one-word box has the shape of a small Natural and could
            // be read as one.
            if (what == "a boxed Int" || what == "a boxed Double") continue;  // a small Natural's shape
            const std::string name = std::string(c.name) + " given " + what;
            Value result = c.result(w);
            // Each operation must return without reading the wrong operand. The refusal, naming
            // the expected type, comes only when the result is forced.
            EXPECT_FALSE(rts::is_evaluated(result))
                << name << ": the operand was read before the result was demanded";
            vux::testing::expect_refused(name, [&] { rts::force(result); }, c.expected);
        }
    }
}

}  // namespace
