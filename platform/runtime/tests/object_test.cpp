// Objects: constructors, static objects, counting, exceptions, byte arrays, mutable references.
#include <cstring>

#include "RuntimeTest.h"

using namespace vux;

namespace {

using namespace rts_test;
using rts::Value;

// Initialised at compile time (constinit), so it lives outside the heap;
// StaticObjectsAreNeverCounted relies on its count reading 0 however many Values point at it.
constinit const rts::StaticNullary unit_closure{0};
// Tag 3 with one reference slot, pointing at unit_closure's header, and one word slot holding 77;
// the tests read them back as field 0 and word 0.
constinit const rts::StaticCon<1, 1> static_pair{3, rts::ref_slot(&unit_closure.header), rts::word_slot(77)};

TEST(Object, ConstructorLayoutReferencesThenWords) {
    Value a = box(1);
    // The words are passed before the references, yet the two are indexed separately: field(c, i)
    // reaches the two Values and word(c, i) the two words, with 2.5 stored as its bit pattern and
    // read back by double_word.
    Value c = rts::con_words(2, {uint64_t(10), rts::bits_of(2.5)}, a, box(2));
    EXPECT_EQ(c->kind, rts::Kind::Con);
    EXPECT_EQ(rts::tag_of(c), 2);
    EXPECT_EQ(c->nptrs, 2);
    EXPECT_EQ(c->nwords, 2);
    EXPECT_TRUE(rts::same(rts::field(c, 0), a));
    EXPECT_EQ(unbox(rts::field(c, 1)), 2);
    EXPECT_EQ(rts::word(c, 0), 10u);
    EXPECT_EQ(rts::double_word(c, 1), 2.5);
    // 2 is the local `a` plus the constructor's reference field, so building the constructor
    // retained `a` instead of taking it over.
    EXPECT_EQ(count_of(a), 2u);
}

TEST(Object, StaticObjectsAreNeverCounted) {
    Value u = unit_closure.value();
    // Three more holders, and the count still reads 0.
    Value copies[3] = {u, u, u};
    EXPECT_EQ(count_of(u), 0u);
    Value cell = rts::con(1, u, static_pair.value());
    cell = Value();  // freeing a cell that points to static objects leaves them alone
    EXPECT_EQ(count_of(u), 0u);
    Value p = static_pair.value();
    EXPECT_EQ(rts::tag_of(p), 3);
    EXPECT_TRUE(rts::same(rts::field(p, 0), u));
    EXPECT_EQ(rts::word(p, 0), 77u);
    // Static objects keep the same alignment as heap allocations.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.get()) % rts::kAllocGranule, 0u);
}

TEST(Object, CopyRetainsMoveStealsDestructionReleases) {
    Value a = box(9);
    Value b = a;
    EXPECT_EQ(count_of(a), 2u);
    // The move empties `b` and leaves the count at 2, because the reference passes from b to c.
    Value c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(count_of(a), 2u);
    const Value& alias = c;
    c = alias;  // self-assignment keeps the object alive
    EXPECT_EQ(count_of(a), 2u);
    // Releasing `c` leaves `a` as the only holder.
    c = Value();
    EXPECT_EQ(count_of(a), 1u);
}

TEST(Object, HeapObjectsAreAligned) {
    // Eight allocations in a row, each checked on its own.
    for (int n = 0; n < 8; ++n) {
        Value v = rts::con_words(0, {uint64_t(n)});
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v.get()) % rts::kAllocGranule, 0u);
    }
}

// One row per runtime error: its kind, its expected text, and whether raising it yields an
// asynchronous exception.
struct ErrorText {
    rts::RtsError kind;
    const char* text;
    bool async;
};
TEST(Exception, RuntimeFailuresHaveTheirStandardTexts) {
    const ErrorText rows[] = {
        {rts::RtsError::NonTermination, "<<loop>>", false},
        {rts::RtsError::StackOverflow, "stack overflow", true},
        {rts::RtsError::HeapOverflow, "heap overflow", true},
        {rts::RtsError::Overflow, "arithmetic overflow", false},
        {rts::RtsError::Underflow, "arithmetic underflow", false},
        {rts::RtsError::DivideByZero, "divide by zero", false},
    };
    // Each row checks that the text agrees across rts_error_text, display and what(), and that the
    // kind and async flag survive the raise.
    for (const ErrorText& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_STREQ(rts::rts_error_text(row.kind), row.text);
        rts::Exception e = raised_by([&] { rts::raise(row.kind); });
        EXPECT_EQ(e.kind(), row.kind);
        EXPECT_EQ(e.is_async(), row.async);
        EXPECT_EQ(rts::display(e), row.text);
        EXPECT_STREQ(e.what(), row.text);
    }
}

TEST(Exception, CarriesTheLanguageValue) {
    Value payload = box(5);
    rts::Exception e = raised_by([&] { rts::raise(payload); });
    // The exception holds the very same object, not an equal copy.
    EXPECT_TRUE(rts::same(e.value(), payload));
    // A language value has no runtime error kind.
    EXPECT_EQ(e.kind(), rts::RtsError::None);
    EXPECT_FALSE(e.is_async());
    EXPECT_TRUE(raised_by([&] { rts::raise_async(payload); }).is_async());
}

TEST(Bytes, MutableUntilFrozenAndPinned) {
    Value b = rts::new_byte_array(100);
    EXPECT_TRUE(rts::bytes_mutable(b));
    EXPECT_EQ(rts::bytes_length(b), 100u);
    uint8_t* data = rts::bytes_data(b);
    // The data starts on a 16-byte boundary and a fresh array reads as all zeros.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(data[i], 0) << i;
    std::memcpy(data, "hello", 5);
    rts::freeze_byte_array(b);
    EXPECT_FALSE(rts::bytes_mutable(b));
    EXPECT_EQ(rts::bytes_data(b), data);  // freezing does not copy or move
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);

    // Built from bytes, the array is already frozen.
    Value c = rts::byte_array_from("abc", 3);
    EXPECT_FALSE(rts::bytes_mutable(c));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rts::bytes_data(c)), 3), "abc");
    EXPECT_EQ(rts::bytes_length(rts::new_byte_array(0)), 0u);
    Value big = rts::new_byte_array(1 << 20);  // beyond the small classes
    EXPECT_EQ(rts::bytes_data(big)[(1 << 20) - 1], 0);
}

TEST(Bytes, ImpossibleLengthRaisesHeapOverflow) {
    // A length no allocation can hold must surface as the HeapOverflow runtime exception.
    EXPECT_EQ(raised_by([] { rts::new_byte_array(SIZE_MAX - 4); }).kind(), rts::RtsError::HeapOverflow);
}

TEST(MutVar, ReadWriteModify) {
    Value r = rts::new_mut_var(box(1));
    EXPECT_EQ(unbox(rts::read_mut_var(r)), 1);
    Value two = box(2);
    rts::write_mut_var(r, two);
    EXPECT_TRUE(rts::same(rts::read_mut_var(r), two));
    // Two holders: the local `two` and the reference's contents.
    EXPECT_EQ(count_of(two), 2u);
    // modify_mut_var stores the function's result (2 * 10 = 20) and returns the value it replaced.
    Value old = rts::modify_mut_var(r, [](const Value& v) { return box(unbox(v) * 10); });
    EXPECT_TRUE(rts::same(old, two));
    EXPECT_EQ(unbox(rts::read_mut_var(r)), 20);
    old = Value();
    // Once `old` is dropped, `two` is held only by its local, because the reference no longer
    // contains it.
    EXPECT_EQ(count_of(two), 1u);
}

TEST(MutVar, ModifyMayReadReferencesIncludingItself) {
    Value r = rts::new_mut_var(box(3));
    Value s = rts::new_mut_var(box(4));
    rts::modify_mut_var(r, [&](const Value& v) {
        // The reference is not locked while the function runs, and it still holds its old
        // contents: 3 (v) + 3 (read of r) + 4 (read of s) = 10.
        return box(unbox(v) + unbox(rts::read_mut_var(r)) + unbox(rts::read_mut_var(s)));
    });
    EXPECT_EQ(unbox(rts::read_mut_var(r)), 10);
}

TEST(MutVar, ThrowingModifyLeavesTheContents) {
    Value r = rts::new_mut_var(box(3));
    // The function raises before returning, so no write happens and the contents stay 3.
    raised_by([&] { rts::modify_mut_var(r, [](const Value&) -> Value { rts::raise(rts::RtsError::Overflow); }); });
    EXPECT_EQ(unbox(rts::read_mut_var(r)), 3);
}

}  // namespace
