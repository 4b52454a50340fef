#include "DelayEffect.h"

#include "simd/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float kSettledDifference = 0.0001f;
constexpr float kCrossfadeDone = 0.99f;

float flush(float value)
{
    return (value > -kFlushThreshold && value < kFlushThreshold) ? 0.0f : value;
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The samples a settled side reads ahead at once, at most.
constexpr int kRun = 64;

using simd::Bits4;
using simd::Float4;

// A settled side over a run whose reads are known: writes[n] = flush(reads[n] * feedback + x[n])
// and x[n] = dry * x[n] + mix * reads[n], four samples at a time; answers the bits of every
// sample written, ORed.
uint32_t settleRun(const float* __restrict reads, float* __restrict x, float* __restrict writes,
                   float feedback, float dry, float mix, int count) noexcept
{
    Bits4 bits4{};
    int n = 0;
    for (; n + 4 <= count; n += 4)
    {
        Float4 r, in;
        std::memcpy(&r, reads + n, sizeof r);
        std::memcpy(&in, x + n, sizeof in);
        const Float4 v = r * feedback + in;
        const Float4 w = simd::flushed(v);
        std::memcpy(writes + n, &w, sizeof w);
        Bits4 wb;
        std::memcpy(&wb, &w, sizeof wb);
        bits4 |= wb;
        const Float4 out = dry * in + mix * r;
        std::memcpy(x + n, &out, sizeof out);
    }
    uint32_t bits = bits4[0] | bits4[1] | bits4[2] | bits4[3];
    for (; n < count; ++n)
    {
        const float w = flush(reads[n] * feedback + x[n]);
        writes[n] = w;
        bits |= bitsOf(w);
        x[n] = dry * x[n] + mix * reads[n];
    }
    return bits;
}

// The time a side's settings ask for, held within 0 ... 5000 ms. Only a finite tempo of at least
// one beat a minute synchronises: a host may report 0, a negative or no tempo at all (which the
// instrument passes on as a token 0.0001), and the time in milliseconds then stays in force.
constexpr float kSlowestTempo = 1.0f;

float targetTime(const DelaySettings& s)
{
    float t = s.timeMs;
    if (s.tempoSync != 0 && std::isfinite(s.tempo) && s.tempo >= kSlowestTempo)
    {
        const float beatMs = 60000.0f / s.tempo;
        t = s.noteValue >= 0.0f ? beatMs * s.noteValue : beatMs / -s.noteValue;
    }
    if (!(t > 0.0f))
        return 0.0f;
    return std::min(t, DelayEffect::kMaxTimeMs);
}
} // namespace

int DelayEffect::init(int rate, int blockLength)
{
    release();
    sampleRate = static_cast<float>(rate);
    samplesPerMs = sampleRate / 1000.0f;
    block = blockLength;
    mix = mixTarget = 1.0f;
    crossfade = 1.0f;
    coefficient = static_cast<float>(1.0 - std::exp(-1.0 / (3.0 * samplesPerMs)));
    const DelayLineSettings whole{0, lineWhole};
    for (DelayLine& line : lines)
    {
        if (!line.allocate(sampleRate, kMaxTimeMs))
        {
            release();
            return 1;
        }
        line.setMode(lineSetMode, whole);
    }
    for (int s = 0; s < kSides; ++s)
    {
        timeMs[s] = timeTargetMs[s] = 1000.0f;
        feedback[s] = feedbackTarget[s] = 0.0f;
    }
    ready = true;
    return 0;
}

void DelayEffect::release() noexcept
{
    ready = false;
    for (DelayLine& line : lines)
        line.free();
}

void DelayEffect::clear() noexcept
{
    for (DelayLine& line : lines)
        line.clear();
}

int DelayEffect::set(const DelaySettings& s, DelayCode code) noexcept
{
    switch (code)
    {
    case delaySetLeft:
    case delaySetRight:
    {
        const int side = code == delaySetLeft ? 0 : 1;
        feedbackTarget[side] = std::min(s.feedback, kMaxFeedback);
        timeTargetMs[side] = targetTime(s);
        break;
    }
    case delaySetMix:
        mixTarget = s.mix;
        break;
    }
    return 0;
}

void DelayEffect::setSampleRate(float rate) noexcept
{
    // The smoothing keeps the coefficient of the rate given to init.
    sampleRate = rate;
    coefficient = static_cast<float>(1.0 - std::exp(-1.0 / (3.0 * samplesPerMs)));
    for (DelayLine& line : lines)
        line.setSampleRate(rate);
}

bool DelayEffect::changing() const noexcept
{
    if (std::fabs(mix - mixTarget) > kSettledDifference)
        return true;
    for (int s = 0; s < kSides; ++s)
        if (std::fabs(feedback[s] - feedbackTarget[s]) > kSettledDifference ||
            timeMs[s] != timeTargetMs[s])
            return true;
    return false;
}

void DelayEffect::process(float* left, float* right) noexcept
{
    if (!ready)
        return;
    float* const io[kSides] = {left, right};
    if (changing())
    {
        processChanging(io);
        for (DelayLine& line : lines)
            line.noteWrites(false, block);
    }
    else
        processSettled(io);
}

void DelayEffect::processChanging(float* const io[kSides]) noexcept
{
    if (crossfade == 1.0f)
        crossfade = 0.0f;
    const float c = coefficient;
    for (int n = 0; n < block; ++n)
    {
        mix -= (mix - mixTarget) * c;
        for (int s = 0; s < kSides; ++s)
            feedback[s] -= (feedback[s] - feedbackTarget[s]) * c;
        crossfade -= (crossfade - 1.0f) * c;
        const float dry = 1.0f - mix;
        for (int s = 0; s < kSides; ++s)
        {
            DelayLine& line = lines[s];
            const float before = line.read(timeMs[s]);
            const float after = line.read(timeTargetMs[s]);
            const float r = (1.0f - crossfade) * before + crossfade * after;
            const float in = io[s][n];
            line.write(flush(r * feedback[s] + in));
            io[s][n] = dry * in + mix * r;
        }
    }
    if (crossfade > kCrossfadeDone)
    {
        crossfade = 1.0f;
        for (int s = 0; s < kSides; ++s)
            timeMs[s] = timeTargetMs[s];
    }
}

void DelayEffect::processSettled(float* const io[kSides]) noexcept
{
    mix = mixTarget;
    const float dry = 1.0f - mix;
    for (int s = 0; s < kSides; ++s)
    {
        feedback[s] = feedbackTarget[s];
        DelayLine& line = lines[s];
        float* x = io[s];
        if (blockIsZero(x, block) && line.holdsOnlyZeros())
        {
            // Each read answers +0 and each write would be +0 again.
            constexpr float kSilentRead = 0.0f;
            line.skipSilent(block);
            for (int n = 0; n < block; ++n)
                x[n] = dry * x[n] + mix * kSilentRead;
            continue;
        }
        uint32_t written = 0; // the bits of every sample written, +0 alone leaving 0
        int n = 0;
        // A delay longer than a run reads the whole run before writing it, in vectors.
        float reads[kRun];
        float writes[kRun];
        while (n < block)
        {
            const int count = std::min(kRun, block - n);
            if (!line.readWholeRun(timeMs[s], reads, count))
                break;
            written |= settleRun(reads, x + n, writes, feedback[s], dry, mix, count);
            line.writeRun(writes, count);
            n += count;
        }
        for (; n < block; ++n)
        {
            const float r = line.read(timeMs[s]);
            const float w = flush(r * feedback[s] + x[n]);
            line.write(w);
            written |= bitsOf(w);
            x[n] = dry * x[n] + mix * r;
        }
        line.noteWrites(written == 0, block);
    }
}
