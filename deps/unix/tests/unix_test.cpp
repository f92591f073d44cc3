// Descriptors opened with flag records (read back with fcntl), named semaphores within one
// process and across a fork, process times and the creation mask.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "System/OsString.h"
#include "System/Posix/Files.h"
#include "System/Posix/IO.h"
#include "System/Posix/Process.h"
#include "System/Posix/Semaphore.h"
#include "Testing.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Types.h"

using namespace vux;

namespace {

using rts::Value;
namespace IO = System::Posix::IO;
namespace Sem = System::Posix::Semaphore;
using VUX::Types::fromBool;

// Formats an exception the way displaySomeException shows its exception value; the tests compare
// this whole text, location and errno description included.
std::string errorText(const rts::Exception& e) {
    return VUX::Internal::Exception::displaySomeException(VUX::Internal::Exception::exceptionValue(e));
}
// Runs f and returns the text of the rts::Exception it throws, or "no error" when it returns
// normally; exceptions of other types pass through. Where only the fact of failure matters, tests
// compare with EXPECT_NE against "no error".
template <class F>
std::string failure(F&& f) {
    try {
        f();
    } catch (const rts::Exception& e) {
        return errorText(e);
    }
    return "no error";
}

using vux::testing::expect_refused;
using vux::testing::TempDirectory;
using vux::testing::wrong_values;

// Builds the path from raw bytes, so an embedded NUL byte (as at the NUL-path check below) reaches
// openFd unchanged.
Value os(const std::string& s) { return System::OsString::fromBytes(s); }

// A flag record from bits: bit i sets the i-th Bool field (creat excluded), plus a creation mode.
Value flagsFrom(unsigned bits, int creatMode) {
    // The ten fields are indexed by the IO field enumerators and passed to OpenFileFlags in index
    // order. The creat slot is then overwritten, so bit IO::creat is ignored. Example:
    // flagsFrom(1u << IO::exclusive, 0666) gives exclusive True, creat Just 0o666 and every other
    // Bool False; a negative creatMode gives creat Nothing.
    Value f[10];
    for (size_t i = 0; i < 10; ++i) f[i] = fromBool(bits & (1u << i));
    f[IO::creat] = creatMode < 0 ? VUX::Internal::Maybe::Nothing()
                                 : VUX::Internal::Maybe::Just(IO::FileMode(static_cast<uint32_t>(creatMode)));
    return IO::OpenFileFlags(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]);
}

// The generator is seeded with 5, so the 96 random flag sets are the same on every run.
TEST(OpenFlags, DescriptorFlagsReadBackMatchTheRecord) {
    TempDirectory dir;
    std::string path = dir / "data";
    // The file is created beforehand because flagsFrom(bits, -1) leaves creat as Nothing.
    close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));
    std::mt19937 rng(5);
    const Value modes[] = {IO::ReadOnly(), IO::WriteOnly(), IO::ReadWrite()};
    const int access[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // The flags that the open file description keeps, and what fcntl(F_GETFL) shows of them.
    const std::pair<IO::OpenFileFlagsField, int> kept[] = {
        {IO::append, O_APPEND}, {IO::nonBlock, O_NONBLOCK}, {IO::sync, O_SYNC}};
    // round % 3 cycles the access modes, so each of ReadOnly, WriteOnly and ReadWrite gets 32
    // rounds.
    for (int round = 0; round < 96; ++round) {
        unsigned bits = 0;
        for (auto f : {IO::append, IO::nonBlock, IO::sync, IO::cloexec, IO::noctty})
            if (rng() & 1) bits |= 1u << f;
        int m = round % 3;
        Value flags = flagsFrom(bits, -1);
        Value fd = IO::openFd(os(path), modes[m], flags);
        int raw = IO::fdOf(fd);
        // F_GETFL reports the access mode and the status flags kept by the open file description.
        // cloexec is a descriptor flag and is read with F_GETFD below; noctty has no effect after
        // open and is not read back.
        int fl = fcntl(raw, F_GETFL);
        EXPECT_EQ(fl & O_ACCMODE, access[m]);
        for (auto [field, bit] : kept)
            EXPECT_EQ((fl & bit) == bit, (bits >> field) & 1) << round << " field " << field;
        EXPECT_EQ((fcntl(raw, F_GETFD) & FD_CLOEXEC) != 0, (bits >> IO::cloexec) & 1) << round;
        IO::closeFd(fd);
    }
}

TEST(OpenFlags, CreationExclusiveTruncationAndRefusals) {
    TempDirectory dir;
    // setFileCreationMask answers the previous mask; the saved value is restored at the end of the
    // creation check, which also confirms that 022 was in force.
    uint32_t old = System::Posix::Files::setFileCreationMask(022);
    EXPECT_EQ(System::Posix::Files::getFileCreationMask(), 022u);
    std::string path = dir / "new";
    // creat with 0o666 under the mask 0o022 gives 0o644.
    Value fd = IO::openFd(os(path), IO::ReadWrite(), flagsFrom(1u << IO::exclusive, 0666));
    ASSERT_EQ(::write(IO::fdOf(fd), "hello", 5), 5);
    IO::closeFd(fd);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(System::Posix::Files::setFileCreationMask(old), 022u);
    // Exclusive creation of an existing file fails; trunc empties it; without creat a missing file
    // is not created.
    EXPECT_EQ(failure([&] { IO::openFd(os(path), IO::ReadWrite(), flagsFrom(1u << IO::exclusive, 0600)); }),
              path + ": openAt: already exists (File exists)");
    // The error is an IOException carrying the errno and the path as file name.
    try {
        // The same refused open is repeated to inspect the structured IOException rather than its
        // text.
        IO::openFd(os(path), IO::ReadWrite(), flagsFrom(1u << IO::exclusive, 0600));
    } catch (const rts::Exception& e) {
        Value ioe = VUX::Internal::IOError::ioExceptionOf(e);
        // The accessors that follow need an IOException, so the test stops here if none was
        // extracted.
        ASSERT_TRUE(ioe);
        EXPECT_EQ(VUX::Internal::IOError::ioeGetErrno(ioe), EEXIST);
        EXPECT_TRUE(VUX::Internal::IOError::isAlreadyExistsError(ioe));
        // The location is "openAt" although openFd was called, matching the message text checked
        // above.
        EXPECT_EQ(vux::testing::to_string(VUX::Internal::IOError::ioeGetLocation(ioe)), "openAt");
    }
    // The file now holds 5 bytes; trunc without creat opens the existing file and empties it, as
    // the st_size check confirms.
    IO::closeFd(IO::openFd(os(path), IO::WriteOnly(), flagsFrom(1u << IO::trunc, -1)));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // defaultFileFlags has no creat, so a missing file gives ENOENT; the access check confirms
    // that nothing was created.
    EXPECT_EQ(failure([&] { IO::openFd(os(dir / "missing"), IO::ReadOnly(), IO::defaultFileFlags()); }),
              (dir / "missing") + ": openAt: does not exist (No such file or directory)");
    EXPECT_NE(access((dir / "missing").c_str(), F_OK), 0);
    // nofollow refuses a symbolic link, directory a plain file.
    ASSERT_EQ(symlink(path.c_str(), (dir / "link").c_str()), 0);
    // Only the fact of failure is checked for nofollow and directory, not the error text.
    EXPECT_NE(
        failure([&] { IO::openFd(os(dir / "link"), IO::ReadOnly(), flagsFrom(1u << IO::nofollow, -1)); }),
        "no error");
    EXPECT_NE(failure([&] { IO::openFd(os(path), IO::ReadOnly(), flagsFrom(1u << IO::directory, -1)); }),
              "no error");
    // A NUL byte inside a path is refused rather than cut there.
    EXPECT_EQ(failure([&] {
                  // std::string("\0x", 2) is a NUL followed by 'x'. The expected message repeats
                  // the full path, both bytes included.
                  IO::openFd(os(path + std::string("\0x", 2)), IO::ReadOnly(), IO::defaultFileFlags());
              }),
              path + std::string("\0x", 2) + ": openAt: invalid argument (Invalid argument)");
    // openat relative to a directory descriptor.
    Value dirFd = IO::Fd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    // With Just dirFd, the relative name "new" is resolved inside the temporary directory.
    Value rel =
        IO::openat(VUX::Internal::Maybe::Just(dirFd), os("new"), IO::ReadOnly(), IO::defaultFileFlags());
    IO::closeFd(rel);
    IO::closeFd(dirFd);
    // dirFd was closed on the line above, so a second closeFd raises with EBADF.
    EXPECT_EQ(failure([&] { IO::closeFd(dirFd); }), "closeFd: invalid argument (Bad file descriptor)");
}

// Named semaphores created by a test: unlinked when the test ends, whatever happened.
class SemNames {
  public:
    // The pid keeps names from different test processes apart. The leading '/' is the form
    // sem_open expects for named semaphores.
    std::string make(const std::string& tag) {
        names_.push_back("/vux-test-" + std::to_string(getpid()) + "-" + tag);
        return names_.back();
    }
    // Unlink errors are ignored, so names that a test already unlinked, or never created, are
    // harmless here.
    ~SemNames() {
        for (const std::string& n : names_) sem_unlink(n.c_str());
    }

  private:
    std::vector<std::string> names_;
};

// Creation is exclusive, so this raises "already exists" when the name is present.
Value semCreate(const std::string& name, int64_t value) {
    return Sem::semOpen(vux::testing::str(name), Sem::OpenSemFlags(true, true), IO::FileMode(0600), value);
}
// Attaches to an existing semaphore only; with semCreate false, the mode and value are not used.
Value semAttach(const std::string& name) {
    return Sem::semOpen(vux::testing::str(name), Sem::OpenSemFlags(false, false), IO::FileMode(0), 0);
}

TEST(Semaphores, SharedBetweenParentAndForkedChild) {
    SemNames names;
    std::string toParent = names.make("up"), toChild = names.make("down");
    Value up = semCreate(toParent, 0), down = semCreate(toChild, 0);
    // Both semaphores are created before the fork, but the child still reopens them by name.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child opens both by name, posts three times and waits for the parent's answer.
        int code = 0;
        try {
            Value u = semAttach(toParent), d = semAttach(toChild);
            for (int i = 0; i < 3; ++i) Sem::semPost(u);
            Sem::semWait(d);
            if (Sem::semTryWait(d)) code = 2;
        } catch (...) {
            code = 1;
        }
        // _exit ends the child without running the test framework's or the process's exit
        // handlers.
        _exit(code);
    }
    // The three posts from the child make these three waits succeed in turn, leaving the value at
    // 0.
    for (int i = 0; i < 3; ++i) Sem::semThreadWait(up);
    EXPECT_EQ(Sem::semGetValue(up), 0);
    EXPECT_FALSE(Sem::semTryWait(up));
    // A single post releases the child's semWait; the child's semTryWait must then fail.
    Sem::semPost(down);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // After unlinking, the name is gone but the open semaphore still works.
    Sem::semUnlink(vux::testing::str(toParent));
    EXPECT_EQ(failure([&] { semAttach(toParent); }),
              toParent + ": semOpen: does not exist (No such file or directory)");
    Sem::semPost(up);
    EXPECT_EQ(Sem::semGetValue(up), 1);
    Sem::semUnlink(vux::testing::str(toChild));
}

TEST(Semaphores, ExclusiveCreationClosingAndValues) {
    SemNames names;
    std::string name = names.make("x");
    // The initial value is 2, so two semTryWait calls succeed and the third answers false.
    Value s = semCreate(name, 2);
    EXPECT_EQ(failure([&] { semCreate(name, 0); }), name + ": semOpen: already exists (File exists)");
    EXPECT_TRUE(Sem::semTryWait(s));
    EXPECT_TRUE(Sem::semTryWait(s));
    EXPECT_FALSE(Sem::semTryWait(s));
    // Both handles reach the same semaphore, so a post through `again` shows up as value 1 through
    // `s`.
    Value again = semAttach(name);  // a second handle on the same semaphore
    Sem::semPost(again);
    EXPECT_EQ(Sem::semGetValue(s), 1);
    Sem::semClose(again);
    // Once `again` is closed, both operations on it raise with their own location. Closing it does
    // not affect `s`, which still reads 1.
    EXPECT_EQ(failure([&] { Sem::semPost(again); }), "semPost: invalid argument (Invalid argument)");
    EXPECT_EQ(failure([&] { Sem::semClose(again); }), "semClose: invalid argument (Invalid argument)");
    EXPECT_EQ(Sem::semGetValue(s), 1);
    // An initial value of 2^40 = 1099511627776 must be refused; only the failure is checked. The
    // name is made through `names`, so it is unlinked even if it was created.
    EXPECT_NE(failure([&] { semCreate(names.make("big"), int64_t{1} << 40); }), "no error");
    Sem::semUnlink(vux::testing::str(name));
    // The name is already gone, so a second unlink must fail.
    EXPECT_NE(failure([&] { Sem::semUnlink(vux::testing::str(name)); }), "no error");
}

TEST(Process, TimesAndIdentity) {
    Value t = System::Posix::Process::getProcessTimes();
    // Every field of the process-times record must be non-negative.
    for (auto f : {System::Posix::Process::elapsedTime, System::Posix::Process::userTime,
                   System::Posix::Process::systemTime, System::Posix::Process::childUserTime,
                   System::Posix::Process::childSystemTime})
        EXPECT_GE(System::Posix::Process::processTime(t, f), 0);
    EXPECT_EQ(System::Posix::Process::processId(), getpid());
    // getProcessID answers a boxed value, and int_word reads its word at index 0.
    EXPECT_EQ(rts::int_word(System::Posix::Process::getProcessID(), 0), getpid());
    EXPECT_EQ(IO::fileModeOf(System::Posix::Files::stdFileMode()), 0666u);
}

// A wrong open mode, flag record or flag is refused before open(2): with creat and trunc in the
// flags, a call that went ahead would create the missing file or empty the existing one.
TEST(OpenFlags, WrongValuesAreRefusedBeforeTheFileIsTouched) {
    TempDirectory dir;
    const std::string existing = dir / "existing", missing = dir / "missing";
    int fd = ::open(existing.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::write(fd, "kept", 4), 4);
    close(fd);
    // The record has both trunc and creat Just 0644, so any call that got past validation would
    // create `missing` or empty `existing`.
    const Value createAndTruncate = flagsFrom(1u << IO::trunc, 0644);
    for (const auto& [name, valueBound] : wrong_values()) {
        const auto& value = valueBound;  // a lambda captures it, which clang 14 cannot do with a binding
        for (const std::string& path : {existing, missing}) {
            expect_refused("the open mode " + name + " for " + path,
                           [&] { IO::openFd(os(path), value, createAndTruncate); }, "expected an OpenMode");
            expect_refused("the flag record " + name + " for " + path,
                           [&] { IO::openFd(os(path), IO::ReadWrite(), value); },
                           "expected an OpenFileFlags record");
            // Every field index from append through sync is visited, creat among them. The creat
            // slot expects a Maybe; the others expect a Bool.
            for (size_t field = IO::append; field <= IO::sync; ++field) {
                const auto f = static_cast<IO::OpenFileFlagsField>(field);
                // withFlag puts the wrong value into the single field f and leaves the rest of the
                // record valid.
                const Value flags = IO::withFlag(createAndTruncate, f, value);
                expect_refused("the field " + std::to_string(field) + " " + name + " for " + path,
                               [&] { IO::openFd(os(path), IO::ReadWrite(), flags); },
                               f == IO::creat ? "expected a Maybe" : "expected a Bool");
            }
        }
        // withFlag refuses a non-record itself, before any open is attempted.
        expect_refused("withFlag of " + name, [&] { IO::withFlag(value, IO::trunc, fromBool(true)); },
                       "expected an OpenFileFlags record");
    }
    // After all the refusals, the missing file still does not exist and the existing one still
    // holds its 4 bytes.
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
    struct stat st;
    ASSERT_EQ(stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
}

// A wrong semaphore flag record or flag is refused before sem_open: the name is not created.
TEST(Semaphores, WrongFlagsAreRefusedBeforeTheSemaphoreIsCreated) {
    SemNames names;
    const std::string name = names.make("refused");
    auto open = [&](const Value& flags) {
        Sem::semOpen(vux::testing::str(name), flags, IO::FileMode(0600), 0);
    };
    for (const auto& [wrong, valueBound] : wrong_values()) {
        const auto& value = valueBound;
        // The pair case is left out only from the whole-record check; its use inside the fields
        // below is still checked.
        if (wrong != "a pair")
            expect_refused("the flag record " + wrong, [&] { open(value); },
                           "expected an OpenSemFlags record");
        // These records are built with rts::con, bypassing OpenSemFlags, so a wrong value can sit
        // in semCreate (with exclusive False) or in semExclusive (with create True).
        const Value create = rts::con(Sem::OpenSemFlags_tag, value, fromBool(false));
        const Value exclusive = rts::con(Sem::OpenSemFlags_tag, fromBool(true), value);
        expect_refused("semCreate " + wrong, [&] { open(create); }, "expected a Bool");
        expect_refused("semExclusive " + wrong, [&] { open(exclusive); }, "expected a Bool");
    }
    // Since every call was refused, the name was never created, and attaching to it raises ENOENT.
    EXPECT_EQ(failure([&] { semAttach(name); }),
              name + ": semOpen: does not exist (No such file or directory)");
}

TEST(Process, WrongValuesAreNotReadAsProcessTimes) {
    for (const auto& [name, valueBound] : wrong_values()) {
        const auto& value = valueBound;
        expect_refused("processTime of " + name,
                       [&] { System::Posix::Process::processTime(value, System::Posix::Process::userTime); },
                       "expected a ProcessTimes record");
    }
}

}  // namespace
