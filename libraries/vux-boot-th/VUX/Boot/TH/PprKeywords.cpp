// The fixed vocabulary of the larger printers, and the small pieces that sit among it.
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Stack.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Profiling.h"

VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;

namespace Keywords {
// Expands the keyword list macro, producing one definition for each keyword it names.
VUX_PPR_KEYWORDS(VUX_PPR_KEYWORD)
}  // namespace Keywords

// Joins bar and m with <+>, which puts a space between them.
Value barPrefix(const Value& m) { return op_lt_plus_gt(bar(), m); }

// Puts the dot directly against the field's text, with no space between them.
Value fieldProjection(const Value& field) {
    VUX_FUNCTION;
    return op_lt_gt(Keywords::kwDot(), text(field));
}

bool isGadtCon(const Value& con) {
    VUX_FUNCTION;
    Value c = rts::force_as(S::Con_type, con);
    // Strips any number of nested ForallC wrappers through field 2 until it reaches a constructor
    // that is not a forall.
    while (c->tag == S::ForallC_tag) {
        Value inner = rts::force_as(S::Con_type, rts::field(c, 2));
        c = std::move(inner);
    }
    return c->tag == S::GadtC_tag || c->tag == S::RecGadtC_tag;
}
bool isGadtDecl(const Value& cons) {
    VUX_FUNCTION;
    // An empty list gives false. A non-empty list gives true only when every constructor, once
    // unwrapped, is GadtC or RecGadtC. For example, [GadtC, NormalC] gives false.
    Value l = VUX::Internal::List::forceList(cons);
    if (l->tag != VUX::Types::Cons_tag) return false;
    while (l->tag == VUX::Types::Cons_tag) {
        if (!isGadtCon(rts::field(l, 0))) return false;
        Value next = VUX::Internal::List::forceList(rts::field(l, 1));
        l = std::move(next);
    }
    return true;
}

namespace {
RTS_CONSTANT(gadtArgSeparator_closure) {
    VUX_CAF("gadtArgSeparator");
    // Space followed directly by arrow, which gives " ->", built once and shared.
    return op_lt_gt(space(), arrow());
}
RTS_CONSTANT(emptyMultiIf_closure) {
    VUX_CAF("emptyMultiIf");
    // A one-element list holding the empty multi-way if keyword.
    return VUX::Types::Cons(Keywords::kwEmptyMultiIf(), VUX::Types::Nil());
}
// What `last` gives for an empty statement list: its error, raised with the call stack of the
// comprehension printer's call of `last` below the entry of `lastError`.
RTS_CONSTANT(emptyStmtListError_closure) {
    VUX_CAF("emptyStmtListError");
    // The call stack has a single entry naming last at a fixed source span. The error then reports
    // that span as its call site.
    Value lastCall = VUX::Internal::Stack::callStack(
        {{"last",
          {VUX_PACKAGE_ID, "VUX.Boot.TH.Ppr", "libraries/vux-boot-th/VUX/Boot/TH/Ppr", 196, 13, 196, 17}}});
    return VUX::Internal::List::last(VUX::Types::Nil(), lastCall);
}
}  // namespace
Value emptyStmtListError() { return emptyStmtListError_closure.value(); }
Value lastStmt(const Value& stmts) {
    VUX_FUNCTION;
    Value cell = VUX::Types::forceList(stmts);
    // An empty list goes straight to the shared error value instead of being walked.
    if (cell->tag != VUX::Types::Cons_tag) return emptyStmtListError();
    for (;;) {
        Value next = VUX::Types::forceList(rts::field(cell, 1));
        // Forces each tail in turn and returns the head of the first cell whose tail is not a
        // cons. For [a, b, c], this returns c.
        if (next->tag != VUX::Types::Cons_tag) return rts::field(cell, 0);
        cell = std::move(next);
    }
}
Value gadtArgSeparator() { return gadtArgSeparator_closure.get(); }
Value emptyMultiIf() { return emptyMultiIf_closure.get(); }

}  // namespace vux::VUX::Boot::TH::Ppr
