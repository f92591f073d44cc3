// Generic representations: a value of an algebraic type seen as a tree of a few fixed shapes, and
// the metadata of the type's declaration.
//
// The representation types and their values:
//   V1          no constructor, no value
//   U1          a constructor without fields: the static `U1`
//   K1 i c      one field: the field's value itself (K1 has no object of its own)
//   M1 i c f    the metadata of a data type (D1), a constructor (C1) or a selector (S1) around f:
//               no object of its own either, so the metadata comes with the type, not the value
//   f :+: g     `L1 x` (tag 0) or `R1 y` (tag 1)
//   f :*: g     `x :*: y` (tag 0, two fields)
// A type of n constructors is the balanced sum of them: the first n/2 go left, the rest right; the
// fields of a constructor are the balanced product of them in the same way. So the representation
// of the second of three constructors is `R1 (L1 ...)`, of a constructor of three fields
// `x :*: (y :*: z)`, and of a type of one constructor with one field (a newtype among them) the
// field itself.
//
// A type's generic instance and metadata are derived from one description of its declaration
// (`DataDecl`), like its text forms (Derived.h):
//     VUX_DERIVE_GENERIC(Shape, {"Shape", "Geometry", VUX_PACKAGE_ID, false,
//                                {{"Dot"}, {"Box", {Generics::unpacked(Derived::Rep::Int),
//                                Generics::lazy()}}}})
// defines `inst_Generic_Shape_closure` (the `Generic` record, built on first use), `inst_Generic_Shape()`
// and `meta_Shape()`, the metadata of the representation type as a value: the pair of the D1
// record (class `Datatype`) and the list, in declaration order, of pairs of a constructor's C1
// record (class `Constructor`) and the list of its fields' S1 records (class `Selector`). A header
// declares them with `VUX_DECLARE_GENERIC(Shape);`.
//
// `from x` evaluates x and gives its representation: lazy fields as stored (unevaluated), unboxed
// fields in their boxes. `to r` evaluates the sum and product constructors of r and builds the
// value, evaluating the fields that the declaration makes strict. For a newtype both give their
// argument, evaluated. A representation of the wrong shape for the type raises an error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VUX/Internal/Derived.h"
#include "VUX/Record.h"
#include "rts/rts.h"

namespace vux::VUX::Internal::Generics {

using rts::Value;

// ---------------------------------------------------------------------------------------------
// Values of the representation types

inline constexpr uint8_t U1_tag = 0;
inline constexpr uint8_t L1_tag = 0;
inline constexpr uint8_t R1_tag = 1;
inline constexpr uint8_t op_colon_star_colon_tag = 0;  // :*:

extern const rts::StaticNullary U1_closure;
inline Value U1() { return U1_closure.value(); }
inline Value L1(Value x) { return rts::con(L1_tag, std::move(x)); }
inline Value R1(Value x) { return rts::con(R1_tag, std::move(x)); }
inline Value op_colon_star_colon(Value x, Value y) {
    return rts::con(op_colon_star_colon_tag, std::move(x), std::move(y));
}
// K1 and M1 and their field selectors: the value itself.
inline Value K1(Value x) { return x; }
inline Value M1(Value x) { return x; }
inline Value unK1(Value x) { return x; }
inline Value unM1(Value x) { return x; }

// ---------------------------------------------------------------------------------------------
// Metadata types. Each C++ enumerator is the constructor's tag.

// data Associativity = LeftAssociative | RightAssociative | NotAssociative
enum class Associativity : uint8_t { LeftAssociative, RightAssociative, NotAssociative };
// data SourceUnpackedness = NoSourceUnpackedness | SourceNoUnpack | SourceUnpack
enum class SourceUnpackedness : uint8_t { NoSourceUnpackedness, SourceNoUnpack, SourceUnpack };
// data SourceStrictness = NoSourceStrictness | SourceLazy | SourceStrict
enum class SourceStrictness : uint8_t { NoSourceStrictness, SourceLazy, SourceStrict };
// data DecidedStrictness = DecidedLazy | DecidedStrict | DecidedUnpack
enum class DecidedStrictness : uint8_t { DecidedLazy, DecidedStrict, DecidedUnpack };

// The static constructors of these types, by tag.
extern rts::Object* const Associativity_closure_tbl[3];
extern rts::Object* const SourceUnpackedness_closure_tbl[3];
extern rts::Object* const SourceStrictness_closure_tbl[3];
extern rts::Object* const DecidedStrictness_closure_tbl[3];

// data Fixity = Prefix | Infix Associativity Int
inline constexpr uint8_t Prefix_tag = 0;
inline constexpr uint8_t Infix_tag = 1;
extern const rts::StaticNullary Prefix_closure;
inline Value Prefix() { return Prefix_closure.value(); }
Value Infix(Value associativity, Value precedence);

// ---------------------------------------------------------------------------------------------
// Classes. Every metadata operation takes a value of the representation type it describes and
// ignores it (the metadata belongs to the type).

VUX_CLASS(Generic, (), from, to);
VUX_CLASS(Datatype, (), datatypeName, moduleName, packageName, isNewtype);
VUX_CLASS(Constructor, (), conName, conFixity, conIsRecord);
VUX_CLASS(Selector, (), selName, selSourceUnpackedness, selSourceStrictness, selDecidedStrictness);

// ---------------------------------------------------------------------------------------------
// Descriptions of declarations

// A field as declared (`~`, `!`, the UNPACK pragmas) and as stored (`rep`: a reference, an
// evaluated reference or an unboxed word, which decides its decided strictness).
struct FieldDecl {
    const char* name = nullptr;  // the selector of a record field, null for a positional field
    Derived::Rep rep = Derived::Rep::Boxed;
    SourceStrictness strictness = SourceStrictness::NoSourceStrictness;
    SourceUnpackedness unpackedness = SourceUnpackedness::NoSourceUnpackedness;
};
// `T`: stored unevaluated.
inline FieldDecl lazy(const char* name = nullptr) { return {name}; }
// `!T`: stored evaluated.
inline FieldDecl strict(const char* name = nullptr) {
    return {name, Derived::Rep::Strict, SourceStrictness::SourceStrict};
}
// `{-# UNPACK #-} !T`: stored as an unboxed word of the given kind.
inline FieldDecl unpacked(Derived::Rep word, const char* name = nullptr) {
    return {name, word, SourceStrictness::SourceStrict, SourceUnpackedness::SourceUnpack};
}

struct ConDecl {
    std::string name;
    std::vector<FieldDecl> fields = {};
    int infix = -1;  // the precedence of a constructor declared infix, -1 for prefix
    Associativity associativity = Associativity::LeftAssociative;
};

struct DataDecl {
    std::string name, module, package;
    bool newtype = false;  // then one constructor of one lazy field, and no object of its own
    std::vector<ConDecl> constructors;
};

// The `Generic` record and the metadata (see above) of the described type.
Value deriveGeneric(DataDecl decl);
Value deriveMetadata(const DataDecl& decl);

}  // namespace vux::VUX::Internal::Generics

// Declares what VUX_DERIVE_GENERIC defines, in the current namespace.
#define VUX_DECLARE_GENERIC(T)                         \
    extern ::vux::rts::Constant inst_Generic_##T##_closure; \
    extern ::vux::rts::Constant meta_##T##_closure;         \
    ::vux::rts::Value inst_Generic_##T();                   \
    ::vux::rts::Value meta_##T()

// Defines `inst_Generic_T_closure`, `inst_Generic_T()`, `meta_T_closure` and `meta_T()` from the
// declaration of T (a `Generics::DataDecl` in braces), in the current namespace.
#define VUX_DERIVE_GENERIC(T, ...)                                                        \
    static ::vux::VUX::Internal::Generics::DataDecl T##_generic_decl() { return __VA_ARGS__; } \
    RTS_CONSTANT(inst_Generic_##T##_closure) {                                            \
        return ::vux::VUX::Internal::Generics::deriveGeneric(T##_generic_decl());              \
    }                                                                                     \
    RTS_CONSTANT(meta_##T##_closure) {                                                    \
        return ::vux::VUX::Internal::Generics::deriveMetadata(T##_generic_decl());             \
    }                                                                                     \
    ::vux::rts::Value inst_Generic_##T() { return inst_Generic_##T##_closure.value(); }        \
    ::vux::rts::Value meta_##T() { return meta_##T##_closure.value(); }
