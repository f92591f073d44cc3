// A consumer of the installed vux-caps: a state lifted through an environment over StateT over IO.
#include <cstdio>

#include "Control/Monad/State/Class.h"
#include "VUX/Internal/IO.h"

using namespace vux;

using namespace VUX::Types;
namespace Base = VUX::Internal::Base;
namespace S = Control::Monad::State::Class;

int main() {
    // The dictionary stacks an environment over a strict StateT over IO, and the state operations
    // are lifted through the environment layer.
    rts::Value d =
        S::inst_MonadState_ReaderT(S::inst_MonadState_StateT_Strict(VUX::Internal::IO::inst_Monad_IO()));
    // modify' adds 2 to the state, and then get returns it.
    rts::Value m = Base::op_gt_gt(
        S::MonadState_Monad(d),
        S::modify_prime(d, rts::fun<1>([](const rts::Value& s) { return I_hash(intOf(rts::force(s)) + 2); })),
        S::get(d));
    // The action takes the environment 0 first and then the initial state 40. Field 0 of the IO
    // result is get's value, 40 + 2 = 42.
    rts::Value result = VUX::Internal::IO::runIO(rts::apply(rts::apply(m, I_hash(0)), I_hash(40)));
    int64_t n = intOf(rts::force(rts::field(rts::force(result), 0)));
    std::printf("consumer of vux-caps: state %lld\n", static_cast<long long>(n));
    return n == 42 ? 0 : 1;
}
