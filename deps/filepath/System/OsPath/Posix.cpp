/*
 * Gives the POSIX path rules their byte codec, copying a native path out as bytes and wrapping
 * bytes back, and instantiates those rules here.
 */
#include "System/OsPath/Posix.h"

#include "System/OsString.h"

namespace vux::System::OsPath::Posix {

std::string ByteCodec::units(const Value& path) { return std::string(System::OsString::view(path)); }
Value ByteCodec::value(std::string_view bytes) { return System::OsString::fromBytes(bytes); }

}  // namespace vux::System::OsPath::Posix

template struct vux::System::FilePath::Rules::PathOps<vux::System::OsPath::Posix::ByteCodec>;
