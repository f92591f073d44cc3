/*
 * Turns an operation name, an errno value and an optional path into an I/O error value and raises
 * it.
 */
#include "System/Posix/Error.h"

#include "System/OsString.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"

namespace vux::System::Posix::Error {

void throwErrnoPath(std::string_view location, std::string_view path, int err) {
    using namespace VUX::Internal;
    using rts::Value;
    // An empty path gives Nothing as the file name, so no path appears in the error.
    Value file = path.empty() ? Maybe::Nothing() : Maybe::Just(System::OsString::decodeFSOrBytes(path));
    IOError::throwIOError(
        IOError::errnoToIOError(List::fromBytes(location), err, Maybe::Nothing(), std::move(file)));
}

}  // namespace vux::System::Posix::Error
