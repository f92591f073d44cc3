// Values of the wrong type where the base layer reads a caller's value by its constructor: an
// argument, a field of one, or what a caller's function or action answers. Each is refused with an
// rts::Exception whose text names the type that was expected, never read as some constructor of
// that type, and nothing acts on it first (no file opened or created, no buffer written, no setting
// changed).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "Data/Either.h"
#include "Testing.h"
#include "VUX/Internal/Base.h"
#include "VUX/Internal/Conc.h"
#include "VUX/Internal/Encoding.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/HandleTypes.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/IOError.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Real.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/Stack.h"
#include "VUX/Internal/Text/ParserCombinators/ReadP.h"
#include "VUX/Internal/Text/Read/Lex.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/MVar.h"

using namespace vux;
using namespace VUX::Internal;
using namespace VUX::Internal::HandleTypes;
using namespace VUX::Types;
using rts::Value;
using vux::testing::failure;
using vux::testing::str;
using vux::testing::to_string;
namespace Either = Data::Either;
namespace Lex = VUX::Internal::Text::Read::Lex;
namespace ReadP = VUX::Internal::Text::ParserCombinators::ReadP;

namespace {

// The wrong values, each of a shape no type below has unless its row says so: the shared ones and
// three fields at tag 7, the shape of a document's `$$` node.
std::vector<std::pair<std::string, Value>> wrongValues() {
    // A fresh vector on each call, so `expectRefused` and the system test each iterate their own
    // copy of the shared wrong values plus the one added below.
    auto values = vux::testing::wrong_values();
    // Three fields at tag 7, filled with `Nil()`, `False()` and `Nil()`; no row names it as
    // `sameShape`, so every operation must refuse it.
    values.push_back({"a document node", rts::con(7, Nil(), False(), Nil())});
    return values;
}

// One operation under test: `apply` hands the wrong value to it, `expected` is the type
// description that must follow "expected " at the very start of the error text, and `sameShape`
// names the entry of `wrongValues()` the operation may accept, which `expectRefused` skips.
struct Row {
    const char* operation;
    std::function<void(const Value&)> apply;  // given the wrong value
    const char* expected;                     // what the text must say was expected
    const char* sameShape = "";               // the wrong value of the type's own shape, not refused
};

// Every wrong value not of the type's shape, given to every operation: the text names the type.
void expectRefused(const std::vector<Row>& rows) {
    // Every row is paired with every wrong value, each pairing run on its own, so a failure
    // reports both the operation and the value's name.
    for (const Row& row : rows)
        for (const auto& [name, valueBound] : wrongValues()) {
            const auto& value = valueBound;  // a lambda captures it, which clang 14 cannot do with a binding
            // A value whose shape is the type's own may be read as that type (a two-field tuple as
            // a pair, or as a Ratio), so it is not expected to fail.
            if (name == row.sameShape) continue;
            // `failure` runs the call and answers the text of what it raised; a call that raises
            // nothing answers a text that fails the prefix check below.
            const std::string text = failure([&] { row.apply(value); });
            // `rfind` from position 0 only matches at index 0, so comparing with 0 checks a
            // prefix: "expected a Bool, got ..." passes, while "got x, expected a Bool" does not.
            EXPECT_EQ(text.rfind(std::string("expected ") + row.expected, 0), 0u)
                << row.operation << ", given " << name << ": " << text;
        }
}

// The result is turned into a `std::string`, so the whole text is demanded and a refusal raises
// here instead of staying inside a suspended string.
std::string shown(const Value& dShow, const Value& x) { return to_string(Show::show(dShow, x)); }
// A one-argument function that ignores its argument and answers `v`; the rows use it to make a
// caller's function, predicate or handler answer the wrong value.
Value constantFunction(const Value& v) {
    return rts::fun<1>([v](const Value&) { return v; });
}
// Runs an IO action and answers its result, so a refused argument raises at this call.
Value run(const Value& action) { return IO::runIO(action); }
// True when `stat` succeeds on the path; the tests use it to show that no file was created.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}
// The size in bytes, or -1 when `stat` fails, so an empty file is told apart from a missing one.
off_t sizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(Misuse, TextFormsOfTheBasicTypes) {
    // The tuple and Rational rows skip "a pair", since a two-field value of that shape is a valid
    // pair, and a Ratio is read from the same shape.
    expectRefused({
        {"show of an Ordering", [](const Value& v) { shown(Show::inst_Show_Ordering(), v); }, "an Ordering"},
        {"show of a Bool", [](const Value& v) { shown(Show::inst_Show_Bool(), v); }, "a Bool"},
        {"show of a unit", [](const Value& v) { shown(Show::inst_Show_Unit(), v); }, "a unit"},
        {"show of a pair of Ints",
         [](const Value& v) {
             shown(Show::inst_Show_Tuple2(Show::inst_Show_Int(), Show::inst_Show_Int()), v);
         },
         "a tuple of 2 components", "a pair"},
        {"show of a triple",
         [](const Value& v) {
             // One Show Int record serves all three components.
             const Value i = Show::inst_Show_Int();
             shown(Show::inst_Show_Tuple3(i, i, i), v);
         },
         "a tuple of 3 components"},
        {"show of a Rational", [](const Value& v) { shown(Real::inst_Show_Rational(), v); }, "a Ratio",
         "a pair"},
        // Derived forms check their own values.
        {"show of a Maybe Int",
         [](const Value& v) { shown(Show::inst_Show_Maybe(Show::inst_Show_Int()), v); },
         "a value of type Maybe"},
        {"show of an Either",
         [](const Value& v) {
             shown(Show::inst_Show_Either(Show::inst_Show_Int(), Show::inst_Show_Int()), v);
         },
         "a value of type Either"},
    });
}

TEST(Misuse, EitherMaybePairsAndRatios) {
    // Despite its name, `id` answers 0 for any argument; these rows only need a function that
    // never reads what it is given.
    const Value id = constantFunction(I_hash(0));
    // The ratio 1, well formed, so that in the two ratio rows only the other operand can be
    // refused.
    const Value one = Real::rationalFromInteger(VUX::Num::Integer::IS(1));
    expectRefused({
        {"either", [&](const Value& v) { Either::either(id, id, v); }, "an Either"},
        {"fmap over an Either", [&](const Value& v) { Base::fmap(Either::inst_Functor_Either(), id, v); },
         "an Either"},
        {">>= of an Either", [&](const Value& v) { Base::op_gt_gt_eq(Either::inst_Monad_Either(), v, id); },
         "an Either"},
        {"<> of Eithers",
         [](const Value& v) { Base::op_lt_gt(Either::inst_Semigroup_Either(), v, Either::Right(I_hash(1))); },
         "an Either"},
        {"sconcat of Eithers, its first element",
         [](const Value& v) {
             // The wrong value is the head of a non-empty list whose rest is empty, so the list
             // itself is well formed and only its element is refused.
             rts::apply(Base::sconcat(Either::inst_Semigroup_Either()), Base::op_colon_bar(v, Nil()));
         },
         "an Either"},
        {"sconcat of Eithers, the list",
         [](const Value& v) { rts::apply(Base::sconcat(Either::inst_Semigroup_Either()), v); },
         "a non-empty list", "a pair"},
        {"maybe", [&](const Value& v) { Maybe::maybe(I_hash(0), id, v); }, "a Maybe"},
        {"fromMaybe", [](const Value& v) { Maybe::fromMaybe(I_hash(0), v); }, "a Maybe"},
        {"fst", [](const Value& v) { Base::fst(v); }, "a pair", "a pair"},
        {"snd", [](const Value& v) { Base::snd(v); }, "a pair", "a pair"},
        {"fmap over a non-empty list",
         [&](const Value& v) { Base::fmap(Base::inst_Functor_NonEmpty(), id, v); }, "a non-empty list",
         "a pair"},
        {"a ratio compared", [&](const Value& v) { Real::ratioCompare(v, one); }, "a Ratio", "a pair"},
        {"a ratio added to", [&](const Value& v) { Real::ratioPlus(one, v); }, "a Ratio", "a pair"},
    });
}

// What a caller's predicate answers is a caller's value too.
TEST(Misuse, BoolsThatPredicatesAnswer) {
    expectRefused({
        {"filter with a predicate answering it",
         [](const Value& v) {
             // The predicate answers `v` for every element, so `filter` must read `v` as a Bool on
             // the first element of [1, 2].
             List::filter(constantFunction(v), vux::testing::ints({1, 2}));
         },
         "a Bool"},
        {"and of a list holding it",
         [](const Value& v) {
             // `True` comes first so that `and_` goes on to `v`; a leading `False` could end the
             // walk before `v` is read.
             List::and_(vux::testing::list({True(), v}));
         },
         "a Bool"},
        {"or of a list holding it",
         [](const Value& v) {
             // `False` first for the same reason: `or_` must continue past it and read `v`.
             List::or_(vux::testing::list({False(), v}));
         },
         "a Bool"},
    });
}

TEST(Misuse, ExceptionsErrorsAndCallStacks) {
    // A well-formed IOException, the base into which the wrong kinds and handles are set below.
    const Value error = IOError::userError(str("boom"));
    // A well-formed source location, so in the call-stack rows the wrong value is the only bad
    // part.
    const Value here = Stack::srcLoc({"p", "M", "M.hs", 1, 2, 1, 3});
    // An Exception record whose own operations answer the wrong value.
    auto recordAnswering = [](const Value& v) {
        // Every function slot of the record answers `v`, while its type token and Show come from
        // ErrorCall; whichever function the base layer calls hands it the wrong value.
        const Value f = constantFunction(v);
        return Exception::C_Exception(Exception::tcErrorCall.value(), Exception::inst_Show_ErrorCall(), f, f,
                                      f);
    };
    expectRefused({
        {"show of an ArithException", [](const Value& v) { shown(Exception::inst_Show_ArithException(), v); },
         "an ArithException"},
        {"show of an AsyncException", [](const Value& v) { shown(Exception::inst_Show_AsyncException(), v); },
         "an AsyncException"},
        {"show of an ErrorCall", [](const Value& v) { shown(Exception::inst_Show_ErrorCall(), v); },
         "an ErrorCall"},
        {"show of NonTermination", [](const Value& v) { shown(Exception::inst_Show_NonTermination(), v); },
         "a NonTermination"},
        {"show of a SomeException", [](const Value& v) { shown(Exception::inst_Show_SomeException(), v); },
         "a SomeException"},
        {"show of a SomeAsyncException",
         [](const Value& v) { shown(Exception::inst_Show_SomeAsyncException(), v); }, "a SomeAsyncException",
         "a pair"},
        {"the text of a raised value", [](const Value& v) { Exception::displaySomeException(v); },
         "a SomeException"},
        {"catch, the record's fromException answering it",
         [&](const Value& v) {
             // An ErrorCall that is really raised, so `catch_` must ask the record's fromException
             // whether the handler applies; that answer is what is refused as "a Maybe".
             const Value raise =
                 Exception::throwIO(Exception::inst_Exception_ErrorCall(), Exception::ErrorCall(str("x")));
             // The handler would return 0; the row passes only if the record's answer is refused
             // before any handler runs.
             run(Exception::catch_(recordAnswering(v), raise, constantFunction(IO::returnIO(I_hash(0)))));
         },
         "a Maybe"},
        {"a throw with a call stack, the record's toException answering it",
         [&](const Value& v) {
             // The record's toException turns the thrown 0 into `v`, which must be a
             // SomeException.
             Exception::throwWithCallStack(recordAnswering(v), I_hash(0), Stack::emptyCallStack());
         },
         "a SomeException"},
        {"show of an IOErrorType", [](const Value& v) { shown(IOError::inst_Show_IOErrorType(), v); },
         "an IOErrorType"},
        {"== of IOErrorTypes",
         [](const Value& v) {
             // `==` is forced, since applying it alone may leave the comparison suspended; the EOF
             // value on the left is a valid IOErrorType.
             rts::force(rts::apply(VUX::Classes::op_eq_eq(IOError::inst_Eq_IOErrorType()),
                                   IOError::IOErrorType(IOError::EOF_tag), v));
         },
         "an IOErrorType"},
        {"show of an IOException", [](const Value& v) { shown(IOError::inst_Show_IOException(), v); },
         "an IOException"},
        {"an IOException's text", [](const Value& v) { IOError::ioeGetErrorString(v); }, "an IOException"},
        {"an IOException's errno", [](const Value& v) { IOError::ioeGetErrno(v); }, "an IOException"},
        {"a kind set into an IOException, asked for",
         [&](const Value& v) { IOError::isDoesNotExistError(IOError::ioeSetErrorType(error, v)); },
         "an IOErrorType"},
        {"a kind set into an IOException, shown",
         [&](const Value& v) { shown(IOError::inst_Show_IOException(), IOError::ioeSetErrorType(error, v)); },
         "an IOErrorType"},
        {"an errno set into an IOException",
         [&](const Value& v) {
             // Every argument but the fifth is well formed, so reading the errno meets only `v`.
             const Value e = IOError::IOError(Maybe::Nothing(), IOError::IOErrorType(IOError::EOF_tag), Nil(),
                                              Nil(), v, Maybe::Nothing());
             IOError::ioeGetErrno(e);
         },
         "a Maybe"},
        {"a handle set into an IOException, shown",
         [&](const Value& v) { shown(IOError::inst_Show_IOException(), IOError::ioeSetHandle(error, v)); },
         "a Handle", "a pair"},
        {"pushCallStack", [&](const Value& v) { Stack::pushCallStack(str("f"), here, v); }, "a CallStack"},
        {"popCallStack", [](const Value& v) { Stack::popCallStack(v); }, "a CallStack"},
        {"prettyCallStack", [](const Value& v) { Stack::prettyCallStack(v); }, "a CallStack"},
        {"the end of a call stack",
         [&](const Value& v) { Stack::prettyCallStack(Stack::PushCallStack(str("f"), here, v)); },
         "a CallStack"},
        {"prettySrcLoc", [](const Value& v) { Stack::prettySrcLoc(v); }, "a SrcLoc"},
    });
    // A tag as C++ gives it is checked too.
    EXPECT_EQ(failure([] { Exception::throwArith(6); }).rfind("expected an ArithException", 0), 0u);
}

// A TextEncoding's shape (its name, a word) holding a word that is no codec.
Value encodingWithWord(uint64_t word) {
    // Built by hand so that the word slot can hold any number: slot 0 holds the name as a
    // reference, slot 1 a raw word.
    rts::Object* o = rts::alloc_con(Encoding::TextEncoding_tag, 1, 1);
    rts::con_slots(o)[0].ref = str("UTF-8").detach();
    rts::con_slots(o)[1].word = word;
    return Value::adopt(o);
}

TEST(Misuse, HandlesAndEncodings) {
    vux::testing::TempDirectory dir;
    // A real handle in a temporary directory; every refused call below must leave its settings as
    // they are.
    const Value h = run(Handle::openFile(str(dir / "written"), WriteMode()));
    const Value locale = Encoding::localeEncoding();
    const Value fileSystem = Encoding::fileSystemEncoding();
    // Reads the handle's current encoding, taking it out of the Just that `hGetEncoding` answers.
    auto encodingOfHandle = [&] {
        const Value found = run(Handle::hGetEncoding(h));
        return rts::field(Maybe::forceMaybe(found), 0);
    };
    // Snapshots taken before any refused call and compared by identity at the end, so a setting
    // replaced even by an equal value would be caught.
    const Value handleEncoding = encodingOfHandle();
    expectRefused({
        {"show of a Handle", [](const Value& v) { shown(inst_Show_Handle(), v); }, "a Handle", "a pair"},
        {"hPutStr to it", [](const Value& v) { run(Handle::hPutStr(v, str("x"))); }, "a Handle", "a pair"},
        {"hClose of it", [](const Value& v) { run(Handle::hClose(v)); }, "a Handle", "a pair"},
        {"show of an IOMode", [](const Value& v) { shown(inst_Show_IOMode(), v); }, "an IOMode"},
        {"hSetBinaryMode", [&](const Value& v) { run(Handle::hSetBinaryMode(h, v)); }, "a Bool"},
        {"hSetBuffering", [&](const Value& v) { run(Handle::hSetBuffering(h, v)); }, "a BufferMode"},
        {"hSetBuffering, a block's size",
         [&](const Value& v) { run(Handle::hSetBuffering(h, BlockBuffering(v))); }, "a Maybe"},
        {"hSetEncoding", [&](const Value& v) { run(Handle::hSetEncoding(h, v)); }, "a TextEncoding"},
        {"the codec of an encoding", [](const Value& v) { Encoding::codecOf(v); }, "a TextEncoding"},
        {"setLocaleEncoding", [](const Value& v) { run(Encoding::setLocaleEncoding(v)); }, "a TextEncoding"},
        {"setFileSystemEncoding", [](const Value& v) { run(Encoding::setFileSystemEncoding(v)); },
         "a TextEncoding"},
    });
    // The right shape with a word that picks no codec, so only the check of the word can refuse
    // it.
    const Value noCodec = encodingWithWord(9);
    for (const Value& action : {Handle::hSetEncoding(h, noCodec), Encoding::setLocaleEncoding(noCodec),
                                Encoding::setFileSystemEncoding(noCodec)})
        EXPECT_EQ(failure([&] { run(action); }).rfind("expected a TextEncoding", 0), 0u);
    // A handle of the right shape put together around a mailbox that holds something else.
    const Value cell = rts::newMVar_hash();
    // The mailbox holds an Int, not a handle's state, so each action on the made-up handle must
    // refuse what it reads there.
    rts::putMVar_hash(cell, I_hash(5));
    const Value madeUp = FileHandle(str("made up"), cell);
    for (const Value& action :
         {Handle::hPutStr(madeUp, str("x")), Handle::hClose(madeUp), Handle::hFlush(madeUp)})
        EXPECT_EQ(failure([&] { run(action); }).rfind("expected a handle's state", 0), 0u);
    // The Int is still there: no refused action left the mailbox empty or changed it.
    EXPECT_EQ(intOf(rts::force(rts::readMVar_hash(cell))), 5);
    // None of the refused settings took effect.
    EXPECT_TRUE(rts::same(Encoding::localeEncoding(), locale));
    EXPECT_TRUE(rts::same(Encoding::fileSystemEncoding(), fileSystem));
    EXPECT_TRUE(rts::same(encodingOfHandle(), handleEncoding));
    // hGetBuffering must still report block buffering with no size, so neither refused
    // hSetBuffering call took effect.
    const Value& buffering = rts::force(run(Handle::hGetBuffering(h)));
    EXPECT_EQ(buffering->tag, BlockBuffering_tag);
    EXPECT_FALSE(Maybe::isJust(rts::field(buffering, 0)));
    run(Handle::hClose(h));
}

// An operation that acts on the system reads all its arguments first.
TEST(Misuse, NothingIsOpenedCreatedOrWrittenForAWrongValue) {
    vux::testing::TempDirectory dir;
    // One list shared by both loops below.
    const auto wrong = wrongValues();
    for (const auto& [name, valueBound] : wrong) {
        const auto& value = valueBound;
        // The same path for every value: if any refused open created it, the check below fails for
        // that value.
        const std::string path = dir / "never";
        EXPECT_EQ(failure([&] { run(Handle::openFile(str(path), value)); }).rfind("expected an IOMode", 0),
                  0u)
            << name;
        EXPECT_EQ(
            failure([&] { run(Handle::openBinaryFile(str(path), value)); }).rfind("expected an IOMode", 0),
            0u)
            << name;
        EXPECT_FALSE(exists(path)) << "opened for " << name;
    }
    // What a block-buffered handle holds is not flushed by a change of buffering that is refused.
    const std::string path = dir / "buffered";
    const Value h = run(Handle::openFile(str(path), WriteMode()));
    // Four bytes held in the handle's buffer and not yet on disk; the size checks below show that
    // no refused call flushed them.
    run(Handle::hPutStr(h, str("kept")));
    for (const auto& [name, valueBound] : wrong) {
        const auto& value = valueBound;
        // "no error" is the text `failure` answers when nothing is raised, so any refusal text
        // passes here.
        EXPECT_NE(failure([&] { run(Handle::hSetBuffering(h, value)); }), "no error") << name;
        EXPECT_NE(failure([&] { run(Handle::hSetBuffering(h, BlockBuffering(value))); }), "no error") << name;
    }
    // Still 0 bytes on disk: the four bytes remain in the buffer.
    EXPECT_EQ(sizeOf(path), 0);
    // An illegal size is refused before the flush as well.
    EXPECT_NE(failure([&] { run(Handle::hSetBuffering(h, BlockBuffering(Maybe::Just(I_hash(0))))); }),
              "no error");
    EXPECT_EQ(sizeOf(path), 0);
    run(Handle::hClose(h));
    // Closing flushes the buffer, writing the 4 bytes of "kept".
    EXPECT_EQ(sizeOf(path), 4);
}

TEST(Misuse, ParsesLexemesAndMailboxes) {
    const Value mailbox = rts::newMVar_hash();
    // 41 is the value each refused modifyMVar must put back.
    rts::putMVar_hash(mailbox, I_hash(41));
    expectRefused({
        {"the token of a lexeme", [](const Value& v) { Lex::tokenOf(v); }, "a Lexeme"},
        {"a parse a caller's ReadS answers",
         [](const Value& v) {
             // The ReadS answers a one-element list holding `v`, where each element must be a pair
             // of a result and the rest of the input.
             ReadP::readS_to_P(constantFunction(vux::testing::list({v}))).parse(0, str("x"));
         },
         "a pair", "a pair"},
        {"what modifyMVar's action answers",
         [&](const Value& v) {
             // The action answers `v` in place of a pair of the new contents and the result.
             run(Conc::modifyMVar(mailbox, rts::fun<2>([v](const Value&, const Value&) { return v; })));
         },
         "a pair", "a pair"},
    });
    // The mailbox got its value back each time.
    EXPECT_EQ(intOf(rts::force(rts::takeMVar_hash(mailbox))), 41);
}

}  // namespace
