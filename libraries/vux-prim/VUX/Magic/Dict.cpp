/*
 * Gives the type representation of the WithDict class and the static function value of withDict.
 */
#include "VUX/Magic/Dict.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Magic.Dict");

namespace vux::VUX::Magic::Dict {

namespace Types = VUX::Types;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Magic.Dict");
namespace {
// WithDict :: Constraint -> Type -> Constraint
constinit const rts::StaticCon<2> typeToConstraint = Types::kindFun(Types::kindType, Types::kindConstraint);
// The arrows nest to the right, so Type -> Constraint is built first and serves as the result of
// the outer arrow.
constinit const rts::StaticCon<2> kindWithDict =
    Types::kindFun(Types::kindConstraint, typeToConstraint.object());
}  // namespace
VUX_DEFINE_TYCON(tcWithDict, trModule, "WithDict", 0, kindWithDict.object());

constinit const rts::StaticFun withDict_closure{rts::static_fun_info<&withDict>};

}  // namespace vux::VUX::Magic::Dict
