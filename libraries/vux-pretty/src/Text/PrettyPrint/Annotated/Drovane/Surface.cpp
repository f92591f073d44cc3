// The constructors as function values, the type representation, and the core's document front
// (static documents, number documents, bracketing, Show, Eq and the records of Doc).
#include "Text/PrettyPrint/Annotated/Drovane/Surface.h"
#include "Text/PrettyPrint/Annotated/Drovane/FrontCopy.h"
#include "Text/PrettyPrint/Annotated/Drovane/Internal.h"

#include "VUX/Classes.h"
#include "VUX/Internal/Base.h"
#include "VUX/Internal/Float.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Num.h"
#include "VUX/Internal/Real.h"
#include "VUX/Internal/Show.h"
#include "rts/Profiling.h"

VUX_MODULE("Text.PrettyPrint.Annotated.Drovane");

namespace vux::Text::PrettyPrint::Annotated::Drovane {

using namespace VUX::Types;
using rts::force;
using rts::ref_slot;

// Takes the mode, line length and ribbons per line from the style value, then passes fullRenderAnn
// the text function txt for each chunk and rest as the tail, so the rendered text comes before
// rest, as a shows function needs.
Value detail::renderInFront(const Value& txt, const Value& doc, Value rest) {
    const Value& s = style();
    return fullRenderAnn(mode(s), lineLength(s), ribbonsPerLine(s), txt, rest, doc);
}

// Forces d only as far as its outermost constructor: an Empty document gives back ifEmpty
// unchanged, so open and close are never placed around nothing.
Value detail::bracket(const Value& open, const Value& close, const Value& ifEmpty, const Value& d) {
    const Value& dv = detail::forceDoc(d);
    if (dv->tag == Empty_tag) return ifEmpty;
    // The result nests to the left: open is joined to d first, then close is joined to that pair,
    // each with the False flag that StaticPairDoc also uses. For open "(", close ")" and d = text
    // "x", the result is Beside (Beside "(" False x) False ")".
    return Beside(Beside(open, False(), dv), False(), close);
}

// ---------------------------------------------------------------------------------------------
// Constructors as function values

namespace {
// Each wrapper passes its arguments in field order straight to the constructor of the same name,
// giving a plain function whose address static_fun_info can turn into a closure.
Value nilAboveFn(const Value& d) { return NilAbove(d); }
Value textBesideFn(const Value& e, const Value& d) { return TextBeside(e, d); }
Value nestFn(const Value& k, const Value& d) { return Nest(k, d); }
Value unionFn(const Value& p, const Value& q) { return Union(p, q); }
Value besideFn(const Value& p, const Value& g, const Value& q) { return Beside(p, g, q); }
Value aboveFn(const Value& p, const Value& g, const Value& q) { return Above(p, g, q); }
Value noAnnotFn(const Value& t, const Value& w) { return NoAnnot(t, w); }
Value annotEndFn(const Value& a) { return AnnotEnd(a); }
Value chrFn(const Value& c) { return Chr(c); }
Value strFn(const Value& s) { return Str(s); }
Value pstrFn(const Value& s) { return PStr(s); }
Value spanFn(const Value& s, const Value& l, const Value& a) { return Span(s, l, a); }
Value styleFn(const Value& m, const Value& l, const Value& r) { return Style(m, l, r); }
Value spansFn(const Value& o, const Value& st, const Value& sp, const Value& out) { return Spans(o, st, sp, out); }
}  // namespace

// These are constinit, so the closures are built at compile time and need no run-time
// initialisation; the extern declarations in the header give each one's argument order.
constinit const rts::StaticFun NilAbove_closure{rts::static_fun_info<&nilAboveFn>};
constinit const rts::StaticFun TextBeside_closure{rts::static_fun_info<&textBesideFn>};
constinit const rts::StaticFun Nest_closure{rts::static_fun_info<&nestFn>};
constinit const rts::StaticFun Union_closure{rts::static_fun_info<&unionFn>};
constinit const rts::StaticFun Beside_closure{rts::static_fun_info<&besideFn>};
constinit const rts::StaticFun Above_closure{rts::static_fun_info<&aboveFn>};
constinit const rts::StaticFun NoAnnot_closure{rts::static_fun_info<&noAnnotFn>};
constinit const rts::StaticFun AnnotEnd_closure{rts::static_fun_info<&annotEndFn>};
constinit const rts::StaticFun Chr_closure{rts::static_fun_info<&chrFn>};
constinit const rts::StaticFun Str_closure{rts::static_fun_info<&strFn>};
constinit const rts::StaticFun PStr_closure{rts::static_fun_info<&pstrFn>};
constinit const rts::StaticFun Span_closure{rts::static_fun_info<&spanFn>};
constinit const rts::StaticFun Style_closure{rts::static_fun_info<&styleFn>};
constinit const rts::StaticFun Spans_closure{rts::static_fun_info<&spansFn>};

// ---------------------------------------------------------------------------------------------
// Type representation

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Text.PrettyPrint.Annotated.Drovane");
// The kind argument must match the type's arity. A type that gains or loses a parameter needs its
// kind changed here too.
VUX_DEFINE_TYCON(tcDoc, trModule, "Doc", 0, VUX::Types::kindTypeToType);
VUX_DEFINE_TYCON(tcTextDetails, trModule, "TextDetails", 0, VUX::Types::kindType);
VUX_DEFINE_TYCON(tcAnnotDetails, trModule, "AnnotDetails", 0, VUX::Types::kindTypeToType);
VUX_DEFINE_TYCON(tcMode, trModule, "Mode", 0, VUX::Types::kindType);
VUX_DEFINE_TYCON(tcStyle, trModule, "Style", 0, VUX::Types::kindType);
VUX_DEFINE_TYCON(tcSpan, trModule, "Span", 0, VUX::Types::kindTypeToType);
VUX_DEFINE_TYCON(tcSpans, trModule, "Spans", 0, VUX::Types::kindTypeToType);

// ---------------------------------------------------------------------------------------------
// The document front of the core: rendering puts annotations' text functions aside.

namespace {
// Gives FrontCopy the core's way to show a document, with renderChunk_closure as the text function
// applied to each AnnotDetails chunk.
struct CoreRender {
    // rest is the text that follows the rendered document. It goes down to fullRenderAnn as the
    // tail, so nothing is appended after rendering.
    static Value showsIn(const Value& doc, Value rest) {
        return detail::renderInFront(renderChunk_closure.value(), doc, std::move(rest));
    }
};
using Front = DrovaneFront::FrontCopy<CoreRender>;
}  // namespace

#include "Text/PrettyPrint/Annotated/Drovane/FrontDefinitions.inc"

}  // namespace vux::Text::PrettyPrint::Annotated::Drovane
