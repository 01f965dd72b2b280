// Serves every entry of the packed UI table once per iteration (lookup, brotli decoding and
// typing), which is the host's CPU cost of one full UI load.

#include "AssetRequest.h"

#include <benchmark/benchmark.h>

namespace {

void serve_every_entry(benchmark::State& state)
{
    auto const& table = Cbt::packed_assets();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (auto const& entry : table.entries()) {
            auto served = Cbt::serve_asset_request(table, entry.key);
            if (served.is_error()) {
                state.SkipWithError("an entry could not be served");
                return;
            }
            bytes += served.value().bytes.size();
            benchmark::DoNotOptimize(served.value().bytes.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["entries"] = static_cast<double>(table.entries().size());
}
BENCHMARK(serve_every_entry)->Unit(benchmark::kMillisecond);

void resolve_screen_route(benchmark::State& state)
{
    auto const& table = Cbt::packed_assets();
    for (auto _ : state)
        benchmark::DoNotOptimize(Cbt::resolve_asset_request(table, "/my-results/6650f0a2c1d4").entry);
}
BENCHMARK(resolve_screen_route);

}

BENCHMARK_MAIN();
