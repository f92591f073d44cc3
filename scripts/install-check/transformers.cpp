// A consumer of the installed transformers: a StateT counter over IO.
#include <cstdio>

#include "Control/Monad/Trans/State/Strict.h"
#include "VUX/Internal/IO.h"

using namespace vux;

using namespace VUX::Types;
namespace Base = VUX::Internal::Base;
namespace S = Control::Monad::Trans::State::Strict;

int main() {
    rts::Value io = VUX::Internal::IO::inst_Monad_IO();
    // d is the monad record of StateT over IO, used to sequence the steps below.
    rts::Value d = S::inst_Monad_StateT_Strict(io);
    rts::Value step =
        S::modify(io, rts::fun<1>([](const rts::Value& s) { return I_hash(intOf(rts::force(s)) + 1); }));
    // The nesting gives step >> (step >> get): two increments, then the state read as the result.
    rts::Value m = Base::op_gt_gt(d, step, Base::op_gt_gt(d, step, S::get(io)));
    // Starting from 40 the state goes 40, 41, 42.
    rts::Value result = VUX::Internal::IO::runIO(S::runStateT(m, I_hash(40)));
    // Field 0 of the returned pair is get's result, which equals the final state, 42.
    int64_t n = intOf(rts::force(rts::field(rts::force(result), 0)));
    std::printf("consumer of transformers: state %lld\n", static_cast<long long>(n));
    return n == 42 ? 0 : 1;
}
