// The printable class and pprint: names and fixity declarations, the small syntax types, lists,
// and the renumbering of unique names across pprint calls.
#include <gtest/gtest.h>

#include <string>

#include "Testing.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Internal/TH/Syntax.h"

using namespace vux;

using namespace VUX::Boot::TH::Ppr;
using namespace VUX::Internal::TH::Syntax;
using vux::testing::to_string;
namespace L = VUX::Boot::TH::PprLib;

namespace {

// Prints through an instance dictionary with pprint, which renumbers unique names from 0 on each
// call.
std::string printed(const Value& dPpr, const Value& x) { return to_string(pprint(dPpr, x)); }
// Shows a document computation that the pprX helpers return directly.
std::string rendered(const Value& m) { return to_string(L::show(m)); }

// Fixity declarations: the direction keyword, the precedence, the optional namespace keyword, and
// the name written infix.
TEST(PprNames, FixityDeclarations) {
    Value plus = mkName("+"), div = mkName("div");
    struct Row {
        int64_t precedence;
        Value direction, ns, name;
        const char* text;
    };
    // infixl 9 prints as empty text whatever the namespace, while infixr 9 and infixl 6 are
    // printed. The namespace keyword goes between the precedence and the name, a negative
    // precedence keeps its minus sign, and an alphanumeric name is put in backquotes.
    const Row rows[] = {
        {9, InfixL(), NoNamespaceSpecifier(), plus, ""},
        {9, InfixL(), TypeNamespaceSpecifier(), plus, ""},
        {9, InfixL(), DataNamespaceSpecifier(), plus, ""},
        {9, InfixR(), NoNamespaceSpecifier(), plus, "infixr 9 +"},
        {6, InfixL(), NoNamespaceSpecifier(), plus, "infixl 6 +"},
        {5, InfixR(), TypeNamespaceSpecifier(), plus, "infixr 5 type +"},
        {-1, InfixN(), DataNamespaceSpecifier(), plus, "infix -1 data +"},
        {7, InfixL(), NoNamespaceSpecifier(), div, "infixl 7 `div`"},
    };
    for (const auto& r : rows) {
        // Labels a failure with the expected text, which is blank for the rows that must print
        // nothing.
        SCOPED_TRACE(r.text);
        // The precedence is boxed with int_ and paired with the direction to build the Fixity.
        EXPECT_EQ(rendered(pprFixity(r.name, Fixity(int_(r.precedence), r.direction), r.ns)), r.text);
    }
    // The operator is the only name, so it takes the first number.
    EXPECT_EQ(rendered(pprFixity(mkNameU("op", 40), Fixity(int_(4), InfixN()), NoNamespaceSpecifier())),
              "infix 4 `op_0`");
}

TEST(PprNames, OperatorsInPrefixPosition) {
    struct Row {
        const char* occ;
        bool sym;
        const char* prefix;
    };
    // A name that starts with ':' is not symbolic by isSymOcc, yet pprPrefixOcc still
    // parenthesises it. The empty name is symbolic and prints as "()", and a leading underscore is
    // not symbolic.
    const Row rows[] = {
        {"", true, "()"},      {"+", true, "(+)"},  {":+", false, "(:+)"},
        {"map", false, "map"}, {"_x", false, "_x"}, {".", true, "(.)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.occ);
        EXPECT_EQ(isSymOcc(mkName(r.occ)), r.sym);
        EXPECT_EQ(rendered(pprPrefixOcc(mkName(r.occ))), r.prefix);
    }
    // A qualified name prints with its module in front.
    EXPECT_EQ(printed(inst_Ppr_Name(), mkNameQ("Data.Map", "insert")), "Data.Map.insert");
    EXPECT_EQ(rendered(pprNamespaceSpecifier(TypeNamespaceSpecifier())), "type");
    // No namespace specifier prints as empty text, so callers can put it in without leaving a
    // keyword.
    EXPECT_EQ(rendered(pprNamespaceSpecifier(NoNamespaceSpecifier())), "");
}

TEST(PprSmallTypes, WholeTexts) {
    Value a = mkName("a"), b = mkName("b"), c = mkName("c"), d = mkName("d");
    struct Row {
        Value dPpr, x;
        const char* text;
    };
    // Rows worth noting: a functional dependency with empty sides still prints "->"; an infix
    // pattern synonym prints its two names like the prefix form; ModuleInfo lines the second
    // module up at column 7, under the text after "Module "; Loc leaves out the file name;
    // ExplBidir prints "<-" like Unidir. For lists the element's own list printer is used: names
    // go one per line and nested lists flatten into one column, while functional dependencies are
    // joined by commas after "| ", and an empty list prints nothing, not even "|".
    const Row rows[] = {
        {inst_Ppr_TyLit(), NumTyLit(integer(-5)), "-5"},
        {inst_Ppr_TyLit(), StrTyLit(str("a\"b\n")), "\"a\\\"b\\n\""},
        {inst_Ppr_TyLit(), CharTyLit(VUX::Types::C_hash('\'')), "'\\''"},
        {inst_Ppr_FunDep(), FunDep(list({a, b}), list({c})), "a b -> c"},
        {inst_Ppr_FunDep(), FunDep(list({}), list({c})), "-> c"},
        {inst_Ppr_FunDep(), FunDep(list({}), list({})), "->"},
        {inst_Ppr_PatSynArgs(), PrefixPatSyn(list({a, b})), "a b"},
        {inst_Ppr_PatSynArgs(), PrefixPatSyn(list({})), ""},
        {inst_Ppr_PatSynArgs(), InfixPatSyn(a, b), "a b"},
        {inst_Ppr_PatSynArgs(), RecordPatSyn(list({})), "{}"},
        {inst_Ppr_PatSynArgs(), RecordPatSyn(list({a, mkName("+")})), "{a, (+)}"},
        {inst_Ppr_InjectivityAnn(), InjectivityAnn(mkName("r"), list({a, b})), "| r -> a b"},
        {inst_Ppr_Module(), Module(str("pkg"), str("Data.Foo")), "pkg Data.Foo"},
        {inst_Ppr_ModuleInfo(), ModuleInfo(list({Module(str("p"), str("A")), Module(str("q"), str("B"))})),
         "Module p A\n       q B"},
        {inst_Ppr_Loc(),
         Loc(str("F.hs"), str("main"), str("Main"), pair(int_(1), int_(2)), pair(int_(3), int_(-4))),
         "main:Main:(1,2)-(3,-4)"},
        {inst_Ppr_Inline(), NoInline(), "NOINLINE"},
        {inst_Ppr_Inline(), Inline(), "INLINE"},
        {inst_Ppr_Inline(), Inlinable(), "INLINABLE"},
        {inst_Ppr_RuleMatch(), ConLike(), "CONLIKE"},
        {inst_Ppr_RuleMatch(), FunLike(), ""},
        {inst_Ppr_Phases(), AllPhases(), ""},
        {inst_Ppr_Phases(), FromPhase(int_(2)), "[2]"},
        {inst_Ppr_Phases(), BeforePhase(int_(-3)), "[~-3]"},
        {inst_Ppr_PatSynDir(), Unidir(), "<-"},
        {inst_Ppr_PatSynDir(), ImplBidir(), "="},
        {inst_Ppr_PatSynDir(), ExplBidir(list({})), "<-"},
        {inst_Ppr_SourceUnpackedness(), NoSourceUnpackedness(), ""},
        {inst_Ppr_SourceUnpackedness(), SourceNoUnpack(), "{-# NOUNPACK #-}"},
        {inst_Ppr_SourceUnpackedness(), SourceUnpack(), "{-# UNPACK #-}"},
        {inst_Ppr_SourceStrictness(), NoSourceStrictness(), ""},
        {inst_Ppr_SourceStrictness(), SourceLazy(), "~"},
        {inst_Ppr_SourceStrictness(), SourceStrict(), "!"},
        {inst_Ppr_DecidedStrictness(), DecidedLazy(), ""},
        {inst_Ppr_DecidedStrictness(), DecidedStrict(), "!"},
        {inst_Ppr_DecidedStrictness(), DecidedUnpack(), "{-# UNPACK #-} !"},
        {inst_Ppr_Bang(), Bang(SourceUnpack(), SourceStrict()), "{-# UNPACK #-} !"},
        {inst_Ppr_Bang(), Bang(NoSourceUnpackedness(), SourceLazy()), "~"},
        {inst_Ppr_Bang(), Bang(NoSourceUnpackedness(), NoSourceStrictness()), ""},
        {inst_Ppr_Role(), NominalR(), "nominal"},
        {inst_Ppr_Role(), RepresentationalR(), "representational"},
        {inst_Ppr_Role(), PhantomR(), "phantom"},
        {inst_Ppr_Role(), InferR(), "_"},
        // lists: the element's ppr_list
        {inst_Ppr_List(inst_Ppr_Name()), list({a, b}), "a\nb"},
        {inst_Ppr_List(inst_Ppr_Name()), list({}), ""},
        {inst_Ppr_List(inst_Ppr_List(inst_Ppr_Name())), list({list({a, b}), list({c})}), "a\nb\nc"},
        {inst_Ppr_List(inst_Ppr_FunDep()), list({}), ""},
        {inst_Ppr_List(inst_Ppr_FunDep()), list({FunDep(list({a}), list({b}))}), "| a -> b"},
        {inst_Ppr_List(inst_Ppr_FunDep()), list({FunDep(list({a}), list({b})), FunDep(list({c}), list({d}))}),
         "| a -> b, c -> d"},
        {inst_Ppr_List(inst_Ppr_Role()), list({NominalR(), PhantomR()}), "nominal\nphantom"},
    };
    // These rows have no SCOPED_TRACE, so a failure names only the compared strings.
    for (const auto& r : rows) EXPECT_EQ(printed(r.dPpr, r.x), r.text);
    const char* overlaps[] = {"{-# OVERLAPPABLE #-}", "{-# OVERLAPPING #-}", "{-# OVERLAPS #-}",
                              "{-# INCOHERENT #-}"};
    // modes and overlaps are matched by index; the loop bound of 4 is the length of both.
    const Value modes[] = {Overlappable(), Overlapping(), Overlaps(), Incoherent()};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rendered(ppr_overlap(modes[i])), overlaps[i]);
}

// pprint numbers unique names from 0 in every call, in the order the document meets them.
TEST(PprPrint, RenumberingAcrossPprintCalls) {
    // The uniques are far apart and out of order, so the suffixes can only come from order of
    // appearance.
    Value x = mkNameU("x", 8123), y = mkNameU("y", 17);
    // The second dependency reuses y and x and adds a different x with unique 9, which must get
    // its own number.
    Value fds =
        list({FunDep(list({x, y}), list({mkName("z")})), FunDep(list({y}), list({x, mkNameU("x", 9)}))});
    Value dList = inst_Ppr_List(inst_Ppr_FunDep());
    // x is met first and becomes x_0 even though its unique is larger; the second x becomes x_2; z
    // has no unique and gets no suffix.
    const char* expected = "| x_0 y_1 -> z, y_1 -> x_0 x_2";
    EXPECT_EQ(printed(dList, fds), expected);
    // A second call gives the same text, so no numbering state is carried between pprint calls.
    EXPECT_EQ(printed(dList, fds), expected);
    // The suffix goes inside the parentheses of an operator name.
    EXPECT_EQ(printed(inst_Ppr_PatSynArgs(), RecordPatSyn(list({mkNameU("+", 3), y}))), "{(+_0), y_1}");
    // y is y_0 here but y_1 in the previous call, because the count starts again at 0; within one
    // call both y's share the same number.
    EXPECT_EQ(printed(inst_Ppr_InjectivityAnn(), InjectivityAnn(y, list({x, y}))), "| y_0 -> x_1 y_0");
}

TEST(PprPrint, ParensIf) {
    Value m = L::text(str("a"));
    // Accepts a C++ bool or a boxed Bool; when false it returns the very same document object, not
    // a wrapped copy.
    EXPECT_TRUE(rts::same(parensIf(false, m), m));
    EXPECT_TRUE(rts::same(parensIf(VUX::Types::False(), m), m));
    EXPECT_EQ(rendered(parensIf(true, m)), "(a)");
    // Parenthesising the empty document gives just "()".
    EXPECT_EQ(rendered(parensIf(true, L::empty())), "()");
}

TEST(PprPrint, TyVarBndrUsesTheFlagPrinter) {
    // A flag record is its binder printer: here one that prints the binder's name in braces.
    Value braced = rts::fun<1>(
        [](const Value& binder) { return L::braces(pprName(rts::field(rts::force(binder), 0))); });
    // The TyVarBndr instance built from that flag printer.
    Value d = inst_Ppr_TyVarBndr(braced);
    // The InferredSpec flag has no effect here because the custom printer never reads it.
    EXPECT_EQ(printed(d, PlainTV(mkName("a"), InferredSpec())), "{a}");
    // The list instance over the same dictionary prints the binders one per line.
    EXPECT_EQ(printed(inst_Ppr_List(d), list({PlainTV(mkName("a"), unit()), PlainTV(mkName("b"), unit())})),
              "{a}\n{b}");
}

}  // namespace
