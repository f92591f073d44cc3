// Unit, Solo and the tuple types of 2 to 64 components.
//
// A tuple of N components is one constructor (tag 0) with N lazy reference fields, in order.
// The unboxed tuples (`(##)`, `MkSolo#`, `(#,#)` ...) exist for the type checker only and have no
// run-time values; their types `Unit#`, `Solo#`, `Tuple2#` ... `Tuple64#` have TyCon records.
#pragma once

#include <array>
#include <string_view>

#include "VUX/Types.h"

namespace vux::VUX::Tuple {

using rts::Value;

inline constexpr size_t kMaxTupleSize = 64;

// Unit `()`
inline constexpr uint8_t Unit_tag = 0;
extern const rts::StaticNullary Unit_closure;
extern rts::Object* const Unit_closure_tbl[1];
inline Value Unit() { return Unit_closure.value(); }
inline constexpr rts::DataType Unit_type = rts::enumeration<1>("a unit ()");

// Solo: MkSolo with one lazy field.
inline constexpr uint8_t MkSolo_tag = 0;
inline constexpr rts::DataType Solo_type{"a Solo", {{1}}};
inline Value MkSolo(Value x) { return rts::con(MkSolo_tag, std::move(x)); }
// The pattern `Solo`: building gives MkSolo of the value; matching evaluates the Solo and applies
// the continuation to its field, unevaluated. It always matches, so the fall-back is never used.
inline Value Solo(Value x) { return MkSolo(std::move(x)); }
Value Solo_match(const Value& solo, const Value& cont, const Value& fallback);
// Evaluates the Solo, then its field, and returns the field.
Value getSolo(const Value& solo);

// Tuples: `(,)` is Tuple2, `(,,)` Tuple3, and so on; every constructor has tag 0.
inline constexpr uint8_t Tuple_tag = 0;
// A tuple of N components a caller supplies: the one constructor with exactly its N fields.
namespace detail {
template <size_t N>
inline constexpr std::array<char, 25> tuple_text = [] {  // the text and its NUL
    std::array<char, 25> t{};
    const char head[] = "a tuple of ";
    size_t i = 0;
    for (char c : std::string_view(head)) t[i++] = c;
    if (N >= 10) t[i++] = static_cast<char>('0' + N / 10);
    t[i++] = static_cast<char>('0' + N % 10);
    for (char c : std::string_view(" components")) t[i++] = c;
    return t;
}();
}  // namespace detail
template <size_t N>
    requires(N >= 2 && N <= kMaxTupleSize)
inline constexpr rts::DataType<1> Tuple_type{
    N == 2 ? "a pair" : N == 3 ? "a triple" : detail::tuple_text<N>.data(), {{static_cast<uint8_t>(N)}}};
inline constexpr const rts::DataType<1>& Tuple2_type = Tuple_type<2>;
inline constexpr const rts::DataType<1>& Tuple3_type = Tuple_type<3>;
// Builds the tuple of its arguments (2 to 64 of them), consumed.
template <class... Fields>
Value Tuple(Fields&&... fs) {
    static_assert(sizeof...(Fields) >= 2 && sizeof...(Fields) <= kMaxTupleSize, "tuples have 2 to 64 fields");
    return rts::con(Tuple_tag, Value(std::forward<Fields>(fs))...);
}
inline Value Tuple2(Value a, Value b) { return Tuple(std::move(a), std::move(b)); }
inline Value Tuple3(Value a, Value b, Value c) { return Tuple(std::move(a), std::move(b), std::move(c)); }

// Constructors as function values, for passing a constructor where a function is expected:
// MkSolo (arity 1) and the tuple constructor of n components (arity n, 2 <= n <= 64).
extern const rts::StaticFun MkSolo_fun;
Value tupleConstructor(size_t n);

// Type representations of module VUX.Tuple: unit, Solo and the tuples with their promoted
// constructors ('(), 'MkSolo, '(,) ...), and the unboxed tuple types, whose constructors are not
// promoted (their fields are of any representation, not lifted). The kinds of the tuple families
// are built on first demand:
//   '(,)    :: forall a b. a -> b -> Tuple2 a b
//   Tuple2# :: forall r0 r1. TYPE r0 -> TYPE r1 -> TYPE (TupleRep '[r0, r1])
extern const Types::StaticModule trModule;
extern const Types::StaticTyCon tcUnit, tc_prime_Unit, tcSolo, tc_prime_MkSolo;
// The TyCon of the tuple type of n components, and of its promoted constructor (2 <= n <= 64).
const Types::StaticTyCon& tcTuple(size_t n);
const Types::StaticTyCon& tc_prime_Tuple(size_t n);
// Unit#, Solo#, and the unboxed tuple type of n components (2 <= n <= 64).
extern const Types::StaticTyCon tcUnit_hash, tcSolo_hash;
const Types::StaticTyCon& tcTuple_hash(size_t n);

}  // namespace vux::VUX::Tuple
