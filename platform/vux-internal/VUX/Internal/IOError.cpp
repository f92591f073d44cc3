/*
 * Builds, shows, compares, raises and inspects IOException values, and maps error numbers to error
 * kinds. Each of the 19 error kinds is a static nullary object whose tag is its index in
 * IOErrorType_closure_tbl, and the same tag indexes kKindTexts for its text. Constructors assemble
 * the six fields (handle, kind, location, description, errno, file name). Raising and catching go
 * through the Exception module with inst_Exception_IOException. Accessors and setters force the
 * error first; setters build a new value and leave the original unchanged.
 */
#include "VUX/Internal/IOError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "Data/Either.h"
#include "VUX/Classes.h"
#include "VUX/Internal/Exception.h"
#include "VUX/Internal/HandleTypes.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"

namespace vux::VUX::Internal::IOError {

using namespace VUX::Types;
using rts::force;
using VUX::Record::fn;
using VUX::Record::ref;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Internal.IOError");
VUX_DEFINE_TYCON(tcIOException, trModule, "IOException", 0, kindType);
VUX_DEFINE_TYCON(tcIOErrorType, trModule, "IOErrorType", 0, kindType);

namespace {
// One StaticNullary per index, with tag equal to the index, built at compile time so the table
// below can be constinit.
template <size_t... I>
constexpr std::array<rts::StaticNullary, sizeof...(I)> makeKinds(std::index_sequence<I...>) {
    return {rts::StaticNullary{static_cast<uint8_t>(I)}...};
}
constinit const std::array<rts::StaticNullary, kIOErrorTypes> kinds =
    makeKinds(std::make_index_sequence<kIOErrorTypes>{});
// Indexed by tag, so the order must match the tag constants in the header: tag 7 (UserError_tag)
// is "user error", and tag 11 (OtherError_tag) is "failed".
constexpr const char* kKindTexts[kIOErrorTypes] = {"already exists",
                                                   "does not exist",
                                                   "resource busy",
                                                   "resource exhausted",
                                                   "end of file",
                                                   "illegal operation",
                                                   "permission denied",
                                                   "user error",
                                                   "unsatisfied constraints",
                                                   "system error",
                                                   "protocol error",
                                                   "failed",
                                                   "invalid argument",
                                                   "inappropriate type",
                                                   "hardware fault",
                                                   "unsupported operation",
                                                   "timeout",
                                                   "resource vanished",
                                                   "interrupted"};
}  // namespace

// Entry i is the object of kinds[i], and IOErrorType(tag) adopts entry tag. The 19 entries are
// spelled out and must stay in step with kIOErrorTypes.
constinit rts::Object* const IOErrorType_closure_tbl[kIOErrorTypes] = {
    kinds[0].object(),  kinds[1].object(),  kinds[2].object(),  kinds[3].object(),  kinds[4].object(),
    kinds[5].object(),  kinds[6].object(),  kinds[7].object(),  kinds[8].object(),  kinds[9].object(),
    kinds[10].object(), kinds[11].object(), kinds[12].object(), kinds[13].object(), kinds[14].object(),
    kinds[15].object(), kinds[16].object(), kinds[17].object(), kinds[18].object()};

// A tag outside the table, for example 19, gets the OtherError text "failed" instead of reading
// past kKindTexts.
const char* ioErrorTypeText(uint8_t tag) { return tag < kIOErrorTypes ? kKindTexts[tag] : "failed"; }

namespace {
// The tag of a caller's IOErrorType.
uint8_t kindTag(const Value& k) { return rts::force_tag(IOErrorType_type, k); }

// Ignores the precedence and puts the kind's text in front of s; kindTag forces k and checks that
// it is an IOErrorType.
Value showsKind(int64_t, const Value& k, Value s) {
    return Show::showText(kKindTexts[kindTag(k)], std::move(s));
}
// Two kinds are equal exactly when their tags are.
Value eqKind(const Value& a, const Value& b) { return fromBool(kindTag(a) == kindTag(b)); }
}  // namespace

// showsPrec comes from showsKind; show and showList are the default ones, each given this same
// record as its instance.
constinit const Record::Static<Show::C_Show_class> inst_Show_IOErrorType_closure{
    fn<&Show::showsPrecWith<&showsKind>>, fn<&Show::default_show, &inst_Show_IOErrorType_closure>,
    fn<&Show::default_showList, &inst_Show_IOErrorType_closure>};
constinit const Record::Static<Classes::C_Eq_class> inst_Eq_IOErrorType_closure{
    fn<&eqKind>, fn<&Classes::default_op_slash_eq, &inst_Eq_IOErrorType_closure>};

// ---------------------------------------------------------------------------------------------
// Text

Value showsIOException(int64_t, const Value& x, Value s) {
    // The text is built back to front, starting from s. For the file "notes.txt", location
    // "openFile", kind NoSuchThing and description "No such file or directory", the steps wrap s
    // in " (…)", then put "does not exist" in front, then "openFile: ", then "notes.txt: ".
    const Value& e = forceIOException(x);
    const Value& description = ioe_description(e);
    Value tail = std::move(s);
    // An empty description adds nothing, not even the parentheses.
    if (!List::null(description))
        tail = Show::showText(" (", List::op_plus_plus(description, Show::showText(")", std::move(tail))));
    tail = Show::showText(kKindTexts[kindTag(ioe_type(e))], std::move(tail));
    const Value& location = ioe_location(e);
    if (!List::null(location)) tail = List::op_plus_plus(location, Show::showText(": ", std::move(tail)));
    // A file name takes precedence. The handle is shown at precedence 11 only when there is no
    // file name, and with neither the text starts at the location or at the kind.
    const Value& name = force(ioe_filename(e));
    if (Maybe::isJust(name))
        return List::op_plus_plus(rts::field(name, 0), Show::showText(": ", std::move(tail)));
    const Value& handle = force(ioe_handle(e));
    if (Maybe::isJust(handle))
        return HandleTypes::showsHandle(11, rts::field(handle, 0), Show::showText(": ", std::move(tail)));
    return tail;
}

constinit const Record::Static<Show::C_Show_class> inst_Show_IOException_closure{
    fn<&Show::showsPrecWith<&showsIOException>>, fn<&Show::default_show, &inst_Show_IOException_closure>,
    fn<&Show::default_showList, &inst_Show_IOException_closure>};
// The type constructor tcIOException and the Show instance above identify the type; conversion to
// and from SomeException and the display text use the defaults.
constinit const Record::Static<Exception::C_Exception_class> inst_Exception_IOException_closure{
    ref(tcIOException), ref(inst_Show_IOException_closure),
    fn<&Exception::default_toException, &inst_Exception_IOException_closure>,
    fn<&Exception::default_fromException, &inst_Exception_IOException_closure>,
    fn<&Exception::default_displayException, &inst_Exception_IOException_closure>};

namespace {
// Nothing equals Nothing, Just a equals Just b when eq(a, b), and Nothing never equals Just.
bool eqMaybe(const Value& a, const Value& b, bool (*eq)(const Value&, const Value&)) {
    const Value& x = force(a);
    const Value& y = force(b);
    if (Maybe::isJust(x) != Maybe::isJust(y)) return false;
    return !Maybe::isJust(x) || eq(rts::field(x, 0), rts::field(y, 0));
}
// Compares two boxed Ints by their forced values.
bool eqInt(const Value& a, const Value& b) { return intOf(force(a)) == intOf(force(b)); }

// Compares all six fields, the kind by tag. Because && stops at the first difference, fields after
// a mismatch are never forced.
bool eqIOException(const Value& a, const Value& b) {
    const Value& x = forceIOException(a);
    const Value& y = forceIOException(b);
    return eqMaybe(ioe_handle(x), ioe_handle(y), &HandleTypes::eqHandle) &&
           kindTag(ioe_type(x)) == kindTag(ioe_type(y)) &&
           List::eqString(ioe_location(x), ioe_location(y)) &&
           List::eqString(ioe_description(x), ioe_description(y)) &&
           eqMaybe(ioe_errno(x), ioe_errno(y), &eqInt) &&
           eqMaybe(ioe_filename(x), ioe_filename(y), &List::eqString);
}
Value eqIOExceptionOp(const Value& a, const Value& b) { return fromBool(eqIOException(a, b)); }
}  // namespace

constinit const Record::Static<Classes::C_Eq_class> inst_Eq_IOException_closure{
    fn<&eqIOExceptionOp>, fn<&Classes::default_op_slash_eq, &inst_Eq_IOException_closure>};

// ---------------------------------------------------------------------------------------------
// Building and raising

Value userError(Value message) {
    // The location is empty and the handle, errno and file name are Nothing, so the text is "user
    // error" followed by the message in parentheses when it is not empty.
    return IOError(Maybe::Nothing(), IOErrorType(UserError_tag), Nil(), std::move(message), Maybe::Nothing(),
                   Maybe::Nothing());
}

Value mkIOError(Value kind, Value location, Value maybeHandle, Value maybeFilePath) {
    return IOError(std::move(maybeHandle), std::move(kind), std::move(location), Nil(), Maybe::Nothing(),
                   std::move(maybeFilePath));
}

// The location becomes one character per byte, while the description is decoded as UTF-8, with
// each malformed byte becoming U+FFFD.
Value mkIOErrorText(uint8_t kind, std::string_view location, std::string_view description) {
    return IOError(Maybe::Nothing(), IOErrorType(kind), List::fromBytes(location),
                   List::fromUtf8(description), Maybe::Nothing(), Maybe::Nothing());
}

// Several numbers share a kind, and any number not listed maps to OtherError_tag. For example,
// ENOENT gives NoSuchThing_tag (1), shown as "does not exist", and EAGAIN gives
// ResourceExhausted_tag.
uint8_t errnoKind(int e) {
    switch (e) {
        case EEXIST:
        case EALREADY:
        case EISCONN:
        case EINPROGRESS: return AlreadyExists_tag;
        case ENOENT:
        case ENXIO:
        case ESRCH:
        case ECHILD:
        case ECONNREFUSED:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETUNREACH: return NoSuchThing_tag;
        case EBUSY:
        case EADDRINUSE:
        case EDEADLK:
        case ETXTBSY: return ResourceBusy_tag;
        case E2BIG:
        case EAGAIN:
        case EMFILE:
        case EMLINK:
        case EMSGSIZE:
        case ENFILE:
        case ENOBUFS:
        case ENOLCK:
        case ENOMEM:
        case ENOSPC: return ResourceExhausted_tag;
        case ENOTTY: return IllegalOperation_tag;
        case EACCES:
        case EPERM:
        case EROFS:
        case EDQUOT:
        case EFBIG: return PermissionDenied_tag;
        case ENOTEMPTY: return UnsatisfiedConstraints_tag;
        case EPROTONOSUPPORT:
        case EPROTOTYPE: return ProtocolError_tag;
        case EINVAL:
        case EBADF:
        case EDOM:
        case EDESTADDRREQ:
        case ELOOP:
        case ENAMETOOLONG:
        case ENOEXEC:
        case ENOTCONN:
        case ENOTSOCK:
        case EILSEQ: return InvalidArgument_tag;
        case EISDIR:
        case ENOTDIR: return InappropriateType_tag;
        case EIO: return HardwareFault_tag;
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT:
        case ENODEV:
        case ENOSYS:
        case EOPNOTSUPP:
        case ERANGE:
        case ESPIPE:
        case EXDEV: return UnsupportedOperation_tag;
        case ETIMEDOUT: return TimeExpired_tag;
        case EPIPE:
        case ECONNRESET:
        case ECONNABORTED:
        case ENETDOWN:
        case ENETRESET: return ResourceVanished_tag;
        case EINTR: return Interrupted_tag;
        default: return OtherError_tag;
    }
}

Value errnoToIOError(Value location, int errnum, Value maybeHandle, Value maybeFilePath) {
    // This is the GNU form of strerror_r, which returns the text either in buf or in a static
    // string, so only the returned pointer is used.
    char buf[256];
    const char* text = strerror_r(errnum, buf, sizeof buf);
    // The error number is kept as Just an Int, so ioeGetErrno can recover it.
    return IOError(std::move(maybeHandle), IOErrorType(errnoKind(errnum)), std::move(location),
                   List::fromUtf8(text), Maybe::Just(I_hash(errnum)), std::move(maybeFilePath));
}

// Raised with the IOException instance, so catchIOError and any handler typed for IOException can
// catch it.
void throwIOError(const Value& e) { Exception::throw_(inst_Exception_IOException(), e); }

// Nothing is raised when the action is built; e is copied into the action and raised each time the
// action is run. The lambda never returns normally.
Value ioError(Value e) {
    return IO::io([e]() -> Value { throwIOError(e); });
}
// Same as above, with the call stack passed along so the raised exception's context holds it.
Value ioError(Value e, Value callStack) {
    return IO::io([e, callStack]() -> Value {
        Exception::throwWithCallStack(inst_Exception_IOException(), e, callStack);
    });
}

// errno is read before anything else runs, because the allocations made to build the error may
// overwrite it.
void throwErrno(std::string_view location) {
    int e = errno;
    throwIOError(errnoToIOError(List::fromBytes(location), e, Maybe::Nothing(), Maybe::Nothing()));
}
void throwErrnoPath(std::string_view location, Value path) {
    int e = errno;
    throwIOError(
        errnoToIOError(List::fromBytes(location), e, Maybe::Nothing(), Maybe::Just(std::move(path))));
}

// Only an IOException reaches the handler, since the match goes through the IOException instance.
Value catchIOError(Value act, Value handler) {
    return Exception::catch_(inst_Exception_IOException(), std::move(act), std::move(handler));
}
Value tryIOError(Value act) { return Exception::try_(inst_Exception_IOException(), std::move(act)); }

namespace {
// A copy of an evaluated error with field i replaced.
Value withField(const Value& e, size_t i, Value v) {
    // Field index i: 0 handle, 1 kind, 2 location, 3 description, 4 errno, 5 file name. The other
    // five fields are shared with e.
    const Value& x = forceIOException(e);
    Value f[6] = {ioe_handle(x),      ioe_type(x),  ioe_location(x),
                  ioe_description(x), ioe_errno(x), ioe_filename(x)};
    f[i] = std::move(v);
    return IOError(f[0], f[1], f[2], f[3], f[4], f[5]);
}
// `mplus`: the first when it is Just.
Value orElse(const Value& first, Value second) {
    // Forces first; for example, orElse(Just h1, Just h2) gives Just h1, and orElse(Nothing, Just
    // h2) gives Just h2.
    return Maybe::isJust(force(first)) ? first : std::move(second);
}
}  // namespace

// The location is always replaced. The handle and file name are kept when already Just, and the
// kind, description and errno are copied unchanged.
Value annotateIOError(const Value& e, Value location, Value maybeHandle, Value maybeFilePath) {
    const Value& x = forceIOException(e);
    return IOError(orElse(ioe_handle(x), std::move(maybeHandle)), ioe_type(x), std::move(location),
                   ioe_description(x), ioe_errno(x), orElse(ioe_filename(x), std::move(maybeFilePath)));
}

// The handler applies f to the caught error and returns an action that raises the result.
// Exceptions of other types pass through catchIOError untouched.
Value modifyIOError(Value f, Value act) {
    Value handler = rts::fun<1>([f](const Value& e) { return ioError(rts::apply(f, e)); });
    return catchIOError(std::move(act), std::move(handler));
}

Value ioeGetErrorType(const Value& e) { return ioe_type(forceIOException(e)); }
// For a user error this is the description as stored; for any other kind it is the kind's text as
// a fresh list, for example "permission denied" for PermissionDenied_tag.
Value ioeGetErrorString(const Value& e) {
    const Value& x = forceIOException(e);
    const uint8_t kind = kindTag(ioe_type(x));
    if (kind == UserError_tag) return ioe_description(x);
    return List::fromBytes(kKindTexts[kind]);
}
Value ioeGetLocation(const Value& e) { return ioe_location(forceIOException(e)); }
Value ioeGetHandle(const Value& e) { return ioe_handle(forceIOException(e)); }
Value ioeGetFileName(const Value& e) { return ioe_filename(forceIOException(e)); }
// Nothing gives nullopt; otherwise the boxed Int is forced and narrowed to int.
std::optional<int> ioeGetErrno(const Value& e) {
    const Value& m = Maybe::forceMaybe(ioe_errno(forceIOException(e)));
    if (m->tag == Maybe::Nothing_tag) return std::nullopt;
    return static_cast<int>(intOf(force(rts::field(m, 0))));
}
Value ioeSetErrorType(const Value& e, Value kind) { return withField(e, 1, std::move(kind)); }
Value ioeSetErrorString(const Value& e, Value description) { return withField(e, 3, std::move(description)); }
Value ioeSetLocation(const Value& e, Value location) { return withField(e, 2, std::move(location)); }
// These two setters wrap the given value in Just, so callers pass a bare handle or path.
Value ioeSetHandle(const Value& e, Value handle) { return withField(e, 0, Maybe::Just(std::move(handle))); }
Value ioeSetFileName(const Value& e, Value path) { return withField(e, 5, Maybe::Just(std::move(path))); }

// Forces the error and then its kind, and returns the kind's tag, which each predicate below
// compares with one constant.
uint8_t ioErrorKind(const Value& e) { return kindTag(ioe_type(forceIOException(e))); }
bool isAlreadyExistsError(const Value& e) { return ioErrorKind(e) == AlreadyExists_tag; }
bool isDoesNotExistError(const Value& e) { return ioErrorKind(e) == NoSuchThing_tag; }
bool isAlreadyInUseError(const Value& e) { return ioErrorKind(e) == ResourceBusy_tag; }
bool isFullError(const Value& e) { return ioErrorKind(e) == ResourceExhausted_tag; }
bool isEOFError(const Value& e) { return ioErrorKind(e) == EOF_tag; }
bool isIllegalOperation(const Value& e) { return ioErrorKind(e) == IllegalOperation_tag; }
bool isPermissionError(const Value& e) { return ioErrorKind(e) == PermissionDenied_tag; }
bool isUserError(const Value& e) { return ioErrorKind(e) == UserError_tag; }
bool isResourceVanishedError(const Value& e) { return ioErrorKind(e) == ResourceVanished_tag; }

// Returns a null Value when the exception carries no value, the value is not a SomeException, or
// fromException gives Nothing; otherwise it returns the IOException inside the Just.
Value ioExceptionOf(const rts::Exception& e) {
    Value some = Exception::exceptionValue(e);
    if (!some || !Exception::isSomeException(force(some))) return Value();
    Value m = Exception::fromException(inst_Exception_IOException(), some);
    const Value& r = force(m);
    return Maybe::isJust(r) ? rts::field(r, 0) : Value();
}

}  // namespace vux::VUX::Internal::IOError

// These read and write the calling thread's errno for callers that use the C calling convention.
extern "C" int __hscore_get_errno(void) { return errno; }
extern "C" void __hscore_set_errno(int e) { errno = e; }
