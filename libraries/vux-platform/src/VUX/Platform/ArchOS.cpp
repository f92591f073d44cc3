/*
 * Implements the runtime side of the Arch, OS, ArchOS and related ARM and PowerPC types: static
 * objects for constructors without fields, builders for those with fields, field accessors,
 * derived equality and ordering, text forms, target-triple tokens, OS and arch predicates, and
 * type representations including promoted constructors. Each per-type definition is generated from
 * the VUX_ARCHOS_TYPES X-macro, which hands each type's constructors to two macros, one for
 * constructors without fields and one for those with fields. Every operation first passes its
 * argument through the type's checked reader and then dispatches on the constructor tag, indexing
 * tag-ordered tables. Equality and ordering walk field by field through FieldOps tables, and the
 * ARM extension list is compared with list equality and list order.
 */
#include "VUX/Platform/ArchOS.h"

#include <array>
#include <span>

#include "VUX/CString.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Platform.ArchOS");

namespace vux::VUX::Platform::ArchOS {

using Classes::C_Eq_class;
using Classes::C_Ord_class;
using Record::fn;
using Record::ref;
using Types::fromBool;
namespace Derived = VUX::Internal::Derived;

// Each constructor without fields gets one constinit static object holding only its tag;
// VUX_ARCHOS_NONE is passed as the macro for constructors with fields, so those get no static
// object here.
#define VUX_ARCHOS_DEFINE_NULLARY(C) constinit const ::vux::rts::StaticNullary C##_closure{C##_tag};
#define VUX_ARCHOS_DEFINE_NULLARIES(T) VUX_ARCHOS_##T(VUX_ARCHOS_DEFINE_NULLARY, VUX_ARCHOS_NONE)
VUX_ARCHOS_TYPES(VUX_ARCHOS_DEFINE_NULLARIES)

Value ArchPPC_64(Value abi) { return rts::con(ArchPPC_64_tag, std::move(abi)); }
Value ArchARM(Value isa, Value extensions, Value abi) {
    return rts::con(ArchARM_tag, std::move(isa), std::move(extensions), std::move(abi));
}
Value ArchOS(Value arch, Value os) { return rts::con(ArchOS_tag, std::move(arch), std::move(os)); }
// Wraps ArchOS as a static function object built from static_fun_info.
constinit const rts::StaticFun ArchOS_fun{rts::static_fun_info<&ArchOS>};

// ---------------------------------------------------------------------------------------------
// Reading a value of one of the types

namespace {

// The static object of each constructor without fields, by tag (null for one with fields).
#define VUX_ARCHOS_STATIC(C) C##_closure.object(),
#define VUX_ARCHOS_NOT_STATIC(C) nullptr,
// Each array is indexed by tag, so slot k comes from the k-th constructor in the X-macro list; the
// positions match the tags only while that list is in tag order.
#define VUX_ARCHOS_STATICS(T)                                               \
    constexpr std::array<const ::vux::rts::Object*, T##_count> T##_statics{ \
        VUX_ARCHOS_##T(VUX_ARCHOS_STATIC, VUX_ARCHOS_NOT_STATIC)};
VUX_ARCHOS_TYPES(VUX_ARCHOS_STATICS)

// `v` forced and checked to be a value of the type. Shapes alone cannot tell OSLinux from ArchX86,
// so a constructor without fields that is a static object must also be this type's own; a copy
// that is counted (one read from text, say) is taken by its shape.
template <size_t N>
const Value& checked(const rts::DataType<N>& type, const std::array<const rts::Object*, N>& statics,
                     const Value& v) {
    // force_as supplies the evaluated object; the lines below add only the test that tells apart
    // static objects of different types.
    const Value& x = rts::force_as(type, v);
    // The slot is non-null only for a constructor without fields, so values built with fields skip
    // the test below.
    const rts::Object* own = statics[x->tag];
    // A zero count marks a static object. A static object that is not this type's own belongs to
    // another type that has the same tag, such as the static OSLinux passed where an Arch is
    // expected, and it is reported against type.expected. Counted copies pass on shape alone.
    if (RTS_UNLIKELY(own != nullptr && x.get() != own && x->rc.load(std::memory_order_relaxed) == 0))
        rts::not_of_type(x.get(), type.expected);
    return x;
}
// Generates one reader per type, force##T. The operations below take their tags from a checked
// value before using them as table indexes.
#define VUX_ARCHOS_READER(T) \
    const Value& force##T(const Value& v) { return checked(T##_type, T##_statics, v); }
VUX_ARCHOS_TYPES(VUX_ARCHOS_READER)

}  // namespace

// Field 0 of an ArchOS is its Arch. It is forced before it is returned, so callers get an
// evaluated value.
Value archOS_arch(const Value& archOS) {
    VUX_FUNCTION;
    return Value(rts::force(rts::field(forceArchOS(archOS), 0)));
}
// Field 1 is the OS, forced in the same way as the arch.
Value archOS_OS(const Value& archOS) {
    VUX_FUNCTION;
    return Value(rts::force(rts::field(forceArchOS(archOS), 1)));
}

// ---------------------------------------------------------------------------------------------
// Equality and ordering, derived from the declarations

namespace {

// How one field compares: its type's equality and three-way comparison (an Ordering tag).
struct FieldOps {
    bool (*equal)(const Value&, const Value&);
    // Returns one of the Ordering tags: Types::LT_tag, EQ_tag or GT_tag.
    uint8_t (*order)(const Value&, const Value&);
};
// The checked reader of a type, and the fields of its constructor of a tag.
using Reader = const Value& (*)(const Value&);
using FieldsOf = std::span<const FieldOps> (*)(uint8_t tag);

// Values with different tags are unequal at once. Values with the same tag compare their fields
// pairwise in order and stop at the first unequal pair. For types without fields, fieldsOf gives
// an empty span, so equal tags are enough.
template <Reader read, FieldsOf fieldsOf>
bool equal(const Value& x, const Value& y) {
    const Value& a = read(x);
    const Value& b = read(y);
    if (a->tag != b->tag) return false;
    std::span<const FieldOps> fields = fieldsOf(a->tag);
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].equal(rts::field(a, i), rts::field(b, i))) return false;
    return true;
}

// Constructors are ordered by tag first, so ArchPPC_64 against ArchARM never looks at fields. When
// the tags tie, the first field that is not EQ decides, which gives a lexicographic order over the
// fields.
template <Reader read, FieldsOf fieldsOf>
uint8_t order(const Value& x, const Value& y) {
    const Value& a = read(x);
    const Value& b = read(y);
    if (a->tag != b->tag) return a->tag < b->tag ? Types::LT_tag : Types::GT_tag;
    std::span<const FieldOps> fields = fieldsOf(a->tag);
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t r = fields[i].order(rts::field(a, i), rts::field(b, i));
        if (r != Types::EQ_tag) return r;
    }
    return Types::EQ_tag;
}

// Pairs a type's equality and order so that the type can appear as a field entry of an enclosing
// type.
template <Reader read, FieldsOf fieldsOf>
constexpr FieldOps opsOf{&equal<read, fieldsOf>, &order<read, fieldsOf>};

// Used by the types whose constructors all lack fields; any tag gets an empty span.
std::span<const FieldOps> noFields(uint8_t) { return {}; }
constexpr FieldsOf fields_ArmISA = &noFields;
constexpr FieldsOf fields_ArmISAExt = &noFields;
constexpr FieldsOf fields_ArmABI = &noFields;
constexpr FieldsOf fields_PPC_64ABI = &noFields;
constexpr FieldsOf fields_OS = &noFields;

// The extension list of ArchARM: list equality and lexicographic order over the extensions.
bool extensionsEqual(const Value& xs, const Value& ys) {
    // The extensions field holds a list, so list equality and list comparison take the ArmISAExt
    // instances and apply them element by element.
    return Classes::listEq(inst_Eq_ArmISAExt(), xs, ys);
}
uint8_t extensionsOrder(const Value& xs, const Value& ys) {
    return Classes::listCompare(inst_Ord_ArmISAExt(), xs, ys);
}

// Entries follow argument order: one ABI field for ArchPPC_64, and ISA, extensions and ABI for
// ArchARM. Every other Arch constructor has no fields and gets an empty span.
std::span<const FieldOps> fields_Arch(uint8_t tag) {
    static constexpr std::array ppc64{opsOf<&forcePPC_64ABI, fields_PPC_64ABI>};
    static constexpr std::array arm{opsOf<&forceArmISA, fields_ArmISA>,
                                    FieldOps{&extensionsEqual, &extensionsOrder},
                                    opsOf<&forceArmABI, fields_ArmABI>};
    if (tag == ArchPPC_64_tag) return ppc64;
    if (tag == ArchARM_tag) return arm;
    return {};
}

// ArchOS has one constructor, so the tag is ignored. The arch entry recurses into fields_Arch, so
// two ArchOS values are compared fully on the arch before the OS is looked at.
std::span<const FieldOps> fields_ArchOS(uint8_t) {
    static constexpr std::array archOS{opsOf<&forceArch, &fields_Arch>, opsOf<&forceOS, fields_OS>};
    return archOS;
}

// max and min return whichever argument they pick, forced.
Value evaluated(const Value& v) { return Value(rts::force(v)); }
// Maps an Ordering tag to its entry in the static Ordering closure table.
Value ordering(uint8_t tag) { return Value::adopt(Types::Ordering_closure_tbl[tag]); }

}  // namespace

// The nine operations of type T, each with its cost centre, and its two static records.
// clang-format off
#define VUX_ARCHOS_EQUAL(T, x, y) equal<&force##T, fields_##T>(x, y)
#define VUX_ARCHOS_ORDER(T, x, y) order<&force##T, fields_##T>(x, y)
// Each generated function opens its own VUX_FUNCTION cost centre.
#define VUX_ARCHOS_COMPARISON(name, result)                                                          \
    Value name(const Value& x, const Value& y) {                                                     \
        VUX_FUNCTION;                                                                                \
        return result;                                                                               \
    }
// ne negates eq, le means not GT and ge means not LT. max picks x only when x > y, so on a tie max
// returns y and min returns x. The Ord record holds a reference to the Eq record first, then the
// seven ordering methods.
#define VUX_ARCHOS_COMPARISONS(T)                                                                    \
    namespace {                                                                                      \
    VUX_ARCHOS_COMPARISON(eq##T, fromBool(VUX_ARCHOS_EQUAL(T, x, y)))                                \
    VUX_ARCHOS_COMPARISON(ne##T, fromBool(!VUX_ARCHOS_EQUAL(T, x, y)))                               \
    VUX_ARCHOS_COMPARISON(compare##T, ordering(VUX_ARCHOS_ORDER(T, x, y)))                           \
    VUX_ARCHOS_COMPARISON(lt##T, fromBool(VUX_ARCHOS_ORDER(T, x, y) == Types::LT_tag))               \
    VUX_ARCHOS_COMPARISON(le##T, fromBool(VUX_ARCHOS_ORDER(T, x, y) != Types::GT_tag))               \
    VUX_ARCHOS_COMPARISON(gt##T, fromBool(VUX_ARCHOS_ORDER(T, x, y) == Types::GT_tag))               \
    VUX_ARCHOS_COMPARISON(ge##T, fromBool(VUX_ARCHOS_ORDER(T, x, y) != Types::LT_tag))               \
    VUX_ARCHOS_COMPARISON(max##T, evaluated(VUX_ARCHOS_ORDER(T, x, y) == Types::GT_tag ? x : y))     \
    VUX_ARCHOS_COMPARISON(min##T, evaluated(VUX_ARCHOS_ORDER(T, x, y) == Types::GT_tag ? y : x))     \
    }                                                                                                \
    constinit const Record::Static<C_Eq_class> inst_Eq_##T##_closure{fn<&eq##T>, fn<&ne##T>};        \
    constinit const Record::Static<C_Ord_class> inst_Ord_##T##_closure{                              \
        ref(inst_Eq_##T##_closure), fn<&compare##T>, fn<&lt##T>, fn<&le##T>, fn<&gt##T>, fn<&ge##T>, \
        fn<&max##T>, fn<&min##T>};
// clang-format on
VUX_ARCHOS_TYPES(VUX_ARCHOS_COMPARISONS)

// ---------------------------------------------------------------------------------------------
// Text forms, derived from the declarations

namespace {
// Text forms of the fields, in argument order; the ARM extensions field is a listOf the ArmISAExt
// forms.
std::vector<Derived::Field> ArchPPC_64_fields() { return {forms_PPC_64ABI()}; }
std::vector<Derived::Field> ArchARM_fields() {
    return {forms_ArmISA(), Derived::listOf(forms_ArmISAExt()), forms_ArmABI()};
}
// The two ArchOS fields carry their accessor names, archOS_arch and archOS_OS.
std::vector<Derived::Field> ArchOS_fields() {
    return {{forms_Arch(), "archOS_arch"}, {forms_OS(), "archOS_OS"}};
}
}  // namespace

// Constructors without fields are listed by name only, others by name and field forms, in X-macro
// order.
#define VUX_ARCHOS_CON(C) {#C},
#define VUX_ARCHOS_CON_WITH_FIELDS(C) {#C, C##_fields()},
#define VUX_ARCHOS_TEXT_FORMS(T) \
    VUX_DERIVE_TEXT_FORMS(T, VUX_ARCHOS_##T(VUX_ARCHOS_CON, VUX_ARCHOS_CON_WITH_FIELDS))
VUX_ARCHOS_TYPES(VUX_ARCHOS_TEXT_FORMS)

// ---------------------------------------------------------------------------------------------
// Target-triple tokens and predicates

namespace {
using Token = CString::StaticCString;
// One "unknown" token is shared by the unknown slot of archTokens and of osTokens.
constinit Token token_unknown{"unknown"};
constinit Token token_i386{"i386"}, token_x86_64{"x86_64"}, token_powerpc{"powerpc"},
    token_powerpc64{"powerpc64"}, token_s390x{"s390x"}, token_armv5{"armv5"}, token_armv6{"armv6"},
    token_armv7{"armv7"}, token_aarch64{"aarch64"}, token_alpha{"alpha"}, token_mipseb{"mipseb"},
    token_mipsel{"mipsel"}, token_riscv64{"riscv64"}, token_loongarch64{"loongarch64"},
    token_javascript{"javascript"}, token_wasm32{"wasm32"};
constinit Token token_linux{"linux"}, token_darwin{"darwin"}, token_solaris2{"solaris2"},
    token_mingw32{"mingw32"}, token_freebsd{"freebsd"}, token_dragonfly{"dragonfly"},
    token_openbsd{"openbsd"}, token_netbsd{"netbsd"}, token_kfreebsdgnu{"kfreebsdgnu"}, token_haiku{"haiku"},
    token_nto_qnx{"nto-qnx"}, token_aix{"aix"}, token_hurd{"hurd"}, token_wasi{"wasi"}, token_vuxjs{"vuxjs"};

// By constructor tag; ArchARM's token is chosen by its instruction-set level.
constexpr std::array<Token*, Arch_count> archTokens{
    &token_unknown, &token_i386,    &token_x86_64,      &token_powerpc,    &token_powerpc64,
    &token_s390x,   nullptr,        &token_aarch64,     &token_alpha,      &token_mipseb,
    &token_mipsel,  &token_riscv64, &token_loongarch64, &token_javascript, &token_wasm32};
// Indexed by ArmISA tag, which selects armv5, armv6 or armv7 for an ArchARM.
constexpr std::array<Token*, ArmISA_count> armTokens{&token_armv5, &token_armv6, &token_armv7};
// Indexed by OS tag; it needs one entry for each of OS_count constructors.
constexpr std::array<Token*, OS_count> osTokens{
    &token_unknown,   &token_linux,   &token_darwin, &token_solaris2,    &token_mingw32, &token_freebsd,
    &token_dragonfly, &token_openbsd, &token_netbsd, &token_kfreebsdgnu, &token_haiku,   &token_nto_qnx,
    &token_aix,       &token_hurd,    &token_wasi,   &token_vuxjs};

// The object format of each operating system.
enum class ObjectFormat : uint8_t { Other, Elf, MachO };
// The value-initialised array starts with every entry Other, the zero enumerator. The nine listed
// systems become Elf and Darwin becomes MachO; every other OS stays Other.
constexpr std::array<ObjectFormat, OS_count> objectFormats = [] {
    std::array<ObjectFormat, OS_count> f{};
    for (uint8_t os : {OSLinux_tag, OSSolaris2_tag, OSFreeBSD_tag, OSDragonFly_tag, OSOpenBSD_tag,
                       OSNetBSD_tag, OSKFreeBSD_tag, OSHaiku_tag, OSHurd_tag})
        f[os] = ObjectFormat::Elf;
    f[OSDarwin_tag] = ObjectFormat::MachO;
    return f;
}();

// Wraps the static C string of a token as a Value.
Value tokenValue(Token* token) { return Value(token->get()); }
}  // namespace

// ArchARM's slot in archTokens is null, so an ARM value is encoded from its ISA field instead:
// ArchARM with ARMv7 gives "armv7". Every other tag indexes archTokens directly.
Value stringEncodeArch(const Value& arch) {
    VUX_FUNCTION;
    const Value& a = forceArch(arch);
    if (a->tag == ArchARM_tag) return tokenValue(armTokens[forceArmISA(rts::field(a, 0))->tag]);
    return tokenValue(archTokens[a->tag]);
}

Value stringEncodeOS(const Value& os) {
    VUX_FUNCTION;
    return tokenValue(osTokens[forceOS(os)->tag]);
}

// True only for the nine systems marked Elf; false for MachO and Other.
Value osElfTarget(const Value& os) {
    VUX_FUNCTION;
    return fromBool(objectFormats[forceOS(os)->tag] == ObjectFormat::Elf);
}

// True only for Darwin, the one system marked MachO.
Value osMachOTarget(const Value& os) {
    VUX_FUNCTION;
    return fromBool(objectFormats[forceOS(os)->tag] == ObjectFormat::MachO);
}

// Counts both 32-bit ARM and AArch64 as ARM.
Value isARM(const Value& arch) {
    VUX_FUNCTION;
    uint8_t tag = forceArch(arch)->tag;
    return fromBool(tag == ArchARM_tag || tag == ArchAArch64_tag);
}

// Counts both 32-bit PowerPC and ArchPPC_64 as PowerPC.
Value isPPC(const Value& arch) {
    VUX_FUNCTION;
    uint8_t tag = forceArch(arch)->tag;
    return fromBool(tag == ArchPPC_tag || tag == ArchPPC_64_tag);
}

// ---------------------------------------------------------------------------------------------
// Type representations

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Platform.ArchOS");
// Defines one type constructor per type, with no arguments and kind Type.
#define VUX_ARCHOS_TYCON(T) VUX_DEFINE_TYCON(tc##T, trModule, #T, 0, Types::kindType);
VUX_ARCHOS_TYPES(VUX_ARCHOS_TYCON)

// The kinds of the promoted constructors: the type itself for one without fields, the function
// kind from its fields' types for the others.
namespace {
using rts::ref_slot;
// kindOf is overloaded on each type's tag enum, so any tag of a type selects that type's kind. For
// example, kindOf(ArchUnknown_tag) gives the Arch kind.
#define VUX_ARCHOS_KIND_OF(T) \
    constexpr const ::vux::rts::Object* kindOf(T##_tags) { return &tc##T##_kind.header; }
VUX_ARCHOS_TYPES(VUX_ARCHOS_KIND_OF)
constexpr rts::StaticCon<2> kindArrow(const rts::Object* from, const rts::Object* to) {
    return rts::StaticCon<2>(Types::KindRepFun_tag, ref_slot(from), ref_slot(to));
}
// ArchPPC_64 gets the kind PPC_64ABI's kind -> Arch.
constinit const rts::StaticCon<2> ArchPPC_64_kind = kindArrow(kindOf(ELF_V1_tag), kindOf(ArchUnknown_tag));
// A one-element list holding the ArmISAExt kind, ended by the static Nil.
constinit const rts::StaticCon<2> extensionKinds{Types::Cons_tag, ref_slot(kindOf(VFPv2_tag)),
                                                 ref_slot(Types::Nil_closure.object())};
// The list type constructor applied to that argument list, giving the kind of a list of ArmISAExt.
constinit const rts::StaticCon<2> extensionListKind{
    Types::KindRepTyConApp_tag, ref_slot(Types::tcList.object()), ref_slot(extensionKinds.object())};
// The arrows nest to the right, so ArchARM's kind reads ArmISA -> [ArmISAExt] -> ArmABI -> Arch.
constinit const rts::StaticCon<2> ArchARM_kind3 = kindArrow(kindOf(SOFT_tag), kindOf(ArchUnknown_tag));
constinit const rts::StaticCon<2> ArchARM_kind2 =
    kindArrow(extensionListKind.object(), ArchARM_kind3.object());
constinit const rts::StaticCon<2> ArchARM_kind = kindArrow(kindOf(ARMv5_tag), ArchARM_kind2.object());
// ArchOS gets the kind Arch -> OS -> ArchOS, built from its inner arrow outward.
constinit const rts::StaticCon<2> ArchOS_kind2 = kindArrow(kindOf(OSUnknown_tag), kindOf(ArchOS_tag));
constinit const rts::StaticCon<2> ArchOS_kind = kindArrow(kindOf(ArchUnknown_tag), ArchOS_kind2.object());
}  // namespace
// Promoted constructors are named with a leading quote. Those without fields have their own type
// as kind; those with fields use C##_kind, so each of them needs one above.
#define VUX_ARCHOS_PROMOTED_NULLARY(C) VUX_DEFINE_TYCON(tc_prime_##C, trModule, "'" #C, 0, kindOf(C##_tag));
#define VUX_ARCHOS_PROMOTED_WITH_FIELDS(C) \
    VUX_DEFINE_TYCON(tc_prime_##C, trModule, "'" #C, 0, C##_kind.object());
#define VUX_ARCHOS_PROMOTED_CONS(T) \
    VUX_ARCHOS_##T(VUX_ARCHOS_PROMOTED_NULLARY, VUX_ARCHOS_PROMOTED_WITH_FIELDS)
VUX_ARCHOS_TYPES(VUX_ARCHOS_PROMOTED_CONS)

}  // namespace vux::VUX::Platform::ArchOS
