// Mistakes a C++ caller can make with the public interfaces, all of which compile, since every
// value is an rts::Value: each raises an rts::Exception whose text names the kind of value that
// was expected, instead of crashing or answering something wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Control/DeepSeq.h"
#include "Control/Monad/Error/Class.h"
#include "Data/Either.h"
#include "System/File/OsPath.h"
#include "System/IO.h"
#include "System/OsString.h"
#include "System/Posix/IO.h"
#include "System/Posix/Semaphore.h"
#include "System/Semaphore.h"
#include "Testing.h"
#include "Text/PrettyPrint/Drovane.h"
#include "Text/PrettyPrint/DrovaneClass.h"
#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Tix.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprLib.h"
#include "VUX/Classes.h"
#include "VUX/Compact.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/HandleTypes.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/TH/Syntax.h"
#include "VUX/Platform/ArchOS.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/MVar.h"

using namespace vux;

namespace {

using rts::Value;
using vux::testing::str;
using vux::testing::to_string;
namespace IO = VUX::Internal::IO;
namespace List = VUX::Internal::List;
namespace TH = VUX::Internal::TH::Syntax;
namespace Ppr = VUX::Boot::TH::Ppr;
namespace ArchOS = VUX::Platform::ArchOS;
namespace File = System::File::OsPath;
namespace Semaphore = System::Semaphore;
namespace Pretty = Text::PrettyPrint::DrovaneClass;

// One row of the first table: a label for the failure trace, a call that must throw, and text the
// exception must contain; rows that only require "expected " pass for any message naming an
// expected kind.
struct Misuse {
    const char* name;
    std::function<void()> body;
    const char* expected;  // the kind of value the text must name as expected
};

// Prints x with the Ppr record dPpr and turns the result into a std::string; rows call it only to
// see whether printing throws, and discard the text.
std::string printed(const Value& dPpr, const Value& x) { return to_string(Ppr::pprint(dPpr, x)); }

// A file that exists, for the brackets to open.
struct ExistingFile {
    // The file lives under gtest's temporary directory and exists from construction until
    // destruction.
    std::string path = ::testing::TempDir() + "misuse_test_file";
    // One line of text is written, so the file is there and not empty when a row opens it.
    ExistingFile() {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("text\n", f);
        std::fclose(f);
    }
    ~ExistingFile() { std::remove(path.c_str()); }
};

// Every case must throw rts::Exception; a body that returns normally is recorded as a failure and
// the loop goes on to the next case.
TEST(Misuse, EachMistakeRaisesAnExceptionNamingWhatWasExpected) {
    // Declared first, so the file exists for the rows that open it and is removed only when the
    // test ends.
    const ExistingFile file;
    // These syntax pieces are well formed on their own; each mistake comes from putting one where
    // another kind of node is read.
    const Value x = TH::VarE(TH::mkName("x"));
    const Value body = TH::NormalB(x);
    const Value pattern = TH::VarP(TH::mkName("x"));
    const Value declaration = TH::SigD(TH::mkName("f"), TH::ConT(TH::mkName("T")));
    // An identity function of one argument: a value that is neither a list nor a Maybe, used where
    // those are read.
    const Value function = rts::fun<1>([](const Value& v) { return v; });
    // An empty mailbox, another runtime object that a list walk must refuse instead of treating as
    // the end.
    const Value mailbox = rts::newMVar_hash();
    const Value bytes = [] {
        // A three-byte array, frozen before use, handed to take as if it were a list.
        Value b = rts::new_byte_array(3);
        rts::freeze_byte_array(b);
        return b;
    }();
    const Misuse cases[] = {
        {"a match with its pattern and body swapped, printed",
         [&] { printed(Ppr::inst_Ppr_Match(), TH::Match(body, pattern, TH::list({}))); }, "expected "},
        {"a declaration printed as an expression", [&] { printed(Ppr::inst_Ppr_Exp(), declaration); },
         "expected "},
        {"a list printed with its elements' record",
         [&] {
             // TH::list builds a list of two Exp values; the Exp printer then finds a list where
             // an Exp constructor is read.
             printed(Ppr::inst_Ppr_Exp(), TH::list({x, x}));
         },
         "expected "},
        {"a list shown with the record of Int",
         [&] { to_string(VUX::Internal::Show::show(VUX::Internal::Show::inst_Show_Int(), str("hi"))); },
         "unboxed word"},
        {"a boxed Int converted to text", [] { List::toUtf8(VUX::Types::I_hash(5)); }, "expected a list"},
        {"a list of negative Ints converted to text",
         [] {
             // The first element is a non-negative Int and the second is -1, which lies outside
             // the range of characters, so the failure comes at the second element.
             List::toUtf8(vux::testing::ints({104, -1}));
         },
         "expected a character"},
        {"a pair converted to code points", [] { List::codePoints(VUX::Tuple::Tuple2(str("a"), str("b"))); },
         "expected a list"},
        {"a String where a native path is expected", [&] { IO::runIO(File::readFile_prime(str(file.path))); },
         "expected a ShortByteString"},
        {"an action where withFile wants a function to an action",
         [&] {
             // withFile's last argument must be a function from the handle to an action;
             // returnIO(Unit) is already an action. The file exists, so the open succeeds and the
             // failure comes when withFile applies that argument.
             IO::runIO(File::withFile(System::OsString::fromBytes(file.path),
                                      VUX::Internal::HandleTypes::ReadMode(),
                                      IO::returnIO(VUX::Tuple::Unit())));
         },
         "expected a function"},
        {"an OS where an Arch is expected", [] { ArchOS::stringEncodeArch(ArchOS::OSLinux()); },
         "expected an Arch"},
        {"an OS of a tag no Arch has", [] { ArchOS::isARM(ArchOS::OSVuxjs()); }, "expected an Arch"},
        {"an Arch where an OS is expected", [] { ArchOS::stringEncodeOS(ArchOS::ArchX86()); },
         "expected an OS"},
        {"a String where a Tix is expected",
         [&] { IO::runIO(Trace::Cover::Tix::writeTix(str(file.path + ".tix"), str("t"))); }, "expected "},
        // A list walk takes [] and (:) cells only: any other value is not read as the end.
        {"the length of a function", [&] { List::length(function); }, "expected a list"},
        {"the reverse of a mailbox", [&] { List::reverse(mailbox); }, "expected a list"},
        {"a prefix of a byte array", [&] { List::take(2, bytes); }, "expected a list"},
        {"a boxed Int compared with the empty String", [] { List::eqString(VUX::Types::I_hash(0), str("")); },
         "expected a list"},
        {"the empty String compared with a function", [&] { List::eqString(str(""), function); },
         "expected a list"},
        {"a mapped function", [&] { List::map(function, function); }, "expected a list"},
        {"a boxed Int as an optional value", [] { VUX::Internal::Maybe::toOptional(VUX::Types::I_hash(0)); },
         "expected a Maybe"},
        {"a list as an optional value", [] { VUX::Internal::Maybe::toOptional(str("a")); },
         "expected a Maybe"},
        {"a function printed as a list in brackets",
         [&] {
             // The list record reads its argument as a list of Ints before printing any element.
             to_string(Pretty::prettyShow(Pretty::inst_Pretty_List(Pretty::inst_Pretty_Int()), function));
         },
         "expected a list"},
        // The handles on semaphores and regions: their runtime object is checked in every build.
        {"a list where a semaphore is expected",
         [] {
             // A list of Ints stands where the handle is read; the failure comes when runIO
             // performs the action.
             IO::runIO(Semaphore::waitOnSemaphore(vux::testing::ints({1, 2})));
         },
         "expected a Semaphore"},
        {"a String where a semaphore is expected", [] { IO::runIO(Semaphore::waitOnSemaphore(str("name"))); },
         "expected a Semaphore"},
        {"a pair where a semaphore is expected",
         [] {
             // The count of 1 is valid, so only the pair in the handle's place can make the action
             // fail.
             IO::runIO(
                 Semaphore::releaseSemaphore(VUX::Tuple::Tuple2(str("a"), str("b")), VUX::Types::I_hash(1)));
         },
         "expected a Semaphore"},
        {"a triple where a compact region's handle is expected",
         [] {
             // A triple stands in the region handle's place, and the String to copy is valid.
             IO::runIO(VUX::Compact::inCompact(VUX::Tuple::Tuple3(str("a"), str("b"), str("c")), str("a")));
         },
         "expected a compact region"},
    };
    // SCOPED_TRACE adds the case's name to any failure reported inside this iteration.
    for (const Misuse& m : cases) {
        SCOPED_TRACE(m.name);
        try {
            m.body();
            ADD_FAILURE() << "no exception";
        } catch (const rts::Exception& e) {
            const std::string what = e.what();
            // The expected text is searched anywhere in the message, so it may be surrounded by
            // the description of the value that came.
            EXPECT_NE(what.find(m.expected), std::string::npos) << what;
            // rts::display and what() must give the same text, so both ways of printing an
            // exception agree.
            EXPECT_EQ(rts::display(e), what);
        }
    }
}

// An ErrorCall whose message is a native path and not a String: displaying it throws inside, and
// the text falls back to describing the value.
TEST(Misuse, AnExceptionWhoseMessageIsNotAStringIsDescribedByItsShape) {
    // An error whose message is a native path, not a String: its display raises inside, and the
    // text falls back to the shape of the value.
    const Value odd = VUX::Internal::Exception::toException(
        VUX::Internal::Exception::inst_Exception_ErrorCall(),
        VUX::Internal::Exception::ErrorCall(System::OsString::fromBytes("path")));
    // The exception is built directly around the wrapped value, so its text comes from displaying
    // that value.
    const rts::Exception e(odd, rts::RtsError::None, false);
    const std::string text = rts::display(e);
    // The text must say the message could not be shown and describe the value by its constructor
    // tag.
    EXPECT_NE(text.find("cannot be shown"), std::string::npos) << text;
    EXPECT_NE(text.find("a constructor with tag"), std::string::npos) << text;
    // The fallback text is also what what() returns.
    EXPECT_EQ(e.what(), text);
}

// ---------------------------------------------------------------------------------------------
// A value of another type, across the libraries: every row is a call that puts the wrong value
// where its type is read (an argument, a field of one, the result of a caller's function), and
// runs with each of the seven values below. Each must raise an rts::Exception that names, after
// "expected ", the type that was expected.

namespace HandleTypes = VUX::Internal::HandleTypes;
namespace Show = VUX::Internal::Show;
namespace Classes = VUX::Classes;
namespace Doc = Text::PrettyPrint::Drovane;
namespace Annotated = Text::PrettyPrint::Annotated::Drovane;
namespace PprLib = VUX::Boot::TH::PprLib;
namespace Posix = System::Posix::IO;
namespace PosixSem = System::Posix::Semaphore;
namespace Mix = Trace::Cover::Mix;
namespace IOError = VUX::Internal::IOError;
namespace Exception = VUX::Internal::Exception;
using VUX::Types::False;
using VUX::Types::I_hash;
using VUX::Types::True;

// The shared wrong values and a document's `$$` node: none is a constructor of any type below
// (with its fields), but the document node is a document.
const char* const kDocumentNode = "a document $$ node";
// Takes the shared wrong values and adds a $$ node, which is wrong for every row except those
// marked isDocument.
std::vector<std::pair<std::string, Value>> wrongValues() {
    auto values = vux::testing::wrong_values();
    values.push_back({kDocumentNode, Doc::op_dollar_dollar(Doc::text(str("a")), Doc::text(str("b")))});
    return values;
}

// A row of the second table: call receives the wrong value and puts it where a value of type is
// read; group and name only label the row.
struct WrongValueRow {
    const char* group;
    const char* name;
    std::function<void(const Value&)> call;
    const char* type;                             // the type the text must name after "expected "
    bool isDocument = false;                      // the $$ node is of the type: not a wrong value here
    std::function<void()> nothingDone = nullptr;  // checked after each call: no effect on the system
};

// Whether the text names the type after "expected " (before the description of what came, ", got
// ..."), as a whole word. An empty reference may be refused by the first force, before any type
// is known.
::testing::AssertionResult namesExpected(const std::string& what, const std::string& type,
                                         bool emptyReference) {
    // With emptyReference set, a failure from the first force, before any type was known, is
    // accepted as it stands.
    if (emptyReference && what.find("expected a value, got an empty reference") != std::string::npos)
        return ::testing::AssertionSuccess();
    // Only the part from "expected " up to ", got " is searched, so a type named in the
    // description of the value that came cannot satisfy the check.
    const size_t at = what.find("expected ");
    if (at != std::string::npos) {
        const size_t got = what.find(", got ", at);
        // For "expected a Bool, got an Int", said is "expected a Bool".
        const std::string said = what.substr(at, got == std::string::npos ? std::string::npos : got - at);
        // Letters, digits and underscores count as word characters for the boundary test.
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        // Every occurrence is tried, since an earlier one may sit inside a longer word: for type
        // "Arch", the text "expected an ArchOS" fails here because "O" follows, and the search
        // goes on.
        for (size_t i = said.find(type); i != std::string::npos; i = said.find(type, i + 1)) {
            const size_t end = i + type.size();
            if ((i == 0 || !word(said[i - 1])) && (end == said.size() || !word(said[end])))
                return ::testing::AssertionSuccess();
        }
    }
    // Reached when "expected " is missing or no occurrence of the type stands as a whole word.
    return ::testing::AssertionFailure() << "the text does not name " << type << " as expected";
}

// Files and names the rows work on, unique to the process (both variants of the test may run at
// once).
struct Places {
    // The process identifier keeps the file and semaphore names apart from a second process
    // running the same test.
    std::string existing = ::testing::TempDir() + "misuse_table_" + std::to_string(getpid());
    // This path is removed in the constructor, so a file found there after a row means that row
    // created it.
    std::string missing = existing + "_never_created";
    // The name begins with a slash, as sem_open's names do.
    std::string semaphore = "/vux-misuse-table-" + std::to_string(getpid());
    Places() {
        FILE* f = std::fopen(existing.c_str(), "w");
        std::fputs("text\n", f);
        std::fclose(f);
        // Removing missing and unlinking the semaphore at the start means a leftover by those
        // names cannot make notCreated or noSemaphore fail.
        std::remove(missing.c_str());
        sem_unlink(semaphore.c_str());
    }
    // The destructor clears all three names again, whatever the rows left behind.
    ~Places() {
        std::remove(existing.c_str());
        std::remove(missing.c_str());
        sem_unlink(semaphore.c_str());
    }
};

// Builds the second table; the paths are copied into locals so the lambdas that capture by value
// hold their own strings.
std::vector<WrongValueRow> wrongValueRows(const Places& at) {
    using TH::list;
    using TH::mkName;
    const std::string existing = at.existing, missing = at.missing, semaphore = at.semaphore;
    // The identity, used as both branches of either.
    auto same = [](const Value& v) { return v; };
    // A function of two arguments answering the wrong value: a caller's comparison or equality.
    auto answering = [](const Value& w) {
        // Answers w for any two arguments; placed in an Ord or Eq record, it makes the library
        // read w as the result of compare or ==.
        return rts::fun<2>([w](const Value&, const Value&) { return w; });
    };
    // Renders a document and returns its text; rows use it only to see whether rendering throws.
    auto rendered = [](const Value& doc) { return to_string(Doc::render(doc)); };
    auto shown = [](const Value& dShow, const Value& x) { return to_string(Show::show(dShow, x)); };
    // Runs after rows whose wrong mode must stop an open: a file found at missing is removed, so
    // later rows start clean, and the row fails.
    auto notCreated = [missing] {
        if (access(missing.c_str(), F_OK) == 0) {
            std::remove(missing.c_str());
            ADD_FAILURE() << "the file was created";
        }
    };
    // Opening with flags 0 only finds an existing semaphore, so success means a row created it; it
    // is closed and unlinked before the failure is recorded.
    auto noSemaphore = [semaphore] {
        sem_t* s = sem_open(semaphore.c_str(), 0);
        if (s != SEM_FAILED) {
            sem_close(s);
            sem_unlink(semaphore.c_str());
            ADD_FAILURE() << "the semaphore was created";
        }
    };
    std::vector<WrongValueRow> rows = {
        // Enumerations read by their constructor.
        {"enumerations", "show of an Ordering", [=](const Value& w) { shown(Show::inst_Show_Ordering(), w); },
         "Ordering"},
        {"enumerations", "show of a Bool", [=](const Value& w) { shown(Show::inst_Show_Bool(), w); }, "Bool"},
        {"enumerations", "show of an IOMode",
         [=](const Value& w) { shown(HandleTypes::inst_Show_IOMode(), w); }, "IOMode"},
        {"enumerations", "prettyShow of an Ordering",
         [](const Value& w) { to_string(Pretty::prettyShow(Pretty::inst_Pretty_Ordering(), w)); },
         "Ordering"},
        {"enumerations", "pprCallconv", [](const Value& w) { to_string(PprLib::show(Ppr::pprCallconv(w))); },
         "Callconv"},
        {"enumerations", "pprSafety", [](const Value& w) { to_string(PprLib::show(Ppr::pprSafety(w))); },
         "Safety"},
        {"enumerations", "openFd's access mode",
         [=](const Value& w) {
             // The descriptor from a successful open is closed at once, so a row that fails to
             // throw leaves no open file.
             Posix::closeFd(
                 Posix::openFd(System::OsString::fromBytes(existing), w, Posix::defaultFileFlags()));
         },
         "OpenMode"},
        // Bools and Orderings that a caller's function answers.
        {"results of a caller's functions", "compare of [Int] whose element comparison answers it",
         [=](const Value& w) {
             // The Ord record for Int takes answering(w) as its compare; comparing the lists
             // starts with the first elements, 1 and 1, which already answer w.
             const Value dOrd = Classes::ordRecordFrom(Classes::inst_Eq_Int(), answering(w), Value());
             Classes::call(Classes::compare(Classes::inst_Ord_List(dOrd)), vux::testing::ints({1, 2}),
                           vux::testing::ints({1, 3}));
         },
         "Ordering"},
        {"results of a caller's functions", "filter with a predicate answering it",
         [](const Value& w) {
             // length walks the filtered list, so the predicate runs and its answer is read.
             List::length(
                 List::filter(rts::fun<1>([w](const Value&) { return w; }), vux::testing::ints({1, 2})));
         },
         "Bool"},
        {"results of a caller's functions", "not", [](const Value& w) { rts::force(Classes::not_(w)); },
         "Bool"},
        {"results of a caller's functions", "&& with it first",
         [](const Value& w) { rts::force(Classes::op_amp_amp(w, True())); }, "Bool"},
        {"results of a caller's functions", "and of a list holding it",
         [](const Value& w) {
             // and reads True first and goes on to w.
             List::and_(vux::testing::list({True(), w}));
         },
         "Bool"},
        {"results of a caller's functions", "== of lists whose element equality answers it",
         [=](const Value& w) {
             // Both lists start with 1, so list equality calls the element equality first, which
             // answers w.
             const Value dEq = Classes::eqRecordFrom(answering(w), Value());
             Classes::call(Classes::op_eq_eq(Classes::inst_Eq_List(dEq)), vux::testing::ints({1, 2}),
                           vux::testing::ints({1, 2}));
         },
         "Bool"},
        // Modes and records of flags: nothing may be done on the system before every one is read.
        {"modes and flag records", "openFile's mode (System.IO)",
         [=](const Value& w) { IO::runIO(System::IO::openFile(str(missing), w)); }, "IOMode", false,
         notCreated},
        {"modes and flag records", "openFile's mode (a native path)",
         [=](const Value& w) { IO::runIO(File::openFile(System::OsString::fromBytes(missing), w)); },
         "IOMode", false, notCreated},
        {"modes and flag records", "hSetBinaryMode's flag",
         [=](const Value& w) {
             // The existing file opens in read mode, so only the flag given below can make the row
             // fail.
             const Value h = IO::runIO(System::IO::openFile(str(existing), HandleTypes::ReadMode()));
             IO::runIO(System::IO::hSetBinaryMode(h, w));
         },
         "Bool"},
        {"modes and flag records", "the append flag of openFd's record",
         [=](const Value& w) {
             // withFlag sets one field of the default flag record to w; the access mode and path
             // are valid.
             Posix::closeFd(Posix::openFd(System::OsString::fromBytes(existing), Posix::ReadOnly(),
                                          Posix::withFlag(Posix::defaultFileFlags(), Posix::append, w)));
         },
         "Bool"},
        {"modes and flag records", "the sync flag of openFd's record",
         [=](const Value& w) {
             Posix::closeFd(Posix::openFd(System::OsString::fromBytes(existing), Posix::ReadOnly(),
                                          Posix::withFlag(Posix::defaultFileFlags(), Posix::sync, w)));
         },
         "Bool"},
        {"modes and flag records", "the create flag of semOpen's record",
         [=](const Value& w) {
             // The flag record is built with rts::con directly, w in the first field and False in
             // the second; the mode and count are ordinary, so only the flag is wrong.
             PosixSem::semOpen(str(semaphore), rts::con(PosixSem::OpenSemFlags_tag, w, False()),
                               Posix::FileMode(0600), 1);
         },
         "Bool", false, noSemaphore},
        {"modes and flag records", "the exclusive flag of semOpen's record",
         [=](const Value& w) {
             // Here the first field is True and w sits in the second field.
             PosixSem::semOpen(str(semaphore), rts::con(PosixSem::OpenSemFlags_tag, True(), w),
                               Posix::FileMode(0600), 1);
         },
         "Bool", false, noSemaphore},
        {"modes and flag records", "compactSized's sharing flag",
         [](const Value& w) { IO::runIO(VUX::Compact::compactSized(I_hash(4096), w, str("a"))); }, "Bool"},
        {"modes and flag records", "beside's flag",
         [=](const Value& w) { rendered(Annotated::beside(Doc::text(str("a")), w, Doc::text(str("b")))); },
         "Bool"},
        {"modes and flag records", "the flag of a Beside node",
         [=](const Value& w) { rendered(Annotated::Beside(Doc::text(str("a")), w, Doc::text(str("b")))); },
         "Bool"},
        {"modes and flag records", "maybeParens's flag",
         [=](const Value& w) { rendered(Doc::maybeParens(w, Doc::text(str("a")))); }, "Bool"},
        {"modes and flag records", "a style's mode",
         [](const Value& w) {
             // The style's other two fields are ordinary numbers, so only the mode is wrong.
             to_string(Doc::renderStyle(Annotated::Style(w, I_hash(80), VUX::Types::F_hash(1.5f)),
                                        Doc::text(str("a"))));
         },
         "Mode"},
        // Sums whose constructors have fields.
        {"sum types with fields", "either",
         [=](const Value& w) { rts::force(Data::Either::either(rts::fun<1>(same), rts::fun<1>(same), w)); },
         "Either"},
        {"sum types with fields", "liftEither",
         [](const Value& w) {
             // liftEither under the Maybe instance reads w as an Either to choose its result.
             rts::force(Control::Monad::Error::Class::liftEither(
                 Control::Monad::Error::Class::inst_MonadError_Maybe(), w));
         },
         "Either"},
        {"sum types with fields", "rnf of an Either",
         [](const Value& w) {
             const Value scalar = Control::DeepSeq::inst_NFData_Scalar();
             // rnf must read the constructor of the Either before it can tell which scalar to
             // force.
             rts::force(Control::DeepSeq::rnf(Control::DeepSeq::inst_NFData_Either(scalar, scalar), w));
         },
         "Either"},
        {"sum types with fields", "prettyShow of a Maybe",
         [](const Value& w) {
             // The Maybe record reads the constructor before printing any Int.
             to_string(Pretty::prettyShow(Pretty::inst_Pretty_Maybe(Pretty::inst_Pretty_Int()), w));
         },
         "Maybe"},
        {"sum types with fields", "prettyShow of an Either",
         [](const Value& w) {
             // The Either record takes one Int record for each side.
             to_string(Pretty::prettyShow(
                 Pretty::inst_Pretty_Either(Pretty::inst_Pretty_Int(), Pretty::inst_Pretty_Int()), w));
         },
         "Either"},
        {"sum types with fields", "show of a Maybe",
         [=](const Value& w) { shown(Show::inst_Show_Maybe(Show::inst_Show_Int()), w); }, "Maybe"},
        {"sum types with fields", "show of an Either",
         [=](const Value& w) {
             // The Either record takes one Int record for each side.
             shown(Show::inst_Show_Either(Show::inst_Show_Int(), Show::inst_Show_Int()), w);
         },
         "Either"},
        // The syntax printer's small types, inside the trees that hold them.
        {"syntax printer", "a role in a role annotation",
         [](const Value& w) { printed(Ppr::inst_Ppr_Dec(), TH::RoleAnnotD(mkName("T"), list({w}))); },
         "Role"},
        {"syntax printer", "the inline of an INLINE pragma",
         [](const Value& w) {
             printed(Ppr::inst_Ppr_Dec(),
                     TH::PragmaD(TH::InlineP(mkName("f"), w, TH::FunLike(), TH::AllPhases())));
         },
         "Inline"},
        {"syntax printer", "the strictness of a constructor's field",
         [](const Value& w) {
             // w stands for the strictness inside the Bang that marks the constructor's only
             // field.
             printed(Ppr::inst_Ppr_Con(),
                     TH::NormalC(mkName("C"), list({TH::pair(TH::Bang(TH::NoSourceUnpackedness(), w),
                                                             TH::ConT(mkName("Int")))})));
         },
         "SourceStrictness"},
        {"syntax printer", "the flavour of a printed name",
         [](const Value& w) { printed(Ppr::inst_Ppr_Name(), TH::Name(TH::str("x"), w)); }, "NameFlavour"},
        {"syntax printer", "the flavour of a name compared for equality",
         [](const Value& w) {
             // Both names have the base "x", so equality cannot decide before reading the flavour.
             Classes::call(Classes::op_eq_eq(TH::inst_Eq_Name()), TH::Name(TH::str("x"), w), mkName("x"));
         },
         "NameFlavour"},
        {"syntax printer", "the space of a global name compared",
         [](const Value& w) {
             // Package, module and base are equal on both sides, so the comparison reaches the
             // name space.
             Classes::call(Classes::compare(TH::inst_Ord_Name()), TH::mkNameG(w, "p", "M", "x"),
                           TH::mkNameG(TH::VarName(), "p", "M", "x"));
         },
         "NameSpace"},
        {"syntax printer", "the space of a tuple's name", [](const Value& w) { TH::mk_tup_name(1, w, true); },
         "NameSpace"},
        {"syntax printer", "the namespace of a fixity declaration",
         [](const Value& w) {
             // The fixity is valid, so printing reaches w in the namespace slot.
             printed(Ppr::inst_Ppr_Dec(), TH::InfixD(TH::Fixity(TH::int_(6), TH::InfixL()), w, mkName("+")));
         },
         "NamespaceSpecifier"},
        // Coverage labels.
        {"coverage labels", "the hash of a CondBox",
         [](const Value& w) { rts::force(rts::apply(Mix::inst_CoverHash_CondBox(), w)); }, "CondBox"},
        {"coverage labels", "the hash of a BoxLabel",
         [](const Value& w) { rts::force(rts::apply(Mix::inst_CoverHash_BoxLabel(), w)); }, "BoxLabel"},
        {"coverage labels", "the hash of a BinBox's condition",
         [](const Value& w) {
             // w stands for the condition inside a valid BinBox.
             rts::force(rts::apply(Mix::inst_CoverHash_BoxLabel(), Mix::BinBox(w, False())));
         },
         "CondBox"},
        {"coverage labels", "the hash of an ExpBox's flag",
         [](const Value& w) { rts::force(rts::apply(Mix::inst_CoverHash_BoxLabel(), Mix::ExpBox(w))); },
         "Bool"},
        {"coverage labels", "compare of CondBoxes",
         [](const Value& w) {
             // The right operand is a valid CondBox, so only w can be refused.
             Classes::call(Classes::compare(Mix::inst_Ord_CondBox()), w, Mix::GuardBinBox());
         },
         "CondBox"},
        {"coverage labels", "compare of BoxLabels",
         [](const Value& w) {
             // The right operand is a valid BoxLabel, so only w can be refused.
             Classes::call(Classes::compare(Mix::inst_Ord_BoxLabel()), w, Mix::ExpBox(True()));
         },
         "BoxLabel"},
        {"coverage labels", "== of CondBoxes",
         [](const Value& w) {
             // The right operand is a valid CondBox, so only w can be refused.
             Classes::call(Classes::op_eq_eq(Mix::inst_Eq_CondBox()), w, Mix::QualBinBox());
         },
         "CondBox"},
        {"coverage labels", "show of a CondBox", [=](const Value& w) { shown(Mix::inst_Show_CondBox(), w); },
         "CondBox"},
        {"coverage labels", "show of a BoxLabel",
         [=](const Value& w) { shown(Mix::inst_Show_BoxLabel(), w); }, "BoxLabel"},
        // Targets.
        {"Arch and OS", "compare of Archs",
         [](const Value& w) {
             // The right operand is a valid Arch, so only w can be refused.
             Classes::call(Classes::compare(ArchOS::inst_Ord_Arch()), w, ArchOS::ArchX86());
         },
         "Arch"},
        {"Arch and OS", "compare of OSes",
         [](const Value& w) { Classes::call(Classes::compare(ArchOS::inst_Ord_OS()), w, ArchOS::OSLinux()); },
         "OS"},
        {"Arch and OS", "== of Archs",
         [](const Value& w) {
             // The right operand is a valid Arch, so only w can be refused.
             Classes::call(Classes::op_eq_eq(ArchOS::inst_Eq_Arch()), w, ArchOS::ArchX86());
         },
         "Arch"},
        {"Arch and OS", "== of OSes",
         [](const Value& w) { Classes::call(Classes::op_eq_eq(ArchOS::inst_Eq_OS()), w, ArchOS::OSLinux()); },
         "OS"},
        {"Arch and OS", "compare of the arches of ArchOS pairs",
         [](const Value& w) {
             // Both pairs hold the same OS, so only the arches, one of them w, can be refused.
             Classes::call(Classes::compare(ArchOS::inst_Ord_ArchOS()), ArchOS::ArchOS(w, ArchOS::OSLinux()),
                           ArchOS::ArchOS(ArchOS::ArchX86(), ArchOS::OSLinux()));
         },
         "Arch"},
        {"Arch and OS", "stringEncodeOS", [](const Value& w) { to_string(ArchOS::stringEncodeOS(w)); }, "OS"},
        {"Arch and OS", "stringEncodeArch", [](const Value& w) { to_string(ArchOS::stringEncodeArch(w)); },
         "Arch"},
        {"Arch and OS", "stringEncodeArch of an ARM target's level",
         [](const Value& w) {
             // w stands in the first field of ArchARM, read as an ArmISA; the list and the float
             // ABI are valid.
             to_string(ArchOS::stringEncodeArch(ArchOS::ArchARM(w, vux::testing::list({}), ArchOS::HARD())));
         },
         "ArmISA"},
        // The kinds of exceptions.
        {"exception kinds", "show of an ArithException",
         [=](const Value& w) { shown(Exception::inst_Show_ArithException(), w); }, "ArithException"},
        {"exception kinds", "show of an IOErrorType",
         [=](const Value& w) { shown(IOError::inst_Show_IOErrorType(), w); }, "IOErrorType"},
        {"exception kinds", "show of an IOException of that kind",
         [=](const Value& w) {
             // Every other field of the IOError is valid, so showing it reaches the error type.
             shown(IOError::inst_Show_IOException(),
                   IOError::IOError(VUX::Internal::Maybe::Nothing(), w, str("loc"), str(""),
                                    VUX::Internal::Maybe::Nothing(), VUX::Internal::Maybe::Nothing()));
         },
         "IOErrorType"},
        {"exception kinds", "== of IOErrorTypes",
         [](const Value& w) {
             // A valid IOErrorType as the right operand, so only w can be refused.
             Classes::call(Classes::op_eq_eq(IOError::inst_Eq_IOErrorType()), w,
                           IOError::IOErrorType(IOError::UserError_tag));
         },
         "IOErrorType"},
    };
    // The document brackets: a value of another type is no empty document.
    const std::pair<const char*, Value (*)(const Value&)> brackets[] = {
        {"parens", Doc::parens}, {"brackets", Doc::brackets},         {"braces", Doc::braces},
        {"quotes", Doc::quotes}, {"doubleQuotes", Doc::doubleQuotes},
    };
    // A bracket takes a document, and the $$ node is one, so these rows set isDocument and skip
    // that value.
    for (const auto& [name, bracket] : brackets)
        rows.push_back({"document brackets", name, [=, f = bracket](const Value& w) { rendered(f(w)); },
                        "document", true});
    return rows;
}

// Runs every row with every wrong value, each both as given and still suspended.
TEST(Misuse, AValueOfAnotherTypeIsRefusedByEveryLibrary) {
    // The files and the semaphore name stay in place for the whole loop and are cleared when it
    // ends.
    const Places places;
    for (const WrongValueRow& row : wrongValueRows(places)) {
        for (const auto& [name, value] : wrongValues()) {
            // The $$ node is a valid argument for document rows, so it would not be refused there.
            if (row.isDocument && name == kDocumentNode) continue;
            // The value as it is, and the same value still suspended: a reader forces before it looks.
            for (const bool suspended : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + ", given " + name + (suspended ? ", suspended" : ""));
                try {
                    // The suspended form holds its own copy of the value; the reader must force it
                    // before it can look at the constructor.
                    row.call(suspended ? rts::delay([v = value] { return v; }) : value);
                    ADD_FAILURE() << "no exception";
                } catch (const rts::Exception& e) {
                    const std::string what = e.what();
                    // !value is true for the empty reference, and namesExpected then also accepts
                    // the text from the first force.
                    EXPECT_TRUE(namesExpected(what, row.type, !value)) << what;
                    EXPECT_EQ(rts::display(e), what);
                }
                // The check for side effects runs after each call, whether or not it threw.
                if (row.nothingDone) row.nothingDone();
            }
        }
    }
}

}  // namespace
