// A consumer of the installed exceptions: bracket_ releases when its action raises.
#include <cstdio>

#include "Control/Monad/Catch.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Tuple.h"

using namespace vux;

namespace IO = VUX::Internal::IO;
namespace Ex = VUX::Internal::Exception;
namespace C = Control::Monad::Catch;

int main() {
    // The flag is captured by reference, so it lives in main and is still valid when runIO
    // performs the actions below.
    bool released = false;
    // This action is only built here; its body runs when bracket_ releases.
    rts::Value release = IO::io([&released] {
        released = true;
        return VUX::Tuple::Unit();
    });
    rts::Value raise = C::throwM(C::inst_MonadThrow_IO(), Ex::inst_Exception_ErrorCall(),
                                 Ex::ErrorCall(VUX::Internal::List::fromBytes("failed")));
    // bracket_ takes the acquire action, the release action, then the body; the body here is the
    // action that throws.
    rts::Value act = C::bracket_(C::inst_MonadMask_IO(), IO::returnIO(VUX::Tuple::Unit()), release, raise);
    // Nothing runs until runIO; try_ turns the thrown ErrorCall into a value instead of letting it
    // leave as a C++ exception.
    rts::Value outcome = IO::runIO(C::try_(C::inst_MonadCatch_IO(), Ex::inst_Exception_ErrorCall(), act));
    bool caught = rts::force(outcome)->tag == 0;  // Left
    std::printf("consumer of exceptions: %s, %s\n", caught ? "caught" : "not caught",
                released ? "released" : "kept");
    return caught && released ? 0 : 1;
}
