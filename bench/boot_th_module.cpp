// pprint of a generated module of 10^3 and 10^4 declarations (th_module.h) against render of a
// flat document of the same text: the vcat of its lines, built before the clock starts; 10^5
// declarations show the growth beyond the processor's caches. The ratios printed at the end come
// from one run:
//   - growth: time at 10^4 declarations over time at 10^3, and at 10^5 over 10^4 (linear growth
//     means about 10);
//   - per byte: pprint's time per output byte over render's, at each size.
// With `--threads` first, a second thread is started before anything is built, so the process
// counts and claims as a program with threads does (run both ways to compare).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <string>

#include "VUX/Internal/List.h"
#include "rts/Stack.h"
#include "rts/Threads.h"
#include "th_module.h"

using namespace vux;

namespace {

using namespace th_module;

// ---------------------------------------------------------------------------------------------
// Measurements

struct Input {
    Value decs;
    Value flat;
    size_t bytes = 0;
};
Input& input(int64_t count) {
    static std::map<int64_t, Input> inputs;
    Input& in = inputs[count];
    if (in.bytes == 0)
        rts::run_on_large_stack([&] {
            in.decs = generatedModule(count);
            std::string text = VUX::Internal::List::toUtf8(pprintModule(in.decs));
            in.flat = flatDocument(text);
            in.bytes = text.size();
        });
    return in;
}

std::map<std::string, double>& fastest() {
    static std::map<std::string, double> m;
    return m;
}
// The processor time of the calling thread: the machines are shared, so time the thread spent
// waiting for a processor is left out.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
template <class F>
void measure(benchmark::State& state, const char* name, F print) {
    Input& in = input(state.range(0));
    for (auto _ : state) {
        size_t chars = 0;
        double seconds = 0;
        rts::run_on_large_stack([&] {
            double start = threadSeconds();
            chars = length(print(in));
            seconds = threadSeconds() - start;
        });
        state.SetIterationTime(seconds);
        if (chars != in.bytes) state.SkipWithError("the text is not the module's");
        double& best = fastest()[std::string(name) + "/" + std::to_string(state.range(0))];
        if (best == 0 || seconds < best) best = seconds;
    }
    state.SetBytesProcessed(int64_t(state.iterations() * in.bytes));
}
void BM_Render(benchmark::State& s) {
    measure(s, "render", [](const Input& in) { return D::render(in.flat); });
}
void BM_Pprint(benchmark::State& s) {
    measure(s, "pprint", [](const Input& in) { return pprintModule(in.decs); });
}

}  // namespace

// The fastest of several runs stands for each size; the small one gets more runs, being shorter.
BENCHMARK(BM_Render)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Render)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Render)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pprint)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Pprint)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Pprint)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--threads") {
        rts::fork_thread([] {});
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& f = fastest();
    auto ratio = [&](const char* a, const char* b) { return f.count(a) && f.count(b) ? f[a] / f[b] : 0.0; };
    std::printf("growth (10^4 / 10^3 declarations): pprint %.2f, render %.2f\n",
                ratio("pprint/10000", "pprint/1000"), ratio("render/10000", "render/1000"));
    std::printf("growth (10^5 / 10^4 declarations): pprint %.2f, render %.2f\n",
                ratio("pprint/100000", "pprint/10000"), ratio("render/100000", "render/10000"));
    std::printf("per output byte (pprint / render): %.2f at 10^3, %.2f at 10^4, %.2f at 10^5\n",
                ratio("pprint/1000", "render/1000"), ratio("pprint/10000", "render/10000"),
                ratio("pprint/100000", "render/100000"));
    return 0;
}
