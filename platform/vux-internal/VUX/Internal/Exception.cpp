/*
 * Defines the exception class records (TyCon, Show record, toException, fromException,
 * displayException) for SomeException and the built-in exception types, the SomeException values
 * made at constant initialization that the runtime's hooks hand out, and the catching, masking and
 * bracket actions built on rts::catch_exception and rts::with_masking_state. Raising passes a
 * value through its record's toException into a SomeException holding the record, a call-stack
 * context and the value. Catching asks the handler's record's fromException, which compares TyCon
 * fingerprints and answers Nothing for other types, so the exception is rethrown. Actions are
 * functions of one token argument, which every nested apply passes on.
 */
#include "VUX/Internal/Exception.h"

#include "Data/Either.h"
#include "VUX/Internal/Base.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Maybe.h"
#include "VUX/Internal/Show.h"
#include "VUX/Internal/Stack.h"

namespace vux::VUX::Internal::Exception {

using namespace VUX::Types;
using rts::force;
using rts::ref_slot;
using VUX::Record::fn;
using VUX::Record::ref;
namespace Record = VUX::Record;

VUX_DEFINE_MODULE(trModule, VUX_PACKAGE_ID, "VUX.Internal.Exception");
VUX_DEFINE_TYCON(tcSomeException, trModule, "SomeException", 0, kindType);
VUX_DEFINE_TYCON(tcErrorCall, trModule, "ErrorCall", 0, kindType);
VUX_DEFINE_TYCON(tcArithException, trModule, "ArithException", 0, kindType);
VUX_DEFINE_TYCON(tcAsyncException, trModule, "AsyncException", 0, kindType);
VUX_DEFINE_TYCON(tcNonTermination, trModule, "NonTermination", 0, kindType);
VUX_DEFINE_TYCON(tcSomeAsyncException, trModule, "SomeAsyncException", 0, kindType);
VUX_DEFINE_TYCON(tcMaskingState, trModule, "MaskingState", 0, kindType);

// A null reference answers false before anything is dereferenced; v is not forced here, so callers
// such as default_fromException force it first.
bool isSomeException(const Value& v) { return v && SomeException_type.holds(v.get()); }

// Both TyCon values are forced, and they match only when both halves of their fingerprints are
// equal.
bool sameTypeRep(const Value& a, const Value& b) {
    const Value& x = force(a);
    const Value& y = force(b);
    return tyConFingerprintHigh(x) == tyConFingerprintHigh(y) && tyConFingerprintLow(x) == tyConFingerprintLow(y);
}

// Each wrapper fetches the method from the record d and applies it to the argument.
Value toException(const Value& d, const Value& e) { return rts::apply(toException(d), e); }
Value fromException(const Value& d, const Value& some) { return rts::apply(fromException(d), some); }
Value displayException(const Value& d, const Value& e) { return rts::apply(displayException(d), e); }

namespace {

// A Show record whose every form is the fixed text of the value (`showsPrec _ x = showString t`).
template <Value (*Text)(const Value&)>
struct TextShow {
    // The precedence argument is ignored and the text is prepended to s, so showsPrec 11 of
    // divide-by-zero gives "divide by zero" followed by s, with no parentheses.
    static Value showsPrec(const Value&, const Value& x, const Value& s) {
        return List::op_plus_plus(Text(x), s);
    }
    static Value show(const Value& x) { return Text(x); }
};

// The texts by tag.
constexpr const char* kArithTexts[ArithException_type.constructors] = {
    "arithmetic overflow", "arithmetic underflow", "loss of precision", "divide by zero", "denormal",
    "Ratio has zero denominator"};
// The tables are indexed by the tag that force_tag answers, so their order follows the
// constructors' tags: tag 0 of AsyncException reads "stack overflow".
constexpr const char* kAsyncTexts[AsyncException_type.constructors] = {"stack overflow", "heap overflow",
                                                                      "thread killed", "user interrupt"};

// The message is field 0 of the forced ErrorCall.
Value errorCallText(const Value& x) { return rts::field(rts::force_as(ErrorCall_type, x), 0); }
Value arithTextOf(const Value& x) {
    // force_tag evaluates x and checks its type before the tag indexes the table.
    return List::fromBytes(kArithTexts[rts::force_tag(ArithException_type, x)]);
}
Value asyncTextOf(const Value& x) {
    return List::fromBytes(kAsyncTexts[rts::force_tag(AsyncException_type, x)]);
}
Value loopText(const Value& x) {
    // x is forced only so that a value of the wrong type raises; the text is fixed.
    rts::force_as(NonTermination_type, x);
    return List::fromBytes("<<loop>>");
}
Value someText(const Value& x) {
    const Value& s = rts::force_as(SomeException_type, x);
    // Shows the wrapped value through the record inside the SomeException; unlike
    // displaySomeExceptionText, the call stack is left out.
    return displayException(someExceptionRecord(s), someExceptionValue(s));
}

using ErrorCallShow = TextShow<&errorCallText>;
using ArithShow = TextShow<&arithTextOf>;
using AsyncShow = TextShow<&asyncTextOf>;
using LoopShow = TextShow<&loopText>;
using SomeShow = TextShow<&someText>;

}  // namespace

namespace {
// `showsPrec d (SomeAsyncException e)` is `showsPrec d e`, through e's own Show record.
Value showsSomeAsync(int64_t d, const Value& x, Value s) {
    // Field 0 is the inner Exception record and field 1 the value; the inner record's Show record
    // shows the value at the same precedence d.
    const Value& v = rts::force_as(SomeAsyncException_type, x);
    return Show::showsPrec(Exception_Show(rts::field(v, 0)), d, rts::field(v, 1), std::move(s));
}
}  // namespace

// Show records list showsPrec, show and showList in that order; the default methods are bound to
// the record they belong to.
constinit const Record::Static<Show::C_Show_class> inst_Show_SomeAsyncException_closure{
    fn<&Show::showsPrecWith<&showsSomeAsync>>, fn<&Show::default_show, &inst_Show_SomeAsyncException_closure>,
    fn<&Show::default_showList, &inst_Show_SomeAsyncException_closure>};
constinit const Record::Static<Show::C_Show_class> inst_Show_ErrorCall_closure{
    fn<&ErrorCallShow::showsPrec>, fn<&ErrorCallShow::show>, fn<&Show::default_showList, &inst_Show_ErrorCall_closure>};
constinit const Record::Static<Show::C_Show_class> inst_Show_ArithException_closure{
    fn<&ArithShow::showsPrec>, fn<&ArithShow::show>, fn<&Show::default_showList, &inst_Show_ArithException_closure>};
constinit const Record::Static<Show::C_Show_class> inst_Show_AsyncException_closure{
    fn<&AsyncShow::showsPrec>, fn<&AsyncShow::show>, fn<&Show::default_showList, &inst_Show_AsyncException_closure>};
constinit const Record::Static<Show::C_Show_class> inst_Show_NonTermination_closure{
    fn<&LoopShow::showsPrec>, fn<&LoopShow::show>, fn<&Show::default_showList, &inst_Show_NonTermination_closure>};
constinit const Record::Static<Show::C_Show_class> inst_Show_SomeException_closure{
    fn<&SomeShow::showsPrec>, fn<&SomeShow::show>, fn<&Show::default_showList, &inst_Show_SomeException_closure>};

// Exception records list the TyCon, the Show record, then toException, fromException and
// displayException; the defaults get their own record as self, so they can compare its TyCon and
// put it into the SomeException.
constinit const Record::Static<C_Exception_class> inst_Exception_ErrorCall_closure{
    ref(tcErrorCall), ref(inst_Show_ErrorCall_closure), fn<&default_toException, &inst_Exception_ErrorCall_closure>, fn<&default_fromException, &inst_Exception_ErrorCall_closure>,
    fn<&default_displayException, &inst_Exception_ErrorCall_closure>};
constinit const Record::Static<C_Exception_class> inst_Exception_ArithException_closure{
    ref(tcArithException), ref(inst_Show_ArithException_closure), fn<&default_toException, &inst_Exception_ArithException_closure>, fn<&default_fromException, &inst_Exception_ArithException_closure>,
    fn<&default_displayException, &inst_Exception_ArithException_closure>};
// AsyncException has its own toException and fromException, which add and remove a
// SomeAsyncException layer around the value.
constinit const Record::Static<C_Exception_class> inst_Exception_AsyncException_closure{
    ref(tcAsyncException), ref(inst_Show_AsyncException_closure), fn<&asyncExceptionToException, &inst_Exception_AsyncException_closure>, fn<&asyncExceptionFromException, &inst_Exception_AsyncException_closure>,
    fn<&default_displayException, &inst_Exception_AsyncException_closure>};
constinit const Record::Static<C_Exception_class> inst_Exception_NonTermination_closure{
    ref(tcNonTermination), ref(inst_Show_NonTermination_closure), fn<&default_toException, &inst_Exception_NonTermination_closure>, fn<&default_fromException, &inst_Exception_NonTermination_closure>,
    fn<&default_displayException, &inst_Exception_NonTermination_closure>};

namespace {
// SomeException is its own wrapper: toException is the identity and fromException always answers
// Just.
Value some_to(const Value& e) { return e; }
Value some_from(const Value& s) { return Maybe::Just(s); }
// Unlike the Show record, display adds the call stack when the context holds one.
Value some_display(const Value& s) { return displaySomeExceptionText(s); }
}  // namespace

namespace {
// SomeAsyncException displays as the exception inside.
Value someAsync_display(const Value& x) {
    const Value& v = rts::force_as(SomeAsyncException_type, x);
    // Field 0 is the inner record, so the inner type's own displayException gives the text.
    return displayException(rts::field(v, 0), rts::field(v, 1));
}
}  // namespace

constinit const Record::Static<C_Exception_class> inst_Exception_SomeAsyncException_closure{
    ref(tcSomeAsyncException),
    ref(inst_Show_SomeAsyncException_closure),
    fn<&default_toException, &inst_Exception_SomeAsyncException_closure>,
    fn<&default_fromException, &inst_Exception_SomeAsyncException_closure>,
    fn<&someAsync_display>};

constinit const Record::Static<C_Exception_class> inst_Exception_SomeException_closure{
    ref(tcSomeException), ref(inst_Show_SomeException_closure), fn<&some_to>, fn<&some_from>, fn<&some_display>};

// Static values of the enumerations and the SomeException values the runtime's hooks hand out.
namespace {
// Tags 0 to 5, in the order of kArithTexts; the tables below export these same objects.
constinit const rts::StaticNullary arith_values[6] = {
    rts::StaticNullary{0}, rts::StaticNullary{1}, rts::StaticNullary{2},
    rts::StaticNullary{3}, rts::StaticNullary{4}, rts::StaticNullary{5}};
constinit const rts::StaticNullary async_values[4] = {rts::StaticNullary{0}, rts::StaticNullary{1},
                                                      rts::StaticNullary{2}, rts::StaticNullary{3}};

// Builds a SomeException with an empty call stack from the record and value objects; both
// arguments are static objects, which lets the result be a constinit value.
template <class Record, class E>
constexpr rts::StaticCon<3> staticSome(const Record& d, const E& e) {
    return rts::StaticCon<3>(SomeException_tag, ref_slot(d.object()), ref_slot(Stack::EmptyCallStack_closure.object()),
                             ref_slot(e.object()));
}
// The layer holds the AsyncException record in field 0 and the value in field 1, the shape
// asyncExceptionFromException reads.
constexpr rts::StaticCon<2> staticSomeAsync(const rts::StaticNullary& e) {
    return rts::StaticCon<2>(SomeAsyncException_tag, ref_slot(inst_Exception_AsyncException_closure.object()),
                             ref_slot(e.object()));
}
}  // namespace

constinit rts::Object* const ArithException_closure_tbl[6] = {
    arith_values[0].object(), arith_values[1].object(), arith_values[2].object(),
    arith_values[3].object(), arith_values[4].object(), arith_values[5].object()};
constinit rts::Object* const AsyncException_closure_tbl[4] = {async_values[0].object(), async_values[1].object(),
                                                              async_values[2].object(), async_values[3].object()};
constinit const rts::StaticNullary NonTermination_closure{0};

namespace {
constinit const rts::StaticCon<3> some_arith[6] = {
    staticSome(inst_Exception_ArithException_closure, arith_values[0]), staticSome(inst_Exception_ArithException_closure, arith_values[1]),
    staticSome(inst_Exception_ArithException_closure, arith_values[2]), staticSome(inst_Exception_ArithException_closure, arith_values[3]),
    staticSome(inst_Exception_ArithException_closure, arith_values[4]), staticSome(inst_Exception_ArithException_closure, arith_values[5])};
// The asynchronous ones inside their SomeAsyncException layer.
constinit const rts::StaticCon<2> async_layers[4] = {staticSomeAsync(async_values[0]), staticSomeAsync(async_values[1]),
                                                     staticSomeAsync(async_values[2]), staticSomeAsync(async_values[3])};
// Each asynchronous value is wrapped twice: SomeException of the SomeAsyncException record, around
// the layer that holds the AsyncException record and value.
constinit const rts::StaticCon<3> some_async[4] = {staticSome(inst_Exception_SomeAsyncException_closure, async_layers[0]),
                                                   staticSome(inst_Exception_SomeAsyncException_closure, async_layers[1]),
                                                   staticSome(inst_Exception_SomeAsyncException_closure, async_layers[2]),
                                                   staticSome(inst_Exception_SomeAsyncException_closure, async_layers[3])};
constinit const rts::StaticCon<3> some_loop = staticSome(inst_Exception_NonTermination_closure, NonTermination_closure);

// Turns a runtime error kind into a prebuilt SomeException indexed by constructor tag;
// CompactionFailed becomes an ErrorCall of the runtime's text, and None gives a null reference.
Value makeRuntimeException(rts::RtsError kind) {
    switch (kind) {
        case rts::RtsError::NonTermination: return some_loop.value();
        case rts::RtsError::StackOverflow: return some_async[StackOverflow_tag].value();
        case rts::RtsError::HeapOverflow: return some_async[HeapOverflow_tag].value();
        case rts::RtsError::Overflow: return some_arith[Overflow_tag].value();
        case rts::RtsError::Underflow: return some_arith[Underflow_tag].value();
        case rts::RtsError::DivideByZero: return some_arith[DivideByZero_tag].value();
        case rts::RtsError::ThreadKilled: return some_async[ThreadKilled_tag].value();
        case rts::RtsError::CompactionFailed:
            return toException(inst_Exception_ErrorCall(), ErrorCall(List::fromBytes(rts::rts_error_text(kind))));
        case rts::RtsError::None: break;
    }
    return Value();
}

// The text of an exception value. One whose display raises or is empty (a wrong Show record, a
// message that is not a string) is described by the shape of the value inside.
std::string displayHook(const Value& v) {
    // A value that is not a SomeException is described by the runtime's view of its object.
    if (!isSomeException(v)) return "an exception that is not a SomeException: " + rts::describe(v.get());
    // A display that raises a runtime exception, or answers an empty text, falls through to the
    // description below.
    try {
        std::string text = displaySomeException(v);
        if (!text.empty()) return text;
    } catch (const rts::Exception&) {
    }
    const Value& inner = someExceptionValue(v);
    // The inner value is forced only when it is already evaluated, so describing it cannot run a
    // computation that might raise again.
    return "an exception that cannot be shown: " +
           rts::describe(rts::is_evaluated(inner) ? force(inner).get() : inner.get());
}

// The runtime's text becomes an ErrorCall with an empty call stack through the ErrorCall record's
// toException.
Value makeError(const std::string& text) {
    return toException(inst_Exception_ErrorCall(), ErrorCall(List::fromBytes(text)));
}

// Registers the hooks when the library is loaded, before any code of it can run.
struct RegisterHooks {
    // The constructor runs during static initialization of this library, so the hooks are set
    // before any of its code raises.
    RegisterHooks() {
        rts::set_exception_hooks(rts::ExceptionHooks{&makeRuntimeException, &displayHook, &makeError});
    }
} register_hooks;
}  // namespace

namespace {
Value dynamicRecord(const Value& tc, const Value& dShow);
}

// The TyCon is evaluated to a Value here; the record is built on each call.
Value exceptionRecord(const StaticTyCon& tyCon, Value dShow) { return dynamicRecord(tyCon.value(), dShow); }

namespace {
// A record made at run time. Its toException must put a record of the same type in the
// SomeException; referring to itself would be a cycle of counted references, so it makes a fresh
// one (equal by TyCon, which is all that handlers compare).
Value dynamicRecord(const Value& tc, const Value& dShow) {
    // Each toException call builds a fresh record with the same tc and dShow and wraps e with an
    // empty call stack.
    Value to = rts::fun<1>([tc, dShow](const Value& e) { return SomeException(dynamicRecord(tc, dShow), Stack::EmptyCallStack(), e); });
    // A value that is not a SomeException answers Nothing; otherwise the TyCon is compared with
    // the one of the record inside.
    Value from = rts::fun<1>([tc](const Value& some) -> Value {
        const Value& s = force(some);
        if (!isSomeException(s)) return Maybe::Nothing();
        if (sameTypeRep(tc, Exception_Typeable(someExceptionRecord(s))))
            return Maybe::Just(someExceptionValue(s));
        return Maybe::Nothing();
    });
    // displayException is plain show through dShow, without a call stack.
    Value display = rts::fun<1>([dShow](const Value& e) { return Show::show(dShow, e); });
    return C_Exception(tc, dShow, std::move(to), std::move(from), std::move(display));
}
}  // namespace

// The record self goes into the SomeException; throwWithCallStack replaces the empty stack when a
// stack is wanted.
Value default_toException(const Value& self, const Value& e) { return SomeException(self, Stack::EmptyCallStack(), e); }
Value default_fromException(const Value& self, const Value& some) {
    const Value& s = force(some);
    if (!isSomeException(s)) return Maybe::Nothing();
    // Matching is by TyCon only, so a record made by exceptionRecord and a fresh copy of it match
    // each other.
    if (sameTypeRep(Exception_Typeable(self), Exception_Typeable(someExceptionRecord(s))))
        return Maybe::Just(someExceptionValue(s));
    return Maybe::Nothing();
}
Value default_displayException(const Value& self, const Value& e) { return Show::show(Exception_Show(self), e); }

Value asyncExceptionToException(const Value& d, const Value& e) {
    // The outer SomeException holds the SomeAsyncException record; the layer inside holds d and e.
    return SomeException(inst_Exception_SomeAsyncException(), Stack::EmptyCallStack(), SomeAsyncException(d, e));
}

// Unwraps two layers: first fromException for SomeAsyncException, then a TyCon check of the
// layer's record against d. ThreadKilled raised through asyncExceptionToException answers Just
// ThreadKilled for the AsyncException record and Nothing for the ArithException one.
Value asyncExceptionFromException(const Value& d, const Value& some) {
    Value layer = default_fromException(inst_Exception_SomeAsyncException(), some);
    const Value& m = force(layer);  // the library's own Maybe
    if (m->tag != Maybe::Just_tag) return Maybe::Nothing();
    const Value& inner = rts::force_as(SomeAsyncException_type, rts::field(m, 0));
    if (!sameTypeRep(Exception_Typeable(d), Exception_Typeable(rts::field(inner, 0))))
        return Maybe::Nothing();
    return Maybe::Just(rts::field(inner, 1));
}

bool isThreadKilled(const rts::Exception& e) {
    // A runtime kind of ThreadKilled answers true even when the exception carries no value.
    if (e.kind() == rts::RtsError::ThreadKilled) return true;
    if (!isSomeException(e.value())) return false;
    // Otherwise the value must be an AsyncException, inside its SomeAsyncException layer, whose
    // tag is ThreadKilled.
    Value found = asyncExceptionFromException(inst_Exception_AsyncException(), e.value());
    const Value& m = force(found);  // the library's own Maybe
    return m->tag == Maybe::Just_tag &&
           rts::force_tag(AsyncException_type, rts::field(m, 0)) == ThreadKilled_tag;
}

// ---------------------------------------------------------------------------------------------
// Display

Value displaySomeExceptionText(const Value& some) {
    // The text is the record's display of the value, then a newline and the pretty call stack when
    // the context is not empty.
    const Value& s = rts::force_as(SomeException_type, some);
    Value text = displayException(someExceptionRecord(s), someExceptionValue(s));
    const Value& ctx = someExceptionContext(s);
    if (Stack::callStackIsEmpty(ctx)) return text;
    return List::op_plus_plus(std::move(text), Cons(List::boxChar('\n'), Stack::prettyCallStack(ctx)));
}

// The character list is converted to UTF-8 bytes for C++ callers.
std::string displaySomeException(const Value& some) { return List::toUtf8(displaySomeExceptionText(some)); }

// ---------------------------------------------------------------------------------------------
// Raising and handling

void throw_(const Value& d, const Value& e) { rts::raise(toException(d, e)); }

// toException runs first, so the record decides the record and value of the SomeException; only
// its context is replaced by callStack.
void throwWithCallStack(const Value& d, const Value& e, const Value& callStack) {
    Value made = toException(d, e);  // the record's own: a caller's record can make anything
    const Value& some = rts::force_as(SomeException_type, made);
    rts::raise(SomeException(someExceptionRecord(some), callStack, someExceptionValue(some)));
}

// The raise happens when the action runs, not when throwIO is applied.
Value throwIO(Value d, Value e) {
    return IO::io([d, e]() -> Value { throw_(d, e); });
}

// An exception the runtime raised without a value gets one from its kind; a kind with none, such
// as None, becomes the NonTermination exception, so handlers always receive a SomeException.
Value exceptionValue(const rts::Exception& ex) {
    if (ex.value()) return ex.value();
    Value made = makeRuntimeException(ex.kind());
    return made ? made : Value(some_loop.value());
}

namespace {
// Runs `body()`; on an exception of the record's type runs `onCaught(e, some)` under the
// handler's masking rule (rts::catch_exception), else passes the exception on unchanged.
template <class Body, class OnCaught>
Value runCatching(const Value& d, Body&& body, OnCaught&& onCaught) {
    // ex is rethrown unchanged when fromException answers Nothing, so outer handlers see the same
    // exception; the handler runs under the masking rule of rts::catch_exception.
    return rts::catch_exception(std::forward<Body>(body), [&](const rts::Exception& ex) -> Value {
        Value some = exceptionValue(ex);
        Value found = fromException(d, some);  // the record's answer, a caller's for a caller's record
        const Value& m = Maybe::forceMaybe(found);
        if (m->tag != Maybe::Just_tag) rts::rethrow(ex);
        return onCaught(rts::field(m, 0), some);
    });
}
}  // namespace

Value catch_(Value d, Value act, Value handler) {
    // The handler gets the caught value and the token, so its result is this action's result.
    return rts::fun<1>([d, act, handler](const Value& token) {
        return runCatching(
            d, [&] { return rts::apply(act, token); },
            [&](const Value& e, const Value&) { return rts::apply(handler, e, token); });
    });
}

// Like catch_, but the handler also gets the whole SomeException, call stack included.
Value catch2(Value d, Value act, Value handler) {
    return rts::fun<1>([d, act, handler](const Value& token) {
        return runCatching(
            d, [&] { return rts::apply(act, token); },
            [&](const Value& e, const Value& some) { return rts::apply(handler, e, some, token); });
    });
}

// Only the order of the arguments differs from catch_.
Value handle(Value d, Value handler, Value act) { return catch_(std::move(d), std::move(act), std::move(handler)); }

// A normal result becomes Right; an exception of d's type becomes Left of its value, and any other
// exception passes on.
Value try_(Value d, Value act) {
    return rts::fun<1>([d, act](const Value& token) {
        return runCatching(
            d, [&] { return Data::Either::Right(rts::apply(act, token)); },
            [](const Value& e, const Value&) { return Data::Either::Left(e); });
    });
}

// x is forced when the action runs, so an error inside x is raised in the order of the actions.
Value evaluate(Value x) {
    return IO::io([x]() -> Value { return rts::force(x); });
}

// ---------------------------------------------------------------------------------------------
// Masking

namespace {
using rts::MaskingState;

constinit const rts::StaticNullary masking_values[3] = {rts::StaticNullary{Unmasked_tag},
                                                        rts::StaticNullary{MaskedInterruptible_tag},
                                                        rts::StaticNullary{MaskedUninterruptible_tag}};

// Maps the runtime's masking state to the MaskingState constructor tag that indexes
// masking_values.
uint8_t maskingTag(MaskingState state) {
    switch (state) {
        case MaskingState::Unmasked: return Unmasked_tag;
        case MaskingState::MaskedInterruptible: return MaskedInterruptible_tag;
        case MaskingState::MaskedUninterruptible: return MaskedUninterruptible_tag;
    }
    __builtin_unreachable();
}

// The argument is the action's token; the answer is the static constructor of the current state.
Value getMaskingState_fn(const Value&) { return masking_values[maskingTag(rts::masking_state())].value(); }

// `restore act` for each state a masked section can have been entered from: runs act in that
// state (unmasking, or masking interruptibly or uninterruptibly).
template <MaskingState State>
Value restoreTo(const Value& act, const Value& token) {
    // act runs in State, and the previous state comes back when it returns or raises, through
    // with_masking_state.
    return rts::with_masking_state(State, [&] { return rts::apply(act, token); });
}
constinit const rts::StaticFun restore_closures[3] = {
    rts::StaticFun{rts::static_fun_info<&restoreTo<MaskingState::Unmasked>>},
    rts::StaticFun{rts::static_fun_info<&restoreTo<MaskingState::MaskedUninterruptible>>},
    rts::StaticFun{rts::static_fun_info<&restoreTo<MaskingState::MaskedInterruptible>>}};
// The entry is chosen by the numeric value of outer, so the order of restore_closures follows
// rts::MaskingState's numbering.
Value restoreFunction(MaskingState outer) { return restore_closures[static_cast<uint8_t>(outer)].value(); }

// Runs `body()` and, if it raises, `cleanup()` before passing the exception on unchanged.
template <class Body, class Cleanup>
Value onExceptionDo(Body&& body, Cleanup&& cleanup) {
    // cleanup runs before the rethrow; if cleanup itself raises, that exception passes on instead
    // of ex.
    return rts::catch_exception(std::forward<Body>(body), [&](const rts::Exception& ex) -> Value {
        cleanup();
        rts::rethrow(ex);
    });
}

// The shape of bracket, bracketOnError and finally: `before` (masked), then `thing a` in the
// caller's state; `after a` when thing raises and, if `always`, when it returns. Without `before`
// (finally) there is no resource: thing and after are plain actions.
Value bracketWith(const Value& before, const Value& after, const Value& thing, bool always, const Value& token) {
    // before runs masked interruptibly; outer is the state on entry, which thing runs in.
    return masked(MaskingState::MaskedInterruptible, [&](MaskingState outer) {
        // A null before is the finally form: thing and after then take only the token.
        const bool acquires = static_cast<bool>(before);
        Value a = acquires ? rts::apply(before, token) : Value();
        auto runThing = [&] {
            return rts::with_masking_state(outer, [&] {
                return acquires ? rts::apply(thing, a, token) : rts::apply(thing, token);
            });
        };
        auto runAfter = [&] { acquires ? rts::apply(after, a, token) : rts::apply(after, token); };
        // after runs once: on an exception inside onExceptionDo, otherwise below when always is
        // set, so bracketOnError runs it only on an exception; in both cases it stays masked.
        Value r = onExceptionDo(runThing, runAfter);
        if (always) runAfter();
        return r;
    });
}
}  // namespace

constinit rts::Object* const MaskingState_closure_tbl[3] = {masking_values[0].object(), masking_values[1].object(),
                                                            masking_values[2].object()};
constinit const rts::StaticFun getMaskingState_closure{rts::static_fun_info<&getMaskingState_fn>};

// io receives a restore function that returns to the caller's state, so a mask inside a masked
// section does not unmask.
Value mask(Value io) {
    return rts::fun<1>([io](const Value& token) {
        return masked(MaskingState::MaskedInterruptible,
                        [&](MaskingState outer) { return rts::apply(io, restoreFunction(outer), token); });
    });
}

// Without restore, act runs wholly masked interruptibly.
Value mask_(Value act) {
    return rts::fun<1>([act](const Value& token) {
        return masked(MaskingState::MaskedInterruptible, [&](MaskingState) { return rts::apply(act, token); });
    });
}

// Same as mask, but masking uninterruptibly; restore still returns to the caller's state.
Value uninterruptibleMask(Value io) {
    return rts::fun<1>([io](const Value& token) {
        return masked(MaskingState::MaskedUninterruptible,
                        [&](MaskingState outer) { return rts::apply(io, restoreFunction(outer), token); });
    });
}

Value uninterruptibleMask_(Value act) {
    return rts::fun<1>([act](const Value& token) {
        return masked(MaskingState::MaskedUninterruptible, [&](MaskingState) { return rts::apply(act, token); });
    });
}

// Only a masked-interruptible section is unmasked for act; an unmasked or uninterruptible caller
// runs act unchanged.
Value interruptible(Value act) {
    return rts::fun<1>([act](const Value& token) {
        if (rts::masking_state() != MaskingState::MaskedInterruptible) return rts::apply(act, token);
        return rts::with_masking_state(MaskingState::Unmasked, [&] { return rts::apply(act, token); });
    });
}

// what runs only when act raises, and the exception then passes on.
Value onException(Value act, Value what) {
    return rts::fun<1>([act, what](const Value& token) {
        return onExceptionDo([&] { return rts::apply(act, token); }, [&] { rts::apply(what, token); });
    });
}

Value bracket(Value before, Value after, Value thing) {
    return rts::fun<1>([before, after, thing](const Value& token) {
        return bracketWith(before, after, thing, true, token);
    });
}

Value bracket_(Value before, Value after, Value thing) {
    // const_ makes after and thing ignore the acquired resource.
    return bracket(std::move(before), Base::const_(std::move(after)), Base::const_(std::move(thing)));
}

Value bracketOnError(Value before, Value after, Value thing) {
    return rts::fun<1>([before, after, thing](const Value& token) {
        return bracketWith(before, after, thing, false, token);
    });
}

Value finally(Value act, Value sequel) {
    // A null before selects the finally form: sequel runs after act whether it returns or raises.
    return rts::fun<1>([act, sequel](const Value& token) { return bracketWith(Value(), sequel, act, true, token); });
}

// A tag of 6 or more raises a runtime error naming the expected type and the tag, instead of
// reading past the end of some_arith.
void throwArith(uint8_t tag) {
    if (RTS_UNLIKELY(tag >= ArithException_type.constructors))
        rts::raise_error(std::string("expected ") + ArithException_type.expected + ", got the tag " +
                         std::to_string(tag));
    rts::raise(some_arith[tag].value());
}
void divZeroError() { throwArith(DivideByZero_tag); }
void overflowError() { throwArith(Overflow_tag); }
void ratioZeroDenominatorError() { throwArith(RatioZeroDenominator_tag); }

}  // namespace vux::VUX::Internal::Exception
