// Mistakes that must not compile, one per value of MISUSE; MISUSE=0 is the correct use of the
// same code, which must compile, so that a failure can only come from the mistake.
#include "rts/rts.h"

using namespace vux;

rts::Value make_pair() { return rts::con(1, rts::con_word(0, 1), rts::con_word(0, 2)); }

int main() {
    const rts::Value kept = make_pair();
    const rts::Value& first = rts::field(rts::force(kept), 0);
#if MISUSE == 1
    // The field would outlive the temporary pair that holds it.
    const rts::Value& dangling = rts::field(rts::force(make_pair()), 1);
    (void)dangling;
#endif
    return static_cast<int>(rts::word(rts::force(first), 0)) - 1;
}
