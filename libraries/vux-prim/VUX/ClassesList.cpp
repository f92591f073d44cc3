// Eq and Ord of lists, Solo and the type-representation records.
//
// The list walks are loops over borrowed references: every cell they visit stays reachable from
// the caller's lists for the whole call (evaluation only adds references), so the walk takes no
// counts and runs in constant stack however long the lists are.
#include "VUX/CString.h"
#include "VUX/Classes.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Classes");

namespace vux::VUX::Classes {

using Types::EQ_tag;
using Types::fromBool;
using Types::GT_tag;
using Types::isTrue;
using Types::LT_tag;
using Types::Nil_tag;

using Record::fn;
using Record::ref;
using Record::with;

namespace {
// Forces v and wraps the result in a new Value; max and min return their chosen operand through
// this, so the caller gets the forced form rather than the unevaluated argument.
RTS_INLINE Value evaluated(const Value& v) { return Value(rts::force(v)); }
// The tag indexes Ordering_closure_tbl directly, so it must be one of LT_tag, EQ_tag or GT_tag, as
// produced by the compare helpers below.
RTS_INLINE Value ordering(uint8_t tag) { return Value::adopt(Types::Ordering_closure_tbl[tag]); }

// xs == ys with `eq(x, y)` on the heads: evaluate xs, then ys; stop at the first unequal pair.
template <class ElemEq>
RTS_INLINE bool list_equal(const Value& xs, const Value& ys, ElemEq&& eq) {
    // a and b are re-pointed at the tail fields of the current cells on each round, so the loop
    // never copies a Value.
    const Value* a = &xs;
    const Value* b = &ys;
    for (;;) {
        const Value& ca = Types::forceList(*a);
        // Both cells are forced before either is tested, so the cell of ys is evaluated even when
        // xs has already ended.
        const Value& cb = Types::forceList(*b);
        // Example: [1] against [1,2]: the heads match, then ca is Nil while cb is a cons, so the
        // result is false. Both Nil in the same round means equal lengths with every head pair
        // equal.
        if (ca->tag == Nil_tag) return cb->tag == Nil_tag;
        if (cb->tag == Nil_tag) return false;
        // The heads are compared before either tail is forced, so an unequal pair ends the walk
        // without evaluating the rest of either list.
        if (!eq(rts::field(ca, 0), rts::field(cb, 0))) return false;
        a = &rts::field(ca, 1);
        b = &rts::field(cb, 1);
    }
}

// compare xs ys with `cmp(x, y)` (an Ordering tag) on the heads; a proper prefix comes first.
template <class ElemCompare>
RTS_INLINE uint8_t list_compare(const Value& xs, const Value& ys, ElemCompare&& cmp) {
    const Value* a = &xs;
    const Value* b = &ys;
    for (;;) {
        const Value& ca = Types::forceList(*a);
        const Value& cb = Types::forceList(*b);
        // Example: [1,2] against [1,2,3]: two EQ heads, then ca is Nil and cb is not, giving LT.
        // With the operands swapped, the check below gives GT.
        if (ca->tag == Nil_tag) return cb->tag == Nil_tag ? EQ_tag : LT_tag;
        if (cb->tag == Nil_tag) return GT_tag;
        uint8_t r = cmp(rts::field(ca, 0), rts::field(cb, 0));
        // The first non-EQ head result decides the whole comparison, and the remaining cells are
        // not forced.
        if (r != EQ_tag) return r;
        a = &rts::field(ca, 1);
        b = &rts::field(cb, 1);
    }
}

// The list operations written with compare only, in these exact forms.
template <auto Compare, class... Ctx>
struct ListOrdOps {
    static Value compare(const Ctx&... c, const Value& x, const Value& y) { return ordering(Compare(c..., x, y)); }
    // lt and ge pass the lists as (y, x). So x < y is computed as compare y x == GT, and ge is its
    // negation. The element operations therefore see the swapped operands.
    static Value lt(const Ctx&... c, const Value& x, const Value& y) { return fromBool(Compare(c..., y, x) == GT_tag); }
    static Value le(const Ctx&... c, const Value& x, const Value& y) { return fromBool(Compare(c..., x, y) != GT_tag); }
    static Value gt(const Ctx&... c, const Value& x, const Value& y) { return fromBool(Compare(c..., x, y) == GT_tag); }
    static Value ge(const Ctx&... c, const Value& x, const Value& y) { return fromBool(Compare(c..., y, x) != GT_tag); }
    static Value max(const Ctx&... c, const Value& x, const Value& y) {
        // Ties go to y in max and to x in min. For example, with compare x y == EQ, max returns y
        // and min returns x.
        return Compare(c..., x, y) == GT_tag ? evaluated(x) : evaluated(y);
    }
    static Value min(const Ctx&... c, const Value& x, const Value& y) {
        return Compare(c..., x, y) == GT_tag ? evaluated(y) : evaluated(x);
    }
};

RTS_INLINE uint64_t char_word(const Value& c) { return Types::forceBoxWord(Types::Char_type, c); }
// The boxed word is cast to signed so that negative Ints order below positive ones. Read as
// unsigned, -1 would be the largest word and would sort above 1.
RTS_INLINE int64_t int_word(const Value& i) {
    return static_cast<int64_t>(Types::forceBoxWord(Types::Int_type, i));
}
// Char words are compared unsigned, and Int words are compared signed by the helper below.
RTS_INLINE uint8_t compare_words(uint64_t a, uint64_t b) { return a == b ? EQ_tag : a < b ? LT_tag : GT_tag; }
RTS_INLINE uint8_t compare_ints(int64_t a, int64_t b) { return a == b ? EQ_tag : a < b ? LT_tag : GT_tag; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Lists through the element records

bool listEq(const Value& dEq, const Value& xs, const Value& ys) {
    VUX_FUNCTION;
    // The element == is fetched from the record once, before the walk, and is reused for every
    // head pair.
    const Value eq = op_eq_eq(dEq);
    return list_equal(xs, ys, [&](const Value& x, const Value& y) {
        Value r = rts::apply(eq, x, y);
        // The element result is forced and checked as a Bool, and only its tag is compared with
        // True_tag.
        return rts::force_tag(Types::Bool_type, r) == Types::True_tag;
    });
}

uint8_t listCompare(const Value& dOrd, const Value& xs, const Value& ys) {
    VUX_FUNCTION;
    const Value cmp = compare(dOrd);
    return list_compare(xs, ys, [&](const Value& x, const Value& y) {
        Value r = rts::apply(cmp, x, y);
        // The element result is forced as an Ordering, and its tag is returned, so list_compare
        // can stop at the first non-EQ tag.
        return rts::force_tag(Types::Ordering_type, r);
    });
}

namespace {
// dEq comes first so that with<> can bind it, which leaves the two-argument form stored in the Eq
// record.
Value eqList(const Value& dEq, const Value& x, const Value& y) { return fromBool(listEq(dEq, x, y)); }
Value neList(const Value& dEq, const Value& x, const Value& y) { return fromBool(!listEq(dEq, x, y)); }
}  // namespace

Value inst_Eq_List(const Value& dEq) {
    VUX_FUNCTION;
    return C_Eq(with<&eqList>(dEq), with<&neList>(dEq));
}

Value inst_Ord_List(const Value& dOrd) {
    VUX_FUNCTION;
    using Ops = ListOrdOps<&listCompare, Value>;
    // The Eq field is delayed: it is built from Ord_Eq(dOrd) only when demanded, and it captures
    // dOrd by value so the thunk can outlive this call. Every ordering operation goes through
    // listCompare, so of the element record only compare is called.
    return C_Ord(rts::delay([dOrd] { return inst_Eq_List(Ord_Eq(dOrd)); }), with<&Ops::compare>(dOrd),
                 with<&Ops::lt>(dOrd), with<&Ops::le>(dOrd), with<&Ops::gt>(dOrd), with<&Ops::ge>(dOrd),
                 with<&Ops::max>(dOrd), with<&Ops::min>(dOrd));
}

// ---------------------------------------------------------------------------------------------
// Ready-made lists: [Char], [Int], [[Char]]

bool stringEq(const Value& xs, const Value& ys) {
    VUX_FUNCTION;
    return list_equal(xs, ys, [](const Value& x, const Value& y) {
        // Both heads are forced as boxed Chars and compared by their words.
        uint64_t a = char_word(x), b = char_word(y);
        return a == b;
    });
}
uint8_t stringCompare(const Value& xs, const Value& ys) {
    VUX_FUNCTION;
    return list_compare(xs, ys, [](const Value& x, const Value& y) {
        // Code-point words compare unsigned through compare_words.
        uint64_t a = char_word(x), b = char_word(y);
        return compare_words(a, b);
    });
}
bool intListEq(const Value& xs, const Value& ys) {
    VUX_FUNCTION;
    return list_equal(xs, ys, [](const Value& x, const Value& y) {
        int64_t a = int_word(x), b = int_word(y);
        return a == b;
    });
}
uint8_t intListCompare(const Value& xs, const Value& ys) {
    VUX_FUNCTION;
    return list_compare(xs, ys, [](const Value& x, const Value& y) {
        // Both heads are forced as boxed Ints, and the signed words are compared.
        int64_t a = int_word(x), b = int_word(y);
        return compare_ints(a, b);
    });
}
// stringEq and stringCompare serve directly as the element operations. Each inner [Char] is walked
// by the same loop, so the nesting is just the outer loop plus one inner loop.
bool stringListEq(const Value& xs, const Value& ys) { VUX_FUNCTION; return list_equal(xs, ys, &stringEq); }
uint8_t stringListCompare(const Value& xs, const Value& ys) { VUX_FUNCTION; return list_compare(xs, ys, &stringCompare); }

// These wrappers turn the bool results into Bool values for use as record fields.
Value eqString(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(stringEq(x, y)); }
Value neString(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(!stringEq(x, y)); }
Value eqIntList(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(intListEq(x, y)); }
Value neIntList(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(!intListEq(x, y)); }
Value eqStringList(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(stringListEq(x, y)); }
Value neStringList(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(!stringListEq(x, y)); }

// Builds two constant records per list type: an Eq record of eqFn and neFn, and an Ord record that
// refers to that Eq record. ListOrdOps here has no context argument, so each operation takes only
// (x, y).
#define VUX_STATIC_LIST_INSTANCES(ty, eqFn, neFn, cmpFn)                                             \
    constinit const Record::Static<C_Eq_class> inst_Eq_##ty##_closure{fn<&eqFn>, fn<&neFn>};         \
    constinit const Record::Static<C_Ord_class> inst_Ord_##ty##_closure{                             \
        ref(inst_Eq_##ty##_closure),  fn<&ListOrdOps<&cmpFn>::compare>, fn<&ListOrdOps<&cmpFn>::lt>, \
        fn<&ListOrdOps<&cmpFn>::le>,  fn<&ListOrdOps<&cmpFn>::gt>,      fn<&ListOrdOps<&cmpFn>::ge>, \
        fn<&ListOrdOps<&cmpFn>::max>, fn<&ListOrdOps<&cmpFn>::min>};

VUX_STATIC_LIST_INSTANCES(List_Char, eqString, neString, stringCompare)
VUX_STATIC_LIST_INSTANCES(List_Int, eqIntList, neIntList, intListCompare)
VUX_STATIC_LIST_INSTANCES(List_List_Char, eqStringList, neStringList, stringListCompare)
#undef VUX_STATIC_LIST_INSTANCES

// ---------------------------------------------------------------------------------------------
// Solo: both Solos are evaluated, then the element operation gets the fields unevaluated.

namespace {
// Forces s as a Solo and returns a reference to its single field without forcing that field.
RTS_INLINE const Value& solo_field(const Value& s) {
    return rts::field(rts::force_as(Tuple::Solo_type, s), 0);
}
}  // namespace

Value inst_Eq_Solo(const Value& dEq) {
    VUX_FUNCTION;
    auto eq = rts::fun<2>([dEq](const Value& x, const Value& y) {
        const Value& a = solo_field(x);
        const Value& b = solo_field(y);
        // The element == result is returned as produced, checked to be a Bool, rather than rebuilt
        // with fromBool.
        return call_as(Types::Bool_type, op_eq_eq(dEq), a, b);
    });
    auto ne = rts::fun<2>([dEq](const Value& x, const Value& y) {
        const Value& a = solo_field(x);
        const Value& b = solo_field(y);
        return fromBool(!test(op_eq_eq(dEq), a, b));
    });
    return C_Eq(std::move(eq), std::move(ne));
}

Value inst_Ord_Solo(const Value& dOrd) {
    VUX_FUNCTION;
    // Each operation: (element record, field of x, field of y, x, y) -> result.
    auto op = [&dOrd](auto fn) {
        return rts::fun<2>([dOrd, fn](const Value& x, const Value& y) {
            const Value& a = solo_field(x);
            const Value& b = solo_field(y);
            return fn(dOrd, a, b, x, y);
        });
    };
    using V = const Value&;
    // Field order: Eq, compare, <, <=, >, >=, max, min. Only compare and < of the element record
    // are used. <= is not (b < a), > is b < a, and >= is not (a < b). max picks x only when b < a,
    // so on a tie max gives y and min gives x.
    return C_Ord(
        rts::delay([dOrd] { return inst_Eq_Solo(Ord_Eq(dOrd)); }),
        op([](V d, V a, V b, V, V) { return call_as(Types::Ordering_type, compare(d), a, b); }),
        op([](V d, V a, V b, V, V) { return call_as(Types::Bool_type, op_lt(d), a, b); }),
        op([](V d, V a, V b, V, V) { return fromBool(!test(op_lt(d), b, a)); }),
        op([](V d, V a, V b, V, V) { return call_as(Types::Bool_type, op_lt(d), b, a); }),
        op([](V d, V a, V b, V, V) { return fromBool(!test(op_lt(d), a, b)); }),
        op([](V d, V a, V b, V x, V y) { return test(op_lt(d), b, a) ? evaluated(x) : evaluated(y); }),
        op([](V d, V a, V b, V x, V y) { return test(op_lt(d), b, a) ? evaluated(y) : evaluated(x); }));
}

// ---------------------------------------------------------------------------------------------
// TyCon: equal and ordered by fingerprint (high word, then low word, unsigned).

namespace {
RTS_INLINE uint8_t tycon_compare(const Value& x, const Value& y) {
    const Value& a = rts::force_as(Types::TyCon_type, x);
    const Value& b = rts::force_as(Types::TyCon_type, y);
    uint64_t ah = Types::tyConFingerprintHigh(a), bh = Types::tyConFingerprintHigh(b);
    // The high word decides first. For example, ah=1 and bh=2 give LT whatever the low words are.
    if (ah != bh) return ah < bh ? LT_tag : GT_tag;
    return compare_words(Types::tyConFingerprintLow(a), Types::tyConFingerprintLow(b));
}
}  // namespace

Value eqTyCon(const Value& x, const Value& y) {
    VUX_FUNCTION;
    const Value& a = rts::force_as(Types::TyCon_type, x);
    const Value& b = rts::force_as(Types::TyCon_type, y);
    // The && skips the low-word comparison as soon as the high words differ.
    return fromBool(Types::tyConFingerprintHigh(a) == Types::tyConFingerprintHigh(b) &&
                    Types::tyConFingerprintLow(a) == Types::tyConFingerprintLow(b));
}
// Derived from eqTyCon's Bool rather than from its own comparison of the words.
Value neTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(!isTrue(eqTyCon(x, y))); }
Value compareTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return ordering(tycon_compare(x, y)); }
Value ltTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(tycon_compare(x, y) == LT_tag); }
Value leTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(tycon_compare(x, y) != GT_tag); }
Value gtTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(tycon_compare(x, y) == GT_tag); }
Value geTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(tycon_compare(x, y) != LT_tag); }
// On equal fingerprints max returns y and min returns x, each forced.
Value maxTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return tycon_compare(x, y) == GT_tag ? evaluated(x) : evaluated(y); }
Value minTyCon(const Value& x, const Value& y) { VUX_FUNCTION; return tycon_compare(x, y) == GT_tag ? evaluated(y) : evaluated(x); }

constinit const Record::Static<C_Eq_class> inst_Eq_TyCon_closure{fn<&eqTyCon>, fn<&neTyCon>};
// The Ord record refers to the static Eq record above, so the two share one Eq instance.
constinit const Record::Static<C_Ord_class> inst_Ord_TyCon_closure{ref(inst_Eq_TyCon_closure),
                                                                   fn<&compareTyCon>,
                                                                   fn<&ltTyCon>,
                                                                   fn<&leTyCon>,
                                                                   fn<&gtTyCon>,
                                                                   fn<&geTyCon>,
                                                                   fn<&maxTyCon>,
                                                                   fn<&minTyCon>};

// TrName: two static names are equal only at the same address (their bytes are not read); a static
// name meets a dynamic one as its one-byte-per-character unpacking.
namespace {
bool trname_equal(const Value& x, const Value& y) {
    const Value& a = rts::force_as(Types::TrName_type, x);
    const Value& b = rts::force_as(Types::TrName_type, y);
    // TrNameS_tag marks the static form, whose characters are reached through trNameBytes. Any
    // other tag is treated as the dynamic form, which holds a list in field 0.
    bool sa = a->tag == Types::TrNameS_tag, sb = b->tag == Types::TrNameS_tag;
    if (sa && sb) return Types::trNameBytes(a) == Types::trNameBytes(b);
    // Only a static side is unpacked. A dynamic side's field 0 is passed as it is, and stringEq
    // forces both lists as it walks them.
    Value la = sa ? CString::unpackCString_hash(Types::trNameBytes(a)) : rts::field(a, 0);
    Value lb = sb ? CString::unpackCString_hash(Types::trNameBytes(b)) : rts::field(b, 0);
    return stringEq(la, lb);
}
}  // namespace

Value eqTrName(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(trname_equal(x, y)); }
Value neTrName(const Value& x, const Value& y) { VUX_FUNCTION; return fromBool(!trname_equal(x, y)); }
constinit const Record::Static<C_Eq_class> inst_Eq_TrName_closure{fn<&eqTrName>, fn<&neTrName>};

// Module: package names first; the module names are compared only when the packages agree.
Value eqModule(const Value& x, const Value& y) {
    VUX_FUNCTION;
    // Field 0 of a Module holds the package name and field 1 holds the module name.
    const Value& a = rts::force_as(Types::Module_type, x);
    const Value& b = rts::force_as(Types::Module_type, y);
    // When the packages differ, the result is False and field 1 of either Module is never read.
    if (!trname_equal(rts::field(a, 0), rts::field(b, 0))) return Types::False();
    return fromBool(trname_equal(rts::field(a, 1), rts::field(b, 1)));
}
Value neModule(const Value& x, const Value& y) {
    VUX_FUNCTION;
    const Value& a = rts::force_as(Types::Module_type, x);
    const Value& b = rts::force_as(Types::Module_type, y);
    // Mirrors eqModule with the results inverted, so the same short cut applies when the packages
    // differ.
    if (!trname_equal(rts::field(a, 0), rts::field(b, 0))) return Types::True();
    return fromBool(!trname_equal(rts::field(a, 1), rts::field(b, 1)));
}
// Only an Eq record is built for Module; no Ord record is defined in this file.
constinit const Record::Static<C_Eq_class> inst_Eq_Module_closure{fn<&eqModule>, fn<&neModule>};

}  // namespace vux::VUX::Classes
