// Algebraic type declarations (data, newtype, type data and the instances of data families), their
// constructors and fields, and deriving clauses.
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

// Prints data, newtype and type data declarations and data and newtype instances, with their
// constructors, field types and deriving clauses. ppr_data, ppr_newtype and ppr_type_data all
// delegate to ppr_typedef, which builds the head line, prints each constructor through pprCon,
// chooses a constructor layout from GADT syntax and the alone flag, then adds the deriving
// clauses. pprCon dispatches on the constructor form, using pprBangType for each field's
// unpackedness and strictness and gadtCon for GADT constructors, also under a forall. pprBangType,
// pprGadtRHS and pprRecFields are the shared field printers.
VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;
using detail::applied;
using detail::beside;
using detail::commaList;
using detail::docsOf;
using detail::listOf;
using detail::maybeDoc;
using detail::namedHead;
using detail::nested;
using detail::semiList;
using detail::spaced;
using detail::spacedAll;

namespace {
// The constructors after "=" and "|", one per line.
Value ordinaryAlternatives(std::vector<Value> cons) {
    // The first constructor gets the equals keyword and each later one barPrefix, so [A, B, C]
    // stacks as = A, | B, | C; an empty list gives an empty vcat.
    for (size_t i = 0; i < cons.size(); ++i)
        cons[i] = i == 0 ? spaced(Keywords::kwEquals(), cons[i]) : barPrefix(cons[i]);
    return vcat(listOf(std::move(cons)));
}
// Declared here because ppr_typedef uses it before its definition further down.
Value pprCon(const Value& con);
}  // namespace

// ---------------------------------------------------------------------------------------------
// Declarations

Value ksigDoc(const Value& maybeKind) {
    VUX_FUNCTION;
    // For Just k the result is :: and the kind at noPrec; the Nothing case is left to maybeDoc.
    return maybeDoc(maybeKind, [](const Value& k) { return spaced(dcolon(), pprType(noPrec, k)); });
}

Value ppr_typedef(const Value& keyword, bool alone, const Value& prefix, const Value& ctx, const Value& name,
                  const Value& arguments, const Value& kind, const Value& cons, const Value& derivings) {
    VUX_FUNCTION;
    // isGadtDecl judges from the constructors; a GADT head ends in where, otherwise an empty doc
    // fills that slot in spacedAll.
    bool gadt = isGadtDecl(cons);
    Value line = spacedAll({keyword, prefix, pprCxt(ctx), namedHead(name, arguments), ksigDoc(kind),
                            gadt ? Keywords::kwWhere() : empty()});
    std::vector<Value> conDocs = docsOf(cons, pprCon);
    // Three layouts: ordinary constructors as = ... | ...; GADT constructors one per line when
    // alone; GADT constructors in braces with semicolons when not alone, as where_clause members
    // are printed.
    Value block = !gadt   ? ordinaryAlternatives(std::move(conDocs))
                  : alone ? vcat(listOf(std::move(conDocs)))
                          : braces(semiList(std::move(conDocs)));
    std::vector<Value> clauses = docsOf(derivings, ppr_deriv_clause);
    // No deriving clauses gives empty(); otherwise they are stacked one per line and nested.
    Value deriving = clauses.empty() ? empty() : nested(vcat(listOf(std::move(clauses))));
    return sep(listOf({line, nested(block), deriving}));
}

Value ppr_data(bool alone, const Value& prefix, const Value& ctx, const Value& name, const Value& arguments,
               const Value& kind, const Value& cons, const Value& derivings) {
    return ppr_typedef(Keywords::kwData(), alone, prefix, ctx, name, arguments, kind, cons, derivings);
}
Value ppr_newtype(bool alone, const Value& prefix, const Value& ctx, const Value& name,
                  const Value& arguments, const Value& kind, const Value& con, const Value& derivings) {
    // A newtype has exactly one constructor, wrapped in a one-element list so it goes through the
    // same path as data.
    return ppr_typedef(Keywords::kwNewtype(), alone, prefix, ctx, name, arguments, kind, listOf({con}),
                       derivings);
}
Value ppr_type_data(bool alone, const Value& prefix, const Value& ctx, const Value& name,
                    const Value& arguments, const Value& kind, const Value& cons, const Value& derivings) {
    return ppr_typedef(Keywords::kwTypeData(), alone, prefix, ctx, name, arguments, kind, cons, derivings);
}

// ---------------------------------------------------------------------------------------------
// Deriving

Value ppr_deriv_strategy(const Value& strategy) {
    VUX_FUNCTION;
    // Stock, anyclass and newtype print as single keywords; any other tag is via with its type at
    // appPrec.
    const Value& s = S::forceAs<S::DerivStrategy_forms>(strategy);
    switch (s->tag) {
        case S::StockStrategy_tag: return Keywords::kwStock();
        case S::AnyclassStrategy_tag: return Keywords::kwAnyclass();
        case S::NewtypeStrategy_tag: return Keywords::kwNewtype();
        default: return spaced(Keywords::kwVia(), pprType(appPrec, rts::field(s, 0)));
    }
}

Value ppr_deriv_clause(const Value& clause) {
    VUX_FUNCTION;
    const Value& c = rts::force_as(S::DerivClause_type, clause);
    const Value& strategy = rts::force(rts::field(c, 0));
    Value before = empty(), after = empty();
    // A via strategy goes after the predicates (deriving C via T), other strategies before them
    // (deriving stock C); no strategy leaves both slots empty.
    if (VUX::Internal::Maybe::isJust(strategy)) {
        const Value& s = rts::field(strategy, 0);
        if (rts::force_tag(S::DerivStrategy_type, s) == S::ViaStrategy_tag)
            after = ppr_deriv_strategy(s);
        else
            before = ppr_deriv_strategy(s);
    }
    return spacedAll({Keywords::kwDeriving(), before, ppr_cxt_preds(appPrec, rts::field(c, 1)), after});
}

// ---------------------------------------------------------------------------------------------
// Fields

Value pprBangType(const Value& field) {
    VUX_FUNCTION;
    // The field is a (Bang, type) pair, and Bang holds unpackedness then strictness.
    const Value& f = rts::force_as(VUX::Tuple::Tuple2_type, field);
    const Value& bang = rts::force_as(S::Bang_type, rts::field(f, 0));
    Value unpack = ppr(inst_Ppr_SourceUnpackedness(), rts::field(bang, 0));
    Value type = pprType(appPrec, rts::field(f, 1));
    const Value& strictness = rts::field(bang, 1);
    // Without a strictness mark the unpackedness and type are spaced; with one, the mark is
    // attached to the type by beside, giving !Int rather than ! Int.
    if (rts::force_tag(S::SourceStrictness_type, strictness) == S::NoSourceStrictness_tag)
        return spaced(unpack, type);
    return beside(spaced(unpack, ppr(inst_Ppr_SourceStrictness(), strictness)), type);
}
// Same output as pprBangType; pprVarStrictType below is likewise the same as pprVarBangType.
Value pprStrictType(const Value& field) { return pprBangType(field); }

Value pprVarBangType(const Value& field) {
    VUX_FUNCTION;
    const Value& f = rts::force_as(VUX::Tuple::Tuple3_type, field);
    // The (name, bang, type) triple is regrouped into a pair so pprBangType prints the type part,
    // e.g. x :: !Int.
    return spacedAll(
        {applied(rts::field(f, 0)), dcolon(), pprBangType(S::pair(rts::field(f, 1), rts::field(f, 2)))});
}
Value pprVarStrictType(const Value& field) { return pprVarBangType(field); }

namespace {
// Shared by RecC and by record GADT constructors through pprRecFields.
Value recordFields(const Value& fields) { return braces(commaList(docsOf(fields, pprVarBangType))); }
}  // namespace

Value pprRecFields(const Value& fields, const Value& result) {
    VUX_FUNCTION;
    // A record GADT constructor prints as { fields } -> result.
    return spacedAll({recordFields(fields), arrow(), pprType(noPrec, result)});
}

Value pprGadtRHS(const Value& fields, const Value& result) {
    VUX_FUNCTION;
    std::vector<Value> args = docsOf(fields, pprBangType);
    // With no fields only the result type is printed; otherwise the fields are joined by
    // gadtArgSeparator and followed by -> result.
    if (args.empty()) return pprType(noPrec, result);
    Value spine = sep(punctuate(gadtArgSeparator(), listOf(std::move(args))));
    return spacedAll({spine, arrow(), pprType(noPrec, result)});
}

// ---------------------------------------------------------------------------------------------
// Constructors

namespace {
// "C1, C2 ::"
Value gadtNames(const Value& names) { return spaced(commaSepApplied(names), dcolon()); }

// A GADT constructor's names and "::", then `quantifier` (nothing, or a forall with its context),
// then its fields and result.
Value gadtCon(const Value& c, const Value& quantifier) {
    const Value& fields = rts::field(c, 1);
    const Value& result = rts::field(c, 2);
    // For both GADT forms fields 1 and 2 are the fields and the result; the tag picks positional
    // or record style.
    Value rhs = c->tag == S::GadtC_tag ? pprGadtRHS(fields, result) : pprRecFields(fields, result);
    return spacedAll({gadtNames(rts::field(c, 0)), quantifier, rhs});
}

Value pprCon(const Value& con) {
    VUX_SCC("ppr_Con");
    rts::stack_check();
    const Value& c = S::forceAs<S::Con_forms>(con);
    auto f = [&](size_t i) -> const Value& { return rts::field(c, i); };
    switch (c->tag) {
        // NormalC gives the name then its fields through sep; RecC gives the name then braced
        // fields.
        case S::NormalC_tag: return spaced(applied(f(0)), sep(listOf(docsOf(f(1), pprBangType))));
        case S::RecC_tag: return spaced(applied(f(0)), recordFields(f(1)));
        case S::InfixC_tag:
            // InfixC gives the left field, the operator name in infix form, then the right field.
            return spacedAll({pprBangType(f(0)), pprName_prime(S::Infix(), f(1)), pprBangType(f(2))});
        case S::ForallC_tag: {
            Value quantifier = pprForall(f(0), f(1));
            const Value& inner = rts::force_as(S::Con_type, f(2));
            // A forall over a GADT constructor is put after its names and :: by gadtCon; over any
            // other constructor it is printed in front.
            if (inner->tag == S::GadtC_tag || inner->tag == S::RecGadtC_tag)
                return gadtCon(inner, quantifier);
            return spaced(quantifier, pprCon(inner));
        }
        // Any other tag is printed as a GADT constructor with no quantifier.
        default: return gadtCon(c, empty());
    }
}
}  // namespace

VUX_PPR_INSTANCE(Con, pprCon)

}  // namespace vux::VUX::Boot::TH::Ppr
