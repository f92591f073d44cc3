// Readers on hostile text, each at two sizes 10x apart, against a reference read in the same run:
//   - an Integer literal of 10^5 and 10^6 digits in hexadecimal and in octal, against the decimal
//     literal of as many digits;
//   - a module-information file whose one entry stands in n nested parentheses (n = 1 600 and
//     16 000), against a file of the same length whose entries stand side by side.
// Every measurement runs in a child process of its own, so that its peak memory (the growth of the
// resident set over the child's start) is its own; its time is the processor time of the thread
// that reads. The ratios printed at the end are the growth from the small to the large size: about
// 10 for time and memory linear in the input.
//
// The nested entry costs more time than the flat file by the reading rules themselves: the pair
// reader is tried after every "(", and the span reader it starts looks for the next "," each time,
// so the text is searched n times; and each level closes the open parses of the levels inside it.
// Its memory stays linear.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

#include "Trace/Cover/Mix.h"
#include "Trace/Cover/Util.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/Read.h"
#include "VUX/Num/Integer.h"
#include "rts/Stack.h"

using namespace vux;

namespace {

using rts::Value;
namespace List = VUX::Internal::List;
namespace Read = VUX::Internal::Read;

// One reading, as the child measured it.
struct Outcome {
    double seconds = 0;
    double peakMiB = 0;  // resident set at its highest, over the one at the child's start
    bool right = false;  // the value read is the expected one
};

std::map<std::string, Outcome>& best() {
    static std::map<std::string, Outcome> m;
    return m;
}

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A line "<key> <n> kB" of /proc/self/status, in MiB.
double statusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == key) {
            double kB = 0;
            status >> kB;
            return kB / 1024;
        }
    return 0;
}

// Runs `work` (which says whether it read the expected value) in a child process, on a large
// stack, and gives what the child measured.
template <class F>
Outcome inChild(F work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Outcome out;
        double startMiB = statusMiB("VmRSS:");
        rts::run_on_large_stack([&] {
            double t0 = threadSeconds();
            out.right = work();
            out.seconds = threadSeconds() - t0;
        });
        out.peakMiB = statusMiB("VmHWM:") - startMiB;
        ssize_t written = write(fds[1], &out, sizeof out);
        _exit(written == sizeof out ? 0 : 1);
    }
    close(fds[1]);
    Outcome out;
    if (child < 0 || read(fds[0], &out, sizeof out) != sizeof out) out = {};
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return out;
}

template <class F>
void measure(benchmark::State& state, const std::string& name, F work) {
    for (auto _ : state) {
        Outcome o = inChild(work);
        if (!o.right) {
            state.SkipWithError("the child did not read the expected value");
            return;
        }
        state.SetIterationTime(o.seconds);
        state.counters["peak_MiB"] = o.peakMiB;
        Outcome& b = best()[name + "/" + std::to_string(state.range(0))];
        if (b.seconds == 0 || o.seconds < b.seconds) b.seconds = o.seconds;
        if (b.peakMiB == 0 || o.peakMiB < b.peakMiB) b.peakMiB = o.peakMiB;
    }
}

// ---------------------------------------------------------------------------------------------
// Integer literals

// "0x" and n hexadecimal digits, "0o" and n octal digits, or n decimal digits, never all zero.
std::string literal(int base, int64_t n) {
    const char* prefix = base == 16 ? "0x" : base == 8 ? "0o" : "";
    std::string s = prefix;
    for (int64_t i = 0; i < n; ++i) s += "0123456789abcdef"[1 + i % (base - 1)];
    return s;
}

template <int Base>
void BM_ReadInteger(benchmark::State& state) {
    const Value text = List::fromBytes(literal(Base, state.range(0)));
    const size_t bits = static_cast<size_t>(state.range(0)) * (Base == 16 ? 4 : Base == 8 ? 3 : 0);
    measure(state, "base" + std::to_string(Base), [&] {
        Value i = Read::read(Read::inst_Read_Integer(), text);
        // The highest digit is 1, so the value has exactly `bits` bits (decimal: any positive value).
        return bits == 0 ? !VUX::Num::Integer::integerIsNegative_hash(i)
                         : VUX::Num::Integer::integerLog2_hash(i) + 1 == bits - (Base == 16 ? 3 : 2);
    });
}

// ---------------------------------------------------------------------------------------------
// Module-information files

const std::string kHead = "Mix \"p\" 2024-05-17 08:30:00 UTC 1 0 [";
const std::string kEntry = "(1:1-1:2,ExpBox False)";

// One entry inside n - 1 more pairs of parentheses than its own.
std::string nestedMix(int64_t n) {
    return kHead + std::string(n - 1, '(') + kEntry + std::string(n - 1, ')') + "]";
}
// Entries side by side, as many as make the text as long as nestedMix(n).
int64_t flatEntries(int64_t n) {
    return static_cast<int64_t>(nestedMix(n).size() - kHead.size()) / (kEntry.size() + 1);
}
std::string flatMix(int64_t n) {
    std::string s = kHead;
    for (int64_t i = 0; i < flatEntries(n); ++i) s += (i ? "," : "") + kEntry;
    return s + "]";
}

// Reads the text as a Mix and demands the span of every entry; whether there were `entries`, each
// the span 1:1-1:2.
bool readsEntries(const Value& text, int64_t entries) {
    Value mix = Read::read(Trace::Cover::Mix::inst_Read_Mix(), text);
    int64_t seen = 0;
    for (const Value& e : List::toValues(rts::field(rts::force(mix), 4))) {
        Trace::Cover::Util::Span s = Trace::Cover::Util::spanOf(rts::field(rts::force(e), 0));
        if (s.startLine != 1 || s.startCol != 1 || s.endLine != 1 || s.endCol != 2) return false;
        ++seen;
    }
    return seen == entries;
}

void BM_ReadMixNested(benchmark::State& state) {
    const Value text = List::fromBytes(nestedMix(state.range(0)));
    measure(state, "nested", [&] { return readsEntries(text, 1); });
}

void BM_ReadMixFlat(benchmark::State& state) {
    const Value text = List::fromBytes(flatMix(state.range(0)));
    measure(state, "flat", [&] { return readsEntries(text, flatEntries(state.range(0))); });
}

}  // namespace

// clang-format off
BENCHMARK(BM_ReadInteger<10>)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadInteger<16>)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadInteger<8>)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMixFlat)->Arg(1600)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMixNested)->Arg(1600)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
// clang-format on

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& b = best();
    auto growth = [&](const char* what, const std::string& name, int64_t small, int64_t large) {
        std::string a = name + "/" + std::to_string(large), c = name + "/" + std::to_string(small);
        if (!b.count(a) || !b.count(c)) return;
        std::printf("%-44s time %7.2f  peak memory %7.2f  (%.3f s, %.1f MiB at the large size)\n", what,
                    b[a].seconds / b[c].seconds, b[a].peakMiB / b[c].peakMiB, b[a].seconds, b[a].peakMiB);
    };
    growth("growth of decimal, 10^6 over 10^5 digits", "base10", 100000, 1000000);
    growth("growth of hexadecimal, 10^6 over 10^5 digits", "base16", 100000, 1000000);
    growth("growth of octal, 10^6 over 10^5 digits", "base8", 100000, 1000000);
    growth("growth of flat mix, 16 000 over 1 600", "flat", 1600, 16000);
    growth("growth of nested mix, 16 000 over 1 600", "nested", 1600, 16000);
    return 0;
}
