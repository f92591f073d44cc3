/*
 * Builds the static run-time values and type representations of module VUX.Types. Enumeration
 * constructors without fields are shared constant objects, collected in tables where the index is
 * the tag. The other constructors are exposed as function values described by their field
 * representations. Kinds form a graph of constant constructor objects: KindRepFun arrows,
 * KindRepTYPE, KindRepTyConApp and list cells ending in Nil_closure, all linked by reference
 * slots. Every object is constinit, so each kind may only point at objects whose address is
 * available: ones defined earlier, or declared extern first, as kindRuntimeRep is.
 */
#include "VUX/Types.h"

#include <string>

#include "rts/Profiling.h"

VUX_MODULE("VUX.Types");

namespace vux::VUX::Types {

namespace {
// Shortens the reference fields of the many constant constructors below; being constexpr, it can
// be used inside constinit initializers.
constexpr rts::Slot ref(const rts::Object* o) { return rts::ref_slot(o); }
}  // namespace

// False and True are the one shared value each of Bool; every Bool result should reuse them rather
// than allocate.
constinit const rts::StaticNullary False_closure{False_tag};
constinit const rts::StaticNullary True_closure{True_tag};
// Index i holds the constructor whose tag is i, like every closure table here (see the nullptr
// holes of RuntimeRep_nullary_tbl), so the entries follow tag order.
constinit rts::Object* const Bool_closure_tbl[2] = {False_closure.object(), True_closure.object()};
// Reports an integer that has no Bool: for example 2 gives "expected 0 or 1 for a Bool, got 2",
// and -1 gives "... got -1".
void notZeroOrOne(int64_t i) { rts::raise_error("expected 0 or 1 for a Bool, got " + std::to_string(i)); }

constinit const rts::StaticNullary LT_closure{LT_tag};
constinit const rts::StaticNullary EQ_closure{EQ_tag};
constinit const rts::StaticNullary GT_closure{GT_tag};
// Indexed by tag: entries LT, EQ, GT in that order.
constinit rts::Object* const Ordering_closure_tbl[3] = {LT_closure.object(), EQ_closure.object(), GT_closure.object()};

// The one empty list; it also ends every constant kind list below, such as lifted_rep_list and
// var0_list.
constinit const rts::StaticNullary Nil_closure{Nil_tag};

// Cons as a function value, wrapping the Cons function through static_fun_info.
constinit const rts::StaticFun Cons_fun{rts::static_fun_info<&Cons>};

// Small enumerations
constinit const rts::StaticNullary Lifted_closure{Lifted_tag};
constinit const rts::StaticNullary Unlifted_closure{Unlifted_tag};
// Same tag-indexed layout for Levity, Multiplicity, SPEC and TypeLitSort.
constinit rts::Object* const Levity_closure_tbl[2] = {Lifted_closure.object(), Unlifted_closure.object()};

constinit const rts::StaticNullary One_closure{One_tag};
constinit const rts::StaticNullary Many_closure{Many_tag};
constinit rts::Object* const Multiplicity_closure_tbl[2] = {One_closure.object(), Many_closure.object()};

constinit const rts::StaticNullary SPEC_closure{SPEC_tag};
constinit const rts::StaticNullary SPEC2_closure{SPEC2_tag};
constinit rts::Object* const SPEC_closure_tbl[2] = {SPEC_closure.object(), SPEC2_closure.object()};

constinit const rts::StaticNullary TypeLitSymbol_closure{TypeLitSymbol_tag};
constinit const rts::StaticNullary TypeLitNat_closure{TypeLitNat_tag};
constinit const rts::StaticNullary TypeLitChar_closure{TypeLitChar_tag};
constinit rts::Object* const TypeLitSort_closure_tbl[3] = {
    TypeLitSymbol_closure.object(), TypeLitNat_closure.object(), TypeLitChar_closure.object()};

namespace {
// The static values of an enumeration with N constructors, tags 0 .. N-1.
template <size_t N>
struct EnumStatics {
    // cons[i] gets tag i. The pack expansion over the index sequence lets the whole array be
    // constant-initialized with no loop.
    rts::StaticNullary cons[N];
    template <size_t... I>
    constexpr explicit EnumStatics(std::index_sequence<I...>) : cons{rts::StaticNullary(static_cast<uint8_t>(I))...} {}
    constexpr EnumStatics() : EnumStatics(std::make_index_sequence<N>{}) {}
};
// Six VecCount and ten VecElem constructors, matching the tables below and the promoted 'Vec2 ..
// 'Vec64 and 'Int8ElemRep .. 'DoubleElemRep TyCons.
constinit const EnumStatics<6> vec_count{};
constinit const EnumStatics<10> vec_elem{};
// RuntimeRep's constructors without fields have tags 4 .. 16.
struct RepStatics {
    // cons[i] has tag IntRep_tag + i. The 13 entries match the 13 promoted constructors from
    // 'IntRep to 'DoubleRep further down.
    rts::StaticNullary cons[13];
    template <size_t... I>
    constexpr explicit RepStatics(std::index_sequence<I...>)
        : cons{rts::StaticNullary(static_cast<uint8_t>(IntRep_tag + I))...} {}
    constexpr RepStatics() : RepStatics(std::make_index_sequence<13>{}) {}
};
// Must precede nullaryRep and RepKinds, which take addresses of its elements.
constinit const RepStatics runtime_reps{};
}  // namespace

constinit rts::Object* const VecCount_closure_tbl[6] = {
    vec_count.cons[0].object(), vec_count.cons[1].object(), vec_count.cons[2].object(),
    vec_count.cons[3].object(), vec_count.cons[4].object(), vec_count.cons[5].object()};
constinit rts::Object* const VecElem_closure_tbl[10] = {
    vec_elem.cons[0].object(), vec_elem.cons[1].object(), vec_elem.cons[2].object(), vec_elem.cons[3].object(),
    vec_elem.cons[4].object(), vec_elem.cons[5].object(), vec_elem.cons[6].object(), vec_elem.cons[7].object(),
    vec_elem.cons[8].object(), vec_elem.cons[9].object()};
// Indexed directly by tag, giving 17 slots. Tags 0 to 3 have no static value, so a lookup may only
// use tags 4 to 16 or must test for nullptr. Tag 4 gives cons[0] and tag 16 gives cons[12].
constinit rts::Object* const RuntimeRep_nullary_tbl[17] = {
    nullptr, nullptr, nullptr, nullptr,
    runtime_reps.cons[0].object(), runtime_reps.cons[1].object(), runtime_reps.cons[2].object(),
    runtime_reps.cons[3].object(), runtime_reps.cons[4].object(), runtime_reps.cons[5].object(),
    runtime_reps.cons[6].object(), runtime_reps.cons[7].object(), runtime_reps.cons[8].object(),
    runtime_reps.cons[9].object(), runtime_reps.cons[10].object(), runtime_reps.cons[11].object(),
    runtime_reps.cons[12].object()};

// BoxedRep Lifted and BoxedRep Unlifted as constant values. Their one field refers to the Levity
// constant, and they are the representations inside kindType and kindUnliftedType.
constinit const rts::StaticCon<1> BoxedRep_Lifted_closure{BoxedRep_tag, ref(&Lifted_closure.header)};
constinit const rts::StaticCon<1> BoxedRep_Unlifted_closure{BoxedRep_tag, ref(&Unlifted_closure.header)};
namespace {
// TupleRep applied to the empty list, the representation of the zero-bit kind used for State#.
constinit const rts::StaticCon<1> TupleRep_Nil{TupleRep_tag, ref(&Nil_closure.header)};
// The static value of a RuntimeRep constructor without fields.
constexpr const rts::Object* nullaryRep(uint8_t tag) { return runtime_reps.cons[tag - IntRep_tag].object(); }
}  // namespace

// Evidence
constinit const rts::StaticNullary MkCoercible_closure{0};
// Evidence values carry no data; each is a single constant with tag 0.
constinit const rts::StaticNullary Eq_hash_closure{0};
constinit const rts::StaticNullary HEq_hash_closure{0};
// Each selector only forces its evidence and discards the result, so its effect is to evaluate the
// evidence at this point.
void coercible_sel(const Value& evidence) { VUX_FUNCTION; rts::force(evidence); }
void eq_sel(const Value& evidence) { VUX_FUNCTION; rts::force(evidence); }
void heq_sel(const Value& evidence) { VUX_FUNCTION; rts::force(evidence); }

// Strict wrappers and records built at run time
Value KindRepVar_wrapper(const Value& boxedIndex) { VUX_FUNCTION; return KindRepVar(intOf(rts::force(boxedIndex))); }
// Forces the representation before building, which matches the Strict field that KindRepTYPE_fun
// declares.
Value KindRepTYPE_wrapper(const Value& rep) { VUX_FUNCTION; return KindRepTYPE(rts::force(rep)); }

// Builds a TyCon record at run time. The three unboxed words (fingerprint high, fingerprint low,
// kind-variable count) are passed apart from the three references (module, name, kind).
Value TyCon(uint64_t fpHigh, uint64_t fpLow, Value module, Value name, int64_t kindVars, Value kind) {
    VUX_FUNCTION;
    // The count is stored as the bits of its uint64_t cast; a count of 1 is stored as 1.
    const uint64_t words[3] = {fpHigh, fpLow, static_cast<uint64_t>(kindVars)};
    return rts::con_words(TyCon_tag, words, std::move(module), std::move(name), std::move(kind));
}

// ---------------------------------------------------------------------------------------------
// Constructors as function values: one field description per field, in declaration order.

using enum FieldRep;
// The boxes of machine values (C#, I#, W#, F#, D#): each takes one unboxed field.
constinit const rts::StaticFun C_hash_fun{constructor_fun_info<C_hash_tag, Unboxed>};
constinit const rts::StaticFun I_hash_fun{constructor_fun_info<I_hash_tag, Unboxed>};
constinit const rts::StaticFun W_hash_fun{constructor_fun_info<W_hash_tag, Unboxed>};
constinit const rts::StaticFun F_hash_fun{constructor_fun_info<F_hash_tag, Unboxed>};
constinit const rts::StaticFun D_hash_fun{constructor_fun_info<D_hash_tag, Unboxed>};
// VecRep takes two lazy fields; TupleRep, SumRep and BoxedRep take one lazy field each.
constinit const rts::StaticFun VecRep_fun{constructor_fun_info<VecRep_tag, Lazy, Lazy>};
constinit const rts::StaticFun TupleRep_fun{constructor_fun_info<TupleRep_tag, Lazy>};
constinit const rts::StaticFun SumRep_fun{constructor_fun_info<SumRep_tag, Lazy>};
constinit const rts::StaticFun BoxedRep_fun{constructor_fun_info<BoxedRep_tag, Lazy>};
// TrNameS holds an unboxed field, while TrNameD holds a lazy one.
constinit const rts::StaticFun TrNameS_fun{constructor_fun_info<TrNameS_tag, Unboxed>};
constinit const rts::StaticFun TrNameD_fun{constructor_fun_info<TrNameD_tag, Lazy>};
// Module: two lazy TrName fields.
constinit const rts::StaticFun Module_fun{constructor_fun_info<Module_tag, Lazy, Lazy>};
// Fingerprint high and low, module, name, number of kind variables, kind.
constinit const rts::StaticFun TyCon_fun{
    constructor_fun_info<TyCon_tag, Unboxed, Unboxed, Lazy, Lazy, Unboxed, Lazy>};
// Its fields are a TyCon and a list of argument kinds, both lazy, as built by tyConApp below.
constinit const rts::StaticFun KindRepTyConApp_fun{constructor_fun_info<KindRepTyConApp_tag, Lazy, Lazy>};
// The variable index is an unboxed word, as in kindVar0 and kindVar1.
constinit const rts::StaticFun KindRepVar_fun{constructor_fun_info<KindRepVar_tag, Unboxed>};
constinit const rts::StaticFun KindRepApp_fun{constructor_fun_info<KindRepApp_tag, Lazy, Lazy>};
constinit const rts::StaticFun KindRepFun_fun{constructor_fun_info<KindRepFun_tag, Lazy, Lazy>};
// The only Strict field description in this file: the representation is evaluated when the
// constructor is applied.
constinit const rts::StaticFun KindRepTYPE_fun{constructor_fun_info<KindRepTYPE_tag, Strict>};
// A lazy sort paired with an unboxed literal, against two lazy fields for the D form.
constinit const rts::StaticFun KindRepTypeLitS_fun{constructor_fun_info<KindRepTypeLitS_tag, Lazy, Unboxed>};
constinit const rts::StaticFun KindRepTypeLitD_fun{constructor_fun_info<KindRepTypeLitD_tag, Lazy, Lazy>};
// MkDictBox and MkLiftBox hold a lazy reference; the numeric boxes from MkDoubleBox down hold one
// unboxed field.
constinit const rts::StaticFun MkDictBox_fun{constructor_fun_info<MkDictBox_tag, Lazy>};
constinit const rts::StaticFun MkDoubleBox_fun{constructor_fun_info<MkDoubleBox_tag, Unboxed>};
constinit const rts::StaticFun MkFloatBox_fun{constructor_fun_info<MkFloatBox_tag, Unboxed>};
constinit const rts::StaticFun MkWord64Box_fun{constructor_fun_info<MkWord64Box_tag, Unboxed>};
constinit const rts::StaticFun MkWord32Box_fun{constructor_fun_info<MkWord32Box_tag, Unboxed>};
constinit const rts::StaticFun MkWord16Box_fun{constructor_fun_info<MkWord16Box_tag, Unboxed>};
constinit const rts::StaticFun MkWord8Box_fun{constructor_fun_info<MkWord8Box_tag, Unboxed>};
constinit const rts::StaticFun MkWordBox_fun{constructor_fun_info<MkWordBox_tag, Unboxed>};
constinit const rts::StaticFun MkInt64Box_fun{constructor_fun_info<MkInt64Box_tag, Unboxed>};
constinit const rts::StaticFun MkInt32Box_fun{constructor_fun_info<MkInt32Box_tag, Unboxed>};
constinit const rts::StaticFun MkInt16Box_fun{constructor_fun_info<MkInt16Box_tag, Unboxed>};
constinit const rts::StaticFun MkInt8Box_fun{constructor_fun_info<MkInt8Box_tag, Unboxed>};
constinit const rts::StaticFun MkIntBox_fun{constructor_fun_info<MkIntBox_tag, Unboxed>};
constinit const rts::StaticFun MkLiftBox_fun{constructor_fun_info<MkLiftBox_tag, Lazy>};

// ---------------------------------------------------------------------------------------------
// Type representations

VUX_DEFINE_MODULE(trModule, "vux-prim", "VUX.Types");
// A second module record in the same package; TYPE, CONSTRAINT, FUN and the primitive # types
// point at it.
VUX_DEFINE_MODULE(trModule_VUX_Prim, "vux-prim", "VUX.Prim");

// Shared kinds. CONSTRAINT is applied to [BoxedRep Lifted].
constinit const rts::StaticCon<1> kindType_closure{KindRepTYPE_tag, ref(&BoxedRep_Lifted_closure.header)};
// kindType is the kind Type, so this object is Type -> Type.
constinit const rts::StaticCon<2> kindTypeToType_closure{KindRepFun_tag, ref(kindType), ref(kindType)};
// Arrows nest to the right: KindRepFun(Type, KindRepFun(Type, Type)) is Type -> Type -> Type.
constinit const rts::StaticCon<2> kindTypeToTypeToType_closure{KindRepFun_tag, ref(kindType), ref(kindTypeToType)};
// UnliftedType, that is TYPE (BoxedRep Unlifted).
constinit const rts::StaticCon<1> kindUnliftedType_closure{KindRepTYPE_tag,
                                                           ref(&BoxedRep_Unlifted_closure.header)};
// TYPE (TupleRep '[]), the zero-bit kind.
constinit const rts::StaticCon<1> kindZeroBitType_closure{KindRepTYPE_tag, ref(&TupleRep_Nil.header)};
namespace {
// The arrow a -> b, and the application of a type constructor to a list of kinds.
constexpr rts::StaticCon<2> arrow(const rts::Object* a, const rts::Object* b) {
    // Returns by value so that constinit objects can be initialized with it. Only its arguments'
    // addresses are stored, so a and b must be objects with static lifetime.
    return rts::StaticCon<2>(KindRepFun_tag, ref(a), ref(b));
}
// A list cell with the list's own Cons tag; these lists end in Nil_closure.
constexpr rts::StaticCon<2> cell(const rts::Object* head, const rts::Object* tail) {
    return rts::StaticCon<2>(Cons_tag, ref(head), ref(tail));
}
// KindRepTyConApp of the TyCon's object and a list of argument kinds; for example List applied to
// [k] gives the kind [k].
constexpr rts::StaticCon<2> tyConApp(const StaticTyCon& t, const rts::Object* args) {
    return rts::StaticCon<2>(KindRepTyConApp_tag, ref(t.object()), ref(args));
}

// The one-element list [BoxedRep Lifted], the argument of CONSTRAINT in kindConstraint_closure.
constinit const rts::StaticCon<2> lifted_rep_list =
    cell(&BoxedRep_Lifted_closure.header, &Nil_closure.header);
// The kind of RuntimeRep values; TYPE and CONSTRAINT take a RuntimeRep.
extern const StaticKindTyConApp kindRuntimeRep;
// kindRuntimeRep is only declared at this point and is defined once tcRuntimeRep exists. Only its
// address is needed, which is enough for constant initialization.
constinit const rts::StaticCon<2> kindRuntimeRepToType = arrow(&kindRuntimeRep.header, kindType);

// TYPE r for the RuntimeRep constructors r without fields, by tag: TYPE IntRep, TYPE AddrRep...
struct RepKinds {
    // kinds[i] is TYPE of the representation with tag IntRep_tag + i, indexed the same way as
    // runtime_reps.
    rts::StaticCon<1> kinds[13];
    template <size_t... I>
    constexpr explicit RepKinds(std::index_sequence<I...>)
        : kinds{
              rts::StaticCon<1>(KindRepTYPE_tag, ref(nullaryRep(static_cast<uint8_t>(IntRep_tag + I))))...} {}
    constexpr RepKinds() : RepKinds(std::make_index_sequence<13>{}) {}
};
constinit const RepKinds rep_kinds{};
// For example kindOfRep(AddrRep_tag) gives TYPE AddrRep, the kind of Addr#.
constexpr const rts::Object* kindOfRep(uint8_t tag) { return rep_kinds.kinds[tag - IntRep_tag].object(); }

// Kind variables 0 and 1.
constinit const rts::StaticCon<0, 1> kindVar0{KindRepVar_tag, rts::word_slot(0)};
// A KindRepVar with no reference fields and one word holding the index. Index 0 is the first of a
// TyCon's kind variables, whose count is the fourth argument of VUX_DEFINE_TYCON.
constinit const rts::StaticCon<0, 1> kindVar1{KindRepVar_tag, rts::word_slot(1)};
}  // namespace

// CONSTRAINT :: RuntimeRep -> Type, with no kind variables.
VUX_DEFINE_TYCON(tcCONSTRAINT, trModule_VUX_Prim, "CONSTRAINT", 0, &kindRuntimeRepToType.header);
// Constraint as CONSTRAINT applied to [BoxedRep Lifted].
constinit const StaticKindTyConApp kindConstraint_closure{tcCONSTRAINT, &lifted_rep_list.header};
namespace {
// forall k. k -> k -> Constraint (Coercible, ~) and forall k0 k1. k0 -> k1 -> Constraint (~~).
constinit const rts::StaticCon<2> kindVar0ToConstraint = arrow(&kindVar0.header, kindConstraint);
// k1 -> Constraint, used only by the heterogeneous kind below.
constinit const rts::StaticCon<2> kindVar1ToConstraint = arrow(&kindVar1.header, kindConstraint);
// k -> k -> Constraint uses variable 0 twice, so the TyCons using it declare one kind variable.
constinit const rts::StaticCon<2> kindHomogeneousEquality =
    arrow(&kindVar0.header, &kindVar0ToConstraint.header);
// k0 -> k1 -> Constraint uses variables 0 and 1, so ~~ declares two.
constinit const rts::StaticCon<2> kindHeterogeneousEquality =
    arrow(&kindVar0.header, &kindVar1ToConstraint.header);
// Constraint -> Type (DictBox); r -> Type for the boxes of machine values of representation r,
// and UnliftedType -> Type (LiftBox).
constinit const rts::StaticCon<2> kindConstraintToType = arrow(kindConstraint, kindType);
// TYPE Rep -> Type, one instance per numeric box. Rep must be a tag with a constant
// representation, 4 to 16.
template <uint8_t Rep>
constinit const rts::StaticCon<2> kindBoxOf = arrow(kindOfRep(Rep), kindType);
// UnliftedType -> Type, the kind of LiftBox.
constinit const rts::StaticCon<2> kindUnliftedToType = arrow(kindUnliftedType, kindType);
}  // namespace

// The promoted constructors below take tcBool_kind, the kind Bool itself, with no kind variables.
VUX_DEFINE_TYCON(tcBool, trModule, "Bool", 0, kindType);
VUX_DEFINE_TYCON(tc_prime_False, trModule, "'False", 0, &tcBool_kind.header);
VUX_DEFINE_TYCON(tc_prime_True, trModule, "'True", 0, &tcBool_kind.header);
VUX_DEFINE_TYCON(tcOrdering, trModule, "Ordering", 0, kindType);
VUX_DEFINE_TYCON(tc_prime_LT, trModule, "'LT", 0, &tcOrdering_kind.header);
VUX_DEFINE_TYCON(tc_prime_EQ, trModule, "'EQ", 0, &tcOrdering_kind.header);
VUX_DEFINE_TYCON(tc_prime_GT, trModule, "'GT", 0, &tcOrdering_kind.header);
// List :: Type -> Type; the kinds [k], [RuntimeRep] and String are built by applying it.
VUX_DEFINE_TYCON(tcList, trModule, "List", 0, kindTypeToType);
namespace {
// [a] and a -> [a] -> [a], the kinds of the promoted list constructors (one kind variable).
constinit const rts::StaticCon<2> var0_list = cell(&kindVar0.header, &Nil_closure.header);
// [k] as List applied to the one-element list [k].
constinit const rts::StaticCon<2> kindListOfVar0 = tyConApp(tcList, &var0_list.header);
constinit const rts::StaticCon<2> kindListToList = arrow(&kindListOfVar0.header, &kindListOfVar0.header);
// k -> [k] -> [k], built inside out from [k] -> [k].
constinit const rts::StaticCon<2> kindConsKind = arrow(&kindVar0.header, &kindListToList.header);
}  // namespace
// One kind variable each, the element kind k.
VUX_DEFINE_TYCON(tc_prime_Nil, trModule, "'[]", 1, &kindListOfVar0.header);
VUX_DEFINE_TYCON(tc_prime_Cons, trModule, "':", 1, &kindConsKind.header);
VUX_DEFINE_TYCON(tcChar, trModule, "Char", 0, kindType);
VUX_DEFINE_TYCON(tcInt, trModule, "Int", 0, kindType);
VUX_DEFINE_TYCON(tcWord, trModule, "Word", 0, kindType);
VUX_DEFINE_TYCON(tcFloat, trModule, "Float", 0, kindType);
VUX_DEFINE_TYCON(tcDouble, trModule, "Double", 0, kindType);
VUX_DEFINE_TYCON(tcModule, trModule, "Module", 0, kindType);
VUX_DEFINE_TYCON(tcTrName, trModule, "TrName", 0, kindType);
VUX_DEFINE_TYCON(tcTyCon, trModule, "TyCon", 0, kindType);
VUX_DEFINE_TYCON(tcKindRep, trModule, "KindRep", 0, kindType);
VUX_DEFINE_TYCON(tcTypeLitSort, trModule, "TypeLitSort", 0, kindType);
VUX_DEFINE_TYCON(tcRuntimeRep, trModule, "RuntimeRep", 0, kindType);
namespace {
// RuntimeRep applied to no arguments, defining the object declared before kindRuntimeRepToType.
constinit const StaticKindTyConApp kindRuntimeRep{tcRuntimeRep, &Nil_closure.header};
}
VUX_DEFINE_TYCON(tcVecCount, trModule, "VecCount", 0, kindType);
VUX_DEFINE_TYCON(tcVecElem, trModule, "VecElem", 0, kindType);
VUX_DEFINE_TYCON(tcLevity, trModule, "Levity", 0, kindType);
VUX_DEFINE_TYCON(tc_prime_Lifted, trModule, "'Lifted", 0, &tcLevity_kind.header);
VUX_DEFINE_TYCON(tc_prime_Unlifted, trModule, "'Unlifted", 0, &tcLevity_kind.header);
VUX_DEFINE_TYCON(tcMultiplicity, trModule, "Multiplicity", 0, kindType);
VUX_DEFINE_TYCON(tc_prime_One, trModule, "'One", 0, &tcMultiplicity_kind.header);
VUX_DEFINE_TYCON(tc_prime_Many, trModule, "'Many", 0, &tcMultiplicity_kind.header);
VUX_DEFINE_TYCON(tcSPEC, trModule, "SPEC", 0, kindType);
// DictBox :: Constraint -> Type.
VUX_DEFINE_TYCON(tcDictBox, trModule, "DictBox", 0, &kindConstraintToType.header);
// For example DoubleBox :: TYPE DoubleRep -> Type.
VUX_DEFINE_TYCON(tcDoubleBox, trModule, "DoubleBox", 0, &kindBoxOf<DoubleRep_tag>.header);
VUX_DEFINE_TYCON(tcFloatBox, trModule, "FloatBox", 0, &kindBoxOf<FloatRep_tag>.header);
VUX_DEFINE_TYCON(tcWord64Box, trModule, "Word64Box", 0, &kindBoxOf<Word64Rep_tag>.header);
VUX_DEFINE_TYCON(tcWord32Box, trModule, "Word32Box", 0, &kindBoxOf<Word32Rep_tag>.header);
VUX_DEFINE_TYCON(tcWord16Box, trModule, "Word16Box", 0, &kindBoxOf<Word16Rep_tag>.header);
VUX_DEFINE_TYCON(tcWord8Box, trModule, "Word8Box", 0, &kindBoxOf<Word8Rep_tag>.header);
VUX_DEFINE_TYCON(tcWordBox, trModule, "WordBox", 0, &kindBoxOf<WordRep_tag>.header);
VUX_DEFINE_TYCON(tcInt64Box, trModule, "Int64Box", 0, &kindBoxOf<Int64Rep_tag>.header);
VUX_DEFINE_TYCON(tcInt32Box, trModule, "Int32Box", 0, &kindBoxOf<Int32Rep_tag>.header);
VUX_DEFINE_TYCON(tcInt16Box, trModule, "Int16Box", 0, &kindBoxOf<Int16Rep_tag>.header);
VUX_DEFINE_TYCON(tcInt8Box, trModule, "Int8Box", 0, &kindBoxOf<Int8Rep_tag>.header);
VUX_DEFINE_TYCON(tcIntBox, trModule, "IntBox", 0, &kindBoxOf<IntRep_tag>.header);
// LiftBox :: UnliftedType -> Type.
VUX_DEFINE_TYCON(tcLiftBox, trModule, "LiftBox", 0, &kindUnliftedToType.header);
// One kind variable, the k of k -> k -> Constraint.
VUX_DEFINE_TYCON(tcCoercible, trModule, "Coercible", 1, &kindHomogeneousEquality.header);
VUX_DEFINE_TYCON(tc_tilde, trModule, "~", 1, &kindHomogeneousEquality.header);
VUX_DEFINE_TYCON(tc_tilde_tilde, trModule, "~~", 2, &kindHeterogeneousEquality.header);
// IO :: Type -> Type.
VUX_DEFINE_TYCON(tcIO, trModule, "IO", 0, kindTypeToType);

// Promoted constructors without fields: their kind is their type.
VUX_DEFINE_TYCON(tc_prime_SPEC, trModule, "'SPEC", 0, &tcSPEC_kind.header);
VUX_DEFINE_TYCON(tc_prime_SPEC2, trModule, "'SPEC2", 0, &tcSPEC_kind.header);
VUX_DEFINE_TYCON(tc_prime_TypeLitSymbol, trModule, "'TypeLitSymbol", 0, &tcTypeLitSort_kind.header);
VUX_DEFINE_TYCON(tc_prime_TypeLitNat, trModule, "'TypeLitNat", 0, &tcTypeLitSort_kind.header);
VUX_DEFINE_TYCON(tc_prime_TypeLitChar, trModule, "'TypeLitChar", 0, &tcTypeLitSort_kind.header);
// Each VecCount and VecElem constructor has the kind of its type, like 'SPEC and 'TypeLitSymbol
// above.
VUX_DEFINE_TYCON(tc_prime_Vec2, trModule, "'Vec2", 0, &tcVecCount_kind.header);
VUX_DEFINE_TYCON(tc_prime_Vec4, trModule, "'Vec4", 0, &tcVecCount_kind.header);
VUX_DEFINE_TYCON(tc_prime_Vec8, trModule, "'Vec8", 0, &tcVecCount_kind.header);
VUX_DEFINE_TYCON(tc_prime_Vec16, trModule, "'Vec16", 0, &tcVecCount_kind.header);
VUX_DEFINE_TYCON(tc_prime_Vec32, trModule, "'Vec32", 0, &tcVecCount_kind.header);
VUX_DEFINE_TYCON(tc_prime_Vec64, trModule, "'Vec64", 0, &tcVecCount_kind.header);
VUX_DEFINE_TYCON(tc_prime_Int8ElemRep, trModule, "'Int8ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Int16ElemRep, trModule, "'Int16ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Int32ElemRep, trModule, "'Int32ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Int64ElemRep, trModule, "'Int64ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Word8ElemRep, trModule, "'Word8ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Word16ElemRep, trModule, "'Word16ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Word32ElemRep, trModule, "'Word32ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_Word64ElemRep, trModule, "'Word64ElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_FloatElemRep, trModule, "'FloatElemRep", 0, &tcVecElem_kind.header);
VUX_DEFINE_TYCON(tc_prime_DoubleElemRep, trModule, "'DoubleElemRep", 0, &tcVecElem_kind.header);
// The 13 nullary RuntimeRep constructors, promoted, all of kind RuntimeRep.
VUX_DEFINE_TYCON(tc_prime_IntRep, trModule, "'IntRep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Int8Rep, trModule, "'Int8Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Int16Rep, trModule, "'Int16Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Int32Rep, trModule, "'Int32Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Int64Rep, trModule, "'Int64Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_WordRep, trModule, "'WordRep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Word8Rep, trModule, "'Word8Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Word16Rep, trModule, "'Word16Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Word32Rep, trModule, "'Word32Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_Word64Rep, trModule, "'Word64Rep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_AddrRep, trModule, "'AddrRep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_FloatRep, trModule, "'FloatRep", 0, &kindRuntimeRep.header);
VUX_DEFINE_TYCON(tc_prime_DoubleRep, trModule, "'DoubleRep", 0, &kindRuntimeRep.header);

// Promoted constructors with fields: arrows from the fields' types to the constructor's type.
namespace {
// [RuntimeRep] and String, each List applied to a one-element list.
constinit const rts::StaticCon<2> runtime_rep_list = cell(&kindRuntimeRep.header, &Nil_closure.header);
constinit const rts::StaticCon<2> kindListOfRuntimeRep = tyConApp(tcList, &runtime_rep_list.header);
constinit const rts::StaticCon<2> char_list = cell(&tcChar_kind.header, &Nil_closure.header);
constinit const rts::StaticCon<2> kindString = tyConApp(tcList, &char_list.header);

// VecElem -> RuntimeRep; the next line prefixes VecCount to give the kind of 'VecRep.
constinit const rts::StaticCon<2> kindVecElemToRep = arrow(&tcVecElem_kind.header, &kindRuntimeRep.header);
constinit const rts::StaticCon<2> kindVecRep = arrow(&tcVecCount_kind.header, &kindVecElemToRep.header);
// [RuntimeRep] -> RuntimeRep, shared by 'TupleRep and 'SumRep.
constinit const rts::StaticCon<2> kindRepsToRep = arrow(&kindListOfRuntimeRep.header, &kindRuntimeRep.header);
constinit const rts::StaticCon<2> kindBoxedRep = arrow(&tcLevity_kind.header, &kindRuntimeRep.header);
// String -> TrName for 'TrNameD.
constinit const rts::StaticCon<2> kindTrNameD = arrow(&kindString.header, &tcTrName_kind.header);
constinit const rts::StaticCon<2> kindTrNameToModule = arrow(&tcTrName_kind.header, &tcModule_kind.header);
// TrName -> TrName -> Module for 'Module.
constinit const rts::StaticCon<2> kindModuleCon = arrow(&tcTrName_kind.header, &kindTrNameToModule.header);
constinit const rts::StaticCon<2> kindKindRepToKindRep =
    arrow(&tcKindRep_kind.header, &tcKindRep_kind.header);
// KindRep -> KindRep -> KindRep, shared by 'KindRepApp and 'KindRepFun.
constinit const rts::StaticCon<2> kindKindRepPair =
    arrow(&tcKindRep_kind.header, &kindKindRepToKindRep.header);
// RuntimeRep -> KindRep for 'KindRepTYPE.
constinit const rts::StaticCon<2> kindKindRepTYPE = arrow(&kindRuntimeRep.header, &tcKindRep_kind.header);
constinit const rts::StaticCon<2> kindStringToKindRep = arrow(&kindString.header, &tcKindRep_kind.header);
// TypeLitSort -> String -> KindRep for 'KindRepTypeLitD.
constinit const rts::StaticCon<2> kindKindRepTypeLitD =
    arrow(&tcTypeLitSort_kind.header, &kindStringToKindRep.header);
}  // namespace
VUX_DEFINE_TYCON(tc_prime_VecRep, trModule, "'VecRep", 0, &kindVecRep.header);
VUX_DEFINE_TYCON(tc_prime_TupleRep, trModule, "'TupleRep", 0, &kindRepsToRep.header);
VUX_DEFINE_TYCON(tc_prime_SumRep, trModule, "'SumRep", 0, &kindRepsToRep.header);
VUX_DEFINE_TYCON(tc_prime_BoxedRep, trModule, "'BoxedRep", 0, &kindBoxedRep.header);
VUX_DEFINE_TYCON(tc_prime_TrNameD, trModule, "'TrNameD", 0, &kindTrNameD.header);
VUX_DEFINE_TYCON(tc_prime_Module, trModule, "'Module", 0, &kindModuleCon.header);
VUX_DEFINE_TYCON(tc_prime_KindRepApp, trModule, "'KindRepApp", 0, &kindKindRepPair.header);
VUX_DEFINE_TYCON(tc_prime_KindRepFun, trModule, "'KindRepFun", 0, &kindKindRepPair.header);
VUX_DEFINE_TYCON(tc_prime_KindRepTYPE, trModule, "'KindRepTYPE", 0, &kindKindRepTYPE.header);
VUX_DEFINE_TYCON(tc_prime_KindRepTypeLitD, trModule, "'KindRepTypeLitD", 0, &kindKindRepTypeLitD.header);

// Primitive types, with the kinds that give their representations.
namespace {
// Type -> UnliftedType, for containers of one lifted element such as Array#.
constinit const rts::StaticCon<2> kindTypeToUnlifted = arrow(kindType, kindUnliftedType);
// Type -> Type -> UnliftedType, for MutableArray#, MutVar#, MVar# and TVar#.
constinit const rts::StaticCon<2> kindTypeToTypeToUnlifted = arrow(kindType, &kindTypeToUnlifted.header);
// Type -> TYPE (TupleRep '[]), the zero-bit kind of State#.
constinit const rts::StaticCon<2> kindTypeToZeroBit = arrow(kindType, kindZeroBitType);
// Type -> TYPE AddrRep, the kind of StablePtr#.
constinit const rts::StaticCon<2> kindTypeToAddr = arrow(kindType, kindOfRep(AddrRep_tag));
}  // namespace
// TYPE :: RuntimeRep -> Type. It must come before kindTYPEVar0 and kindTYPEVar1, which apply it.
VUX_DEFINE_TYCON(tcTYPE, trModule_VUX_Prim, "TYPE", 0, &kindRuntimeRepToType.header);
namespace {
// FUN :: Multiplicity -> TYPE q -> TYPE r -> Type, with the representations q and r as kind variables.
constinit const rts::StaticCon<2> var0_args = cell(&kindVar0.header, &Nil_closure.header);
// The one-element lists [q] and [r], with q and r as kind variables 0 and 1.
constinit const rts::StaticCon<2> var1_args = cell(&kindVar1.header, &Nil_closure.header);
// TYPE q and TYPE r, as TYPE applied to those lists.
constinit const rts::StaticCon<2> kindTYPEVar0 = tyConApp(tcTYPE, &var0_args.header);
constinit const rts::StaticCon<2> kindTYPEVar1 = tyConApp(tcTYPE, &var1_args.header);
constinit const rts::StaticCon<2> kindFunResult = arrow(&kindTYPEVar1.header, kindType);
constinit const rts::StaticCon<2> kindFunArgs = arrow(&kindTYPEVar0.header, &kindFunResult.header);
// Built inside out: TYPE r -> Type, then TYPE q -> that, then Multiplicity -> that.
constinit const rts::StaticCon<2> kindFUN = arrow(&tcMultiplicity_kind.header, &kindFunArgs.header);
}  // namespace
// Two kind variables, the representations q and r.
VUX_DEFINE_TYCON(tcFUN, trModule_VUX_Prim, "FUN", 2, &kindFUN.header);
// Each primitive machine type has kind TYPE of its representation.
VUX_DEFINE_TYCON(tcInt_hash, trModule_VUX_Prim, "Int#", 0, kindOfRep(IntRep_tag));
VUX_DEFINE_TYCON(tcWord_hash, trModule_VUX_Prim, "Word#", 0, kindOfRep(WordRep_tag));
// Char# shares WordRep, and so its kind, with Word#.
VUX_DEFINE_TYCON(tcChar_hash, trModule_VUX_Prim, "Char#", 0, kindOfRep(WordRep_tag));
VUX_DEFINE_TYCON(tcFloat_hash, trModule_VUX_Prim, "Float#", 0, kindOfRep(FloatRep_tag));
VUX_DEFINE_TYCON(tcDouble_hash, trModule_VUX_Prim, "Double#", 0, kindOfRep(DoubleRep_tag));
VUX_DEFINE_TYCON(tcAddr_hash, trModule_VUX_Prim, "Addr#", 0, kindOfRep(AddrRep_tag));
VUX_DEFINE_TYCON(tcInt8_hash, trModule_VUX_Prim, "Int8#", 0, kindOfRep(Int8Rep_tag));
VUX_DEFINE_TYCON(tcInt16_hash, trModule_VUX_Prim, "Int16#", 0, kindOfRep(Int16Rep_tag));
VUX_DEFINE_TYCON(tcInt32_hash, trModule_VUX_Prim, "Int32#", 0, kindOfRep(Int32Rep_tag));
VUX_DEFINE_TYCON(tcInt64_hash, trModule_VUX_Prim, "Int64#", 0, kindOfRep(Int64Rep_tag));
VUX_DEFINE_TYCON(tcWord8_hash, trModule_VUX_Prim, "Word8#", 0, kindOfRep(Word8Rep_tag));
VUX_DEFINE_TYCON(tcWord16_hash, trModule_VUX_Prim, "Word16#", 0, kindOfRep(Word16Rep_tag));
VUX_DEFINE_TYCON(tcWord32_hash, trModule_VUX_Prim, "Word32#", 0, kindOfRep(Word32Rep_tag));
VUX_DEFINE_TYCON(tcWord64_hash, trModule_VUX_Prim, "Word64#", 0, kindOfRep(Word64Rep_tag));
// Array# and SmallArray# take one element type: Type -> UnliftedType.
VUX_DEFINE_TYCON(tcArray_hash, trModule_VUX_Prim, "Array#", 0, &kindTypeToUnlifted.header);
VUX_DEFINE_TYCON(tcMutableArray_hash, trModule_VUX_Prim, "MutableArray#", 0,
                 &kindTypeToTypeToUnlifted.header);
VUX_DEFINE_TYCON(tcSmallArray_hash, trModule_VUX_Prim, "SmallArray#", 0, &kindTypeToUnlifted.header);
VUX_DEFINE_TYCON(tcSmallMutableArray_hash, trModule_VUX_Prim, "SmallMutableArray#", 0,
                 &kindTypeToTypeToUnlifted.header);
// ByteArray# takes no type argument, so its kind is UnliftedType itself.
VUX_DEFINE_TYCON(tcByteArray_hash, trModule_VUX_Prim, "ByteArray#", 0, kindUnliftedType);
// Unlike ByteArray#, it takes one type argument: Type -> UnliftedType.
VUX_DEFINE_TYCON(tcMutableByteArray_hash, trModule_VUX_Prim, "MutableByteArray#", 0,
                 &kindTypeToUnlifted.header);
VUX_DEFINE_TYCON(tcMutVar_hash, trModule_VUX_Prim, "MutVar#", 0, &kindTypeToTypeToUnlifted.header);
VUX_DEFINE_TYCON(tcMVar_hash, trModule_VUX_Prim, "MVar#", 0, &kindTypeToTypeToUnlifted.header);
VUX_DEFINE_TYCON(tcTVar_hash, trModule_VUX_Prim, "TVar#", 0, &kindTypeToTypeToUnlifted.header);
// State# :: Type -> the zero-bit kind.
VUX_DEFINE_TYCON(tcState_hash, trModule_VUX_Prim, "State#", 0, &kindTypeToZeroBit.header);
// RealWorld is an ordinary lifted type of kind Type.
VUX_DEFINE_TYCON(tcRealWorld, trModule_VUX_Prim, "RealWorld", 0, kindType);
VUX_DEFINE_TYCON(tcThreadId_hash, trModule_VUX_Prim, "ThreadId#", 0, kindUnliftedType);
VUX_DEFINE_TYCON(tcWeak_hash, trModule_VUX_Prim, "Weak#", 0, &kindTypeToUnlifted.header);
// StablePtr# has an address representation rather than an unlifted boxed one.
VUX_DEFINE_TYCON(tcStablePtr_hash, trModule_VUX_Prim, "StablePtr#", 0, &kindTypeToAddr.header);
VUX_DEFINE_TYCON(tcStableName_hash, trModule_VUX_Prim, "StableName#", 0, &kindTypeToUnlifted.header);
// Like ThreadId#, it takes no type argument and has kind UnliftedType.
VUX_DEFINE_TYCON(tcCompact_hash, trModule_VUX_Prim, "Compact#", 0, kindUnliftedType);

}  // namespace vux::VUX::Types
