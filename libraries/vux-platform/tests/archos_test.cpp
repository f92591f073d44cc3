// Target descriptions: the order of every constructor and its agreement with the other comparison
// operations, comparisons that stop at the first difference, the target-triple tokens and
// predicates, the text forms written and read back, and, in the profiling variant, the module's
// registration at load.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Testing.h"
#include "VUX/Classes.h"
#include "VUX/Internal/Read.h"
#include "VUX/Internal/Show.h"
#include "VUX/Platform/ArchOS.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

using namespace vux;

namespace {

using namespace VUX::Platform::ArchOS;
using rts::Value;
using vux::testing::failing;
using vux::testing::list;
using vux::testing::str;
using vux::testing::to_string;
namespace Classes = VUX::Classes;
namespace Show = VUX::Internal::Show;
namespace Read = VUX::Internal::Read;

// The records of one of the seven types.
struct Records {
    // The four class records of one type. Tests reach every operation through these records, as a
    // caller of the derived instances would, not through functions of their own.
    Value eq, ord, show, read;
};
// Pastes the type name onto the inst_ functions, so T must be one of the seven names in
// VUX_ARCHOS_TYPES; any other name does not compile.
#define RECORDS_OF(T) \
    Records { inst_Eq_##T(), inst_Ord_##T(), inst_Show_##T(), inst_Read_##T() }

// Selects (==) from the Eq record and applies it with Classes::test, which gives a C++ bool. Both
// arguments are passed as they are, so any evaluation happens inside the record's operation; a
// failing field therefore surfaces here as an rts::Exception.
bool equal(const Records& r, const Value& x, const Value& y) {
    return Classes::test(Classes::op_eq_eq(r.eq), x, y);
}
// Reads the constructor tag of the Ordering that compare returns, so the result can be checked
// against LT_tag, EQ_tag or GT_tag.
uint8_t order(const Records& r, const Value& x, const Value& y) {
    return Classes::call(Classes::compare(r.ord), x, y)->tag;
}

// Builds a list of extensions from a vector; exts({}) is the empty extension list used throughout.
Value exts(const std::vector<Value>& xs) { return list(xs); }

// A sample of each type in ascending order, every constructor included.
std::vector<Value> armISAs() { return {ARMv5(), ARMv6(), ARMv7()}; }
// Each of these fieldless samples is in declaration order, which is the ascending order because
// such constructors compare by tag alone.
std::vector<Value> armExts() { return {VFPv2(), VFPv3(), VFPv3D16(), NEON(), IWMMX2()}; }
std::vector<Value> armABIs() { return {SOFT(), SOFTFP(), HARD()}; }
std::vector<Value> ppcABIs() { return {ELF_V1(), ELF_V2()}; }
// All sixteen OS constructors, in tag order from OSUnknown (0) to OSVuxjs (15).
std::vector<Value> oses() {
    return {OSUnknown(),   OSLinux(),   OSDarwin(), OSSolaris2(), OSMinGW32(), OSFreeBSD(),
            OSDragonFly(), OSOpenBSD(), OSNetBSD(), OSKFreeBSD(), OSHaiku(),   OSQNXNTO(),
            OSAIX(),       OSHurd(),    OSWasi(),   OSVuxjs()};
}
// Extension lists in ascending order: a proper prefix first, then the first differing element.
std::vector<Value> extensionLists() {
    // Lists compare element by element, and a proper prefix comes first. So [] < [VFPv2] <
    // [VFPv2,NEON]; then [VFPv3] is greater because at the first element VFPv3 (1) beats VFPv2
    // (0); [NEON] (3) < [NEON,NEON] < [IWMMX2] (4).
    return {exts({}),       exts({VFPv2()}),        exts({VFPv2(), NEON()}), exts({VFPv3()}),
            exts({NEON()}), exts({NEON(), NEON()}), exts({IWMMX2()})};
}
// Constructors appear in tag order, and each one with fields is expanded in the order its fields
// are compared: ArchPPC_64 ELF_V1 comes before ELF_V2. The result holds 7 + 3·7·3 + 8 = 78 values.
std::vector<Value> arches() {
    std::vector<Value> v = {ArchUnknown(),        ArchX86(),  ArchX86_64(), ArchPPC(), ArchPPC_64(ELF_V1()),
                            ArchPPC_64(ELF_V2()), ArchS390X()};
    // The loop nesting matches the field order: the level is outermost, the extension list is in
    // the middle and the ABI is innermost. That keeps the 63 ArchARM values ascending, with the
    // level deciding first.
    for (const Value& isa : armISAs())
        for (const Value& e : extensionLists())
            for (const Value& abi : armABIs()) v.push_back(ArchARM(isa, e, abi));
    // These are the constructors that follow ArchARM (tag 6), from ArchAArch64 (7) to ArchWasm32
    // (14).
    for (Value a : {ArchAArch64(), ArchAlpha(), ArchMipseb(), ArchMipsel(), ArchRISCV64(), ArchLoongArch64(),
                    ArchJavaScript(), ArchWasm32()})
        v.push_back(a);
    return v;
}
// The architecture is the outer loop because it is compared before the OS. The four architectures
// are already ascending: ArchX86 (1), ArchPPC_64 (4), ArchARM (6) and ArchWasm32 (14). That gives
// 4·16 = 64 targets.
std::vector<Value> archOSes() {
    std::vector<Value> v;
    for (Value a : {ArchX86(), ArchPPC_64(ELF_V2()), ArchARM(ARMv7(), exts({NEON()}), HARD()), ArchWasm32()})
        for (const Value& os : oses()) v.push_back(ArchOS(a, os));
    return v;
}

// The type name labels the failure traces. The ascending vector holds no two equal values, so
// index order is value order.
struct Sample {
    std::string type;
    Records records;
    std::vector<Value> ascending;
};
// One sample per type, in the order of VUX_ARCHOS_TYPES.
std::vector<Sample> samples() {
    return {{"ArmISA", RECORDS_OF(ArmISA), armISAs()}, {"ArmISAExt", RECORDS_OF(ArmISAExt), armExts()},
            {"ArmABI", RECORDS_OF(ArmABI), armABIs()}, {"PPC_64ABI", RECORDS_OF(PPC_64ABI), ppcABIs()},
            {"Arch", RECORDS_OF(Arch), arches()},      {"OS", RECORDS_OF(OS), oses()},
            {"ArchOS", RECORDS_OF(ArchOS), archOSes()}};
}

// ---------------------------------------------------------------------------------------------
// Equality and ordering

TEST(Comparisons, EveryOperationAgreesWithTheDeclarationOrder) {
    // Every ordered pair is checked, the pairs of a value with itself included: for Arch that is
    // 78·78 = 6084 pairs.
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.type);
        // The Ord record, from which compare and the derived relations, max and min are taken.
        const Value& d = s.records.ord;
        const size_t n = s.ascending.size();
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                const Value &x = s.ascending[i], &y = s.ascending[j];
                SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
                // Because the sample is strictly ascending, the expected Ordering follows from the
                // indices alone. For example, i = 3 and j = 5 give LT.
                uint8_t expected = i < j    ? VUX::Types::LT_tag
                                   : i == j ? VUX::Types::EQ_tag
                                            : VUX::Types::GT_tag;
                // ASSERT leaves the whole test at the first misordered pair, so the later checks
                // never compare against a wrong compare.
                ASSERT_EQ(order(s.records, x, y), expected);
                EXPECT_EQ(equal(s.records, x, y), i == j);
                // (/=) must be the exact negation of (==) for every pair.
                EXPECT_EQ(Classes::test(Classes::op_slash_eq(s.records.eq), x, y), i != j);
                // Each relation of the Ord record must agree with compare, as the index relation
                // shows.
                EXPECT_EQ(Classes::test(Classes::op_lt(d), x, y), i < j);
                EXPECT_EQ(Classes::test(Classes::op_lt_eq(d), x, y), i <= j);
                EXPECT_EQ(Classes::test(Classes::op_gt(d), x, y), i > j);
                EXPECT_EQ(Classes::test(Classes::op_gt_eq(d), x, y), i >= j);
                // max gives the second and min the first of two equal values.
                EXPECT_TRUE(rts::same(Classes::call(Classes::max(d), x, y), rts::force(i > j ? x : y)));
                // For i < j min is x, and for i > j it is y. For i == j it must be x, the first
                // argument, and since rts::same is used, which equal value came back counts.
                EXPECT_TRUE(rts::same(Classes::call(Classes::min(d), x, y), rts::force(i > j ? y : x)));
            }
        }
        // The Eq record that the Ord record carries as its superclass must be this type's own Eq
        // record.
        EXPECT_TRUE(rts::same(rts::force(Classes::Ord_Eq(d)), rts::force(s.records.eq)));
    }
}

// Comparison goes by structure: two values built separately with the same fields are equal.
TEST(Comparisons, EqualValuesBuiltApart) {
    const Records arch = RECORDS_OF(Arch);
    Value a = ArchARM(ARMv7(), exts({VFPv3(), NEON()}), SOFT());
    Value b = ArchARM(ARMv7(), exts({VFPv3(), NEON()}), SOFT());
    EXPECT_EQ(order(arch, a, b), VUX::Types::EQ_tag);
    EXPECT_TRUE(equal(arch, a, b));
    // The order of the extensions matters: [VFPv3,NEON] and [NEON,VFPv3] differ.
    EXPECT_FALSE(equal(arch, a, ArchARM(ARMv7(), exts({NEON(), VFPv3()}), SOFT())));
    // Duplicates count: [NEON] is a proper prefix of [NEON,NEON], so the two are unequal.
    EXPECT_FALSE(equal(arch, ArchARM(ARMv7(), exts({NEON()}), SOFT()),
                       ArchARM(ARMv7(), exts({NEON(), NEON()}), SOFT())));
    // The arch field of an ArchOS is compared with the Arch equality, so structurally equal
    // architectures give equal targets.
    EXPECT_TRUE(equal(RECORDS_OF(ArchOS), ArchOS(a, OSLinux()), ArchOS(b, OSLinux())));
}

// The operations evaluate a field only when the constructors agree and no earlier field decided.
TEST(Comparisons, StopAtTheFirstDifference) {
    // failing() raises rts::Exception when it is evaluated. Any comparison below that is not
    // inside EXPECT_THROW would fail the test if it reached such a field.
    const Records arch = RECORDS_OF(Arch), archOS = RECORDS_OF(ArchOS);
    Value armV6 = ArchARM(ARMv6(), failing(), failing());
    Value armV7 = ArchARM(ARMv7(), failing(), failing());
    // Even the level fails here, so only the constructor of unknownArm may be examined.
    Value unknownArm = ArchARM(failing(), failing(), failing());
    EXPECT_EQ(order(arch, armV6, armV7), VUX::Types::LT_tag);
    EXPECT_FALSE(equal(arch, armV6, armV7));
    // The tags decide without any field: ArchARM (6) against ArchX86 (1) gives GT.
    EXPECT_EQ(order(arch, unknownArm, ArchX86()), VUX::Types::GT_tag);
    // ArchWasm32 (14) against ArchARM (6) gives GT.
    EXPECT_EQ(order(arch, ArchWasm32(), unknownArm), VUX::Types::GT_tag);
    EXPECT_FALSE(equal(arch, unknownArm, ArchAArch64()));
    // The first differing extension decides; the rest of the lists and the ABIs are not reached.
    Value tailFails1 = ArchARM(ARMv7(), VUX::Types::Cons(VFPv2(), failing()), failing());
    Value tailFails2 = ArchARM(ARMv7(), VUX::Types::Cons(VFPv3(), failing()), failing());
    // The levels agree (ARMv7), so compare moves on to the lists. Their heads, VFPv2 (0) and VFPv3
    // (1), give LT, so the failing tails and ABIs are never forced.
    EXPECT_EQ(order(arch, tailFails1, tailFails2), VUX::Types::LT_tag);
    EXPECT_FALSE(equal(arch, tailFails1, tailFails2));
    // The architecture decides before the operating system.
    EXPECT_EQ(order(archOS, ArchOS(ArchX86(), failing()), ArchOS(ArchX86_64(), failing())),
              VUX::Types::LT_tag);
    // Equality also stops at the differing architectures; neither failing OS is touched.
    EXPECT_FALSE(equal(archOS, ArchOS(ArchX86(), failing()), ArchOS(ArchX86_64(), failing())));
    // Both targets carry a failing OS, so max and min must decide on the architecture alone:
    // ArchX86 (1) against ArchARM (6).
    Value lower = ArchOS(ArchX86(), failing()), higher = ArchOS(armV7, failing());
    // higher is passed first here. max must return that very value, and min the other, without
    // forcing either OS.
    EXPECT_TRUE(rts::same(Classes::call(Classes::max(archOS.ord), higher, lower), higher));
    EXPECT_TRUE(rts::same(Classes::call(Classes::min(archOS.ord), higher, lower), lower));
    // A field that is reached and fails makes the operation fail.
    Value absentABI = ArchARM(ARMv7(), exts({}), failing("the ABI"));
    // The levels agree and both lists are empty, so the ABI is reached and its failure propagates
    // out of compare.
    EXPECT_THROW(order(arch, absentABI, ArchARM(ARMv7(), exts({}), SOFT())), rts::Exception);
    // The architectures are equal, so equality goes on to the OS field and raises there.
    EXPECT_THROW(equal(archOS, ArchOS(ArchX86(), failing("the OS")), ArchOS(ArchX86(), OSLinux())),
                 rts::Exception);
}

TEST(Selectors, TakeOneFieldAndLeaveTheOther) {
    // The architecture of t fails; selecting the OS must not evaluate it.
    Value t = ArchOS(failing("the architecture"), OSLinux());
    EXPECT_EQ(archOS_OS(t)->tag, OSLinux_tag);
    // Selecting the architecture evaluates it, so its failure surfaces.
    EXPECT_THROW(archOS_arch(t), rts::Exception);
    Value u = ArchOS(ArchX86_64(), failing("the OS"));
    EXPECT_EQ(archOS_arch(u)->tag, ArchX86_64_tag);
    // ArchOS_fun applied to two arguments through rts::apply must build the same kind of value as
    // ArchOS(...).
    Value built = rts::apply(Value(ArchOS_fun.value()), ArchX86(), OSWasi());
    EXPECT_EQ(archOS_OS(built)->tag, OSWasi_tag);
}

// ---------------------------------------------------------------------------------------------
// Target-triple tokens and predicates

TEST(Tokens, EveryArchitecture) {
    // The tokens follow the Arch declaration order, with ArchARM expanded into its three levels:
    // 15 constructors become 17 tokens.
    const std::vector<std::string> tokens = {
        "unknown", "i386",  "x86_64", "powerpc", "powerpc64", "s390x",       "armv5",      "armv6", "armv7",
        "aarch64", "alpha", "mipseb", "mipsel",  "riscv64",   "loongarch64", "javascript", "wasm32"};
    // One of each constructor, ArchARM once per level; the fields that do not choose the token fail.
    std::vector<Value> values = {ArchUnknown(),         ArchX86(),  ArchX86_64(), ArchPPC(),
                                 ArchPPC_64(failing()), ArchS390X()};
    // The extensions and the ABI fail, so the token can only come from the level.
    for (const Value& isa : armISAs()) values.push_back(ArchARM(isa, failing(), failing()));
    for (Value a : {ArchAArch64(), ArchAlpha(), ArchMipseb(), ArchMipsel(), ArchRISCV64(), ArchLoongArch64(),
                    ArchJavaScript(), ArchWasm32()})
        values.push_back(a);
    // This keeps the two vectors index-aligned: 6 + 3 + 8 = 17 values.
    ASSERT_EQ(values.size(), tokens.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(to_string(stringEncodeArch(values[i])), tokens[i]);
    // The ABI does not affect the token: both PowerPC ABIs give the same one.
    EXPECT_EQ(to_string(stringEncodeArch(ArchPPC_64(ELF_V1()))), "powerpc64");
    EXPECT_EQ(to_string(stringEncodeArch(ArchPPC_64(ELF_V2()))), "powerpc64");
    // The level of an ArchARM is examined, so a failing level raises.
    EXPECT_THROW(stringEncodeArch(ArchARM(failing(), exts({}), SOFT())), rts::Exception);
}

// One row: an OS, its expected token and the expected answers of the two object-format predicates.
struct OSRow {
    Value os;
    std::string token;
    bool elf, machO;
};

TEST(Tokens, EveryOperatingSystemAndItsObjectFormat) {
    // The rows are in declaration order. Only OSDarwin expects Mach-O, and six systems (unknown,
    // mingw32, nto-qnx, aix, wasi, vuxjs) expect neither format.
    const std::vector<OSRow> rows = {
        {OSUnknown(), "unknown", false, false},
        {OSLinux(), "linux", true, false},
        {OSDarwin(), "darwin", false, true},
        {OSSolaris2(), "solaris2", true, false},
        {OSMinGW32(), "mingw32", false, false},
        {OSFreeBSD(), "freebsd", true, false},
        {OSDragonFly(), "dragonfly", true, false},
        {OSOpenBSD(), "openbsd", true, false},
        {OSNetBSD(), "netbsd", true, false},
        {OSKFreeBSD(), "kfreebsdgnu", true, false},
        {OSHaiku(), "haiku", true, false},
        {OSQNXNTO(), "nto-qnx", false, false},
        {OSAIX(), "aix", false, false},
        {OSHurd(), "hurd", true, false},
        {OSWasi(), "wasi", false, false},
        {OSVuxjs(), "vuxjs", false, false},
    };
    // Together with one row per listed constructor, this makes an OS constructor added without a
    // row fail here.
    ASSERT_EQ(rows.size(), size_t{OS_count});
    for (const OSRow& r : rows) {
        SCOPED_TRACE(r.token);
        EXPECT_EQ(to_string(stringEncodeOS(r.os)), r.token);
        // isTrue reads the Bool value that each predicate returns.
        EXPECT_EQ(VUX::Types::isTrue(osElfTarget(r.os)), r.elf);
        EXPECT_EQ(VUX::Types::isTrue(osMachOTarget(r.os)), r.machO);
    }
}

TEST(Tokens, AreSharedConstants) {
    // The tokens are shared objects: rts::same requires the very same value, not an equal text.
    Value first = stringEncodeOS(OSUnknown());
    // Both encoders must return the same object for their unknown case.
    EXPECT_TRUE(rts::same(first, stringEncodeArch(ArchUnknown()))) << "one \"unknown\" for both encoders";
    // The ArchARM token depends only on the level, so it is the same object whether or not the
    // other fields can be evaluated.
    EXPECT_TRUE(rts::same(stringEncodeArch(ArchARM(ARMv7(), exts({}), SOFT())),
                          stringEncodeArch(ArchARM(ARMv7(), failing(), failing()))));
    EXPECT_TRUE(rts::same(stringEncodeOS(OSHaiku()), stringEncodeOS(OSHaiku())));
}

// Every sampled Arch is checked, all 63 ArchARM variants included, against the tag-based
// definition of the two families.
TEST(Predicates, ArchitectureFamilies) {
    std::vector<Value> values = arches();
    for (const Value& a : values) {
        // The value is forced only to read its tag for the expected answer.
        uint8_t tag = rts::force(a)->tag;
        SCOPED_TRACE(int(tag));
        EXPECT_EQ(VUX::Types::isTrue(isARM(a)), tag == ArchARM_tag || tag == ArchAArch64_tag);
        EXPECT_EQ(VUX::Types::isTrue(isPPC(a)), tag == ArchPPC_tag || tag == ArchPPC_64_tag);
    }
    // The predicates look at the constructor only, so failing fields are never touched.
    EXPECT_TRUE(VUX::Types::isTrue(isARM(ArchARM(failing(), failing(), failing()))));
    EXPECT_TRUE(VUX::Types::isTrue(isPPC(ArchPPC_64(failing()))));
    // The architecture itself must be evaluated, so a failing one raises.
    EXPECT_THROW(isARM(failing()), rts::Exception);
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::string showAt(const Records& r, int64_t d, const Value& x) {
    // The tail is Nil, so the result is the value's text alone. Precedence 11 is that of an
    // argument in an application: constructors with fields get parentheses there.
    return to_string(Show::showsPrec(r.show, d, x, VUX::Types::Nil()));
}

// The parses of readsPrec as (value, rest text) pairs.
std::vector<std::pair<Value, std::string>> parses(const Records& r, int64_t d, const std::string& text) {
    // readsPrec returns every parse as a pair of the value read and the text left over.
    std::vector<std::pair<Value, std::string>> out;
    for (const Value& p : vux::testing::items(Read::readsPrec(r.read, d, str(text)))) {
        const Value& t = rts::force(p);
        // Field 0 is the value, which stays a Value; field 1, the rest, is turned into a
        // std::string for comparison.
        out.push_back({rts::field(t, 0), to_string(rts::field(t, 1))});
    }
    return out;
}

// A value is written at precedence 0 without parentheses and at 11 with them, wherever it has
// fields. Reading at the same precedence must give exactly one parse, of an equal value, with
// nothing left over.
TEST(TextForms, EveryValueReadsBackEqualAtPrecedences0And11) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.type);
        for (const Value& x : s.ascending) {
            for (int64_t d : {0, 11}) {
                std::string text = showAt(s.records, d, x);
                SCOPED_TRACE(text + " at " + std::to_string(d));
                auto p = parses(s.records, d, text);
                // More than one parse would make the text ambiguous; none would mean it was not
                // read back.
                ASSERT_EQ(p.size(), 1u);
                // A read builds new values, so the check is by equality, not rts::same.
                EXPECT_TRUE(equal(s.records, p[0].first, x));
                EXPECT_EQ(p[0].second, "");
            }
        }
        // The whole sample as one list.
        Value xs = list(s.ascending);
        // showList writes the whole sample as one bracketed list. readList must read it back as a
        // single parse, with no text left.
        std::string text = to_string(Show::showList(s.records.show, xs, VUX::Types::Nil()));
        auto read = vux::testing::items(Read::readList(s.records.read, str(text)));
        ASSERT_EQ(read.size(), 1u);
        const Value& pair = rts::force(read[0]);
        // listEq compares the two lists element by element with the type's Eq record.
        EXPECT_TRUE(Classes::listEq(s.records.eq, rts::field(pair, 0), xs));
        EXPECT_EQ(to_string(rts::field(pair, 1)), "");
    }
}

// A value with its expected text at precedence 0 and at precedence 11.
struct ShowRow {
    Records records;
    Value value;
    std::string at0, at11;
};

// Fieldless constructors are never parenthesized. Constructors with fields, the ArchOS record form
// with braces included, are parenthesized at 11, while a nested architecture inside the braces is
// written at 0.
TEST(TextForms, ExactTexts) {
    const Records arch = RECORDS_OF(Arch), archOS = RECORDS_OF(ArchOS);
    const std::vector<ShowRow> rows = {
        {arch, ArchX86_64(), "ArchX86_64", "ArchX86_64"},
        {arch, ArchPPC_64(ELF_V2()), "ArchPPC_64 ELF_V2", "(ArchPPC_64 ELF_V2)"},
        {arch, ArchARM(ARMv7(), exts({VFPv3(), NEON()}), HARD()), "ArchARM ARMv7 [VFPv3,NEON] HARD",
         "(ArchARM ARMv7 [VFPv3,NEON] HARD)"},
        {arch, ArchARM(ARMv5(), exts({}), SOFT()), "ArchARM ARMv5 [] SOFT", "(ArchARM ARMv5 [] SOFT)"},
        {archOS, ArchOS(ArchX86_64(), OSLinux()), "ArchOS {archOS_arch = ArchX86_64, archOS_OS = OSLinux}",
         "(ArchOS {archOS_arch = ArchX86_64, archOS_OS = OSLinux})"},
        {archOS, ArchOS(ArchARM(ARMv6(), exts({VFPv2()}), SOFTFP()), OSVuxjs()),
         "ArchOS {archOS_arch = ArchARM ARMv6 [VFPv2] SOFTFP, archOS_OS = OSVuxjs}",
         "(ArchOS {archOS_arch = ArchARM ARMv6 [VFPv2] SOFTFP, archOS_OS = OSVuxjs})"},
        {RECORDS_OF(ArmISAExt), VFPv3D16(), "VFPv3D16", "VFPv3D16"},
        {RECORDS_OF(OS), OSQNXNTO(), "OSQNXNTO", "OSQNXNTO"},
    };
    for (const ShowRow& r : rows) {
        // show must give the same text as showsPrec at 0 with an empty tail.
        EXPECT_EQ(to_string(Show::show(r.records.show, r.value)), r.at0);
        EXPECT_EQ(showAt(r.records, 0, r.value), r.at0);
        EXPECT_EQ(showAt(r.records, 11, r.value), r.at11);
    }
    Value mixed = list({ArchX86(), ArchPPC_64(ELF_V1())});
    // The list elements are written at precedence 0 and joined by commas without spaces, and the
    // tail argument follows the closing bracket.
    EXPECT_EQ(to_string(Show::showList(arch.show, mixed, str("!"))), "[ArchX86,ArchPPC_64 ELF_V1]!");
}

// The text is produced lazily. Walking it character by character must yield the prefix before the
// failing extension list is forced, which is what raises.
TEST(TextForms, FieldsAreWrittenWhenTheTextReachesThem) {
    Value text =
        Show::showsPrec(RECORDS_OF(Arch).show, 11, ArchARM(ARMv7(), failing(), failing()), VUX::Types::Nil());
    std::string seen;
    try {
        // The loop walks cons cells until the tail is not a Cons; each cell is forced again before
        // its head and tail are read.
        for (Value cell = text; rts::force(cell)->tag == VUX::Types::Cons_tag;) {
            // The character's code is taken from the first word of the forced head; the texts here
            // fit in a char.
            seen += static_cast<char>(rts::word(rts::force(rts::field(rts::force(cell), 0)), 0));
            Value next = rts::field(rts::force(cell), 1);
            cell = next;
        }
        // Reaching the end would mean the whole text was produced without the extension list ever
        // being demanded.
        ADD_FAILURE() << "the extension list was never demanded";
    } catch (const rts::Exception&) {
    }
    // What precedes the failure: the parenthesis required at 11, the constructor name, the level
    // and the space before the list.
    EXPECT_EQ(seen, "(ArchARM ARMv7 ");
}

// A null expected value means no parse is allowed; rest is what must be left unread, empty by
// default.
struct ReadRow {
    std::string text;
    int64_t prec;
    Value expected;  // null: no parse
    std::string rest = "";
};

// Each text read at its precedence gives exactly the expected value and rest, or no parse.
void expectReads(const Records& records, const std::vector<ReadRow>& rows) {
    // Either no parse at all, or exactly one of an equal value with the given rest.
    for (const ReadRow& r : rows) {
        SCOPED_TRACE("\"" + r.text + "\" at " + std::to_string(r.prec));
        auto p = parses(records, r.prec, r.text);
        if (!r.expected) {
            EXPECT_TRUE(p.empty());
            continue;
        }
        ASSERT_EQ(p.size(), 1u);
        EXPECT_TRUE(equal(records, p[0].first, r.expected));
        EXPECT_EQ(p[0].second, r.rest);
    }
}

TEST(TextForms, WhatTheReadersAccept) {
    const Records arch = RECORDS_OF(Arch);
    const Value ppc = ArchPPC_64(ELF_V2());
    const Value arm = ArchARM(ARMv7(), exts({VFPv3(), NEON()}), HARD());
    // Without parentheses, a constructor with fields reads at 10 but not at 11; in parentheses,
    // nested ones too, it reads at any precedence. Whitespace is free and whatever follows stays
    // as rest. No parse comes from: missing fields, glued tokens, a bare element in place of a
    // list, a leading or trailing comma, another letter case, target-triple tokens, unbalanced
    // parentheses and empty text.
    const std::vector<ReadRow> rows = {
        {"ArchPPC_64 ELF_V2", 10, ppc},
        {"ArchPPC_64 ELF_V2", 11, Value()},
        {"(ArchPPC_64 ELF_V2)", 11, ppc},
        {"(ArchPPC_64 ELF_V2)", 100, ppc},
        {" ( ( ArchPPC_64\t(ELF_V2) ) ) ", 11, ppc, " "},
        {"ArchX86", 100, ArchX86()},
        {"(( (\nArchX86 )\t) )", 11, ArchX86()},
        {"ArchX86 rest", 0, ArchX86(), " rest"},
        {"ArchPPC_64", 0, Value()},
        {"ArchARM", 0, Value()},
        {"ArchPPC_64ELF_V1", 0, Value()},
        {"ArchARM ARMv7 HARD", 0, Value()},
        {"ArchARM ARMv7 VFPv3 HARD", 0, Value()},
        {"ArchARM (ARMv7) ([ ( VFPv3 ) ,NEON ]) (((HARD)))", 0, arm},
        {"ArchARM ARMv7 [ VFPv3 , NEON ] HARD", 0, arm},
        {"ArchARM ARMv7 [VFPv3,NEON,] HARD", 0, Value()},
        {"ArchARM ARMv7 [,VFPv3,NEON] HARD", 0, Value()},
        {"ArchARM ARMv7 [VFPv3,NEON] HARD", 11, Value()},
        {"archx86", 0, Value()},
        {"ARCHX86", 0, Value()},
        {"x86_64", 0, Value()},
        {"ArchPPC_64 (ELF_V2", 0, Value()},
        {"(ArchX86))", 0, ArchX86(), ")"},
        {"((ArchX86)", 0, Value()},
        {"", 0, Value()},
    };
    // Each row is read at its own precedence.
    expectReads(arch, rows);
}

TEST(TextForms, RecordsReadInTheirOwnForm) {
    const Records archOS = RECORDS_OF(ArchOS);
    // The record form reads at 11 but not at 12 unless it is parenthesized. Both fields must
    // appear, in declaration order and with their exact labels, without a trailing comma and with
    // the closing brace. The positional form is refused.
    const Value x = ArchOS(ArchPPC_64(ELF_V1()), OSAIX());
    const std::vector<ReadRow> rows = {
        {"ArchOS {archOS_arch = ArchPPC_64 ELF_V1, archOS_OS = OSAIX}", 11, x},
        {"ArchOS {archOS_arch = ArchPPC_64 ELF_V1, archOS_OS = OSAIX}", 12, Value()},
        {"((ArchOS {archOS_arch = ArchPPC_64 ELF_V1, archOS_OS = OSAIX}))", 12, x},
        {"ArchOS{archOS_arch=(ArchPPC_64 ELF_V1),archOS_OS=(OSAIX)}", 0, x},
        {" ArchOS {\narchOS_arch =ArchPPC_64  ELF_V1 ,archOS_OS= OSAIX } ", 0, x, " "},
        {"ArchOS {archOS_OS = OSAIX, archOS_arch = ArchPPC_64 ELF_V1}", 0, Value()},
        {"ArchOS {archOS_arch = ArchPPC_64 ELF_V1}", 0, Value()},
        {"ArchOS {archOS_OS = OSAIX}", 0, Value()},
        {"ArchOS {archOS_arch = ArchPPC_64 ELF_V1, archOS_OS = OSAIX,}", 0, Value()},
        {"ArchOS (ArchPPC_64 ELF_V1) OSAIX", 0, Value()},
        {"ArchOS {archOS_arch = ArchPPC_64 ELF_V1, archos_OS = OSAIX}", 0, Value()},
        {"ArchOS {archOS_arch = powerpc64, archOS_OS = aix}", 0, Value()},
        {"ArchOS {archOS_arch = ArchPPC_64 ELF_V1, archOS_OS = OSAIX", 0, Value()},
    };
    expectReads(archOS, rows);
}

TEST(TextForms, ReadFieldsStayUnevaluatedUntilUsed) {
    // A parsed record is an ordinary ArchOS: its selectors work on it, and its arch field,
    // ArchX86, gives the token i386.
    auto p = parses(RECORDS_OF(ArchOS), 0, "ArchOS {archOS_arch = ArchX86, archOS_OS = OSHurd}");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(archOS_OS(p[0].first)->tag, OSHurd_tag);
    EXPECT_EQ(to_string(stringEncodeArch(archOS_arch(p[0].first))), "i386");
}

// ---------------------------------------------------------------------------------------------
// Type representations

std::string tyConName(const VUX::Types::StaticTyCon& tc) {
    // Turns the name held in a type constructor's representation into a std::string.
    return VUX::Types::trNameBytes(VUX::Types::tyConName(tc.value()));
}

// A kind built of type constructors applied to arguments and arrows, as text.
std::string kindText(const Value& kind) {
    // Renders a kind as text. An arrow prints as its two sides joined by " -> ", each side
    // rendered the same way, so the right-nested chains here read as A -> B -> C.
    const Value& k = rts::force(kind);
    if (k->tag == VUX::Types::KindRepFun_tag)
        return kindText(rts::field(k, 0)) + " -> " + kindText(rts::field(k, 1));
    // Anything that is not an arrow must be a constructor application; EXPECT records a mismatch
    // and the rendering goes on.
    EXPECT_EQ(k->tag, VUX::Types::KindRepTyConApp_tag);
    std::string name = VUX::Types::trNameBytes(VUX::Types::tyConName(rts::force(rts::field(k, 0))));
    std::vector<Value> args = vux::testing::items(rts::field(k, 1));
    // A List with one argument is written in bracket form, which gives [ArmISAExt] for the
    // extension field of ArchARM.
    if (name == "List" && args.size() == 1) return "[" + kindText(args[0]) + "]";
    // Other arguments follow the name, separated by spaces and without parentheses.
    for (const Value& a : args) name += " " + kindText(a);
    return name;
}

TEST(TypeRepresentations, TypesAndPromotedConstructors) {
    // Type names are plain, while promoted constructors carry a leading quote. A fieldless
    // constructor has its own type as its kind; one with fields has an arrow per field, in field
    // order.
    EXPECT_EQ(tyConName(tcArchOS), "ArchOS");
    EXPECT_EQ(tyConName(tcPPC_64ABI), "PPC_64ABI");
    EXPECT_EQ(tyConName(tc_prime_OSQNXNTO), "'OSQNXNTO");
    EXPECT_EQ(kindText(VUX::Types::tyConKind(tc_prime_OSQNXNTO.value())), "OS");
    EXPECT_EQ(kindText(VUX::Types::tyConKind(tc_prime_IWMMX2.value())), "ArmISAExt");
    EXPECT_EQ(kindText(VUX::Types::tyConKind(tc_prime_ArchX86.value())), "Arch");
    EXPECT_EQ(kindText(VUX::Types::tyConKind(tc_prime_ArchPPC_64.value())), "PPC_64ABI -> Arch");
    EXPECT_EQ(kindText(VUX::Types::tyConKind(tc_prime_ArchARM.value())),
              "ArmISA -> [ArmISAExt] -> ArmABI -> Arch");
    EXPECT_EQ(kindText(VUX::Types::tyConKind(tc_prime_ArchOS.value())), "Arch -> OS -> ArchOS");
}

// ---------------------------------------------------------------------------------------------
// Values of another type

// One of each kind of value a caller can pass by mistake, a constructor of tag 5 with three
// fields, and the static constructors of another of the seven types with the same shape as one of
// this type's (OSLinux and ArchX86 are both constructor 1 without fields).
std::vector<std::pair<std::string, Value>> wrongValues(const Value& otherTypes) {
    // The shared set of wrong values from vux::testing, plus two values chosen for this module.
    auto values = vux::testing::wrong_values();
    // For Arch and OS, tag 5 is a constructor without fields (ArchS390X, OSFreeBSD), so only its
    // shape of three fields sets this value apart.
    values.push_back({"a constructor of tag 5 with three fields", rts::con(5, ARMv5(), ARMv5(), ARMv5())});
    values.push_back({"a static constructor of another type", otherTypes});
    return values;
}

// One operation under test: a name for the trace, the call that takes the wrong value, the text
// the refusal must name, and a constructor of another type.
struct Misuse {
    const char* name;
    std::function<void(const Value&)> run;
    const char* expected;
    Value otherType;          // a static constructor of another type
    bool pairShaped = false;  // a pair has the shape of the expected type: it cannot be told apart
};

TEST(WrongValues, EveryOperationRaisesNamingTheExpectedType) {
    const Records arch = RECORDS_OF(Arch), os = RECORDS_OF(OS), archOS = RECORDS_OF(ArchOS);
    const Value arm = ArchARM(ARMv7(), exts({VFPv2()}), SOFT());
    // otherType often shares a tag and shape with a valid constructor: OSLinux and ArchX86 both
    // have tag 1, OSDarwin and ArchX86_64 tag 2. Misuse inside an ArchOS or an ArchARM must name
    // the field's type, not ArchOS or Arch.
    const Misuse cases[] = {
        {"comparing architectures", [&](const Value& w) { order(arch, w, ArchX86()); }, "expected an Arch",
         OSLinux()},
        {"comparing with an architecture", [&](const Value& w) { order(arch, ArchWasm32(), w); },
         "expected an Arch", OSDarwin()},
        {"architectures equal", [&](const Value& w) { equal(arch, w, ArchX86()); }, "expected an Arch",
         OSLinux()},
        {"the token of an architecture", [](const Value& w) { stringEncodeArch(w); }, "expected an Arch",
         OSLinux()},
        {"whether an architecture is ARM", [](const Value& w) { isARM(w); }, "expected an Arch", OSVuxjs()},
        {"whether an architecture is PowerPC", [](const Value& w) { isPPC(w); }, "expected an Arch",
         ELF_V2()},
        {"comparing operating systems", [&](const Value& w) { order(os, OSLinux(), w); }, "expected an OS",
         ArchX86()},
        {"operating systems equal", [&](const Value& w) { equal(os, w, OSLinux()); }, "expected an OS",
         ArchX86()},
        {"the token of an operating system", [](const Value& w) { stringEncodeOS(w); }, "expected an OS",
         ArchX86()},
        {"whether an operating system uses ELF", [](const Value& w) { osElfTarget(w); }, "expected an OS",
         HARD()},
        {"whether an operating system uses Mach-O", [](const Value& w) { osMachOTarget(w); },
         "expected an OS", ArchX86_64()},
        {"comparing targets", [&](const Value& w) { order(archOS, ArchOS(ArchX86(), OSLinux()), w); },
         "expected an ArchOS", OSUnknown(), true},
        {"the architecture of a target", [](const Value& w) { archOS_arch(w); }, "expected an ArchOS",
         ArchUnknown(), true},
        {"the operating system of a target", [](const Value& w) { archOS_OS(w); }, "expected an ArchOS",
         ARMv5(), true},
        {"comparing the architecture of targets",
         [&](const Value& w) { equal(archOS, ArchOS(w, OSLinux()), ArchOS(ArchX86(), OSLinux())); },
         "expected an Arch", OSLinux()},
        {"comparing the operating system of targets",
         [&](const Value& w) { order(archOS, ArchOS(ArchX86(), w), ArchOS(ArchX86(), OSLinux())); },
         "expected an OS", ArchX86()},
        {"the token of an ARM level",
         [](const Value& w) { stringEncodeArch(ArchARM(w, failing(), failing())); }, "expected an ArmISA",
         SOFTFP()},
        {"comparing ARM levels", [&](const Value& w) { order(arch, arm, ArchARM(w, exts({}), SOFT())); },
         "expected an ArmISA", OSUnknown()},
        {"comparing ARM extensions",
         [&](const Value& w) { order(arch, arm, ArchARM(ARMv7(), exts({w}), SOFT())); },
         "expected an ArmISAExt", ArchPPC()},
        {"comparing ARM floating-point ABIs",
         [&](const Value& w) { equal(arch, ArchARM(ARMv7(), exts({VFPv2()}), w), arm); },
         "expected an ArmABI", ARMv6()},
        {"comparing PowerPC ABIs", [&](const Value& w) { order(arch, ArchPPC_64(ELF_V1()), ArchPPC_64(w)); },
         "expected a PPC_64ABI", ArchX86()},
    };
    // Every case is run against every wrong value.
    for (const Misuse& m : cases) {
        for (const auto& [what, wBound] : wrongValues(m.otherType)) {
            const auto& w = wBound;  // a lambda captures it, which clang 14 cannot do with a binding
            // Only the pair is skipped, since an ArchOS also has two fields; every other wrong
            // value must still be refused.
            if (m.pairShaped && what == "a pair") continue;
            // Each call must be refused with a message naming the expected type.
            vux::testing::expect_refused(std::string(m.name) + " given " + what, [&] { m.run(w); },
                                         m.expected);
        }
    }
}

// A counted copy of a constructor without fields is read by its shape; a boxed Int is not an OS.
TEST(WrongValues, CountedCopiesAreTakenAndWordsAreNotConstructors) {
    // rts::con builds a fresh fieldless constructor, not the static one; it is accepted because
    // its tag and shape match.
    EXPECT_EQ(to_string(stringEncodeOS(rts::con(OSHaiku_tag))), "haiku");
    EXPECT_TRUE(VUX::Types::isTrue(isARM(rts::con(ArchAArch64_tag))));
    EXPECT_EQ(to_string(stringEncodeArch(ArchARM(rts::con(ARMv6_tag), failing(), failing()))), "armv6");
    // Boxed words are refused even where their payload equals a valid OS tag: 5 is OSFreeBSD and 0
    // is OSUnknown.
    EXPECT_THROW(stringEncodeOS(VUX::Types::I_hash(5)), rts::Exception);
    EXPECT_THROW(stringEncodeOS(VUX::Types::W_hash(0)), rts::Exception);
}

// ---------------------------------------------------------------------------------------------
// Profiling

#ifdef VUX_PROFILING

namespace prof = rts::prof;
// The module name under which its cost centres are registered and looked up.
constexpr const char* kModule = "VUX.Platform.ArchOS";

TEST(Profiling, TheModuleRegistersItsCostCentresAtLoad) {
    // The expected labels in registration order: CAF and the two selectors, nine operations for
    // each of the seven types, then the six functions, 3 + 63 + 6 = 72 in all. Comparing the
    // vectors checks the order too.
    std::vector<std::string> centres = {"CAF", "archOS_arch", "archOS_OS"};
    for (const char* type : {"ArmISA", "ArmISAExt", "ArmABI", "PPC_64ABI", "Arch", "OS", "ArchOS"})
        for (const char* op : {"eq", "ne", "compare", "lt", "le", "gt", "ge", "max", "min"})
            centres.push_back(std::string(op) + type);
    for (const char* f :
         {"stringEncodeArch", "stringEncodeOS", "osElfTarget", "osMachOTarget", "isARM", "isPPC"})
        centres.push_back(f);
    std::vector<prof::Registration> ours;
    for (const auto& r : prof::registrations())
        if (r.module == kModule) ours.push_back(r);
    // The module registers exactly two lists, cost centres first and stacks second.
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].kind, prof::ListKind::CostCentres);
    EXPECT_EQ(ours[0].labels, centres);
    EXPECT_EQ(ours[1].kind, prof::ListKind::Stacks);
    EXPECT_EQ(ours[1].labels, std::vector<std::string>{"CAF"});
}

TEST(Profiling, CallsAreCounted) {
    // Earlier tests in the same process may already have entered these centres, so only the
    // increase is checked.
    uint64_t before = prof::totals_of(kModule, "isARM").entries;
    uint64_t compares = prof::totals_of(kModule, "compareArch").entries;
    isARM(ArchX86());
    isARM(ArchAArch64());
    // Comparing ArchX86 with itself enters compareArch exactly once.
    order(RECORDS_OF(Arch), ArchX86(), ArchX86());
    EXPECT_EQ(prof::totals_of(kModule, "isARM").entries, before + 2);
    EXPECT_EQ(prof::totals_of(kModule, "compareArch").entries, compares + 1);
}

// Comparisons, selectors, predicates and (once unpacked) tokens allocate nothing.
TEST(Profiling, QuestionsAllocateNothing) {
    const Records arch = RECORDS_OF(Arch), archOS = RECORDS_OF(ArchOS);
    Value a = ArchARM(ARMv7(), exts({VFPv3(), NEON()}), HARD());
    Value b = ArchARM(ARMv7(), exts({VFPv3(), NEON(), NEON()}), HARD());
    Value t = ArchOS(a, OSLinux());
    // The first call unpacks the shared token, so the measured call below only reuses it.
    stringEncodeArch(a);
    const std::vector<std::pair<const char*, const char*>> centres = {
        {kModule, "compareArch"},      {kModule, "eqArch"},           {kModule, "eqArchOS"},
        {kModule, "stringEncodeArch"}, {kModule, "archOS_arch"},      {kModule, "isARM"},
        {"VUX.Classes", "listEq"},     {"VUX.Classes", "listCompare"}};
    std::vector<prof::Totals> before;
    for (const auto& [module, label] : centres) before.push_back(prof::totals_of(module, label));
    // The lists of a and b agree up to the end of a's, so a's is a proper prefix and compare gives
    // LT.
    EXPECT_EQ(order(arch, a, b), VUX::Types::LT_tag);
    EXPECT_FALSE(equal(arch, a, b));
    EXPECT_TRUE(equal(archOS, t, t));
    EXPECT_EQ(to_string(stringEncodeArch(a)), "armv7");
    EXPECT_EQ(archOS_arch(t)->tag, ArchARM_tag);
    EXPECT_TRUE(VUX::Types::isTrue(isARM(a)));
    // Each centre must have been entered, which shows the call reached it, while its object count
    // stays the same.
    for (size_t i = 0; i < centres.size(); ++i) {
        prof::Totals after = prof::totals_of(centres[i].first, centres[i].second);
        EXPECT_GT(after.entries, before[i].entries) << centres[i].second;
        EXPECT_EQ(after.objects, before[i].objects) << centres[i].second;
    }
}

#else  // the plain variant

// Built without VUX_PROFILING, no module registers any list.
TEST(Plain, RegistersNothing) { EXPECT_TRUE(rts::prof::registrations().empty()); }

#endif

}  // namespace
