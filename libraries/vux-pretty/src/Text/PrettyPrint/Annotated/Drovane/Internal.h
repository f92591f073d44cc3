// Helpers shared by the parts of the annotated document module.
#pragma once

#include <cstdint>

#include "Text/PrettyPrint/Annotated/Drovane.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/List.h"

namespace vux::Text::PrettyPrint::Annotated::Drovane::detail {

inline constexpr const char* kModule = "Text.PrettyPrint.Annotated.Drovane";

// Raises an internal error of the layout engine: an error exception with the message and the call
// stack of the raising site. Documents built with the library's operations never reach one.
[[noreturn]] inline void layoutError(const char* message, VUX::Internal::Err::SourceLocation site =
                                                              VUX::Internal::Err::SourceLocation::current()) {
    VUX::Internal::Err::errorAt(message, VUX_PACKAGE_ID, kModule, site);
}

// The readers of a caller's document, through Doc_type: a value of another type (a list, a number,
// a function passed by mistake) raises "expected a document, got ..." instead of being read as a
// node. The check is one compare of the header's shape against the tag's entry.

// Whether v, in weak head normal form, is one of the document constructors with its fields.
RTS_INLINE bool isDocNode(const Value& v) { return Doc_type.holds(v.get()); }

// A document forced to weak head normal form, checked to be one of the document constructors
// with its fields, so that a value of another type is never read as a document.
RTS_INLINE const Value& forceDoc(const Value& d) { return rts::force_as(Doc_type, d); }
const Value& forceDoc(Value&& d) = delete;  // the node would outlive a temporary

// Raises the error of a value that is not a document.
[[noreturn]] inline void notADocument(const Value& found) { rts::not_of_type(found.get(), Doc_type.expected); }

// Whether d is already the document constructor `tag`: then forceDoc(d) evaluates nothing and
// raises nothing. Testing it evaluates nothing either.
RTS_INLINE bool isEvaluatedDoc(const Value& d, uint8_t tag) {
    return rts::is_evaluated(d) && rts::shape_of(rts::force(d).get()) == Doc_type.shapes[tag];
}

// Whether e, evaluated, is an element (an AnnotDetails), with its width in `width`: elementWidth
// without raising, for the steps taken ahead of demand, which leave a value of another type to the
// step that raises at it. A NoAnnot costs one compare.
RTS_INLINE bool elementWidthIfAny(const Value& e, int64_t& width) {
    if (RTS_LIKELY(rts::shape_of(e.get()) == AnnotDetails_type.shapes[NoAnnot_tag])) {
        width = elementWidth(e);
        return true;
    }
    width = 0;
    return AnnotDetails_type.holds(e.get());
}

// A suspended computation of `f()`.
template <class F>
inline Value later(F&& f) {
    return rts::delay(std::forward<F>(f));
}

// Width and indentation arithmetic saturates at the Int range instead of overflowing: huge nests
// and widths (an unbounded zig-zag page, negative nests) then keep their text in place.
inline int64_t addSat(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}
inline int64_t subSat(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// A document made front to back, as a list builder makes a list: a text node's rest is left open
// (the static Empty until then) and filled by the next part linked, or by the rest at the end.
class DocBuilder {
  public:
    // The text s beside a rest still to come, which the next link or finish fills.
    Value openText(const Value& s) {
        rts::Object* node = rts::alloc_con(TextBeside_tag, 2, 0);
        rts::Slot* slots = rts::con_slots(node);
        slots[0].ref = Value(s).detach();
        slots[1].ref = Empty_closure.object();
        open_ = &slots[1].ref;
        return Value::adopt(node);
    }
    // Links part (holding the text opened last) where the part before left its rest open; the
    // first part is the head.
    void link(Value part) {
        if (hole_ == nullptr)
            head_ = std::move(part);
        else
            *hole_ = part.detach();
        hole_ = open_;
    }
    // The document built, ending in rest.
    Value finish(Value rest) {
        if (hole_ == nullptr) return rest;
        *hole_ = rest.detach();
        hole_ = nullptr;
        return std::move(head_);
    }

  private:
    Value head_;
    rts::Object** hole_ = nullptr;
    rts::Object** open_ = nullptr;
};

// The step of sep1 (filling false) or fill1 (filling true) of the reduced document p followed by
// no other document, as a layer that enclosing compositions take over like their own.
Value separateAlone(bool filling, const Value& p);

// beside (reduceDoc d) g q, suspended in a form that an enclosing beside can take over.
Value suspendedBesideOfReduced(const Value& d, const Value& g, const Value& q);

// Records that the first line of the laid-out document `layout` fits in `width` (fits found it),
// for the fits tests running around the choice that found it.
void noteFits(const Value& layout, int64_t width);

// Counts a fits test as running while it lives: a choice holds one from before it lays out its
// preferred alternative, whose inner choices, made at once, then record their fits for the test.
class FitsTestAhead {
  public:
    FitsTestAhead();
    ~FitsTestAhead();
    FitsTestAhead(const FitsTestAhead&) = delete;
    FitsTestAhead& operator=(const FitsTestAhead&) = delete;
};

inline bool flagOf(const Value& b) { return VUX::Types::isTrue(rts::force(b)); }

}  // namespace vux::Text::PrettyPrint::Annotated::Drovane::detail
