// The audio layer's own cost per device period: a device of two inputs and two outputs at
// 44100 Hz, the callback only writing two constants (no instrument). Each iteration is one
// period through the rings, as the JACK process callback runs it; "rtf" is audio seconds per
// CPU second.
//
// Then the lateness of the ALSA protocol's 1 ms timer thread over 5000 ticks, how long after
// its due time each tick ran: the bare timer, and the timer running the protocol's refill step
// on ALSA's null device (which plays at once, so every tick refills the latency's worth).

#include "AlsaManager.h"
#include "AlsaPcm.h"
#include "Audio.h"
#include "DriverlessManager.h"
#include "FakeDeviceManager.h"
#include "TimerThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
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

constexpr int kLatenessTicks = 5000;

// Each tick's lateness in nanoseconds, recorded before the tick's work.
struct LatenessRecord
{
    std::vector<int64_t> lateness = std::vector<int64_t>(kLatenessTicks);
    std::atomic<int> count{0};

    void record(int64_t dueNanoseconds) noexcept
    {
        const int k = count.load(std::memory_order_relaxed);
        if (k >= kLatenessTicks)
            return;
        lateness[size_t(k)] = TimerThread::now() - dueNanoseconds;
        count.store(k + 1, std::memory_order_release);
    }

    bool waitForAll() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count.load(std::memory_order_acquire) < kLatenessTicks &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return count.load(std::memory_order_acquire) >= kLatenessTicks;
    }

    void report(benchmark::State& state)
    {
        std::sort(lateness.begin(), lateness.end());
        const auto microseconds = [&](size_t k) { return double(lateness[k]) / 1000.0; };
        state.counters["median_us"] = microseconds(lateness.size() / 2);
        state.counters["p99.9_us"] = microseconds(lateness.size() * 999 / 1000);
        state.counters["max_us"] = microseconds(lateness.size() - 1);
    }
};

// The clock of the ALSA system, with every tick's lateness recorded.
class MeasuredClock : public PcmClock
{
public:
    explicit MeasuredClock(LatenessRecord& record) : record(record) {}

    int start(Tick tick, void* user) override
    {
        function = tick;
        functionUser = user;
        return timer.start(std::chrono::milliseconds(1), onTimer, this) ? 0 : -204;
    }
    void stop() override { timer.stop(); }

private:
    static void onTimer(void* self, int64_t due) noexcept
    {
        auto& clock = *static_cast<MeasuredClock*>(self);
        clock.record.record(due);
        clock.function(clock.functionUser);
    }

    LatenessRecord& record;
    TimerThread timer;
    Tick function = nullptr;
    void* functionUser = nullptr;
};

class MeasuredAlsa : public AlsaSystem
{
public:
    explicit MeasuredAlsa(LatenessRecord& record) : record(record) {}
    std::unique_ptr<PcmClock> makeClock() override
    {
        return std::make_unique<MeasuredClock>(record);
    }

private:
    LatenessRecord& record;
};

void timerLatenessBare(benchmark::State& state)
{
    for (auto _ : state)
    {
        LatenessRecord record;
        TimerThread timer;
        const auto tick = [](void* user, int64_t due) noexcept
        { static_cast<LatenessRecord*>(user)->record(due); };
        if (!timer.start(std::chrono::milliseconds(1), tick, &record) || !record.waitForAll())
        {
            state.SkipWithError("the timer does not tick");
            return;
        }
        timer.stop();
        record.report(state);
    }
}

void timerLatenessAlsaNull(benchmark::State& state)
{
    for (auto _ : state)
    {
        LatenessRecord record;
        Audio audio;
        auto alsa = std::make_unique<AlsaManager>(audio, std::make_unique<MeasuredAlsa>(record));
        AlsaManager& manager = *alsa;
        audio.init(std::move(alsa), std::make_unique<DriverlessManager>(audio, "JACK"));
        audio.setCallback(playConstants, nullptr);
        int null = -1;
        for (int i = 0; i < manager.driverCount(); ++i)
            if (manager.deviceName(i) == "null")
                null = i;
        if (null < 0 || audio.selectDriver(null) != 0 || !record.waitForAll())
        {
            state.SkipWithError("ALSA's null device does not play");
            return;
        }
        audio.closeDriver();
        record.report(state);
    }
}
} // namespace

BENCHMARK(devicePeriod)->Arg(256)->Arg(1024);
BENCHMARK(timerLatenessBare)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(timerLatenessAlsaNull)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
