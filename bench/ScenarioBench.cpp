// The whole instrument in the playing situations of tests/support/Scenarios.h, at 44.1 and
// 96 kHz, one engine block per host call as a host with 44-frame buffers would drive it. For
// each: the real-time factor (seconds of audio rendered per second of one core), and the
// 99.9th-percentile and the worst time of one block as a share of its budget (44 / rate).

#include "Scenarios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr double kWarmUpSeconds = 0.5;
constexpr double kMeasuredSeconds = 5.0;

void scenario(benchmark::State& state)
{
    const auto which = static_cast<Scenario>(state.range(0));
    const auto rate = static_cast<float>(state.range(1));
    InstrumentHarness harness;
    startScenario(harness, which, rate);
    const int block = harness.engine().blockLength();
    const double budget = block / static_cast<double>(rate);
    const int warmUp = static_cast<int>(kWarmUpSeconds / budget);
    const int blocks = static_cast<int>(kMeasuredSeconds / budget);
    std::vector<double> times(static_cast<std::size_t>(blocks));

    for (int b = 0; b < warmUp; ++b)
        harness.process(block);
    double total = 0.0;
    for (auto _ : state)
    {
        for (double& t : times)
        {
            const auto start = std::chrono::steady_clock::now();
            harness.process(block);
            t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += t;
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double p999 = sorted[static_cast<std::size_t>(0.999 * (sorted.size() - 1))];
    state.SetLabel(scenarioName(which));
    state.counters["realtime x"] =
        static_cast<double>(blocks) * budget * static_cast<double>(state.iterations()) / total;
    state.counters["p99.9 %budget"] = 100.0 * p999 / budget;
    state.counters["worst %budget"] = 100.0 * sorted.back() / budget;
}
} // namespace

BENCHMARK(scenario)
    ->ArgNames({"S", "rate"})
    ->ArgsProduct({{static_cast<long>(Scenario::OneNote), static_cast<long>(Scenario::DefaultChord),
                    static_cast<long>(Scenario::FullVoices),
                    static_cast<long>(Scenario::FullDriven), static_cast<long>(Scenario::Idle),
                    static_cast<long>(Scenario::FullModulated)},
                   {44100, 96000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
