// `Maybe`: Nothing | Just a, with its class instances.
#pragma once

#include <cstdint>
#include <optional>

#include "VUX/Internal/Base.h"
#include "rts/rts.h"

namespace vux::VUX::Internal::Maybe {

using rts::Value;

inline constexpr uint8_t Nothing_tag = 0;
inline constexpr uint8_t Just_tag = 1;
extern const rts::StaticNullary Nothing_closure;
inline Value Nothing() { return Nothing_closure.value(); }
inline Value Just(Value x) { return rts::con(Just_tag, std::move(x)); }

// The constructor of a Maybe forced to weak head normal form: Nothing, or Just with its field.
// Any other value raises "expected a Maybe" instead of being read as Nothing.
inline constexpr rts::DataType Maybe_type{"a Maybe (Nothing or Just)", {{}, {1}}};
RTS_INLINE const Value& forceMaybe(const Value& m) { return rts::force_as(Maybe_type, m); }
const Value& forceMaybe(Value&& m) = delete;  // the constructor would outlive a temporary

// `maybe n f m`, `fromMaybe d m`, `isJust`, `isNothing`.
Value maybe(Value n, const Value& f, const Value& m);
Value fromMaybe(Value d, const Value& m);
bool isJust(const Value& m);
inline bool isNothing(const Value& m) { return !isJust(m); }

// Between Maybe and std::optional: Nothing is an empty optional, Just x holds x (unevaluated).
inline Value fromOptional(std::optional<Value> x) { return x ? Just(std::move(*x)) : Nothing(); }
std::optional<Value> toOptional(const Value& m);

// Instances (static records; Semigroup and Monoid take the element's Semigroup record).
VUX_STATIC_INSTANCE(inst_Functor_Maybe, VUX::Internal::Base::C_Functor_class);
VUX_STATIC_INSTANCE(inst_Applicative_Maybe, VUX::Internal::Base::C_Applicative_class);
VUX_STATIC_INSTANCE(inst_Monad_Maybe, VUX::Internal::Base::C_Monad_class);
Value inst_Semigroup_Maybe(Value dSemigroup);
Value inst_Monoid_Maybe(Value dSemigroup);

}  // namespace vux::VUX::Internal::Maybe
