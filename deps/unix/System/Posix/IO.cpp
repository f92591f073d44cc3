/*
 * Opens and closes file descriptors. openBits turns an OpenMode and an OpenFileFlags record into
 * an open(2) flag word and a creation mode. openat_ makes the raw call, against the given
 * directory descriptor or the current directory. openatBytes adds the NUL check, the C-string copy
 * and the EINTR retry. openat and openFd box the result as an Fd.
 */
#include "System/Posix/IO.h"

#include <fcntl.h>
#include <unistd.h>

#include "System/OsString.h"
#include "System/Posix/Error.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Types.h"

namespace vux::System::Posix::IO {

namespace {
// Shared nullary values: OpenMode_closure_tbl indexes them by tag, so their order must match
// ReadOnly_tag, WriteOnly_tag and ReadWrite_tag (0, 1, 2).
constinit const rts::StaticNullary ReadOnly_closure{ReadOnly_tag};
constinit const rts::StaticNullary WriteOnly_closure{WriteOnly_tag};
constinit const rts::StaticNullary ReadWrite_closure{ReadWrite_tag};

// Evaluates the selected field as a Bool and compares its tag with True.
bool flag(const Value& flags, OpenFileFlagsField f) {
    return rts::force_tag(VUX::Types::Bool_type, flagsField(flags, f)) == VUX::Types::True_tag;
}
}  // namespace

rts::Object* const OpenMode_closure_tbl[3] = {ReadOnly_closure.object(), WriteOnly_closure.object(),
                                              ReadWrite_closure.object()};

Value OpenFileFlags(Value append, Value exclusive, Value noctty, Value nonBlock, Value trunc, Value nofollow,
                    Value creat, Value cloexec, Value directory, Value sync) {
    return rts::con(OpenFileFlags_tag, std::move(append), std::move(exclusive), std::move(noctty),
                    std::move(nonBlock), std::move(trunc), std::move(nofollow), std::move(creat),
                    std::move(cloexec), std::move(directory), std::move(sync));
}

// Builds a new record from the forced record's fields with slot f replaced. The count 10 must
// match the arity in OpenFileFlags_type.
Value withFlag(const Value& flags, OpenFileFlagsField f, Value v) {
    const Value& r = rts::force_as(OpenFileFlags_type, flags);
    Value fs[10];
    for (size_t i = 0; i < 10; ++i) fs[i] = rts::field(r, i);
    fs[f] = std::move(v);
    return OpenFileFlags(fs[0], fs[1], fs[2], fs[3], fs[4], fs[5], fs[6], fs[7], fs[8], fs[9]);
}

// Slots follow OpenFileFlagsField order: slot 6 (creat) holds Nothing, and every other slot holds
// False.
constinit const rts::StaticCon<10> defaultFileFlags_closure{
    OpenFileFlags_tag,
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Internal::Maybe::Nothing_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object()),
    rts::ref_slot(VUX::Types::False_closure.object())};

OpenBits openBits(const Value& openMode, const Value& flags) {
    // Indexed by the OpenMode tag, so ReadWrite (tag 2) gives O_RDWR.
    static constexpr int kAccess[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    // creat is not in this table because it holds a Maybe FileMode rather than a Bool; it is
    // handled after the loop.
    static constexpr std::pair<OpenFileFlagsField, int> kBits[] = {
        {append, O_APPEND},     {exclusive, O_EXCL},      {noctty, O_NOCTTY},
        {nonBlock, O_NONBLOCK}, {trunc, O_TRUNC},         {nofollow, O_NOFOLLOW},
        {cloexec, O_CLOEXEC},   {directory, O_DIRECTORY}, {sync, O_SYNC}};
    // The mode starts at 0 and stays 0 unless creat is Just.
    OpenBits bits{kAccess[rts::force_tag(OpenMode_type, openMode)], 0};
    for (auto [field, bit] : kBits)
        if (flag(flags, field)) bits.flags |= bit;
    const Value& creatMode = VUX::Internal::Maybe::forceMaybe(flagsField(flags, creat));
    // For example, WriteOnly with trunc True and creat Just 0644 gives O_WRONLY|O_TRUNC|O_CREAT
    // and mode 0644.
    if (creatMode->tag == VUX::Internal::Maybe::Just_tag) {
        bits.flags |= O_CREAT;
        bits.mode = fileModeOf(rts::field(creatMode, 0));
    }
    return bits;
}

void checkPath(std::string_view location, std::string_view path) {
    // A NUL inside the path would end the C string early, so the path is refused with EINVAL
    // before any system call.
    if (path.find('\0') != std::string_view::npos) Error::throwErrnoPath(location, path, EINVAL);
}

int openat_(const Value& dirFd, const char* path, const Value& openMode, const Value& flags) {
    const Value& dir = VUX::Internal::Maybe::forceMaybe(dirFd);
    // Nothing selects AT_FDCWD, so a relative path resolves as it would with plain open.
    int at = dir->tag == VUX::Internal::Maybe::Just_tag ? fdOf(rts::field(dir, 0)) : AT_FDCWD;
    OpenBits bits = openBits(openMode, flags);
    // The mode is always passed; the system reads it only when O_CREAT is set.
    return ::openat(at, path, bits.flags, static_cast<mode_t>(bits.mode));
}

int32_t openatBytes(const Value& dirFd, std::string_view path, const Value& openMode, const Value& flags) {
    // The path is checked and copied once; every EINTR retry inside reuses the same NUL-terminated
    // copy.
    return withFilePath("openAt", path, [&](const char* p) {
        return Error::throwErrnoPathIfMinus1Retry("openAt", path,
                                                  [&] { return openat_(dirFd, p, openMode, flags); });
    });
}

Value openat(const Value& dirFd, const Value& path, const Value& openMode, const Value& flags) {
    return Fd(openatBytes(dirFd, System::OsString::view(path), openMode, flags));
}

Value openFd(const Value& path, const Value& openMode, const Value& flags) {
    return openat(VUX::Internal::Maybe::Nothing(), path, openMode, flags);
}

void closeFd(const Value& fd) {
    // EINTR counts as success, because the descriptor is already released when close returns.
    if (::close(fdOf(fd)) == -1 && errno != EINTR) Error::throwErrno("closeFd", errno);
}

}  // namespace vux::System::Posix::IO
