// The audio layer's own cost per device period: a device of two inputs and two outputs at
// 44100 Hz, the callback only writing two constants (no instrument). Each iteration is one
// period through the rings, as the JACK process callback runs it; "rtf" is audio seconds per
// CPU second.

#include "Audio.h"
#include "DriverlessManager.h"
#include "FakeDeviceManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
int playConstants(float**, int, float** out, int outCount, int frames, void*)
{
    for (int c = 0; c < outCount; ++c)
        for (int k = 0; k < frames; ++k)
            out[c][k] = c == 0 ? 0.5f : -0.25f;
    return 0;
}

void devicePeriod(benchmark::State& state)
{
    const int frames = int(state.range(0));
    Audio audio;
    auto device = std::make_unique<FakeDeviceManager>(audio, 2, 2, frames);
    FakeDeviceManager& fake = *device;
    audio.init(std::make_unique<DriverlessManager>(audio, "ALSA"), std::move(device));
    audio.setCallback(playConstants, nullptr);
    if (audio.selectProtocol(1) != 0 || audio.selectDriver(0) != 0)
    {
        state.SkipWithError("the device does not open");
        return;
    }
    const auto length = static_cast<size_t>(frames);
    std::vector<float> in(length, 0.1f), out0(length), out1(length);
    const std::vector<const float*> inputs = {in.data(), in.data()};
    const std::vector<float*> outputs = {out0.data(), out1.data()};
    for (auto _ : state)
    {
        fake.runPeriod(inputs, outputs, frames);
        benchmark::DoNotOptimize(out0.data());
        benchmark::ClobberMemory();
    }
    state.counters["rtf"] = benchmark::Counter(double(state.iterations()) * frames / 44100.0,
                                               benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(devicePeriod)->Arg(256)->Arg(1024);
BENCHMARK_MAIN();
