/*
 * Lazy byte strings as a chain of cells: Empty, or Chunk holding a strict byte string and the
 * rest. The chunk constructor drops empty strict strings, and null relies on this. Builders such
 * as fromChunks, pack, append, concat, unpack and toChunks return suspended computations that
 * yield one cell per demand. Consumers such as length, index, toStdString and the comparison walk
 * the chunks in a loop with ChunkCursor. hGetContents reads its handle lazily, one chunk per
 * demand, through readChunks, and closes it at end of input.
 */
#include "Data/ByteString/Lazy.h"

#include "Data/ByteString.h"
#include "VUX/Internal/Err.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/OrdRecord.h"
#include "VUX/Internal/Show.h"
#include "VUX/Tuple.h"
#include "VUX/Types.h"

namespace vux::Data::ByteString::Lazy {

namespace BS = Data::ByteString;
using VUX::Types::Nil;
using VUX::Types::Nil_tag;

namespace {
// One static Empty cell is shared by every call to Empty.
constinit const rts::StaticNullary Empty_closure{Empty_tag};

// Follows the chunks of a lazy byte string: each step evaluates the next cell.
class ChunkCursor {
  public:
    explicit ChunkCursor(const Value& lbs) : cur_(lbs) {}
    // The next chunk's bytes, or false at the end. The view lives until the next call.
    bool next(std::string_view& bytes) {
        const Value& cell = rts::force_as(LazyByteString_type, cur_);
        if (cell->tag == Empty_tag) return false;
        // held_ keeps the strict chunk alive, so the returned view stays valid after cur_ moves
        // past its cell.
        held_ = rts::field(cell, 0);
        Value rest = rts::field(cell, 1);
        cur_ = std::move(rest);
        bytes = BS::view(held_);
        return true;
    }

  private:
    Value cur_, held_;
};
}  // namespace

Value Empty() { return Empty_closure.value(); }

Value chunk(const Value& strict, Value rest) {
    const Value& c = rts::force(strict);
    // Forces strict and, if it is empty, returns rest unchanged; chunk(empty, r) is r itself.
    if (BS::null(c)) return rest;
    return rts::con(Chunk_tag, Value(c), std::move(rest));
}

std::string toStdString(const Value& lbs) {
    std::string out;
    ChunkCursor chunks(lbs);
    // Every chunk is forced and copied into one string.
    for (std::string_view bytes; chunks.next(bytes);) out.append(bytes);
    return out;
}

Value fromBytes(std::string_view bytes) { return chunk(BS::fromBytes(bytes), Empty()); }
Value empty() { return Empty(); }
Value fromStrict(const Value& bs) { return chunk(bs, Empty()); }
// Copies twice: once into a std::string, then into a fresh array.
Value toStrict(const Value& lbs) { return BS::fromBytes(toStdString(lbs)); }

Value fromChunks(Value strictList) {
    // Each forcing skips leading empty strict strings. It then yields one Chunk whose rest is a
    // new suspended fromChunks, or Empty at the end of the list.
    return rts::delay([strictList = std::move(strictList)]() -> Value {
        Value cur = strictList;
        for (;;) {  // skips empty chunks in a loop
            const Value& cell = VUX::Types::forceList(cur);
            if (cell->tag == Nil_tag) return Empty();
            if (!BS::null(rts::field(cell, 0)))
                return chunk(rts::field(cell, 0), fromChunks(rts::field(cell, 1)));
            Value next = rts::field(cell, 1);
            cur = std::move(next);
        }
    });
}

Value toChunks(Value lbs) {
    // One list cell per chunk, built on demand.
    return rts::delay([lbs = std::move(lbs)]() -> Value {
        const Value& cell = rts::force_as(LazyByteString_type, lbs);
        if (cell->tag == Empty_tag) return Nil();
        return VUX::Types::Cons(rts::field(cell, 0), toChunks(rts::field(cell, 1)));
    });
}

Value pack(Value word8s) {
    return rts::delay([word8s = std::move(word8s)]() -> Value {
        std::string bytes;
        Value cur = word8s;
        // Gathers at most kPackChunk bytes per demand. A list that ends first goes through
        // fromBytes, which gives Empty alone when nothing was gathered.
        while (bytes.size() < kPackChunk) {
            const Value& cell = VUX::Types::forceList(cur);
            if (cell->tag == Nil_tag) return fromBytes(bytes);
            bytes.push_back(static_cast<char>(BS::word8Of(rts::force(rts::field(cell, 0)))));
            Value next = rts::field(cell, 1);
            cur = std::move(next);
        }
        // The rest of the list is passed on unevaluated, so the next chunk is built only when
        // demanded.
        return chunk(BS::fromBytes(bytes), pack(std::move(cur)));
    });
}

Value unpack(Value lbs) {
    return rts::delay([lbs = std::move(lbs)]() -> Value {
        const Value& cell = rts::force_as(LazyByteString_type, lbs);
        if (cell->tag == Empty_tag) return Nil();
        Value rest = rts::field(cell, 1);
        // Each chunk unpacks lazily and is joined to the suspended unpacking of the rest.
        return VUX::Internal::List::op_plus_plus(BS::unpack(rts::field(cell, 0)), unpack(std::move(rest)));
    });
}

int64_t length(const Value& lbs) {
    int64_t n = 0;
    ChunkCursor chunks(lbs);
    for (std::string_view bytes; chunks.next(bytes);) n += static_cast<int64_t>(bytes.size());
    return n;
}

// Only the first cell is forced; its tag is enough because chunks are never empty.
bool null(const Value& lbs) { return rts::force_tag(LazyByteString_type, lbs) == Empty_tag; }

uint8_t index(const Value& lbs, int64_t i) {
    if (i < 0)
        VUX::Internal::Err::errorWithoutStackTrace(VUX::Internal::List::fromBytes(
            "Data.ByteString.Lazy.index: negative index: " + std::to_string(i)));
    // left counts down by each chunk's size. With chunks of 3 and 5 bytes and i 4, left becomes 1,
    // and byte 1 of the second chunk is returned.
    int64_t left = i;
    ChunkCursor chunks(lbs);
    for (std::string_view bytes; chunks.next(bytes);) {
        if (static_cast<uint64_t>(left) < bytes.size())
            return static_cast<uint8_t>(bytes[static_cast<size_t>(left)]);
        left -= static_cast<int64_t>(bytes.size());
    }
    // After the last chunk, i - left is the total length; i 10 over 3 + 5 bytes leaves left at 2,
    // so length = 8.
    VUX::Internal::Err::errorWithoutStackTrace(
        VUX::Internal::List::fromBytes("Data.ByteString.Lazy.index: index too large: " + std::to_string(i) +
                                       ", length = " + std::to_string(i - left)));
}

Value append(Value a, Value b) {
    return rts::delay([a = std::move(a), b = std::move(b)]() -> Value {
        const Value& cell = rts::force_as(LazyByteString_type, a);
        // Once a runs out, b is returned unevaluated. a's chunks are rewrapped one cell per demand
        // and keep sharing their strict bytes.
        if (cell->tag == Empty_tag) return b;
        return rts::con(Chunk_tag, rts::field(cell, 0), append(rts::field(cell, 1), b));
    });
}

Value concat(Value lbss) {
    return rts::delay([lbss = std::move(lbss)]() -> Value {
        Value cur = lbss;
        for (;;) {  // empty elements are skipped in a loop, so a long run of them costs no stack
            const Value& cell = VUX::Types::forceList(cur);
            if (cell->tag == Nil_tag) return Empty();
            // A non-empty element is appended in front of the suspended concat of the rest.
            if (!null(rts::field(cell, 0))) return append(rts::field(cell, 0), concat(rts::field(cell, 1)));
            Value next = rts::field(cell, 1);
            cur = std::move(next);
        }
    });
}

namespace {
// The rest of the handle's input, one chunk per demand. An asynchronous exception leaves the
// suspended chunk to run again on the next demand, but bytes it has read have left the handle by
// then: the chunk is read and kept with exceptions masked, so that a kill is raised only once it
// is kept (or while the read still waits for input, before it takes any), and a rerun answers what
// was kept. Only the thread running the computation touches `kept`.
Value readChunks(Value h) {
    // kept is a mutable capture, so it persists across reruns of this same suspended computation.
    return rts::delay([h = std::move(h), kept = Value()]() mutable -> Value {
        if (!kept)
            VUX::Internal::Exception::masked(rts::MaskingState::MaskedInterruptible, [&](rts::MaskingState) {
                // Takes what is available, at most kReadChunk bytes.
                Value c = BS::hGetNow(h, static_cast<int64_t>(kReadChunk), true);
                if (BS::null(c)) {
                    // An empty read is end of input: the handle is closed and the list ends.
                    VUX::Internal::IO::runIO(VUX::Internal::Handle::hClose(h));
                    kept = Empty();
                } else {
                    // The rest is another suspended readChunks on the same handle, so reading
                    // resumes only when the next chunk is demanded.
                    kept = chunk(c, readChunks(h));
                }
            });
        return kept;
    });
}
}  // namespace

Value hGetContents(Value h) {
    // Running the action reads nothing; it only returns the suspended chain.
    return VUX::Internal::IO::io([h = std::move(h)] { return readChunks(h); });
}

Value hGet(Value h, Value n) {
    return VUX::Internal::IO::io([h = std::move(h), n = std::move(n)] {
        // Reads all n bytes strictly and wraps them as one chunk, or as Empty.
        return fromStrict(BS::hGetNow(h, VUX::Types::intOf(rts::force(n)), false));
    });
}

Value hPut(Value h, Value lbs) {
    return VUX::Internal::IO::io([h = std::move(h), lbs = std::move(lbs)]() -> Value {
        // Forces each cell only after the previous chunk has been written.
        Value cur = lbs;
        for (;;) {
            const Value& cell = rts::force_as(LazyByteString_type, cur);
            if (cell->tag == Empty_tag) return VUX::Tuple::Unit();
            BS::hPutNow(h, rts::field(cell, 0));
            Value next = rts::field(cell, 1);
            cur = std::move(next);
        }
    });
}

int compareLazyByteString(const Value& a, const Value& b) {
    ChunkCursor xs(a), ys(b);
    std::string_view x, y;
    bool hasX = xs.next(x), hasY = ys.next(y);
    for (;;) {
        // When either side runs out, the side with bytes left is greater; both ending together
        // means equal.
        if (!hasX || !hasY) return hasX ? 1 : hasY ? -1 : 0;
        size_t n = x.size() < y.size() ? x.size() : y.size();
        // Compares only the common length of the current pieces, so chunk boundaries need not line
        // up. "ab"|"c" against "abc" compares "ab" with "ab", then "c" with "c".
        if (int c = BS::compareBytes(x.substr(0, n), y.substr(0, n)); c != 0) return c;
        x.remove_prefix(n);
        y.remove_prefix(n);
        // Only an exhausted side advances; the other keeps its unread remainder.
        if (x.empty()) hasX = xs.next(x);
        if (y.empty()) hasY = ys.next(y);
    }
}

namespace {
// One character per byte, chunk by chunk.
Value unpackChars(Value lbs) {
    return rts::delay([lbs = std::move(lbs)]() -> Value {
        const Value& cell = rts::force_as(LazyByteString_type, lbs);
        if (cell->tag == Empty_tag) return Nil();
        // Each chunk's bytes become characters, one per byte, in front of the suspended rest.
        return VUX::Internal::List::prependBytes(BS::view(rts::field(cell, 0)),
                                                 unpackChars(rts::field(cell, 1)));
    });
}
Value showsLazy(int64_t, const Value& lbs, Value s) {
    // The precedence argument is ignored, since a string literal never needs parentheses.
    return VUX::Internal::Show::showStringLiteral(unpackChars(lbs), std::move(s));
}
}  // namespace

// The records are built as in the strict module, around compareLazyByteString.
constinit const VUX::Record::Static<VUX::Classes::C_Eq_class> inst_Eq_LazyByteString_closure =
    VUX::Internal::OrdRecord::eqRecord<&compareLazyByteString>();
constinit const VUX::Record::Static<VUX::Classes::C_Ord_class> inst_Ord_LazyByteString_closure =
    VUX::Internal::OrdRecord::ordRecord<&inst_Eq_LazyByteString_closure, &compareLazyByteString>();
constinit const VUX::Record::Static<VUX::Internal::Show::C_Show_class> inst_Show_LazyByteString_closure{
    VUX::Record::fn<&VUX::Internal::Show::showsPrecWith<&showsLazy>>,
    VUX::Record::fn<&VUX::Internal::Show::default_show, &inst_Show_LazyByteString_closure>,
    VUX::Record::fn<&VUX::Internal::Show::default_showList, &inst_Show_LazyByteString_closure>};

}  // namespace vux::Data::ByteString::Lazy
