// Expressions: the 38 forms, each with its own parenthesis test, and the block forms (lambda,
// \case, \cases, if, multi-way if, let, case, do, mdo, comprehensions).
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

// Prints expressions as documents, adding parentheses by comparing the caller's precedence p with
// a threshold per form. pprExp dispatches on the tag: block forms go to pprBlock, tuples to
// pprTuple, sections to pprInfix, and operators to pprInfixExp, which prints names in infix form
// and puts any other expression in backquotes. Children are printed at the level each form needs,
// and optional operands and tuple elements go through pprMaybeExp. pprExpAt_closure and the Exp
// instance record expose the printer as values to other code.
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
using detail::itemBlock;
using detail::listOf;
using detail::spaced;

namespace {
// Single-character documents for the qualifier dot and the lambda backslash.
VUX_PPR_CHARACTER(kwDotChar, '.')
VUX_PPR_CHARACTER(kwBackslashChar, '\\')

// The one-element tuple's data constructor as an expression: what a one-element tuple prints as.
RTS_CONSTANT(oneTupleCon_closure) {
    // Built once on first use and shared; pprTuple applies it to a lone element.
    VUX_CAF("oneTupleCon");
    return S::ConE(S::mk_tup_name(1, S::DataName(), true));
}

Value two(Value a, Value b) { return listOf({std::move(a), std::move(b)}); }
// A character list with one character before it, as one chunk.
Value prefixed(char c, const Value& s) { return text(VUX::Types::Cons(VUX::Types::C_hash(c), s)); }

Value pprExpNoPrec(const Value& e) { return pprExp(noPrec, e); }
// The precedence comes in as a lazy value and is forced to an integer first; the static closure
// below lets pprCtxWith receive this as a function.
Value pprExpAt(const Value& p, const Value& e) { return pprExp(VUX::Types::intOf(rts::force(p)), e); }
constinit const rts::StaticFun pprExpAt_closure{rts::static_fun_info<&pprExpAt>};
Value pprStmt(const Value& s) { return ppr(inst_Ppr_Stmt(), s); }
Value pprMatch(const Value& m) { return ppr(inst_Ppr_Match(), m); }

// (, x), (), MkSolo x.
Value pprTuple(int64_t p, const Value& elems) {
    std::vector<Value> xs = elements(elems);
    // One present element is printed as the one-tuple constructor applied to it, at the caller's
    // precedence; any other list becomes a parenthesized comma list where absent elements print as
    // empty, e.g. [Nothing, Just x] gives (, x).
    if (xs.size() == 1 && VUX::Internal::Maybe::isJust(xs[0]))
        return pprExp(p, S::AppE(oneTupleCon_closure.get(), rts::field(rts::force(xs[0]), 0)));
    for (Value& x : xs) x = pprMaybeExp(noPrec, x);
    return parens(commaList(std::move(xs)));
}

Value pprInfix(int64_t p, const Value& e) {
    const Value& left = rts::field(e, 0);
    const Value& right = rts::field(e, 2);
    // Only a section with both operands can go without parentheses, and only when p is below
    // opPrec; a section missing either side is always parenthesized, e.g. (+ 1).
    bool full = VUX::Internal::Maybe::isJust(left) && VUX::Internal::Maybe::isJust(right);
    // The operand of a section is printed as an operand of the full application is.
    Value operands =
        spaced(spaced(pprMaybeExp(opPrec, left), pprInfixExp(rts::field(e, 1))), pprMaybeExp(opPrec, right));
    return full ? parensIf(p >= opPrec, operands) : parens(operands);
}

Value quantified(int64_t p, const Value& head, const Value& body) {
    // Forall and context expressions are parenthesized once p reaches funPrec; the body is printed
    // at qualPrec.
    return parensIf(p >= funPrec, sep(two(head, pprExp(qualPrec, body))));
}

// ---------------------------------------------------------------------------------------------
// Blocks

Value pprLambda(int64_t p, const Value& pats, const Value& body) {
    std::vector<Value> ps = docsOf(pats, [](const Value& x) { return pprPat(appPrec, x); });
    // With no patterns the backslash is dropped and only the body is printed, at the caller's
    // precedence.
    if (ps.empty()) return pprExp(p, body);
    // e.g. \x y -> e, parenthesized whenever p is above noPrec.
    return parensIf(p > noPrec, spaced(spaced(beside(kwBackslashChar(), hsep(listOf(std::move(ps)))),
                                              Keywords::kwArrow()),
                                       pprExp(noPrec, body)));
}

Value pprMultiIf(const Value& alternatives) {
    std::vector<Value> lines = docsOf(alternatives, [](const Value& a) { return pprGuarded(arrow(), a); });
    // No alternatives give emptyMultiIf.
    if (lines.empty()) return vcat(emptyMultiIf());
    lines[0] = spaced(Keywords::kwIf(), lines[0]);
    // Later alternatives are indented by 3, the width of "if ", so their bars line up under the
    // first.
    for (size_t i = 1; i < lines.size(); ++i) lines[i] = nest(VUX::Types::I_hash(3), lines[i]);
    return vcat(listOf(std::move(lines)));
}

Value pprLet(const Value& decs, const Value& body) {
    std::vector<Value> ds = elements(decs);
    Value block = empty();
    // One declaration prints alone after let; several each go through ppr_let_dec into an
    // itemBlock; none leaves let followed by empty().
    if (ds.size() == 1) {
        block = ppr_dec(true, ds[0]);
    } else if (ds.size() > 1) {
        for (Value& d : ds) d = ppr_let_dec(d);
        block = itemBlock(std::move(ds));
    }
    return above(spaced(Keywords::kwLet(), block), spaced(Keywords::kwIn(), pprExp(noPrec, body)));
}

Value pprDo(const Value& keyword, const Value& module, const Value& stmts) {
    const Value& m = rts::force(module);
    // A Just module name becomes a qualifier joined to the keyword, e.g. M.do.
    Value qualifier = VUX::Internal::Maybe::isJust(m) ? beside(text(rts::field(m, 0)), kwDotChar()) : empty();
    std::vector<Value> ss = docsOf(stmts, pprStmt);
    // Zero statements print nothing after the keyword, one prints inline, several go in an
    // itemBlock.
    Value block = ss.empty() ? empty() : ss.size() == 1 ? ss[0] : itemBlock(std::move(ss));
    return spaced(beside(qualifier, keyword), block);
}

Value pprComprehension(const Value& stmts) {
    std::vector<Value> ss = elements(stmts);
    // The last statement is the result, giving [e | s1, s2]; an empty list prints kwEmptyCompExp
    // and a single statement prints [e] with no bar.
    if (ss.empty()) return Keywords::kwEmptyCompExp();
    Value result = beside(Keywords::kwOpenBracket(), pprStmt(lastStmt(stmts)));
    if (ss.size() == 1) return beside(result, Keywords::kwCloseBracket());
    // The result statement is removed from the qualifiers since it is already printed.
    ss.pop_back();
    for (Value& s : ss) s = pprStmt(s);
    return beside(spaced(spaced(result, bar()), commaList(std::move(ss))), Keywords::kwCloseBracket());
}

Value pprBlock(int64_t p, const Value& e) {
    auto f = [&](size_t i) -> const Value& { return rts::field(e, i); };
    // Every block form except a comprehension is parenthesized whenever p is above noPrec.
    auto inParens = [&](const Value& d) { return parensIf(p > noPrec, d); };
    switch (e->tag) {
        case S::LamCaseE_tag:
            return inParens(above(Keywords::kwLambdaCase(), itemBlock(docsOf(f(0), pprMatch))));
        case S::LamCasesE_tag:
            return inParens(above(Keywords::kwLambdaCases(), itemBlock(docsOf(f(0), [](const Value& c) {
                                      return pprClause(false, c);
                                  }))));
        case S::CondE_tag:
            // then and else are nested by 1 relative to if.
            return inParens(
                sep(listOf({spaced(Keywords::kwIf(), pprExp(noPrec, f(0))),
                            nest(VUX::Types::I_hash(1), spaced(Keywords::kwThen(), pprExp(noPrec, f(1)))),
                            nest(VUX::Types::I_hash(1), spaced(Keywords::kwElse(), pprExp(noPrec, f(2))))})));
        case S::MultiIfE_tag: return inParens(pprMultiIf(f(0)));
        case S::LetE_tag: return inParens(pprLet(f(0), f(1)));
        case S::CaseE_tag:
            return inParens(above(spaced(spaced(Keywords::kwCase(), pprExp(noPrec, f(0))), Keywords::kwOf()),
                                  itemBlock(docsOf(f(1), pprMatch))));
        case S::DoE_tag: return inParens(pprDo(Keywords::kwDo(), f(0), f(1)));
        case S::MDoE_tag: return inParens(pprDo(Keywords::kwMdo(), f(0), f(1)));
        // Comprehensions bring their own brackets and are never parenthesized.
        case S::CompE_tag: return pprComprehension(f(0));
        // pprExp sends only ten tags here, so the default case is reached only for LamE: patterns
        // then body.
        default: return pprLambda(p, f(0), f(1));
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The expression printer

Value pprExp(int64_t p, const Value& exp) {
    VUX_FUNCTION;
    // Expressions nest deeply through blocks and statements, so the stack is checked before
    // dispatch.
    rts::stack_check();
    const Value& e = S::forceAs<S::Exp_forms>(exp);
    auto f = [&](size_t i) -> const Value& { return rts::field(e, i); };
    switch (e->tag) {
        case S::VarE_tag:
        case S::ConE_tag:
        case S::UnboundVarE_tag: return applied(f(0));
        case S::LitE_tag: return pprLit(p, f(0));
        // The argument is printed at appPrec, so an application in argument position is
        // parenthesized, e.g. f (g x).
        case S::AppE_tag: return parensIf(p >= appPrec, spaced(pprExp(opPrec, f(0)), pprExp(appPrec, f(1))));
        case S::AppTypeE_tag:
            return parensIf(p >= appPrec, spaced(pprExp(opPrec, f(0)), pprParendTypeArg(TyArg(f(1)))));
        case S::InfixE_tag: return pprInfix(p, e);
        case S::UInfixE_tag:
            // Operands are printed at unopPrec and parentheses appear only when p exceeds
            // unopPrec, so a chain inside a chain gets none.
            return parensIf(p > unopPrec, spaced(spaced(pprExp(unopPrec, f(0)), pprInfixExp(f(1))),
                                                 pprExp(unopPrec, f(2))));
        case S::ParensE_tag: return parens(pprExp(noPrec, f(0)));
        case S::LamE_tag:
        case S::LamCaseE_tag:
        case S::LamCasesE_tag:
        case S::CondE_tag:
        case S::MultiIfE_tag:
        case S::LetE_tag:
        case S::CaseE_tag:
        case S::DoE_tag:
        case S::MDoE_tag:
        case S::CompE_tag: return pprBlock(p, e);
        case S::TupE_tag: return pprTuple(p, f(0));
        case S::UnboxedTupE_tag:
            // Missing elements print as empty docs.
            return hashParens(commaList(docsOf(f(0), [](const Value& m) { return pprMaybeExp(noPrec, m); })));
        case S::UnboxedSumE_tag: return unboxedSumBars(pprExp(noPrec, f(0)), f(1), f(2));
        case S::ArithSeqE_tag: return ppr(inst_Ppr_Range(), f(0));
        case S::ListE_tag: return brackets(commaList(docsOf(f(0), pprExpNoPrec)));
        case S::SigE_tag:
            return parensIf(p > noPrec,
                            spaced(spaced(pprExp(sigPrec, f(0)), dcolon()), pprType(sigPrec, f(1))));
        // Braces are attached directly, e.g. C{x = 1}; an updated expression is printed at appPrec
        // so an application gets parentheses.
        case S::RecConE_tag: return beside(applied(f(0)), braces(pprFields(f(1))));
        case S::RecUpdE_tag: return beside(pprExp(appPrec, f(0)), braces(pprFields(f(1))));
        case S::StaticE_tag:
            return parensIf(p >= appPrec, spaced(Keywords::kwStatic(), pprExp(appPrec, f(0))));
        case S::LabelE_tag: return beside(Keywords::kwHash(), text(f(0)));
        // ?x and .x are each built by consing one character onto the name.
        case S::ImplicitParamVarE_tag: return prefixed('?', f(0));
        case S::GetFieldE_tag: return beside(pprExp(appPrec, f(0)), prefixed('.', f(1)));
        case S::ProjectionE_tag: {
            // The non-empty list's head and tail are printed with fieldProjection and joined with
            // hcat inside parentheses, e.g. (.a.b).
            const Value& fields = VUX::Internal::Base::forceNonEmpty(f(0));
            std::vector<Value> docs{fieldProjection(rts::field(fields, 0))};
            for (Value& d : docsOf(rts::field(fields, 1), fieldProjection)) docs.push_back(std::move(d));
            return parens(hcat(listOf(std::move(docs))));
        }
        case S::TypedBracketE_tag:
            return beside(beside(Keywords::kwTypedQuoteOpen(), pprExp(noPrec, f(0))),
                          Keywords::kwTypedQuoteClose());
        case S::TypedSpliceE_tag: return beside(Keywords::kwTypedSplice(), pprExp(appPrec, f(0)));
        case S::TypeE_tag: return parensIf(p > noPrec, spaced(Keywords::kwType(), pprType(noPrec, f(0))));
        case S::ForallE_tag:
            return quantified(
                p, pprForall_prime(inst_PprFlag_Specificity(), ForallInvis(), f(0), S::list({})), f(1));
        case S::ForallVisE_tag:
            return quantified(p, pprForall_prime(inst_PprFlag_Unit(), ForallVis(), f(0), S::list({})), f(1));
        // Any other tag is a constrained expression: the context is printed by pprCtxWith with the
        // Exp instance and pprExpAt_closure, and the body follows.
        default: return quantified(p, pprCtxWith(inst_Ppr_Exp(), pprExpAt_closure.value(), f(0)), f(1));
    }
}

Value pprMaybeExp(int64_t p, const Value& m) {
    const Value& v = rts::force(m);
    // Nothing prints as empty().
    return VUX::Internal::Maybe::isJust(v) ? pprExp(p, rts::field(v, 0)) : empty();
}

Value pprInfixExp(const Value& exp) {
    VUX_FUNCTION;
    const Value& e = S::forceAs<S::Exp_forms>(exp);
    switch (e->tag) {
        case S::VarE_tag:
        case S::ConE_tag:
        // Names print in their infix form; any other expression is printed at noPrec between
        // backquotes.
        case S::UnboundVarE_tag: return pprName_prime(S::Infix(), rts::field(e, 0));
        default: return beside(beside(Keywords::kwBackquote(), pprExp(noPrec, e)), Keywords::kwBackquote());
    }
}

// The Exp instance prints at noPrec; default_ppr_list is handed this same record.
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_Exp_closure{
    VUX::Record::fn<&pprExpNoPrec>, VUX::Record::fn<&default_ppr_list, &inst_Ppr_Exp_closure>};

}  // namespace vux::VUX::Boot::TH::Ppr
