// A consumer of the installed vux-compact: a list compacted, exported as byte strings and
// imported again.
#include <cstdio>
#include <string>

#include "Data/ByteString.h"
#include "VUX/Compact.h"
#include "VUX/Compact/Serialized.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

using namespace vux;

namespace C = VUX::Compact;
namespace S = VUX::Compact::Serialized;
using rts::Value;
using VUX::Internal::IO::runIO;

int main() {
    Value list = VUX::Types::Cons(VUX::Types::I_hash(42), VUX::Types::Nil());
    // Copies the one-element list into a compact region.
    Value c = runIO(C::compact(list));
    Value imported;
    // The record is handed to the callback, which runs in IO. imported is written there and read
    // only after runIO returns.
    runIO(S::withSerializedCompact(
        c, rts::fun<1>([&imported](const Value& record) {
            return VUX::Internal::IO::io([&imported, record] {
                const Value blocks = S::serializedCompactBlockList(record);
                // Only the first block is copied. Field 0 of the pair is its address, and field 1
                // holds its length, which sets how many bytes are taken.
                const Value& pair = rts::force(rts::field(rts::force(blocks), 0));
                const char* p = reinterpret_cast<const char*>(S::addressOf(rts::field(pair, 0)));
                Value bs = Data::ByteString::fromBytes(
                    std::string(p, rts::word(rts::force(rts::field(pair, 1)), 0)));
                // Importing yields a Maybe, and Nothing makes the program exit with 1.
                imported =
                    runIO(S::importCompactByteStrings(record, VUX::Types::Cons(bs, VUX::Types::Nil())));
                return VUX::Tuple::Unit();
            });
        })));
    const Value& m = rts::force(imported);
    if (m->tag != VUX::Internal::Maybe::Just_tag) return 1;
    // The root is the imported list, and field 0 of it is the head 42.
    const Value& root = C::getCompact(rts::field(m, 0));
    std::printf("consumer of vux-compact: %lld\n",
                static_cast<long long>(rts::int_word(rts::force(rts::field(root, 0)), 0)));
    return 0;
}
