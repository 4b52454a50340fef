#include "OversampledSaturator.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kHalfRing = OversampledSaturator::kRing / 2;
constexpr int kCurvePoints = 16384;
constexpr float kCurveScale = 819.2f; // table points per unit of input
constexpr float kCurveSpan = 10.0f;

// The low-pass filter's first half; it is symmetric, h[65 - i] = h[i].
constexpr double kHalfFilter[33] = {
    -0.0004043858415, -0.0007262309612, 0.00004836621158, 0.001858223335, 0.002476122218,
    0.000295580321,   -0.002176389866,  -0.000864607523,  0.002994275748, 0.002987246616,
    -0.002420045091,  -0.005131206701,  0.0008269661988,  0.007280815248, 0.002378582782,
    -0.00844812024,   -0.007011330492,  0.007809810779,   0.01268216544,  -0.004406066408,
    -0.01847361396,   -0.002555841665,  0.02305060294,    0.01373148769,  -0.02458464489,
    -0.02980171106,   0.02047491462,    0.05239467454,    -0.005726141199, -0.0882307071,
    -0.03746370618,   0.1858317454,     0.4044648954};

constexpr std::array<double, OversampledSaturator::kTaps> filter()
{
    std::array<double, OversampledSaturator::kTaps> h{};
    for (int i = 0; i < 33; ++i)
    {
        h[static_cast<std::size_t>(i)] = kHalfFilter[i];
        h[static_cast<std::size_t>(65 - i)] = kHalfFilter[i];
    }
    return h;
}
constexpr std::array<double, OversampledSaturator::kTaps> kFilter = filter();

// The curve is shared by every instance of the process: built once on first use and never
// changed or freed, so instances on several threads can use it at any time.
struct Curve
{
    std::array<float, kCurvePoints> points;
    Curve()
    {
        for (int i = 0; i < kCurvePoints; ++i)
            points[static_cast<std::size_t>(i)] =
                static_cast<float>(std::atan((i - 8192) * 20.0 / kCurvePoints));
    }
};

const Curve& sharedCurve()
{
    static const Curve curve;
    return curve;
}

float shape(const float* t, float u)
{
    if (u >= kCurveSpan)
        return t[kCurvePoints - 1];
    if (u < -kCurveSpan)
        return t[0];
    const float p = kCurveScale * u + 8192.0f;
    const int i = static_cast<int>(p);
    const float f = p - static_cast<float>(i);
    const int next = i + 1 < kCurvePoints ? i + 1 : kCurvePoints - 1;
    return (1.0f - f) * t[i] + f * t[next];
}

// Writes a sample into a mirrored ring and advances it.
void push(float* ring, int& a, float value)
{
    ring[a] = value;
    ring[a - kHalfRing] = value;
    if (++a == OversampledSaturator::kRing)
        a = kHalfRing;
}
} // namespace

const double* OversampledSaturator::coefficients() noexcept
{
    return kFilter.data();
}

const float* OversampledSaturator::curve() noexcept
{
    return sharedCurve().points.data();
}

int OversampledSaturator::init(int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    (void)sharedCurve();
    if (!storage.allocate(static_cast<std::size_t>(kNumVoices) * 2 * kRing))
        return 1;
    for (int v = 0; v < kNumVoices; ++v)
    {
        voices[v].input = storage.data() + static_cast<std::size_t>(v) * 2 * kRing;
        voices[v].output = voices[v].input + kRing;
        voices[v].inputAt = kHalfRing;
        voices[v].outputAt = kHalfRing;
    }
    return 0;
}

void OversampledSaturator::release() noexcept
{
    storage.free();
    for (Rings& r : voices)
        r = Rings{};
}

void OversampledSaturator::resetVoice(int voice) noexcept
{
    Rings& r = voices[clampVoice(voice)];
    if (r.input == nullptr)
        return;
    std::memset(r.input, 0, 2 * kRing * sizeof(float));
    r.inputAt = kHalfRing;
    r.outputAt = kHalfRing;
}

void OversampledSaturator::process(float* block, int count, int voice) noexcept
{
    Rings& r = voices[clampVoice(voice)];
    if (r.input == nullptr)
        return;
    const float* t = curve();
    const double* h = kFilter.data();
    for (int n = 0; n < count; ++n)
    {
        // Interpolate: the two branches from the 32 samples before the newest one, which
        // enters from the next sample on.
        push(r.input, r.inputAt, block[n]);
        const float* s = r.input + r.inputAt - 33; // s[0] oldest ... s[31] just before the newest
        double even = 0.0;
        double odd = 0.0;
        for (int k = 0; k < 32; ++k)
        {
            even += static_cast<double>(s[k]) * h[63 - 2 * k];
            odd += static_cast<double>(s[k]) * h[64 - 2 * k];
        }
        const float u0 = shape(t, 2.0f * static_cast<float>(even));
        const float u1 = shape(t, 2.0f * static_cast<float>(odd));

        // Decimate: the latest 66 shaped values through the same filter.
        push(r.output, r.outputAt, u0);
        push(r.output, r.outputAt, u1);
        const float* y = r.output + r.outputAt - kTaps; // y[65] the newest
        double sum = 0.0;
        for (int k = 0; k < kTaps; ++k)
            sum += static_cast<double>(y[k]) * h[kTaps - 1 - k];
        block[n] = static_cast<float>(sum);
    }
}
