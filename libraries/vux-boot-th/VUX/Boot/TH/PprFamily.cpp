// Type synonyms and the pieces of type-family declarations: family heads, result signatures and
// the equations of closed families.
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;
using detail::applied;
using detail::hsepBinders;
using detail::maybeDoc;
using detail::namedHead;
using detail::spaced;
using detail::spacedAll;

// Builds a type synonym declaration from its pieces, in order: the type keyword, the prefix, the
// name applied to its arguments, the equals sign, and then the right-hand type printed at no
// precedence.
Value ppr_tySyn(const Value& prefix, const Value& name, const Value& arguments, const Value& type) {
    VUX_FUNCTION;
    return spacedAll({Keywords::kwType(), prefix, namedHead(name, arguments), Keywords::kwEquals(),
                      pprType(noPrec, type)});
}

Value ppr_tf_head(const Value& head) {
    VUX_FUNCTION;
    // The head's fields are read by position: 0 is the family name, 1 its binders, 2 the result
    // signature, and 3 an optional injectivity annotation. Field 3 goes through maybeDoc with the
    // injectivity printer.
    const Value& h = rts::force_as(S::TypeFamilyHead_type, head);
    return spacedAll(
        {applied(rts::field(h, 0)), hsepBinders(rts::field(h, 1)),
         ppr(inst_Ppr_FamilyResultSig(), rts::field(h, 2)),
         maybeDoc(rts::field(h, 3), [](const Value& j) { return ppr(inst_Ppr_InjectivityAnn(), j); })});
}

Value ppr_eqn(const Value& equation) {
    VUX_FUNCTION;
    // The equation's fields are read by position: 0 is its binders, printed with the unit flag, 1
    // is the left-hand type and 2 is the right-hand type, both at no precedence.
    const Value& e = rts::force_as(S::TySynEqn_type, equation);
    return spacedAll({ppr_bndrs(inst_PprFlag_Unit(), rts::field(e, 0)), pprType(noPrec, rts::field(e, 1)),
                      Keywords::kwEquals(), pprType(noPrec, rts::field(e, 2))});
}

namespace {
Value pprFamilyResultSig(const Value& sig) {
    VUX_SCC("ppr_FamilyResultSig");
    const Value& s = S::forceAs<S::FamilyResultSig_forms>(sig);
    // NoSig prints nothing, and KindSig prints ":: kind". Every other form prints "= binder",
    // where the binder is field 0 printed with the unit flag.
    switch (s->tag) {
        case S::NoSig_tag: return empty();
        case S::KindSig_tag: return spaced(dcolon(), pprType(noPrec, rts::field(s, 0)));
        default: return spaced(Keywords::kwEquals(), pprTyVarBndr(inst_PprFlag_Unit(), rts::field(s, 0)));
    }
}
}  // namespace

VUX_PPR_INSTANCE(FamilyResultSig, pprFamilyResultSig)

}  // namespace vux::VUX::Boot::TH::Ppr
