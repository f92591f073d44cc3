// The type-representation records of the whole family, read back from what the shared objects
// export: every exported TyCon and Module record is found through the dynamic symbol tables of the
// loaded libraries (so a record added later is checked without being listed here). No two TyCons
// share a fingerprint, each TyCon names the module record of its own module in its own library,
// and each module record names its own module.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Control/Monad/Accum.h"
#include "System/Semaphore.h"
#include "Text/PrettyPrint/Annotated/Drovane/Surface.h"
#include "Text/PrettyPrint/Annotated/DrovaneClass.h"
#include "Text/PrettyPrint/DrovaneClass.h"
#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Tix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Boot/TH/PprLib.h"
#include "VUX/Compact.h"
#include "VUX/Compact/Serialized.h"
#include "VUX/Integer/GMP/Internals.h"
#include "VUX/Magic.h"
#include "VUX/Magic/Dict.h"
#include "VUX/Platform/ArchOS.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

using namespace vux;

// Modules without a header of their own: their records are reached by name.
namespace vux::VUX::Profiling::Eras {
extern const VUX::Types::StaticModule trModule;
}
namespace vux::System::File::OsPath::Internal {
extern const VUX::Types::StaticModule trModule;
}
namespace vux::VUX::Platform::ArchOS {
extern const VUX::Types::StaticModule trModule;
}

namespace {

using rts::Value;
namespace Types = VUX::Types;

struct Symbol {
    std::string name;     // demangled, with its namespaces
    std::string library;  // the file of the shared object
    const rts::Object* object;
};

std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 ? std::string(text.get()) : std::string(mangled);
}

// The defined data symbols of one loaded object that are at least the size of a TyCon or Module
// record, from the dynamic symbol table of its file. Each is located as the program sees it (a record that
// the program itself refers to may have been copied into the program).
void readDataSymbols(const std::string& path, std::vector<Symbol>& out) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr)) return;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.e_shoff == 0 || header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > bytes.size()) return;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        for (size_t i = 0; i < section.sh_size / sizeof(Elf64_Sym); ++i) {
            Elf64_Sym sym;
            std::memcpy(&sym, bytes.data() + section.sh_offset + i * sizeof sym, sizeof sym);
            if (ELF64_ST_TYPE(sym.st_info) != STT_OBJECT || sym.st_shndx == SHN_UNDEF) continue;
            // At least a record's size: AddressSanitizer pads each global with a red zone.
            if (sym.st_size < std::min(sizeof(Types::StaticTyCon), sizeof(Types::StaticModule))) continue;
            const char* name = bytes.data() + strings.sh_offset + sym.st_name;
            void* address = dlsym(RTLD_DEFAULT, name);
            if (address != nullptr) out.push_back({demangle(name), path, static_cast<const rts::Object*>(address)});
        }
    }
}

// The symbols of every library of the family loaded into the process (libvux-*.so).
std::vector<Symbol> familySymbols() {
    std::vector<Symbol> symbols;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            std::string path = object->dlpi_name ? object->dlpi_name : "";
            std::string file = path.substr(path.rfind('/') + 1);
            if (file.rfind("libvux-", 0) == 0) readDataSymbols(path, *static_cast<std::vector<Symbol>*>(data));
            return 0;
        },
        &symbols);
    return symbols;
}

std::string lastComponent(const std::string& name) { return name.substr(name.rfind("::") + 2); }
std::string namespaceOf(const std::string& name) { return name.substr(0, name.rfind("::")); }

bool looksLike(const rts::Object* o, uint8_t tag, uint8_t refs, uint8_t words) {
    return o->tag == tag && o->nptrs == refs && o->nwords == words;
}
bool isTyCon(const Symbol& s) {
    return lastComponent(s.name).rfind("tc", 0) == 0 && looksLike(s.object, Types::TyCon_tag, 3, 3);
}
bool isModule(const Symbol& s) {
    return lastComponent(s.name).rfind("trModule", 0) == 0 && looksLike(s.object, Types::Module_tag, 2, 0);
}

std::string text(const Value& trName) { return Types::trNameBytes(rts::force(trName)); }
Value valueOf(const rts::Object* o) { return Value::adopt(const_cast<rts::Object*>(o)); }
std::string moduleName(const Value& module) { return text(rts::field(rts::force(module), 1)); }
std::string packageName(const Value& module) { return text(rts::field(rts::force(module), 0)); }

// Whether a C++ namespace is the one of a module ("Trace.Cover.Mix" is Trace::Cover::Mix), also
// under a root namespace `vux`.
bool namespaceOfModule(const std::string& ns, const std::string& module) {
    std::string expected = module;
    for (size_t at; (at = expected.find('.')) != std::string::npos;) expected.replace(at, 1, "::");
    return ns == expected || ns == "vux::" + expected ||
           (expected.rfind("VUX::", 0) == 0 && ns == "vux::" + expected.substr(5));
}

// The record a module symbol stands for: `trModule` is its namespace's module, `trModule_A_B`
// the module A.B (as the built-in VUX.Prim, held beside VUX.Types).
bool namesItsModule(const Symbol& moduleSymbol, const std::string& module) {
    std::string var = lastComponent(moduleSymbol.name);
    if (var == "trModule") return namespaceOfModule(namespaceOf(moduleSymbol.name), module);
    std::string dotted = module;
    for (char& c : dotted)
        if (c == '.') c = '_';
    return var == "trModule_" + dotted;
}

class FamilyRecords : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (Symbol& s : familySymbols()) {
            if (isTyCon(s)) tycons().push_back(s);
            if (isModule(s)) modules().push_back(s);
        }
    }
    static std::vector<Symbol>& tycons() {
        static std::vector<Symbol> all;
        return all;
    }
    static std::vector<Symbol>& modules() {
        static std::vector<Symbol> all;
        return all;
    }
    static const Symbol* moduleSymbolAt(const rts::Object* o) {
        for (const Symbol& m : modules())
            if (m.object == o) return &m;
        return nullptr;
    }
};

TEST_F(FamilyRecords, NoTwoTyConsShareAFingerprint) {
    std::map<std::pair<uint64_t, uint64_t>, std::string> seen;
    auto add = [&](const rts::Object* o, const std::string& name) {
        Value t = valueOf(o);
        auto [at, fresh] = seen.emplace(
            std::make_pair(Types::tyConFingerprintHigh(t), Types::tyConFingerprintLow(t)),
            name + " (" + moduleName(Types::tyConModule(t)) + "." + text(Types::tyConName(t)) + ")");
        EXPECT_TRUE(fresh) << name << " has the fingerprint of " << at->second;
    };
    for (const Symbol& t : tycons()) add(t.object, t.name);
    // The tuple families are reached through functions rather than symbols of their own.
    for (size_t n = 2; n <= 64; ++n) {
        add(VUX::Tuple::tcTuple(n).object(), "tuple type " + std::to_string(n));
        add(VUX::Tuple::tc_prime_Tuple(n).object(), "promoted tuple " + std::to_string(n));
        add(VUX::Tuple::tcTuple_hash(n).object(), "unboxed tuple " + std::to_string(n));
    }
    // The symbol tables were read: records of the core and of a library above it are among them.
    // (By name: a program may hold its own copy of a library's record, at another address.)
    for (const char* known : {"vux::VUX::Types::tcBool", "vux::Trace::Cover::Mix::tc_prime_Mix"}) {
        bool found = false;
        for (const Symbol& t : tycons()) found |= t.name == known;
        EXPECT_TRUE(found) << known;
    }
}

TEST_F(FamilyRecords, EachTyConNamesTheModuleRecordOfItsOwnModule) {
    for (const Symbol& t : tycons()) {
        Value tycon = valueOf(t.object);
        const Symbol* module = moduleSymbolAt(rts::force(Types::tyConModule(tycon)).get());
        ASSERT_NE(module, nullptr) << t.name << " names a module record that no library exports";
        EXPECT_EQ(module->library, t.library) << t.name;
        EXPECT_EQ(namespaceOf(module->name), namespaceOf(t.name)) << t.name;
        // Its kind is a kind (the kinds built on first use included).
        EXPECT_LE(rts::force(Types::tyConKind(tycon))->tag, Types::KindRepTypeLitD_tag) << t.name;
    }
}

TEST_F(FamilyRecords, EachModuleRecordNamesItsModuleAndItsLibrarysPackage) {
    std::map<std::string, std::string> packageOfLibrary;
    for (const Symbol& m : modules()) {
        Value module = valueOf(m.object);
        EXPECT_TRUE(namesItsModule(m, moduleName(module))) << m.name << " names " << moduleName(module);
        auto [at, fresh] = packageOfLibrary.emplace(m.library, packageName(module));
        EXPECT_EQ(at->second, packageName(module)) << m.name << " in " << m.library;
    }
}

// The records of the modules and types that a library's own records did not cover before: each
// is exported under its module, with its name, its number of kind variables and its kind.
std::string kindText(const Value& kind);
std::string argumentText(const Value& kind) {
    std::string t = kindText(kind);
    return t.find(' ') == std::string::npos ? t : "(" + t + ")";
}
std::string kindText(const Value& kind) {
    const Value& k = rts::force(kind);
    if (rts::same(k, valueOf(Types::kindType))) return "Type";
    if (rts::same(k, valueOf(Types::kindConstraint))) return "Constraint";
    switch (k->tag) {
        case Types::KindRepFun_tag: {
            std::string from = kindText(rts::field(k, 0));
            if (rts::force(rts::field(k, 0))->tag == Types::KindRepFun_tag) from = "(" + from + ")";
            return from + " -> " + kindText(rts::field(k, 1));
        }
        case Types::KindRepVar_tag: return "k" + std::to_string(rts::word(k, 0));
        case Types::KindRepTyConApp_tag: {
            std::string t = text(Types::tyConName(rts::force(rts::field(k, 0))));
            for (Value args = rts::force(rts::field(k, 1)); args->tag == Types::Cons_tag;
                 args = rts::force(rts::field(args, 1)))
                t += " " + argumentText(rts::field(args, 0));
            return t;
        }
        default: return "<kind " + std::to_string(k->tag) + ">";
    }
}

TEST(NewRecords, NameModuleKindVariablesAndKind) {
    struct Case {
        const Types::StaticTyCon& tycon;
        const char* module;
        const char* name;
        int64_t kindVars;
        const char* kind;
    } cases[] = {
        {VUX::Magic::tcDataToTag, "VUX.Magic", "DataToTag", 1, "TYPE ('BoxedRep k0) -> Constraint"},
        {VUX::Magic::Dict::tcWithDict, "VUX.Magic.Dict", "WithDict", 0, "Constraint -> Type -> Constraint"},
        {Text::PrettyPrint::Annotated::Drovane::tcTextDetails, "Text.PrettyPrint.Annotated.Drovane",
         "TextDetails", 0, "Type"},
        {Text::PrettyPrint::Annotated::Drovane::tcAnnotDetails, "Text.PrettyPrint.Annotated.Drovane",
         "AnnotDetails", 0, "Type -> Type"},
        {Text::PrettyPrint::Annotated::Drovane::tcMode, "Text.PrettyPrint.Annotated.Drovane", "Mode", 0,
         "Type"},
        {Text::PrettyPrint::Annotated::Drovane::tcStyle, "Text.PrettyPrint.Annotated.Drovane", "Style", 0,
         "Type"},
        {Text::PrettyPrint::Annotated::Drovane::tcSpan, "Text.PrettyPrint.Annotated.Drovane", "Span", 0,
         "Type -> Type"},
        {Text::PrettyPrint::Annotated::Drovane::tcSpans, "Text.PrettyPrint.Annotated.Drovane", "Spans", 0,
         "Type -> Type"},
        {Text::PrettyPrint::DrovaneClass::tcPrettyLevel, "Text.PrettyPrint.DrovaneClass", "PrettyLevel", 0,
         "Type"},
        {Text::PrettyPrint::DrovaneClass::tcPretty, "Text.PrettyPrint.DrovaneClass", "Pretty", 0,
         "Type -> Constraint"},
        {Text::PrettyPrint::Annotated::DrovaneClass::tcPrettyLevel, "Text.PrettyPrint.Annotated.DrovaneClass",
         "PrettyLevel", 0, "Type"},
        {Text::PrettyPrint::Annotated::DrovaneClass::tcPretty, "Text.PrettyPrint.Annotated.DrovaneClass",
         "Pretty", 0, "Type -> Constraint"},
        {VUX::Boot::TH::Ppr::tcPpr, "VUX.Boot.TH.Ppr", "Ppr", 0, "Type -> Constraint"},
        {VUX::Boot::TH::Ppr::tcPprFlag, "VUX.Boot.TH.Ppr", "PprFlag", 0, "Type -> Constraint"},
        {VUX::Boot::TH::Ppr::tcTypeArg, "VUX.Boot.TH.Ppr", "TypeArg", 0, "Type"},
        {VUX::Boot::TH::Ppr::tcForallVisFlag, "VUX.Boot.TH.Ppr", "ForallVisFlag", 0, "Type"},
        {VUX::Boot::TH::PprLib::tcPprM, "VUX.Boot.TH.PprLib", "PprM", 0, "Type -> Type"},
        {Trace::Cover::Util::tcCoverPos, "Trace.Cover.Util", "CoverPos", 0, "Type"},
        {Trace::Cover::Util::tcHash, "Trace.Cover.Util", "Hash", 0, "Type"},
        {Trace::Cover::Tix::tcTix, "Trace.Cover.Tix", "Tix", 0, "Type"},
        {Trace::Cover::Tix::tcTixModule, "Trace.Cover.Tix", "TixModule", 0, "Type"},
        {Trace::Cover::Mix::tc_prime_Mix, "Trace.Cover.Mix", "'Mix", 0,
         "List Char -> UTCTime -> Hash -> Int -> List (Tuple2 CoverPos BoxLabel) -> Mix"},
        {System::Semaphore::tcSemaphore, "System.Semaphore", "Semaphore", 0, "Type"},
        {System::Semaphore::tcSemaphoreName, "System.Semaphore", "SemaphoreName", 0, "Type"},
        {System::Semaphore::tcWaitId, "System.Semaphore", "WaitId", 0, "Type"},
        {System::Semaphore::tcAbstractSem, "System.Semaphore", "AbstractSem", 0, "Type"},
        {VUX::Integer::GMP::Internals::tc_prime_BN_hash, "VUX.Integer.GMP.Internals", "'BN#", 0,
         "ByteArray# -> BigNat"},
        {VUX::Compact::tc_prime_Compact, "VUX.Compact", "'Compact", 1,
         "Compact# -> k0 -> MVar Unit -> Compact k0"},
        {VUX::Compact::Serialized::tc_prime_SerializedCompact, "VUX.Compact.Serialized", "'SerializedCompact",
         1, "List (Tuple2 (Ptr k0) Word) -> Ptr k0 -> SerializedCompact k0"},
    };
    for (const Case& c : cases) {
        Value t = c.tycon.value();
        EXPECT_EQ(text(Types::tyConName(t)), c.name);
        EXPECT_EQ(moduleName(Types::tyConModule(t)), c.module) << c.name;
        EXPECT_EQ(Types::tyConKindVars(t), c.kindVars) << c.name;
        EXPECT_EQ(kindText(Types::tyConKind(t)), c.kind) << c.name;
    }
}

// Every module of the libraries has its record, also a module without operations of its own.
TEST_F(FamilyRecords, EveryModuleOfTheLibrariesHasItsRecord) {
    // Keep the libraries whose headers this test does not otherwise use loaded.
    const Types::StaticModule* anchors[] = {
        &VUX::Profiling::Eras::trModule, &System::File::OsPath::Internal::trModule,
        &Control::Monad::Accum::trModule, &VUX::Platform::ArchOS::trModule};
    for (const Types::StaticModule* m : anchors) EXPECT_NE(moduleSymbolAt(m->object()), nullptr);
    const char* expected[] = {"VUX.Types",
                              "VUX.Prim",
                              "VUX.Classes",
                              "VUX.CString",
                              "VUX.Tuple",
                              "VUX.Magic",
                              "VUX.Magic.Dict",
                              "VUX.Debug",
                              "VUX.Prim.Panic",
                              "VUX.Prim.Exception",
                              "VUX.Prim.PtrEq",
                              "VUX.Prim.Ext",
                              "Text.PrettyPrint",
                              "Text.PrettyPrint.Drovane",
                              "Text.PrettyPrint.DrovaneClass",
                              "Text.PrettyPrint.Annotated.Drovane",
                              "Text.PrettyPrint.Annotated.DrovaneClass",
                              "VUX.Boot.TH.Ppr",
                              "VUX.Boot.TH.PprLib",
                              "Control.Monad.Reader.Class",
                              "Control.Monad.State.Class",
                              "Control.Monad.Writer.Class",
                              "Control.Monad.RWS.Class",
                              "Control.Monad.Error.Class",
                              "Control.Monad.Cont.Class",
                              "Control.Monad.Accum",
                              "Control.Monad.Select",
                              "Control.Monad.Cont",
                              "Control.Monad.Except",
                              "Control.Monad.Reader",
                              "Control.Monad.State",
                              "Control.Monad.State.Lazy",
                              "Control.Monad.State.Strict",
                              "Trace.Cover.Util",
                              "Trace.Cover.Mix",
                              "Trace.Cover.Tix",
                              "Trace.Cover.Reflect",
                              "VUX.Platform.ArchOS",
                              "System.File.OsPath",
                              "System.File.OsPath.Internal",
                              "System.File.PlatformPath",
                              "System.File.PlatformPath.Internal",
                              "System.File.Platform",
                              "System.Semaphore",
                              "VUX.Compact",
                              "VUX.Compact.Serialized",
                              "VUX.Integer.GMP.Internals",
                              "VUX.Profiling.Eras",
                              "VUX.TypeLits.Experimental",
                              "VUX.TypeNats.Experimental"};
    for (const char* name : expected) {
        int found = 0;
        for (const Symbol& m : modules()) found += moduleName(valueOf(m.object)) == name;
        EXPECT_EQ(found, 1) << name;
    }
}

}  // namespace
