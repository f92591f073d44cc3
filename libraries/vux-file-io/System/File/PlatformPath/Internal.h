// The operations of System/File/OsPath/Internal.h over the platform's own path type (`PosixPath`,
// the same bytes): each forwards to its namesake with the path unchanged, so behaviour, error
// locations and call stacks are the same. No temporary files or finalizer building blocks here.
#pragma once

#include <cstdint>

#include "rts/rts.h"

namespace vux::System::File::PlatformPath::Internal {

using rts::Value;

[[nodiscard]] Value openFile(Value path, Value mode);
[[nodiscard]] Value openBinaryFile(Value path, Value mode);
[[nodiscard]] Value openExistingFile(Value path, Value mode);
[[nodiscard]] Value openFileWithCloseOnExec(Value path, Value mode);
[[nodiscard]] Value openExistingFileWithCloseOnExec(Value path, Value mode);
[[nodiscard]] Value withFile(Value path, Value mode, Value act);
[[nodiscard]] Value withBinaryFile(Value path, Value mode, Value act);
[[nodiscard]] Value withFile_prime(Value path, Value mode, Value act);
[[nodiscard]] Value withBinaryFile_prime(Value path, Value mode, Value act);
[[nodiscard]] Value readFile(Value path);
[[nodiscard]] Value readFile_prime(Value path);
[[nodiscard]] Value writeFile(Value path, Value lazyBytes);
[[nodiscard]] Value writeFile_prime(Value path, Value bytes);
[[nodiscard]] Value appendFile(Value path, Value lazyBytes);
[[nodiscard]] Value appendFile_prime(Value path, Value bytes);
[[nodiscard]] Value withOpenFile_prime(Value path, Value mode, bool binary, bool existing, bool cloexec,
                                       Value action, bool closeFinally);
[[nodiscard]] Value augmentError(Value location, Value path, Value action);
[[nodiscard]] Value addFilePathToIOError(Value location, Value path, Value e);

}  // namespace vux::System::File::PlatformPath::Internal
