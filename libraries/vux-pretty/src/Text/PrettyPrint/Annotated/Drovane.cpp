// The document types, their constructors and the construction operations.
#include "Text/PrettyPrint/Annotated/Drovane.h"

#include <bit>

#include "Text/PrettyPrint/Annotated/Drovane/Internal.h"
#include "rts/Profiling.h"

VUX_MODULE("Text.PrettyPrint.Annotated.Drovane");

namespace vux::Text::PrettyPrint::Annotated::Drovane {

using namespace VUX::Types;
using detail::forceDoc;
using detail::later;
using VUX::Internal::List::forceList;
using rts::force;
using rts::ref_slot;
using rts::word_slot;

// ---------------------------------------------------------------------------------------------
// Static values

constinit const rts::StaticNullary AnnotStart_closure{AnnotStart_tag};
// The character is stored as an unboxed word, so the static space and line feed elements point at
// these shared nodes and allocate nothing.
constinit const rts::StaticCon<0, 1> spaceChr_closure{Chr_tag, word_slot(' ')};
constinit const rts::StaticCon<0, 1> newlineChr_closure{Chr_tag, word_slot('\n')};
// The slots follow the StaticCon order: the one reference to the character first, then the width
// word 1, which is where elementWidth reads it.
constinit const rts::StaticCon<1, 1> spaceText_closure{NoAnnot_tag, ref_slot(spaceChr_closure.object()), word_slot(1)};
constinit const rts::StaticCon<1, 1> newlineText_closure{NoAnnot_tag, ref_slot(newlineChr_closure.object()),
                                                         word_slot(1)};

constinit const rts::StaticNullary Empty_closure{Empty_tag};
constinit const rts::StaticNullary NoDoc_closure{NoDoc_tag};

constinit const rts::StaticNullary PageMode_closure{PageMode_tag};
constinit const rts::StaticNullary ZigZagMode_closure{ZigZagMode_tag};
constinit const rts::StaticNullary LeftMode_closure{LeftMode_tag};
constinit const rts::StaticNullary OneLineMode_closure{OneLineMode_tag};
// Indexed by Mode tag, so the order must stay PageMode, ZigZagMode, LeftMode, OneLineMode to match
// tags 0 to 3.
constinit rts::Object* const Mode_closure_tbl[4] = {PageMode_closure.object(), ZigZagMode_closure.object(),
                                                    LeftMode_closure.object(), OneLineMode_closure.object()};

namespace {
constinit const rts::StaticCon<0, 1> defaultLineLength{I_hash_tag, word_slot(100)};
// The float 1.5 is kept as its bit pattern in a word slot; with the default 100 columns,
// ribbonWidth gives 100 / 1.5 = 66.67, rounded to 67.
constinit const rts::StaticCon<0, 1> defaultRibbons{F_hash_tag, word_slot(std::bit_cast<uint32_t>(1.5f))};
}  // namespace
// Fields are in the order mode, lineLength, ribbonsPerLine, which the readers mode, lineLength and
// ribbonsPerLine take as fields 0, 1 and 2.
constinit const rts::StaticCon<3, 0> style_closure{Style_tag, ref_slot(PageMode_closure.object()),
                                                   ref_slot(defaultLineLength.object()),
                                                   ref_slot(defaultRibbons.object())};

Value empty() { return Empty(); }

// ---------------------------------------------------------------------------------------------
// Constructors

Value Chr(const Value& c) { return Chr_hash(charOf(force(c))); }
Value Chr_hash(uint32_t c) { return rts::con_word(Chr_tag, c); }
Value Str(Value s) { return rts::con(Str_tag, std::move(s)); }
Value PStr(Value s) { return rts::con(PStr_tag, std::move(s)); }

// The text is forced before the width; the width becomes the word after the text reference.
Value NoAnnot(const Value& text, const Value& width) {
    const Value& t = force(text);
    int64_t w = intOf(force(width));
    return NoAnnot_hash(t, w);
}
Value NoAnnot_hash(const Value& text, int64_t width) {
    // The cast keeps the bits, so a negative width reads back unchanged through the signed word
    // reader.
    return rts::con_words(NoAnnot_tag, {static_cast<uint64_t>(width)}, text);
}
Value AnnotEnd(Value annotation) { return rts::con(AnnotEnd_tag, std::move(annotation)); }

Value NilAbove(Value d) { return rts::con(NilAbove_tag, std::move(d)); }
// The element is forced here because elementWidth expects an evaluated element in a TextBeside.
Value TextBeside(const Value& element, Value d) { return rts::con(TextBeside_tag, force(element), std::move(d)); }
Value Nest(const Value& amount, Value d) { return Nest_hash(intOf(force(amount)), std::move(d)); }
Value Nest_hash(int64_t amount, Value d) {
    return rts::con_words(Nest_tag, {static_cast<uint64_t>(amount)}, std::move(d));
}
Value Union(Value p, Value q) { return rts::con(Union_tag, std::move(p), std::move(q)); }
Value Beside(Value p, Value flag, Value q) { return rts::con(Beside_tag, std::move(p), std::move(flag), std::move(q)); }
Value Above(Value p, Value flag, Value q) { return rts::con(Above_tag, std::move(p), std::move(flag), std::move(q)); }

Value Style(Value mode, Value lineLength, Value ribbonsPerLine) {
    return rts::con(Style_tag, std::move(mode), std::move(lineLength), std::move(ribbonsPerLine));
}
// Each reader forces its argument as a Style and raises on any other value.
Value mode(const Value& s) { return rts::field(rts::force_as(Style_type, s), 0); }
Value lineLength(const Value& s) { return rts::field(rts::force_as(Style_type, s), 1); }
Value ribbonsPerLine(const Value& s) { return rts::field(rts::force_as(Style_type, s), 2); }

Value Span(const Value& start, const Value& length, Value annotation) {
    int64_t s = intOf(force(start));
    int64_t l = intOf(force(length));
    return Span_hash(s, l, std::move(annotation));
}
// Start and length are words 0 and 1; the annotation is the only reference, field 0.
Value Span_hash(int64_t start, int64_t length, Value annotation) {
    return rts::con_words(Span_tag, {static_cast<uint64_t>(start), static_cast<uint64_t>(length)},
                          std::move(annotation));
}
Value spanStart(const Value& s) { return I_hash(rts::int_word(rts::force_as(Span_type, s), 0)); }
Value spanLength(const Value& s) { return I_hash(rts::int_word(rts::force_as(Span_type, s), 1)); }
Value spanAnnotation(const Value& s) { return rts::field(rts::force_as(Span_type, s), 0); }

Value Spans(const Value& offset, Value stack, Value spans, Value output) {
    return Spans_hash(intOf(force(offset)), std::move(stack), std::move(spans), std::move(output));
}
// The offset is the one word; stack, spans and output are reference fields 0, 1 and 2.
Value Spans_hash(int64_t offset, Value stack, Value spans, Value output) {
    return rts::con_words(Spans_tag, {static_cast<uint64_t>(offset)}, std::move(stack), std::move(spans),
                          std::move(output));
}
Value sOffset(const Value& s) { return I_hash(rts::int_word(rts::force_as(Spans_type, s), 0)); }
Value sStack(const Value& s) { return rts::field(rts::force_as(Spans_type, s), 0); }
Value sSpans(const Value& s) { return rts::field(rts::force_as(Spans_type, s), 1); }
Value sOutput(const Value& s) { return rts::field(rts::force_as(Spans_type, s), 2); }

// ---------------------------------------------------------------------------------------------
// Text chunks

namespace {

// The number of cells of a list, walking its spine only. The cells are read in place, taking no
// counts: `list` holds every cell reached, and a forced tail keeps its result while it lives.
int64_t spineLength(const Value& list) {
    int64_t n = 0;
    // The elements are never forced, only the cells; for "ab" the loop runs twice and gives 2.
    for (const Value* c = &forceList(list); (*c)->tag != Nil_tag; c = &forceList(rts::field(*c, 1))) ++n;
    return n;
}

// A one-line document of a single chunk, ending in Empty.
Value chunkDoc(Value element) { return rts::con(TextBeside_tag, std::move(element), Empty()); }

}  // namespace

// The width is the number of list cells, one column per element; ptext does the same under the
// PStr tag.
Value text(const Value& s) { VUX_FUNCTION; return chunkDoc(NoAnnot_hash(Str(s), spineLength(s))); }
Value ptext(const Value& s) { VUX_FUNCTION; return chunkDoc(NoAnnot_hash(PStr(s), spineLength(s))); }
// The string is not walked, so the given width may differ from the length of the text.
Value sizedText(const Value& width, Value s) {
    VUX_FUNCTION;
    int64_t w = intOf(force(width));
    return chunkDoc(NoAnnot_hash(Str(std::move(s)), w));
}
// Width 0, so the chunk adds no columns to layout.
Value zeroWidthText(Value s) { VUX_FUNCTION; return chunkDoc(NoAnnot_hash(Str(std::move(s)), 0)); }
Value char_(const Value& c) { VUX_SCC("char"); return chunkDoc(NoAnnot_hash(Chr(c), 1)); }

// Only the top constructor is tested: a Beside of two Empty documents built directly with Beside
// is not Empty here.
bool isEmptyDoc(const Value& d) { return forceDoc(d)->tag == Empty_tag; }
Value isEmpty(const Value& d) { VUX_FUNCTION; return fromBool(isEmptyDoc(d)); }

// ---------------------------------------------------------------------------------------------
// Compositions

namespace {

// The right operand is tested first, then the left; Empty on either side yields the other.
template <uint8_t Tag, bool Flag>
Value compose(const Value& p, const Value& q) {
    // For text "a" <> empty this returns the text node itself and builds no Beside node.
    const Value& qv = forceDoc(q);
    if (qv->tag == Empty_tag) return forceDoc(p);
    const Value& pv = forceDoc(p);
    if (pv->tag == Empty_tag) return qv;
    // The flag is True for <+> and $+$, False for <> and $$.
    return rts::con(Tag, pv, fromBool(Flag), qv);
}

// The chain d1 `node` (d2 `node` (... (dn `node` Empty))), built on demand from the list.
template <uint8_t Tag>
Value chain(const Value& docs, const Value& flag) {
    // For [a, b] this gives Beside a flag (Beside b flag Empty), each rest deferred, so a long or
    // endless list is built only as far as it is examined.
    const Value& cell = forceList(docs);
    if (cell->tag == Nil_tag) return Empty();
    return rts::con(Tag, rts::field(cell, 0), flag,
                    later([rest = rts::field(cell, 1), flag] { return chain<Tag>(rest, flag); }));
}

// Declared ahead because ReducedRest calls it before its definition.
template <uint8_t Tag>
Value reduceChain(const Value& d);

// The rest of a reduced chain, reduced when reached.
template <uint8_t Tag>
struct ReducedRest {
    // The rest as it was before reduction; its thunk's info pointer marks the node as already
    // reduced.
    Value q;
    Value operator()() const { return reduceChain<Tag>(q); }
};

// Whether xv, evaluated, is a node that reduceChain<Tag> built: its member is reduced and not
// Empty, and its rest is reduced when reached, so reducing it again gives the same chain. A
// member nested in brackets n deep (`hcat [brackets (hcat [...])]`) is then reduced once, not
// once per enclosing chain. A suspended computation keeps its code once run, so the test holds
// also after the rest has been reached.
template <uint8_t Tag>
bool isReducedChain(const Value& xv) {
    // Field 2 is the rest of the chain; the test compares thunk info pointers only.
    rts::Object* rest = rts::field(xv, 2).get();
    return rest->kind == rts::Kind::Thunk &&
           rts::as_thunk(rest)->info == &rts::ThunkOf<ReducedRest<Tag>>::info;
}

// Drops the empty members of a chain of `Tag` nodes, wherever they stand.
template <uint8_t Tag>
Value reduceChain(const Value& d) {
    // The member is reduced by recursion, and members nested in chains can go deep.
    rts::stack_check();
    const Value* x = &d;  // read in place: d holds the nodes reached from it
    for (;;) {
        const Value& xv = forceDoc(*x);
        // Nodes of any other constructor, including the final Empty and a node of the other chain
        // tag, are returned as they are.
        if (xv->tag != Tag || isReducedChain<Tag>(xv)) return xv;
        Value p = reduceChain<Tag>(rts::field(xv, 0));
        // An empty member is skipped by moving to the rest in the loop, so a run of empty members
        // uses no stack: in hcat [empty, empty, text "a"] the loop moves on twice and then builds
        // a node holding text "a".
        if (force(p)->tag == Empty_tag) {
            x = &rts::field(xv, 2);
            continue;
        }
        // The original flag is kept; the rest is reduced only when it is reached.
        return rts::con(Tag, std::move(p), rts::field(xv, 1), later(ReducedRest<Tag>{rts::field(xv, 2)}));
    }
}

}  // namespace

// Each operator is compose with its node tag and flag; the SCC name is the operator symbol.
Value op_lt_gt(const Value& p, const Value& q) {
    VUX_SCC("<>");
    return compose<Beside_tag, false>(p, q);
}
Value op_lt_plus_gt(const Value& p, const Value& q) {
    VUX_SCC("<+>");
    return compose<Beside_tag, true>(p, q);
}
Value op_dollar_dollar(const Value& p, const Value& q) {
    VUX_SCC("$$");
    return compose<Above_tag, false>(p, q);
}
Value op_dollar_plus_dollar(const Value& p, const Value& q) {
    VUX_SCC("$+$");
    return compose<Above_tag, true>(p, q);
}

Value reduceHoriz(const Value& d) { VUX_FUNCTION; return reduceChain<Beside_tag>(d); }
Value reduceVert(const Value& d) { VUX_FUNCTION; return reduceChain<Above_tag>(d); }
// hsep [text "a", empty, text "b"] gives a chain holding only a and b, with flag True between
// them.
Value hcat(const Value& docs) { VUX_FUNCTION; return reduceHoriz(chain<Beside_tag>(docs, False())); }
Value hsep(const Value& docs) { VUX_FUNCTION; return reduceHoriz(chain<Beside_tag>(docs, True())); }
Value vcat(const Value& docs) { VUX_FUNCTION; return reduceVert(chain<Above_tag>(docs, False())); }

Value nest(const Value& amount, const Value& d) {
    VUX_FUNCTION;
    int64_t k = intOf(force(amount));
    // The amount is forced before the document is reduced.
    return mkNest(k, reduceDoc(d));
}

Value punctuate(const Value& separator, const Value& docs) {
    VUX_FUNCTION;
    const Value& cell = forceList(docs);
    // An empty list gives an empty list, and a single element comes back unchanged.
    if (cell->tag == Nil_tag) return Nil();
    // Each element but the last is composed with the separator; the rest is produced on demand.
    struct Go {
        static Value run(const Value& sep, const Value& d, const Value& ds) {
            // The next cell is forced to decide whether d is last, so each produced cell forces
            // one cell of the spine ahead.
            const Value& next = forceList(ds);
            if (next->tag == Nil_tag) return Cons(d, Nil());
            // For [a, b, c] the heads are a<>sep and b<>sep, followed by c; each composition runs
            // only when that element is forced.
            Value head = later([sep, d] { return op_lt_gt(d, sep); });
            return Cons(std::move(head),
                        later([sep, y = rts::field(next, 0), ys = rts::field(next, 1)] { return run(sep, y, ys); }));
        }
    };
    return Go::run(separator, rts::field(cell, 0), rts::field(cell, 1));
}

Value annotate(Value annotation, const Value& d) {
    VUX_FUNCTION;
    // The rest is built by suspendedBesideOfReduced from d, flag False and a one-chunk document
    // holding AnnotEnd.
    Value rest = detail::suspendedBesideOfReduced(d, False(), chunkDoc(AnnotEnd(std::move(annotation))));
    // The result is TextBeside AnnotStart followed by that rest.
    return rts::con(TextBeside_tag, AnnotStart(), std::move(rest));
}

// ---------------------------------------------------------------------------------------------
// Semigroup and Monoid

Value sconcat(const Value& nonEmpty) {
    VUX_FUNCTION;
    // Fold from the right: the composition of the rest is formed before the element in front.
    std::vector<Value> items;
    const Value& ne = VUX::Internal::Base::forceNonEmpty(nonEmpty);
    items.push_back(rts::field(ne, 0));
    // The whole tail is walked before anything is composed, so the list must be finite.
    for (const Value* c = &forceList(rts::field(ne, 1)); (*c)->tag != Nil_tag; c = &forceList(rts::field(*c, 1)))
        items.push_back(rts::field(*c, 0));
    Value acc = items.back();
    // For [a, b, c], acc starts as c, becomes b<>c, then a<>(b<>c); with one element the loop does
    // not run and the element is returned.
    for (size_t i = items.size() - 1; i-- > 0;) acc = op_lt_gt(items[i], acc);
    return acc;
}

Value mconcat(const Value& docs) {
    VUX_FUNCTION;
    std::vector<Value> items;
    for (const Value* c = &forceList(docs); (*c)->tag != Nil_tag; c = &forceList(rts::field(*c, 1)))
        items.push_back(rts::field(*c, 0));
    Value acc = Empty();
    // The empty list gives Empty; for [a, b], b<>Empty returns b itself, so the result is a<>b.
    for (size_t i = items.size(); i-- > 0;) acc = op_lt_gt(items[i], acc);
    return acc;
}

}  // namespace vux::Text::PrettyPrint::Annotated::Drovane
