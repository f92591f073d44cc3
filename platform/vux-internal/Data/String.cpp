/*
 * IsString for String: the record is the identity function on the list.
 */
#include "Data/String.h"

namespace vux::Data::String {

namespace {
Value fromStringList(const Value& s) { return s; }
}  // namespace

constinit const rts::StaticFun inst_IsString_List{rts::static_fun_info<&fromStringList>};

}  // namespace vux::Data::String
