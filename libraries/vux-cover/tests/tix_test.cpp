// Tick-count records and their file: exact texts, reading back, file names and failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Testing.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Read.h"
#include "VUX/Num/Integer.h"
#include "VUX/Types.h"

using namespace vux;

using namespace Trace::Cover::Tix;
using VUX::Internal::IO::runIO;
using vux::testing::list;
using vux::testing::str;
using vux::testing::to_string;

namespace {

// A list of Integer values, one for each given int64, which is the form the counts of a TixModule
// take.
Value integers(const std::vector<int64_t>& xs) {
    std::vector<Value> items;
    for (int64_t x : xs) items.push_back(VUX::Num::Integer::integerFromInt_hash(x));
    return list(items);
}

// Builds a TixModule from a UTF-8 name, a 32-bit hash, a machine-integer tick count and a list of
// counts that is already built.
Value module(const std::string& nameUtf8, uint32_t hash, int64_t ticks, const Value& counts) {
    return TixModule(vux::testing::utf8(nameUtf8), Trace::Cover::Util::Hash(hash), VUX::Types::I_hash(ticks),
                     counts);
}

// Compares through the Tix Eq instance and forces the Bool result, so every part that the
// comparison reaches is evaluated.
bool equalTix(const Value& a, const Value& b) {
    return VUX::Types::isTrue(rts::force(rts::apply(VUX::Classes::op_eq_eq(inst_Eq_Tix()), a, b)));
}

// The file's raw bytes, read in binary mode so that line ends are compared without translation.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the file's contents with exactly these bytes. The temporary stream is flushed and
// closed when the statement ends.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The Tix of `readTix path`, which must be Just.
Value readJust(const std::string& path) {
    // Forces only the Maybe that the read action yields, not the Tix inside it, so a parse of the
    // text is still pending.
    const Value& m = rts::force(runIO(readTix(str(path))));
    EXPECT_EQ(m->tag, VUX::Internal::Maybe::Just_tag) << path;
    // On Nothing the empty Tix is returned, so the caller's comparison fails rather than reading a
    // field that Nothing does not have.
    return m->tag == VUX::Internal::Maybe::Just_tag ? rts::field(m, 0) : Tix(VUX::Types::Nil());
}

TEST(Tix, FileTextsAndReadingBack) {
    Value mainModule = module("Main", 977, 3, integers({0, 12, 1}));
    Value libModule = module("Lib", 5, 0, integers({}));
    struct Row {
        Value tix;
        std::string text;
    } rows[] = {
        {Tix(list({mainModule})), "Tix [TixModule \"Main\" 977 3 [0,12,1]]"},
        {Tix(list({mainModule, libModule})),
         "Tix [TixModule \"Main\" 977 3 [0,12,1],TixModule \"Lib\" 5 0 []]"},
        {Tix(VUX::Types::Nil()), "Tix []"},
        {Tix(list({module("N", 4294967295u, -1, integers({-7, 3}))})),
         "Tix [TixModule \"N\" 4294967295 (-1) [-7,3]]"},
        {Tix(list({module("a\"b\\c\ncaf\xC3\xA9"
                          "1",
                          0, 1, integers({1}))})),
         "Tix [TixModule \"a\\\"b\\\\c\\ncaf\\233\\&1\" 0 1 [1]]"},
    };
    vux::testing::TempDirectory dir;
    std::string path = dir / "new/dir/prog.tix";  // the directories are created
    // Every row writes to the same path, so each write must replace the previous file, whether
    // that file was longer or shorter.
    for (const Row& r : rows) {
        runIO(writeTix(str(path), r.tix));
        // The file holds the Show text with no trailing newline. A negative tick count gains
        // parentheses, the hash prints as an unsigned 32-bit word, and the name is escaped. The
        // two-byte character becomes a decimal escape followed by \& so that the next digit 1 is
        // not read as part of it.
        EXPECT_EQ(fileBytes(path), r.text);
        // Reading the file back yields a Tix equal to the one written.
        EXPECT_TRUE(equalTix(readJust(path), r.tix)) << r.text;
    }
}

TEST(Tix, HugeCountsAndLooseTextsReadBack) {
    vux::testing::TempDirectory dir;
    // Both counts are beyond 64-bit range, one positive and one negative, so they have to survive
    // reading and writing as Integers.
    std::string written = "Tix [TixModule \"M\" 1 2 [18446744073709551616,-99999999999999999999]]";
    writeBytes(dir / "a.tix", written);
    Value tix = readJust(dir / "a.tix");
    runIO(writeTix(str(dir / "b.tix"), tix));
    // Rewriting what was read produces identical text, which shows that no count was narrowed.
    EXPECT_EQ(fileBytes(dir / "b.tix"), written);
    for (const std::string& loose :
         std::vector<std::string>{written + "\n",
                                  " ( Tix\n[ (TixModule \"M\" (1) 2 [ 18446744073709551616 , "
                                  "-99999999999999999999 ]) ] ) \r\n"}) {
        // Extra spaces, parentheses around a field, a module or the whole Tix, and a trailing
        // newline or CRLF are all accepted.
        writeBytes(dir / "c.tix", loose);
        EXPECT_TRUE(equalTix(readJust(dir / "c.tix"), tix)) << loose;
    }
    // A hash text is narrowed modulo 2^32; a tick count that disagrees with the counts stays.
    writeBytes(dir / "d.tix", "Tix [TixModule \"M\" 4294967297 5 []]");
    // 4294967297 is 2^32 + 1, so it reads as the hash 1.
    EXPECT_TRUE(equalTix(readJust(dir / "d.tix"), Tix(list({module("M", 1, 5, integers({}))}))));
}

TEST(Tix, UnreadableFilesGiveNothingAndBadTextFailsWhenUsed) {
    vux::testing::TempDirectory dir;
    // A valid text followed by a byte that no UTF-8 sequence contains.
    writeBytes(dir / "bad.tix", "Tix []\xFF");
    // A missing file, a file that fails to decode and a directory path each yield Nothing rather
    // than an exception.
    for (const std::string& path : {dir / "missing.tix", dir / "bad.tix", std::string(dir / "")}) {
        EXPECT_EQ(rts::force(runIO(readTix(str(path))))->tag, VUX::Internal::Maybe::Nothing_tag) << path;
    }
    // Trailing text, a module without the Tix wrapper, and an unclosed parenthesis.
    for (const char* text : {"Tix [] extra", "TixModule \"M\" 1 1 [1]", "(Tix [TixModule \"M\" 1 1 [1]"}) {
        writeBytes(dir / "t.tix", text);
        Value tix = readJust(dir / "t.tix");  // readTix itself succeeds
        try {
            // The text is parsed only when the Tix is forced, and the read error is raised at that
            // point.
            rts::force(tix);
            FAIL() << text;
        } catch (const rts::Exception& e) {
            EXPECT_EQ(rts::display(e), "Prelude.read: no parse") << text;
        }
    }
}

TEST(Tix, FileNames) {
    struct Row {
        const char* path;
        const char* tix;
    } rows[] = {{"prog", "prog.tix"},
                {"bin/prog.exe", "bin/prog.tix"},
                {"a.d/prog", "a.d/prog.tix"},
                {"a.d/prog.x.y", "a.d/prog.x.tix"},
                {"", ".tix"}};
    // Only the last extension of the last path component is replaced. A dot in a directory name
    // stays, prog.x.y loses only .y, a name without an extension gains .tix, and an empty path
    // gives .tix alone.
    for (const Row& r : rows) EXPECT_EQ(to_string(getTixFileName(str(r.path))), r.tix) << r.path;
}

TEST(Tix, EqualityAndDeepEvaluation) {
    Value a = Tix(list({module("M", 1, 2, integers({3, 4}))}));
    EXPECT_TRUE(equalTix(a, Tix(list({module("M", 1, 2, integers({3, 4}))}))));
    // Each of these differs from a in one respect: the name, the hash, the tick count, the length
    // of the counts, or having no modules at all.
    for (const Value& other :
         {Tix(list({module("N", 1, 2, integers({3, 4}))})), Tix(list({module("M", 2, 2, integers({3, 4}))})),
          Tix(list({module("M", 1, 3, integers({3, 4}))})), Tix(list({module("M", 1, 2, integers({3}))})),
          Tix(VUX::Types::Nil())})
        EXPECT_FALSE(equalTix(a, other));
    // The name differs first: the failing counts are never compared.
    EXPECT_FALSE(equalTix(a, Tix(list({module("X", 1, 2, vux::testing::failing())}))));
    // The count list itself is defined, but its one element fails, so only evaluation that reaches
    // inside the list raises.
    Value lazy = Tix(list({module("M", 1, 1, list({vux::testing::failing()}))}));
    try {
        // Deep evaluation reaches every count, so applying the NFData instance raises the failure
        // of that element.
        rts::apply(inst_NFData_Tix(), lazy);
        FAIL();
    } catch (const rts::Exception& e) {
        EXPECT_TRUE(vux::testing::is_failure(e));
    }
    // For a fully defined Tix, deep evaluation yields unit.
    EXPECT_TRUE(
        VUX::Types::isTrue(rts::force(rts::apply(VUX::Classes::op_eq_eq(VUX::Classes::inst_Eq_Unit()),
                                                 rts::apply(inst_NFData_Tix(), a), VUX::Tuple::Unit()))));
}

}  // namespace
