// The class records of the document types: text forms, deep evaluation and mapping over
// annotations.
#include "Control/DeepSeq.h"
#include "Text/PrettyPrint/Annotated/Drovane/Internal.h"
#include "VUX/Internal/Base.h"
#include "VUX/Internal/Derived.h"
#include "VUX/Internal/Float.h"
#include "VUX/Internal/Generics.h"
#include "VUX/Internal/Num.h"
#include "VUX/Internal/Real.h"
#include "VUX/Internal/Show.h"
#include "VUX/Tuple.h"
#include "rts/Profiling.h"

#include <vector>

VUX_MODULE("Text.PrettyPrint.Annotated.Drovane");

namespace vux::Text::PrettyPrint::Annotated::Drovane {

using namespace VUX::Types;
using rts::field;
using rts::force;
namespace Show = VUX::Internal::Show;
namespace Derived = VUX::Internal::Derived;

// ---------------------------------------------------------------------------------------------
// Text forms

namespace {

// Show forms for a String, taken from the Show record of lists of Char; the Str and PStr fields
// use these.
Derived::Forms showString() { return Derived::showOnly(Show::inst_Show_List(Show::inst_Show_Char())); }

// Derived Show for TextDetails: Chr shows its unboxed field as a Char, and Str and PStr show their
// string fields through showString. The record is a constant that the inst_Show_ functions below
// read with get().
RTS_CONSTANT(showTextDetailsRecord) {
    VUX_CAF("showTextDetailsRecord");
    return Derived::deriveShow(
        {{"Chr", {Derived::Rep::Char}}, {"Str", {showString()}}, {"PStr", {showString()}}});
}
// The four Mode constructors have no fields, so each is shown as its name.
RTS_CONSTANT(showModeRecord) {
    VUX_CAF("showModeRecord");
    return Derived::deriveShow({{"PageMode"}, {"ZigZagMode"}, {"LeftMode"}, {"OneLineMode"}});
}
// Style is shown in record syntax with the field names mode, lineLength and ribbonsPerLine, and
// the mode field reuses showModeRecord.
RTS_CONSTANT(showStyleRecord) {
    VUX_CAF("showStyleRecord");
    return Derived::deriveShow(
        {{"Style",
          {{Derived::showOnly(showModeRecord.get()), "mode"},
           {Derived::showOnly(Show::inst_Show_Int()), "lineLength"},
           {Derived::showOnly(VUX::Internal::Float::inst_Show_Float()), "ribbonsPerLine"}}}});
}
}  // namespace

Value inst_Show_TextDetails() { return showTextDetailsRecord.get(); }
Value inst_Show_Mode() { return showModeRecord.get(); }
Value inst_Show_Style() { return showStyleRecord.get(); }
// This record depends on the annotation's Show record, so each call derives a new one instead of
// reading a constant. NoAnnot shows its TextDetails field and then an unboxed Int, AnnotEnd shows
// its annotation with dShow, and AnnotStart has no fields.
Value inst_Show_AnnotDetails(const Value& dShow) {
    VUX_FUNCTION;
    return Derived::deriveShow({{"AnnotStart"},
                                {"NoAnnot", {Derived::showOnly(inst_Show_TextDetails()), Derived::Rep::Int}},
                                {"AnnotEnd", {Derived::showOnly(dShow)}}});
}

// Span stores its two Ints unboxed after the annotation, so its record form is written by hand.
Value showsSpan(const Value& dShow, int64_t d, const Value& x, Value s) {
    // Every field is shown at precedence 0, because record syntax never needs parentheses around a
    // field. Only d, handed to showsRecordForm, decides whether the whole form is bracketed.
    VUX_FUNCTION;
    const Value& sp = rts::force_as(Span_type, x);
    return Show::showsRecordForm(
        d, "Span",
        {{"spanStart", Show::showsPrecS(Show::inst_Show_Int(), 0, I_hash(rts::int_word(sp, 0)))},
         {"spanLength", Show::showsPrecS(Show::inst_Show_Int(), 0, I_hash(rts::int_word(sp, 1)))},
         {"spanAnnotation", Show::showsPrecS(dShow, 0, field(sp, 0))}},
        std::move(s));
}
// The record's operation takes three arguments: the precedence, which is forced to an Int, the
// span, and the text that follows.
Value inst_Show_Span(const Value& dShow) {
    VUX_FUNCTION;
    return Show::showRecord(rts::fun<3>([dShow](const Value& d, const Value& x, const Value& s) {
        return showsSpan(dShow, intOf(force(d)), x, s);
    }));
}

// ---------------------------------------------------------------------------------------------
// Deep evaluation: every node, both alternatives of every Union, both operands and the flag of
// every Beside and Above, every element. The walk keeps its own stack, so depth costs no C++ stack.

namespace {

// Forces each cell and each character of a string to weak head normal form, with a loop rather
// than recursion, so a long string needs no C++ stack; a character has nothing deeper to evaluate.
// The tail is copied into next before cur is replaced.
Value rnfString(const Value& s) {
    Value cur = s;
    for (;;) {
        const Value& c = VUX::Types::forceList(cur);
        if (c->tag == Nil_tag) return VUX::Tuple::Unit();
        force(field(c, 0));
        Value next = field(c, 1);
        cur = std::move(next);
    }
}

}  // namespace

// A Chr holds its character unboxed, so there is nothing to evaluate; Str and PStr evaluate their
// whole string.
Value rnfTextDetails(const Value& t) {
    VUX_FUNCTION;
    const Value& v = rts::force_as(TextDetails_type, t);
    if (v->tag == Chr_tag) return VUX::Tuple::Unit();
    return rnfString(field(v, 0));
}

// The width of a NoAnnot is unboxed, so only its TextDetails is evaluated. An AnnotEnd evaluates
// its annotation through the caller's NFData record, and an AnnotStart has no fields.
Value rnfAnnotDetails(const Value& dNFData, const Value& e) {
    VUX_FUNCTION;
    const Value& v = rts::force_as(AnnotDetails_type, e);
    switch (v->tag) {
        case NoAnnot_tag: return rnfTextDetails(field(v, 0));
        case AnnotEnd_tag: return Control::DeepSeq::rnf(dNFData, field(v, 0));
        case AnnotStart_tag: return VUX::Tuple::Unit();
    }
    // force_as has checked that the tag is one of the three cases above.
    __builtin_unreachable();  // checked above
}

// pending is a stack of sub-documents still to walk, starting with d; the loop ends once every
// node reached from d has been evaluated.
Value rnfDoc(const Value& dNFData, const Value& d) {
    VUX_FUNCTION;
    std::vector<Value> pending{d};
    while (!pending.empty()) {
        Value cur = std::move(pending.back());
        pending.pop_back();
        const Value& n = detail::forceDoc(cur);
        switch (n->tag) {
            case Empty_tag:
            case NoDoc_tag: break;
            // Each of these has one sub-document, in field 0. The indentation of a Nest is unboxed
            // and needs no evaluation.
            case NilAbove_tag:
            case Nest_tag: pending.push_back(field(n, 0)); break;
            // The element is evaluated at once, and the result of rnfAnnotDetails is forced as
            // well, before the rest of the line is pushed.
            case TextBeside_tag:
                force(rnfAnnotDetails(dNFData, field(n, 0)));
                pending.push_back(field(n, 1));
                break;
            // The second alternative is pushed first, so the first one is popped and walked first.
            case Union_tag:
                pending.push_back(field(n, 1));
                pending.push_back(field(n, 0));
                break;
            // Field 1 is the flag, forced and checked to be a Bool. The right operand is pushed
            // before the left, so the left one is walked first.
            case Beside_tag:
            case Above_tag:
                rts::force_as(Bool_type, field(n, 1));
                pending.push_back(field(n, 2));
                pending.push_back(field(n, 0));
                break;
            // Raises "expected a document" for any tag not handled above.
            default: detail::notADocument(n);
        }
    }
    return VUX::Tuple::Unit();
}

// NFData has one operation, so its record is that operation.
constinit const rts::StaticFun inst_NFData_TextDetails_closure{rts::static_fun_info<&rnfTextDetails>};
// The record is a one-argument function that has captured the annotation's NFData record.
Value inst_NFData_AnnotDetails(const Value& dNFData) {
    VUX_FUNCTION;
    return rts::fun<1>([dNFData](const Value& e) { return rnfAnnotDetails(dNFData, e); });
}
Value inst_NFData_Doc(const Value& dNFData) {
    VUX_FUNCTION;
    return rts::fun<1>([dNFData](const Value& d) { return rnfDoc(dNFData, d); });
}

// ---------------------------------------------------------------------------------------------
// Functor records

using VUX::Record::fn;
// Each Functor record pairs the fmap of its type with the operation that replaces every annotation
// by one value.
constinit const VUX::Record::Static<VUX::Internal::Base::C_Functor_class> inst_Functor_Doc_closure{
    fn<&fmapDoc>, fn<&replaceDoc>};
constinit const VUX::Record::Static<VUX::Internal::Base::C_Functor_class> inst_Functor_AnnotDetails_closure{
    fn<&fmapAnnotDetails>, fn<&replaceAnnotDetails>};
constinit const VUX::Record::Static<VUX::Internal::Base::C_Functor_class> inst_Functor_Span_closure{
    fn<&fmapSpan>, fn<&replaceSpan>};

// ---------------------------------------------------------------------------------------------
// Generic representations

namespace Generics = VUX::Internal::Generics;
using Generics::lazy;
using Generics::strict;
using Generics::unpacked;

// Chr's character and Nest's indentation are described as unpacked fields, and the TextBeside
// element as strict; all other fields are lazy.
VUX_DERIVE_GENERIC(TextDetails,
                   {"TextDetails",
                    "Text.PrettyPrint.Annotated.Drovane",
                    VUX_PACKAGE_ID,
                    false,
                    {{"Chr", {unpacked(Derived::Rep::Char)}}, {"Str", {lazy()}}, {"PStr", {lazy()}}}})
VUX_DERIVE_GENERIC(Doc, {"Doc",
                         "Text.PrettyPrint.Annotated.Drovane",
                         VUX_PACKAGE_ID,
                         false,
                         {{"Empty"},
                          {"NilAbove", {lazy()}},
                          {"TextBeside", {strict(), lazy()}},
                          {"Nest", {unpacked(Derived::Rep::Int), lazy()}},
                          {"Union", {lazy(), lazy()}},
                          {"NoDoc"},
                          {"Beside", {lazy(), lazy(), lazy()}},
                          {"Above", {lazy(), lazy(), lazy()}}}})
VUX_DERIVE_GENERIC(Mode, {"Mode",
                          "Text.PrettyPrint.Annotated.Drovane",
                          VUX_PACKAGE_ID,
                          false,
                          {{"PageMode"}, {"ZigZagMode"}, {"LeftMode"}, {"OneLineMode"}}})
VUX_DERIVE_GENERIC(Style, {"Style",
                           "Text.PrettyPrint.Annotated.Drovane",
                           VUX_PACKAGE_ID,
                           false,
                           {{"Style", {lazy("mode"), lazy("lineLength"), lazy("ribbonsPerLine")}}}})

}  // namespace vux::Text::PrettyPrint::Annotated::Drovane
