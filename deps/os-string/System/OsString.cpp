/*
 * Converts between native byte strings and character lists through the base library's text
 * encodings, and defines the EncodingException used when a conversion fails. decodeWith and
 * encodeWith answer Either values. Decoding runs decodeAll over the whole byte string, and
 * encoding walks the code points and stops at the first one the codec cannot encode. The
 * file-system variants hand those Either results to rightOrThrow, which raises a Left payload
 * through the Exception instance built here. Show renders that exception from its description and
 * its optional offending byte.
 */
#include "System/OsString.h"

#include <optional>

#include "Data/Either.h"
#include "VUX/Internal/Encoding.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Types.h"

namespace vux::System::OsString {

// Type representation of the module, referenced by the exception's type constructor below.
VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "System.OsString");
// The type constructor takes no arguments and has kind Type; it is the first field of the
// Exception instance.
VUX_DEFINE_TYCON(tcEncodingException, trModule, "EncodingException", 0, VUX::Types::kindType);

using namespace VUX::Internal;

namespace {

// Pushed in place of each byte that lenient decoding cannot decode.
constexpr uint32_t kReplacement = 0xFFFD;
using Encoding::Codec;

// A negative byte means none is known and gives Nothing; otherwise the byte is boxed as a word
// inside Just.
Value encodingError(const std::string& description, int byte) {
    return EncodingError(
        List::fromBytes(description),
        byte < 0 ? Maybe::Nothing() : Maybe::Just(rts::con_word(0, static_cast<uint64_t>(byte))));
}

std::string encodingName(const Value& encoding) { return List::toUtf8(Encoding::textEncodingName(encoding)); }

// Decodes all the bytes; a byte that cannot be decoded is replaced by U+FFFD when `lenient`,
// otherwise the position of the first one is answered (and the list is dropped).
std::optional<size_t> decodeAll(Codec codec, std::string_view bytes, bool lenient, List::ListBuilder& out) {
    // Bytes are read as unsigned so that values above 127 reach the decoder unchanged.
    auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0;;) {
        Encoding::Decoded d = Encoding::decode(codec, p + at, bytes.size() - at, true, out, false);
        // After a failure, `at` is the offset of the byte that could not be decoded, so strict
        // mode reports that offset.
        at += d.consumed;
        if (!d.failed) return std::nullopt;
        if (!lenient) return at;
        // Exactly one byte is skipped per replacement, so each pass moves forward and the loop
        // cannot stall: "a\xff" gives 'a', then U+FFFD.
        out.pushChar(kReplacement);
        ++at;
    }
}

// Lowercase hex with no leading zeros; the do-while still writes "0" for zero. For example, 0xD800
// gives "d800".
std::string hex(uint32_t x) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    do s.insert(s.begin(), digits[x & 15]), x >>= 4;
    while (x != 0);
    return s;
}

// Encoding failures carry no offending byte, hence the -1.
Value unencodable(uint32_t c, const Value& encoding) {
    return encodingError("invalid character U+" + hex(c) + " for " + encodingName(encoding), -1);
}

// A Left is thrown as an EncodingException and never returns; a Right yields its payload.
Value rightOrThrow(const Value& either) {
    const Value& e = rts::force(either);
    if (e->tag == Data::Either::Left_tag)
        Exception::throw_(inst_Exception_EncodingException(), rts::field(e, 0));
    return rts::field(e, 0);
}

// `show`: "Cannot decode byte '\xNN': description", or "Cannot decode input: description".
Value showsEncodingException(int64_t, const Value& x, Value s) {
    const Value& e = rts::force_as(EncodingException_type, x);
    const Value& byte = Maybe::forceMaybe(rts::field(e, 1));
    std::string head = "Cannot decode input: ";
    if (byte->tag == Maybe::Just_tag)
        head = "Cannot decode byte '\\x" +
               hex(static_cast<uint32_t>(rts::word(rts::force(rts::field(byte, 0)), 0))) + "': ";
    // The head comes first, then the stored description, then the text that follows.
    return Show::showText(head, List::op_plus_plus(rts::field(e, 0), std::move(s)));
}
}  // namespace

Value EncodingError(Value description, Value maybeByte) {
    return rts::con(EncodingError_tag, std::move(description), std::move(maybeByte));
}

// show and showList are the defaults, bound to this same record so they reach
// showsEncodingException.
constinit const VUX::Record::Static<Show::C_Show_class> inst_Show_EncodingException_closure{
    VUX::Record::fn<&Show::showsPrecWith<&showsEncodingException>>,
    VUX::Record::fn<&Show::default_show, &inst_Show_EncodingException_closure>,
    VUX::Record::fn<&Show::default_showList, &inst_Show_EncodingException_closure>};
// The Show instance above is stored here, so displaying a raised exception uses the same text.
constinit const VUX::Record::Static<Exception::C_Exception_class> inst_Exception_EncodingException_closure{
    VUX::Record::ref(tcEncodingException), VUX::Record::ref(inst_Show_EncodingException_closure),
    VUX::Record::fn<&Exception::default_toException, &inst_Exception_EncodingException_closure>,
    VUX::Record::fn<&Exception::default_fromException, &inst_Exception_EncodingException_closure>,
    VUX::Record::fn<&Exception::default_displayException, &inst_Exception_EncodingException_closure>};

// Walks the whole list, forcing each cell and each character; an unterminated list never returns.
std::u32string codePoints(const Value& chars) {
    std::u32string out;
    Value cur = chars;
    for (;;) {
        const Value& cell = VUX::Types::forceList(cur);
        if (cell->tag == VUX::Types::Nil_tag) return out;
        out.push_back(VUX::Types::charOf(rts::force(rts::field(cell, 0))));
        Value next = rts::field(cell, 1);
        cur = std::move(next);
    }
}

Value fromCodePoints(std::u32string_view points) {
    List::ListBuilder list;
    for (char32_t c : points) list.pushChar(c);
    return list.finish(VUX::Types::Nil());
}

// Strict decoding: the error names the encoding and the failing offset and carries the byte found
// there.
Value decodeWith(const Value& encoding, const Value& os) {
    std::string_view bytes = view(os);
    List::ListBuilder out;
    std::optional<size_t> bad = decodeAll(Encoding::codecOf(encoding), bytes, false, out);
    if (bad)
        return Data::Either::Left(encodingError(
            "invalid byte sequence for " + encodingName(encoding) + " at offset " + std::to_string(*bad),
            static_cast<uint8_t>(bytes[*bad])));
    return Data::Either::Right(out.finish(VUX::Types::Nil()));
}

// encodeChar answering 0 marks a character the codec cannot encode, and the first one ends the
// conversion; four bytes of buffer are enough for one character.
Value encodeWith(const Value& encoding, const Value& chars) {
    Codec codec = Encoding::codecOf(encoding);
    std::string out;
    for (char32_t c : codePoints(chars)) {
        uint8_t buf[4];
        size_t n = Encoding::encodeChar(codec, c, buf);
        if (n == 0) return Data::Either::Left(unencodable(c, encoding));
        out.append(reinterpret_cast<const char*>(buf), n);
    }
    return Data::Either::Right(fromBytes(out));
}

Value encodeUtf8(const Value& chars) { return encodeWith(Encoding::utf8(), chars); }
Value decodeUtf8(const Value& os) { return decodeWith(Encoding::utf8(), os); }

// Lenient decoding cannot report a failure, so the result of decodeAll is dropped.
Value decodeUtf8Lenient(const Value& os) {
    List::ListBuilder out;
    decodeAll(Codec::Utf8, view(os), true, out);
    return out.finish(VUX::Types::Nil());
}

// The file-system encoding is looked up at each call, so a later change to it applies to the next
// conversion.
Value encodeFS(const Value& chars) { return rightOrThrow(encodeWith(Encoding::fileSystemEncoding(), chars)); }
Value decodeFS(const Value& os) { return rightOrThrow(decodeWith(Encoding::fileSystemEncoding(), os)); }

std::string encodeFSBytes(const Value& chars) { return std::string(view(encodeFS(chars))); }

// When the file-system decoding gives no value, each byte becomes one character, which keeps names
// that cannot be decoded printable in messages.
Value decodeFSOrBytes(std::string_view bytes) {
    Value decoded = Encoding::decodeString(Encoding::codecOf(Encoding::fileSystemEncoding()), bytes);
    return decoded ? decoded : List::fromBytes(bytes);
}

}  // namespace vux::System::OsString
