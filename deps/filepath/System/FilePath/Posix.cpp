/*
 * Converts FilePath character lists to and from code point strings for the shared path rules,
 * which are instantiated once here for this codec.
 */
#include "System/FilePath/Posix.h"

#include "System/OsString.h"

namespace vux::System::FilePath::Posix {

std::u32string CharCodec::units(const Value& chars) { return System::OsString::codePoints(chars); }
Value CharCodec::value(std::u32string_view points) { return System::OsString::fromCodePoints(points); }

}  // namespace vux::System::FilePath::Posix

template struct vux::System::FilePath::Rules::PathOps<vux::System::FilePath::Posix::CharCodec>;
