/*
 * Builds, at run time, the Generic record (from and to) and the metadata records for a type
 * described by a DataDecl. makeTable turns the declaration into one Layout per constructor tag;
 * from turns an evaluated constructor into a balanced tree of L1/R1 around a balanced :*: product
 * of its fields (U1 when there are none), and to walks the same splits back down to rebuild the
 * value. Both closures share one Table through a shared_ptr. Metadata operations are constant
 * functions that ignore their argument.
 */
#include "VUX/Internal/Generics.h"

#include <memory>

#include "VUX/Internal/Err.h"
#include "VUX/Internal/List.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::VUX::Internal::Generics {

using Derived::Layout;
using Derived::Rep;
using rts::force;

constinit const rts::StaticNullary U1_closure{U1_tag};
constinit const rts::StaticNullary Prefix_closure{Prefix_tag};

namespace {
// The three constructors of each metadata enumeration, tags 0 to 2; the tables below expose their
// objects so tableValue can pick one by enum value.
constinit const rts::StaticNullary kAssociativity[3] = {rts::StaticNullary{0}, rts::StaticNullary{1},
                                                        rts::StaticNullary{2}};
constinit const rts::StaticNullary kSourceUnpackedness[3] = {rts::StaticNullary{0}, rts::StaticNullary{1},
                                                             rts::StaticNullary{2}};
constinit const rts::StaticNullary kSourceStrictness[3] = {rts::StaticNullary{0}, rts::StaticNullary{1},
                                                           rts::StaticNullary{2}};
constinit const rts::StaticNullary kDecidedStrictness[3] = {rts::StaticNullary{0}, rts::StaticNullary{1},
                                                            rts::StaticNullary{2}};
}  // namespace

constinit rts::Object* const Associativity_closure_tbl[3] = {
    kAssociativity[0].object(), kAssociativity[1].object(), kAssociativity[2].object()};
constinit rts::Object* const SourceUnpackedness_closure_tbl[3] = {
    kSourceUnpackedness[0].object(), kSourceUnpackedness[1].object(), kSourceUnpackedness[2].object()};
constinit rts::Object* const SourceStrictness_closure_tbl[3] = {
    kSourceStrictness[0].object(), kSourceStrictness[1].object(), kSourceStrictness[2].object()};
constinit rts::Object* const DecidedStrictness_closure_tbl[3] = {
    kDecidedStrictness[0].object(), kDecidedStrictness[1].object(), kDecidedStrictness[2].object()};

Value Infix(Value associativity, Value precedence) {
    return rts::con(Infix_tag, std::move(associativity), std::move(precedence));
}

namespace {

template <class E>
Value tableValue(rts::Object* const (&table)[3], E e) {
    // The enum's underlying value indexes the table, as the constructor tag.
    return Value::adopt(table[static_cast<uint8_t>(e)]);
}

// ---------------------------------------------------------------------------------------------
// from and to

struct Table {
    // The type's name, used only in wrongShape's messages.
    std::string name;
    // A newtype's representation is its value itself, with no sum or product around it.
    bool newtype = false;
    // One layout per constructor, indexed by tag.
    std::vector<Layout> constructors;
    std::vector<Value> nullary;  // the one value of each constructor without fields, built once
};

[[noreturn]] void wrongShape(const Table& table, const char* what) {
    // The message is "from: not a value of T" or "to: not a value of T", raised without a stack
    // trace.
    Err::errorWithoutStackTrace(List::fromBytes(std::string(what) + ": not a value of " + table.name));
}

// The evaluated constructor r, checked to be one of the representation's with `refs` fields.
const Value& expect(const Table& table, const Value& r, uint8_t refs) {
    if (!r) wrongShape(table, "to");
    const Value& v = force(r);
    // A sum node (one field) may have tag 0 or 1; U1 and :*: nodes must have tag 0, and no node
    // may carry word fields.
    if (v->kind != rts::Kind::Con || v->nptrs != refs || v->nwords != 0 || v->tag > (refs == 1 ? 1 : 0))
        wrongShape(table, "to");
    return v;
}

// The representation of constructor i of n around the representation x of its fields.
Value injection(size_t i, size_t n, Value x) {
    // The split is balanced: for n = 3, half = 1, so constructor 0 is L1 x, 1 is R1 (L1 x) and 2
    // is R1 (R1 x).
    if (n <= 1) return x;
    size_t half = n / 2;
    return i < half ? L1(injection(i, half, std::move(x))) : R1(injection(i - half, n - half, std::move(x)));
}

// The product of fields [first, first + count) of the evaluated constructor v.
Value product(const Layout& layout, const Value& v, size_t first, size_t count) {
    if (count == 0) return U1();
    if (count == 1) return Derived::fieldOf(layout, v, first);
    // Split like injection: three fields give f0 :*: (f1 :*: f2).
    size_t half = count / 2;
    return op_colon_star_colon(product(layout, v, first, half),
                               product(layout, v, first + half, count - half));
}

Value from(const Table& table, const Value& x) {
    // A null value is refused unless the type is a newtype.
    if (!x && !table.newtype) wrongShape(table, "from");
    const Value& v = force(x);
    if (table.newtype) return v;
    // The tag and then the pointer and word counts must match the declared constructor before its
    // fields are read.
    if (v->kind != rts::Kind::Con || v->tag >= table.constructors.size()) wrongShape(table, "from");
    const Layout& layout = table.constructors[v->tag];
    if (v->nptrs != layout.nrefs || v->nwords != layout.nwords) wrongShape(table, "from");
    return injection(v->tag, table.constructors.size(), product(layout, v, 0, layout.places.size()));
}

// The fields of the product r of `count` fields, appended in order.
void fields(const Table& table, const Value& r, size_t count, std::vector<Value>& out) {
    // A single field is kept as it is, unevaluated; only the U1 and :*: nodes around fields are
    // forced and checked.
    if (count == 1) {
        out.push_back(r);
        return;
    }
    if (count == 0) {
        expect(table, r, 0);
        return;
    }
    const Value& p = expect(table, r, 2);
    size_t half = count / 2;
    fields(table, rts::field(p, 0), half, out);
    fields(table, rts::field(p, 1), count - half, out);
}

Value to(const Table& table, const Value& r) {
    // The newtype case mirrors from: the representation is the value, only forced.
    if (table.newtype) return force(r);
    size_t first = 0, n = table.constructors.size();
    Value sum = r;
    while (n > 1) {  // down the sum to the constructor
        const Value& s = expect(table, sum, 1);
        size_t half = n / 2;
        // L1 keeps the first half, R1 the rest; for three constructors R1 (L1 x) gives first = 1,
        // n = 2, then first = 1, n = 1.
        if (s->tag == L1_tag) {
            n = half;
        } else {
            first += half;
            n -= half;
        }
        // The field is copied out before sum is overwritten, because s refers into the value sum
        // holds.
        Value next = rts::field(s, 0);
        sum = std::move(next);
    }
    const Layout& layout = table.constructors[first];
    std::vector<Value> values;
    fields(table, sum, layout.places.size(), values);
    // Field-less constructors answer the value built once in makeTable; others are rebuilt from
    // the collected fields.
    return layout.places.empty() ? table.nullary[first] : Derived::construct(layout, values);
}

std::shared_ptr<const Table> makeTable(const DataDecl& decl) {
    auto table = std::make_shared<Table>();
    table->name = decl.name;
    table->newtype = decl.newtype;
    for (size_t t = 0; t < decl.constructors.size(); ++t) {
        std::vector<Rep> reps;
        for (const FieldDecl& f : decl.constructors[t].fields) reps.push_back(f.rep);
        table->constructors.push_back(Derived::layoutOf(static_cast<uint8_t>(t), reps));
        // An empty Value stands in the slot of each constructor with fields, so nullary stays
        // indexed by tag.
        table->nullary.push_back(reps.empty() ? rts::con(static_cast<uint8_t>(t)) : Value());
    }
    return table;
}

// ---------------------------------------------------------------------------------------------
// Metadata

// An operation of a metadata record: the function that ignores the value of the representation
// type it is given and returns v.
Value constant(const Value& v, const Value&) { return v; }
Value constantOf(Value v) { return VUX::Record::with<&constant>(std::move(v)); }

DecidedStrictness decided(const DataDecl& decl, Rep rep) {
    // A newtype's field is always reported lazy; otherwise Boxed is lazy, Strict is strict and any
    // other representation is unpacked.
    if (decl.newtype) return DecidedStrictness::DecidedLazy;
    switch (rep) {
        case Rep::Boxed: return DecidedStrictness::DecidedLazy;
        case Rep::Strict: return DecidedStrictness::DecidedStrict;
        default: return DecidedStrictness::DecidedUnpack;
    }
}

Value fixityOf(const ConDecl& c) {
    // A negative infix precedence marks a prefix constructor; otherwise the associativity and the
    // precedence, boxed as an Int, form Infix.
    if (c.infix < 0) return Prefix();
    return Infix(tableValue(Associativity_closure_tbl, c.associativity), Types::I_hash(c.infix));
}

Value selectorRecord(const DataDecl& decl, const FieldDecl& f) {
    // A field without a name gets an empty selector name.
    return C_Selector(constantOf(List::fromBytes(f.name ? f.name : "")),
                      constantOf(tableValue(SourceUnpackedness_closure_tbl, f.unpackedness)),
                      constantOf(tableValue(SourceStrictness_closure_tbl, f.strictness)),
                      constantOf(tableValue(DecidedStrictness_closure_tbl, decided(decl, f.rep))));
}

Value constructorMetadata(const DataDecl& decl, const ConDecl& c) {
    // A constructor counts as a record when its first field has a name.
    bool record = !c.fields.empty() && c.fields.front().name != nullptr;
    Value con = C_Constructor(constantOf(List::fromBytes(c.name)), constantOf(fixityOf(c)),
                              constantOf(Types::fromBool(record)));
    std::vector<Value> selectors;
    for (const FieldDecl& f : c.fields) selectors.push_back(selectorRecord(decl, f));
    // The pair of the constructor record and the list of its selector records, one per field in
    // order.
    return Tuple::Tuple2(std::move(con), List::fromValues(selectors));
}

}  // namespace

Value deriveGeneric(DataDecl decl) {
    std::shared_ptr<const Table> table = makeTable(decl);
    // Each closure holds the shared_ptr, so the table lives as long as either function does.
    return C_Generic(rts::fun<1>([table](const Value& x) { return from(*table, x); }),
                     rts::fun<1>([table](const Value& r) { return to(*table, r); }));
}

Value deriveMetadata(const DataDecl& decl) {
    Value datatype =
        C_Datatype(constantOf(List::fromBytes(decl.name)), constantOf(List::fromBytes(decl.module)),
                   constantOf(List::fromBytes(decl.package)), constantOf(Types::fromBool(decl.newtype)));
    std::vector<Value> constructors;
    for (const ConDecl& c : decl.constructors) constructors.push_back(constructorMetadata(decl, c));
    // The pair of the datatype record and the list of per-constructor pairs, in declaration order.
    return Tuple::Tuple2(std::move(datatype), List::fromValues(constructors));
}

}  // namespace vux::VUX::Internal::Generics
