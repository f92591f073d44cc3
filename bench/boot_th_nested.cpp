// pprint of syntax nested N deep, at N = 10^3, 10^4 and 10^5: applications nested to the right
// (`f (f (... x))`) and to the left (`f x x ... x`), list expressions and list patterns nested in
// each other (`[[[... x ...]]]`), and type applications (`M (M (... x))`). Each tree is built
// before the clock starts; the time covers pprint and reading every character of its text. The
// reference in the same run is the growth: the time at 10N over the time at N, which stays near
// 10 when printing is linear in the depth.
//
// `boot_th_nested [--threads] [KIND...] [N...]` prints one line per kind and size, "KIND N MS
// BYTES", then the growth; KIND is one of app-right, app-left, list-exp, list-pat, type-app (all by
// default), N a depth (10^3, 10^4 and 10^5 by default). With `--threads` a second thread is started first, so
// the process counts and claims as a program with threads does (run both ways to compare).
#include <time.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "VUX/Boot/TH/Ppr.h"
#include "VUX/Internal/List.h"
#include "VUX/Internal/TH/Syntax.h"
#include "rts/Stack.h"
#include "rts/Threads.h"

using namespace vux;

namespace {

namespace S = VUX::Internal::TH::Syntax;
namespace P = VUX::Boot::TH::Ppr;
using rts::Value;

struct Kind {
    Value (*build)(int64_t);
    Value (*printer)();
};

Value appRight(int64_t n) {
    Value f = S::VarE(S::mkName("f")), e = S::VarE(S::mkName("x"));
    for (int64_t i = 0; i < n; ++i) e = S::AppE(f, e);
    return e;
}
Value appLeft(int64_t n) {
    Value x = S::VarE(S::mkName("x")), e = S::VarE(S::mkName("f"));
    for (int64_t i = 0; i < n; ++i) e = S::AppE(e, x);
    return e;
}
Value listExp(int64_t n) {
    Value e = S::VarE(S::mkName("x"));
    for (int64_t i = 0; i < n; ++i) e = S::ListE(S::list({e}));
    return e;
}
Value listPat(int64_t n) {
    Value p = S::VarP(S::mkName("x"));
    for (int64_t i = 0; i < n; ++i) p = S::ListP(S::list({p}));
    return p;
}
Value typeApp(int64_t n) {
    Value m = S::ConT(S::mkName("M")), t = S::VarT(S::mkName("x"));
    for (int64_t i = 0; i < n; ++i) t = S::AppT(m, t);
    return t;
}

const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> m{{"app-right", {appRight, P::inst_Ppr_Exp}},
                                               {"app-left", {appLeft, P::inst_Ppr_Exp}},
                                               {"list-exp", {listExp, P::inst_Ppr_Exp}},
                                               {"list-pat", {listPat, P::inst_Ppr_Pat}},
                                               {"type-app", {typeApp, P::inst_Ppr_Type}}};
    return m;
}

// The processor time of the calling thread: the machines are shared, so time the thread spent
// waiting for a processor is left out.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The fastest of `runs` printings of the tree: seconds and bytes.
std::pair<double, size_t> timePprint(const Kind& kind, int64_t n, int runs) {
    double best = 0;
    size_t bytes = 0;
    rts::run_on_large_stack([&] {
        Value tree = kind.build(n);
        for (int r = 0; r < runs; ++r) {
            double start = threadSeconds();
            std::string text = VUX::Internal::List::toUtf8(P::pprint(kind.printer(), tree));
            double seconds = threadSeconds() - start;
            if (r == 0 || seconds < best) best = seconds;
            bytes = text.size();
        }
    });
    return {best, bytes};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> chosen;
    std::vector<int64_t> sizes;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--threads") {
            rts::fork_thread([] {});
        } else if (kinds().count(arg)) {
            chosen.push_back(arg);
        } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            sizes.push_back(std::stoll(arg));
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (chosen.empty())
        for (const auto& [name, kind] : kinds()) chosen.push_back(name);
    std::map<std::string, double> seconds;
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    for (const std::string& name : chosen)
        for (int64_t n : sizes) {
            auto [s, bytes] = timePprint(kinds().at(name), n, 3);
            seconds[name + "/" + std::to_string(n)] = s;
            std::printf("%s %lld %.1f %zu\n", name.c_str(), static_cast<long long>(n), s * 1e3, bytes);
            std::fflush(stdout);
        }
    std::printf("\nGrowth (time at 10N over time at N; linear: 10):\n");
    for (const std::string& name : chosen)
        std::printf("%-10s 10^4/10^3 %6.2f   10^5/10^4 %6.2f\n", name.c_str(),
                    seconds[name + "/10000"] / seconds[name + "/1000"],
                    seconds[name + "/100000"] / seconds[name + "/10000"]);
    return 0;
}
