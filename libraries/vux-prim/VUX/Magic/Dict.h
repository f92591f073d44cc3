// The `WithDict` hook: a one-operation class without required interfaces, so its record is the
// operation itself and selecting the operation returns the record.
#pragma once

#include "VUX/Types.h"
#include "rts/rts.h"

namespace vux::VUX::Magic::Dict {

using rts::Value;

inline Value withDict(Value dict) { return dict; }

extern const rts::StaticFun withDict_closure;

// The module and the class, as type representations.
extern const VUX::Types::StaticModule trModule;
extern const VUX::Types::StaticTyCon tcWithDict;

}  // namespace vux::VUX::Magic::Dict
