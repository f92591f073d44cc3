// The syntax tree: builders give the declared tags and fields, names are spelled for their
// positions, compared flavour first, and the enumerations have their derived text forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "Testing.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/TH/Syntax.h"
#include "VUX/Types.h"

using namespace vux;

using namespace VUX::Internal::TH::Syntax;
using vux::testing::to_string;

namespace {

TEST(SyntaxTree, BuildersGiveDeclarationTagsAndFields) {
    Value x = mkName("x");
    Value e = AppE(VarE(x), LitE(IntegerL(integer(1))));
    // Field 0 must hold the very name object that was passed in, which rts::same checks by
    // identity, and field 1 is the literal expression.
    ASSERT_EQ(e->tag, 3);
    EXPECT_EQ(rts::field(e, 0)->tag, VarE_tag);
    EXPECT_TRUE(rts::same(rts::field(rts::field(e, 0), 0), x));
    EXPECT_EQ(rts::field(e, 1)->tag, 2);
    // Constructors without fields are shared static objects.
    EXPECT_TRUE(rts::same(WildP(), WildP()));
    EXPECT_EQ(WildP()->tag, 12);
    // Tags are fixed numbers per type, so constructors of different types may share one, as NameU
    // and Infix both do with 2.
    EXPECT_EQ(ConstrainedE_tag, 37);
    EXPECT_EQ(ImplicitParamT_tag, 27);
    EXPECT_EQ(ImplicitParamBindD_tag, 25);
    EXPECT_EQ(OrP_tag, 19);
    EXPECT_EQ(NameU_tag, 2);
    EXPECT_EQ(Infix_tag, 2);
}

// Expected spelling of one name when it stands alone, when it is applied as a function and when it
// sits between operands.
struct NameCase {
    Value name;
    const char* alone;
    const char* applied;
    const char* infix;
};

TEST(SyntaxNames, ShowNameForEachPosition) {
    // Operators gain parentheses when applied, and identifiers gain backquotes when infix. NameU
    // and NameL append _ and their number. Names already starting with '(' or '`' are left as
    // given, and so is the empty name. A global operator "." still counts as a symbol after its
    // module prefix.
    const NameCase cases[] = {
        {mkName("map"), "map", "map", "`map`"},
        {mkName("+"), "+", "(+)", "+"},
        {mkName(":+"), ":+", "(:+)", ":+"},
        {mkNameQ("Data.List", "map"), "Data.List.map", "Data.List.map", "`Data.List.map`"},
        {mkNameQ("M", "+"), "M.+", "(M.+)", "M.+"},
        {mkNameU("x", 12), "x_12", "x_12", "`x_12`"},
        {mkNameL("y", 3), "y_3", "y_3", "`y_3`"},
        {mkNameG(VarName(), "base", "GHC.Base", "."), "GHC.Base..", "(GHC.Base..)", "GHC.Base.."},
        {mkName("(,)"), "(,)", "(,)", "(,)"},
        {mkName("`f`"), "`f`", "`f`", "`f`"},
        {mkName(""), "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alone);
        EXPECT_EQ(to_string(showName_prime(Alone(), c.name)), c.alone);
        EXPECT_EQ(to_string(showName_prime(Applied(), c.name)), c.applied);
        EXPECT_EQ(to_string(showName_prime(Infix(), c.name)), c.infix);
    }
}

// The order checks flavour first: NameS, then NameQ, NameU, NameL and NameG. Within NameQ the
// module comes before the occurrence (A.z before B.a). Within NameU the number comes first (z_1
// before a_2). Within NameG the name space comes first, so VarName with package "p" sorts before
// DataName with "a", and DataName sorts before FldName.
TEST(SyntaxNames, OrderIsFlavourFirstThenOccurrence) {
    // In ascending order.
    const Value ordered[] = {
        mkName("b"),
        mkName("c"),
        mkNameQ("A", "z"),
        mkNameQ("B", "a"),
        mkNameU("z", 1),
        mkNameU("a", 2),
        mkNameU("b", 2),
        mkNameL("a", 0),
        mkNameG(VarName(), "p", "M", "z"),
        mkNameG(DataName(), "a", "A", "a"),
        mkNameG(DataName(), "b", "A", "a"),
        mkNameG(FldName(str("r")), "a", "A", "a"),
    };
    const size_t n = std::size(ordered);
    Value dOrd = inst_Ord_Name();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            SCOPED_TRACE(std::to_string(i) + " vs " + std::to_string(j));
            // The sign of i - j, which is -1, 0 or 1, is the expected comparison result.
            int expected = (i > j) - (i < j);
            EXPECT_EQ(compareName(ordered[i], ordered[j]), expected);
            // The Ord dictionary's compare must agree with compareName. Its result constructor's
            // tag is the sign plus one.
            Value r = rts::apply(VUX::Classes::compare(dOrd), ordered[i], ordered[j]);
            EXPECT_EQ(rts::force(r)->tag, expected + 1);  // LT, EQ, GT
            Value eq = rts::apply(VUX::Classes::op_eq_eq(inst_Eq_Name()), ordered[i], ordered[j]);
            EXPECT_EQ(VUX::Types::isTrue(rts::force(eq)), i == j);
        }
    // Equal names built apart.
    EXPECT_TRUE(eqName(mkNameU("x", 7), mkNameU("x", 7)));
}

TEST(SyntaxNames, TupleAndMultiplicityNames) {
    // Shows a name on its own, without a position.
    auto shown = [](const Value& n) { return to_string(showName(n)); };
    // Boxed tuple names live in VUX.Tuple and unboxed ones in VUX.Prim. Arity 1 gets the Solo
    // names and arity 0 the unit forms.
    EXPECT_EQ(shown(mk_tup_name(1, DataName(), true)), "VUX.Tuple.MkSolo");
    EXPECT_EQ(shown(mk_tup_name(1, TcClsName(), true)), "VUX.Tuple.Solo");
    EXPECT_EQ(shown(mk_tup_name(0, TcClsName(), true)), "VUX.Tuple.()");
    EXPECT_EQ(shown(mk_tup_name(3, DataName(), true)), "VUX.Tuple.(,,)");
    EXPECT_EQ(shown(mk_tup_name(1, DataName(), false)), "VUX.Prim.Solo#");
    EXPECT_EQ(shown(mk_tup_name(0, DataName(), false)), "VUX.Prim.(# #)");
    EXPECT_EQ(shown(mk_tup_name(2, DataName(), false)), "VUX.Prim.(#,#)");
    // Tuple names are built as global names.
    EXPECT_EQ(nameFlavour(mk_tup_name(2, DataName(), true))->tag, NameG_tag);
    EXPECT_EQ(shown(oneName()), "VUX.Types.One");
    EXPECT_EQ(shown(manyName()), "VUX.Types.Many");
}

TEST(SyntaxNames, SymbolCharacters) {
    for (char c : std::string("!#$%&*+./<=>?@\\^|-~")) {
        // Each listed character is accepted by both checks.
        EXPECT_TRUE(okSymChar(c)) << c;
        EXPECT_TRUE(isVarSymChar(c)) << c;
    }
    EXPECT_TRUE(okSymChar(':'));
    // ':' is a symbol character but not a variable-symbol character.
    EXPECT_FALSE(isVarSymChar(':'));
    for (char c : std::string("aZ_0'(`,;\"")) EXPECT_FALSE(okSymChar(c)) << c;
}

TEST(SyntaxTextForms, EnumerationsShowTheirConstructors) {
    using VUX::Internal::Show::show;
    struct Row {
        Value dShow, value;
        const char* text;
    };
    const Row rows[] = {
        {inst_Show_Callconv(), CCall(), "CCall"},
        {inst_Show_Callconv(), JavaScript(), "JavaScript"},
        {inst_Show_Safety(), Interruptible(), "Interruptible"},
        {inst_Show_Inline(), Inlinable(), "Inlinable"},
        {inst_Show_Overlap(), Overlaps(), "Overlaps"},
        {inst_Show_Role(), InferR(), "InferR"},
        {inst_Show_FixityDirection(), InfixN(), "InfixN"},
        {inst_Show_NameIs(), Applied(), "Applied"},
        {inst_Show_DecidedStrictness(), DecidedUnpack(), "DecidedUnpack"},
    };
    // Each enumeration constructor shows as its own name.
    for (const auto& r : rows) EXPECT_EQ(to_string(show(r.dShow, r.value)), r.text);
}

// Descriptions, from the constructor lists: the article, and the constructors when two to five.
TEST(SyntaxMisuse, TypesAreDescribedByTheirConstructors) {
    // The article follows the first letter of the type name. Constructors are listed only for
    // types with two to five of them.
    EXPECT_STREQ(Exp_type.expected, "an Exp");
    EXPECT_STREQ(Info_type.expected, "an Info");
    EXPECT_STREQ(Clause_type.expected, "a Clause");
    EXPECT_STREQ(Body_type.expected, "a Body (GuardedB or NormalB)");
    EXPECT_STREQ(Inline_type.expected, "an Inline (NoInline, Inline or Inlinable)");
    EXPECT_STREQ(NameFlavour_type.expected, "a NameFlavour (NameS, NameQ, NameU, NameL or NameG)");
    // The descriptor counts exactly the constructors that Exp_forms enumerates.
    EXPECT_EQ(Exp_type.constructors, size_t(Exp_forms::count));
    // Each builder's value has its constructor's shape, and no other type's value of another shape.
    EXPECT_TRUE(Phases_type.holds(FromPhase(int_(1)).get()));
    EXPECT_TRUE(Phases_type.holds(AllPhases().get()));
    // holds checks the field count as well as the tag: AllPhases with a field, or FromPhase
    // without one, is refused.
    EXPECT_FALSE(Phases_type.holds(rts::con(AllPhases_tag, int_(1)).get()));
    EXPECT_FALSE(Phases_type.holds(rts::con(FromPhase_tag).get()));
}

// Names, their flavours and name spaces, and positions, read from a caller: a value of another
// type raises an exception naming the type that was expected.
TEST(SyntaxMisuse, NamesAndTheirPartsAreCheckedWhenRead) {
    // One use that reads a value of a given type. holds tells which candidate values are actually
    // of that type and would not be refused.
    struct Use {
        const char* name;
        const char* expected;
        std::function<bool(const Value&)> holds;
        std::function<void(const Value&)> use;
    };
    // The predicate keeps a reference to the type object, so only named type objects that outlive
    // the loops are passed in.
    auto holdsOf = [](const auto& type) { return [&type](const Value& v) { return type.holds(v.get()); }; };
    Value x = mkName("x");
    const Use uses[] = {
        {"a name shown", Name_type.expected, holdsOf(Name_type), [](const Value& v) { showName(v); }},
        {"a name's flavour shown", NameFlavour_type.expected, holdsOf(NameFlavour_type),
         [](const Value& v) { showName(Name(str("x"), v)); }},
        {"a name's occurrence shown", "a list", holdsOf(VUX::Types::List_type),
         [](const Value& v) { showName(Name(v, NameS())); }},
        {"a position", NameIs_type.expected, holdsOf(NameIs_type),
         [&](const Value& v) { showName_prime(v, x); }},
        {"a tuple's name space", NameSpace_type.expected, holdsOf(NameSpace_type),
         [](const Value& v) { mk_tup_name(2, v, true); }},
        {"a name compared", Name_type.expected, holdsOf(Name_type),
         [&](const Value& v) { compareName(x, v); }},
        {"a flavour compared", NameFlavour_type.expected, holdsOf(NameFlavour_type),
         [&](const Value& v) { eqName(Name(str("x"), v), x); }},
        {"a global name's space compared", NameSpace_type.expected, holdsOf(NameSpace_type),
         [](const Value& v) { compareName(mkNameG(v, "p", "M", "x"), mkNameG(VarName(), "p", "M", "x")); }},
        {"a name compared through Ord", Name_type.expected, holdsOf(Name_type),
         [&](const Value& v) { rts::force(rts::apply(VUX::Classes::compare(inst_Ord_Name()), v, x)); }},
    };
    auto wrongs = vux::testing::wrong_values();
    // The name itself and an expression are added to the shared candidates, as values of the wrong
    // type for every part.
    wrongs.push_back({"a name where a part is expected", x});
    wrongs.push_back({"an expression", VarE(x)});
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        for (const auto& [what, vBound] : wrongs) {
            const auto& v = vBound;  // a lambda captures it, which clang 14 cannot do with a binding
            // A candidate that is non-null and forces to one of the expected type's shapes would
            // be accepted, so it is skipped; null candidates always go to the refusal check.
            if (v && u.holds(rts::force(v))) continue;  // of one of the type's shapes
            // The use must be refused with a message made from "expected " and the type's
            // description.
            vux::testing::expect_refused(what, [&] { u.use(v); }, std::string("expected ") + u.expected);
        }
    }
}

}  // namespace
