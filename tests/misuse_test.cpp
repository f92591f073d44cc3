// Mistakes a C++ caller can make with the public interfaces, all of which compile, since every
// value is an rts::Value: each raises an rts::Exception whose text names the kind of value that
// was expected, instead of crashing or answering something wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "System/File/OsPath.h"
#include "System/OsString.h"
#include "System/Semaphore.h"
#include "Testing.h"
#include "Text/PrettyPrint/DrovaneClass.h"
#include "Trace/Cover/Tix.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Compact.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/HandleTypes.h"
#include "VUX/Internal/IO.h"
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

struct Misuse {
    const char* name;
    std::function<void()> body;
    const char* expected;  // the kind of value the text must name as expected
};

std::string printed(const Value& dPpr, const Value& x) { return to_string(Ppr::pprint(dPpr, x)); }

// A file that exists, for the brackets to open.
struct ExistingFile {
    std::string path = ::testing::TempDir() + "misuse_test_file";
    ExistingFile() {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("text\n", f);
        std::fclose(f);
    }
    ~ExistingFile() { std::remove(path.c_str()); }
};

TEST(Misuse, EachMistakeRaisesAnExceptionNamingWhatWasExpected) {
    const ExistingFile file;
    const Value x = TH::VarE(TH::mkName("x"));
    const Value body = TH::NormalB(x);
    const Value pattern = TH::VarP(TH::mkName("x"));
    const Value declaration = TH::SigD(TH::mkName("f"), TH::ConT(TH::mkName("T")));
    const Value function = rts::fun<1>([](const Value& v) { return v; });
    const Value mailbox = rts::newMVar_hash();
    const Value bytes = [] {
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
             printed(Ppr::inst_Ppr_Exp(), TH::list({x, x}));
         },
         "expected "},
        {"a list shown with the record of Int",
         [&] { to_string(VUX::Internal::Show::show(VUX::Internal::Show::inst_Show_Int(), str("hi"))); },
         "unboxed word"},
        {"a boxed Int converted to text", [] { List::toUtf8(VUX::Types::I_hash(5)); }, "expected a list"},
        {"a list of negative Ints converted to text",
         [] {
             List::toUtf8(vux::testing::ints({104, -1}));
         },
         "expected a character"},
        {"a pair converted to code points", [] { List::codePoints(VUX::Tuple::Tuple2(str("a"), str("b"))); },
         "expected a list"},
        {"a String where a native path is expected", [&] { IO::runIO(File::readFile_prime(str(file.path))); },
         "expected a byte array"},
        {"an action where withFile wants a function to an action",
         [&] {
             IO::runIO(File::withFile(System::OsString::fromBytes(file.path),
                                      VUX::Internal::HandleTypes::ReadMode(),
                                      IO::returnIO(VUX::Tuple::Unit())));
         },
         "expected a function"},
        {"an OS where an Arch is expected", [] { ArchOS::stringEncodeArch(ArchOS::OSLinux()); },
         "expected a value of type Arch"},
        {"an OS of a tag no Arch has", [] { ArchOS::isARM(ArchOS::OSVuxjs()); },
         "expected a value of type Arch"},
        {"an Arch where an OS is expected", [] { ArchOS::stringEncodeOS(ArchOS::ArchX86()); },
         "expected a value of type OS"},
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
             to_string(Pretty::prettyShow(Pretty::inst_Pretty_List(Pretty::inst_Pretty_Int()), function));
         },
         "expected a list"},
        // The handles on semaphores and regions: their runtime object is checked in every build.
        {"a list where a semaphore is expected",
         [] {
             IO::runIO(Semaphore::waitOnSemaphore(vux::testing::ints({1, 2})));
         },
         "expected a semaphore"},
        {"a String where a semaphore is expected", [] { IO::runIO(Semaphore::waitOnSemaphore(str("name"))); },
         "expected a semaphore"},
        {"a pair where a semaphore is expected",
         [] {
             IO::runIO(
                 Semaphore::releaseSemaphore(VUX::Tuple::Tuple2(str("a"), str("b")), VUX::Types::I_hash(1)));
         },
         "expected a semaphore"},
        {"a triple where a compact region's handle is expected",
         [] {
             IO::runIO(VUX::Compact::inCompact(VUX::Tuple::Tuple3(str("a"), str("b"), str("c")), str("a")));
         },
         "expected a compact region"},
    };
    for (const Misuse& m : cases) {
        SCOPED_TRACE(m.name);
        try {
            m.body();
            ADD_FAILURE() << "no exception";
        } catch (const rts::Exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(m.expected), std::string::npos) << what;
            EXPECT_EQ(rts::display(e), what);
        }
    }
}

TEST(Misuse, AnExceptionWhoseMessageIsNotAStringIsDescribedByItsShape) {
    // An error whose message is a native path, not a String: its display raises inside, and the
    // text falls back to the shape of the value.
    const Value odd = VUX::Internal::Exception::toException(
        VUX::Internal::Exception::inst_Exception_ErrorCall(),
        VUX::Internal::Exception::ErrorCall(System::OsString::fromBytes("path")));
    const rts::Exception e(odd, rts::RtsError::None, false);
    const std::string text = rts::display(e);
    EXPECT_NE(text.find("cannot be shown"), std::string::npos) << text;
    EXPECT_NE(text.find("a constructor with tag"), std::string::npos) << text;
    EXPECT_EQ(e.what(), text);
}

}  // namespace
