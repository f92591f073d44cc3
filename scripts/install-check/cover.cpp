// A consumer of the installed vux-cover: a string's hash and a span nested in another.
#include <cstdio>

#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/List.h"
#include "VUX/Tuple.h"

using namespace vux;

namespace U = Trace::Cover::Util;
using VUX::Internal::List::fromValues;

// The two checks on the last line depend on each other: a wrong hash or a wrong root count each
// make the program exit with 1, and both values are printed first so a failing run shows which one
// differed.
int main() {
    // The hash record for lists is built from the one for characters, and hashOf applies it to the
    // byte list "abc".
    uint32_t h =
        U::hashOf(U::inst_CoverHash_List(U::inst_CoverHash_Char()), VUX::Internal::List::fromBytes("abc"));
    // Both entries share this one label, so the number of roots depends only on how the spans
    // nest.
    rts::Value label = Trace::Cover::Mix::ExpBox(VUX::Types::True());
    rts::Value entries = fromValues(
        {VUX::Tuple::Tuple2(U::P(1, 5, 1, 9), label), VUX::Tuple::Tuple2(U::P(1, 1, 2, 1), label)});
    // The tree is turned back into a C++ vector just to count its top-level nodes.
    size_t roots = VUX::Internal::List::toValues(Trace::Cover::Mix::createMixEntryDom(entries)).size();
    std::printf("consumer of vux-cover: hash of abc %u, %zu root(s)\n", h, roots);
    return h == 193409669u && roots == 1 ? 0 : 1;
}
