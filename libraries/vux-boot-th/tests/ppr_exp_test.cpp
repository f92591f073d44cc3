// Expressions, blocks, patterns, bodies, clauses and statements.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Testing.h"
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Stack.h"

using namespace vux;

using namespace VUX::Boot::TH::Ppr;
using namespace VUX::Internal::TH::Syntax;
using vux::testing::to_string;
namespace L = VUX::Boot::TH::PprLib;

namespace {

// Turns a printer computation into text with L::show and then into a std::string. Every helper
// below ends here, so each expectation compares plain text, with layout breaks written as "\n".
std::string rendered(const Value& m) { return to_string(L::show(m)); }
// Prints an expression at precedence p. The same tree can give different text at different p:
// AppE(f, x) is "f x" at opPrec but "(f x)" at appPrec.
std::string exp(int64_t p, const Value& e) { return rendered(pprExp(p, e)); }
// Prints a pattern at precedence p. It is the pattern counterpart of exp and is used by the
// pattern tables.
std::string pat(int64_t p, const Value& x) { return rendered(pprPat(p, x)); }

Value v(const char* n) { return VarE(mkName(n)); }
// Leaf expressions built once at namespace scope. They are reused as operands in many trees across
// all tests.
Value x = v("x"), y = v("y"), f = v("f"), g = v("g");
// Builds the same VarE as v. The separate name marks where a value stands in operator position, as
// in op("+") inside InfixE.
Value op(const char* n) { return VarE(mkName(n)); }
// Builds a resolved infix application with both operands present (just). As an operand of another
// infix it gets brackets: plus(x, y) under "*" prints "(x + y) * y".
Value plus(Value a, Value b) { return InfixE(just(a), op("+"), just(b)); }
// Builds an unresolved infix application. Chains of these print flat, with no brackets: uplus(x,
// uplus(y, x)) gives "x + y + x".
Value uplus(Value a, Value b) { return UInfixE(a, op("+"), b); }
// Builds an integer literal expression. Negative values print with their sign and are bracketed at
// appPrec, so -1 prints as "(-1)".
Value lit(int64_t n) { return LitE(IntegerL(integer(n))); }
Value T = ConT(mkName("T"));
Value pv(const char* n) { return VarP(mkName(n)); }
// Builds an expression statement, as used in do blocks, comprehensions and ParS branches.
Value stmt(Value e) { return NoBindS(e); }
// Builds a case alternative with a plain body and an empty where list, so nothing follows "p ->
// e".
Value match(Value p, Value e) { return Match(p, NormalB(e), list({})); }

// One table entry: the precedence to print at, the tree, and the exact text expected.
struct Row {
    int64_t p;
    Value e;
    const char* text;
};

void expectRows(std::initializer_list<Row> rows) {
    // Every row is checked, even after a failure. The precedence is streamed into the message
    // because several rows share one tree and differ only in precedence.
    for (const Row& r : rows) EXPECT_EQ(exp(r.p, r.e), r.text) << "at precedence " << r.p;
}

// Applications, type applications and infix forms. The rows that reuse one tree at rising
// precedence show where brackets start. Infix stays bare up to unopPrec and is bracketed from
// opPrec on. Application stays bare at opPrec and is bracketed at appPrec. Sections are always
// bracketed.
TEST(PprExp, ApplicationsAndInfix) {
    Value fx = AppE(f, x);
    expectRows({
        {noPrec, AppE(fx, y), "f x y"},
        {noPrec, AppE(f, AppE(g, x)), "f (g x)"},
        {opPrec, fx, "f x"},
        {appPrec, fx, "(f x)"},
        {noPrec, AppTypeE(f, T), "f @T"},
        {appPrec, AppTypeE(f, T), "(f @T)"},
        {noPrec, plus(x, y), "x + y"},
        {unopPrec, plus(x, y), "x + y"},
        {opPrec, plus(x, y), "(x + y)"},
        {noPrec, InfixE(just(plus(x, y)), op("*"), just(y)), "(x + y) * y"},
        {noPrec, uplus(x, uplus(y, x)), "x + y + x"},
        {unopPrec, uplus(x, y), "x + y"},
        {opPrec, uplus(x, y), "(x + y)"},
        // sections on both sides, at every level
        {noPrec, InfixE(just(x), op("+"), nothing()), "(x +)"},
        {noPrec, InfixE(nothing(), op("+"), just(x)), "(+ x)"},
        {noPrec, InfixE(nothing(), op("+"), nothing()), "(+)"},
        {appPrec, InfixE(nothing(), op("-"), just(fx)), "(- f x)"},
        // non-name expressions and names in infix position
        {noPrec, InfixE(just(x), AppE(f, g), just(y)), "x `f g` y"},
        {noPrec, UInfixE(x, f, y), "x `f` y"},
        {noPrec, UInfixE(x, ConE(mkName(":")), y), "x : y"},
        {noPrec, VarE(mkName("+")), "(+)"},
        {noPrec, LitE(IntegerL(integer(-1))), "-1"},
        {appPrec, LitE(IntegerL(integer(-1))), "(-1)"},
        {appPrec, UnboundVarE(mkName("u")), "u"},
    });
}

// Tuples, unboxed forms, lists, sequences, signatures, records and prefixed forms. A tuple with
// one present component prints as an application of VUX.Tuple.MkSolo, and that application is
// bracketed at appPrec. A tuple whose only entry is nothing prints "()". Missing entries of longer
// tuples leave empty slots, as in "(, y)".
TEST(PprExp, GroupingsRecordsAndSigils) {
    Value fx = AppE(f, x);
    expectRows({
        {noPrec, ParensE(x), "(x)"},
        {noPrec, TupE(list({})), "()"},
        {noPrec, TupE(list({nothing()})), "()"},
        {noPrec, TupE(list({just(x)})), "VUX.Tuple.MkSolo x"},
        {appPrec, TupE(list({just(fx)})), "(VUX.Tuple.MkSolo (f x))"},
        {noPrec, TupE(list({just(x), just(y)})), "(x, y)"},
        {noPrec, TupE(list({nothing(), just(y)})), "(, y)"},
        {noPrec, TupE(list({nothing(), nothing()})), "(,)"},
        {noPrec, UnboxedTupE(list({})), "(#  #)"},
        {noPrec, UnboxedTupE(list({just(x), just(y)})), "(# x, y #)"},
        {noPrec, UnboxedSumE(x, int_(2), int_(3)), "(# |x| #)"},
        {noPrec, ListE(list({lit(1), lit(2), lit(3)})), "[1, 2, 3]"},
        {noPrec, ListE(list({})), "[]"},
        {appPrec, ArithSeqE(FromR(x)), "[x ..]"},
        {noPrec, ArithSeqE(FromThenR(x, y)), "[x, y ..]"},
        {noPrec, ArithSeqE(FromToR(x, y)), "[x .. y]"},
        {noPrec, ArithSeqE(FromThenToR(x, y, f)), "[x, y .. f]"},
        {noPrec, SigE(x, T), "x :: T"},
        {sigPrec, SigE(x, T), "(x :: T)"},
        {noPrec, AppE(f, SigE(x, T)), "f (x :: T)"},
        {appPrec, RecConE(mkName("R"), list({})), "R{}"},
        {noPrec, RecConE(mkName("R"), list({pair(mkName("a"), x), pair(mkName("b"), fx)})),
         "R{a = x, b = f x}"},
        {appPrec, RecUpdE(fx, list({pair(mkName("a"), y)})), "(f x){a = y}"},
        {noPrec, RecUpdE(x, list({pair(mkName("a"), y)})), "x{a = y}"},
        {opPrec, StaticE(x), "static x"},
        {appPrec, StaticE(fx), "(static (f x))"},
        {noPrec, TypeE(T), "type T"},
        {funPrec, TypeE(T), "(type T)"},
        {appPrec, LabelE(str("lbl")), "#lbl"},
        {appPrec, ImplicitParamVarE(str("x")), "?x"},
        {appPrec, GetFieldE(x, str("field")), "x.field"},
        {noPrec, GetFieldE(fx, str("field")), "(f x).field"},
        {noPrec, ProjectionE(nonEmpty(str("a"), list({str("b")}))), "(.a.b)"},
        {appPrec, TypedBracketE(fx), "[||f x||]"},
        {noPrec, TypedSpliceE(x), "$$x"},
        {noPrec, TypedSpliceE(fx), "$$(f x)"},
    });
}

// Quantified and constrained expressions. An empty binder list or an empty context drops its
// prefix entirely. The precedence bracket still applies, though, so ForallE([], x) at funPrec
// prints "(x)".
TEST(PprExp, QuantifiedForms) {
    // A plain binder carrying SpecifiedSpec. The visible forall row below passes unit() as the
    // binder flag instead.
    Value a = PlainTV(mkName("a"), SpecifiedSpec());
    // Two constraint expressions, C x and D y. One constraint stands alone before "=>", while two
    // are tupled as "(C x, D y)".
    Value c = AppE(ConE(mkName("C")), x), d = AppE(ConE(mkName("D")), y);
    expectRows({
        {qualPrec, ForallE(list({a}), x), "forall a . x"},
        {funPrec, ForallE(list({a}), x), "(forall a . x)"},
        {noPrec, ForallE(list({}), x), "x"},
        {funPrec, ForallE(list({}), x), "(x)"},
        {noPrec, ForallVisE(list({PlainTV(mkName("a"), unit())}), x), "forall a -> x"},
        {noPrec, ConstrainedE(list({c}), x), "C x => x"},
        {noPrec, ConstrainedE(list({c, d}), x), "(C x, D y) => x"},
        {noPrec, ConstrainedE(list({}), x), "x"},
        {funPrec, ConstrainedE(list({c}), x), "(C x => x)"},
    });
}

// Block forms. Case-like blocks put "\n" after their keyword and print their alternatives in
// braces separated by "; ". A lambda with no patterns prints only its body. An empty comprehension
// prints a fixed marker text. Any block standing as an operand of application, infix, a signature
// or a splice is bracketed.
TEST(PprExp, Blocks) {
    Value fx = AppE(f, x);
    // Two alternatives shared by the \case and case rows. Both render as "{x -> x; _ -> y}".
    Value twoMatches = list({match(pv("x"), x), match(WildP(), y)});
    expectRows({
        {noPrec, LamE(list({pv("x"), pv("y")}), x), "\\x y -> x"},
        {noPrec, AppE(f, LamE(list({pv("x")}), x)), "f (\\x -> x)"},
        {noPrec, LamE(list({ConP(mkName("J"), list({}), list({pv("a")}))}), x), "\\(J a) -> x"},
        {appPrec, LamE(list({}), fx), "(f x)"},
        {noPrec, LamE(list({}), fx), "f x"},
        {noPrec, LamCaseE(list({})), "\\case\n{}"},
        {noPrec, LamCaseE(twoMatches), "\\case\n{x -> x; _ -> y}"},
        {opPrec, LamCaseE(list({match(pv("x"), x)})), "(\\case\n {x -> x})"},
        {noPrec, LamCasesE(list({})), "\\cases\n{}"},
        {noPrec, LamCasesE(list({Clause(list({pv("a"), pv("b")}), NormalB(x), list({}))})),
         "\\cases\n{a b -> x}"},
        {noPrec, CondE(x, y, f), "if x then y else f"},
        {appPrec, CondE(x, y, f), "(if x then y else f)"},
        {noPrec, MultiIfE(list({})), "if {}"},
        {noPrec, MultiIfE(list({pair(NormG(x), y), pair(NormG(y), x)})), "if | x -> y\n   | y -> x"},
        {noPrec, LetE(list({}), x), "let\n in x"},
        {appPrec, LetE(list({}), x), "(let\n  in x)"},
        {noPrec, CaseE(x, list({})), "case x of\n{}"},
        {noPrec, CaseE(x, list({match(pv("y"), y)})), "case x of\n{y -> y}"},
        {noPrec, CaseE(x, twoMatches), "case x of\n{x -> x; _ -> y}"},
        {noPrec, DoE(nothing(), list({})), "do"},
        {noPrec, DoE(nothing(), list({stmt(fx)})), "do f x"},
        {noPrec, DoE(nothing(), list({BindS(pv("y"), fx), stmt(y)})), "do {y <- f x; y}"},
        {noPrec, DoE(just(str("M")), list({})), "M.do"},
        {noPrec, DoE(just(str("M")), list({stmt(x), stmt(y)})), "M.do {x; y}"},
        {appPrec, DoE(nothing(), list({stmt(x)})), "(do x)"},
        {noPrec, MDoE(just(str("M")), list({})), "M.mdo"},
        {noPrec, MDoE(nothing(), list({stmt(x), RecS(list({}))})), "mdo {x; rec {}}"},
        {noPrec, CompE(list({})), "<<Empty CompExp>>"},
        {noPrec, CompE(list({stmt(x)})), "[x]"},
        {appPrec, CompE(list({BindS(pv("x"), y), stmt(fx)})), "[f x | x <- y]"},
        {noPrec, CompE(list({BindS(pv("x"), y), stmt(g), stmt(fx)})), "[f x | x <- y, g]"},
        {noPrec,
         CompE(list({ParS(list({list({BindS(pv("x"), y)}), list({BindS(pv("y"), x), stmt(g)})})), stmt(x)})),
         "[x | x <- y| y <- x, g]"},
        // a block as an operand of an infix chain, a signature, a typed splice
        {noPrec, uplus(CondE(x, y, f), x), "(if x then y else f) + x"},
        {noPrec, SigE(DoE(nothing(), list({stmt(x)})), T), "(do x) :: T"},
        {noPrec, TypedSpliceE(LamE(list({pv("x")}), x)), "$$(\\x -> x)"},
    });
}

TEST(PprExp, NestedBlocksAndLayout) {
    // a case inside a do inside a lambda: every inner block in parentheses where it is an operand
    Value inner = CaseE(x, list({match(pv("y"), DoE(nothing(), list({stmt(x), stmt(y)})))}));
    // A case inside a do inside a lambda. In the expected text, the lines after the first line of
    // the do block are indented to the column just after "do {". The case alternatives are aligned
    // under "case".
    EXPECT_EQ(exp(noPrec, LamE(list({pv("x")}), DoE(nothing(), list({stmt(inner), stmt(x)})))),
              "\\x -> do {case x of\n          {y -> do {x; y}};\n          x}");
    // an if that does not fit breaks into three lines
    Value wide = v(std::string(60, 'w').c_str());
    EXPECT_EQ(
        exp(noPrec, CondE(wide, wide, wide)),
        "if " + std::string(60, 'w') + "\n then " + std::string(60, 'w') + "\n else " + std::string(60, 'w'));
    // ppr_list of the expression instance prints each expression on its own line.
    EXPECT_EQ(rendered(ppr_list(inst_Ppr_Exp(), list({x, AppE(f, x)}))), "x\nf x");
}

// The comprehension's result is its last statement, found by walking the list. A list without one
// gives the shared error constant of `last`: demanding it raises the list module's error with the
// entry of `lastError` above the printer's call of `last`, every time it is demanded.
TEST(PprExp, LastStatementAndTheErrorOfAnEmptyList) {
    // Three distinct statements. The rows below check the last of one-, two- and three-element
    // lists.
    Value s1 = stmt(x), s2 = BindS(pv("x"), y), s3 = stmt(g);
    struct LastRow {
        Value stmts;
        Value last;
    } rows[] = {{list({s1}), s1}, {list({s2, s1}), s1}, {list({s1, s2, s3}), s3}};
    // rts::same compares the statement lastStmt returns with the one placed last in the list.
    for (const LastRow& r : rows) EXPECT_TRUE(rts::same(lastStmt(r.stmts), r.last));

    // Calling lastStmt on an empty list returns here without raising. The error only surfaces when
    // the result is forced further down.
    Value missing = lastStmt(list({}));
    // The result for an empty list is the value emptyStmtListError() returns, so every empty list
    // yields that one constant.
    EXPECT_TRUE(rts::same(missing, emptyStmtListError()));
    const Value module = trModule.value();
    // The package name in the expected call stack is read from field 0 of trModule, forced and
    // converted with trNameBytes. The expectation therefore follows whatever package this printer
    // module reports.
    const std::string package = VUX::Types::trNameBytes(rts::force(rts::field(module, 0)));
    const std::string expected =
        "Prelude.last: empty list\n"
        "CallStack (from HasCallStack):\n"
        "  lastError, called at platform/vux-internal/VUX/Internal/List:1646:29 in "
        "vux-internal:VUX.Internal.List\n"
        "  last, called at libraries/vux-boot-th/VUX/Boot/TH/Ppr:196:13 in " +
        package + ":VUX.Boot.TH.Ppr";
    // The shared constant is forced twice. Each demand must raise an error that displays the same
    // message and call stack, not just the first demand.
    for (int demand = 0; demand < 2; ++demand) {
        try {
            rts::force(missing);
            // Reached only if forcing returns a value instead of raising.
            ADD_FAILURE() << "no error";
        } catch (const rts::Exception& e) {
            // exceptionValue takes the language-level exception out of the runtime exception, and
            // displaySomeException renders its message followed by its call stack.
            EXPECT_EQ(
                VUX::Internal::Exception::displaySomeException(VUX::Internal::Exception::exceptionValue(e)),
                expected);
        }
    }
}

// The Ppr record of patterns prints a pattern as pprPat at the lowest precedence, and a list of
// patterns one per line.
TEST(PprPat, ThroughThePprRecord) {
    // A constructor pattern with two argument patterns and no type arguments.
    Value con1 = ConP(mkName("J"), list({}), list({pv("a"), pv("b")}));
    Value inf = InfixP(pv("a"), mkName(":"), pv("b"));
    struct PprRow {
        Value pat;
        const char* text;
    } rows[] = {{pv("a"), "a"},
                {con1, "J a b"},
                {inf, "a : b"},
                {LitP(IntegerL(integer(-3))), "-3"},
                {TildeP(con1), "~(J a b)"}};
    // Each row goes through the Ppr record at the lowest precedence. con1 prints bare, but under
    // TildeP it is bracketed, giving "~(J a b)".
    for (const PprRow& r : rows) EXPECT_EQ(rendered(ppr(inst_Ppr_Pat(), r.pat)), r.text);
    // ppr_list separates patterns with "\n". An empty list gives empty text.
    EXPECT_EQ(rendered(ppr_list(inst_Ppr_Pat(), list({pv("a"), con1, inf}))), "a\nJ a b\na : b");
    EXPECT_EQ(rendered(ppr_list(inst_Ppr_Pat(), list({}))), "");
}

TEST(PprPat, FormsAtEachPrecedence) {
    // A nullary constructor pattern. It is bare at noPrec but prints "(N)" at appPrec, as an
    // argument, and under "~".
    Value con0 = ConP(mkName("N"), list({}), list({}));
    // A constructor pattern with type argument T, printed "@T", and con0 as an argument, printed
    // "(N)".
    Value con1 = ConP(mkName("J"), list({T}), list({pv("a"), con0}));
    Value inf = InfixP(pv("a"), mkName(":"), pv("b"));
    // The unresolved form of inf. As the left operand of UInfixP it stays flat ("a : b : c").
    // Under a resolved InfixP it is bracketed, the same as inf.
    Value uinf = UInfixP(pv("a"), mkName(":"), pv("b"));
    struct PRow {
        int64_t p;
        Value pat;
        const char* text;
    };
    const PRow rows[] = {
        {appPrec, LitP(IntegerL(integer(3))), "3"},
        {appPrec, LitP(IntegerL(integer(-3))), "(-3)"},
        {appPrec, pv("a"), "a"},
        {appPrec, TupP(list({})), "()"},
        {noPrec, TupP(list({pv("a")})), "VUX.Tuple.MkSolo a"},
        {appPrec, TupP(list({con1})), "(VUX.Tuple.MkSolo (J @T a (N)))"},
        {noPrec, TupP(list({pv("a"), WildP()})), "(a, _)"},
        {noPrec, UnboxedTupP(list({})), "(#  #)"},
        {noPrec, UnboxedSumP(pv("a"), int_(1), int_(2)), "(# a| #)"},
        {noPrec, con0, "N"},
        {appPrec, con0, "(N)"},
        {opPrec, con1, "J @T a (N)"},
        {appPrec, con1, "(J @T a (N))"},
        {unopPrec, inf, "a : b"},
        {opPrec, inf, "(a : b)"},
        {noPrec, InfixP(inf, mkName(":"), pv("c")), "(a : b) : c"},
        {noPrec, UInfixP(uinf, mkName(":"), pv("c")), "a : b : c"},
        {noPrec, InfixP(uinf, mkName(":"), pv("c")), "(a : b) : c"},
        {noPrec, InfixP(pv("a"), mkName("f"), pv("b")), "a `f` b"},
        {noPrec, ParensP(pv("a")), "(a)"},
        {noPrec, TildeP(con0), "~(N)"},
        {unopPrec, BangP(pv("a")), "(!a)"},
        {noPrec, AsP(mkName("a"), con1), "a@(J @T a (N))"},
        {noPrec, WildP(), "_"},
        {noPrec, RecP(mkName("R"), list({})), "(R {})"},
        {noPrec, RecP(mkName("R"), list({pair(mkName("f"), pv("a")), pair(mkName("g"), con0)})),
         "(R {f = a, g = N})"},
        {appPrec, ListP(list({pv("a"), pv("b")})), "[a, b]"},
        {noPrec, SigP(pv("a"), T), "a :: T"},
        {appPrec, SigP(pv("a"), T), "(a :: T)"},
        {noPrec, ViewP(AppE(f, x), pv("a")), "(f x -> a)"},
        {noPrec, TypeP(T), "(type T)"},
        {noPrec, InvisP(T), "(@ T)"},
        {noPrec, OrP(nonEmpty(pv("a"), list({pv("b")}))), "(a; b)"},
    };
    // The precedence is streamed for the same reason as in expectRows.
    for (const PRow& r : rows) EXPECT_EQ(pat(r.p, r.pat), r.text) << "at precedence " << r.p;
}

TEST(PprClause, BodiesGuardsClausesAndMatches) {
    // A guarded body with one boolean guard, and one pattern guard made of a bind and a boolean
    // statement.
    Value guarded = GuardedB(list({pair(NormG(x), y), pair(PatG(list({BindS(pv("a"), f), stmt(g)})), x)}));
    // true selects the "=" form and false the "->" form. Argument patterns print at argument
    // precedence, so TildeP(b) becomes "(~b)".
    EXPECT_EQ(rendered(pprClause(true, Clause(list({pv("a"), TildeP(pv("b"))}), NormalB(x), list({})))),
              "a (~b) = x");
    EXPECT_EQ(rendered(pprClause(false, Clause(list({pv("a")}), NormalB(x), list({})))), "a -> x");
    // With no patterns only "= x" remains. With a guarded body holding no guards, the clause
    // prints nothing at all.
    EXPECT_EQ(rendered(pprClause(true, Clause(list({}), NormalB(x), list({})))), "= x");
    EXPECT_EQ(rendered(pprClause(true, Clause(list({}), GuardedB(list({})), list({})))), "");
    // Guard lines align under the first "|". The statements of a pattern guard are joined by ",\n"
    // and aligned with each other.
    EXPECT_EQ(rendered(ppr(inst_Ppr_Clause(), Clause(list({pv("a")}), guarded, list({})))),
              "a | x = y\n  | a <- f,\n    g = x");
    EXPECT_EQ(rendered(ppr(inst_Ppr_Match(), Match(SigP(pv("a"), T), NormalB(x), list({})))),
              "(a :: T) -> x");
    EXPECT_EQ(rendered(ppr(inst_Ppr_Match(), Match(pv("a"), GuardedB(list({pair(NormG(x), y)})), list({})))),
              "a | x -> y");
    // the result of a pattern guard goes below its statements, 4 columns in, when it cannot
    // stand after the last one
    Value longGuard = PatG(list({BindS(pv("a"), f), stmt(g)}));
    // With L::equals() as the separator, "= x" stays after the last statement of a two-statement
    // guard.
    EXPECT_EQ(rendered(pprGuarded(L::equals(), pair(longGuard, x))), "| a <- f,\n  g = x");
    // For a single-statement guard, the expected text puts "= x" on its own line, four columns in.
    EXPECT_EQ(rendered(pprGuarded(L::equals(), pair(PatG(list({stmt(v("longer"))})), x))),
              "| longer\n    = x");
    // L::arrow() gives the case-alternative form, "| x -> y".
    EXPECT_EQ(rendered(pprGuarded(L::arrow(), pair(NormG(x), y))), "| x -> y");
}

TEST(PprClause, StatementsAndFields) {
    // An empty let statement still prints its braces.
    EXPECT_EQ(rendered(ppr(inst_Ppr_Stmt(), LetS(list({})))), "let {}");
    EXPECT_EQ(rendered(ppr(inst_Ppr_Stmt(), RecS(list({stmt(x), BindS(pv("a"), y)})))), "rec {x; a <- y}");
    // Inside a ParS branch, statements are joined by ", ". Branches are joined by "| ".
    EXPECT_EQ(rendered(ppr(inst_Ppr_Stmt(), ParS(list({list({stmt(x), stmt(y)}), list({stmt(g)})})))),
              "x, y| g");
    // An empty field list, and a missing expression at any precedence, render as empty text.
    EXPECT_EQ(rendered(pprFields(list({}))), "");
    EXPECT_EQ(rendered(pprMaybeExp(appPrec, nothing())), "");
    // pprInfixExp backquotes any expression in operator position, whether it is a constructor name
    // or an application.
    EXPECT_EQ(rendered(pprInfixExp(ConE(mkName("Cons")))), "`Cons`");
    EXPECT_EQ(rendered(pprInfixExp(AppE(f, x))), "`f x`");
    // The range instance prints the same bracketed form as ArithSeqE does.
    EXPECT_EQ(rendered(ppr(inst_Ppr_Range(), FromThenToR(lit(1), lit(3), lit(9)))), "[1, 3 .. 9]");
}

// Declarations inside let expressions, let statements, clauses and case alternatives: a let
// holds its declarations alone (but in braces a function's clauses are joined by ";"), a where
// block holds them as members.
TEST(PprClause, LetAndWhereBlocksHoldDeclarations) {
    // Builds a value declaration "name = e" with no where block.
    auto val = [](const char* name, Value e) { return ValD(pv(name), NormalB(e), list({})); };
    // f x = x; f _ = y
    Value twoClauses = FunD(mkName("f"), list({Clause(list({pv("x")}), NormalB(x), list({})),
                                               Clause(list({WildP()}), NormalB(y), list({}))}));
    expectRows({
        {noPrec, LetE(list({val("a", lit(1))}), x), "let a = 1\n in x"},
        {noPrec, LetE(list({val("a", lit(1)), val("b", lit(2))}), x), "let {a = 1; b = 2}\n in x"},
        {noPrec, LetE(list({twoClauses}), AppE(f, x)), "let f x = x\n    f _ = y\n in f x"},
        {appPrec, LetE(list({val("a", lit(1))}), x), "(let a = 1\n  in x)"},
        {noPrec, DoE(nothing(), list({LetS(list({val("a", x)})), stmt(v("a"))})), "do {let {a = x}; a}"},
        {noPrec, CaseE(x, list({Match(pv("a"), NormalB(v("b")), list({val("b", x)}))})),
         "case x of\n{a -> b\n     where {b = x}}"},
    });
    // In a braced let statement, each clause of a function becomes its own item beside the other
    // declarations.
    EXPECT_EQ(rendered(ppr(inst_Ppr_Stmt(), LetS(list({val("a", x), twoClauses})))),
              "let {a = x; f x = x; f _ = y}");
    // A where block goes on the next line, four columns in and braced, even when it holds one
    // declaration.
    EXPECT_EQ(rendered(pprClause(true, Clause(list({pv("a")}), NormalB(v("b")), list({val("b", x)})))),
              "a = b\n    where {b = x}");
    EXPECT_EQ(rendered(pprClause(true, Clause(list({pv("a")}), NormalB(v("b")), list({twoClauses})))),
              "a = b\n    where {f x = x; f _ = y}");
    // a declaration is examined when the text is demanded, not when the computation is built
    Value doc = pprExp(noPrec, LetE(list({vux::testing::failing()}), x));
    try {
        rendered(doc);
        ADD_FAILURE() << "printed a failing declaration";
    } catch (const rts::Exception& e) {
        // The caught exception must be the failure that vux::testing::failing() produces, not some
        // other error.
        EXPECT_TRUE(vux::testing::is_failure(e));
    }
}

// Trees whose text reads back as the same tree only with the separators or brackets below; each
// row gives the line length of its layout.
struct WidthRow {
    // The line length passed to the renderer's style for this row.
    int64_t width;
    Value doc;
    const char* text;
};

// Unlike rendered, this converts the printer document to a Drovane document and renders it in page
// mode at a chosen line length. That way layout breaks can be checked at several widths.
std::string renderedAt(int64_t width, const Value& m) {
    namespace D = Text::PrettyPrint::Drovane;
    Value style = D::Style(D::PageMode_closure.value(), int_(width), VUX::Types::F_hash(1.5f));
    return to_string(D::renderStyle(style, L::to_Drovane_Doc(m)));
}

void expectWidthRows(std::initializer_list<WidthRow> rows) {
    for (const WidthRow& r : rows) EXPECT_EQ(renderedAt(r.width, r.doc), r.text) << "at width " << r.width;
}

TEST(PprBrackets, TextsReadBackAsTheirTrees) {
    Value a = v("a");
    // A one-line value declaration, a = x.
    Value valA = ValD(pv("a"), NormalB(x), list({}));
    // g b = g; g _ = y, and with g c = x after them
    Value gb = Clause(list({pv("b")}), NormalB(g), list({})),
          g_ = Clause(list({WildP()}), NormalB(y), list({})),
          gc = Clause(list({pv("c")}), NormalB(x), list({}));
    // g2 has clauses "g b = g" and "g _ = y". g3 adds "g c = x".
    Value g2 = FunD(mkName("g"), list({gb, g_})), g3 = FunD(mkName("g"), list({gb, g_, gc}));
    // A let holding a two-clause function and a value. At width 100 it prints on one line, at 36
    // it breaks once, and at 20 it puts one item per line, each indented under the first item
    // after "let {".
    Value letG = LetE(list({g2, valA}), lit(7));
    // The kind "*". As a type argument it is bracketed as "@(*)", while other types, including
    // "Maybe *", keep their text.
    Value star = StarT();
    Value intT = ConT(mkName("Int")), lamX = LamE(list({pv("x")}), x);
    expectWidthRows({
        // the clauses of a function in a braced let block are items of the block
        {100, pprExp(noPrec, letG), "let {g b = g; g _ = y; a = x}\n in 7"},
        {36, pprExp(noPrec, letG), "let {g b = g; g _ = y;\n     a = x}\n in 7"},
        {20, pprExp(noPrec, letG), "let {g b = g;\n     g _ = y;\n     a = x}\n in 7"},
        {20, pprExp(noPrec, LetE(list({valA, g3}), a)),
         "let {a = x;\n     g b = g;\n     g _ = y;\n     g c = x}\n in a"},
        {100, pprExp(noPrec, AppE(f, LamE(list({pv("b")}), letG))),
         "f (\\b -> let {g b = g; g _ = y; a = x}\n          in 7)"},
        {100, pprExp(noPrec, LetE(list({ValD(pv("a"), NormalB(letG), list({})), g2}), a)),
         "let {a = let {g b = g; g _ = y; a = x}\n          in 7;\n     g b = g; g _ = y}\n in a"},
        {100, pprExp(noPrec, DoE(nothing(), list({LetS(list({g2})), stmt(AppE(g, x))}))),
         "do {let {g b = g; g _ = y}; g x}"},
        {20, ppr(inst_Ppr_Stmt(), LetS(list({valA, g3}))),
         "let {a = x;\n     g b = g;\n     g _ = y;\n     g c = x}"},
        // "*" as a visible type argument
        {100, pprExp(noPrec, AppTypeE(g, star)), "g @(*)"},
        {100, pprExp(noPrec, AppTypeE(AppTypeE(g, star), star)), "g @(*) @(*)"},
        {100, pprExp(noPrec, AppE(f, AppTypeE(g, star))), "f (g @(*))"},
        {100, pprPat(noPrec, ConP(mkName("Just"), list({star}), list({}))), "Just @(*)"},
        {100, pprPat(appPrec, ConP(mkName("J"), list({star, T}), list({pv("a")}))), "(J @(*) @T a)"},
        // the operand of a section is printed as an operand of a full infix application
        {100, pprExp(noPrec, InfixE(just(LamE(list({WildP()}), v("b"))), ConE(mkName(":+")), nothing())),
         "((\\_ -> b) :+)"},
        {100, pprExp(noPrec, InfixE(nothing(), op("*"), just(SigE(a, VarT(mkName("b")))))), "(* (a :: b))"},
        {100,
         pprExp(noPrec, InfixE(just(InfixE(just(ConE(mkName("Nothing"))), op("div"), just(g))),
                               ConE(mkName("Cons")), nothing())),
         "((Nothing `div` g) `Cons`)"},
        {100, pprExp(noPrec, InfixE(nothing(), op("+"), just(lit(-8)))), "(+ (-8))"},
        {100, pprExp(noPrec, InfixE(just(uplus(x, y)), op("*"), nothing())), "((x + y) *)"},
        {100, pprExp(noPrec, InfixE(nothing(), op("*"), just(InfixE(just(SigE(x, T)), op("+"), nothing())))),
         "(* ((x :: T) +))"},
        {20, pprExp(noPrec, InfixE(just(CondE(x, y, f)), op("+"), nothing())),
         "((if x\n   then y\n   else f) +)"},
        // the expression of a view pattern that would run on over the "->" is bracketed
        {100, pprPat(noPrec, ViewP(SigE(lit(-5), intT), BangP(WildP()))), "(((-5) :: Int) -> !_)"},
        {100, pprPat(noPrec, ViewP(lamX, pv("a"))), "((\\x -> x) -> a)"},
        {100, pprPat(noPrec, ViewP(CondE(x, y, f), pv("a"))), "((if x then y else f) -> a)"},
        {100, pprPat(noPrec, ViewP(LetE(list({valA}), a), pv("a"))), "((let a = x\n   in a) -> a)"},
        {100, pprPat(noPrec, ViewP(CaseE(x, list({match(pv("y"), y)})), pv("a"))),
         "((case x of\n  {y -> y}) -> a)"},
        {100, pprPat(noPrec, ViewP(LamE(list({}), SigE(x, T)), pv("a"))), "((x :: T) -> a)"},
        {100, pprPat(noPrec, ViewP(SigE(f, T), ViewP(lamX, pv("a")))), "((f :: T) -> ((\\x -> x) -> a))"},
        {100, pprExp(noPrec, LamE(list({ViewP(SigE(x, T), pv("a"))}), a)), "\\((x :: T) -> a) -> a"},
        // a signature pattern inside a signature pattern
        {100, pprPat(noPrec, SigP(SigP(pv("b"), star), star)), "(b :: *) :: *"},
        {100, pprPat(appPrec, SigP(SigP(pv("b"), star), star)), "((b :: *) :: *)"},
        {100, pprPat(noPrec, SigP(SigP(SigP(pv("b"), T), T), T)), "((b :: T) :: T) :: T"},
        {100, pprPat(noPrec, BangP(SigP(SigP(pv("b"), star), star))), "!((b :: *) :: *)"},
        {100, ppr(inst_Ppr_Match(), Match(SigP(SigP(pv("a"), T), T), NormalB(x), list({}))),
         "((a :: T) :: T) -> x"},
    });
}

// Texts that read back as they are keep their text: a right section of "-", infix chains, view
// expressions and signature operands that end where they stand, type arguments other than "*".
TEST(PprBrackets, TextsThatReadBackStayAsTheyAre) {
    // An Int type used in the signature and type-argument rows.
    Value int_t = ConT(mkName("Int"));
    expectRows({
        {noPrec, InfixE(nothing(), op("-"), just(lit(8))), "(- 8)"},
        {noPrec, InfixE(just(AppE(f, x)), op("+"), nothing()), "(f x +)"},
        {noPrec, InfixE(nothing(), op("+"), just(x)), "(+ x)"},
        {noPrec, uplus(uplus(x, y), InfixE(just(x), op("*"), just(y))), "x + y + x * y"},
        {noPrec, AppTypeE(g, AppT(ConT(mkName("Maybe")), StarT())), "g @(Maybe *)"},
        {noPrec, LetE(list({ValD(pv("a"), NormalB(x), list({})), ValD(pv("b"), NormalB(y), list({}))}), x),
         "let {a = x; b = y}\n in x"},
    });
    struct PatRow {
        Value pat;
        const char* text;
    } rows[] = {
        {ViewP(lit(-5), pv("a")), "(-5 -> a)"},
        {ViewP(plus(x, y), pv("a")), "(x + y -> a)"},
        {ViewP(CompE(list({stmt(x)})), pv("a")), "([x] -> a)"},
        {SigP(BangP(pv("a")), int_t), "!a :: Int"},
        {SigP(LitP(IntegerL(integer(-5))), int_t), "-5 :: Int"},
        {SigP(ParensP(SigP(pv("a"), int_t)), int_t), "(a :: Int) :: Int"},
        {ConP(mkName("J"), list({T, int_t}), list({})), "J @T @Int"},
    };
    // All rows print at noPrec. They show that a bang pattern, a negative literal and an existing
    // ParensP keep their text as a signature operand.
    for (const PatRow& r : rows) EXPECT_EQ(pat(noPrec, r.pat), r.text);
}

// Expressions nested 10^5 deep: a catchable stack overflow on an ordinary thread, the whole text
// on a large stack.
TEST(PprExp, DeepNesting) {
    // The depth of each nested tree. It is large enough that printing on the test thread's stack
    // overflows.
    const int depth = 100000;
    // Four trees of the same depth: nested applications, a right-nested unresolved "+" chain,
    // nested empty lets, and nested ParensE.
    Value applied = x, chain = x, lets = x, parenthesised = x;
    for (int i = 0; i < depth; ++i) {
        applied = AppE(f, applied);
        chain = uplus(x, chain);
        lets = LetE(list({}), lets);
        parenthesised = ParensE(parenthesised);
    }
    // Each tree printed on the test thread must fail with a StackOverflow runtime exception that
    // can be caught here.
    for (const Value& e : {applied, chain, lets, parenthesised}) {
        try {
            rendered(pprExp(noPrec, e));
            ADD_FAILURE() << "printed an expression nested 10^5 deep on an ordinary thread";
        } catch (const rts::Exception& ex) {
            EXPECT_EQ(ex.kind(), rts::RtsError::StackOverflow);
        }
    }
    std::string text;
    // On a large stack the whole text is produced: 100000 "(", then x, then 100000 ")".
    rts::run_on_large_stack([&] { text = rendered(pprExp(noPrec, parenthesised)); });
    EXPECT_EQ(text, std::string(depth, '(') + "x" + std::string(depth, ')'));
    // Applications and infix chains print in time linear in their depth.
    auto repeated = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    rts::run_on_large_stack([&] { text = rendered(pprExp(noPrec, applied)); });
    // Every application whose argument is itself an application brackets that argument. That gives
    // depth-1 copies of "f (", then the innermost "f x", then depth-1 ")".
    EXPECT_EQ(text, repeated("f (", depth - 1) + "f x" + std::string(depth - 1, ')'));
    rts::run_on_large_stack([&] { text = rendered(pprExp(noPrec, chain)); });
    // Each uplus step prepends "x + " with no brackets, so there are depth copies followed by the
    // final x.
    EXPECT_EQ(text, repeated("x + ", depth) + "x");
}

// pprint of applications nested 10^5 and 10^6 deep on a thread the runtime has not seen yet: the
// catchable stack overflow, on a std::thread and on a POSIX thread with a 256 KiB stack.
TEST(PprExp, DeepNestingOnAThreadNotSeenBefore) {
    using Start = void (*)(const std::function<void()>&);
    // Two ways to start the body on a fresh thread: a std::thread that is joined, and a POSIX
    // thread created with a 256 KiB stack.
    const std::pair<const char*, Start> starts[] = {
        {"std::thread", [](const std::function<void()>& body) { std::thread(body).join(); }},
        {"256 KiB pthread",
         [](const std::function<void()>& body) { vux::testing::run_on_new_pthread(body, 256 << 10); }},
    };
    // Called once, before any of the threads below is started.
    rts::share_with_threads();
    // The nested-application tree is rebuilt for each depth. Every thread kind must report
    // StackOverflow at both depths.
    for (int depth : {100'000, 1'000'000}) {
        Value applied = x;
        for (int i = 0; i < depth; ++i) applied = AppE(f, applied);
        for (const auto& [name, start] : starts) {
            // This starts as None, so a body that finishes without raising fails the expectation
            // below.
            rts::RtsError raised = rts::RtsError::None;
            start([&] {
                try {
                    // pprint through the expression instance, with to_string forcing the whole
                    // text. Only a runtime exception is caught, and its kind is recorded for the
                    // check below.
                    to_string(pprint(inst_Ppr_Exp(), applied));
                } catch (const rts::Exception& e) {
                    raised = e.kind();
                }
            });
            EXPECT_EQ(raised, rts::RtsError::StackOverflow) << name << ", depth " << depth;
        }
    }
}

}  // namespace
