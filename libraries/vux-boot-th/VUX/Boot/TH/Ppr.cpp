// The printable class, pprint, names and fixity, and the printers of the small syntax types.
#include "VUX/Boot/TH/Ppr.h"

#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Boot/TH/PprShared.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/TH/Syntax.h"
#include "VUX/Internal/Unicode.h"
#include "VUX/Internal/Word.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

// Supplies the pretty-printing class for the syntax tree, the `pprint` entry point, and the
// printers for names, fixities and the small syntax types. It also defines the type-representation
// records for this module and its four types. A Ppr dictionary holds two members, a printer for
// one value and a printer for a list of them; `ppr` and `ppr_list` take the right member from a
// dictionary and apply it. `pprint` runs the dictionary's printer and renders the result to text.
// Each small printer forces its value, switches on the constructor tag, and either returns a
// shared keyword document or joins the documents of its fields with `<>` or `<+>`.
VUX_MODULE("VUX.Boot.TH.Ppr");

namespace vux::VUX::Boot::TH::Ppr {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Boot.TH.Ppr");
namespace {
// The kind Type -> Constraint. It is built at compile time and shared as the kind of both class
// records below.
constinit const rts::StaticCon<2> kindClass =
    VUX::Types::kindFun(VUX::Types::kindType, VUX::Types::kindConstraint);
}  // namespace
VUX_DEFINE_TYCON(tcPpr, trModule, "Ppr", 0, kindClass.object());
VUX_DEFINE_TYCON(tcPprFlag, trModule, "PprFlag", 0, kindClass.object());
VUX_DEFINE_TYCON(tcTypeArg, trModule, "TypeArg", 0, VUX::Types::kindType);
VUX_DEFINE_TYCON(tcForallVisFlag, trModule, "ForallVisFlag", 0, VUX::Types::kindType);

namespace S = VUX::Internal::TH::Syntax;
using namespace PprLib;
using VUX::Record::fn;
using VUX::Types::Nil;

using detail::applied;
using detail::each;
using rts::force_as;
using rts::force_tag;

namespace {
// Turns a list of names into a list of documents for `hsep` or `sep` to lay out.
Value names(const Value& ns) {
    return each(ns, [](const Value& n) { return pprName(n); });
}
// Puts a comma between the documents and lets `sep` choose one line or many.
Value commaSeparated(const Value& ms) { return sep(punctuate(comma(), ms)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// The class

Value ppr(const Value& dPpr, const Value& x) { return rts::apply(ppr(dPpr), x); }
// Takes the list printer out of the dictionary and applies it to the whole list, not to each
// element.
Value ppr_list(const Value& dPpr, const Value& xs) { return rts::apply(ppr_list(dPpr), xs); }

// The fallback list printer prints each element with the dictionary's `ppr` and stacks the results
// with `vcatMap`.
Value default_ppr_list(const Value& dPpr, const Value& xs) {
    VUX_FUNCTION;
    return vcatMap(rts::fun<1>([dPpr](const Value& x) { return ppr(dPpr, x); }), xs);
}

namespace {
// For a list of lists, each inner list goes to the element type's list printer, and the results
// are stacked vertically.
Value pprListOfList(const Value& dPpr, const Value& xss) {
    return vcat(each(xss, [&](const Value& xs) { return ppr_list(dPpr, xs); }));
}
// The `ppr` of a list hands the list to the element dictionary's `ppr_list`. This lets a type with
// its own list printer control how its lists look.
Value pprListWith(const Value& dPpr, const Value& xs) { return ppr_list(dPpr, xs); }
}  // namespace
// Builds the list dictionary with both members closed over the element dictionary. In the
// syntax-module example, `pprint(inst_Ppr_List(inst_Ppr_Dec()), decs)` ends up calling the Dec
// dictionary's `ppr_list` on all the declarations.
Value inst_Ppr_List(const Value& dPpr) {
    VUX_FUNCTION;
    return C_Ppr(VUX::Record::with<&pprListWith>(dPpr), VUX::Record::with<&pprListOfList>(dPpr));
}

// The PprFlag dictionary is applied directly to the binder, as a function.
Value pprTyVarBndr(const Value& dPprFlag, const Value& binder) { return rts::apply(dPprFlag, binder); }
namespace {
Value pprBinders(const Value& dPprFlag, const Value& binders) {
    return vcat(each(binders, [&](const Value& b) { return pprTyVarBndr(dPprFlag, b); }));
}
}  // namespace
// The flag dictionary itself serves as the `ppr` member. The list member stacks binders one per
// line.
Value inst_Ppr_TyVarBndr(const Value& dPprFlag) {
    VUX_FUNCTION;
    return C_Ppr(dPprFlag, VUX::Record::with<&pprBinders>(dPprFlag));
}

// ---------------------------------------------------------------------------------------------
// Entry points

Value parensIf(bool flag, const Value& m) { return flag ? parens(m) : m; }
// Forces the boxed Bool and passes it to the plain-bool overload.
Value parensIf(const Value& flag, const Value& m) {
    VUX_FUNCTION;
    return parensIf(VUX::Types::isTrue(rts::force(flag)), m);
}
// Converts the PprLib document into a Drovane document before rendering it to text.
Value pprint(const Value& dPpr, const Value& x) {
    VUX_FUNCTION;
    return renderDoc(to_Drovane_Doc(ppr(dPpr, x)));
}

// ---------------------------------------------------------------------------------------------
// Keywords: constant computations of one text chunk (or one character), built on first use.

namespace {
VUX_PPR_KEYWORD(kwInfixl, "infixl")
VUX_PPR_KEYWORD(kwInfixr, "infixr")
VUX_PPR_KEYWORD(kwInfix, "infix")
VUX_PPR_KEYWORD(kwType, "type")
VUX_PPR_KEYWORD(kwData, "data")
VUX_PPR_KEYWORD(kwFunDepArrow, "->")
VUX_PPR_KEYWORD(kwInjectivityArrow, "->")
VUX_PPR_KEYWORD(kwNoInline, "NOINLINE")
VUX_PPR_KEYWORD(kwInline, "INLINE")
VUX_PPR_KEYWORD(kwInlinable, "INLINABLE")
VUX_PPR_KEYWORD(kwConLike, "CONLIKE")
VUX_PPR_CHARACTER(kwTilde, '~')
VUX_PPR_CHARACTER(kwBang, '!')
VUX_PPR_KEYWORD(kwLeftArrow, "<-")
VUX_PPR_KEYWORD(kwEquals, "=")
VUX_PPR_KEYWORD(kwNoUnpack, "{-# NOUNPACK #-}")
VUX_PPR_KEYWORD(kwUnpack, "{-# UNPACK #-}")
VUX_PPR_KEYWORD(kwUnpackStrict, "{-# UNPACK #-} !")
VUX_PPR_KEYWORD(kwNominal, "nominal")
VUX_PPR_KEYWORD(kwRepresentational, "representational")
VUX_PPR_KEYWORD(kwPhantom, "phantom")
VUX_PPR_KEYWORD(kwInferRole, "_")
VUX_PPR_KEYWORD(kwModule, "Module")
VUX_PPR_KEYWORD(kwDash, "-")
VUX_PPR_KEYWORD(kwOverlappable, "{-# OVERLAPPABLE #-}")
VUX_PPR_KEYWORD(kwOverlapping, "{-# OVERLAPPING #-}")
VUX_PPR_KEYWORD(kwOverlaps, "{-# OVERLAPS #-}")
VUX_PPR_KEYWORD(kwIncoherent, "{-# INCOHERENT #-}")
}  // namespace
// `bar` is outside the anonymous namespace, so unlike the keywords around it, it has external
// linkage.
VUX_PPR_CHARACTER(bar, '|')
namespace {
// The hash pieces carry their inner spaces, so `hashParens(m)` gives "(# m #)".
VUX_PPR_KEYWORD(kwQuoteOpen, "'(")
VUX_PPR_KEYWORD(kwQuoteClose, ")")
VUX_PPR_KEYWORD(kwHashOpen, "(# ")
VUX_PPR_KEYWORD(kwHashClose, " #)")
VUX_PPR_CHARACTER(kwAt, '@')
}  // namespace

// ---------------------------------------------------------------------------------------------
// Brackets, separators and list printers

Value sepWith(const Value& separator, const Value& printer, const Value& xs) {
    // Applies `printer` to each element, places `separator` between the results, and lays them out
    // with `sep`.
    VUX_FUNCTION;
    return sep(punctuate(separator, each(xs, [&](const Value& x) { return rts::apply(printer, x); })));
}
namespace {
// A static function closure around `detail::applied`, so that `commaSepApplied` can pass it as a
// printer value.
constinit const rts::StaticFun pprApplied_closure{rts::static_fun_info<&applied>};
}  // namespace
// The element printer is the `ppr` selected from the dictionary.
Value commaSep(const Value& dPpr, const Value& xs) { return sepWith(comma(), ppr(dPpr), xs); }
Value commaSepWith(const Value& printer, const Value& xs) { return sepWith(comma(), printer, xs); }
Value commaSepApplied(const Value& names) { return sepWith(comma(), pprApplied_closure.value(), names); }
Value semiSep(const Value& dPpr, const Value& xs) { return sepWith(semi(), ppr(dPpr), xs); }
Value semiSepWith(const Value& printer, const Value& xs) { return sepWith(semi(), printer, xs); }

// Uses `<>`, so no spaces appear: "'(" m ")".
Value quoteParens(const Value& m) { return op_lt_gt(op_lt_gt(kwQuoteOpen(), m), kwQuoteClose()); }
Value hashParens(const Value& m) { return op_lt_gt(op_lt_gt(kwHashOpen(), m), kwHashClose()); }

// `alt` counts from 1 and gives the number of bars before the value; `arity - alt` gives the bars
// after it. For example, alt 2 of arity 3 gives one bar on each side, "(# |m| #)", and alt 1 gives
// no bars before.
Value unboxedSumBars(const Value& m, const Value& alt, const Value& arity) {
    VUX_FUNCTION;
    int64_t a = VUX::Types::intOf(rts::force(alt));
    int64_t n = VUX::Types::intOf(rts::force(arity));
    Value before = hsep(detail::copies(a - 1, bar()));
    Value after = hsep(detail::copies(n - a, bar()));
    return hashParens(op_lt_gt(op_lt_gt(before, m), after));
}

// A required binder prints as it is; any other visibility gets '@' attached with no space, as in
// "@k".
Value pprBndrVis(const Value& vis, const Value& m) {
    VUX_FUNCTION;
    return force_tag(S::BndrVis_type, vis) == S::BndrReq_tag ? m : op_lt_gt(kwAt(), m);
}

namespace {
Value lowerCase(const Value& s) {
    return each(s, [](const Value& c) { return VUX::Internal::Unicode::toSimpleLowerCase(c); });
}
}  // namespace
// The `show` runs, and is lower-cased, only when the text is actually needed.
Value showtextl(const Value& dShow, const Value& x) {
    VUX_FUNCTION;
    return text(rts::delay([dShow, x] { return lowerCase(VUX::Internal::Show::show(dShow, x)); }));
}

// The lower-cased `show` of each calling convention and safety, one shared document each.
#define VUX_PPR_SHOWN(name, T, C)                                               \
    RTS_CONSTANT(name##_closure) {                                              \
        VUX_CAF(#name);                                                         \
        return document(::vux::Text::PrettyPrint::Drovane::text(                     \
            lowerCase(::vux::VUX::Internal::Show::show(S::inst_Show_##T(), S::C())))); \
    }
namespace {
// Each constant is the lower-cased `show` of one constructor, built once. This is how CCall and
// Unsafe print as "ccall unsafe" in a foreign import.
VUX_PPR_SHOWN(kwCCall, Callconv, CCall)
VUX_PPR_SHOWN(kwStdCall, Callconv, StdCall)
VUX_PPR_SHOWN(kwCApi, Callconv, CApi)
VUX_PPR_SHOWN(kwPrim, Callconv, Prim)
VUX_PPR_SHOWN(kwJavaScript, Callconv, JavaScript)
VUX_PPR_SHOWN(kwUnsafe, Safety, Unsafe)
VUX_PPR_SHOWN(kwSafe, Safety, Safe)
VUX_PPR_SHOWN(kwInterruptible, Safety, Interruptible)
}  // namespace
#undef VUX_PPR_SHOWN
// The constructor tag is used directly as the array index, so the order of this array must follow
// the constructor tags of Callconv.
Value pprCallconv(const Value& cc) {
    VUX_FUNCTION;
    static const rts::Constant* const shown[] = {&kwCCall_closure, &kwStdCall_closure, &kwCApi_closure,
                                                 &kwPrim_closure, &kwJavaScript_closure};
    return shown[force_tag(S::Callconv_type, cc)]->get();
}
// Indexed by tag in the same way, so the order must follow the constructor tags of Safety.
Value pprSafety(const Value& safety) {
    VUX_FUNCTION;
    static const rts::Constant* const shown[] = {&kwUnsafe_closure, &kwSafe_closure,
                                                 &kwInterruptible_closure};
    return shown[force_tag(S::Safety_type, safety)]->get();
}

// Converts lazily. The spine and each element are delayed until used, and the empty list gives
// Nil. Each byte's value becomes a code point directly, with no UTF-8 decoding, so bytes 0xC3 0xA9
// become two characters.
Value bytesToString(const Value& bytes) {
    return rts::delay([bytes]() -> Value {
        const Value& l = VUX::Types::forceList(bytes);
        if (l->tag != VUX::Types::Cons_tag) return VUX::Types::Nil();
        Value byte = rts::field(l, 0), rest = rts::field(l, 1);
        return VUX::Types::Cons(
            rts::delay([byte] {
                return VUX::Types::C_hash(uint32_t(VUX::Internal::Word::wordNOf(rts::force(byte))));
            }),
            bytesToString(rest));
    });
}

// ForallVisFlag: two constructors without fields, their text forms derived.
namespace {
// One static closure for each constructor without fields. Each accessor returns the same shared
// value on every call.
constinit const rts::StaticNullary ForallVis_closure{ForallVis_tag};
constinit const rts::StaticNullary ForallInvis_closure{ForallInvis_tag};
}  // namespace
Value ForallVis() { return ForallVis_closure.value(); }
Value ForallInvis() { return ForallInvis_closure.value(); }
VUX_DERIVE_TEXT_FORMS(ForallVisFlag, {"ForallVis"}, {"ForallInvis"})

// ---------------------------------------------------------------------------------------------
// Names and fixity

bool isSymOcc(const Value& name) {
    VUX_FUNCTION;
    const Value& occ = S::nameOcc(name);
    // An empty occurrence name counts as symbolic; otherwise only its first character decides.
    if (occ->tag == VUX::Types::Nil_tag) return true;
    return S::isVarSymChar(VUX::Types::charOf(rts::force(rts::field(occ, 0))));
}

// Names that are empty or start with ':' or a symbol character are wrapped in parentheses so they
// can stand in prefix position, as in "(+)" or "(:|)". This test differs from `isSymOcc`, which
// uses `isVarSymChar`.
Value pprPrefixOcc(const Value& name) {
    VUX_FUNCTION;
    const Value& occ = S::nameOcc(name);
    bool operatorName = occ->tag == VUX::Types::Nil_tag;
    if (!operatorName) {
        uint32_t first = VUX::Types::charOf(rts::force(rts::field(occ, 0)));
        operatorName = first == ':' || S::okSymChar(first);
    }
    Value alone = pprName_prime(S::Alone(), name);
    return operatorName ? parens(alone) : alone;
}

// Any specifier other than type or data prints as the empty document.
Value pprNamespaceSpecifier(const Value& ns) {
    VUX_FUNCTION;
    switch (force_tag(S::NamespaceSpecifier_type, ns)) {
        case S::TypeNamespaceSpecifier_tag: return kwType();
        case S::DataNamespaceSpecifier_tag: return kwData();
        default: return empty();
    }
}

Value pprFixity(const Value& name, const Value& fixity, const Value& ns) {
    VUX_FUNCTION;
    const Value& f = force_as(S::Fixity_type, fixity);
    const Value& precedence = rts::force(rts::field(f, 0));
    const Value& direction = force_as(S::FixityDirection_type, rts::field(f, 1));
    // The default fixity, infixl 9, prints nothing.
    if (VUX::Types::intOf(precedence) == 9 && direction->tag == S::InfixL_tag) return empty();
    Value keyword = direction->tag == S::InfixL_tag   ? kwInfixl()
                    : direction->tag == S::InfixR_tag ? kwInfixr()
                                                      : kwInfix();
    // Precedence 5 with InfixR and no specifier gives "infixr 5", then the name in its infix form.
    return op_lt_plus_gt(op_lt_plus_gt(op_lt_plus_gt(keyword, int_(precedence)), pprNamespaceSpecifier(ns)),
                         pprName_prime(S::Infix(), name));
}

// ---------------------------------------------------------------------------------------------
// The small syntax types

Value pprTyLit(const Value& lit) {
    VUX_FUNCTION;
    // Number literals print as integers and string literals print quoted. Any other form is
    // printed as a character literal, built lazily.
    const Value& v = S::forceAs<S::TyLit_forms>(lit);
    const Value& x = rts::field(v, 0);
    switch (v->tag) {
        case S::NumTyLit_tag: return integer(x);
        case S::StrTyLit_tag: return detail::quotedString(x);
        default:
            return text(rts::delay([x] {
                return VUX::Internal::Show::showCharLiteral(VUX::Types::charOf(rts::force(x)), Nil());
            }));
    }
}

// Every tag other than the first three prints as INCOHERENT.
Value ppr_overlap(const Value& overlap) {
    VUX_FUNCTION;
    switch (force_tag(S::Overlap_type, overlap)) {
        case S::Overlappable_tag: return kwOverlappable();
        case S::Overlapping_tag: return kwOverlapping();
        case S::Overlaps_tag: return kwOverlaps();
        default: return kwIncoherent();
    }
}

namespace {
// A plain-function wrapper so that `pprName` can be given to the instance macro.
Value pprNameAlone(const Value& n) { return pprName(n); }

// Prints as the left names, an arrow, then the right names, e.g. "a b -> c".
Value pprFunDep(const Value& fd) {
    VUX_SCC("ppr_FunDep");
    const Value& d = force_as(S::FunDep_type, fd);
    return op_lt_plus_gt(op_lt_plus_gt(hsep(names(rts::field(d, 0))), kwFunDepArrow()),
                         hsep(names(rts::field(d, 1))));
}
// An empty list prints nothing; otherwise the result looks like "| a -> b, c -> d".
Value pprFunDeps(const Value& fds) {
    VUX_SCC("ppr_list_FunDep");
    if (VUX::Types::forceList(fds)->tag == VUX::Types::Nil_tag) return empty();
    return op_lt_plus_gt(bar(), commaSeparated(each(fds, [](const Value& fd) { return pprFunDep(fd); })));
}

// Prefix arguments are laid out by `sep`, infix arguments print as two names side by side, and
// record fields print in braces separated by commas.
Value pprPatSynArgs(const Value& args) {
    VUX_SCC("ppr_PatSynArgs");
    const Value& a = S::forceAs<S::PatSynArgs_forms>(args);
    switch (a->tag) {
        case S::PrefixPatSyn_tag: return sep(names(rts::field(a, 0)));
        case S::InfixPatSyn_tag:
            return op_lt_plus_gt(pprName_prime(S::Alone(), rts::field(a, 0)),
                                 pprName_prime(S::Alone(), rts::field(a, 1)));
        default:
            return braces(commaSeparated(each(rts::field(a, 0), [](const Value& f) { return applied(f); })));
    }
}

// Prints as "| r -> a b".
Value pprInjectivityAnn(const Value& ann) {
    VUX_SCC("ppr_InjectivityAnn");
    const Value& a = force_as(S::InjectivityAnn_type, ann);
    return op_lt_plus_gt(op_lt_plus_gt(op_lt_plus_gt(bar(), pprName(rts::field(a, 0))), kwInjectivityArrow()),
                         hsep(names(rts::field(a, 1))));
}

// The two text fields are joined with one space.
Value pprModule(const Value& m) {
    VUX_SCC("ppr_Module");
    const Value& v = force_as(S::Module_type, m);
    return op_lt_plus_gt(text(rts::field(v, 0)), text(rts::field(v, 1)));
}
Value pprModuleInfo(const Value& info) {
    VUX_SCC("ppr_ModuleInfo");
    return op_lt_plus_gt(kwModule(),
                         vcat(each(rts::field(force_as(S::ModuleInfo_type, info), 0),
                                   [](const Value& m) { return pprModule(m); })));
}

// "(line,column)"
Value position(const Value& p) {
    const Value& lc = force_as(VUX::Tuple::Tuple2_type, p);
    return parens(op_lt_gt(op_lt_gt(int_(rts::field(lc, 0)), comma()), int_(rts::field(lc, 1))));
}
// The first field of the location is not printed. The output is joined with no spaces, as in
// "p:M:(3,1)-(3,20)".
Value pprLoc(const Value& loc) {
    VUX_SCC("ppr_Loc");
    const Value& l = force_as(S::Loc_type, loc);
    return hcat(S::list({text(rts::field(l, 1)), colon(), text(rts::field(l, 2)), colon(),
                         position(rts::field(l, 3)), kwDash(), position(rts::field(l, 4))}));
}

// Any tag other than NoInline and Inline prints as INLINABLE.
Value pprInline(const Value& i) {
    VUX_SCC("ppr_Inline");
    switch (force_tag(S::Inline_type, i)) {
        case S::NoInline_tag: return kwNoInline();
        case S::Inline_tag: return kwInline();
        default: return kwInlinable();
    }
}
// Only ConLike prints; every other match prints as the empty document.
Value pprRuleMatch(const Value& m) {
    VUX_SCC("ppr_RuleMatch");
    return force_tag(S::RuleMatch_type, m) == S::ConLike_tag ? kwConLike() : empty();
}
// AllPhases prints nothing, FromPhase 2 prints "[2]", and the remaining form prints "[~2]".
Value pprPhases(const Value& p) {
    VUX_SCC("ppr_Phases");
    const Value& v = S::forceAs<S::Phases_forms>(p);
    switch (v->tag) {
        case S::AllPhases_tag: return empty();
        case S::FromPhase_tag: return brackets(int_(rts::field(v, 0)));
        default: return brackets(op_lt_gt(kwTilde(), int_(rts::field(v, 0))));
    }
}
// ImplBidir prints "="; any other direction prints "<-".
Value pprPatSynDir(const Value& d) {
    VUX_SCC("ppr_PatSynDir");
    return force_tag(S::PatSynDir_type, d) == S::ImplBidir_tag ? kwEquals() : kwLeftArrow();
}
Value pprSourceUnpackedness(const Value& u) {
    VUX_SCC("ppr_SourceUnpackedness");
    switch (force_tag(S::SourceUnpackedness_type, u)) {
        case S::NoSourceUnpackedness_tag: return empty();
        case S::SourceNoUnpack_tag: return kwNoUnpack();
        default: return kwUnpack();
    }
}
Value pprSourceStrictness(const Value& s) {
    VUX_SCC("ppr_SourceStrictness");
    switch (force_tag(S::SourceStrictness_type, s)) {
        case S::NoSourceStrictness_tag: return empty();
        case S::SourceLazy_tag: return kwTilde();
        default: return kwBang();
    }
}
Value pprDecidedStrictness(const Value& s) {
    VUX_SCC("ppr_DecidedStrictness");
    switch (force_tag(S::DecidedStrictness_type, s)) {
        case S::DecidedLazy_tag: return empty();
        case S::DecidedStrict_tag: return kwBang();
        default: return kwUnpackStrict();
    }
}
// An empty part leaves no extra space. For example, (SourceUnpack, SourceStrict) gives "{-# UNPACK
// #-} !", and (none, SourceLazy) gives "~".
Value pprBang(const Value& b) {
    VUX_SCC("ppr_Bang");
    const Value& v = force_as(S::Bang_type, b);
    return op_lt_plus_gt(pprSourceUnpackedness(rts::field(v, 0)), pprSourceStrictness(rts::field(v, 1)));
}
// Any role other than the three named ones prints as "_".
Value pprRole(const Value& r) {
    VUX_SCC("ppr_Role");
    switch (force_tag(S::Role_type, r)) {
        case S::NominalR_tag: return kwNominal();
        case S::RepresentationalR_tag: return kwRepresentational();
        case S::PhantomR_tag: return kwPhantom();
        default: return kwInferRole();
    }
}
}  // namespace

// Each line registers a Ppr instance for one syntax type, using the printer named with it.
VUX_PPR_INSTANCE(Name, pprNameAlone)
VUX_PPR_INSTANCE(TyLit, pprTyLit)
VUX_PPR_INSTANCE(PatSynArgs, pprPatSynArgs)
VUX_PPR_INSTANCE(InjectivityAnn, pprInjectivityAnn)
VUX_PPR_INSTANCE(Module, pprModule)
VUX_PPR_INSTANCE(ModuleInfo, pprModuleInfo)
VUX_PPR_INSTANCE(Loc, pprLoc)
VUX_PPR_INSTANCE(Inline, pprInline)
VUX_PPR_INSTANCE(RuleMatch, pprRuleMatch)
VUX_PPR_INSTANCE(Phases, pprPhases)
VUX_PPR_INSTANCE(PatSynDir, pprPatSynDir)
VUX_PPR_INSTANCE(Bang, pprBang)
VUX_PPR_INSTANCE(SourceUnpackedness, pprSourceUnpackedness)
VUX_PPR_INSTANCE(SourceStrictness, pprSourceStrictness)
VUX_PPR_INSTANCE(DecidedStrictness, pprDecidedStrictness)
VUX_PPR_INSTANCE(Role, pprRole)
constinit const VUX::Record::Static<C_Ppr_class> inst_Ppr_FunDep_closure{fn<&pprFunDep>, fn<&pprFunDeps>};

}  // namespace vux::VUX::Boot::TH::Ppr
