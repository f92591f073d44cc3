// Values of the wrong type in a syntax tree: every place the printer reads a caller's value by its
// constructor raises an rts::Exception naming the type it expected, for a constructor past the
// type's tags, a value of another type or shape, a function, a box and an empty reference alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Testing.h"
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/TH/Syntax.h"
#include "VUX/Tuple.h"

using namespace vux;

using namespace VUX::Boot::TH::Ppr;
using namespace VUX::Internal::TH::Syntax;
using vux::testing::to_string;
namespace L = VUX::Boot::TH::PprLib;
namespace D = Text::PrettyPrint::Drovane;

namespace {

// Renders a document computation to text. It is used where a place's printer returns a PprLib
// computation instead of going through a Ppr record.
std::string rendered(const Value& m) { return to_string(L::show(m)); }
// Prints x with pprint through the Ppr record dPpr; pprint already yields text, so no L::show step
// is needed.
std::string printed(const Value& dPpr, const Value& x) { return to_string(pprint(dPpr, x)); }

// A place in a tree where the printer reads a value of one type: the tree around the place, printed
// and rendered in full, and a right value for it with the text it prints.
struct Place {
    // Labels failures through SCOPED_TRACE, so a failing place can be told apart from the others
    // in one loop.
    std::string name;
    const char* expected;                     // the type's description, as the error names it
    // Also sets the tag of the out-of-range constructor: a type of N constructors is handed tag N.
    size_t constructors;                      // how many the type has
    // Wraps the type's own holds on the raw pointer of an already forced value. Wrong values it
    // accepts are skipped, since the printer would read them as one of the type's constructors.
    std::function<bool(const Value&)> holds;  // whether an evaluated value has one of its shapes
    Value good;
    // Checked before any wrong value is tried, so a later refusal cannot come from a print
    // function that fails on every input.
    std::string goodText;
    // Builds the surrounding tree with its argument at the place and prints it in full, so the
    // wrong value is reached along the printer's normal path.
    std::function<std::string(const Value&)> print;
};
// N is taken from the DataType itself, so the constructor count cannot disagree with the type.
template <size_t N>
Place place(std::string name, const rts::DataType<N>& type, Value good, std::string goodText,
            std::function<std::string(const Value&)> print) {
    // The holds function captures the DataType by reference, so the object passed in must outlive
    // the returned Place.
    return {std::move(name),
            type.expected,
            N,
            [&type](const Value& v) { return type.holds(v.get()); },
            std::move(good),
            std::move(goodText),
            std::move(print)};
}

// The wrong values tried at a place of a type of `constructors` constructors: the shared ones, the
// first tag past the type's and a document's `$$` node.
std::vector<std::pair<std::string, Value>> wrongValues(size_t constructors) {
    // Starts from the wrong values every place shares, then adds two that depend on the place.
    auto values = vux::testing::wrong_values();
    // rts::con with the constructor count as its tag is what the label calls the first tag past
    // the type's; for a type of 3 constructors that is tag 3.
    values.push_back({"the first tag past the type's", rts::con(uint8_t(constructors))});
    // A constructed value of an unrelated type, taken from the Drovane document layer rather than
    // from the syntax tree.
    values.push_back({"a document $$ node", D::op_dollar_dollar(D::text(str("a")), D::text(str("b")))});
    return values;
}

// Shared pieces for the good values. plus is an operator name, so printers in applied position
// show it as (+).
Value x = mkName("x"), a = mkName("a"), plus = mkName("+"), c = mkName("C");
Value ex = VarE(x), px = VarP(x), tT = ConT(mkName("T"));
// A bang with neither an unpackedness nor a strictness mark prints nothing, so a field carrying it
// renders as just C T.
Value noBang() { return Bang(NoSourceUnpackedness(), NoSourceStrictness()); }

// Each place puts a value of its type where a printer reads it by constructor. Some types appear
// at several places, each reached through a different printer; for example Type is reached through
// the Type instance, an application's function and a multiplicity.
std::vector<Place> places() {
    // Turns a Ppr record into a print function over pprint. The record is captured by value, so
    // each returned function keeps its own copy.
    auto with = [](Value dPpr) { return [dPpr](const Value& v) { return printed(dPpr, v); }; };
    return {
        // Enumerations and the small types, each by its Ppr record or printer.
        place("a role", Role_type, PhantomR(), "phantom", with(inst_Ppr_Role())),
        place("an inlining", Inline_type, Inlinable(), "INLINABLE", with(inst_Ppr_Inline())),
        place("a rule match", RuleMatch_type, ConLike(), "CONLIKE", with(inst_Ppr_RuleMatch())),
        place("phases", Phases_type, BeforePhase(int_(2)), "[~2]", with(inst_Ppr_Phases())),
        place("an unpackedness", SourceUnpackedness_type, SourceUnpack(), "{-# UNPACK #-}",
              with(inst_Ppr_SourceUnpackedness())),
        place("a strictness", SourceStrictness_type, SourceLazy(), "~", with(inst_Ppr_SourceStrictness())),
        place("a decided strictness", DecidedStrictness_type, DecidedStrict(), "!",
              with(inst_Ppr_DecidedStrictness())),
        place("a bang", Bang_type, Bang(SourceNoUnpack(), SourceStrict()), "{-# NOUNPACK #-} !",
              with(inst_Ppr_Bang())),
        place("a pattern synonym's direction", PatSynDir_type, ImplBidir(), "=", with(inst_Ppr_PatSynDir())),
        place("a pattern synonym's arguments", PatSynArgs_type, InfixPatSyn(a, x), "a x",
              with(inst_Ppr_PatSynArgs())),
        place("a family's result", FamilyResultSig_type, KindSig(StarT()), ":: *",
              with(inst_Ppr_FamilyResultSig())),
        place("a calling convention", Callconv_type, CApi(), "capi",
              [](const Value& v) { return rendered(pprCallconv(v)); }),
        place("a safety", Safety_type, Interruptible(), "interruptible",
              [](const Value& v) { return rendered(pprSafety(v)); }),
        place("an overlap", Overlap_type, Incoherent(), "{-# INCOHERENT #-}",
              [](const Value& v) { return rendered(ppr_overlap(v)); }),
        place("a name space specifier", NamespaceSpecifier_type, DataNamespaceSpecifier(), "data",
              [](const Value& v) { return rendered(pprNamespaceSpecifier(v)); }),
        place("a fixity's direction", FixityDirection_type, InfixN(), "infix 6 +",
              [](const Value& v) {
                  // The direction sits inside a Fixity of precedence 6 on +; InfixN prints as
                  // infix 6 +.
                  return rendered(pprFixity(plus, Fixity(int_(6), v), NoNamespaceSpecifier()));
              }),
        place("a fixity", Fixity_type, Fixity(int_(6), InfixR()), "infixr 6 +",
              [](const Value& v) { return rendered(pprFixity(plus, v, NoNamespaceSpecifier())); }),
        place("a functional dependency", FunDep_type, FunDep(list({a}), list({x})), "a -> x",
              with(inst_Ppr_FunDep())),
        place("an injectivity annotation", InjectivityAnn_type, InjectivityAnn(x, list({a})), "| x -> a",
              with(inst_Ppr_InjectivityAnn())),
        place("a module", Module_type, Module(str("p"), str("M")), "p M", with(inst_Ppr_Module())),
        place("module information", ModuleInfo_type, ModuleInfo(list({Module(str("p"), str("M"))})),
              "Module p M", with(inst_Ppr_ModuleInfo())),
        place("a location", Loc_type,
              Loc(str("f"), str("p"), str("M"), pair(int_(1), int_(2)), pair(int_(3), int_(4))),
              "p:M:(1,2)-(3,4)", with(inst_Ppr_Loc())),
        place("a location's start", VUX::Tuple::Tuple2_type, pair(int_(1), int_(2)), "p:M:(1,2)-(3,4)",
              [](const Value& v) {
                  // The start pair sits inside a Loc. The expected text shows that the file name f
                  // is not printed, only the package, the module and both positions.
                  return printed(inst_Ppr_Loc(),
                                 Loc(str("f"), str("p"), str("M"), v, pair(int_(3), int_(4))));
              }),
        place("a type literal", TyLit_type, NumTyLit(integer(3)), "3", with(inst_Ppr_TyLit())),
        place("a literal", Lit_type, IntegerL(integer(-1)), "-1", with(inst_Ppr_Lit())),
        place("a name", Name_type, plus, "+", with(inst_Ppr_Name())),
        place("a name's flavour", NameFlavour_type, NameQ(str("M")), "M.x",
              [](const Value& v) { return printed(inst_Ppr_Name(), Name(str("x"), v)); }),
        place("a name's position", NameIs_type, Applied(), "(+)",
              [](const Value& v) { return rendered(pprName_prime(v, plus)); }),
        // The larger syntax types.
        place("an expression", Exp_type, ex, "x", with(inst_Ppr_Exp())),
        place("a pattern", Pat_type, WildP(), "_", with(inst_Ppr_Pat())),
        place("a type", Type_type, tT, "T", with(inst_Ppr_Type())),
        place("a declaration", Dec_type, SigD(x, tT), "x :: T", with(inst_Ppr_Dec())),
        place("a constructor", Con_type, NormalC(c, list({})), "C", with(inst_Ppr_Con())),
        place("a clause", Clause_type, Clause(list({px}), NormalB(ex), list({})), "x = x",
              with(inst_Ppr_Clause())),
        place("a case alternative", Match_type, Match(px, NormalB(ex), list({})), "x -> x",
              with(inst_Ppr_Match())),
        place("a body", Body_type, NormalB(ex), "= x",
              [](const Value& v) { return rendered(pprBody(true, v)); }),
        place("a guard", Guard_type, NormG(ex), "    | x = x",
              [](const Value& v) { return rendered(pprBody(true, GuardedB(list({pair(v, ex)})))); }),
        place("a guarded alternative", VUX::Tuple::Tuple2_type, pair(NormG(ex), ex), "    | x = x",
              [](const Value& v) { return rendered(pprBody(true, GuardedB(list({v})))); }),
        place("a statement", Stmt_type, BindS(px, ex), "x <- x", with(inst_Ppr_Stmt())),
        place("a range", Range_type, FromToR(ex, ex), "[x .. x]", with(inst_Ppr_Range())),
        place("a pragma", Pragma_type, OpaqueP(x), "{-# OPAQUE x #-}", with(inst_Ppr_Pragma())),
        place("an annotation's target", AnnTarget_type, ModuleAnnotation(), "{-# ANN module x #-}",
              [](const Value& v) { return printed(inst_Ppr_Pragma(), AnnP(v, ex)); }),
        place("a rule binder", RuleBndr_type, TypedRuleVar(x, tT), "(x :: T)", with(inst_Ppr_RuleBndr())),
        place("a foreign declaration", Foreign_type, ExportF(CCall(), str("f"), x, tT),
              "foreign export ccall \"f\" x :: T", with(inst_Ppr_Foreign())),
        place("reified information", Info_type, TyVarI(x, tT), "Type variable x = T", with(inst_Ppr_Info())),
        // Binders and their flags.
        place("a binder", TyVarBndr_type, PlainTV(a, BndrReq()), "type T a = T",
              [](const Value& v) { return printed(inst_Ppr_Dec(), TySynD(mkName("T"), list({v}), tT)); }),
        place("a binder's visibility", BndrVis_type, BndrInvis(), "type T @a = T",
              [](const Value& v) {
                  // The visibility is read inside a PlainTV in a type synonym's head; BndrInvis
                  // turns the head into type T @a = T.
                  return printed(inst_Ppr_Dec(), TySynD(mkName("T"), list({PlainTV(a, v)}), tT));
              }),
        place("a binder's specificity", Specificity_type, InferredSpec(), "forall {a} . T",
              [](const Value& v) {
                  // The specificity is read inside a forall's binder; InferredSpec puts that
                  // binder in braces.
                  return printed(inst_Ppr_Type(), ForallT(list({PlainTV(a, v)}), list({}), tT));
              }),
        place("a forall's visibility", ForallVisFlag_type, ForallVis(), "forall a ->",
              [](const Value& v) {
                  // The visibility is passed straight to pprForall' with unit-flagged binders;
                  // ForallVis ends the forall with an arrow instead of a dot.
                  return rendered(
                      pprForall_prime(inst_PprFlag_Unit(), v, list({PlainTV(a, unit())}), list({})));
              }),
        place("a binder's unit flag", VUX::Tuple::Unit_type, unit(), "forall a -> T",
              [](const Value& v) { return printed(inst_Ppr_Type(), ForallVisT(list({PlainTV(a, v)}), tT)); }),
        place("explicit binders", VUX::Internal::Maybe::Maybe_type, just(list({PlainTV(a, unit())})),
              "forall a.", [](const Value& v) { return rendered(ppr_bndrs(inst_PprFlag_Unit(), v)); }),
        // Data declarations: fields, deriving, families.
        place("a field", VUX::Tuple::Tuple2_type, pair(noBang(), tT), "C T",
              [](const Value& v) { return printed(inst_Ppr_Con(), NormalC(c, list({v}))); }),
        place("a record field", VUX::Tuple::Tuple3_type, triple(x, noBang(), tT), "C {x :: T}",
              [](const Value& v) { return printed(inst_Ppr_Con(), RecC(c, list({v}))); }),
        place("a field's bang", Bang_type, noBang(), "C T",
              [](const Value& v) { return printed(inst_Ppr_Con(), NormalC(c, list({pair(v, tT)}))); }),
        place("a quantified constructor", Con_type, GadtC(list({c}), list({}), tT), "C :: forall a . T",
              [](const Value& v) {
                  // The constructor is read under a ForallC. A GadtC keeps its name before :: and
                  // moves the forall after it.
                  return printed(inst_Ppr_Con(), ForallC(list({PlainTV(a, SpecifiedSpec())}), list({}), v));
              }),
        place("a deriving strategy", DerivStrategy_type, AnyclassStrategy(), "anyclass",
              [](const Value& v) { return rendered(ppr_deriv_strategy(v)); }),
        place(
            "a deriving clause's strategy", DerivStrategy_type, ViaStrategy(tT), "deriving C via T",
            [](const Value& v) { return rendered(ppr_deriv_clause(DerivClause(just(v), list({ConT(c)})))); }),
        place("a deriving clause", DerivClause_type, DerivClause(nothing(), list({ConT(c)})), "deriving C",
              [](const Value& v) { return rendered(ppr_deriv_clause(v)); }),
        place("a family's head", TypeFamilyHead_type, TypeFamilyHead(c, list({}), NoSig(), nothing()), "C",
              [](const Value& v) { return rendered(ppr_tf_head(v)); }),
        place("an equation", TySynEqn_type, TySynEqn(nothing(), tT, tT), "T = T",
              [](const Value& v) { return rendered(ppr_eqn(v)); }),
        place("a type instance's equation", TySynEqn_type, TySynEqn(nothing(), tT, tT), "type instance T = T",
              [](const Value& v) { return printed(inst_Ppr_Dec(), TySynInstD(v)); }),
        // Pairs in expressions, patterns and type applications.
        place("a record field assignment", VUX::Tuple::Tuple2_type, pair(x, ex), "C{x = x}",
              [](const Value& v) { return printed(inst_Ppr_Exp(), RecConE(c, list({v}))); }),
        place("a record field pattern", VUX::Tuple::Tuple2_type, pair(x, px), "(C {x = x})",
              [](const Value& v) { return printed(inst_Ppr_Pat(), RecP(c, list({v}))); }),
        place("a projection's fields", VUX::Internal::Base::NonEmpty_type,
              nonEmpty(str("a"), list({str("b")})), "(.a.b)",
              [](const Value& v) { return printed(inst_Ppr_Exp(), ProjectionE(v)); }),
        place("an or-pattern's alternatives", VUX::Internal::Base::NonEmpty_type,
              nonEmpty(px, list({WildP()})), "(x; _)",
              [](const Value& v) { return printed(inst_Ppr_Pat(), OrP(v)); }),
        place("an application's head and arguments", VUX::Tuple::Tuple2_type, pair(tT, list({TANormal(tT)})),
              "T T", [](const Value& v) { return rendered(pprTyApp(noPrec, v)); }),
        place("an application's function", Type_type, tT, "T T",
              [](const Value& v) { return printed(inst_Ppr_Type(), AppT(v, tT)); }),
        place("a multiplicity", Type_type, PromotedT(oneName()), "T %1 -> T",
              [](const Value& v) {
                  // The multiplicity is the argument of MulArrowT, which is then applied to
                  // argument and result; PromotedT of oneName prints as %1.
                  return printed(inst_Ppr_Type(), AppT(AppT(AppT(MulArrowT(), v), tT), tT));
              }),
        place("a kind argument", Type_type, StarT(), "@(*)",
              [](const Value& v) { return rendered(pprParendTypeArg(TyArg(v))); }),
        place("a type argument", TypeArg_type, TyArg(StarT()), "@(*)",
              [](const Value& v) { return rendered(pprParendTypeArg(v)); }),
        place("an application's argument", TypeArg_type, TANormal(tT), "T T",
              [](const Value& v) { return rendered(pprTyApp(noPrec, tT, list({v}))); }),
        // The document layer: a computation, and what a caller's run function gives back.
        place("a computation", L::PprM_type, L::text(str("a")), "a",
              [](const Value& v) { return rendered(v); }),
        place("a run's result", VUX::Tuple::Tuple2_type, pair(D::text(str("a")), L::initialState()), "a",
              [](const Value& v) { return rendered(L::PprM(rts::fun<1>([v](const Value&) { return v; }))); }),
        place("a run's state", VUX::Tuple::Tuple2_type, L::initialState(), "ax_0",
              [](const Value& v) {
                  // The run function ignores its incoming state and hands back the text a, with v
                  // as the state passed on. pprName therefore reads the caller's value as its
                  // state.
                  Value step = L::PprM(rts::fun<1>([v](const Value&) { return pair(D::text(str("a")), v); }));
                  // With initialState as v, the name with unique 9 prints as x_0: the state
                  // numbers uniques in the order they are met. The two texts are joined with no
                  // space, giving ax_0.
                  return rendered(L::op_lt_gt(step, L::pprName(mkNameU("x", 9))));
              }),
    };
}

// For each place, the good value must first print its text. Then every wrong value must be refused
// with a message naming the place's type.
TEST(PprMisuse, EachPlaceRaisesNamingItsTypeForEveryWrongValue) {
    for (const Place& p : places()) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.print(p.good), p.goodText);
        // The wrong values depend on the place's constructor count, through the out-of-range tag.
        for (const auto& [what, wBound] : wrongValues(p.constructors)) {
            const auto& w = wBound;  // a lambda captures it, which clang 14 cannot do with a binding
            // A value of one of the type's shapes is read as that constructor (a pair where a bang is
            // expected): shapes are all a check can tell apart.
            if (w && p.holds(rts::force(w))) continue;
            // expect_refused runs the print, labelled by what, and requires a refusal whose text
            // contains expected followed by the type's description. An empty reference reaches
            // this point unchecked, because the holds test above is guarded by w.
            vux::testing::expect_refused(what, [&] { p.print(w); }, std::string("expected ") + p.expected);
        }
    }
}

}  // namespace
