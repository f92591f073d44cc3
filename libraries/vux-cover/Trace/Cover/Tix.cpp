/*
 * Gives Tix and TixModule their equality, text forms, generic descriptions, deep evaluation and
 * their file. Equality compares a module field by field: the name through the String instance, the
 * hash by its 32-bit word, the tick count as an Int and the counts through the Integer-list
 * instance. Tix equality lifts this over the module list. rnf walks every field, and writeTix and
 * readTix wrap Util's UTF-8 file helpers. Reading is split so that only file errors are caught
 * while parse errors surface later.
 */
#include "Trace/Cover/Tix.h"

#include "System/FilePath/Posix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Num.h"
#include "VUX/Internal/Read.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/Stack.h"
#include "VUX/Num/Integer.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"
#include "rts/Profiling.h"

VUX_MODULE("Trace.Cover.Tix");

namespace vux::Trace::Cover::Tix {

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "Trace.Cover.Tix");
VUX_DEFINE_TYCON(tcTix, trModule, "Tix", 0, VUX::Types::kindType);
VUX_DEFINE_TYCON(tcTixModule, trModule, "TixModule", 0, VUX::Types::kindType);

namespace Derived = VUX::Internal::Derived;

// Each accessor forces the record and checks its type, then hands back the field unevaluated.
Value tixModuleName(const Value& m) { return rts::field(rts::force_as(TixModule_type, m), 0); }
Value tixModuleHash(const Value& m) { return rts::field(rts::force_as(TixModule_type, m), 1); }
Value tixModuleTixs(const Value& m) { return rts::field(rts::force_as(TixModule_type, m), 3); }

// ---------------------------------------------------------------------------------------------
// Equality

namespace {
// Applies an Eq dictionary's (==) method and forces the resulting Bool.
bool equalBy(const Value& dEq, const Value& x, const Value& y) {
    return VUX::Types::isTrue(rts::force(rts::apply(VUX::Classes::op_eq_eq(dEq), x, y)));
}

bool equalModules(const Value& x, const Value& y) {
    // Built on the first call and kept in a heap cell that is never destroyed, so it stays valid
    // through program exit.
    static const Value& countsEq =
        *new Value(VUX::Classes::inst_Eq_List(VUX::Internal::Num::inst_Eq_Integer()));
    const Value& a = rts::force_as(TixModule_type, x);
    const Value& b = rts::force_as(TixModule_type, y);
    // The && chain stops at the first differing field, so modules with different names never force
    // their hashes or counts.
    return equalBy(VUX::Classes::inst_Eq_List_Char(), rts::field(a, 0), rts::field(b, 0)) &&
           Util::hashWord(rts::field(a, 1)) == Util::hashWord(rts::field(b, 1)) &&
           VUX::Types::intOf(rts::force(rts::field(a, 2))) ==
               VUX::Types::intOf(rts::force(rts::field(b, 2))) &&
           equalBy(countsEq, rts::field(a, 3), rts::field(b, 3));
}

bool equalTix(const Value& x, const Value& y) {
    // List equality over inst_Eq_TixModule, which reaches equalModules for each pair of modules.
    static const Value& modulesEq = *new Value(VUX::Classes::inst_Eq_List(inst_Eq_TixModule()));
    const Value& a = rts::force_as(Tix_type, x);
    return equalBy(modulesEq, rts::field(a, 0), rts::field(rts::force_as(Tix_type, y), 0));
}

// Wraps a C++ predicate as the (==) and (/=) methods; (/=) is always the negation of the same
// predicate.
template <bool (*Equal)(const Value&, const Value&)>
struct EqOps {
    static Value eq(const Value& x, const Value& y) { return VUX::Types::fromBool(Equal(x, y)); }
    static Value ne(const Value& x, const Value& y) { return VUX::Types::fromBool(!Equal(x, y)); }
};
}  // namespace

using VUX::Record::fn;
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_TixModule_closure{
    fn<&EqOps<&equalModules>::eq>, fn<&EqOps<&equalModules>::ne>};
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_Tix_closure{fn<&EqOps<&equalTix>::eq>,
                                                                                  fn<&EqOps<&equalTix>::ne>};

// ---------------------------------------------------------------------------------------------
// Text forms

VUX_DERIVE_TEXT_FORMS(TixModule,
                      {"TixModule",
                       {Derived::String(), Derived::Forms{Util::inst_Show_Hash(), Util::inst_Read_Hash()},
                        Derived::Int(), Derived::listOf(Derived::Integer())}})
VUX_DERIVE_TEXT_FORMS(Tix, {"Tix", {Derived::listOf(forms_TixModule())}})

// ---------------------------------------------------------------------------------------------
// Generic representations

namespace Generics = VUX::Internal::Generics;

VUX_DERIVE_GENERIC(Tix, {"Tix", "Trace.Cover.Tix", VUX_PACKAGE_ID, false, {{"Tix", {Generics::lazy()}}}})
VUX_DERIVE_GENERIC(TixModule, {"TixModule",
                               "Trace.Cover.Tix",
                               VUX_PACKAGE_ID,
                               false,
                               {{"TixModule",
                                 {Generics::lazy(), Generics::lazy(), Generics::lazy(), Generics::lazy()}}}})

// ---------------------------------------------------------------------------------------------
// Deep evaluation

namespace {
// Evaluates every element of a list, each with `each`.
template <class F>
void forEach(const Value& list, F each) {
    // Forces the list one cell at a time and handles each element before moving on, so no element
    // is visited twice.
    Value l = VUX::Internal::List::forceList(list);
    while (l->tag == VUX::Types::Cons_tag) {
        each(rts::field(l, 0));
        Value next = VUX::Internal::List::forceList(rts::field(l, 1));
        l = std::move(next);
    }
}

Value rnfTixModule(const Value& m) {
    // Forces the name character by character, the hash through hashWord, the tick count, and then
    // every count.
    const Value& r = rts::force_as(TixModule_type, m);
    forEach(rts::field(r, 0), [](const Value& c) { rts::force(c); });
    Util::hashWord(rts::field(r, 1));
    rts::force(rts::field(r, 2));
    forEach(rts::field(r, 3), [](const Value& n) { rts::force(n); });
    return VUX::Tuple::Unit();
}

Value rnfTix(const Value& t) {
    // Applies rnfTixModule to every module in turn.
    forEach(rts::field(rts::force_as(Tix_type, t), 0), [](const Value& m) { rnfTixModule(m); });
    return VUX::Tuple::Unit();
}
}  // namespace

// Each NFData instance is its rnf function, held as a static closure.
constinit const rts::StaticFun inst_NFData_TixModule_closure{rts::static_fun_info<&rnfTixModule>};
constinit const rts::StaticFun inst_NFData_Tix_closure{rts::static_fun_info<&rnfTix>};

// ---------------------------------------------------------------------------------------------
// The file

using Path = System::FilePath::Posix::Ops;
using VUX::Internal::IO::io;
using VUX::Internal::IO::runIO;

Value getTixFileName(const Value& path) {
    // Uses the POSIX path rules, so "out/prog.exe" becomes "out/prog.tix" and "prog" becomes
    // "prog.tix".
    return Path::addExtension(Path::dropExtension(path), VUX::Internal::List::fromBytes("tix"));
}

Value writeTix(Value path, Value tix) {
    VUX_FUNCTION;
    // The text is made afresh by each run and handed over whole to the writer, which lets its
    // characters go once written: a large Tix's text is never held.
    return io([path = std::move(path), tix = std::move(tix)] {
        rts::force_as(Tix_type, tix);  // before the file is opened and truncated
        Value text = rts::delay([tix] { return VUX::Internal::Show::show(inst_Show_Tix(), tix); });
        // writeFileUtf8Now first creates any missing directories, then opens and truncates the
        // file. Moving the text in drops this frame's reference to it.
        Util::writeFileUtf8Now(path, std::move(text));
        return VUX::Tuple::Unit();
    });
}

Value readTix(Value path) {
    VUX_FUNCTION;
    // The file is read and decoded completely inside the caught action. Parsing is only delayed
    // inside the Just, so a malformed text is never turned into Nothing by the handler.
    Value readText = io([path = std::move(path)] {
        Value text = runIO(Util::readFileUtf8(path));
        return VUX::Internal::Maybe::Just(
            rts::delay([text] { return VUX::Internal::Read::read(inst_Read_Tix(), text); }));
    });
    // The handler ignores which I/O exception occurred.
    Value unreadable =
        rts::fun<1>([](const Value&) { return io([] { return VUX::Internal::Maybe::Nothing(); }); });
    // Only IOException is caught, so any other exception raised while reading propagates.
    return Util::catchIO(std::move(readText), std::move(unreadable));
}

}  // namespace vux::Trace::Cover::Tix
