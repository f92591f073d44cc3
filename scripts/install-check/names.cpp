// A program whose own names are those of the libraries' modules: a global class System and
// namespaces Data, Control, Text and VUX, declared before and after the libraries' headers. Every
// name the libraries declare is under vux::, so both sets of names live side by side.
class System {
  public:
    static int status() { return 0; }
};
namespace Data {
inline int answer() { return 42; }
}  // namespace Data

#include <cstdio>
#include <string>

#include "Control/Monad/State/Class.h"
#include "Data/Map.h"
#include "System/Semaphore.h"
#include "Text/PrettyPrint/Drovane.h"
#include "VUX/Classes.h"
#include "VUX/Internal/List.h"

namespace Control {
inline int twice(int x) { return 2 * x; }
}  // namespace Control
namespace Text {
inline const char* greeting() { return "hello"; }
}  // namespace Text
namespace VUX {
struct Marker {};
}  // namespace VUX

namespace P = vux::Text::PrettyPrint::Drovane;
namespace List = vux::VUX::Internal::List;

int main() {
    using vux::VUX::Types::I_hash;
    vux::rts::Value map = vux::Data::Map::insert(vux::VUX::Classes::inst_Ord_Int(), I_hash(1), I_hash(10),
                                                 vux::Data::Map::empty());
    std::string text = List::toUtf8(P::render(P::text(List::fromUtf8(Text::greeting()))));
    VUX::Marker marker;
    static_cast<void>(marker);
    int64_t entries = vux::Data::Map::size(map);
    std::printf("consumer with clashing names: %s, %lld entry, %d\n", text.c_str(),
                static_cast<long long>(entries), Control::twice(Data::answer()));
    return text == "hello" && entries == 1 ? System::status() : 1;
}
