// A consumer compiled at a language level above C++20 (C++23): the package's flags (pkg-config) or
// targets (CMake) must keep the level the program chose instead of lowering it to C++20.
#include <cstdio>
#include <optional>
#include <string>

#include "Data/Map.h"
#include "VUX/Classes.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"

static_assert(__cplusplus > 202002L, "compiled at C++20 or below: the package lowered the program's level");

using namespace vux;

int main() {
    using VUX::Types::I_hash;
    rts::Value ordInt = VUX::Classes::inst_Ord_Int();
    rts::Value m = Data::Map::insert(ordInt, I_hash(23), VUX::Internal::List::fromUtf8("twenty-three"),
                                     Data::Map::empty());
    std::optional<rts::Value> found =
        VUX::Internal::Maybe::toOptional(Data::Map::lookup(ordInt, I_hash(23), m));
    std::string text = found ? VUX::Internal::List::toUtf8(*found) : "none";
    std::printf("consumer at level %ld: %s\n", static_cast<long>(__cplusplus), text.c_str());
    return text == "twenty-three" ? 0 : 1;
}
