// A lazy hGetContents consumed as it is read keeps peak memory flat, also through `lines`. Its own
// program, so that the process's peak resident size reflects these reads alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Testing.h"
#include "VUX/Internal/Handle.h"
#include "VUX/Internal/IO.h"
#include "VUX/Internal/List.h"

using namespace vux;

#ifdef VUX_TESTING_ASAN
// Freed memory is reused soon, so the peak shows what is live rather than the quarantine.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }
constexpr size_t kMiB = 4;  // instrumented cells are slow to make; held, these would still take 128 MB
#else
constexpr size_t kMiB = 16;
#endif

using namespace VUX::Internal;
using rts::Value;

namespace {

// A file of `size` bytes made of 64-byte lines.
std::string writeLines(const vux::testing::TempDirectory& temp, size_t size) {
    std::string path = temp / "big.txt";
    std::ofstream out(path, std::ios::binary);
    std::string line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-\n";
    for (size_t at = 0; at < size; at += line.size()) out << line;
    return path;
}

Value openForReading(const std::string& path) {
    return IO::runIO(Handle::openBinaryFile(vux::testing::str(path), HandleTypes::ReadMode()));
}

// The number of lines, each walked to its end; the list and its lines are let go as they are
// counted.
size_t countLines(Value ls) {
    size_t n = 0;
    for (Value cur = std::move(ls);; ++n) {
        Value cell = rts::force(std::move(cur));
        if (cell->tag == VUX::Types::Nil_tag) return n;
        EXPECT_EQ(List::length(rts::field(cell, 0)), 63);
        cur = rts::field(cell, 1);
    }
}

TEST(LazyRead, PeakMemoryStaysFlat) {
    vux::testing::TempDirectory temp;
    // Held as a list, 16 MiB of text would take half a gigabyte of cells.
    constexpr size_t kSize = kMiB << 20;
    Value h = openForReading(writeLines(temp, kSize));
    size_t count = 0, newlines = 0;
    size_t growth = vux::testing::peak_growth([&] {
        Value cur = IO::runIO(Handle::hGetContents(h));
        for (;;) {
            Value cell = rts::force(std::move(cur));
            if (cell->tag == VUX::Types::Nil_tag) break;
            ++count;
            newlines += VUX::Types::charOf(rts::force(rts::field(cell, 0))) == '\n';
            cur = rts::field(cell, 1);
        }
    });
    EXPECT_EQ(count, kSize);
    EXPECT_EQ(newlines, kSize / 64);
    EXPECT_LT(growth, size_t(32) << 20) << "peak grew by " << growth << " bytes";
    EXPECT_TRUE(VUX::Types::isTrue(rts::force(IO::runIO(Handle::hIsClosed(h)))));
}

// Written as one expression, the temporaries that C++ keeps to its end (the list read, the list
// of lines) must not hold what was consumed.
TEST(LazyRead, LinesOfOneExpressionStayFlat) {
    vux::testing::TempDirectory temp;
    constexpr size_t kSize = kMiB << 20;
    Value h = openForReading(writeLines(temp, kSize));
    size_t count = 0;
    size_t growth = vux::testing::peak_growth(
        [&] { count = countLines(List::lines(IO::runIO(Handle::hGetContents(h)))); });
    EXPECT_EQ(count, kSize / 64);
    EXPECT_LT(growth, size_t(32) << 20) << "peak grew by " << growth << " bytes";
}

}  // namespace
