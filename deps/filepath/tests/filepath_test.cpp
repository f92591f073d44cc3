// The POSIX path rules on a table of edge cases, checked through both path types: character-list
// paths and native byte paths must give the same answers.
#include <gtest/gtest.h>

#include <string>

#include "System/FilePath/Posix.h"
#include "System/OsPath/Posix.h"
#include "System/OsString.h"
#include "Testing.h"

using namespace vux;

namespace {

using rts::Value;
namespace FP = System::FilePath::Posix;
namespace OP = System::OsPath::Posix;

// One path function, applied through both path types; each answer is converted back to bytes.
struct Both {
    // Runs the function on the path built as a character list and renders the answer as text.
    std::string (*viaFilePath)(const std::string&);
    // Runs the same function on the path built as raw native bytes and renders the answer the same
    // way, so both can be compared with one expected string.
    std::string (*viaOsPath)(const std::string&);
};

// Turns a character-list answer back into a std::string for comparison.
std::string fromChars(const Value& v) { return vux::testing::to_string(v); }
// Copies the bytes of a native-string answer unchanged.
std::string fromOs(const Value& v) { return System::OsString::toStdString(v); }
// Renders a pair answer as "(first,second)", converting each part with `part`, so an empty part
// shows as nothing: splitting ".bashrc" gives "(,.bashrc)".
std::string pairText(const Value& p, std::string (*part)(const Value&)) {
    // The pair is forced before its two fields are read.
    const Value& v = rts::force(p);
    return "(" + part(rts::field(v, 0)) + "," + part(rts::field(v, 1)) + ")";
}

// The two lambdas capture nothing, so they convert to the plain function pointers of Both; the
// first builds the argument with testing::str, the second with OsString::fromBytes.
#define UNARY(fn)                                                                               \
    Both {                                                                                      \
        [](const std::string& p) { return fromChars(FP::fn(vux::testing::str(p))); },           \
            [](const std::string& p) { return fromOs(OP::fn(::vux::System::OsString::fromBytes(p))); } \
    }
// Like UNARY, but for functions answering a pair, which pairText renders for each path type.
#define SPLIT(fn)                                                                                          \
    Both {                                                                                                 \
        [](const std::string& p) { return pairText(FP::fn(vux::testing::str(p)), &fromChars); },           \
            [](const std::string& p) { return pairText(OP::fn(::vux::System::OsString::fromBytes(p)), &fromOs); } \
    }

// One table row: a function name used only in failure messages, the function in both forms, an
// input path and the text expected from both.
struct Case {
    const char* function;
    Both f;
    std::string path, expected;
};

// Each path type is checked against the same expected text, so a difference between the two shows
// up as a failure on one side only.
TEST(FilePath, EdgeCasesAgreeForBothPathTypes) {
    // The table's expectations include these: a name made only of a leading dot, such as
    // ".bashrc", is all extension. takeDirectory of "foo" or "" is ".", "foo//bar" loses every
    // trailing slash to give "foo", and "//foo" keeps "//". splitFileName of a name without a
    // slash puts "./" in front.
    const Case cases[] = {
        {"takeExtension", UNARY(takeExtension), "file.txt", ".txt"},
        {"takeExtension", UNARY(takeExtension), "file", ""},
        {"takeExtension", UNARY(takeExtension), ".bashrc", ".bashrc"},
        {"takeExtension", UNARY(takeExtension), "dir.d/file", ""},
        {"takeExtension", UNARY(takeExtension), "archive.tar.gz", ".gz"},
        {"takeExtension", UNARY(takeExtension), "file.txt/", ""},
        {"takeExtension", UNARY(takeExtension), "", ""},
        {"takeExtension", UNARY(takeExtension), "file.", "."},
        {"dropExtension", UNARY(dropExtension), "/dir.d/file.exe", "/dir.d/file"},
        {"dropExtension", UNARY(dropExtension), "dir.d/file", "dir.d/file"},
        {"dropExtension", UNARY(dropExtension), "a/.profile", "a/"},
        {"dropExtension", UNARY(dropExtension), "archive.tar.gz", "archive.tar"},
        {"dropExtension", UNARY(dropExtension), "", ""},
        {"splitExtension", SPLIT(splitExtension), "file/path.txt.bob.fred", "(file/path.txt.bob,.fred)"},
        {"splitExtension", SPLIT(splitExtension), "file.txt/boris", "(file.txt/boris,)"},
        {"splitExtension", SPLIT(splitExtension), "file/path.txt/", "(file/path.txt/,)"},
        {"splitExtension", SPLIT(splitExtension), ".bashrc", "(,.bashrc)"},
        {"splitExtension", SPLIT(splitExtension), "", "(,)"},
        {"splitExtensions", SPLIT(splitExtensions), "dir.x/archive.tar.gz", "(dir.x/archive,.tar.gz)"},
        {"takeDirectory", UNARY(takeDirectory), "/directory/other.ext", "/directory"},
        {"takeDirectory", UNARY(takeDirectory), "foo", "."},
        {"takeDirectory", UNARY(takeDirectory), "", "."},
        {"takeDirectory", UNARY(takeDirectory), "/", "/"},
        {"takeDirectory", UNARY(takeDirectory), "/foo", "/"},
        {"takeDirectory", UNARY(takeDirectory), "//foo", "//"},
        {"takeDirectory", UNARY(takeDirectory), "foo/bar/baz/", "foo/bar/baz"},
        {"takeDirectory", UNARY(takeDirectory), "foo//bar", "foo"},
        {"takeDirectory", UNARY(takeDirectory), "a.b/c.d", "a.b"},
        {"takeFileName", UNARY(takeFileName), "dir/file.ext", "file.ext"},
        {"takeFileName", UNARY(takeFileName), "dir/", ""},
        {"takeFileName", UNARY(takeFileName), ".hidden", ".hidden"},
        {"takeFileName", UNARY(takeFileName), "", ""},
        {"takeBaseName", UNARY(takeBaseName), "dir.d/file.tar.gz", "file.tar"},
        {"splitFileName", SPLIT(splitFileName), "bob", "(./,bob)"},
        {"splitFileName", SPLIT(splitFileName), "file/bob.txt", "(file/,bob.txt)"},
        {"splitFileName", SPLIT(splitFileName), "file/", "(file/,)"},
        {"splitFileName", SPLIT(splitFileName), "/", "(/,)"},
        {"splitFileName", SPLIT(splitFileName), "", "(./,)"},
        {"splitFileName", SPLIT(splitFileName), "//x", "(//,x)"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so every row runs and reports even after one fails.
    for (const Case& c : cases) {
        // The message names the function, the quoted path and which path type failed.
        EXPECT_EQ(c.f.viaFilePath(c.path), c.expected) << c.function << " \"" << c.path << "\" as FilePath";
        EXPECT_EQ(c.f.viaOsPath(c.path), c.expected) << c.function << " \"" << c.path << "\" as OsPath";
    }
}

// The two-argument counterpart of Both, for functions that take a path and a second string.
struct Binary {
    std::string (*viaFilePath)(const std::string&, const std::string&);
    std::string (*viaOsPath)(const std::string&, const std::string&);
};
// Same construction as UNARY, with both arguments converted to the path type under test.
#define BINARY(fn)                                                                                     \
    Binary {                                                                                           \
        [](const std::string& a, const std::string& b) {                                               \
            return fromChars(FP::fn(vux::testing::str(a), vux::testing::str(b)));                      \
        },                                                                                             \
            [](const std::string& a, const std::string& b) {                                           \
                return fromOs(OP::fn(::vux::System::OsString::fromBytes(a), ::vux::System::OsString::fromBytes(b))); \
            }                                                                                          \
    }

// Each row gives the function, its two arguments and the one text expected from both path types.
TEST(FilePath, JoiningAndExtensionsAgreeForBothPathTypes) {
    struct BinaryCase {
        const char* function;
        Binary f;
        std::string a, b, expected;
    };
    // The expectations include these: combine answers the second path whole when it is absolute
    // ("dir" with "/abs" gives "/abs") and ignores an empty side. addExtension does not double a
    // leading dot and leaves the path alone for an empty extension. replaceExtension of ".bashrc"
    // replaces the whole name, giving ".x".
    const BinaryCase cases[] = {
        {"combine", BINARY(combine), "dir", "file.mix", "dir/file.mix"},
        {"combine", BINARY(combine), "dir/", "file", "dir/file"},
        {"combine", BINARY(combine), "", "file", "file"},
        {"combine", BINARY(combine), "dir", "", "dir"},
        {"combine", BINARY(combine), "dir", "/abs", "/abs"},
        {"combine", BINARY(combine), "/", "x", "/x"},
        {"addExtension", BINARY(addExtension), "A.B", "mix", "A.B.mix"},
        {"addExtension", BINARY(addExtension), "file", ".tix", "file.tix"},
        {"addExtension", BINARY(addExtension), "file", "", "file"},
        {"addExtension", BINARY(addExtension), "", "x", ".x"},
        {"addExtension", BINARY(addExtension), "/", "x", "/.x"},
        {"addExtension", BINARY(addExtension), "dir/", "x", "dir/.x"},
        {"replaceExtension", BINARY(replaceExtension), "dir.d/prog.exe", "tix", "dir.d/prog.tix"},
        {"replaceExtension", BINARY(replaceExtension), "dir.d/prog", "tix", "dir.d/prog.tix"},
        {"replaceExtension", BINARY(replaceExtension), "file.txt", "", "file"},
        {"replaceExtension", BINARY(replaceExtension), ".bashrc", "x", ".x"},
    };
    // Both forms are checked with the same message, which names the function and its two quoted
    // arguments.
    for (const BinaryCase& c : cases) {
        EXPECT_EQ(c.f.viaFilePath(c.a, c.b), c.expected)
            << c.function << " \"" << c.a << "\" \"" << c.b << "\"";
        EXPECT_EQ(c.f.viaOsPath(c.a, c.b), c.expected)
            << c.function << " \"" << c.a << "\" \"" << c.b << "\"";
    }
}

// Units outside ASCII are neither rejected nor split; only '/' and '.' act as separators.
TEST(FilePath, NonAsciiUnitsPassThrough) {
    // Code points above 255 in a FilePath, and bytes above 127 in an OsPath, are units like others.
    Value p = vux::testing::utf8("d\u00e9j\u00e0.d/\u03bb.\u03c0");
    // The extension is taken after the last dot of the final component.
    EXPECT_EQ(vux::testing::to_string(FP::takeExtension(p)), ".\u03c0");
    // takeDirectory cuts at the last slash, keeping the part before "/λ.π".
    EXPECT_EQ(vux::testing::to_string(FP::takeDirectory(p)), "d\xe9j\xe0.d");
    // Bytes above 127 that are not well-formed UTF-8 are still taken as a native path, with no
    // decoding.
    Value o = System::OsString::fromBytes("\xff\xfe/\x80.\x81");
    EXPECT_EQ(fromOs(OP::takeExtension(o)), ".\x81");
    EXPECT_EQ(fromOs(OP::takeFileName(o)), "\x80.\x81");
    // Absoluteness depends only on the leading '/'.
    EXPECT_TRUE(OP::isAbsolute(System::OsString::fromBytes("/x")));
    // The dot lies in the directory part "a.b", not in the file name "c", so there is no
    // extension.
    EXPECT_FALSE(FP::hasExtension(vux::testing::str("a.b/c")));
}

}  // namespace
