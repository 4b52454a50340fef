// The time from a MIDI event's arrival to the first output sample it changes, through the whole
// program's engine: tessaphon.so hosted by Application on a JACK dummy server of its own, a
// note-on sent from a JACK MIDI client at a known frame, the program's output recorded beside
// it. The program receives a JACK MIDI event in the cycle that holds its frame, at the start of
// that cycle: the figures are frames and milliseconds from there to the first sample that is
// not silent. One iteration plays 16 notes at frames spread over the period.

#include "HostDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kRate = 44100;
constexpr int kNotes = 16;

void midiToOutput(benchmark::State& state)
{
    const int period = int(state.range(0));
    HostDriver host(kRate, period);
    if (!host.available() || host.loadTessaphon() < 0)
    {
        state.SkipWithError("no JACK server or no instrument here");
        return;
    }
    double sum = 0.0;
    long worst = 0;
    long best = 1L << 30;
    int measured = 0;
    for (auto _ : state)
    {
        for (int n = 0; n < kNotes; ++n)
        {
            // A note at a different place in the period each time, after silence.
            const long at = kRate / 20 + (n * period) / kNotes;
            const HostRecording out = host.play(
                {{at, 0, {0x90, 69, 100}}, {at + kRate / 20, 0, {0x80, 69, 0}}}, kRate / 4);
            if (out.firstEventAt < 0)
                continue;
            const long arrival = out.firstEventAt - at % period;
            const auto sounding = std::find_if(out.left.begin() + arrival, out.left.end(),
                                               [](float s) { return std::fabs(s) > 1e-6f; });
            if (sounding == out.left.end())
                continue;
            const long latency = long(sounding - out.left.begin()) - arrival;
            sum += double(latency);
            worst = std::max(worst, latency);
            best = std::min(best, latency);
            ++measured;
        }
    }
    if (measured == 0)
    {
        state.SkipWithError("no note was heard");
        return;
    }
    const double toMs = 1000.0 / kRate;
    state.counters["mean_frames"] = sum / measured;
    state.counters["min_frames"] = double(best);
    state.counters["max_frames"] = double(worst);
    state.counters["mean_ms"] = sum / measured * toMs;
    state.counters["max_ms"] = double(worst) * toMs;
}
} // namespace

BENCHMARK(midiToOutput)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
