/*
 * Implements singleton natural arithmetic by wrapping the Natural operations in suspensions, so
 * neither argument is evaluated until the result is demanded. Division, remainder and subtraction
 * delegate their zero and underflow cases to those operations. Exponentiation is done here, by
 * repeated squaring.
 */
#include "VUX/TypeNats/Experimental.h"

#include <optional>

#include "VUX/Num/Natural.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.TypeNats.Experimental");

namespace vux::VUX::TypeNats::Experimental {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.TypeNats.Experimental");

namespace N = VUX::Num::Natural;

namespace {

// The witness of `op n m`, computed when demanded.
template <Value (*Op)(const Value&, const Value&)>
Value lazily(Value n, Value m) {
    // The arguments are captured by move, and Op runs only when the suspension is forced.
    return rts::delay([n = std::move(n), m = std::move(m)] { return Op(n, m); });
}

bool isEven(const Value& y) { return N::naturalIsZero_hash(N::naturalRem(y, N::naturalFromWord_hash(2))); }
Value half(const Value& y) { return N::naturalQuot(y, N::naturalFromWord_hash(2)); }

// x^y for y >= 1, squaring x while halving y; the odd steps gather their factors in z (when there
// is one yet).
Value power(Value x, Value y) {
    // z holds the product of the x values taken at odd steps, and stays empty until the first odd
    // step.
    std::optional<Value> z;
    for (;;) {
        if (!isEven(y)) {
            // Example 3^5: y=5 is odd, so z=3, x=9 and y=2. y=2 is even, so x=81 and y=1. y=1 is
            // odd and one, so the result is 81*3=243.
            if (N::naturalIsOne_hash(y)) return z ? N::naturalMul(x, *z) : x;
            z = z ? N::naturalMul(x, *z) : x;
        }
        x = N::naturalMul(x, x);
        y = half(y);
    }
}

Value powerOf(const Value& x, const Value& y) {
    // y of 0 never reaches power, whose loop would not end on 0, so 0^0 and every x^0 give 1.
    if (N::naturalIsZero_hash(y)) return N::naturalOne();
    return power(x, y);
}

}  // namespace

Value plusSNat(Value n, Value m) {
    VUX_FUNCTION;
    return lazily<&N::naturalAdd>(std::move(n), std::move(m));
}
Value timesSNat(Value n, Value m) {
    VUX_FUNCTION;
    return lazily<&N::naturalMul>(std::move(n), std::move(m));
}
Value powerSNat(Value n, Value m) {
    VUX_FUNCTION;
    return lazily<&powerOf>(std::move(n), std::move(m));
}
Value minusSNat(const Value&, Value n, Value m) {
    VUX_FUNCTION;
    return lazily<&N::naturalSubThrow>(std::move(n), std::move(m));
}
Value divSNat(const Value&, Value n, Value m) {
    VUX_FUNCTION;
    return lazily<&N::naturalQuot>(std::move(n), std::move(m));
}
Value modSNat(const Value&, Value n, Value m) {
    VUX_FUNCTION;
    return lazily<&N::naturalRem>(std::move(n), std::move(m));
}
Value log2SNat(const Value&, Value n) {
    VUX_FUNCTION;
    // naturalLog2 yields a machine word, which is widened back into a Natural.
    return rts::delay([n = std::move(n)] { return N::naturalFromWord_hash(N::naturalLog2_hash(n)); });
}

}  // namespace vux::VUX::TypeNats::Experimental
