/*
 * Forwards each operation over platform paths to the operation of the same name in
 * System/File/OsPath/Internal, moving every argument through unchanged and returning the worker's
 * IO action as it is. Nothing here runs I/O itself; each function only builds an action. So
 * errors, their locations and their call stacks all come from the worker: the tests expect
 * PlatformPath::openFile, readFile and withFile to fail with exactly the text of the OsPath forms,
 * call-stack position included. The module registers with the profiler but marks no cost centres
 * of its own.
 */
#include "System/File/PlatformPath/Internal.h"

#include "System/File/OsPath/Internal.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

// Registration only; the profiling test expects this module among the five it finds.
VUX_MODULE("System.File.PlatformPath.Internal");

namespace vux::System::File::PlatformPath::Internal {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "System.File.PlatformPath.Internal");

namespace Worker = System::File::OsPath::Internal;

// The by-value parameters are moved on, never used again here, so forwarding costs no extra copy
// of the path or mode.
Value openFile(Value path, Value mode) { return Worker::openFile(std::move(path), std::move(mode)); }
Value openBinaryFile(Value path, Value mode) {
    return Worker::openBinaryFile(std::move(path), std::move(mode));
}
Value openExistingFile(Value path, Value mode) {
    return Worker::openExistingFile(std::move(path), std::move(mode));
}
Value openFileWithCloseOnExec(Value path, Value mode) {
    return Worker::openFileWithCloseOnExec(std::move(path), std::move(mode));
}
Value openExistingFileWithCloseOnExec(Value path, Value mode) {
    return Worker::openExistingFileWithCloseOnExec(std::move(path), std::move(mode));
}
Value withFile(Value path, Value mode, Value act) {
    return Worker::withFile(std::move(path), std::move(mode), std::move(act));
}
Value withBinaryFile(Value path, Value mode, Value act) {
    return Worker::withBinaryFile(std::move(path), std::move(mode), std::move(act));
}
Value withFile_prime(Value path, Value mode, Value act) {
    return Worker::withFile_prime(std::move(path), std::move(mode), std::move(act));
}
Value withBinaryFile_prime(Value path, Value mode, Value act) {
    return Worker::withBinaryFile_prime(std::move(path), std::move(mode), std::move(act));
}
Value readFile(Value path) { return Worker::readFile(std::move(path)); }
Value readFile_prime(Value path) { return Worker::readFile_prime(std::move(path)); }
Value writeFile(Value path, Value bytes) { return Worker::writeFile(std::move(path), std::move(bytes)); }
Value writeFile_prime(Value path, Value bytes) {
    return Worker::writeFile_prime(std::move(path), std::move(bytes));
}
Value appendFile(Value path, Value bytes) { return Worker::appendFile(std::move(path), std::move(bytes)); }
Value appendFile_prime(Value path, Value bytes) {
    return Worker::appendFile_prime(std::move(path), std::move(bytes));
}
// The general opener the others build on; the three flags and closeFinally are passed through
// untouched, so their meaning is wholly the worker's.
Value withOpenFile_prime(Value path, Value mode, bool binary, bool existing, bool cloexec, Value action,
                         bool closeFinally) {
    return Worker::withOpenFile_prime(std::move(path), std::move(mode), binary, existing, cloexec,
                                      std::move(action), closeFinally);
}
// Tests show the worker annotating only I/O errors of the wrapped action with location and path;
// any other exception passes through with its text unchanged.
Value augmentError(Value location, Value path, Value action) {
    return Worker::augmentError(std::move(location), std::move(path), std::move(action));
}
// Tests show the result keeps the error's kind, description and errno while taking the new
// location and path.
Value addFilePathToIOError(Value location, Value path, Value e) {
    return Worker::addFilePathToIOError(std::move(location), std::move(path), std::move(e));
}

}  // namespace vux::System::File::PlatformPath::Internal
