// The module of the syntax-printer benchmarks: generated declarations cycling through record
// types with strictness marks and deriving clauses, signatures, functions with guards and where
// blocks, classes with defaults, instances with case, closed type families and do blocks with let
// statements and comprehensions; every lambda binds a name with a unique, so the renumbering map
// grows with the module. Also the flat document of a text, against which pprint is measured.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/TH/Syntax.h"
#include "VUX/Types.h"
#include "rts/rts.h"

using namespace vux;

namespace th_module {

namespace S = VUX::Internal::TH::Syntax;
namespace P = VUX::Boot::TH::Ppr;
namespace D = Text::PrettyPrint::Drovane;
using rts::Value;

struct Generator {
    int64_t i;
    Value name(const char* prefix) const { return S::mkName(prefix + std::to_string(i)); }
    Value num(int64_t k) const { return S::LitE(S::IntegerL(S::integer(k))); }
    static Value var(const char* s) { return S::VarE(S::mkName(s)); }
    static Value pv(const char* s) { return S::VarP(S::mkName(s)); }
    static Value ty(const char* s) { return S::ConT(S::mkName(s)); }
    static Value op(Value a, const char* o, Value b) { return S::UInfixE(a, var(o), b); }
    static Value field(Value n, Value strictness, Value t) {
        return S::triple(n, S::Bang(S::NoSourceUnpackedness(), strictness), t);
    }
    static Value arrow(Value a, Value b) { return S::AppT(S::AppT(S::ArrowT(), a), b); }
    static Value clause(std::initializer_list<Value> ps, Value body, Value decs = S::list({})) {
        return S::Clause(S::list(ps), body, decs);
    }

    // data Ti a = Ai {fi :: !Int, gi :: Maybe a} | Bi a deriving (Eq, Show)
    Value dataDec() const {
        Value a = S::VarT(S::mkName("a"));
        Value rec =
            S::RecC(name("A"), S::list({field(name("f"), S::SourceStrict(), ty("Int")),
                                        field(name("g"), S::NoSourceStrictness(), S::AppT(ty("Maybe"), a))}));
        Value plain =
            S::NormalC(name("B"), S::list({S::pair(S::Bang(S::NoSourceUnpackedness(), S::SourceLazy()), a)}));
        return S::DataD(S::list({}), name("T"), S::list({S::PlainTV(S::mkName("a"), S::BndrReq())}),
                        S::nothing(), S::list({rec, plain}),
                        S::list({S::DerivClause(S::nothing(), S::list({ty("Eq"), ty("Show")}))}));
    }
    Value signature() const { return S::SigD(name("f"), arrow(ty("Int"), ty("Int"))); }
    // fi x | x > i = x | otherwise = y where {y = x + i}
    Value guarded() const {
        Value body = S::GuardedB(S::list({S::pair(S::NormG(op(var("x"), ">", num(i))), var("x")),
                                          S::pair(S::NormG(var("otherwise")), var("y"))}));
        Value local = S::ValD(pv("y"), S::NormalB(op(var("x"), "+", num(i))), S::list({}));
        return S::FunD(name("f"), S::list({clause({pv("x")}, body, S::list({local}))}));
    }
    // class Ci a where {mi :: a -> Int; mi _ = i}
    Value classDec() const {
        Value a = S::VarT(S::mkName("a"));
        return S::ClassD(S::list({}), name("C"), S::list({S::PlainTV(S::mkName("a"), S::BndrReq())}),
                         S::list({}),
                         S::list({S::SigD(name("m"), arrow(a, ty("Int"))),
                                  S::FunD(name("m"), S::list({clause({S::WildP()}, S::NormalB(num(i)))}))}));
    }
    // instance Ci Int where mi = \x -> case x of {0 -> 1; _ -> x}
    Value instanceDec() const {
        Value x = S::mkNameU("x", 1000 + i);
        Value alts = S::list({S::Match(S::LitP(S::IntegerL(S::integer(0))), S::NormalB(num(1)), S::list({})),
                              S::Match(S::WildP(), S::NormalB(S::VarE(x)), S::list({}))});
        Value lambda = S::LamE(S::list({S::VarP(x)}), S::CaseE(S::VarE(x), alts));
        Value member = S::FunD(name("m"), S::list({clause({}, S::NormalB(lambda))}));
        return S::InstanceD(S::nothing(), S::list({}), S::AppT(S::ConT(name("C")), ty("Int")),
                            S::list({member}));
    }
    // type family Fi a where {Fi Int = Bool; Fi a = a}
    Value familyDec() const {
        Value a = S::VarT(S::mkName("a"));
        Value head = S::TypeFamilyHead(name("F"), S::list({S::PlainTV(S::mkName("a"), S::BndrReq())}),
                                       S::NoSig(), S::nothing());
        return S::ClosedTypeFamilyD(
            head, S::list({S::TySynEqn(S::nothing(), S::AppT(S::ConT(name("F")), ty("Int")), ty("Bool")),
                           S::TySynEqn(S::nothing(), S::AppT(S::ConT(name("F")), a), a)}));
    }
    // gi xs = do {let {n = length xs}; print [x | x <- xs, x > n]}
    Value doDec() const {
        Value comp = S::CompE(S::list(
            {S::BindS(pv("x"), var("xs")), S::NoBindS(op(var("x"), ">", var("n"))), S::NoBindS(var("x"))}));
        Value let =
            S::LetS(S::list({S::ValD(pv("n"), S::NormalB(S::AppE(var("length"), var("xs"))), S::list({}))}));
        Value body = S::DoE(S::nothing(), S::list({let, S::NoBindS(S::AppE(var("print"), comp))}));
        return S::FunD(name("g"), S::list({clause({pv("xs")}, S::NormalB(body))}));
    }
    Value declaration() const {
        switch (i % 7) {
            case 0: return dataDec();
            case 1: return signature();
            case 2: return guarded();
            case 3: return classDec();
            case 4: return instanceDec();
            case 5: return familyDec();
            default: return doDec();
        }
    }
};

inline Value generatedModule(int64_t count) {
    std::vector<Value> decs;
    for (int64_t i = 0; i < count; ++i) decs.push_back(Generator{i}.declaration());
    return VUX::Internal::List::fromValues(decs);
}

inline Value pprintModule(const Value& decs) { return P::pprint(P::inst_Ppr_List(P::inst_Ppr_Dec()), decs); }

// The flat document of a text: the vcat of its lines.
inline Value flatDocument(const std::string& text) {
    std::vector<Value> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(D::text(VUX::Internal::List::fromBytes(text.substr(start, end - start))));
    lines.push_back(D::text(VUX::Internal::List::fromBytes(text.substr(start))));
    return D::vcat(VUX::Internal::List::fromValues(lines));
}

// The length of a text, its cells let go as they are counted.
inline size_t length(Value text) {
    size_t n = 0;
    Value l = rts::force(text);
    text = Value();
    for (; l->tag == VUX::Types::Cons_tag; ++n) {
        Value next = rts::force(rts::field(l, 1));
        l = std::move(next);
    }
    return n;
}

}  // namespace th_module
