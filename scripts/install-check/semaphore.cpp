// A consumer of the installed vux-semaphore: a named semaphore created, posted, waited on and
// removed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "System/Semaphore.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Types.h"

using namespace vux;

namespace S = System::Semaphore;
using VUX::Internal::IO::runIO;

int main() {
    // The process identifier makes the name unique, so two runs at once do not share one
    // semaphore.
    std::string name = "/vux-consumer-" + std::to_string(getpid());
    // The semaphore starts at 0.
    rts::Value s = runIO(S::createSemaphore(VUX::Internal::List::fromBytes(name), VUX::Types::I_hash(0)));
    runIO(S::destroySemaphore(s));
    // Releasing by 2 raises the count from 0 to 2, so the wait below returns at once.
    runIO(S::releaseSemaphore(s, VUX::Types::I_hash(2)));
    runIO(S::waitOnSemaphore(s));
    // After one wait the count is 2 - 1 = 1, which is what the exit status checks.
    int64_t left = VUX::Types::intOf(rts::force(runIO(S::getSemaphoreValue(s))));
    std::printf("consumer of vux-semaphore: %lld left\n", static_cast<long long>(left));
    return left == 1 ? 0 : 1;
}
