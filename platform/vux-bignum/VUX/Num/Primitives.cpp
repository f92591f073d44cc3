/*
 * Logarithms of machine words, and the raisers of the library's arithmetic exceptions, each
 * passing an rts error to rts::raise.
 */
#include "VUX/Num/Primitives.h"

#include <bit>

#include "rts/rts.h"

namespace vux::VUX::Num::Primitives {

uint64_t wordLog2_hash(uint64_t w) { return w == 0 ? 0 : 63 - static_cast<uint64_t>(std::countl_zero(w)); }

uint64_t wordLogBase_hash(uint64_t base, uint64_t w) {
    if (base < 2) unexpectedValue();
    // For a power-of-two base, the result is the ratio of the top bit positions, rounded down. For
    // example, base 8 and w 100 give 6 / 3 = 2.
    if (std::has_single_bit(base)) return wordLog2_hash(w) / wordLog2_hash(base);
    uint64_t r = 0;
    // Counts the divisions until w falls below base. For example, base 10 and w 999 give 2.
    for (; w >= base; w /= base) ++r;
    return r;
}

void unexpectedValue() { rts::raise(rts::RtsError::Overflow); }
void raiseDivZero() { rts::raise(rts::RtsError::DivideByZero); }
void raiseUnderflow() { rts::raise(rts::RtsError::Underflow); }
void raiseOverflow() { rts::raise(rts::RtsError::Overflow); }

}  // namespace vux::VUX::Num::Primitives
