// Equality and mapping over annotations of the document types.
#include "Text/PrettyPrint/Annotated/Drovane/Internal.h"
#include "VUX/Classes.h"
#include "rts/Profiling.h"

VUX_MODULE("Text.PrettyPrint.Annotated.Drovane");

namespace vux::Text::PrettyPrint::Annotated::Drovane {

using namespace VUX::Types;
using detail::later;
using rts::field;
using rts::force;

// ---------------------------------------------------------------------------------------------
// Equality: a difference in constructor decides without looking at fields; fields are compared
// in order and only as far as needed.

bool textDetailsEq(const Value& x, const Value& y) {
    // Str and PStr are told apart by their tags, so a Str and a PStr with the same text are
    // unequal. A Chr compares its unboxed character words.
    VUX_FUNCTION;
    const Value& a = rts::force_as(TextDetails_type, x);
    const Value& b = rts::force_as(TextDetails_type, y);
    if (a->tag != b->tag) return false;
    if (a->tag == Chr_tag) return rts::word(a, 0) == rts::word(b, 0);
    return VUX::Classes::stringEq(field(a, 0), field(b, 0));
}

// A NoAnnot compares its text before its unboxed width, so a width is read only when the texts
// match. An AnnotEnd compares its annotations with == from the caller's Eq record, and two
// AnnotStarts are always equal.
bool annotDetailsEq(const Value& dEq, const Value& x, const Value& y) {
    VUX_FUNCTION;
    const Value& a = rts::force_as(AnnotDetails_type, x);
    const Value& b = rts::force_as(AnnotDetails_type, y);
    if (a->tag != b->tag) return false;
    switch (a->tag) {
        case NoAnnot_tag: return textDetailsEq(field(a, 0), field(b, 0)) && rts::word(a, 0) == rts::word(b, 0);
        case AnnotEnd_tag: return VUX::Record::test(VUX::Classes::op_eq_eq(dEq), field(a, 0), field(b, 0));
        case AnnotStart_tag: return true;
    }
    __builtin_unreachable();  // checked above
}

// Mode has only constructors without fields, so comparing the evaluated tags decides equality.
bool modeEq(const Value& x, const Value& y) {
    VUX_FUNCTION;
    return rts::force_tag(Mode_type, x) == rts::force_tag(Mode_type, y);
}

// Compares mode, then lineLength as Int, then ribbonsPerLine as a float, stopping at the first
// field that differs.
bool styleEq(const Value& x, const Value& y) {
    VUX_FUNCTION;
    const Value& a = rts::force_as(Style_type, x);
    const Value& b = rts::force_as(Style_type, y);
    return modeEq(field(a, 0), field(b, 0)) && intOf(force(field(a, 1))) == intOf(force(field(b, 1))) &&
           floatOf(force(field(a, 2))) == floatOf(force(field(b, 2)));
}

// The start and length are unboxed words, compared before the annotation is compared through dEq.
bool spanEq(const Value& dEq, const Value& x, const Value& y) {
    VUX_FUNCTION;
    const Value& a = rts::force_as(Span_type, x);
    const Value& b = rts::force_as(Span_type, y);
    return rts::word(a, 0) == rts::word(b, 0) && rts::word(a, 1) == rts::word(b, 1) &&
           VUX::Record::test(VUX::Classes::op_eq_eq(dEq), field(a, 0), field(b, 0));
}

namespace {
// The operations of an Eq record from a C++ equality test, with /= its negation; the test of a
// parameterised type takes the parameter's Eq record first.
template <auto Eq, class... Record>
Value eqOp(const Record&... dEq, const Value& x, const Value& y) {
    // For a plain type the Record pack is empty. For a parameterised type the instantiation names
    // Value, so the parameter's Eq record comes first.
    return fromBool(Eq(dEq..., x, y));
}
template <auto Eq, class... Record>
Value neOp(const Record&... dEq, const Value& x, const Value& y) {
    return fromBool(!Eq(dEq..., x, y));
}
using VUX::Record::fn;
using VUX::Record::with;
}  // namespace

constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_TextDetails_closure{
    fn<&eqOp<&textDetailsEq>>, fn<&neOp<&textDetailsEq>>};
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_Mode_closure{fn<&eqOp<&modeEq>>,
                                                                                   fn<&neOp<&modeEq>>};
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_Style_closure{fn<&eqOp<&styleEq>>,
                                                                                    fn<&neOp<&styleEq>>};
// with binds dEq as the first argument of each operation, so the record built here works like a
// plain Eq record.
Value inst_Eq_AnnotDetails(const Value& dEq) {
    VUX_FUNCTION;
    return VUX::Classes::C_Eq(with<&eqOp<&annotDetailsEq, Value>>(dEq),
                              with<&neOp<&annotDetailsEq, Value>>(dEq));
}
Value inst_Eq_Span(const Value& dEq) {
    VUX_FUNCTION;
    return VUX::Classes::C_Eq(with<&eqOp<&spanEq, Value>>(dEq), with<&neOp<&spanEq, Value>>(dEq));
}

// ---------------------------------------------------------------------------------------------
// Mapping over annotations: only AnnotEnd values change, each application deferred.

Value fmapAnnotDetails(const Value& f, const Value& x) {
    // Any element other than an AnnotEnd is returned as the same evaluated node. An AnnotEnd
    // becomes a new node whose annotation is f applied to the old one, left unevaluated.
    VUX_FUNCTION;
    const Value& e = rts::force_as(AnnotDetails_type, x);
    if (e->tag != AnnotEnd_tag) return e;
    Value a = field(e, 0);
    return AnnotEnd(later([f, a] { return rts::apply(f, a); }));
}

// The new annotation is stored as given, without being evaluated.
Value replaceAnnotDetails(const Value& a, const Value& x) {
    VUX_FUNCTION;
    const Value& e = rts::force_as(AnnotDetails_type, x);
    if (e->tag != AnnotEnd_tag) return e;
    return AnnotEnd(a);
}

// Start and length are copied over unboxed; only the annotation is mapped, and that mapping is
// deferred.
Value fmapSpan(const Value& f, const Value& x) {
    VUX_FUNCTION;
    const Value& s = rts::force_as(Span_type, x);
    Value a = field(s, 0);
    return Span_hash(rts::int_word(s, 0), rts::int_word(s, 1), later([f, a] { return rts::apply(f, a); }));
}

Value replaceSpan(const Value& a, const Value& x) {
    VUX_FUNCTION;
    const Value& s = rts::force_as(Span_type, x);
    return Span_hash(rts::int_word(s, 0), rts::int_word(s, 1), a);
}

namespace {

// Rebuilds a document node by node, mapping each element with `element`; every sub-document of
// the result is deferred.
template <class MapElement>
Value mapDoc(const Value& d, const MapElement& element) {
    // Only this node is evaluated. Each child is mapped inside a suspension, so the result is
    // rebuilt only as far as it is demanded.
    const Value& n = detail::forceDoc(d);
    // The suspension captures its own copy of element, so it can still run after this call
    // returns.
    auto sub = [&element](const Value& x) { return later([x, element] { return mapDoc(x, element); }); };
    switch (n->tag) {
        case Empty_tag:
        case NoDoc_tag: return n;
        case NilAbove_tag: return NilAbove(sub(field(n, 0)));
        // TextBeside's element is mapped at once, as its field is strict, while the rest of the
        // line is deferred.
        case TextBeside_tag: return rts::con(TextBeside_tag, element(field(n, 0)), sub(field(n, 1)));
        case Nest_tag: return Nest_hash(nestAmount(n), sub(field(n, 0)));
        case Union_tag: return Union(sub(field(n, 0)), sub(field(n, 1)));
        // The flag in field 1 is kept as it is; only the two operands are mapped.
        case Beside_tag: return Beside(sub(field(n, 0)), field(n, 1), sub(field(n, 2)));
        case Above_tag: return Above(sub(field(n, 0)), field(n, 1), sub(field(n, 2)));
    }
    // forceDoc has checked the node, so reaching this point means the tag was not one of the
    // document constructors, and notADocument raises.
    detail::notADocument(n);
}

}  // namespace

Value fmapDoc(const Value& f, const Value& d) {
    VUX_FUNCTION;
    return mapDoc(d, [f](const Value& e) { return fmapAnnotDetails(f, e); });
}

Value replaceDoc(const Value& a, const Value& d) {
    VUX_FUNCTION;
    return mapDoc(d, [a](const Value& e) { return replaceAnnotDetails(a, e); });
}

}  // namespace vux::Text::PrettyPrint::Annotated::Drovane
