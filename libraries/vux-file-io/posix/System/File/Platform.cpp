/*
 * Turns a native path and an IOMode into an open binary handle on POSIX, and creates uniquely
 * named temporary files. An open first calls openFlagsFor, which picks the access mode and adjusts
 * one of three static flag records. It then calls openat through withFilePath, retrying on EINTR,
 * and passes the descriptor to fdToHandle_, which closes it if building the handle fails.
 * Temporary files draw names from rand_string, which combines the process id, the shared atomic
 * tempCounter and CPU time; findTempName retries exclusive creation while the name is taken. Every
 * exported function returns an IO action, so flags, modes and paths are only inspected when that
 * action runs.
 */
#include "System/File/Platform.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "Data/Either.h"
#include "System/CPUTime.h"
#include "System/OsPath/Posix.h"
#include "System/OsString.h"
#include "System/Posix/Error.h"
#include "System/Posix/IO.h"
#include "Text/Printf.h"
#include "VUX/Internal/Encoding.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Stack.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

// The VUX_SCC labels in this file (openFile_, openExistingFile_, fdToHandle_, rand_string,
// findTempName) are the cost centres the profiling test expects under this module.
VUX_MODULE("System.File.Platform");

namespace vux::System::File::Platform {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "System.File.Platform");

namespace Posix = System::Posix::IO;
namespace OsString = System::OsString;
namespace Maybe = VUX::Internal::Maybe;
namespace List = VUX::Internal::List;
namespace IOError = VUX::Internal::IOError;
namespace HandleTypes = VUX::Internal::HandleTypes;
using VUX::Internal::IO::io;
using VUX::Internal::IO::runIO;
using VUX::Types::False_closure;
using VUX::Types::True_closure;

namespace {

// Permission bits requested for a newly created file before the process umask applies; with umask
// 022 the tests see 0644.
constexpr uint32_t kCreationMode = 0666;

// Slots referring to the static False and True closures; being constexpr lets the flag records
// below be constinit.
constexpr rts::Slot no() { return rts::ref_slot(False_closure.object()); }
constexpr rts::Slot yes() { return rts::ref_slot(True_closure.object()); }

// Fields in declaration order: append, exclusive, noctty, nonBlock, trunc, nofollow, creat,
// cloexec, directory, sync.
constinit const rts::StaticCon<10> defaultFileFlags_prime_closure{
    Posix::OpenFileFlags_tag, no(), no(), yes(), yes(), no(), no(), rts::ref_slot(Maybe::Nothing_closure.object()),
    no(),                     no(), no()};
// Holds the same values as the default record field for field, which a test checks.
constinit const rts::StaticCon<10> defaultExistingFileFlags_closure{
    Posix::OpenFileFlags_tag, no(), no(), yes(), yes(), no(), no(), rts::ref_slot(Maybe::Nothing_closure.object()),
    no(),                     no(), no()};
// Differs from the default record only in the cloexec field.
constinit const rts::StaticCon<10> closeOnExecFileFlags_closure{
    Posix::OpenFileFlags_tag, no(), no(), yes(), yes(), no(), no(), rts::ref_slot(Maybe::Nothing_closure.object()),
    yes(),                    no(), no()};

// The creat field is a Maybe FileMode: Just mode asks openat for O_CREAT with that mode, while
// Nothing (as in the base records) creates nothing.
Value createWith(uint32_t mode) { return Maybe::Just(Posix::FileMode(mode)); }

// The call-site entries of the errors raised here.
Value callSite(const char* function, int64_t line, int64_t startCol, int64_t endCol) {
    // Builds a one-entry call stack naming the function and its source span (a line with start and
    // end columns) in this module.
    return VUX::Internal::Stack::callStack(
        {{function,
          {VUX_PACKAGE_ID, "System.File.Platform", "libraries/vux-file-io/posix/System/File/Platform", line,
           startCol, line, endCol}}});
}
const Value& openErrorStack() {
    // A function-local static, so the stack is built once, on first use, and shared by every later
    // error.
    static const Value stack = callSite("ioError", 99, 13, 20);
    return stack;
}
const Value& decodeErrorStack() {
    static const Value stack = callSite("error", 123, 45, 50);
    return stack;
}

// All work is inside the returned action and the lambda captures by copy, so a wrong mode or flag
// record is refused only when the action runs, still before openat.
Value openWith(bool existing, Value flags, Value path, Value mode, const char* location) {
    return io([=]() -> Value {
        // For example, WriteMode with existing false yields (WriteOnly, the record plus trunc and
        // creat 0666).
        Value chosen = openFlagsFor(existing, flags, mode);
        const Value& choice = rts::force(chosen);
        const Value& openMode = rts::field(choice, 0);
        const Value& record = rts::field(choice, 1);
        // The path is passed on as raw bytes; withFilePath makes the C string and, per the header,
        // refuses a path holding a NUL as an invalid argument naming the path.
        std::string_view bytes = OsString::view(path);
        int fd = Posix::withFilePath(location, bytes, [&](const char* p) {
            // Retries while openat is interrupted and raises any other failure as an errno error
            // carrying `location` and the path bytes.
            return System::Posix::Error::throwErrnoPathIfMinus1Retry(
                location, bytes, [&] { return Posix::openat_(Maybe::Nothing(), p, openMode, record); });
        });
        // From here on the descriptor belongs to fdToHandle_, which closes it if the handle cannot
        // be made.
        return runIO(fdToHandle_(mode, path, Posix::Fd(fd)));
    });
}

// The record of the temporary-file create loop: exclusive, noctty, nonBlock, creat `mode`.
Value tempFileFlags(uint32_t mode) {
    // Argument order follows the record fields: append False, exclusive True, noctty True,
    // nonBlock True, trunc False, nofollow False, creat Just mode, then cloexec, directory and
    // sync False.
    Value f = False_closure.value(), t = True_closure.value();
    return Posix::OpenFileFlags(f, t, t, t, f, f, createWith(mode), f, f, f);
}

// openat retried on EINTR: the descriptor, or -1 with the failure's errno in `err`.
int openRetrying(const char* path, const Value& openMode, const Value& flags, int& err) {
    // Unlike the retrying throw helper used by openWith, this loop reports failure through `err`,
    // so findTempName can tell EEXIST apart from other errors.
    for (;;) {
        int fd = Posix::openat_(Maybe::Nothing(), path, openMode, flags);
        if (fd != -1) return fd;
        // errno is saved straight after the failed call, before anything else can overwrite it.
        err = errno;
        if (err != EINTR) return -1;
    }
}

}  // namespace

// The three accessors hand out the values of the static records; callers derive adjusted records
// through withFlag.
Value defaultFileFlags_prime() { return defaultFileFlags_prime_closure.value(); }
Value defaultExistingFileFlags() { return defaultExistingFileFlags_closure.value(); }
Value closeOnExecFileFlags() { return closeOnExecFileFlags_closure.value(); }

// Builds the (OpenMode, OpenFileFlags) pair from the record's returned updates; the caller's
// `flags` value is passed in by const reference.
Value openFlagsFor(bool existing, const Value& flags, const Value& mode) {
    using Posix::withFlag;
    Value t = True_closure.value();
    // A value that is not an IOMode is refused here, before openat: it must not open, let alone
    // create, a file.
    switch (rts::force_tag(HandleTypes::IOMode_type, mode)) {
        // ReadMode leaves the record alone and never adds creat, so it never creates a file even
        // when `existing` is false.
        case HandleTypes::ReadMode_tag: return VUX::Tuple::Tuple2(Posix::ReadOnly(), flags);
        case HandleTypes::WriteMode_tag: {
            Value f = withFlag(flags, Posix::trunc, t);
            // With `existing` false, WriteMode, AppendMode and ReadWriteMode all add creat with
            // kCreationMode; with it true only trunc or append is added.
            if (!existing) f = withFlag(f, Posix::creat, createWith(kCreationMode));
            return VUX::Tuple::Tuple2(Posix::WriteOnly(), std::move(f));
        }
        case HandleTypes::AppendMode_tag: {
            Value f = withFlag(flags, Posix::append, t);
            if (!existing) f = withFlag(f, Posix::creat, createWith(kCreationMode));
            return VUX::Tuple::Tuple2(Posix::WriteOnly(), std::move(f));
        }
        // ReadWriteMode falls out of the switch to the shared return, which adds creat unless
        // `existing` is set.
        case HandleTypes::ReadWriteMode_tag: break;
    }
    return VUX::Tuple::Tuple2(Posix::ReadWrite(),
                              existing ? flags : withFlag(flags, Posix::creat, createWith(kCreationMode)));
}

Value openFile_(Value flags, Value path, Value mode) {
    // `location` names the unix-layer error; the OsPath layer re-annotates it with its own
    // operation name.
    VUX_SCC("openFile_");
    return openWith(false, std::move(flags), std::move(path), std::move(mode), "openFile_");
}
Value openExistingFile_(Value flags, Value path, Value mode) {
    // Same path as openFile_ but with `existing` true, so openFlagsFor never adds creat and a
    // missing file is an error.
    VUX_SCC("openExistingFile_");
    return openWith(true, std::move(flags), std::move(path), std::move(mode), "openExistingFile_");
}

// The handle is made in binary mode, with no encoding and no newline translation.
Value fdToHandle_(Value mode, Value path, Value fd) {
    VUX_SCC("fdToHandle_");
    return io([=]() -> Value {
        try {
            // The name is decoded lazily, only when something asks for the handle's name, so an
            // undecodable path does not stop the open.
            Value name = rts::delay([path] { return OsString::decodeFSOrBytes(OsString::view(path)); });
            return runIO(VUX::Internal::Handle::fdToHandle_prime(Posix::fdOf(fd), Maybe::Nothing(), false,
                                                                 std::move(name), mode, true));
        } catch (...) {
            // The descriptor is closed on any exception before it is raised again, so a failed
            // handle construction leaks no descriptor.
            Posix::closeFd(fd);
            throw;
        }
    });
}

// Each entry point pairs openFile_ or openExistingFile_ with the default or the close-on-exec
// record.
Value openFile(Value path, Value mode) { return openFile_(defaultFileFlags_prime(), std::move(path), std::move(mode)); }
Value openFileWithCloseOnExec(Value path, Value mode) {
    return openFile_(closeOnExecFileFlags(), std::move(path), std::move(mode));
}
Value openExistingFile(Value path, Value mode) {
    return openExistingFile_(defaultFileFlags_prime(), std::move(path), std::move(mode));
}
Value openExistingFileWithCloseOnExec(Value path, Value mode) {
    return openExistingFile_(closeOnExecFileFlags(), std::move(path), std::move(mode));
}

// ---------------------------------------------------------------------------------------------
// Temporary files

std::atomic<int64_t>& tempCounter() {
    // A function-local static, so it is zero-initialised once, on first use, and shared by every
    // thread of the process.
    static std::atomic<int64_t> counter{0};
    return counter;
}

// Builds the IO action that produces the random part of a temporary file name.
Value rand_string() {
    VUX_SCC("rand_string");
    return io([] {
        int32_t pid = ::getpid();
        // A relaxed increment is enough because only the uniqueness of each returned number
        // matters, not ordering against other memory; fetch_add returns the value before the
        // increment, so the first name uses 0.
        int64_t n = tempCounter().fetch_add(1, std::memory_order_relaxed);
        Value cpu = runIO(System::CPUTime::getCPUTime());
        // The tick count is computed lazily from the CPU time read when the action runs.
        Value ticks = rts::delay(
            [cpu] { return VUX::Num::Integer::integerQuot(cpu, System::CPUTime::cpuTimePrecision()); });
        namespace Printf = Text::Printf;
        // For example, pid 0x1a2b and counter 3 give "1a2b-3-" followed by the tick count, all in
        // lowercase hex.
        Value text = Printf::printf(List::fromBytes("%x-%x-%x"),
                                    {Printf::argInt32(VUX::Types::I_hash(pid)),
                                     Printf::argInt(VUX::Types::I_hash(n)), Printf::argInteger(ticks)});
        return rts::delay([text] {
            std::string bytes;
            // Hex digits and '-' are all ASCII, so keeping each code point's low byte loses
            // nothing.
            for (uint32_t c : List::codePoints(text)) bytes.push_back(static_cast<char>(c & 0xFF));
            return OsString::fromBytes(bytes);
        });
    });
}

// Builds the IO action that keeps creating temporary files under new names until one name is free.
Value findTempName(Value nameAndExtension, Value location, Value dir, uint32_t mode) {
    VUX_SCC("findTempName");
    return io([=]() -> Value {
        // The flag record is built once and reused on every attempt.
        Value flags = tempFileFlags(mode);
        // The name parts are forced as a pair before any name is drawn, so a wrong value consumes
        // no counter step and creates nothing.
        const Value& parts = rts::force_as(VUX::Tuple::Tuple2_type, nameAndExtension);
        for (;;) {
            Value generated = runIO(rand_string());
            // The random text goes between the two parts; a template split into ("report.tar",
            // ".gz") gives report.tar<rand>.gz.
            std::string name = OsString::toStdString(rts::field(parts, 0)) + OsString::toStdString(generated) +
                               OsString::toStdString(rts::field(parts, 1));
            Value path = System::OsPath::Posix::combine(dir, OsString::fromBytes(name));
            int err = 0;
            int fd = Posix::withFilePath("findTempName", OsString::view(path), [&](const char* p) {
                return openRetrying(p, Posix::ReadWrite(), flags, err);
            });
            // On success the path and a ReadWriteMode handle that owns the descriptor are returned
            // together.
            if (fd >= 0)
                return VUX::Tuple::Tuple2(path,
                                          runIO(fdToHandle_(HandleTypes::ReadWriteMode(), path, Posix::Fd(fd))));
            // Only EEXIST means the name was taken; the loop then draws a fresh name.
            if (err == EEXIST) continue;
            // runIO of ioError raises, so the loop ends here; the error carries `location`, the
            // errno and the directory, decoded leniently.
            runIO(IOError::ioError(
                IOError::errnoToIOError(location, err, Maybe::Nothing(), Maybe::Just(lenientDecode(dir))),
                openErrorStack()));
        }
    });
}

// Decoding happens lazily, when the error text is demanded.
Value lenientDecode(Value os) {
    return rts::delay([os]() -> Value {
        // Encodings are tried in order and the first Right wins, so UTF-8 takes precedence over
        // Latin-1.
        for (const Value& encoding : {VUX::Internal::Encoding::utf8(), VUX::Internal::Encoding::latin1_checked()}) {
            Value result = OsString::decodeWith(encoding, os);
            const Value& decoded = rts::force(result);
            if (decoded->tag == Data::Either::Right_tag) return rts::field(decoded, 0);
        }
        // Reached only if both decodings return Left; the error carries this module's static call
        // stack.
        VUX::Internal::Err::error(List::fromBytes("lenientDecode: failed to decode"), decodeErrorStack());
    });
}

}  // namespace vux::System::File::Platform
