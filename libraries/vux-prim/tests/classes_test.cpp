// Eq and Ord: records and defaults, connectives, scalar instances, lists, Solo and type
// representations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Testing.h"
#include "VUX/CString.h"
#include "VUX/Classes.h"

using namespace vux;

using namespace VUX::Classes;
using namespace VUX::Types;
using rts::Value;
namespace vt = vux::testing;

namespace {

// Tests the Eq and Ord class records of the runtime: how a declared class yields record selectors
// and instances, how default operations fill in missing ones, the lazy Bool connectives, and the
// instances for scalars, lists, Solo and type representations. The small helpers below take a
// class record and two operands, select one operation, apply it and turn the answer into a C++
// bool, an Ordering tag or the returned Value. Records come either from library instances or are
// built by hand through C_Eq, C_Ord, eqRecordFrom and ordRecordFrom. An operand from vt::failing()
// throws when evaluated, which shows which operands an operation forces. The last test runs a
// table of operations against a fixed set of wrong values and checks that each exception message
// begins with the name of the type that was expected.
bool eq(const Value& d, const Value& x, const Value& y) { return test(op_eq_eq(d), x, y); }
bool ne(const Value& d, const Value& x, const Value& y) { return test(op_slash_eq(d), x, y); }
// Returns the constructor tag of the Ordering result, which the tests compare with LT_tag, EQ_tag
// and GT_tag.
uint8_t cmp(const Value& d, const Value& x, const Value& y) { return call(compare(d), x, y)->tag; }
bool lt(const Value& d, const Value& x, const Value& y) { return test(op_lt(d), x, y); }
bool le(const Value& d, const Value& x, const Value& y) { return test(op_lt_eq(d), x, y); }
bool gt(const Value& d, const Value& x, const Value& y) { return test(op_gt(d), x, y); }
bool ge(const Value& d, const Value& x, const Value& y) { return test(op_gt_eq(d), x, y); }
// max and min return the chosen operand itself, so tests can use same() to see which of two equal
// operands came back.
Value mx(const Value& d, const Value& x, const Value& y) { return call(max(d), x, y); }
Value mn(const Value& d, const Value& x, const Value& y) { return call(min(d), x, y); }

// Used in the floating-point rows and in the list test, where every comparison involving it must
// follow the NaN rules.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// A class declared as every library declares one: a superclass, two operations, a static instance
// whose second operation is a default through the record, and a compound instance.
namespace probe {
// The static_assert in the first test pins the layout this produces: the superclass record is
// field 0, size is field 1, sizeTwice is field 2, and the record's constructor tag is 0.
VUX_CLASS(Probe, (Eq), size, sizeTwice);

// Takes the record first, then applies the record's own size to x and doubles the unboxed result.
// For example, with the Int instance 21 has size 21, so the result is 42.
Value default_sizeTwice(const Value& dProbe, const Value& x) {
    return I_hash(2 * intOf(call(size(dProbe), x)));
}
// The size of an Int is its own value: the argument is forced and handed back.
Value sizeInt(const Value& x) { return Value(rts::force(x)); }
// The record's fields live in the static closure below. The first test shows that this record's
// reference count stays 0.
VUX_STATIC_INSTANCE(inst_Probe_Int, C_Probe_class);
// Fields in class order: a reference to the static Eq Int record, sizeInt, and the default bound
// to this same closure. That binding gives sizeTwice arity 1, because the record is no longer an
// argument.
constinit const VUX::Record::Static<C_Probe_class> inst_Probe_Int_closure{
    VUX::Record::ref(inst_Eq_Int_closure), VUX::Record::fn<&sizeInt>,
    VUX::Record::fn<&default_sizeTwice, &inst_Probe_Int_closure>};

// The sum of the elements' sizes.
Value sizeList(const Value& dProbe, const Value& xs) {
    // Adds up the size of each element as measured by the element record dProbe. An empty list
    // gives 0.
    int64_t total = 0;
    // Walks the list with a loop rather than by recursion, so stack use does not grow with list
    // length.
    for (Value rest = xs;;) {
        const Value& cell = rts::force(rest);
        if (cell->tag == Nil_tag) return I_hash(total);
        total += intOf(call(size(dProbe), rts::field(cell, 0)));
        // The tail is copied out before rest is replaced, because cell refers to what rest
        // currently holds.
        Value tail = rts::field(cell, 1);
        rest = std::move(tail);
    }
}
// Builds a fresh record on every call. The Eq field is delayed and is built from the element's Eq
// record only when something asks for it. size binds the element record d. sizeTwice binds a
// delayed record of this same instance, so the default finds sizeList through it.
Value inst_Probe_List(const Value& d) {
    return C_Probe(rts::delay([d] { return inst_Eq_List(Probe_Eq(d)); }), VUX::Record::with<&sizeList>(d),
                   VUX::Record::with<&default_sizeTwice>(rts::delay([d] { return inst_Probe_List(d); })));
}
}  // namespace probe

TEST(Records, ADeclaredClassGivesItsRecordSelectorsAndInstances) {
    using namespace probe;
    // Checks at compile time that the generated field indices follow the declaration order, with
    // the superclass first.
    static_assert(C_Probe_class::fields == 3 && C_Probe_class::Eq == 0 && C_Probe_class::size == 1 &&
                  C_Probe_class::sizeTwice == 2 && C_Probe_tag == 0);
    Value dInt = inst_Probe_Int();
    EXPECT_EQ(dInt->rc.load(), 0u) << "a static record is never counted";
    EXPECT_TRUE(same(Probe_Eq(dInt), inst_Eq_Int()));
    // Checks that binding the record leaves one argument.
    EXPECT_EQ(rts::arity_of(sizeTwice(dInt)), 1u) << "the bound record is not an argument";
    EXPECT_EQ(intOf(call(sizeTwice(dInt), I_hash(21))), 42);

    Value dList = inst_Probe_List(dInt);
    // The compound record's Eq field stays an unevaluated delay until it is selected.
    EXPECT_FALSE(rts::is_evaluated(rts::field(dList, C_Probe_class::Eq)));
    EXPECT_EQ(rts::arity_of(size(dList)), 1u);
    // The list [1, 2, 3] has size 1 + 2 + 3 = 6, and sizeTwice doubles that to 12 through the
    // bound delayed record.
    EXPECT_EQ(intOf(call(size(dList), vt::ints({1, 2, 3}))), 6);
    EXPECT_EQ(intOf(call(sizeTwice(dList), vt::ints({1, 2, 3}))), 12);
    EXPECT_TRUE(test(op_eq_eq(Probe_Eq(dList)), vt::ints({4}), vt::ints({4})));
    EXPECT_FALSE(same(inst_Probe_List(dInt), dList)) << "a compound instance builds a fresh record";
    // A selector forces the record it is given, so a failing record throws.
    EXPECT_THROW(size(vt::failing()), rts::Exception);
}

TEST(Records, SelectorsEvaluateTheRecordAndReturnTheField) {
    // A delayed record: each selector below forces it before reading the field.
    Value record = rts::delay([] { return inst_Ord_Int(); });
    // compare of the Int record is the very static function value for compareInt, not a wrapper
    // around it.
    EXPECT_TRUE(same(compare(record), VUX::Record::static_fun<&compareInt>.value()));
    EXPECT_TRUE(same(Ord_Eq(record), inst_Eq_Int()));
    EXPECT_TRUE(same(op_slash_eq(inst_Eq_Int()), VUX::Record::static_fun<&neInt>.value()));
    EXPECT_THROW(op_eq_eq(vt::failing()), rts::Exception);
    EXPECT_EQ(intOf(ip(rts::delay([] { return I_hash(3); }))), 3);
}

TEST(Connectives, EvaluateTheSecondOperandOnlyWhenItDecides) {
    // False && x decides without x, so the failing operand is never evaluated. The || line below
    // does the same with True.
    EXPECT_TRUE(same(op_amp_amp(False(), vt::failing()), False()));
    EXPECT_TRUE(same(op_bar_bar(True(), vt::failing()), True()));
    EXPECT_TRUE(same(op_amp_amp(True(), False()), False()));
    EXPECT_TRUE(same(op_bar_bar(False(), True()), True()));
    // The first operand is always evaluated, even when the second would decide.
    EXPECT_THROW(op_amp_amp(vt::failing(), False()), rts::Exception);
    EXPECT_TRUE(same(not_(rts::delay([] { return True(); })), False()));
}

// A type whose == says True for every pair, with a <= that is never True: the default compare
// asks == first and so answers EQ.
TEST(Defaults, CompareCallsEqualityFirst) {
    // The two functions below ignore their operands: one always returns True, the other always
    // returns False.
    Value always = rts::fun<2>([](const Value&, const Value&) { return True(); });
    Value never = rts::fun<2>([](const Value&, const Value&) { return False(); });
    // An empty Value marks a missing operation for the builder to fill in. Here /= is derived from
    // the always-True ==, so 1 /= 2 comes out False.
    Value dEq = eqRecordFrom(always, Value());
    // compare is missing and <= is the never-True function. If the derived compare consulted <=
    // first, it could not answer EQ.
    Value dOrd = ordRecordFrom(dEq, Value(), never);
    EXPECT_EQ(cmp(dOrd, I_hash(1), I_hash(2)), EQ_tag);
    EXPECT_FALSE(ne(dEq, I_hash(1), I_hash(2)));
    // The named defaults, through a record whose == and <= are those above.
    Value record = C_Ord(dEq, never, never, never, never, never, never, never);
    // Calls the named default directly on a record built by hand, with the same == and <= as
    // above. It gives EQ for 1 and 2.
    EXPECT_EQ(rts::force(default_compare(record, I_hash(1), I_hash(2)))->tag, EQ_tag);
}

TEST(Defaults, OrdRecordFromCompareFillsTheRest) {
    // Only compare is given here. The <, <=, >, >=, max and min checked below are all derived from
    // compareInt.
    Value dOrd = ordRecordFrom(inst_Eq_Int(), VUX::Record::static_fun<&compareInt>.value(), Value());
    Value one = I_hash(1), two = I_hash(2), again = I_hash(1);
    EXPECT_TRUE(lt(dOrd, one, two));
    EXPECT_FALSE(lt(dOrd, two, one));
    EXPECT_TRUE(le(dOrd, one, again));
    EXPECT_TRUE(gt(dOrd, two, one));
    EXPECT_TRUE(ge(dOrd, one, again));
    EXPECT_TRUE(same(mx(dOrd, one, again), again)) << "max gives the second operand on a tie";
    EXPECT_TRUE(same(mn(dOrd, one, again), one)) << "min gives the first operand on a tie";
    // Only /= is given, so == is derived as its negation: neInt(1, 1) is False, which makes 1 == 1
    // True.
    Value neOnly = eqRecordFrom(Value(), VUX::Record::static_fun<&neInt>.value());
    EXPECT_TRUE(eq(neOnly, one, again));
    EXPECT_TRUE(isTrue(default_op_eq_eq(neOnly, one, again)));
    EXPECT_TRUE(isTrue(default_op_slash_eq(inst_Eq_Int(), one, two)));
}

TEST(Scalars, IntWordAndCharOrders) {
    EXPECT_TRUE(lt(inst_Ord_Int(), I_hash(-1), I_hash(1)));
    // All bits set is -1 as an Int but the largest Word, so as a Word it is not below 1.
    EXPECT_FALSE(lt(inst_Ord_Word(), W_hash(~uint64_t{0}), W_hash(1))) << "Word is unsigned";
    EXPECT_TRUE(isTrue(ltInt(I_hash(-1), I_hash(1))));
    EXPECT_FALSE(isTrue(ltWord(W_hash(~uint64_t{0}), W_hash(1))));
    // The _hash variants take unboxed machine words directly and return the Ordering.
    EXPECT_EQ(compareWord_hash(~uint64_t{0}, 1)->tag, GT_tag);
    EXPECT_EQ(compareInt_hash(-1, 1)->tag, LT_tag);
    EXPECT_EQ(cmp(inst_Ord_Char(), C_hash(0x10FFFF), C_hash('A')), GT_tag);
    EXPECT_TRUE(eq(inst_Eq_Char(), C_hash('x'), C_hash('x')));
    // A character holds a whole machine word, compared unsigned: the UTF-8 decoder's -4096 (from the
    // bytes 80 80) comes after every code point.
    Value negative = VUX::CString::unpackCStringUtf8_hash("\x80\x80");
    EXPECT_EQ(cmp(inst_Ord_Char(), rts::field(negative, 0), C_hash(0x10FFFF)), GT_tag);
    EXPECT_EQ(cmp(inst_Ord_List_Char(), negative, vt::str("z")), GT_tag);
    // 0xFFFFF000 is the low 32 bits of -4096. They do not compare equal, so the whole machine word
    // is compared.
    EXPECT_FALSE(eq(inst_Eq_Char(), rts::field(negative, 0), C_hash(0xFFFFF000)));
    // Ties: max gives the second operand, min the first (the operands themselves).
    Value a = I_hash(5), b = I_hash(5);
    EXPECT_TRUE(same(mx(inst_Ord_Int(), a, b), b));
    EXPECT_TRUE(same(mn(inst_Ord_Int(), a, b), a));
    // b is rebound to a new Word 1 inside the argument list. The check then sees that max returned
    // that second operand.
    EXPECT_TRUE(same(mx(inst_Ord_Word(), W_hash(1), b = W_hash(1)), b));
    // Both operands are evaluated.
    EXPECT_THROW(eqInt(I_hash(1), vt::failing()), rts::Exception);
}

TEST(Scalars, BoolOrderingAndUnit) {
    // False orders before True, and the Ordering values order as LT, EQ, GT.
    EXPECT_TRUE(lt(inst_Ord_Bool(), False(), True()));
    EXPECT_TRUE(same(mx(inst_Ord_Bool(), True(), False()), True()));
    EXPECT_TRUE(same(mn(inst_Ord_Bool(), True(), False()), False()));
    EXPECT_EQ(cmp(inst_Ord_Ordering(), GT(), LT()), GT_tag);
    EXPECT_TRUE(lt(inst_Ord_Ordering(), LT(), EQ()));
    Value u = VUX::Tuple::Unit();
    EXPECT_TRUE(eq(inst_Eq_Unit(), u, u));
    EXPECT_FALSE(ne(inst_Eq_Unit(), u, u));
    EXPECT_TRUE(ge(inst_Ord_Unit(), u, u));
    EXPECT_FALSE(gt(inst_Ord_Unit(), u, u));
    EXPECT_EQ(cmp(inst_Ord_Unit(), u, u), EQ_tag);
    // Unit has a single value, yet == still forces the second operand.
    EXPECT_THROW(eq(inst_Eq_Unit(), u, vt::failing()), rts::Exception);
}

// NaN and signed zero: which operand max and min return, and the ordered comparisons.
TEST(Scalars, FloatingPointNaNAndSignedZero) {
    // Each row is one operand pair with the expected compare tag, each ordered comparison, and
    // which operand max and min return.
    struct Row {
        double x, y;
        uint8_t compare;
        bool eq, lt, le, gt, ge;
        bool max_is_x, min_is_x;
    };
    // Any NaN makes compare answer GT and every ordered comparison False, while max returns x and
    // min returns y. For signed zeros, compare says EQ, so max returns the second operand and min
    // the first, as on any tie.
    const Row rows[] = {
        {kNaN, 1.0, GT_tag, false, false, false, false, false, true, false},
        {1.0, kNaN, GT_tag, false, false, false, false, false, true, false},
        {kNaN, kNaN, GT_tag, false, false, false, false, false, true, false},
        {0.0, -0.0, EQ_tag, true, false, true, false, true, false, true},
        {-0.0, 0.0, EQ_tag, true, false, true, false, true, false, true},
        {1.0, 2.0, LT_tag, false, true, true, false, false, false, true},
    };
    // Every row runs for Double and then for Float. All of the row values are exact as floats, so
    // the casts change nothing.
    for (bool single : {false, true}) {
        Value dEq = single ? inst_Eq_Float() : inst_Eq_Double();
        Value dOrd = single ? inst_Ord_Float() : inst_Ord_Double();
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.x) + " vs " + std::to_string(r.y) + (single ? " Float" : " Double"));
            // x and y are boxed here once, so the same() checks below can tell which boxed operand
            // was returned.
            Value x = single ? F_hash(static_cast<float>(r.x)) : D_hash(r.x);
            Value y = single ? F_hash(static_cast<float>(r.y)) : D_hash(r.y);
            EXPECT_EQ(cmp(dOrd, x, y), r.compare);
            EXPECT_EQ(eq(dEq, x, y), r.eq);
            // /= must be the exact negation of ==, NaN rows included.
            EXPECT_EQ(ne(dEq, x, y), !r.eq);
            EXPECT_EQ(lt(dOrd, x, y), r.lt);
            EXPECT_EQ(le(dOrd, x, y), r.le);
            EXPECT_EQ(gt(dOrd, x, y), r.gt);
            EXPECT_EQ(ge(dOrd, x, y), r.ge);
            EXPECT_TRUE(same(mx(dOrd, x, y), r.max_is_x ? x : y));
            EXPECT_TRUE(same(mn(dOrd, x, y), r.min_is_x ? x : y));
        }
    }
    // max 0.0 (-0.0) is -0.0: the sign shows which operand came back.
    EXPECT_TRUE(std::signbit(doubleOf(mx(inst_Ord_Double(), D_hash(0.0), D_hash(-0.0)))));
    // min returns its first operand, 0.0, so its sign bit is clear.
    EXPECT_FALSE(std::signbit(doubleOf(mn(inst_Ord_Double(), D_hash(0.0), D_hash(-0.0)))));
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST(Lists, CharacterStrings) {
    struct Row {
        std::string x, y;
        uint8_t compare;
    };
    // The rows cover two empty strings, a proper prefix, a first character that decides, equal
    // strings, a last character that decides, and empty against non-empty.
    const Row rows[] = {{"", "", EQ_tag},     {"ab", "abc", LT_tag}, {"b", "abc", GT_tag},
                        {"abc", "abc", EQ_tag}, {"abd", "abc", GT_tag}, {"", "a", LT_tag}};
    Value generic_eq = inst_Eq_List(inst_Eq_Char());
    Value generic_ord = inst_Ord_List(inst_Ord_Char());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x + " vs " + r.y);
        Value x = vt::str(r.x), y = vt::str(r.y);
        // The specialised String instance and the generic list instance over Char must agree on
        // every row.
        for (const Value& dOrd : {inst_Ord_List_Char(), generic_ord}) {
            EXPECT_EQ(cmp(dOrd, x, y), r.compare);
            EXPECT_EQ(lt(dOrd, x, y), r.compare == LT_tag);
            // The expected results for <=, >= and the others are read off the expected compare
            // tag, so each row needs only one tag.
            EXPECT_EQ(le(dOrd, x, y), r.compare != GT_tag);
            EXPECT_EQ(gt(dOrd, x, y), r.compare == GT_tag);
            EXPECT_EQ(ge(dOrd, x, y), r.compare != LT_tag);
        }
        for (const Value& dEq : {inst_Eq_List_Char(), generic_eq}) {
            EXPECT_EQ(eq(dEq, x, y), r.compare == EQ_tag);
            EXPECT_EQ(ne(dEq, x, y), r.compare != EQ_tag);
        }
    }
    // Code points compare unsigned: U+10FFFF comes after 'z'.
    EXPECT_EQ(cmp(inst_Ord_List_Char(), vt::utf8("\xF4\x8F\xBF\xBF"), vt::str("z")), GT_tag);
    // max of two equal strings is the second operand, min the first.
    Value a = vt::str("same"), b = vt::str("same");
    EXPECT_TRUE(same(mx(inst_Ord_List_Char(), a, b), b));
    EXPECT_TRUE(same(mn(inst_Ord_List_Char(), a, b), a));
}

TEST(Lists, IntsAndStringLists) {
    // Both the specialised and the generic [Int] instances compare elements as signed, so [-1] <
    // [1].
    EXPECT_EQ(cmp(inst_Ord_List_Int(), vt::ints({-1}), vt::ints({1})), LT_tag);
    EXPECT_EQ(cmp(inst_Ord_List(inst_Ord_Int()), vt::ints({-1}), vt::ints({1})), LT_tag);
    EXPECT_TRUE(eq(inst_Eq_List_Int(), vt::ints({1, 2, 3}), vt::ints({1, 2, 3})));
    Value abc = vt::list({vt::str("a"), vt::str("bc")});
    Value abd = vt::list({vt::str("a"), vt::str("bd")});
    // The first elements are equal, so the second elements decide: "bc" against "bd" gives LT.
    EXPECT_EQ(cmp(inst_Ord_List_List_Char(), abc, abd), LT_tag);
    EXPECT_TRUE(eq(inst_Eq_List_List_Char(), abc, vt::list({vt::str("a"), vt::str("bc")})));
    EXPECT_FALSE(eq(inst_Eq_List_List_Char(), abc, abd));
}

// The walk stops at the first difference: the rest of the lists is never evaluated.
TEST(Lists, StopAtTheFirstDifference) {
    Value xs = vt::ints({1, 2});
    // ys is 1 : 3 followed by a tail that throws if it is forced.
    Value ys = Cons(I_hash(1), Cons(I_hash(3), vt::failing()));
    // The second elements, 2 and 3, already differ, so == returns False without reaching the
    // failing tail. For the same reason compare below gives LT.
    for (const Value& dEq : {inst_Eq_List_Int(), inst_Eq_List(inst_Eq_Int())}) EXPECT_FALSE(eq(dEq, xs, ys));
    for (const Value& dOrd : {inst_Ord_List_Int(), inst_Ord_List(inst_Ord_Int())})
        EXPECT_EQ(cmp(dOrd, xs, ys), LT_tag);
    // ... and elements after the difference are never compared either.
    Value zs = Cons(I_hash(9), Cons(vt::failing(), Nil()));
    EXPECT_FALSE(eq(inst_Eq_List(inst_Eq_Int()), vt::ints({1, 2}), zs));
}

TEST(Lists, DoubleElementsInheritTheNaNRules) {
    // A generic list record over Double, so each element comparison follows the NaN rules of the
    // Double instance.
    Value dOrd = inst_Ord_List(inst_Ord_Double());
    Value nan = vt::list({D_hash(kNaN)}), one = vt::list({D_hash(1.0)});
    // The element compare gives GT for NaN against 1.0, so the lists compare as GT.
    EXPECT_EQ(cmp(dOrd, nan, one), GT_tag);
    EXPECT_TRUE(lt(dOrd, nan, one)) << "< tests compare [1.0] [NaN], which is GT too";
}

TEST(Lists, OrdRecordBuildsItsEqRecordOnceOnDemand) {
    Value dOrd = inst_Ord_List(inst_Ord_Int());
    // The Ord record's Eq field is a delay that nothing has forced yet.
    const Value& field = rts::field(dOrd, C_Ord_class::Eq);
    EXPECT_FALSE(rts::is_evaluated(field));
    const Value& first = rts::force(field);
    // Forcing the field a second time yields the same record, so it is built only once.
    EXPECT_TRUE(same(first, rts::force(field)));
    EXPECT_TRUE(eq(first, vt::ints({4, 5}), vt::ints({4, 5})));
    // For the specialised String instance, the Eq field is the library's Eq record for strings
    // itself.
    EXPECT_TRUE(same(vux::testing::field_of(inst_Ord_List_Char(), C_Ord_class::Eq), inst_Eq_List_Char()));
}

// Ten million cells compared in constant stack.
TEST(Lists, LongListsAreComparedByALoop) {
    // A walk that used a stack frame per cell would overflow at this length.
    constexpr int64_t kLength = 10'000'000;
    Value xs = Nil();
    Value elem = I_hash(7);
    // xs is moved into each new cell, so no extra reference to the old head stays behind.
    for (int64_t i = 0; i < kLength; ++i) xs = Cons(elem, std::move(xs));
    // ys is built apart from xs, starting from one cell and adding the rest in the loop. The two
    // lists are equal in length and share no cells, only the element.
    Value ys = Cons(elem, Nil());
    for (int64_t i = 1; i < kLength; ++i) ys = Cons(elem, std::move(ys));
    EXPECT_TRUE(eq(inst_Eq_List(inst_Eq_Int()), xs, ys));
    EXPECT_EQ(cmp(inst_Ord_List(inst_Ord_Int()), xs, ys), EQ_tag);
    EXPECT_TRUE(eq(inst_Eq_List_Int(), xs, ys));
}

// ---------------------------------------------------------------------------------------------
// Solo

TEST(SoloInstances, PassTheFieldsUnevaluated) {
    using VUX::Tuple::MkSolo;
    // An element record that looks at neither operand.
    Value dEq = C_Eq(rts::fun<2>([](const Value&, const Value&) { return True(); }),
                     rts::fun<2>([](const Value&, const Value&) { return False(); }));
    // The element record never looks at its operands, and the Solo instance passes the fields to
    // it unevaluated, so the failing fields never throw.
    EXPECT_TRUE(eq(inst_Eq_Solo(dEq), MkSolo(vt::failing()), MkSolo(vt::failing())));
    EXPECT_FALSE(ne(inst_Eq_Solo(dEq), MkSolo(vt::failing()), MkSolo(vt::failing())));
    // The Solo constructor itself is forced, so a failing outer value throws.
    EXPECT_THROW(eq(inst_Eq_Solo(dEq), vt::failing(), MkSolo(I_hash(1))), rts::Exception);

    Value dOrd = inst_Ord_Solo(inst_Ord_Int());
    Value one = MkSolo(I_hash(1)), two = MkSolo(I_hash(2)), again = MkSolo(I_hash(1));
    EXPECT_EQ(cmp(dOrd, one, two), LT_tag);
    EXPECT_TRUE(lt(dOrd, one, two));
    EXPECT_TRUE(gt(dOrd, two, one));
    EXPECT_TRUE(le(dOrd, one, again));
    EXPECT_TRUE(ge(dOrd, one, again));
    // On a tie, max returns the second Solo and min the first, as with the other instances.
    EXPECT_TRUE(same(mx(dOrd, one, again), again));
    EXPECT_TRUE(same(mn(dOrd, one, again), one));
    EXPECT_TRUE(same(mx(dOrd, two, one), two));
    // The Ord Solo record carries an Eq field that compares Solos as well.
    EXPECT_TRUE(eq(rts::force(rts::field(dOrd, C_Ord_class::Eq)), one, again));
}

// ---------------------------------------------------------------------------------------------
// Type representations

TEST(TypeRepInstances, FingerprintDecidesTyConEquality) {
    Value original = tcBool.value();
    // The same fingerprint under another name and module: the same type constructor.
    Value copy = TyCon(tcBool.fp_high, tcBool.fp_low, VUX::Classes::trModule.value(), TrNameD(vt::str("Other")), 3,
                       Value::adopt(const_cast<rts::Object*>(kindType)));
    // Equality and compare look only at the fingerprint, so the two count as equal.
    EXPECT_TRUE(eq(inst_Eq_TyCon(), original, copy));
    EXPECT_EQ(cmp(inst_Ord_TyCon(), original, copy), EQ_tag);
    EXPECT_FALSE(eq(inst_Eq_TyCon(), original, tcInt.value()));

    // Ordered by (high, low), unsigned; on a tie max gives the second operand.
    Value k = Value::adopt(const_cast<rts::Object*>(kindType));
    Value m = VUX::Classes::trModule.value();
    // low is (1, all ones) and high is (all ones, 0). The high word decides first, so low < high
    // even though low's second word is larger.
    Value low = TyCon(1, ~uint64_t{0}, m, TrNameD(Nil()), 0, k);
    Value high = TyCon(~uint64_t{0}, 0, m, TrNameD(Nil()), 0, k);
    Value high2 = TyCon(~uint64_t{0}, 1, m, TrNameD(Nil()), 0, k);
    EXPECT_EQ(cmp(inst_Ord_TyCon(), low, high), LT_tag);
    // The high words are equal, so the low words 1 and 0 decide: high2 > high.
    EXPECT_EQ(cmp(inst_Ord_TyCon(), high2, high), GT_tag);
    EXPECT_TRUE(lt(inst_Ord_TyCon(), high, high2));
    // original and copy tie on their fingerprint, so max returns the second operand and min the
    // first.
    EXPECT_TRUE(same(mx(inst_Ord_TyCon(), original, copy), copy));
    EXPECT_TRUE(same(mn(inst_Ord_TyCon(), original, copy), original));
}

TEST(TypeRepInstances, TrNameComparesStaticNamesByAddress) {
    // These are two separate arrays with the same text, so their addresses differ.
    static const char first[] = "Name";
    static const char second[] = "Name";
    Value s1 = TrNameS(first), s2 = TrNameS(second);
    EXPECT_TRUE(eq(inst_Eq_TrName(), s1, TrNameS(first)));
    // Two static names are compared by address only.
    EXPECT_FALSE(eq(inst_Eq_TrName(), s1, s2)) << "same text at another address";
    // When a dynamic name is involved, the comparison is by text, from either side.
    EXPECT_TRUE(eq(inst_Eq_TrName(), s1, TrNameD(vt::str("Name"))));
    EXPECT_TRUE(eq(inst_Eq_TrName(), TrNameD(vt::str("Name")), s2));
    // "Nam" is a prefix of "Name" but is not equal to it.
    EXPECT_FALSE(eq(inst_Eq_TrName(), TrNameD(vt::str("Nam")), s2));
    EXPECT_TRUE(eq(inst_Eq_TrName(), TrNameD(vt::str("x")), TrNameD(vt::str("x"))));
    // A static name record compared with itself.
    Value name = tyConName(tcBool.value());
    // The static name record inside tcBool is equal to itself.
    EXPECT_TRUE(eq(inst_Eq_TrName(), name, name));
    EXPECT_TRUE(eq(inst_Eq_Module(), VUX::Types::trModule.value(), VUX::Types::trModule.value()));
}

TEST(TypeRepInstances, ModulesWithDifferentPackagesNeverLookAtTheModuleName) {
    // A Module holds a package name and then a module name. Here the module names throw if forced.
    Value a = Module(TrNameD(vt::str("pkg-a")), vt::failing());
    Value b = Module(TrNameD(vt::str("pkg-b")), vt::failing());
    // The packages differ, so == and /= decide without forcing the failing module names.
    EXPECT_FALSE(eq(inst_Eq_Module(), a, b));
    EXPECT_TRUE(ne(inst_Eq_Module(), a, b));
    // A dynamic Module with the same package and module text equals the static VUX.Types module.
    Value c = Module(TrNameD(vt::str("vux-prim")), TrNameD(vt::str("VUX.Types")));
    EXPECT_TRUE(eq(inst_Eq_Module(), c, VUX::Types::trModule.value()));
    EXPECT_FALSE(ne(inst_Eq_Module(), c, VUX::Types::trModule.value()));
    EXPECT_FALSE(eq(inst_Eq_Module(), c, VUX::Tuple::trModule.value()));
}

// ---------------------------------------------------------------------------------------------
// Values of the wrong type: an argument, or what a caller's operation returns, that is not of the
// type the operation reads raises an exception naming that type, whatever the value is.

namespace {

// A record of Int's equality and an Ord record whose every operation returns `result`.
Value ord_returning(const Value& result) {
    // The same function fills all seven Ord operations and returns result for any operands. The Eq
    // field is Int's.
    const Value op = rts::fun<2>([result](const Value&, const Value&) { return result; });
    return C_Ord(inst_Eq_Int(), op, op, op, op, op, op, op);
}
Value eq_returning(const Value& result) {
    // The same function serves as both == and /=.
    const Value op = rts::fun<2>([result](const Value&, const Value&) { return result; });
    return C_Eq(op, op);
}

// Each case gives a trace label, the prefix the message must start with, a body that runs one
// operation on the wrong value, and the wrongs indices to skip.
struct WrongValueCase {
    const char* name;
    const char* expected;  // the start of the text: "expected <the type>"
    std::function<void(const Value& wrong)> body;
    // The wrong values of the same shape as the type's, which cannot be told from it: a static TrName
    // holds one unboxed word, an address, as a boxed Int or Double does; a Module is two references,
    // as a pair is.
    std::vector<size_t> same_shape = {};
};

}  // namespace

TEST(WrongValues, EachReadNamesTheTypeItExpected) {
    // Indices into wrongs below. They must follow the order of that array.
    constexpr size_t kPair = 1, kBoxedInt = 4, kBoxedDouble = 5;
    using VUX::Tuple::MkSolo;
    using VUX::Tuple::Tuple2;
    using VUX::Tuple::Tuple3;
    // Seven values, each of a type that none of the operations below expects.
    const Value wrongs[] = {
        rts::con(200),                      // a fieldless constructor past every range
        Tuple2(I_hash(1), I_hash(2)),       // kPair
        rts::con(3, I_hash(1), I_hash(2)),  // a node of another type
        rts::fun<1>([](const Value& v) { return v; }),
        I_hash(5),    // kBoxedInt
        D_hash(0.5),  // kBoxedDouble
        Value(),      // an empty reference
    };
    const Value ints = vt::ints({1, 2});
    const Value one = I_hash(1);
    const Value pair = Tuple2(I_hash(1), I_hash(2));
    const auto ordInt = inst_Ord_Int();
    // Each case runs against every value in wrongs, except those listed in its same_shape.
    const WrongValueCase cases[] = {
        // What a caller's operation returns.
        {"compare of lists through the element's compare", "expected an Ordering",
         [&](const Value& w) { cmp(inst_Ord_List(ord_returning(w)), ints, ints); }},
        {"< of lists through the element's compare", "expected an Ordering",
         [&](const Value& w) { lt(inst_Ord_List(ord_returning(w)), ints, ints); }},
        {"max of lists through the element's compare", "expected an Ordering",
         [&](const Value& w) { mx(inst_Ord_List(ord_returning(w)), ints, ints); }},
        {"== of lists through the element's ==", "expected a Bool",
         [&](const Value& w) { eq(inst_Eq_List(eq_returning(w)), ints, ints); }},
        {"compare of pairs through the first component's compare", "expected an Ordering",
         [&](const Value& w) { cmp(inst_Ord_Tuple(ord_returning(w), ordInt), pair, pair); }},
        {"<= of pairs through the first component's compare", "expected an Ordering",
         [&](const Value& w) { le(inst_Ord_Tuple(ord_returning(w), ordInt), pair, pair); }},
        {"min of pairs through the first component's compare", "expected an Ordering",
         [&](const Value& w) { mn(inst_Ord_Tuple(ord_returning(w), ordInt), pair, pair); }},
        {"compare of pairs through the last component's compare", "expected an Ordering",
         [&](const Value& w) { (void)call(compare(inst_Ord_Tuple(ordInt, ord_returning(w))), pair, pair); }},
        {"< of pairs through the last component's <", "expected a Bool",
         [&](const Value& w) { lt(inst_Ord_Tuple(ordInt, ord_returning(w)), pair, pair); }},
        {"== of pairs through the last component's ==", "expected a Bool",
         [&](const Value& w) {
             (void)call(op_eq_eq(inst_Eq_Tuple(inst_Eq_Int(), eq_returning(w))), pair, pair);
         }},
        {"== of Solos through the element's ==", "expected a Bool",
         [&](const Value& w) {
             (void)call(op_eq_eq(inst_Eq_Solo(eq_returning(w))), MkSolo(one), MkSolo(one));
         }},
        {"compare of Solos through the element's compare", "expected an Ordering",
         [&](const Value& w) {
             (void)call(compare(inst_Ord_Solo(ord_returning(w))), MkSolo(one), MkSolo(one));
         }},
        {"<= filled in from a caller's compare", "expected an Ordering",
         [&](const Value& w) {
             // The caller's compare returns the wrong value, and the derived <= reads that value
             // as an Ordering.
             Value d = ordRecordFrom(inst_Eq_Int(),
                                     rts::fun<2>([w](const Value&, const Value&) { return w; }), Value());
             le(d, one, one);
         }},
        {"the default <= through the record's compare", "expected an Ordering",
         [&](const Value& w) { (void)default_op_lt_eq(ord_returning(w), one, one); }},
        {"the default >= through the record's <=", "expected a Bool",
         [&](const Value& w) { (void)default_op_gt_eq(ord_returning(w), one, one); }},
        // Class records.
        {"a record's compare", "expected a record of class Ord", [](const Value& w) { (void)compare(w); }},
        {"compare of lists through an element record", "expected a record of class Ord",
         [&](const Value& w) { cmp(inst_Ord_List(w), ints, ints); }},
        {"== of lists through an element record",
         "expected a record of class Eq",
         [&](const Value& w) { eq(inst_Eq_List(w), ints, ints); },
         {kPair}},
        {"an Ord record's Eq record", "expected a record of class Ord",
         [](const Value& w) { (void)Ord_Eq(w); }},
        // Arguments.
        {"== of Ints",
         "expected an Int",
         [](const Value& w) { eq(inst_Eq_Int(), I_hash(1), w); },
         {kBoxedInt, kBoxedDouble}},
        {"compare of Words",
         "expected a Word",
         [](const Value& w) { cmp(inst_Ord_Word(), w, W_hash(1)); },
         {kBoxedInt, kBoxedDouble}},
        {"< of Chars",
         "expected a character",
         [](const Value& w) { lt(inst_Ord_Char(), C_hash('a'), w); },
         {kBoxedInt, kBoxedDouble}},
        {"max of Doubles",
         "expected a Double",
         [](const Value& w) { mx(inst_Ord_Double(), w, D_hash(1)); },
         {kBoxedInt, kBoxedDouble}},
        {"== of Floats",
         "expected a Float",
         [](const Value& w) { eq(inst_Eq_Float(), F_hash(1), w); },
         {kBoxedInt, kBoxedDouble}},
        {"== of Strings",
         "expected a character",
         [](const Value& w) {
             // The first characters match, so the wrong value is reached as the second character.
             eq(inst_Eq_List_Char(), vt::str("ab"), vt::list({C_hash('a'), w}));
         },
         {kBoxedInt, kBoxedDouble}},
        {"compare of [Int]",
         "expected an Int",
         [](const Value& w) { cmp(inst_Ord_List_Int(), vt::list({w}), vt::ints({1})); },
         {kBoxedInt, kBoxedDouble}},
        {"not", "expected a Bool", [](const Value& w) { (void)not_(w); }},
        {"&& of a wrong first operand", "expected a Bool",
         [](const Value& w) { (void)op_amp_amp(w, True()); }},
        {"&& deciding by its second operand", "expected a Bool",
         [](const Value& w) { (void)op_amp_amp(True(), w); }},
        {"|| deciding by its second operand", "expected a Bool",
         [](const Value& w) { (void)op_bar_bar(False(), w); }},
        {"compare of Bools", "expected a Bool", [](const Value& w) { cmp(inst_Ord_Bool(), True(), w); }},
        {"== of Orderings", "expected an Ordering", [](const Value& w) { eq(inst_Eq_Ordering(), w, EQ()); }},
        {"== of units", "expected a unit", [](const Value& w) { eq(inst_Eq_Unit(), VUX::Tuple::Unit(), w); }},
        {"compare of units", "expected a unit",
         [](const Value& w) { cmp(inst_Ord_Unit(), w, VUX::Tuple::Unit()); }},
        {"== of triples given something else", "expected a triple",
         [&](const Value& w) {
             (void)call(op_eq_eq(inst_Eq_Tuple(inst_Eq_Int(), inst_Eq_Int(), inst_Eq_Int())), w, w);
         }},
        {"compare of triples given something else", "expected a triple",
         [&](const Value& w) { (void)call(compare(inst_Ord_Tuple(ordInt, ordInt, ordInt)), w, w); }},
        {"== of Solos given something else", "expected a Solo",
         [&](const Value& w) { eq(inst_Eq_Solo(inst_Eq_Int()), MkSolo(one), w); }},
        {"getSolo", "expected a Solo", [](const Value& w) { (void)VUX::Tuple::getSolo(w); }},
        {"== of TyCons", "expected a TyCon", [](const Value& w) { eq(inst_Eq_TyCon(), tcBool.value(), w); }},
        {"compare of TyCons", "expected a TyCon",
         [](const Value& w) { cmp(inst_Ord_TyCon(), w, tcBool.value()); }},
        {"== of TrNames",
         "expected a TrName",
         [](const Value& w) { eq(inst_Eq_TrName(), TrNameD(Nil()), w); },
         {kBoxedInt, kBoxedDouble}},
        {"== of Modules",
         "expected a Module",
         [](const Value& w) { eq(inst_Eq_Module(), w, VUX::Types::trModule.value()); },
         {kPair}},
    };
    for (const WrongValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < std::size(wrongs); ++i) {
            SCOPED_TRACE(i);
            // Skips wrong values that have the same shape as the expected type, since the read
            // cannot tell them apart.
            if (std::find(c.same_shape.begin(), c.same_shape.end(), i) != c.same_shape.end()) continue;
            try {
                c.body(wrongs[i]);
                // Reached only when the body returns normally instead of throwing.
                ADD_FAILURE() << "no exception";
            } catch (const rts::Exception& e) {
                // rfind from position 0 can only match at the start, so this checks that the
                // message begins with the expected text.
                EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
            }
        }
    }
    // A triple is not a pair, though every tuple has tag 0; a tuple of 15 is told from one of 14.
    const Value triple = Tuple3(I_hash(1), I_hash(2), I_hash(3));
    // A triple has the same tag as a pair, so its field count of 3 is what the message reports.
    EXPECT_EQ(vt::failure([&] { eq(inst_Eq_Tuple(inst_Eq_Int(), inst_Eq_Int()), triple, triple); }),
              "expected a pair, got a constructor with tag 0 and 3 fields");
    // A 15-component equality needs 15 element records, all of them Int's here.
    Records<15> eqs;
    eqs.fill(inst_Eq_Int());
    // Applies the 14-component constructor to fourteen Ints.
    const Value fourteen = rts::apply(VUX::Tuple::tupleConstructor(14), one, one, one, one, one, one, one,
                                      one, one, one, one, one, one, one);
    // The 15-component equality rejects a 14-field tuple and reports its field count.
    EXPECT_EQ(vt::failure([&] { (void)tupleEq<15>(eqs, fourteen, fourteen); }),
              "expected a tuple of 15 components, got a constructor with tag 0 and 14 fields");
    // The record of one class where another's is expected, though both are records of tag 0.
    EXPECT_EQ(vt::failure([] { cmp(inst_Eq_Int(), I_hash(1), I_hash(2)); }),
              "expected a record of class Ord, got a constructor with tag 0 and 2 fields");
}
