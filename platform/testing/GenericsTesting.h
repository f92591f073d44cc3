// Helpers for tests of generic representations: an expected representation to compare with the
// result of `from`, the constructor that `to` builds compared with the original, and the metadata
// of a representation type read back as plain C++ data.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Testing.h"
#include "VUX/Internal/Generics.h"

namespace vux::testing::generics {

namespace G = VUX::Internal::Generics;
using rts::Value;

inline Value from(const Value& dGeneric, const Value& x) { return VUX::Record::call(G::from(dGeneric), x); }
inline Value to(const Value& dGeneric, const Value& r) { return VUX::Record::call(G::to(dGeneric), r); }

// An expected representation: L1, R1, :*: and U1 around leaves.
struct Rep {
    enum Kind { Left, Right, Product, Unit, Leaf } kind;
    std::vector<Rep> parts;
    std::function<bool(const Value&)> leaf;
    std::string label;
};
inline Rep L(Rep r) { return {Rep::Left, {std::move(r)}, {}, "L1"}; }
inline Rep R(Rep r) { return {Rep::Right, {std::move(r)}, {}, "R1"}; }
inline Rep P(Rep a, Rep b) { return {Rep::Product, {std::move(a), std::move(b)}, {}, ":*:"}; }
inline Rep U() { return {Rep::Unit, {}, {}, "U1"}; }
// A field stored as given: this very object, not evaluated by the comparison.
inline Rep same(const Value& v) {
    return {Rep::Leaf, {}, [v](const Value& x) { return rts::same(x, v); }, "a given object"};
}
// An unboxed field: a box of this word.
inline Rep word(uint64_t w) {
    return {Rep::Leaf,
            {},
            [w](const Value& x) {
                const Value& b = rts::force(x);
                return b->nptrs == 0 && b->nwords == 1 && rts::word(b, 0) == w;
            },
            "a box of " + std::to_string(w)};
}

// Whether r is the expected representation; the failure names the first place where it is not.
inline ::testing::AssertionResult matches(const Rep& expected, const Value& r, const std::string& at = "") {
    if (expected.kind == Rep::Leaf) {
        if (expected.leaf(r)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at '" << at << "': not " << expected.label;
    }
    const Value& v = rts::force(r);
    const uint8_t tag = expected.kind == Rep::Right ? G::R1_tag : 0;
    if (v->kind != rts::Kind::Con || v->tag != tag || v->nptrs != expected.parts.size() || v->nwords != 0)
        return ::testing::AssertionFailure() << "at '" << at << "': not " << expected.label;
    for (size_t i = 0; i < expected.parts.size(); ++i) {
        auto sub =
            matches(expected.parts[i], rts::field(v, i), at + expected.label + std::to_string(i) + " ");
        if (!sub) return sub;
    }
    return ::testing::AssertionSuccess();
}

// Whether y is a constructor object like x: same tag, the same objects as references, the same
// words.
inline ::testing::AssertionResult sameConstructor(const Value& x, const Value& y) {
    const Value& a = rts::force(x);
    const Value& b = rts::force(y);
    if (a->tag != b->tag || a->nptrs != b->nptrs || a->nwords != b->nwords)
        return ::testing::AssertionFailure() << "constructor " << int(b->tag) << " for " << int(a->tag);
    for (size_t i = 0; i < a->nptrs; ++i)
        if (!rts::same(rts::field(a, i), rts::field(b, i)))
            return ::testing::AssertionFailure() << "reference " << i << " differs";
    for (size_t i = 0; i < a->nwords; ++i)
        if (rts::word(a, i) != rts::word(b, i))
            return ::testing::AssertionFailure() << "word " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Metadata read back from `meta_T()`.
struct Selector {
    std::string name;
    G::SourceUnpackedness unpackedness;
    G::SourceStrictness strictness;
    G::DecidedStrictness decided;
};
struct Constructor {
    std::string name;
    std::string fixity;  // "Prefix", or "Infix" with the associativity's tag and the precedence
    bool record;
    std::vector<Selector> selectors;
};
struct Datatype {
    std::string name, module, package;
    bool newtype;
    std::vector<Constructor> constructors;
};

namespace detail {
// An operation of a metadata record, applied to a stand-in for the representation value.
inline Value ask(const Value& op) { return VUX::Record::call(op, G::U1()); }
inline std::string text(const Value& op) { return to_string(ask(op)); }
inline bool flag(const Value& op) { return VUX::Types::isTrue(ask(op)); }
template <class E>
E tagOf(const Value& op) {
    return static_cast<E>(ask(op)->tag);
}
inline std::string fixity(const Value& op) {
    Value f = ask(op);
    if (f->tag == G::Prefix_tag) return "Prefix";
    return "Infix " + std::to_string(rts::force(rts::field(f, 0))->tag) + " " +
           std::to_string(rts::int_word(rts::force(rts::field(f, 1)), 0));
}
}  // namespace detail

inline Datatype metadata(const Value& meta) {
    const Value& m = rts::force(meta);
    Value d = rts::field(m, 0);
    Datatype out{detail::text(G::datatypeName(d)),
                 detail::text(G::moduleName(d)),
                 detail::text(G::packageName(d)),
                 detail::flag(G::isNewtype(d)),
                 {}};
    for (const Value& cm : items(rts::field(m, 1))) {
        const Value& pair = rts::force(cm);
        Value c = rts::field(pair, 0);
        Constructor con{detail::text(G::conName(c)),
                        detail::fixity(G::conFixity(c)),
                        detail::flag(G::conIsRecord(c)),
                        {}};
        for (const Value& s : items(rts::field(pair, 1)))
            con.selectors.push_back({detail::text(G::selName(s)),
                                     detail::tagOf<G::SourceUnpackedness>(G::selSourceUnpackedness(s)),
                                     detail::tagOf<G::SourceStrictness>(G::selSourceStrictness(s)),
                                     detail::tagOf<G::DecidedStrictness>(G::selDecidedStrictness(s))});
        out.constructors.push_back(std::move(con));
    }
    return out;
}

// The constructor names of a datatype, in order.
inline std::vector<std::string> constructorNames(const Datatype& d) {
    std::vector<std::string> names;
    for (const Constructor& c : d.constructors) names.push_back(c.name);
    return names;
}
// The selector names of a constructor, in order.
inline std::vector<std::string> selectorNames(const Constructor& c) {
    std::vector<std::string> names;
    for (const Selector& s : c.selectors) names.push_back(s.name);
    return names;
}

}  // namespace vux::testing::generics
