/*
 * Implements rose-tree field access, lazy pre-order flattening, and the derived equality and text
 * form. flattenOnto and flattenForest call each other: each node yields its label in front of a
 * delayed thunk that flattens its forest, so only the cells a consumer forces are ever built.
 * treeEq compares labels first, then the two forests pairwise by recursion. showsTree renders a
 * node in record form, with its forest shown as a list of trees. The two instances wrap these
 * walks in class records.
 */
#include "Data/Tree.h"

#include "VUX/Classes.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Show.h"
#include "VUX/Types.h"

namespace vux::Data::Tree {

using namespace VUX::Types;
namespace Show = VUX::Internal::Show;

Value rootLabel(const Value& t) { return rts::field(rts::force_as(Tree_type, t), 0); }
Value subForest(const Value& t) { return rts::field(rts::force_as(Tree_type, t), 1); }

namespace {
// The pre-order labels of a forest, in front of rest.
Value flattenForest(const Value& forest, Value rest);
// The label becomes the head at once; the walk of the forest waits in the delayed tail.
Value flattenOnto(const Value& t, Value rest) {
    const Value& n = rts::force_as(Tree_type, t);
    Value below =
        rts::delay([f = rts::field(n, 1), rest = std::move(rest)]() { return flattenForest(f, rest); });
    return Cons(rts::field(n, 0), std::move(below));
}
Value flattenForest(const Value& forest, Value rest) {
    rts::stack_check();
    const Value& cell = VUX::Types::forceList(forest);
    // An empty forest adds nothing, so the labels after it (rest) follow directly.
    if (cell->tag == Nil_tag) return rest;
    // The remaining siblings are flattened in front of rest and passed as the first tree's
    // continuation, so a tree's descendants come before its later siblings. This gives pre-order.
    Value later =
        rts::delay([f = rts::field(cell, 1), rest = std::move(rest)]() { return flattenForest(f, rest); });
    return flattenOnto(rts::field(cell, 0), std::move(later));
}

bool treeEq(const Value& dEq, const Value& a, const Value& b) {
    rts::stack_check();
    const Value& x = rts::force_as(Tree_type, a);
    const Value& y = rts::force_as(Tree_type, b);
    // A differing label returns false without forcing either forest.
    if (!VUX::Classes::test(VUX::Classes::op_eq_eq(dEq), rts::field(x, 0), rts::field(y, 0))) return false;
    Value xs = rts::field(x, 1), ys = rts::field(y, 1);
    for (;;) {
        const Value& cx = VUX::Types::forceList(xs);
        const Value& cy = VUX::Types::forceList(ys);
        // When one forest ends first the tags differ and the result is false; when both end
        // together it is true.
        if (cx->tag == Nil_tag || cy->tag == Nil_tag) return cx->tag == cy->tag;
        if (!treeEq(dEq, rts::field(cx, 0), rts::field(cy, 0))) return false;
        Value nx = rts::field(cx, 1), ny = rts::field(cy, 1);
        // nx and ny are taken before the reassignment because cx and cy refer into the cells that
        // xs and ys hold.
        xs = std::move(nx);
        ys = std::move(ny);
    }
}

Value showsTree(const Value& dShow, int64_t d, const Value& t, Value s) {
    rts::stack_check();
    const Value& n = rts::force_as(Tree_type, t);
    // Record fields are shown at precedence 0, so a label never gets parentheses.
    Value label = Show::showsPrecS(dShow, 0, rts::field(n, 0));
    Value forest = rts::fun<1>([dShow, f = rts::field(n, 1)](const Value& rest) {
        Value element =
            rts::fun<2>([dShow](const Value& tree, const Value& r) { return showsTree(dShow, 0, tree, r); });
        return Show::showList__(element, f, rest);
    });
    return Show::showsRecordForm(d, "Node", {{"rootLabel", label}, {"subForest", forest}}, std::move(s));
}
}  // namespace

Value flatten(const Value& t) { return flattenOnto(t, Nil()); }

Value inst_Eq_Tree(const Value& dEq) {
    return VUX::Classes::C_Eq(
        rts::fun<2>([dEq](const Value& a, const Value& b) { return fromBool(treeEq(dEq, a, b)); }),
        rts::fun<2>([dEq](const Value& a, const Value& b) { return fromBool(!treeEq(dEq, a, b)); }));
}

Value inst_Show_Tree(const Value& dShow) {
    return Show::showRecord(rts::fun<3>([dShow](const Value& d, const Value& t, const Value& s) {
        return showsTree(dShow, intOf(rts::force(d)), t, s);
    }));
}

}  // namespace vux::Data::Tree
