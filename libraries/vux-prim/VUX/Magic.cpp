/*
 * Defines the run-time side of the compiler hooks. It builds the type representation of the
 * DataToTag class from static objects, defines the state token object and runRW#, and gives one
 * static function value per hook so compiled code can pass the hooks as values.
 */
#include "VUX/Magic.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Magic");

namespace vux::VUX::Magic {

namespace Types = VUX::Types;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Magic");
namespace {
// DataToTag :: forall (lev :: Levity). TYPE (BoxedRep lev) -> Constraint
constinit const rts::StaticCon<0, 1> levity = Types::kindVar(0);
// The kind is built bottom-up, each object referring to the one before it: the levity variable,
// the one-element list holding it, BoxedRep applied to that list, TYPE applied to the result, then
// the arrow to Constraint.
constinit const rts::StaticCon<2> levityArg = Types::kindCons(levity.object(), Types::Nil_closure.object());
constinit const rts::StaticCon<2> boxedRep =
    Types::kindTyConApp(Types::tc_prime_BoxedRep, levityArg.object());
constinit const rts::StaticCon<2> boxedRepArg =
    Types::kindCons(boxedRep.object(), Types::Nil_closure.object());
constinit const rts::StaticCon<2> typeOfBoxedRep = Types::kindTyConApp(Types::tcTYPE, boxedRepArg.object());
constinit const rts::StaticCon<2> kindDataToTag =
    Types::kindFun(typeOfBoxedRep.object(), Types::kindConstraint);
}  // namespace
VUX_DEFINE_TYCON(tcDataToTag, trModule, "DataToTag", 1, kindDataToTag.object());

// Every call of realWorld_hash returns this same tag-0 object, so runRW_hash hands each function
// one shared token.
constinit const rts::StaticNullary realWorld_hash_closure{0};

Value runRW_hash(const Value& f) { VUX_SCC("runRW#"); return rts::apply(f, realWorld_hash()); }

constinit const rts::StaticFun inline_closure{rts::static_fun_info<&inline_>};
constinit const rts::StaticFun noinline_closure{rts::static_fun_info<&noinline>};
constinit const rts::StaticFun lazy_closure{rts::static_fun_info<&lazy>};
constinit const rts::StaticFun oneShot_closure{rts::static_fun_info<&oneShot>};
constinit const rts::StaticFun runRW_hash_closure{rts::static_fun_info<&runRW_hash>};
constinit const rts::StaticFun dataToTag_hash_closure{rts::static_fun_info<&dataToTag_hash>};

}  // namespace vux::VUX::Magic
