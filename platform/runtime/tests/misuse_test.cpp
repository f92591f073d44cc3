// A caller's mistakes that the runtime's checks catch in every build: reading a field or word a
// value does not have, reading a value that is not an evaluated constructor, applying a value
// that is not a function. Each raises an rts::Exception naming what was expected and what was
// found, never a signal.
#include <functional>
#include <string>

#include "RuntimeTest.h"
#include "rts/Compact.h"
#include "rts/rts.h"

using namespace vux;

namespace {

using rts::Value;
using rts_test::box;
using rts_test::raised_by;

struct Misuse {
    const char* name;
    std::function<void()> body;
    const char* expected;  // what the text must say was expected
    const char* found;     // and what it must say was found
};

TEST(Misuse, EachCheckNamesTheExpectedAndTheFoundValue) {
    const Value pair = rts::con(1, box(1), box(2));
    const Value number = box(7);
    const Value f = rts::fun<2>([](const Value& a, const Value&) { return a; });
    const Value partial = rts::apply(f, number);
    const Value pending = rts::delay([] { return box(1); });
    const Value bytes = rts::new_byte_array(3);
    const Misuse cases[] = {
        {"a field beyond the references", [&] { (void)rts::field(pair, 2); },
         "expected an evaluated constructor with at least 3 reference fields",
         "a constructor with tag 1 and 2 fields"},
        {"a field of a boxed number", [&] { (void)rts::field(number, 0); }, "at least 1 reference fields",
         "a constructor with tag 0, 0 fields and 1 unboxed word"},
        {"a word of a pair", [&] { (void)rts::word(pair, 0); }, "at least 1 unboxed words",
         "a constructor with tag 1 and 2 fields"},
        {"a word beyond the words", [&] { (void)rts::int_word(number, 1); }, "at least 2 unboxed words",
         "1 unboxed word"},
        {"a field of a function", [&] { (void)rts::field(f, 0); }, "an evaluated constructor",
         "a function of 2 arguments"},
        {"the tag of a partial application", [&] { (void)rts::tag_of(partial); }, "an evaluated constructor",
         "a partial application missing 1 argument"},
        {"a field of an unforced computation", [&] { (void)rts::field(pending, 0); },
         "an evaluated constructor", "an unevaluated suspended computation"},
        {"a byte array's data of a pair", [&] { (void)rts::bytes_data(pair); }, "expected a byte array",
         "a constructor with tag 1"},
        {"the length of a non-array", [&] { (void)rts::bytes_length(f); }, "expected a byte array",
         "a function"},
        {"a field of a byte array", [&] { (void)rts::field(bytes, 0); }, "an evaluated constructor",
         "a mutable byte array"},
        {"applying a constructor", [&] { (void)rts::apply(pair, number); }, "expected a function",
         "a constructor with tag 1 and 2 fields"},
        {"applying a number to two arguments", [&] { (void)rts::apply(number, number, number); },
         "expected a function", "1 unboxed word"},
        {"over-applying a function", [&] { (void)rts::apply(f, number, number, number); },
         "expected a function", "a constructor with tag 0, 0 fields and 1 unboxed word"},
        {"forcing an empty reference", [] { (void)rts::force(Value()); }, "expected a value",
         "an empty reference"},
        {"the arity of a constructor", [&] { (void)rts::arity_of(pair); }, "expected a function", "tag 1"},
        {"whether a value lies in an empty reference's region",
         [&] { (void)rts::compactContains_hash(Value(), number); }, "expected a compact region",
         "an empty reference"},
        {"the size of a pair's region", [&] { (void)rts::compactSize_hash(pair); },
         "expected a compact region", "a constructor with tag 1"},
        {"a copy into a function's region", [&] { (void)rts::compactAdd_hash(f, number); },
         "expected a compact region", "a function of 2 arguments"},
        {"the blocks of a byte array's region", [&] { (void)rts::compactGetFirstBlock_hash(bytes); },
         "expected a compact region", "a mutable byte array"},
        {"whether a constructor of tag 1 is a mutable array", [&] { (void)rts::bytes_mutable(pair); },
         "expected a byte array", "a constructor with tag 1 and 2 fields"},
        {"shrinking a constructor of tag 1", [&] { rts::shrink_byte_array(pair, 0); },
         "expected a mutable byte array of at least 0 bytes", "a constructor with tag 1 and 2 fields"},
        {"shrinking a byte array to a greater length", [&] { rts::shrink_byte_array(bytes, 4); },
         "expected a mutable byte array of at least 4 bytes", "a mutable byte array"},
        {"shrinking an empty reference", [] { rts::shrink_byte_array(Value(), 0); },
         "expected a mutable byte array", "an empty reference"},
        {"freezing a pair", [&] { rts::freeze_byte_array(pair); }, "expected a byte array",
         "a constructor with tag 1 and 2 fields"},
        {"reading a pair as a mutable reference", [&] { (void)rts::read_mut_var(pair); },
         "expected a mutable reference", "a constructor with tag 1 and 2 fields"},
        {"reading a number as a mutable reference", [&] { (void)rts::read_mut_var(number); },
         "expected a mutable reference", "1 unboxed word"},
        {"writing a function as a mutable reference", [&] { rts::write_mut_var(f, number); },
         "expected a mutable reference", "a function of 2 arguments"},
        {"modifying an empty reference", [&] { (void)rts::modify_mut_var(Value(), [](const Value& v) { return v; }); },
         "expected a mutable reference", "an empty reference"},
    };
    for (const Misuse& m : cases) {
        SCOPED_TRACE(m.name);
        const rts::Exception e = raised_by(m.body);
        const std::string text = e.what();
        EXPECT_NE(text.find(m.expected), std::string::npos) << text;
        EXPECT_NE(text.find(m.found), std::string::npos) << text;
        EXPECT_EQ(rts::display(e), text);
    }
}

// Types described by their constructors' fields: up to three constructors are compared one by one,
// more through the table by tag.
constexpr rts::DataType Shape_type{"a Shape (Dot, Circle or Box)", {{}, {0, 1}, {2}}};
constexpr rts::DataType Colour_type = rts::enumeration<5>("a Colour");
constexpr rts::DataType Wrapped_type{"a Wrapped", {{1}}};

// Runs each of the four readers of `type` on `v` (the two that take an evaluated value on v forced
// when it can be) and checks that each raises naming the type.
template <size_t N>
void expect_each_reader_refuses(const rts::DataType<N>& type, const Value& v) {
    const std::string expected = std::string("expected ") + type.expected + ", got ";
    Value evaluated = v;
    if (v && v->kind == rts::Kind::Thunk) {
        try {
            evaluated = rts::force(v);
        } catch (const rts::Exception&) {
        }
    }
    const std::function<void()> readers[] = {
        [&] { (void)rts::force_as(type, v); },
        [&] { (void)rts::force_tag(type, v); },
        [&] { (void)rts::check_as(type, evaluated); },
        [&] { (void)rts::tag_as(type, evaluated); },
    };
    for (const auto& read : readers) {
        const std::string text = rts_test::raised_by(read).what();
        EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    }
    if (evaluated) {
        EXPECT_FALSE(type.holds(evaluated.get()));
    }
}

TEST(Misuse, ADataTypeTakesOnlyItsConstructorsWithTheirFields) {
    const Value f = rts::fun<1>([](const Value& x) { return x; });
    double half = 0.5;
    const Value wrong[] = {
        rts::con(200),                                 // a fieldless constructor past every range
        rts::con(0, box(1), box(2)),                   // a pair
        rts::con(3, box(1), box(2)),                   // a node of another type with two fields
        f,                                             // a function
        rts::apply(rts::fun<2>([](const Value& a, const Value&) { return a; }), box(1)),  // partial
        box(7),                                        // a boxed Int
        rts::con_word(0, rts::bits_of(half)),          // a boxed Double
        Value(),                                       // an empty reference
        rts::delay([] { return rts::con(200); }),      // a computation whose value is none of them
        rts::new_byte_array(2),
        rts::new_mut_var(box(1)),
    };
    for (size_t i = 0; i < std::size(wrong); ++i) {
        SCOPED_TRACE(i);
        expect_each_reader_refuses(Shape_type, wrong[i]);
        expect_each_reader_refuses(Colour_type, wrong[i]);
        expect_each_reader_refuses(Wrapped_type, wrong[i]);
    }
    // The right tag with other fields is another type's value.
    expect_each_reader_refuses(Shape_type, rts::con(1, box(1)));       // Circle holds a word
    expect_each_reader_refuses(Shape_type, rts::con(2, box(1)));       // Box holds two references
    expect_each_reader_refuses(Shape_type, rts::con_word(0, 1));      // Dot holds nothing
    expect_each_reader_refuses(Colour_type, rts::con(4, box(1)));
    expect_each_reader_refuses(Colour_type, rts::con(5));              // one past the last
    expect_each_reader_refuses(Wrapped_type, rts::con(1, box(1)));
}

TEST(Misuse, ADataTypeReadsEachOfItsConstructors) {
    const Value shapes[] = {rts::con(0), rts::con_word(1, 9), rts::con(2, box(1), box(2))};
    for (uint8_t tag = 0; tag < 3; ++tag) {
        const Value suspended = rts::delay([v = shapes[tag]] { return v; });
        EXPECT_EQ(rts::force_tag(Shape_type, suspended), tag);
        EXPECT_EQ(rts::tag_as(Shape_type, shapes[tag]), tag);
        EXPECT_EQ(rts::force_as(Shape_type, shapes[tag]).get(), shapes[tag].get());
    }
    for (uint8_t tag = 0; tag < 5; ++tag) EXPECT_EQ(rts::force_tag(Colour_type, rts::con(tag)), tag);
    EXPECT_EQ(rts::force_tag(Wrapped_type, rts::con(0, box(1))), 0);
}

TEST(Misuse, AComputationThatGivesNoValueRaisesAtEachDemand) {
    // Directly, and at the end of a chain of computations that return computations.
    int runs = 0;
    const Value direct = rts::delay([&runs] {
        ++runs;
        return Value();
    });
    const Value chained = rts::delay([] { return rts::delay([] { return rts::delay([] { return Value(); }); }); });
    for (const Value* v : {&direct, &chained}) {
        const std::string what = raised_by([&] { (void)rts::force(*v); }).what();
        EXPECT_NE(what.find("expected a value, got an empty reference"), std::string::npos) << what;
        // The failure is kept (without a base layer, as a value-less exception): raised again, not rerun.
        EXPECT_THROW((void)rts::force(*v), rts::Exception);
    }
    EXPECT_EQ(runs, 1);
}

TEST(Misuse, TheDescriptionOfEachKindOfObject) {
    const Value mut = rts::new_mut_var(box(1));
    const Value frozen = rts::new_byte_array(1);
    const Value evaluated = rts::delay([] { return box(3); });
    (void)rts::force(evaluated);
    EXPECT_EQ(rts::describe(nullptr), "an empty reference (a null or moved-from Value)");
    EXPECT_EQ(rts::describe(rts::con(3, box(1)).get()), "a constructor with tag 3 and 1 field");
    EXPECT_EQ(rts::describe(rts::con(0).get()), "a constructor with tag 0 and 0 fields");
    EXPECT_EQ(rts::describe(mut.get()), "a mutable reference");
    EXPECT_EQ(rts::describe(frozen.get()), "a mutable byte array");
    rts::freeze_byte_array(frozen);
    EXPECT_EQ(rts::describe(frozen.get()), "a byte array");
    EXPECT_EQ(rts::describe(evaluated.get()), "a suspended computation that was not forced");
    EXPECT_EQ(rts::describe(rts::fun<1>([](const Value& x) { return x; }).get()), "a function of 1 argument");
}

TEST(Misuse, AnExceptionWithoutAValueOrTextStillHasAText) {
    // Raised before any base layer could make a value, or by code that gives none.
    for (rts::RtsError kind :
         {rts::RtsError::None, rts::RtsError::Overflow, static_cast<rts::RtsError>(200)}) {
        const rts::Exception e(Value(), kind, false);
        EXPECT_STRNE(e.what(), "");
        EXPECT_FALSE(rts::display(e).empty());
    }
}

}  // namespace
