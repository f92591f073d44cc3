// Right-hand sides (bodies and guards), clauses and case alternatives, statements, arithmetic
// sequences and record fields.
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

// Prints the right-hand sides of equations and case alternatives, statements, arithmetic ranges
// and record field assignments as documents. pprClause and pprMatch each build a head, pass the
// body to pprBody, and put where_clause under the line. pprBody picks the separator and, for a
// guarded body, calls pprGuarded once per guard. Statements recurse through the Stmt instance. The
// four records at the end bind pprClauseEq, pprMatch, pprStmtForm and pprRangeBracketed into the
// Ppr class, each with default_ppr_list for lists.
VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;
using detail::above;
using detail::applied;
using detail::beside;
using detail::commaList;
using detail::docsOf;
using detail::listOf;
using detail::nested;
using detail::semiList;
using detail::spaced;

namespace {
Value pprStmt(const Value& s) { return ppr(inst_Ppr_Stmt(), s); }
// Equations use equals and alternatives use arrow; pprMatch always passes false, and pprClause
// passes its caller's choice through.
Value separatorOf(bool eq) { return eq ? equals() : arrow(); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Bodies, guards, clauses and alternatives

Value pprGuarded(const Value& eqDoc, const Value& guardAndExp) {
    VUX_FUNCTION;
    // The pair is (guard, expression). The result text, separator then expression at noPrec, is
    // built before the guard is examined, so both guard forms share it.
    const Value& pair = rts::force_as(VUX::Tuple::Tuple2_type, guardAndExp);
    const Value& guard = rts::force_as(S::Guard_type, rts::field(pair, 0));
    Value result = spaced(eqDoc, pprExp(noPrec, rts::field(pair, 1)));
    // A normal guard stays on one line: bar, guard expression, then the result, e.g. | x > 0 = e.
    if (guard->tag == S::NormG_tag)
        return spaced(spaced(bar(), pprExp(noPrec, rts::field(guard, 0))), result);
    // A pattern guard holds a statement list, printed one per line with commas between; the result
    // goes nested beneath it.
    Value stmts = vcat(punctuate(comma(), listOf(docsOf(rts::field(guard, 0), pprStmt))));
    return above(spaced(bar(), stmts), nested(result));
}

Value pprBody(bool eq, const Value& body) {
    VUX_FUNCTION;
    const Value& b = rts::force_as(S::Body_type, body);
    Value eqDoc = separatorOf(eq);
    // An unguarded body is the separator then the expression; a guarded body stacks one pprGuarded
    // line per pair, nested under the head.
    if (b->tag == S::NormalB_tag) return spaced(eqDoc, pprExp(noPrec, rts::field(b, 0)));
    return nested(
        vcat(listOf(docsOf(rts::field(b, 0), [&](const Value& g) { return pprGuarded(eqDoc, g); }))));
}

Value pprClause(bool eq, const Value& clause) {
    VUX_FUNCTION;
    const Value& c = rts::force_as(S::Clause_type, clause);
    // Clause fields are patterns, body and where-declarations; patterns are printed at appPrec,
    // the argument level.
    Value args = hsep(listOf(docsOf(rts::field(c, 0), [](const Value& p) { return pprPat(appPrec, p); })));
    Value line = spaced(args, pprBody(eq, rts::field(c, 1)));
    // where_clause returns empty() when there are no declarations.
    return above(line, where_clause(rts::field(c, 2)));
}

Value pprMatchPat(const Value& pat) {
    VUX_FUNCTION;
    Value doc = pprPat(noPrec, pat);
    // Only a SigP pattern gets parentheses; every other form is printed at noPrec as is.
    return rts::force(pat)->tag == S::SigP_tag ? parens(doc) : doc;
}

namespace {
Value pprClauseEq(const Value& c) { return pprClause(true, c); }
Value pprMatch(const Value& match) {
    VUX_SCC("ppr_Match");
    const Value& m = rts::force_as(S::Match_type, match);
    // Match fields are pattern, body and where-declarations; the false flag gives the body an
    // arrow.
    Value line = spaced(pprMatchPat(rts::field(m, 0)), pprBody(false, rts::field(m, 1)));
    return above(line, where_clause(rts::field(m, 2)));
}

// ---------------------------------------------------------------------------------------------
// Statements and ranges

Value pprStmtForm(const Value& stmt) {
    VUX_SCC("ppr_Stmt");
    // Statements nest expressions that nest statements, so the stack is checked before recursing.
    rts::stack_check();
    const Value& s = S::forceAs<S::Stmt_forms>(stmt);
    const Value& x = rts::field(s, 0);
    switch (s->tag) {
        case S::BindS_tag:
            return spaced(spaced(pprPat(noPrec, x), Keywords::kwLeftArrow()),
                          pprExp(noPrec, rts::field(s, 1)));
        // LetS declarations go through ppr_let_dec, in braces with semicolons between.
        case S::LetS_tag: return spaced(Keywords::kwLet(), braces(semiList(docsOf(x, ppr_let_dec))));
        case S::NoBindS_tag: return pprExp(noPrec, x);
        // ParS holds branches, each a statement list: statements within a branch are comma-joined
        // and branches are separated by bars.
        case S::ParS_tag:
            return sep(punctuate(bar(), listOf(docsOf(x, [](const Value& branch) {
                                     return commaList(docsOf(branch, pprStmt));
                                 }))));
        // Any other tag prints as rec followed by its statements in braces.
        default: return spaced(Keywords::kwRec(), braces(semiList(docsOf(x, pprStmt))));
    }
}

// pprRange prints no brackets; this wrapper adds them for the Range instance, which pprExp uses
// for ArithSeqE.
Value pprRangeBracketed(const Value& r) { return brackets(pprRange(r)); }
}  // namespace

Value pprRange(const Value& range) {
    VUX_FUNCTION;
    const Value& r = S::forceAs<S::Range_forms>(range);
    // f(i) prints field i at noPrec; each case calls it only with indices its form has.
    auto f = [&](size_t i) { return pprExp(noPrec, rts::field(r, i)); };
    Value dots = Keywords::kwDotDot();
    switch (r->tag) {
        // FromR a gives a .., FromThenR a b gives a, b .., FromToR a b gives a .. b, and any other
        // tag a, b .. c.
        case S::FromR_tag: return spaced(f(0), dots);
        case S::FromThenR_tag: return spaced(spaced(beside(f(0), comma()), f(1)), dots);
        case S::FromToR_tag: return spaced(spaced(f(0), dots), f(1));
        default: return spaced(spaced(spaced(beside(f(0), comma()), f(1)), dots), f(2));
    }
}

Value pprFields(const Value& fields) {
    VUX_FUNCTION;
    // Each field is a (name, expression) pair printed as name = expr; the braces are added by the
    // RecConE and RecUpdE callers.
    return commaList(docsOf(fields, [](const Value& field) {
        const Value& f = rts::force_as(VUX::Tuple::Tuple2_type, field);
        return spaced(spaced(applied(rts::field(f, 0)), equals()), pprExp(noPrec, rts::field(f, 1)));
    }));
}

// Each record pairs a single-value printer with default_ppr_list, which is handed this same record
// so lists reuse the printer.
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_Clause_closure{
    VUX::Record::fn<&pprClauseEq>, VUX::Record::fn<&default_ppr_list, &inst_Ppr_Clause_closure>};
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_Match_closure{
    VUX::Record::fn<&pprMatch>, VUX::Record::fn<&default_ppr_list, &inst_Ppr_Match_closure>};
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_Stmt_closure{
    VUX::Record::fn<&pprStmtForm>, VUX::Record::fn<&default_ppr_list, &inst_Ppr_Stmt_closure>};
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_Range_closure{
    VUX::Record::fn<&pprRangeBracketed>, VUX::Record::fn<&default_ppr_list, &inst_Ppr_Range_closure>};

}  // namespace vux::VUX::Boot::TH::Ppr
