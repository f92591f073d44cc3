// Opening files by native path on real files in a temporary directory: the flags of each mode,
// openers and brackets in each masking state, annotated errors, closing on every exit, finalizers,
// temporary files and descriptor counts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Data/ByteString.h"
#include "Data/ByteString/Lazy.h"
#include "Data/Either.h"
#include "FileIOTesting.h"
#include "System/File/OsPath.h"
#include "System/File/Platform.h"
#include "System/File/PlatformPath.h"
#include "System/Posix/IO.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/Mask.h"
#include "rts/Profiling.h"
#include "rts/Weak.h"

using namespace vux;

using namespace file_io_testing;
using namespace VUX::Internal::HandleTypes;
namespace OsPath = System::File::OsPath::Internal;
namespace PlatformPath = System::File::PlatformPath::Internal;
namespace Platform = System::File::Platform;
namespace Posix = System::Posix::IO;
namespace Handle = VUX::Internal::Handle;
namespace IOError = VUX::Internal::IOError;
namespace Exception = VUX::Internal::Exception;
namespace BS = Data::ByteString;
namespace LBS = Data::ByteString::Lazy;
using vux::testing::str;
using vux::testing::to_string;

namespace {

// The temporary ofstream is flushed and closed at the end of the statement, so the file is
// complete before the next line reads or opens it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
// Also true for a directory; the tests use it only on plain file names.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
// A closed handle reports descriptor -1; every bracket test relies on this to tell whether the
// handle was closed.
bool isClosed(const Value& h) { return Handle::handleFd(h) == -1; }

// Each test gets a fresh temporary directory, and at(name) gives the native path of an entry
// inside it.
class FileIO : public ::testing::Test {
  protected:
    vux::testing::TempDirectory dir;
    Value at(const std::string& name) { return osp(dir / name); }
    // An action of one argument from a C++ body run on the handle.
    static Value act(std::function<Value(const Value&)> body) {
        // The body runs only when the bracket runs the returned action, and so it runs in whatever
        // masking state the bracket gives it.
        return rts::fun<1>(
            [body](const Value& h) { return VUX::Internal::IO::io([body, h] { return body(h); }); });
    }
};

// ---------------------------------------------------------------------------------------------
// Flags

struct ModeCase {
    // An IOMode constructor tag, turned into a value with IOMode(mode).
    uint8_t mode;
    // The expected O_ACCMODE part of the open flags.
    int access;
    int openFileExtra;      // what openFile_ adds with the default record
    int openExistingExtra;  // what openExistingFile_ adds
};
// Every base record sets noctty and nonBlock, so these bits appear in every expected value.
constexpr int kBase = O_NOCTTY | O_NONBLOCK;
// For example, the WriteMode row expects O_WRONLY | O_NOCTTY | O_NONBLOCK | O_TRUNC | O_CREAT from
// openFile_, and no O_CREAT from openExistingFile_.
const ModeCase kModes[] = {
    {ReadMode_tag, O_RDONLY, 0, 0},
    {WriteMode_tag, O_WRONLY, O_TRUNC | O_CREAT, O_TRUNC},
    {AppendMode_tag, O_WRONLY, O_APPEND | O_CREAT, O_APPEND},
    {ReadWriteMode_tag, O_RDWR, O_CREAT, 0},
};

// Checks all 16 combinations of mode, existing-only and close-on-exec directly on openFlagsFor,
// without opening anything.
TEST_F(FileIO, EachModeChoosesTheFlagsOfItsRow) {
    for (const ModeCase& c : kModes) {
        for (bool existing : {false, true}) {
            for (bool cloexec : {false, true}) {
                Value base = cloexec ? Platform::closeOnExecFileFlags() : Platform::defaultFileFlags_prime();
                // openFlagsFor returns an unevaluated pair; it is forced so its fields can be
                // read.
                Value choice = rts::force(Platform::openFlagsFor(existing, base, IOMode(c.mode)));
                Posix::OpenBits bits = Posix::openBits(rts::field(choice, 0), rts::field(choice, 1));
                int expected = c.access | kBase | (existing ? c.openExistingExtra : c.openFileExtra) |
                               (cloexec ? O_CLOEXEC : 0);
                SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " existing " << existing);
                EXPECT_EQ(bits.flags, expected);
                // A creation mode is expected only when O_CREAT is set, and then it is always
                // 0666.
                EXPECT_EQ(bits.mode, (expected & O_CREAT) ? 0666u : 0u);
            }
        }
    }
}

// Checks the flags on real descriptors; F_GETFL does not report O_CREAT or O_TRUNC, so truncation
// is checked by file size instead.
TEST_F(FileIO, DescriptorsCarryTheFlagsReadBackWithFcntl) {
    for (const ModeCase& c : kModes) {
        for (bool cloexec : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " cloexec " << cloexec);
            std::string path = dir / ("f" + std::to_string(c.mode));
            writeBytes(path, "old");
            Value h = run(cloexec ? Platform::openExistingFileWithCloseOnExec(osp(path), IOMode(c.mode))
                                  : Platform::openExistingFile(osp(path), IOMode(c.mode)));
            int fd = Handle::handleFd(h);
            // Of the open flags, the access mode, O_APPEND and O_NONBLOCK can be read back here.
            int fl = ::fcntl(fd, F_GETFL);
            EXPECT_EQ(fl & O_ACCMODE, c.access);
            EXPECT_EQ(fl & (O_APPEND | O_NONBLOCK), (c.openExistingExtra & O_APPEND) | O_NONBLOCK);
            // Close-on-exec is a descriptor flag, read with F_GETFD rather than F_GETFL.
            EXPECT_EQ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0, cloexec);
            EXPECT_EQ(readBytes(path).size(),
                      c.mode == WriteMode_tag ? 0u : 3u);  // O_TRUNC only in WriteMode
            run(Handle::hClose(h));
            // openFile_ creates a missing file (0666 less the mask) except in ReadMode; the
            // existing-only form never does.
            std::string missing = dir / ("m" + std::to_string(c.mode));
            EXPECT_TRUE(
                raisedIOError([&] { run(Platform::openExistingFile(osp(missing), IOMode(c.mode))); }));
            EXPECT_FALSE(exists(missing));
            if (c.mode == ReadMode_tag) {
                EXPECT_TRUE(raisedIOError([&] { run(Platform::openFile(osp(missing), IOMode(c.mode))); }));
                EXPECT_FALSE(exists(missing));
            } else {
                // The umask is fixed at 022 so the created file must show 0666 & ~022 = 0644.
                mode_t mask = ::umask(022);
                run(Handle::hClose(run(Platform::openFile(osp(missing), IOMode(c.mode)))));
                ::umask(mask);
                struct stat st {};
                ASSERT_EQ(::stat(missing.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0644u);
                ::unlink(missing.c_str());
            }
        }
    }
    // The two default records are the same record.
    for (size_t f = 0; f < 10; ++f)
        EXPECT_EQ(
            rts::force(vux::testing::field_of(rts::force(Platform::defaultExistingFileFlags()), f))->tag,
            rts::force(vux::testing::field_of(rts::force(Platform::defaultFileFlags_prime()), f))->tag);
}

// The close-on-exec form of openFile, at the open layer and over native paths: the descriptor is
// closed on exec and opened for the mode's access, and a missing file is created except in ReadMode.
TEST_F(FileIO, OpenFileWithCloseOnExecMarksTheDescriptorAndCreates) {
    using Opener = Value (*)(Value, Value);
    // The same check runs at the platform layer and through the OsPath layer, which must keep the
    // flags.
    const std::pair<const char*, Opener> openers[] = {{"platform", &Platform::openFileWithCloseOnExec},
                                                      {"ospath", &OsPath::openFileWithCloseOnExec}};
    for (const auto& [layer, opener] : openers) {
        const Opener open = opener;  // a lambda below captures it, which a structured binding cannot be
        for (const ModeCase& c : kModes) {
            SCOPED_TRACE(::testing::Message() << layer << " mode " << int(c.mode));
            std::string path = dir / (std::string(layer) + std::to_string(c.mode));
            // In ReadMode the open must first fail on the missing file without creating it; the
            // file is then written so the second open can succeed.
            if (c.mode == ReadMode_tag) {
                EXPECT_TRUE(raisedIOError([&] { run(open(osp(path), IOMode(c.mode))); }));
                EXPECT_FALSE(exists(path));
                writeBytes(path, "old");
            }
            Value h = run(open(osp(path), IOMode(c.mode)));
            int fd = Handle::handleFd(h);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, c.access);
            run(Handle::hClose(h));
            // For the other modes the open itself created the file.
            EXPECT_TRUE(exists(path));
        }
    }
}

TEST_F(FileIO, HandlesAreBinaryAndAppendWritesAtTheEnd) {
    writeBytes(dir / "a", "12");
    Value h = run(OsPath::openFile(at("a"), AppendMode()));
    // Nothing as the encoding means the handle is binary.
    EXPECT_TRUE(VUX::Internal::Maybe::isNothing(rts::force(run(Handle::hGetEncoding(h)))));
    run(Handle::hPutStr(h, str("\xe9\n")));  // one byte per character, no translation
    run(Handle::hClose(h));
    // The bytes land after the existing "12", and the newline is written untranslated.
    EXPECT_EQ(readBytes(dir / "a"), "12\xe9\n");
}

// ---------------------------------------------------------------------------------------------
// Masking

const rts::MaskingState kStates[] = {rts::MaskingState::Unmasked, rts::MaskingState::MaskedInterruptible,
                                     rts::MaskingState::MaskedUninterruptible};

// Every opener and bracket is run under each of the three masking states.
TEST_F(FileIO, OpenersAndBracketsInEachMaskingState) {
    writeBytes(dir / "m", "data");
    for (rts::MaskingState state : kStates) {
        SCOPED_TRACE(int(state));
        // Runs the body with the process in the given state, so the opener and brackets see that
        // state on entry.
        rts::with_masking_state(state, [&] {
            Value h = run(OsPath::openFile(at("m"), ReadMode()));
            // Opening must leave the caller's masking state unchanged.
            EXPECT_EQ(rts::masking_state(), state);
            run(Handle::hClose(h));
            // The action runs in the caller's state; the bracket leaves the state as it found it.
            for (Value (*bracket)(Value, Value, Value) :
                 {&OsPath::withFile, &OsPath::withBinaryFile, &OsPath::withFile_prime,
                  &OsPath::withBinaryFile_prime}) {
                // Filled in by the action, so the state is checked from inside the bracket.
                rts::MaskingState seen{};
                Value kept;
                run(bracket(at("m"), ReadMode(), act([&](const Value& g) {
                                seen = rts::masking_state();
                                kept = g;
                                return VUX::Tuple::Unit();
                            })));
                EXPECT_EQ(seen, state);
                EXPECT_EQ(rts::masking_state(), state);
                // Only withFile and withBinaryFile close the handle when the action returns; the
                // primed forms hand it back open, so it is closed here to avoid leaking it.
                bool closesFinally = bracket == &OsPath::withFile || bracket == &OsPath::withBinaryFile;
                EXPECT_EQ(isClosed(kept), closesFinally);
                if (!closesFinally) run(Handle::hClose(kept));
            }
            return 0;
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Errors

std::string annotated(const std::string& path, const std::string& location, const std::string& what,
                      int line = 232, int col = 46) {
    // The expected display text: path, location and description, then the single call-stack entry
    // for the ioError site in OsPath.Internal; the defaults are the site of open errors, and
    // bracket tests pass their own position.
    return path + ": " + location + ": " + what +
           "\nCallStack (from HasCallStack):\n  ioError, called at "
           "libraries/vux-file-io/System/File/OsPath/Internal:" +
           std::to_string(line) + ":" + std::to_string(col) +
           " in vux-file-io-0.1.5-e05b:System.File.OsPath.Internal";
}
// The description the tests expect for ENOENT.
const std::string kNoSuchFile = "does not exist (No such file or directory)";

// Each case pairs an operation with the location its annotation must name; readFile is annotated
// as "withFile'" and readFile' as "withFile".
TEST_F(FileIO, OpenErrorsNameTheOperationAndThePath) {
    std::string missing = dir / "missing";
    struct Case {
        std::string location;
        std::function<Value()> action;
    };
    Value none = osp(missing);
    const std::vector<Case> cases = {
        {"openFile", [&] { return OsPath::openFile(none, ReadMode()); }},
        {"openBinaryFile", [&] { return OsPath::openBinaryFile(none, ReadMode()); }},
        {"openExistingFile", [&] { return OsPath::openExistingFile(none, WriteMode()); }},
        {"openFileWithCloseOnExec", [&] { return OsPath::openFileWithCloseOnExec(none, ReadMode()); }},
        {"openExistingFileWithCloseOnExec",
         [&] { return OsPath::openExistingFileWithCloseOnExec(none, ReadWriteMode()); }},
        {"withFile'", [&] { return OsPath::readFile(none); }},
        {"withFile", [&] { return OsPath::readFile_prime(none); }},
        {"openFile", [&] { return PlatformPath::openFile(none, ReadMode()); }},
        {"withFile'", [&] { return PlatformPath::readFile(none); }},
    };
    for (const Case& c : cases) {
        // The PlatformPath cases must give exactly the same text as their OsPath counterparts.
        EXPECT_EQ(raisedText([&] { run(c.action()); }), annotated(missing, c.location, kNoSuchFile));
        EXPECT_FALSE(exists(missing));
    }
    // The writers fail on a missing directory, each with withFile's name.
    std::string deep = dir / "no/such";
    // Strict writers are given a strict ByteString, and the lazy writers below a lazy one; all
    // four report withFile as the location.
    for (auto write : {&OsPath::writeFile_prime, &OsPath::appendFile_prime})
        EXPECT_EQ(raisedText([&] { run(write(osp(deep), BS::fromBytes("x"))); }),
                  annotated(deep, "withFile", kNoSuchFile));
    for (auto write : {&OsPath::writeFile, &OsPath::appendFile})
        EXPECT_EQ(raisedText([&] { run(write(osp(deep), LBS::fromBytes("x"))); }),
                  annotated(deep, "withFile", kNoSuchFile));
    // A directory opened as a file: the handle layer refuses it, and the annotation names the path.
    Value refused = raisedIOError([&] { run(OsPath::openFile(osp(dir.path()), ReadMode())); });
    // Opening a directory does open a descriptor; the error comes from the handle layer and is
    // then annotated with openFile and the path.
    ASSERT_TRUE(refused);
    EXPECT_EQ(to_string(IOError::ioeGetLocation(refused)), "openFile");
    EXPECT_EQ(to_string(vux::testing::field_of(rts::force(IOError::ioeGetFileName(refused)), 0)), dir.path());
}

// A path containing a NUL must be refused before any file is made from its prefix.
TEST_F(FileIO, APathHoldingNulIsAnInvalidArgumentNamingIt) {
    std::string withNul = (dir / "a") + std::string(1, '\0') + "b";
    for (Value (*open)(Value, Value) : {&OsPath::openFile, &OsPath::openExistingFile}) {
        Value e = raisedIOError([&] { run(open(osp(withNul), WriteMode())); });
        ASSERT_TRUE(e);
        EXPECT_EQ(IOError::ioErrorKind(e), IOError::InvalidArgument_tag);
        // The name in the error keeps every byte, the NUL and the bytes after it included: one
        // code point per byte of the path.
        EXPECT_EQ(vux::testing::code_points(vux::testing::field_of(rts::force(IOError::ioeGetFileName(e)), 0))
                      .size(),
                  withNul.size());
    }
    // Nothing was created at the part of the path before the NUL.
    EXPECT_FALSE(exists(dir / "a"));
}

TEST_F(FileIO, AnnotationKeepsTheKindDescriptionAndErrno) {
    // An EACCES error with location "inner" and file name "other", which the annotation replaces.
    Value e = IOError::errnoToIOError(str("inner"), EACCES, VUX::Internal::Maybe::Nothing(),
                                      VUX::Internal::Maybe::Just(str("other")));
    // The path ends in a byte that is not valid UTF-8, to check how such a byte is shown and how
    // it is stored.
    Value a = OsPath::addFilePathToIOError(str("op"), osp("p\xff"), e);
    EXPECT_EQ(to_string(VUX::Internal::Show::show(IOError::inst_Show_IOException(), a)),
              "p\xef\xbf\xbd: op: permission denied (Permission denied)");
    // The byte that is not UTF-8 stays recoverable in the file name (the file-system escape).
    EXPECT_EQ(vux::testing::code_points(vux::testing::field_of(rts::force(IOError::ioeGetFileName(a)), 0)),
              (std::vector<uint32_t>{'p', 0xDCFF}));
    // The annotated error keeps the original errno.
    EXPECT_EQ(IOError::ioeGetErrno(a), EACCES);
    // Exceptions other than I/O errors pass augmentError unchanged.
    Value failing =
        VUX::Internal::IO::io([]() -> Value { VUX::Internal::Err::errorWithoutStackTrace(str("boom")); });
    // errorWithoutStackTrace gives bare text with no call stack, so an exact "boom" shows that
    // augmentError added nothing.
    EXPECT_EQ(raisedText([&] { run(OsPath::augmentError(str("op"), osp("p"), failing)); }), "boom");
}

// ---------------------------------------------------------------------------------------------
// Brackets: how they end

TEST_F(FileIO, TheActionsIOErrorsPassUnannotated) {
    // An empty file makes the first hGetLine raise end of file.
    writeBytes(dir / "empty", "");
    struct Case {
        Value (*bracket)(Value, Value, Value);
        // The line of the call-stack entry expected for each bracket; PlatformPath::withFile
        // shares OsPath::withFile's line, showing that forwarding adds no frame.
        int line;
        // Whether the bracket closes the handle after the failure.
        bool closes;
    };
    for (const Case& c :
         {Case{&OsPath::withFile, 56, true}, Case{&OsPath::withBinaryFile, 61, true},
          Case{&OsPath::withFile_prime, 71, false}, Case{&OsPath::withBinaryFile_prime, 77, false},
          Case{&PlatformPath::withFile, 56, true}}) {
        Value kept;
        std::string text = raisedText([&] {
            run(c.bracket(at("empty"), ReadMode(), act([&](const Value& h) {
                              kept = h;
                              // The action's I/O error is raised from inside the bracket.
                              return run(Handle::hGetLine(h));
                          })));
        });
        // The location stays hGetLine rather than the bracket's name; column 14 is the same for
        // every bracket.
        EXPECT_EQ(text, annotated(dir / "empty", "hGetLine", "end of file", c.line, 14));
        // The primed brackets leave the handle open even on an I/O error, so it is closed here.
        EXPECT_EQ(isClosed(kept), c.closes);
        if (!c.closes) run(Handle::hClose(kept));
    }
}

// Unlike the I/O-error cases above, an exception of another kind closes the handle in all four
// brackets, the primed ones included.
TEST_F(FileIO, OtherExceptionsCloseTheHandleInEveryBracket) {
    writeBytes(dir / "f", "x");
    for (Value (*bracket)(Value, Value, Value) : {&OsPath::withFile, &OsPath::withBinaryFile,
                                                  &OsPath::withFile_prime, &OsPath::withBinaryFile_prime}) {
        Value kept;
        std::string text = raisedText([&] {
            run(bracket(at("f"), ReadMode(), act([&](const Value& h) -> Value {
                            kept = h;
                            VUX::Internal::Err::errorWithoutStackTrace(str("action failed"));
                        })));
        });
        // The message arrives unchanged, with no path or location added.
        EXPECT_EQ(text, "action failed");
        EXPECT_TRUE(isClosed(kept));
    }
}

// The bytes include a NUL, a 0xff byte and CR LF; the length argument of 5 keeps the NUL in the
// string.
TEST_F(FileIO, WholeFilesRoundTrip) {
    std::string bytes("a\0\xff\r\n", 5);
    // A strict write followed by a lazy append, then a strict read, checks that the bytes
    // round-trip exactly.
    run(OsPath::writeFile_prime(at("w"), BS::fromBytes(bytes)));
    run(OsPath::appendFile(at("w"), LBS::fromBytes("tail")));
    EXPECT_EQ(BS::toStdString(run(OsPath::readFile_prime(at("w")))), bytes + "tail");
    // A lazy value of two chunks is written as one file body, replacing the earlier contents.
    run(OsPath::writeFile(at("w"), LBS::append(LBS::fromBytes("one"), LBS::fromBytes("two"))));
    run(OsPath::appendFile_prime(at("w"), BS::fromBytes("!")));
    EXPECT_EQ(LBS::toStdString(run(OsPath::readFile(at("w")))), "onetwo!");
    // The platform-path reader sees the same bytes.
    EXPECT_EQ(BS::toStdString(run(PlatformPath::readFile_prime(at("w")))), "onetwo!");
}

// ---------------------------------------------------------------------------------------------
// Finalizers and descriptor counts

TEST_F(FileIO, DroppedHandlesAreClosedByTheirFinalizers) {
    // The number of open descriptors before the test; it must come back to this number once
    // finalizers have run.
    int before = openDescriptors();
    for (int i = 0; i < 100; ++i) {
        // 100 handles spread over five files and never closed; each WriteMode open truncates, and
        // each write starts at offset 0.
        Value h = run(OsPath::openFile(at("d" + std::to_string(i % 5)), WriteMode()));
        run(Handle::hPutStr(h, str("kept")));
        // withFile' returns the handle left open, which is then dropped.
        Value kept = run(OsPath::withFile_prime(at("e"), WriteMode(), act([](const Value& g) { return g; })));
    }
    for (int i = 0; i < 100; ++i) rts::force(run(OsPath::readFile(at("d1"))));  // lazy reads half done
    // Blocks until pending finalizers have run, so every dropped handle is closed before counting.
    rts::wait_for_finalizers();
    EXPECT_EQ(openDescriptors(), before);
    // Each of the handles on d3 wrote the same four bytes at offset 0, so the file holds "kept"
    // once, whatever order the finalizers ran in.
    EXPECT_EQ(readBytes(dir / "d3"), "kept");
    // The building blocks: a finalizer of one's own, and handleFinalizer closing through the cell.
    auto seen = std::make_shared<std::string>();
    {
        Value h = run(OsPath::openFile(at("own"), WriteMode()));
        // Only the finalizer added here reads the shared string, so after the handle is dropped it
        // shows whether this finalizer ran.
        run(OsPath::addHandleFinalizer(h, rts::fun<3>([seen](const Value& p, const Value& c, const Value& t) {
                                           *seen = to_string(p);
                                           // Delegates to handleFinalizer so the handle is still
                                           // closed through its cell.
                                           return rts::apply(OsPath::handleFinalizer(p, c), t);
                                       })));
    }
    rts::wait_for_finalizers();
    // The finalizer was given the handle's path.
    EXPECT_EQ(*seen, dir / "own");
}

// Runs each scenario 10000 times and then checks that the descriptor count is back to its starting
// value, so even one leaked descriptor per cycle would show.
TEST_F(FileIO, NoDescriptorLeaksOverManyCycles) {
    writeBytes(dir / "r", "line\n");
    writeBytes(dir / "empty", "");
    Value ok = at("r"), empty = at("empty"), missing = at("missing"), folder = osp(dir.path());
    // A succeeding action, one that raises end of file on an empty file, and one that raises a
    // non-I/O error.
    Value unit = act([](const Value&) { return VUX::Tuple::Unit(); });
    Value failing = act([](const Value& h) { return run(Handle::hGetLine(h)); });
    Value throwing = act([](const Value&) -> Value { VUX::Internal::Err::errorWithoutStackTrace(str("x")); });
    int before = openDescriptors();
    constexpr int kCycles = 10000;
    // Finalizers are awaited before counting, since some cycles leave handles for them to close.
    auto cycles = [&](const char* what, const std::function<void()>& once) {
        for (int i = 0; i < kCycles; ++i) once();
        rts::wait_for_finalizers();
        EXPECT_EQ(openDescriptors(), before) << what;
    };
    cycles("openFile", [&] { run(Handle::hClose(run(OsPath::openFile(ok, ReadMode())))); });
    cycles("openExistingFileWithCloseOnExec",
           [&] { run(Handle::hClose(run(OsPath::openExistingFileWithCloseOnExec(ok, ReadMode())))); });
    cycles("failed opens", [&] {
        raisedIOError([&] { run(OsPath::openFile(missing, ReadMode())); });
        // Opening a directory gets a descriptor before being refused, so this checks that the
        // refusal closes it.
        raisedIOError([&] { run(OsPath::openBinaryFile(folder, ReadMode())); });
    });
    cycles("withFile", [&] { run(OsPath::withFile(ok, ReadMode(), unit)); });
    cycles("withBinaryFile failing", [&] {
        raisedIOError([&] { run(OsPath::withBinaryFile(ok, ReadMode(), throwing)); });
        raisedIOError([&] { run(OsPath::withFile_prime(ok, ReadMode(), throwing)); });
    });
    cycles("I/O errors of the action", [&] {
        raisedIOError([&] { run(OsPath::withFile(empty, ReadMode(), failing)); });
        // withFile' does not close on the action's I/O error, so only the finalizer closes this
        // handle.
        raisedIOError(
            [&] { run(OsPath::withFile_prime(empty, ReadMode(), failing)); });  // left to the finalizer
    });
    // Writers truncate an empty file: truncating one with data costs the file system a flush.
    cycles("writers", [&] {
        run(OsPath::writeFile_prime(at("w"), BS::empty()));
        run(OsPath::writeFile(at("w"), LBS::empty()));
        run(OsPath::appendFile_prime(at("a"), BS::fromBytes("x")));
        run(OsPath::appendFile(at("a"), LBS::fromBytes("y")));
    });
    cycles("readers", [&] {
        rts::force(run(OsPath::readFile_prime(ok)));
        LBS::toStdString(run(OsPath::readFile(ok)));
    });
    cycles("temporary files", [&] {
        // The result is a pair of (path, handle).
        Value pair = rts::force(run(OsPath::openBinaryTempFile(osp(dir.path()), osp("t.tmp"))));
        run(Handle::hClose(rts::field(pair, 1)));
    });
    cycles("temporary files failing", [&] {
        raisedIOError([&] { run(OsPath::openTempFile(missing, osp("t"))); });
        // A template containing a separator is refused before any file is created.
        raisedIOError([&] { run(OsPath::openTempFile(folder, osp("a/b"))); });
    });
}

// ---------------------------------------------------------------------------------------------
// Temporary files

std::string pathOf(const Value& pair) {
    // The path field of a temporary-file result, as raw bytes.
    return System::OsString::toStdString(rts::field(rts::force(pair), 0));
}

TEST_F(FileIO, TemporaryFileNamesAndModes) {
    // With umask 0 the created file's permission equals the requested mode exactly.
    mode_t mask = ::umask(0);
    struct Case {
        Value (*open)(Value, Value);
        uint32_t mode;
        bool binary;
    };
    for (const Case& c :
         {Case{&OsPath::openTempFile, 0600, false}, Case{&OsPath::openBinaryTempFile, 0600, true},
          Case{&OsPath::openTempFileWithDefaultPermissions, 0666, false},
          Case{&OsPath::openBinaryTempFileWithDefaultPermissions, 0666, true}}) {
        // The name must contain this value, since the counter steps once, at generation, and the
        // number used is its value before the step.
        int64_t counter = Platform::tempCounter().load();
        Value pair = run(c.open(osp(dir.path()), osp("report.tar.gz")));
        std::string path = pathOf(pair);
        // dir/report.tar<pid>-<counter>-<ticks>.gz, in lowercase hexadecimal.
        std::ostringstream prefix;
        // The template is split before its last dot: "report.tar.gz" gives the prefix
        // "report.tar", then the pid and counter in hex.
        prefix << dir.path() << "/report.tar" << std::hex << ::getpid() << "-" << counter << "-";
        EXPECT_EQ(path.substr(0, prefix.str().size()), prefix.str());
        std::string ticks = path.substr(prefix.str().size());
        // At least one tick digit plus ".gz" must remain.
        ASSERT_GE(ticks.size(), 4u);
        EXPECT_EQ(ticks.substr(ticks.size() - 3), ".gz");
        ticks.resize(ticks.size() - 3);
        EXPECT_EQ(ticks.find_first_not_of("0123456789abcdef"), std::string::npos) << ticks;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        Value h = rts::field(rts::force(pair), 1);
        // Temporary files are opened O_RDWR and non-blocking.
        EXPECT_EQ(::fcntl(Handle::handleFd(h), F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDWR | O_NONBLOCK);
        run(Handle::hClose(h));
    }
    ::umask(mask);
    // An empty template is the generated text alone.
    int64_t next = Platform::tempCounter().load();
    // With an empty template the name is just the generated text directly inside the directory.
    Value pair = run(OsPath::openTempFile(osp(dir.path()), osp("")));
    std::ostringstream expected;
    expected << dir.path() << "/" << std::hex << ::getpid() << "-" << next << "-";
    EXPECT_EQ(pathOf(pair).substr(0, expected.str().size()), expected.str());
    run(Handle::hClose(rts::field(rts::force(pair), 1)));
}

TEST_F(FileIO, TemplateErrors) {
    int64_t counter = Platform::tempCounter().load();
    // A template containing a separator is refused with a user error raised by throwIO.
    std::string text = raisedText([&] { run(OsPath::openTempFile(osp(dir.path()), osp("a/b"))); });
    EXPECT_EQ(text,
              "user error (openTempFile': Template string must not contain path separator characters: a/b)"
              "\nCallStack (from HasCallStack):\n  throwIO, called at "
              "libraries/vux-file-io/System/File/OsPath/Internal:239:7 in "
              "vux-file-io-0.1.5-e05b:System.File.OsPath.Internal");
    // Not UTF-8: shown one character per byte.
    EXPECT_NE(raisedText([&] {
                  // The template byte is not UTF-8, so the message shows it as one character per
                  // byte.
                  run(OsPath::openBinaryTempFile(osp(dir.path()), osp("\xe9/")));
              }).find("characters: \xc3\xa9/)\n"),
              std::string::npos);
    // Neither refused template consumed a counter step.
    EXPECT_EQ(Platform::tempCounter().load(), counter);
    // A missing directory: the operation's name and the directory.
    std::string missing = dir / "none";
    // A missing directory reaches the create loop's error path, so the call stack names this
    // module's ioError site, not OsPath's.
    EXPECT_EQ(raisedText([&] { run(OsPath::openTempFileWithDefaultPermissions(osp(missing), osp("t"))); }),
              missing + ": openTempFileWithDefaultPermissions: " + kNoSuchFile +
                  "\nCallStack (from HasCallStack):\n  ioError, called at "
                  "libraries/vux-file-io/posix/System/File/Platform:99:13 in "
                  "vux-file-io-0.1.5-e05b:System.File.Platform");
    // A NUL byte in the template or the directory: refused, nothing created.
    for (const auto& place : {std::pair{dir.path(), std::string("x\0y", 3)},
                              std::pair{dir.path() + std::string(1, '\0'), std::string("t")}}) {
        // Both NUL placements must be refused as invalid arguments, with openTempFile as the
        // location.
        Value e = raisedIOError([&] { run(OsPath::openTempFile(osp(place.first), osp(place.second))); });
        ASSERT_TRUE(e);
        EXPECT_EQ(IOError::ioErrorKind(e), IOError::InvalidArgument_tag);
        EXPECT_EQ(to_string(IOError::ioeGetLocation(e)), "openTempFile");
    }
    // None of the failing calls left an entry in the directory.
    EXPECT_EQ(countEntries(dir.path()), 0);
}

// ---------------------------------------------------------------------------------------------
// Values of another type: refused before any system call

// One of each kind of value a caller can pass by mistake, and a constructor of tag 5 with three
// fields.
std::vector<std::pair<std::string, Value>> wrongValues() {
    // The shared set of values of other types, with one more constructor value added for this
    // file.
    auto values = vux::testing::wrong_values();
    values.push_back({"a constructor of tag 5 with three fields",
                      rts::con(5, VUX::Types::I_hash(1), VUX::Types::I_hash(2), VUX::Types::I_hash(3))});
    return values;
}

// Every opener and bracket, given a path and a wrong value in the place of its mode or flags.
struct Opener {
    const char* name;
    std::function<void(const Value& path, const Value& wrong)> open;
    const char* expected;
};

TEST_F(FileIO, AWrongModeOrFlagRecordOpensAndCreatesNothing) {
    // Set by the action, which must never run because every open is refused first.
    bool ran = false;
    const Value body = act([&](const Value&) {
        ran = true;
        return VUX::Tuple::Unit();
    });
    // A valid record, used where the mode is the wrong value.
    const Value flags = Platform::defaultFileFlags_prime();
    const Opener openers[] = {
        {"openFile", [](const Value& p, const Value& w) { run(OsPath::openFile(p, w)); },
         "expected an IOMode"},
        {"openBinaryFile", [](const Value& p, const Value& w) { run(OsPath::openBinaryFile(p, w)); },
         "expected an IOMode"},
        {"openFileWithCloseOnExec",
         [](const Value& p, const Value& w) { run(OsPath::openFileWithCloseOnExec(p, w)); },
         "expected an IOMode"},
        {"openExistingFile", [](const Value& p, const Value& w) { run(OsPath::openExistingFile(p, w)); },
         "expected an IOMode"},
        {"openExistingFileWithCloseOnExec",
         [](const Value& p, const Value& w) { run(OsPath::openExistingFileWithCloseOnExec(p, w)); },
         "expected an IOMode"},
        {"withFile", [&](const Value& p, const Value& w) { run(OsPath::withFile(p, w, body)); },
         "expected an IOMode"},
        {"withBinaryFile", [&](const Value& p, const Value& w) { run(OsPath::withBinaryFile(p, w, body)); },
         "expected an IOMode"},
        {"withFile'", [&](const Value& p, const Value& w) { run(OsPath::withFile_prime(p, w, body)); },
         "expected an IOMode"},
        {"withBinaryFile'",
         [&](const Value& p, const Value& w) { run(OsPath::withBinaryFile_prime(p, w, body)); },
         "expected an IOMode"},
        {"openFile by platform path",
         [](const Value& p, const Value& w) { run(PlatformPath::openFile(p, w)); }, "expected an IOMode"},
        {"withFile by platform path",
         [&](const Value& p, const Value& w) { run(PlatformPath::withFile(p, w, body)); },
         "expected an IOMode"},
        {"the platform's openFile", [](const Value& p, const Value& w) { run(Platform::openFile(p, w)); },
         "expected an IOMode"},
        {"the platform's openFile_",
         [&](const Value& p, const Value& w) { run(Platform::openFile_(flags, p, w)); },
         "expected an IOMode"},
        {"the platform's openExistingFile_",
         [&](const Value& p, const Value& w) { run(Platform::openExistingFile_(flags, p, w)); },
         "expected an IOMode"},
        {"openFile_'s flag record",
         [](const Value& p, const Value& w) { run(Platform::openFile_(w, p, ReadWriteMode())); },
         "expected an OpenFileFlags record"},
        {"openFile_'s flag record in ReadMode",
         [](const Value& p, const Value& w) { run(Platform::openFile_(w, p, ReadMode())); },
         "expected an OpenFileFlags record"},
        {"a Bool of openFile_'s flag record",
         [&](const Value& p, const Value& w) {
             // The wrong value is placed into one Bool field of an otherwise valid record, so the
             // refusal must come from that field.
             run(Platform::openFile_(Posix::withFlag(flags, Posix::append, w), p, WriteMode()));
         },
         "expected a Bool"},
    };
    // An existing file whose contents must survive every refused open, truncating modes included.
    const std::string kept = dir / "kept";
    writeBytes(kept, "kept");
    // Any descriptor opened and not closed during a refusal would change this count.
    const int descriptors = openDescriptors();
    for (const Opener& o : openers) {
        for (const auto& [what, wBound] : wrongValues()) {
            const auto& w = wBound;  // a lambda captures it, which clang 14 cannot do with a binding
            // Each refusal is tried against both a missing path and an existing file.
            for (const std::string& path : {dir / "missing", kept}) {
                SCOPED_TRACE(std::string(o.name) + " given " + what + " on " + path);
                vux::testing::expect_refused("opening", [&] { o.open(osp(path), w); }, o.expected);
                // The file must not have been created by the refused open.
                EXPECT_FALSE(exists(dir / "missing")) << "the file was created";
                EXPECT_EQ(readBytes(kept), "kept");
                EXPECT_EQ(openDescriptors(), descriptors) << "a descriptor was opened";
                EXPECT_FALSE(ran) << "the action ran";
                ::unlink((dir / "missing").c_str());
            }
        }
    }
}

// An annotation takes an IOException only.
TEST_F(FileIO, AnnotatingAValueOfAnotherTypeRaisesNamingIOException) {
    // Passing any value that is not an IOException to the annotation must be refused.
    for (const auto& [what, wBound] : wrongValues()) {
        const auto& w = wBound;
        vux::testing::expect_refused(
            what, [&] { rts::force(OsPath::addFilePathToIOError(str("op"), osp("p"), w)); },
            "expected an IOException");
    }
}

// The name parts of a temporary file are read before a name is tried.
TEST_F(FileIO, AWrongNameOfATemporaryFileCreatesNothing) {
    for (const auto& [what, wBound] : wrongValues()) {
        const auto& w = wBound;
        // A pair has the right shape for the name parts, so it would not be refused.
        if (what == "a pair") continue;  // the shape of the name parts
        vux::testing::expect_refused(
            what, [&] { run(Platform::findTempName(w, str("openTempFile"), osp(dir.path()), 0600)); },
            "expected a pair");
        // A refusal must happen before any name is tried, so the directory stays empty.
        EXPECT_EQ(countEntries(dir.path()), 0) << what;
    }
}

// ---------------------------------------------------------------------------------------------
// Profiling

#ifdef VUX_PROFILING
TEST(Profiling, EveryModuleRegistersItsCostCentresAtLoad) {
    // The registrations are expected in this order, so index 0 is System.File.Platform and index 1
    // is System.File.OsPath.Internal.
    const std::vector<std::string> modules = {"System.File.Platform", "System.File.OsPath.Internal",
                                              "System.File.OsPath", "System.File.PlatformPath.Internal",
                                              "System.File.PlatformPath"};
    std::vector<rts::prof::Registration> ours;
    for (const auto& r : rts::prof::registrations())
        if (std::find(modules.begin(), modules.end(), r.module) != modules.end() &&
            r.kind == rts::prof::ListKind::CostCentres)
            ours.push_back(r);
    // Each module registers exactly one list of cost centres.
    ASSERT_EQ(ours.size(), modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(ours[i].module, modules[i]);
        // Every module's list starts with the CAF label.
        EXPECT_EQ(ours[i].labels.front(), "CAF");
    }
    auto has = [](const rts::prof::Registration& r, const std::string& label) {
        return std::find(r.labels.begin(), r.labels.end(), label) != r.labels.end();
    };
    for (const char* label : {"openFile_", "openExistingFile_", "fdToHandle_", "rand_string", "findTempName"})
        EXPECT_TRUE(has(ours[0], label)) << label;
    for (const char* label : {"openFile", "withFile", "withFile'", "readFile", "writeFile'", "openTempFile'",
                              "withOpenFile'", "augmentError"})
        EXPECT_TRUE(has(ours[1], label)) << label;
}
#else
// Without profiling, no module registers anything.
TEST(Plain, RegistersNothing) { EXPECT_TRUE(rts::prof::registrations().empty()); }
#endif

}  // namespace
