/*
 * Builds characters from code points and raises the range error for any value outside 0 to
 * 0x10FFFF.
 */
#include "VUX/Internal/Char.h"

#include "VUX/Internal/Err.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Show.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Char {

rts::Value chr(int64_t i) {
    // Casting to unsigned turns negative values huge (-1 becomes 2^64-1), so this single
    // comparison rejects both out-of-range sides.
    if (static_cast<uint64_t>(i) > 0x10FFFF) chrError(i);
    return Types::C_hash(static_cast<uint32_t>(i));
}

void chrError(int64_t i) {
    Err::errorWithoutStackTrace(
        List::prependBytes("Prelude.chr: bad argument: ", Show::showSignedInt(9, i, Types::Nil())));
}

}  // namespace vux::VUX::Internal::Char
