/*
 * Character-string versions of the directory operations: each path is encoded to native bytes with
 * the file-system encoding, then passed to the matching OsPath byte function.
 */
#include "System/Directory.h"

#include "System/Directory/OsPath.h"
#include "System/OsString.h"

namespace vux::System::Directory {

namespace {
// All four operations go through this, so each sees the same bytes for a given path.
std::string native(const Value& path) { return System::OsString::encodeFSBytes(path); }
}  // namespace

void createDirectoryIfMissing(bool parents, const Value& path) {
    OsPath::createDirectoryIfMissingBytes(parents, native(path));
}
bool doesFileExist(const Value& path) { return OsPath::doesFileExistBytes(native(path)); }
bool doesDirectoryExist(const Value& path) { return OsPath::doesDirectoryExistBytes(native(path)); }
void removeFile(const Value& path) { OsPath::removeFileBytes(native(path)); }

}  // namespace vux::System::Directory
