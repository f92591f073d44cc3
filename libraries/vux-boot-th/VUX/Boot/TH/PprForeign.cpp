// Foreign declarations and pattern-synonym signatures.
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;
using namespace Keywords;
using detail::deferred;
using detail::docsOf;
using detail::laterSig;
using detail::listOf;
using detail::quotedString;
using detail::spacedAll;

namespace {
Value pprForeign(const Value& foreign) {
    VUX_SCC("ppr_Foreign");
    const Value& d = rts::force_as(S::Foreign_type, foreign);
    auto f = [&](size_t i) -> const Value& { return rts::field(d, i); };
    // Deferred so that the calling convention is only printed when demanded; the same value is
    // shared by the import and export branches.
    Value convention = deferred([cc = f(0)] { return pprCallconv(cc); });
    // Import fields are 0 convention, 1 safety, 2 entity string, 3 name and 4 type. Export has no
    // safety field, so its string, name and type sit at 1, 2 and 3.
    if (d->tag == S::ImportF_tag)
        return spacedAll({kwForeignImport(), convention, deferred([sf = f(1)] { return pprSafety(sf); }),
                          quotedString(f(2)), laterSig(f(3), f(4))});
    return spacedAll({kwForeignExport(), convention, quotedString(f(1)), laterSig(f(2), f(3))});
}

bool isForall(const Value& t) { return rts::force_tag(S::Type_type, t) == S::ForallT_tag; }
// Forces only the first cell, which is enough to tell an empty list from a non-empty one.
bool isNil(const Value& xs) { return VUX::Types::forceList(xs)->tag == VUX::Types::Nil_tag; }
// "forall a b ." (a space before the dot).
Value forallBinders(const Value& binders) {
    // Each binder is printed with the specificity flag, and the binders are joined by single
    // spaces.
    Value bs = hsep(
        listOf(docsOf(binders, [](const Value& b) { return pprTyVarBndr(inst_PprFlag_Specificity(), b); })));
    return spacedAll({kwForall(), bs, kwDot()});
}
}  // namespace

Value pprPatSynSig(const Value& name, const Value& type) {
    VUX_FUNCTION;
    // Prints "pattern name :: type", where the name is in prefix form and the type goes through
    // pprPatSynType.
    return spacedAll({kwPattern(), pprPrefixOcc(name), dcolon(), pprPatSynType(type)});
}

// Universal binders and required context outside, existential binders and provided context
// inside: an empty required context before a provided one is written "() =>" so that the provided
// context is read as such.
Value pprPatSynType(const Value& type) {
    VUX_FUNCTION;
    const Value& outer = rts::force(type);
    // Only a forall whose body (field 2) is itself a forall gets the split treatment; any other
    // type prints as an ordinary type.
    if (!isForall(outer) || !isForall(rts::field(outer, 2))) return pprType(noPrec, outer);
    const Value& universals = rts::field(outer, 0);
    const Value& required = rts::field(outer, 1);
    const Value& inner = rts::force(rts::field(outer, 2));
    // If the inner forall has no binders and no context, it is folded into the outer one. For
    // example, forall a. Show a => (forall. => T) prints as forall a. Show a => T.
    if (isNil(rts::field(inner, 0)) && isNil(rts::field(inner, 1)))
        return pprType(noPrec, S::ForallT(universals, required, rts::field(inner, 2)));
    // With no universals and no required context, only "() =>" and the inner forall are printed.
    if (isNil(universals) && isNil(required)) return spacedAll({kwEmptyContext(), pprType(noPrec, inner)});
    if (isNil(required))
        return spacedAll({forallBinders(universals), kwEmptyContext(), pprType(noPrec, inner)});
    // When both contexts are present, ordinary printing already shows them in order.
    return pprType(noPrec, outer);
}

VUX_PPR_INSTANCE(Foreign, pprForeign)

}  // namespace vux::VUX::Boot::TH::Ppr
