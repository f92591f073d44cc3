/*
 * Builds the static Num records for Int, Word, Integer, Natural, Double and Float, plus the Show
 * records of Integer and Natural and the Eq and Ord records of Integer. Each Num record is filled
 * from one of four structs (Machine for wrapping fixed-width integers, Ieee for floating point,
 * Big for Integer, Nat for Natural), and each struct has the same seven static functions in the
 * record's field order. Machine and Ieee reach raw numbers through Ops<T>, which forces and
 * unboxes an operand and boxes a result. The Show records route showsPrec through a writer that
 * takes the precedence, the value and the string to prepend to.
 */
#include "VUX/Internal/Num.h"

#include <cmath>

#include "VUX/Classes.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Show.h"
#include "VUX/Num/Integer.h"
#include "VUX/Num/Natural.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Num {

using namespace VUX::Types;
using rts::force;
using rts::ref_slot;
using VUX::Record::fn;
using VUX::Record::ref;
namespace Record = VUX::Record;
namespace I = VUX::Num::Integer;
namespace N = VUX::Num::Natural;

// The one-argument overload fetches the record's fromInteger field, and that field is then applied
// to the Integer, so this works for any Num record.
Value fromInteger(const Value& d, const Value& i) { return rts::apply(fromInteger(d), i); }

namespace {

// One record per type from its C++ operations on unboxed values.
template <class T>
struct Ops;

template <>
struct Ops<int64_t> {
    // get forces its operand before unboxing it, so an unevaluated argument is evaluated here
    // rather than by the caller.
    static int64_t get(const Value& v) { return intOf(force(v)); }
    static Value box(int64_t x) { return I_hash(x); }
    static int64_t fromInteger(const Value& i) { return I::integerToInt_hash(i); }
};
template <>
struct Ops<uint64_t> {
    static uint64_t get(const Value& v) { return wordOf(force(v)); }
    static Value box(uint64_t x) { return W_hash(x); }
    static uint64_t fromInteger(const Value& i) { return I::integerToWord_hash(i); }
};
template <>
struct Ops<double> {
    static double get(const Value& v) { return doubleOf(force(v)); }
    static Value box(double x) { return D_hash(x); }
    static double fromInteger(const Value& i) { return I::integerToDouble_hash(i); }
};
template <>
struct Ops<float> {
    static float get(const Value& v) { return floatOf(force(v)); }
    static Value box(float x) { return F_hash(x); }
    static float fromInteger(const Value& i) { return I::integerToFloat_hash(i); }
};

// Machine integers wrap around (computed on the unsigned representation, so no overflow UB).
template <class T>
struct Machine {
    using O = Ops<T>;
    using U = std::make_unsigned_t<T>;
    // The arithmetic runs in U, the unsigned type, so overflow wraps modulo 2^64 instead of being
    // undefined; the cast back gives the two's complement result. For example, INT64_MAX + 1
    // becomes 2^63 in U, which casts back to INT64_MIN. For uint64_t, U is the same type.
    static Value plus(const Value& a, const Value& b) { return O::box(static_cast<T>(U(O::get(a)) + U(O::get(b)))); }
    static Value minus(const Value& a, const Value& b) { return O::box(static_cast<T>(U(O::get(a)) - U(O::get(b)))); }
    static Value times(const Value& a, const Value& b) { return O::box(static_cast<T>(U(O::get(a)) * U(O::get(b)))); }
    // Negation is 0 - x in U: Int negate of INT64_MIN gives INT64_MIN back, and Word negate of 1
    // gives 2^64 - 1.
    static Value negate(const Value& a) { return O::box(static_cast<T>(U(0) - U(O::get(a)))); }
    static Value abs(const Value& a) {
        T x = O::get(a);
        // abs(INT64_MIN) wraps to INT64_MIN through the same unsigned negation; for uint64_t, x <
        // 0 is never true, so x comes back unchanged.
        return O::box(x < T(0) ? static_cast<T>(U(0) - U(x)) : x);
    }
    static Value signum(const Value& a) {
        T x = O::get(a);
        // The difference of the two comparisons is -1, 0 or 1; for Word it is only 0 or 1.
        return O::box(static_cast<T>((x > T(0)) - (x < T(0))));
    }
    static Value fromInteger(const Value& i) { return O::box(O::fromInteger(i)); }
};

template <class T>
struct Ieee {
    using O = Ops<T>;
    static Value plus(const Value& a, const Value& b) { return O::box(O::get(a) + O::get(b)); }
    static Value minus(const Value& a, const Value& b) { return O::box(O::get(a) - O::get(b)); }
    static Value times(const Value& a, const Value& b) { return O::box(O::get(a) * O::get(b)); }
    static Value negate(const Value& a) { return O::box(-O::get(a)); }
    // std::fabs has float and double overloads, so T is kept. It clears the sign, so abs(-0.0) is
    // 0.0 and a NaN stays NaN.
    static Value abs(const Value& a) { return O::box(std::fabs(O::get(a))); }
    static Value signum(const Value& a) {
        T x = O::get(a);
        if (x > 0) return O::box(T(1));
        if (x < 0) return O::box(T(-1));
        return O::box(x);  // zeros keep their sign; NaN stays NaN
    }
    static Value fromInteger(const Value& i) { return O::box(O::fromInteger(i)); }
};

struct Big {
    static Value plus(const Value& a, const Value& b) { return I::integerAdd(a, b); }
    static Value minus(const Value& a, const Value& b) { return I::integerSub(a, b); }
    static Value times(const Value& a, const Value& b) { return I::integerMul(a, b); }
    static Value negate(const Value& a) { return I::integerNegate(a); }
    // abs and signum force their operand before the Integer call; plus, minus, times and negate
    // hand their operands over as they are.
    static Value abs(const Value& a) { return I::integerAbs(force(a)); }
    static Value signum(const Value& a) { return I::integerSignum(force(a)); }
    // For Integer, fromInteger is the identity once the argument is evaluated.
    static Value fromInteger(const Value& i) { return force(i); }
};

struct Nat {
    static Value plus(const Value& a, const Value& b) { return N::naturalAdd(force(a), force(b)); }
    // A result below zero, such as 2 - 3, raises instead of wrapping.
    static Value minus(const Value& a, const Value& b) { return N::naturalSubThrow(force(a), force(b)); }
    static Value times(const Value& a, const Value& b) { return N::naturalMul(force(a), force(b)); }
    static Value negate(const Value& a) { return N::naturalNegate(force(a)); }
    // A Natural is never negative, so abs only evaluates its argument.
    static Value abs(const Value& a) { return force(a); }
    static Value signum(const Value& a) { return N::naturalSignum(force(a)); }
    static Value fromInteger(const Value& i) { return I::integerToNaturalThrow(force(i)); }
};

// writeInteger passes the precedence on; writeNatural ignores it, because a Natural never gets a
// minus sign or parentheses.
Value writeInteger(int64_t d, const Value& x, Value s) { return showsInteger(d, x, std::move(s)); }
Value writeNatural(int64_t, const Value& x, Value s) {
    return List::prependBytes(N::naturalToDecimal(force(x)), std::move(s));
}

// Eq and Ord of Integer.
Value eqI(const Value& a, const Value& b) { return fromBool(I::integerEq_hash(a, b)); }
Value neI(const Value& a, const Value& b) { return fromBool(I::integerNe_hash(a, b)); }
// The comparison's result plus one is the index into Ordering_closure_tbl, so only results from -1
// to 1 select an entry.
Value cmpI(const Value& a, const Value& b) { return Value::adopt(Ordering_closure_tbl[I::fast::cmp(a, b) + 1]); }
Value ltI(const Value& a, const Value& b) { return fromBool(I::integerLt_hash(a, b)); }
Value leI(const Value& a, const Value& b) { return fromBool(I::integerLe_hash(a, b)); }
Value gtI(const Value& a, const Value& b) { return fromBool(I::integerGt_hash(a, b)); }
Value geI(const Value& a, const Value& b) { return fromBool(I::integerGe_hash(a, b)); }
// When a equals b, maxI answers b and minI answers a; either way the chosen operand is returned
// evaluated.
Value maxI(const Value& a, const Value& b) { return I::integerLe_hash(a, b) ? force(b) : force(a); }
Value minI(const Value& a, const Value& b) { return I::integerLe_hash(a, b) ? force(a) : force(b); }
}  // namespace

// Parentheses appear only for a negative value at a precedence above 6. For example, d = 7 and x =
// -5 give "(" then the digits of -5 then ")" before s, while d = 6 or x = 5 prints with no
// parentheses.
Value showsInteger(int64_t d, const Value& x, Value s) {
    const Value& i = force(x);
    if (d > 6 && I::integerIsNegative_hash(i))
        return Cons(List::boxChar('('), I::integerShows(i, Cons(List::boxChar(')'), std::move(s))));
    return I::integerShows(i, std::move(s));
}

// The initializers must follow the VUX_CLASS field order (op_plus, op_minus, op_star, negate, abs,
// signum, fromInteger), and constinit requires the whole record to be built at compile time.
constinit const Record::Static<C_Num_class> inst_Num_Int_closure{
    fn<&Machine<int64_t>::plus>, fn<&Machine<int64_t>::minus>, fn<&Machine<int64_t>::times>, fn<&Machine<int64_t>::negate>, fn<&Machine<int64_t>::abs>, fn<&Machine<int64_t>::signum>,
    fn<&Machine<int64_t>::fromInteger>};
constinit const Record::Static<C_Num_class> inst_Num_Word_closure{
    fn<&Machine<uint64_t>::plus>, fn<&Machine<uint64_t>::minus>, fn<&Machine<uint64_t>::times>, fn<&Machine<uint64_t>::negate>, fn<&Machine<uint64_t>::abs>, fn<&Machine<uint64_t>::signum>,
    fn<&Machine<uint64_t>::fromInteger>};
constinit const Record::Static<C_Num_class> inst_Num_Integer_closure{
    fn<&Big::plus>, fn<&Big::minus>, fn<&Big::times>, fn<&Big::negate>, fn<&Big::abs>, fn<&Big::signum>,
    fn<&Big::fromInteger>};
constinit const Record::Static<C_Num_class> inst_Num_Natural_closure{
    fn<&Nat::plus>, fn<&Nat::minus>, fn<&Nat::times>, fn<&Nat::negate>, fn<&Nat::abs>, fn<&Nat::signum>,
    fn<&Nat::fromInteger>};
constinit const Record::Static<C_Num_class> inst_Num_Double_closure{
    fn<&Ieee<double>::plus>, fn<&Ieee<double>::minus>, fn<&Ieee<double>::times>, fn<&Ieee<double>::negate>, fn<&Ieee<double>::abs>, fn<&Ieee<double>::signum>,
    fn<&Ieee<double>::fromInteger>};
constinit const Record::Static<C_Num_class> inst_Num_Float_closure{
    fn<&Ieee<float>::plus>, fn<&Ieee<float>::minus>, fn<&Ieee<float>::times>, fn<&Ieee<float>::negate>, fn<&Ieee<float>::abs>, fn<&Ieee<float>::signum>,
    fn<&Ieee<float>::fromInteger>};

// default_show and default_showList receive this record's own address, so they reach showsPrec
// through the record being defined; taking that address inside the initializer is allowed because
// the object's address is already fixed.
constinit const Record::Static<Show::C_Show_class> inst_Show_Integer_closure{
    fn<&Show::showsPrecWith<&writeInteger>>, fn<&Show::default_show, &inst_Show_Integer_closure>,
    fn<&Show::default_showList, &inst_Show_Integer_closure>};
constinit const Record::Static<Show::C_Show_class> inst_Show_Natural_closure{
    fn<&Show::showsPrecWith<&writeNatural>>, fn<&Show::default_show, &inst_Show_Natural_closure>,
    fn<&Show::default_showList, &inst_Show_Natural_closure>};
constinit const Record::Static<VUX::Classes::C_Eq_class> inst_Eq_Integer_closure{fn<&eqI>, fn<&neI>};
// The first field refers to the Eq record as the Ord record's superclass; the remaining fields
// follow the Ord class order.
constinit const Record::Static<VUX::Classes::C_Ord_class> inst_Ord_Integer_closure{
    ref(inst_Eq_Integer_closure), fn<&cmpI>, fn<&ltI>, fn<&leI>, fn<&gtI>, fn<&geI>, fn<&maxI>, fn<&minI>};

}  // namespace vux::VUX::Internal::Num
