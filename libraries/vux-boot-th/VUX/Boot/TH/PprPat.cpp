// Patterns: the twenty forms, each with its own parenthesis test.
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

// Prints patterns as document computations at a given precedence. pprPat forces a pattern,
// switches on its form, and chooses parentheses from the precedence. Each sub-pattern is printed
// at the precedence its position needs: appPrec for constructor arguments and prefixed patterns,
// noPrec inside brackets. Helpers lay out constructor applications, infix chains, record fields,
// view-pattern expressions and tuples. The Ppr record prints at noPrec.
VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;
using detail::above;
using detail::applied;
using detail::beside;
using detail::commaList;
using detail::docsOf;
using detail::elements;
using detail::listOf;
using detail::semiList;
using detail::spaced;

namespace {
VUX_PPR_CHARACTER(kwAtChar, '@')
RTS_CONSTANT(emptyTuplePattern_closure) {
    VUX_CAF("emptyTuplePattern");
    return parens(commaList({}));
}
// The tuple name of arity 1 in the data namespace, made once and used to print a one-element tuple
// as a constructor application.
RTS_CONSTANT(oneTupleName_closure) {
    VUX_CAF("oneTupleName");
    return S::mk_tup_name(1, S::DataName(), true);
}

Value pprPatNoPrec(const Value& p) { return pprPat(noPrec, p); }
Value pprPatApp(const Value& p) { return pprPat(appPrec, p); }

// Type arguments and pattern arguments are each laid out by sep. An empty group adds no space
// through <+>, so a constructor Just with no types and the argument x prints "Just x".
Value pprConPattern(const Value& name, const Value& types, const Value& args) {
    std::vector<Value> tys = docsOf(types, [](const Value& t) { return pprParendTypeArg(TyArg(t)); });
    return spaced(spaced(applied(name), sep(listOf(std::move(tys)))), sep(listOf(docsOf(args, pprPatApp))));
}
// InfixP passes opPrec to both sides, so a nested InfixP gets parentheses (p >= opPrec). UInfixP
// passes unopPrec, which its own test (p > unopPrec) lets through, so an unresolved chain prints
// flat.
Value pprInfixPattern(int64_t sides, const Value& p) {
    return spaced(spaced(pprPat(sides, rts::field(p, 0)), pprName_prime(S::Infix(), rts::field(p, 1))),
                  pprPat(sides, rts::field(p, 2)));
}
Value pprFieldPattern(const Value& field) {
    const Value& f = rts::force_as(VUX::Tuple::Tuple2_type, field);
    return spaced(spaced(applied(rts::field(f, 0)), equals()), pprPat(noPrec, rts::field(f, 1)));
}
// Whether a view pattern brackets its expression before the "->": an expression that ends in an
// open construct, a signature (whose type would take the "->" in) or a lambda, let, if or case.
bool runsOn(const Value& exp) {
    const Value& e = S::forceAs<S::Exp_forms>(exp);
    switch (e->tag) {
        case S::SigE_tag:
        case S::CondE_tag:
        case S::MultiIfE_tag:
        case S::LetE_tag:
        case S::CaseE_tag: return true;
        case S::LamE_tag:  // without patterns a lambda prints as its body
            return VUX::Types::forceList(rts::field(e, 0))->tag == VUX::Types::Cons_tag ||
                   runsOn(rts::field(e, 1));
        default: return false;
    }
}
Value pprTuplePattern(int64_t p, const Value& elems) {
    std::vector<Value> xs = elements(elems);
    if (xs.empty()) return emptyTuplePattern_closure.get();
    // A one-element tuple becomes the arity-1 tuple constructor applied to the element, so its
    // parentheses follow the constructor rule at p.
    if (xs.size() == 1) return pprPat(p, S::ConP(oneTupleName_closure.get(), S::list({}), S::list({xs[0]})));
    for (Value& x : xs) x = pprPat(noPrec, x);
    return parens(commaList(std::move(xs)));
}
}  // namespace

Value pprPat(int64_t p, const Value& pat) {
    VUX_FUNCTION;
    rts::stack_check();
    const Value& t = S::forceAs<S::Pat_forms>(pat);
    auto f = [&](size_t i) -> const Value& { return rts::field(t, i); };
    switch (t->tag) {
        case S::LitP_tag: return pprLit(p, f(0));
        case S::VarP_tag: return applied(f(0));
        case S::TupP_tag: return pprTuplePattern(p, f(0));
        case S::UnboxedTupP_tag: return hashParens(commaList(docsOf(f(0), pprPatNoPrec)));
        case S::UnboxedSumP_tag: return unboxedSumBars(pprPat(noPrec, f(0)), f(1), f(2));
        // Example: Just x as a constructor argument is printed at appPrec and becomes "(Just x)".
        case S::ConP_tag: return parensIf(p >= appPrec, pprConPattern(f(0), f(1), f(2)));
        case S::InfixP_tag: return parensIf(p >= opPrec, pprInfixPattern(opPrec, t));
        case S::UInfixP_tag: return parensIf(p > unopPrec, pprInfixPattern(unopPrec, t));
        case S::ParensP_tag: return parens(pprPat(noPrec, f(0)));
        // Prefixed and as-patterns are parenthesised above noPrec and print their inner pattern at
        // appPrec, so ~(Just x) keeps its brackets.
        case S::TildeP_tag: return parensIf(p > noPrec, beside(Keywords::kwTilde(), pprPat(appPrec, f(0))));
        case S::BangP_tag: return parensIf(p > noPrec, beside(Keywords::kwBang(), pprPat(appPrec, f(0))));
        case S::AsP_tag:
            return parensIf(p > noPrec, beside(beside(pprName_prime(S::Alone(), f(0)), kwAtChar()),
                                               pprPat(appPrec, f(1))));
        case S::WildP_tag: return Keywords::kwWildcard();
        case S::RecP_tag:
            // A record pattern is always parenthesised, as in "(C {f = p})".
            return parens(spaced(applied(f(0)), braces(commaList(docsOf(f(1), pprFieldPattern)))));
        case S::ListP_tag: return brackets(commaList(docsOf(f(0), pprPatNoPrec)));
        case S::SigP_tag:  // an inner signature in parentheses, as in a case alternative
            return parensIf(p > noPrec, spaced(spaced(pprMatchPat(f(0)), dcolon()), pprType(noPrec, f(1))));
        case S::ViewP_tag:
            // A view pattern is always parenthesised. Its expression is bracketed too when runsOn
            // says the "->" would be taken into it.
            return parens(
                spaced(spaced(parensIf(runsOn(f(0)), pprExp(noPrec, f(0))), arrow()), pprPat(noPrec, f(1))));
        case S::TypeP_tag: return parens(spaced(Keywords::kwType(), pprType(noPrec, f(0))));
        case S::InvisP_tag: return parens(spaced(kwAtChar(), pprType(noPrec, f(0))));
        default: {
            // The remaining form holds a non-empty list: its head (field 0) and the tail's
            // elements, all at noPrec, separated by semicolons in parentheses.
            const Value& alternatives = VUX::Internal::Base::forceNonEmpty(f(0));
            std::vector<Value> docs{pprPat(noPrec, rts::field(alternatives, 0))};
            for (Value& d : docsOf(rts::field(alternatives, 1), pprPatNoPrec)) docs.push_back(std::move(d));
            return parens(semiList(std::move(docs)));
        }
    }
}

// The Ppr record for patterns: ppr prints at noPrec, and ppr_list is the default over this record.
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_Pat_closure{
    VUX::Record::fn<&pprPatNoPrec>, VUX::Record::fn<&default_ppr_list, &inst_Ppr_Pat_closure>};

}  // namespace vux::VUX::Boot::TH::Ppr
