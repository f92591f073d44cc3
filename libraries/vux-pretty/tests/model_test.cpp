// The document data model: text forms, equality, mapping over annotations, deep evaluation,
// construction laziness and the Semigroup operations.
#include <gtest/gtest.h>

#include <cmath>

#include "Control/DeepSeq.h"
#include "Testing.h"
#include "Text/PrettyPrint/Annotated/Drovane.h"
#include "VUX/Classes.h"
#include "VUX/Internal/Real.h"
#include "VUX/Internal/Show.h"
#include "VUX/Num/Integer.h"

using namespace vux;

namespace D = Text::PrettyPrint::Annotated::Drovane;
namespace Show = VUX::Internal::Show;
using rts::Value;
using VUX::Types::I_hash;
using vux::testing::failing;
using vux::testing::is_failure;
using vux::testing::str;
using vux::testing::to_string;

namespace {

// Appends to an empty list so that the result is only the text of x at precedence d.
std::string shows(const Value& dShow, int64_t d, const Value& x) {
    return to_string(Show::showsPrec(dShow, d, x, VUX::Types::Nil()));
}
Value txt(const std::string& s) { return D::text(str(s)); }
std::string render(const Value& d) { return to_string(D::render(d)); }
// Builds a list value holding the given documents in the order written.
Value docs(std::initializer_list<Value> ds) { return vux::testing::list(std::vector<Value>(ds)); }

// The display text of the exception that evaluating `f()` raises.
template <class F>
std::string failureText(F&& f) {
    // The value is forced inside the try block, so an exception raised either by calling f or by
    // forcing its result is caught. The sentinel text lets a test tell a completed evaluation
    // apart from any failure message.
    try {
        rts::force(f());
    } catch (const rts::Exception& e) {
        return rts::display(e);
    }
    return "<no exception>";
}

}  // namespace

// Each row pairs a Show instance with a precedence and a value. Precedence 11 is the application
// level, so those rows expect outer parentheses and precedence 0 rows do not. Negative numbers in
// argument position are parenthesised, strings and characters are escaped, and Style and Span use
// record syntax.
TEST(TextForms, ElementsModesStylesAndSpans) {
    Value noAnnot = D::NoAnnot(D::Chr_hash('x'), I_hash(-1));
    Value showAnnot = D::inst_Show_AnnotDetails(Show::inst_Show_Int());
    struct Row {
        Value record;
        int64_t prec;
        Value value;
        std::string expected;
    } rows[] = {
        {showAnnot, 0, noAnnot, "NoAnnot (Chr 'x') (-1)"},
        {showAnnot, 11, noAnnot, "(NoAnnot (Chr 'x') (-1))"},
        {showAnnot, 11, D::AnnotStart(), "AnnotStart"},
        {showAnnot, 0, D::AnnotEnd(I_hash(7)), "AnnotEnd 7"},
        {showAnnot, 0, D::AnnotEnd(I_hash(-7)), "AnnotEnd (-7)"},
        {D::inst_Show_TextDetails(), 0, D::Str(str("a\"b")), "Str \"a\\\"b\""},
        {D::inst_Show_TextDetails(), 11, D::PStr(str("")), "(PStr \"\")"},
        {D::inst_Show_TextDetails(), 0, D::Chr_hash('\''), "Chr '\\''"},
        {D::inst_Show_Mode(), 11, Value::adopt(D::Mode_closure_tbl[D::ZigZagMode_tag]), "ZigZagMode"},
        {D::inst_Show_Style(), 0, D::style(), "Style {mode = PageMode, lineLength = 100, ribbonsPerLine = 1.5}"},
        {D::inst_Show_Style(), 11, D::style(), "(Style {mode = PageMode, lineLength = 100, ribbonsPerLine = 1.5})"},
        {D::inst_Show_Style(), 0,
         D::Style(Value::adopt(D::Mode_closure_tbl[D::LeftMode_tag]), I_hash(-3), VUX::Types::F_hash(std::nanf(""))),
         "Style {mode = LeftMode, lineLength = -3, ribbonsPerLine = NaN}"},
        {D::inst_Show_Span(Show::inst_Show_Int()), 0, D::Span_hash(3, -2, I_hash(7)),
         "Span {spanStart = 3, spanLength = -2, spanAnnotation = 7}"},
        {D::inst_Show_Span(Show::inst_Show_Int()), 11, D::Span_hash(0, 0, I_hash(-1)),
         "(Span {spanStart = 0, spanLength = 0, spanAnnotation = -1})"},
    };
    // Each row is checked independently, so one mismatch reports without stopping the others.
    for (const Row& r : rows) EXPECT_EQ(shows(r.record, r.prec, r.value), r.expected);
}

TEST(Equality, ComparesConstructorsThenFieldsInOrder) {
    EXPECT_FALSE(D::textDetailsEq(D::Str(str("ab")), D::PStr(str("ab"))));
    EXPECT_FALSE(D::textDetailsEq(D::Chr_hash('a'), D::Str(str("a"))));
    EXPECT_TRUE(D::textDetailsEq(D::Str(str("ab")), D::Str(str("ab"))));
    Value dEqInt = VUX::Classes::inst_Eq_Int();
    EXPECT_FALSE(D::annotDetailsEq(dEqInt, D::NoAnnot(D::Chr_hash('x'), I_hash(1)), D::NoAnnot(D::Chr_hash('x'), I_hash(2))));
    // A difference in constructor decides without looking at the fields.
    EXPECT_FALSE(D::annotDetailsEq(dEqInt, D::AnnotEnd(failing()), D::AnnotStart()));
    Value nan = VUX::Types::F_hash(std::nanf(""));
    Value page = Value::adopt(D::Mode_closure_tbl[D::PageMode_tag]);
    // Both styles hold NaN ribbons, so the float comparison fails and identical-looking styles are
    // unequal.
    EXPECT_FALSE(D::styleEq(D::Style(page, I_hash(80), nan), D::Style(page, I_hash(80), nan)));
    // The default style equals PageMode, 100 and 1.5, matching its text form shown above.
    EXPECT_TRUE(D::styleEq(D::style(), D::Style(page, I_hash(100), VUX::Types::F_hash(1.5f))));
    // The mode decides before the line length is looked at.
    Value left = Value::adopt(D::Mode_closure_tbl[D::LeftMode_tag]);
    EXPECT_FALSE(D::styleEq(D::Style(page, failing(), nan), D::Style(left, failing(), nan)));
    // The lengths 2 and 3 differ, so the comparison ends before the failing annotations would be
    // forced.
    EXPECT_FALSE(D::spanEq(dEqInt, D::Span_hash(1, 2, failing()), D::Span_hash(1, 3, failing())));
}

TEST(Functor, FailingFunctionLeavesTheStructureTraversable) {
    // Any annotation this function is applied to would raise, so the test passes only if mapping
    // never forces an annotation during rendering.
    Value f = rts::fun<1>([](const Value&) -> Value { rts::raise(VUX::Types::I_hash(0)); });
    Value d = D::fmapDoc(f, D::annotate(I_hash(1), D::op_dollar_dollar(txt("a"), D::annotate(I_hash(2), txt("b")))));
    // Rendering walks every node and element without demanding an annotation value.
    EXPECT_EQ(render(d), "a\nb");
    // The walk below reaches a TextBeside whose rest needs reduceDoc, then two more TextBeside
    // nodes. The last of these carries AnnotEnd with the replacement value 9, not the original 1.
    Value replaced = D::replaceDoc(I_hash(9), D::annotate(I_hash(1), txt("a")));
    const Value& first = rts::force(replaced);
    ASSERT_EQ(first->tag, D::TextBeside_tag);
    const Value& rest = rts::force(D::reduceDoc(rts::field(first, 1)));
    ASSERT_EQ(rest->tag, D::TextBeside_tag);
    const Value& end = rts::force(rts::field(rest, 1));
    ASSERT_EQ(end->tag, D::TextBeside_tag);
    EXPECT_EQ(rts::force(rts::field(end, 0))->tag, D::AnnotEnd_tag);
    EXPECT_EQ(VUX::Types::intOf(rts::force(rts::field(rts::force(rts::field(end, 0)), 0))), 9);
}

TEST(DeepEvaluation, WalksUnreducedNodesAndAnnotations) {
    vux::testing::Counter c;
    Value d = D::op_lt_gt(txt("a"), D::annotate(vux::testing::counting(c, I_hash(1)), txt("b")));
    // The forced top node is still an unreduced Beside, so rnf must descend through unreduced
    // nodes to reach the annotation.
    ASSERT_EQ(rts::force(d)->tag, D::Beside_tag);
    Control::DeepSeq::rnf(D::inst_NFData_Doc(Control::DeepSeq::inst_NFData_Scalar()), d);
    // A count of 1 shows the annotation value was evaluated exactly once.
    EXPECT_EQ(c.count(), 1);
    // A failing character inside a string is reached.
    Value bad = D::text(VUX::Types::Cons(failing(), VUX::Types::Nil()));
    EXPECT_THROW(Control::DeepSeq::rnf(D::inst_NFData_Doc(Control::DeepSeq::inst_NFData_Scalar()), bad),
                 rts::Exception);
}

TEST(Construction, EvaluatesOnlyWhatItSays) {
    // text walks the spine but not the characters; sizedText and zeroWidthText touch no string.
    Value chars = VUX::Types::Cons(failing(), VUX::Types::Cons(failing(), VUX::Types::Nil()));
    Value t = D::text(chars);
    // The width 2 comes from the spine length alone; the two failing characters are never forced.
    EXPECT_EQ(D::elementWidth(rts::field(rts::force(t), 0)), 2);
    EXPECT_NO_THROW(D::sizedText(I_hash(5), failing()));
    EXPECT_NO_THROW(D::zeroWidthText(failing()));
    // Unlike the string, the width argument is forced when the document is built.
    EXPECT_THROW(D::sizedText(failing(), str("x")), rts::Exception);
    EXPECT_THROW(D::char_(failing()), rts::Exception);
    // The right operand is evaluated first.
    try {
        // The exception message identifies which operand was forced first.
        D::op_lt_gt(failing("left"), failing("right"));
        FAIL();
    } catch (const rts::Exception& e) {
        EXPECT_TRUE(is_failure(e, "right"));
    }
    // An empty right operand does not let the left one go unevaluated.
    EXPECT_THROW(D::op_lt_gt(failing("left"), D::empty()), rts::Exception);
    EXPECT_TRUE(D::isEmptyDoc(D::nest(I_hash(3), D::empty())));
    // Text of length zero is still a text node, unlike nest of empty, which stays empty.
    EXPECT_FALSE(D::isEmptyDoc(txt("")));
}

TEST(Construction, NestingPunctuationAndNumbers) {
    // Nesting by 2 around nesting by 3 gives a single Nest of 5 whose child is the text node
    // itself.
    Value n = D::nest(I_hash(2), D::nest(I_hash(3), txt("d")));
    ASSERT_EQ(n->tag, D::Nest_tag);
    EXPECT_EQ(D::nestAmount(n), 5);
    EXPECT_EQ(rts::force(rts::field(n, 0))->tag, D::TextBeside_tag);
    Value d = txt("d");
    // A nest of 0 returns the very same object rather than a wrapper.
    EXPECT_TRUE(same(D::nest(I_hash(0), d), d));
    EXPECT_EQ(rts::force(D::punctuate(D::comma(), docs({})))->tag, VUX::Types::Nil_tag);
    // One document gets no trailing comma, so hcat renders just "a".
    EXPECT_EQ(render(D::hcat(D::punctuate(D::comma(), docs({txt("a")})))), "a");
    // At the top level -12 is not parenthesised, but in the rational, reduce turns -2/4 into -1
    // over 2. The negative numerator is parenthesised as an argument of %.
    EXPECT_EQ(render(D::hsep(docs({D::int_(I_hash(-12)), D::double_(VUX::Types::D_hash(0.1)),
                                   D::float_(VUX::Types::F_hash(-1.0e7f)), D::integer(VUX::Num::Integer::IS(42)),
                                   D::rational(VUX::Internal::Real::reduce(VUX::Num::Integer::IS(-2),
                                                                           VUX::Num::Integer::IS(4)))}))),
              "-12 0.1 -1.0e7 42 (-1) % 2");
}

TEST(Semigroup, StimesSconcatMconcat) {
    Value dIntegralInt = VUX::Internal::Real::inst_Integral_Int();
    Value ab = txt("ab");
    for (int64_t n : {0, -3}) {
        // For 0 and -3 the call itself returns normally; the error message appears only when
        // failureText forces r.
        Value r = D::stimes(dIntegralInt, I_hash(n), ab);  // nothing raised until demanded
        EXPECT_EQ(failureText([&] { return r; }), "stimes: positive multiplier expected");
    }
    EXPECT_EQ(render(D::stimes(dIntegralInt, I_hash(1), ab)), "ab");
    // With 3 the text is repeated three times; with 7 it is repeated seven times, checking counts
    // that are not powers of two.
    EXPECT_EQ(render(D::stimes(dIntegralInt, I_hash(3), ab)), "ababab");
    EXPECT_EQ(render(D::stimes(dIntegralInt, I_hash(7), ab)), "ababababababab");
    // A one-element non-empty list (head ab, tail Nil) yields ab itself, not a copy joined with
    // empty.
    EXPECT_TRUE(same(D::sconcat(rts::con(0, ab, VUX::Types::Nil())), ab));
    // mconcat is checked without forcing, so an empty list gives an Empty node directly.
    EXPECT_EQ(D::mconcat(docs({}))->tag, D::Empty_tag);
    // An empty document in the middle adds no separator, so the result is "ab".
    EXPECT_EQ(render(D::mconcat(docs({txt("a"), D::empty(), txt("b")}))), "ab");
}
