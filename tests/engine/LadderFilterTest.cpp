#include "ConstantSource.h"
#include "EngineFixture.h"
#include "FilterRig.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kRates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f};

// gainAt divides by 0.1, so the default amplitude here and that divisor have to change together.
std::vector<float> sine(double hz, double rate, std::size_t samples, float amplitude = 0.1f)
{
    std::vector<float> x(samples);
    for (std::size_t n = 0; n < samples; ++n)
        x[n] = amplitude * static_cast<float>(std::sin(2.0 * kPi * hz * n / rate));
    return x;
}

// Copies count samples starting at from, which need not reach the end of x. The caller keeps from
// + count within x.size().
std::vector<float> tail(const std::vector<float>& x, std::size_t from, std::size_t count)
{
    return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(from),
                              x.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Steady-state gain at one frequency, relative to the input amplitude.
double gainAt(float rate, float cutoffHz, double hz)
{
    FilterRig rig(rate);
    rig.set(cutoffHz, 0.0f);
    rig.settle();
    const std::size_t length = static_cast<std::size_t>(rate);
    const std::vector<float> out = rig.render(sine(hz, rate, length));
    // One second goes in and only its second half is measured, so the onset of the tone has died
    // away. Both lengths derive from the rate, which keeps the timing equal at every rate.
    return measure::toneAmplitude(tail(out, length / 2, length / 2), hz, rate) / 0.1;
}

double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The response to a small click with the filter's own injected noise taken away: two filters
// that run alike, one of them clicked.
std::vector<float> clickResponse(float rate, float cutoffHz, float emphasis, std::size_t samples)
{
    FilterRig clicked(rate);
    FilterRig quiet(rate);
    // Both rigs must go through the same calls in the same order, or their noise would differ and
    // the subtraction would add noise instead of removing it.
    for (FilterRig* rig : {&clicked, &quiet})
    {
        rig->set(cutoffHz, emphasis);
        rig->settle();
    }
    std::vector<float> click(samples, 0.0f);
    click[0] = 0.01f;
    std::vector<float> response = clicked.render(click);
    const std::vector<float> noise = quiet.renderSilence(samples);
    for (std::size_t n = 0; n < samples; ++n)
        response[n] -= noise[n];
    return response;
}

// Sums the transform directly at one frequency. That costs a pass over x per call, but hz can be
// any value rather than a multiple of rate / length, which the bisection on the resonance needs.
std::complex<double> fourier(const std::vector<float>& x, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = -2.0 * kPi * hz / rate;
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, w * static_cast<double>(n));
    return sum;
}
} // namespace

TEST(LadderFilter, WithoutEmphasisIsAFourPoleLowPass)
{
    for (float rate : kRates)
        for (float cutoff : {100.0f, 1000.0f})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, cutoff " << cutoff);
            FilterRig rig(rate);
            rig.set(cutoff, 0.0f);
            const double dcGain =
                rig.render(std::vector<float>(static_cast<std::size_t>(rate), 0.1f)).back() / 0.1;
            // The sub-steps' input weights sum to 5.78, halved at the output.
            EXPECT_NEAR(dcGain, 2.89, 0.01);
            EXPECT_NEAR(db(gainAt(rate, cutoff, cutoff) / dcGain), -12.0, 0.5);
            const double slope =
                db(gainAt(rate, cutoff, 8.0 * cutoff) / gainAt(rate, cutoff, 4.0 * cutoff));
            EXPECT_NEAR(slope, -24.0, 1.5);
        }
}

// Two emphasis settings of one band differ only in the feedback; their responses are in phase
// exactly where the ladder's loop turns the signal by 180 degrees: the resonance, which must sit
// at the cutoff at every rate.
TEST(LadderFilter, ResonanceSitsAtTheCutoffInEveryBand)
{
    for (float rate : kRates)
        for (float cutoff : {50.0f, 1000.0f, 5000.0f, 15000.0f})
            for (int band = 1; band <= 6; ++band)
            {
                SCOPED_TRACE(::testing::Message()
                             << rate << " Hz, cutoff " << cutoff << ", band " << band);
                const std::size_t length =
                    static_cast<std::size_t>(std::max(8192.0, 60.0 * rate / cutoff));
                const std::vector<float> weak =
                    clickResponse(rate, cutoff, 0.5f * band + 0.1f, length);
                const std::vector<float> strong =
                    clickResponse(rate, cutoff, 0.5f * band + 0.4f, length);
                auto phase = [&](double hz)
                { return std::arg(fourier(strong, hz, rate) / fourier(weak, hz, rate)); };
                double low = 0.9 * cutoff;
                double high = 1.1 * cutoff;
                const bool lowSign = phase(low) > 0.0;
                ASSERT_NE(lowSign, phase(high) > 0.0);
                for (int i = 0; i < 24; ++i)
                {
                    const double mid = 0.5 * (low + high);
                    ((phase(mid) > 0.0) == lowSign ? low : high) = mid;
                }
                EXPECT_NEAR(0.5 * (low + high) / cutoff, 1.0, 0.02);
            }
}

TEST(LadderFilter, TopEmphasisOscillatesSteadilyAtTheCutoff)
{
    for (float rate : kRates)
        for (float cutoff : {50.0f, 200.0f, 1000.0f, 5000.0f, 10000.0f, 15000.0f})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, cutoff " << cutoff);
            FilterRig rig(rate);
            rig.set(cutoff, 4.0f);
            // No input: the injected noise starts it; low cutoffs take longer to build up.
            const std::size_t window = static_cast<std::size_t>(rate / 2);
            // The wait shrinks as the cutoff rises: 4.5 seconds at 50 Hz, about 1.5 at 15000 Hz.
            // Two windows of half a second follow it, both taken from the end of the output.
            const std::size_t length =
                static_cast<std::size_t>(rate * (1.5 + 150.0 / cutoff)) + 2 * window;
            const std::vector<float> out = rig.renderSilence(length);
            const std::vector<float> late = tail(out, length - window, window);
            const std::vector<float> earlier = tail(out, length - 2 * window, window);
            EXPECT_NEAR(measure::frequency(late, rate) / cutoff, 1.0, 0.02);
            // A floor on the level, so that faint noise which happens to have the right frequency
            // is not taken for oscillation.
            EXPECT_GT(measure::rms(late), 0.4);
            // Equal level in two adjacent windows shows that the oscillation neither still grows
            // nor fades.
            EXPECT_NEAR(measure::rms(late) / measure::rms(earlier), 1.0, 0.01);
        }
}

TEST(LadderFilter, JustBelowTheTopRingsStronglyButDecays)
{
    for (float rate : kRates)
        for (float cutoff : {100.0f, 1000.0f, 10000.0f})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, cutoff " << cutoff);
            // Whole samples, rounded down: 44100 / 10000 gives 4, not 4.41, so the windows below
            // are only about ten periods long at high cutoffs.
            const std::size_t period = static_cast<std::size_t>(rate / cutoff);
            const std::vector<float> ring = clickResponse(rate, cutoff, 3.95f, 120 * period);
            const double first = measure::rms(tail(ring, 0, 10 * period));
            // Strong ringing means at least 30 % of the first ten periods' level in the next ten;
            // decay means under 1 % of it by periods 100 to 110. The response of 120 periods holds
            // both windows.
            EXPECT_GT(measure::rms(tail(ring, 10 * period, 10 * period)), 0.3 * first);
            EXPECT_LT(measure::rms(tail(ring, 100 * period, 10 * period)), 0.01 * first);

            // Without a click the injected noise alone must not build up into a tone: after
            // settling at emphasis 3.95 the level stays below 0.05, where full emphasis has to
            // exceed 0.4.
            FilterRig alone(rate);
            alone.set(cutoff, 3.95f);
            EXPECT_LT(measure::rms(alone.renderSilence(static_cast<std::size_t>(rate))), 0.05);
        }
}

TEST(LadderFilter, CutoffModulationMovesTheResonanceInSemitones)
{
    struct Case
    {
        const char* route;
        float expectedRatio;
    };
    const Case cases[] = {{"slot +12", 2.0f}, {"wheel -12", 0.5f}, {"contour +12", 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.route);
        FilterRig rig(44100.0f);
        // At emphasis 4 the filter oscillates at its cutoff, so the pitch of the output reveals
        // the modulated cutoff: 1000 Hz for +12 semitones, 250 Hz for -12.
        rig.set(500.0f, 4.0f);
        // A slot value of 1 stands for 108 semitones, so 12 / 108 moves the cutoff by one octave.
        ConstantSource slot(12.0f / 108.0f);
        ConstantSource section(1.0f);
        ConstantSource contour(1.0f);
        rig.settings.voice = 0;
        // The first letter of the route's name picks the input to connect, so a new case needs a
        // name starting with the right letter.
        if (c.route[0] == 's')
        {
            rig.filter.attachMod(kFilterCutoffInput, &slot.record, 0, 7);
        }
        else if (c.route[0] == 'w')
        {
            // The section delivers 1, so a depth of 0.2 times -60 gives the -12 semitones of this
            // case.
            rig.settings.modDepth = 0.2f; // -60 semitones per unit
            rig.filter.set(rig.settings, fltSetModDepth);
            rig.filter.attachMod(kFilterModSectionInput, &section.record, 0, 8);
        }
        else
        {
            rig.settings.contourAmount = 12.0f / 108.0f;
            rig.filter.set(rig.settings, fltSetContourAmount);
            rig.filter.attachMod(kFilterContourInput, &contour.record, 0, 9);
        }
        const std::vector<float> out = rig.renderSilence(3 * 44100);
        // Only the third second is measured, which leaves two for the oscillation to build up from
        // the noise.
        EXPECT_NEAR(measure::frequency(tail(out, 2 * 44100, 44100), 44100.0) / 500.0,
                    c.expectedRatio, 0.02 * c.expectedRatio);
    }
}

TEST(LadderFilter, BlockRateJumpsOfMoreThanHalfASemitoneAreRamped)
{
    for (float jump : {12.0f, 0.4f})
    {
        SCOPED_TRACE(jump);
        FilterRig rig(44100.0f);
        rig.set(1000.0f, 0.0f);
        ConstantSource slot(0.0f);
        rig.filter.attachMod(kFilterCutoffInput, &slot.record, 0, 3);
        // A first block at offset 0 gives the filter a previous value, from which the next block's
        // jump is measured.
        rig.renderSilence(kEngineBlockSize);
        std::fill(std::begin(slot.samples), std::end(slot.samples), jump / 108.0f);
        rig.renderSilence(kEngineBlockSize);
        const float* m = rig.filter.cutoffModulation(0);
        for (int n = 0; n < kEngineBlockSize; ++n)
        {
            // The ramp ends on its target: sample n holds 12 * (n + 1) / kEngineBlockSize, so the
            // last sample has the full 12 semitones. A jump of 0.4 is under the half semitone and
            // applies from sample 0.
            const float expected = jump > 0.5f ? jump * (n + 1) / kEngineBlockSize : jump;
            EXPECT_NEAR(m[n], expected, 1e-4f) << n;
        }
    }
}

TEST(LadderFilter, AContourThatJumpsWithinItsBlockIsFollowedSampleBySample)
{
    FilterRig rig(44100.0f);
    rig.set(1000.0f, 0.0f);
    ConstantSource contour(0.0f);
    for (int n = kEngineBlockSize / 2; n < kEngineBlockSize; ++n)
        contour.record.data[n] = 1.0f;
    rig.settings.voice = 0;
    rig.settings.contourAmount = 1.0f; // 108 semitones
    rig.filter.set(rig.settings, fltSetContourAmount);
    rig.filter.attachMod(kFilterContourInput, &contour.record, 0, 1);
    rig.renderSilence(kEngineBlockSize);
    const float* m = rig.filter.cutoffModulation(0);
    // Exact comparisons on both sides of the jump: the offset goes from 0 to 108 semitones between
    // two samples. Unlike a jump at the block rate, one inside the contour's own block must not be
    // smeared into a ramp.
    EXPECT_EQ(m[kEngineBlockSize / 2 - 1], 0.0f);
    EXPECT_EQ(m[kEngineBlockSize / 2], 108.0f);
}

TEST(LadderFilter, AContourAndAModulationThatBothMoveAreSummedSampleBySample)
{
    // Contour, modulation section and a slot at once, the first two moving every sample, in
    // small steps (no contour step is steep) and with one jump.
    FilterRig rig(44100.0f);
    rig.set(1000.0f, 2.0f);
    ConstantSource contour(0.0f);
    ConstantSource section(0.0f);
    ConstantSource slot(6.0f / 108.0f);
    contour.record.constantOverBlock = 0;
    section.record.constantOverBlock = 0;
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        contour.record.data[n] = 0.001f * static_cast<float>(n);
        section.record.data[n] = n < kEngineBlockSize / 2 ? 0.02f * static_cast<float>(n) : -0.5f;
    }
    rig.settings.voice = 0;
    rig.settings.contourAmount = 0.5f; // 54 semitones
    rig.filter.set(rig.settings, fltSetContourAmount);
    rig.settings.modDepth = 0.2f; // -12 semitones
    rig.filter.set(rig.settings, fltSetModDepth);
    rig.filter.attachMod(kFilterContourInput, &contour.record, 0, 1);
    rig.filter.attachMod(kFilterModSectionInput, &section.record, 0, 2);
    rig.filter.attachMod(kFilterCutoffInput, &slot.record, 0, 3);
    rig.renderSilence(kEngineBlockSize);
    const float* m = rig.filter.cutoffModulation(0);
    for (int n = 0; n < kEngineBlockSize; ++n)
        EXPECT_NEAR(m[n], 54.0f * contour.record.data[n] - 12.0f * section.record.data[n] + 6.0f,
                    1e-4f)
            << n;
}

TEST(LadderFilter, SettingsBeyondTheirRangesActAsTheNearestLimit)
{
    struct Case
    {
        const char* what;
        // The offset in semitones comes through a slot; it enters the input too, with the
        // emphasis, so those cases run without.
        float cutoff, emphasis, offset;
        float limitCutoff, limitEmphasis, limitOffset;
    };
    const Case cases[] = {
        {"cutoff 5 Hz", 5.0f, 1.0f, 0.0f, 10.0f, 1.0f, 0.0f},
        {"emphasis 5", 800.0f, 5.0f, 0.0f, 800.0f, 4.0f, 0.0f},
        {"offset +130", 10.0f, 0.0f, 130.0f, 10.0f, 0.0f, 120.0f},
        {"offset -130", 15000.0f, 0.0f, -130.0f, 15000.0f, 0.0f, -120.0f},
    };
    const std::vector<float> input = sine(220.0, 44100.0, 8820, 0.3f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto run = [&](float cutoff, float emphasis, float offset)
        {
            FilterRig rig(44100.0f);
            rig.set(cutoff, emphasis);
            ConstantSource slot(offset / 108.0f);
            rig.filter.attachMod(kFilterCutoffInput, &slot.record, 0, 3);
            rig.settle();
            return rig.render(input);
        };
        const std::vector<float> beyond = run(c.cutoff, c.emphasis, c.offset);
        EXPECT_GT(measure::rms(beyond), 1e-4);
        EXPECT_EQ(beyond, run(c.limitCutoff, c.limitEmphasis, c.limitOffset));
    }
}

TEST(LadderFilter, AVoiceThatStopsIsClearedOnceAndThenLeftAlone)
{
    FilterRig rig(44100.0f, 2);
    rig.set(2000.0f, 1.0f);
    rig.render(sine(440.0, 44100.0, 440));
    rig.settings.voice = 1;
    rig.settings.voiceState = kVoiceIdle;
    rig.filter.set(rig.settings, fltSetVoiceState);
    // A reference, not a copy, so the checks after the next render see what that render left in
    // the record.
    const SignalRecord& stopped = rig.filter.outputRecord(1);
    // The history before the block has to be cleared too, or a reader looking back past sample 0
    // would still find the old note.
    for (int n = -stopped.history; n < stopped.block; ++n)
        ASSERT_EQ(stopped.data[n], 0.0f);

    const std::vector<float> played = rig.render(sine(440.0, 44100.0, 440), 0);
    EXPECT_GT(measure::rms(played), 0.01);
    // Voice 0 has been rendering meanwhile; the stopped voice's output must still be zero.
    for (int n = 0; n < stopped.block; ++n)
        EXPECT_EQ(stopped.data[n], 0.0f);

    // With mono handling the filter runs a voice whatever its state.
    rig.filter.set(rig.settings, fltMonoHandling);
    // Voice 1 is still marked idle, so its sound here comes from the mono handling alone.
    EXPECT_GT(measure::rms(rig.render(sine(440.0, 44100.0, 440), 1)), 0.01);
}

// Key tracking multiplies the cutoff by 2^((note - 41) * amount / 144): amount 12 follows the
// keyboard one octave per octave. The filter oscillates on its own at full emphasis, so the
// pitch heard is its cutoff.
TEST(LadderFilter, KeyTrackingMovesTheCutoffWithTheNote)
{
    for (float rate : kRates)
        for (float amount : {0.0f, 4.0f, 8.0f, 12.0f})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, amount " << amount);
            double heard[2];
            for (int i = 0; i < 2; ++i)
            {
                const int note = 41 + 12 * i;
                auto engine = makeEngine(2, rate);
                sendCommand(*engine, cmdDrift, [](EngineMessage& m) { m.fineRatio = 0.0f; });
                sendCommand(*engine, cmdKeyTracking,
                            [&](EngineMessage& m)
                            {
                                m.selector = amount > 0.0f ? 1 : 0;
                                m.value = amount;
                            });
                for (int v = 0; v < kNumVoices; ++v)
                {
                    sendCommand(*engine, cmdFilterCutoff,
                                [&](EngineMessage& m)
                                {
                                    m.voice = v;
                                    m.cutoff = 400.0f;
                                    m.emphasis = 4.0f;
                                });
                    setContour(*engine, v, 1, 1.0f, 10.0f, 10.0f, 1.0f);
                }
                sendCommand(*engine, cmdNoteEvent,
                            [&](EngineMessage& m)
                            {
                                m.selector = kNoteOnEvent;
                                m.note = note;
                                m.velocity = 100;
                            });
                const std::vector<float> out = renderLeft(*engine, 2000);
                heard[i] = measure::frequency(tail(out, out.size() / 2, out.size() / 2), rate);
            }
            // Within the resonance's own 2 % of the cutoff at either note.
            const double expected = std::pow(2.0, amount / 12.0);
            EXPECT_NEAR(heard[0], 400.0, 8.0);
            EXPECT_NEAR(heard[1] / heard[0], expected, 0.02 * expected);
        }
}

TEST(LadderFilter, AMovingCutoffReadsTheSameByGathersAsSampleBySample)
{
    // A contour sweeping the offset past both limits and the cutoff below the table and above
    // its top, in every emphasis band, at two rates; smoothly, and zigzagging by about one and
    // by five semitones from sample to sample, so that a run's readings lie close together,
    // spread over several entries, and out of order.
    for (float rate : {44100.0f, 96000.0f})
        for (float emphasis : {0.0f, 1.3f, 3.7f, 4.0f})
            for (float zigzag : {0.0f, 0.01f, 0.05f})
            {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, emphasis " << emphasis << ", zigzag " << zigzag);
                FilterRig gathered(rate);
                FilterRig sampled(rate);
                sampled.filter.setGatheredReadings(false);
                ConstantSource contour(0.0f);
                contour.record.constantOverBlock = 0;
                for (FilterRig* rig : {&gathered, &sampled})
                {
                    rig->set(1000.0f, emphasis);
                    rig->settings.voice = 0;
                    rig->settings.contourAmount = 1.0f; // 108 semitones
                    rig->filter.set(rig->settings, fltSetContourAmount);
                    rig->filter.attachMod(kFilterContourInput, &contour.record, 0, 1);
                }
                const std::vector<float> input = sine(220.0, rate, kEngineBlockSize, 0.5f);
                constexpr int kBlocks = 120;
                for (int b = 0; b < kBlocks; ++b)
                {
                    for (int n = 0; n < kEngineBlockSize; ++n)
                        contour.record.data[n] = -1.4f +
                                                 2.8f *
                                                     static_cast<float>(b * kEngineBlockSize + n) /
                                                     (kBlocks * kEngineBlockSize) +
                                                 (n % 2 == 0 ? zigzag : -zigzag);
                    const std::vector<float> a = gathered.render(input);
                    const std::vector<float> s = sampled.render(input);
                    ASSERT_EQ(0, std::memcmp(a.data(), s.data(), a.size() * sizeof(float))) << b;
                }
            }
}

TEST(LadderFilter, AModulationThatIsNotANumberReadsInsideTheTablesAndTheFilterRecovers)
{
    // A host's input can carry a NaN into the matrix; the filter must stay inside its tables
    // (the sanitizer builds catch a stray read) and recover once the modulation is a number.
    for (bool gathered : {true, false})
    {
        SCOPED_TRACE(gathered ? "gathered readings" : "sample by sample");
        // Two filters whose cutoff a contour moves by 108 semitones a unit: one meets the NaN,
        // the other never does; from then on both hear the same numbers.
        const auto prepare = [gathered](FilterRig& r, ConstantSource& c)
        {
            r.filter.setGatheredReadings(gathered);
            c.record.constantOverBlock = 0;
            r.set(1000.0f, 2.0f);
            r.settings.voice = 0;
            r.settings.contourAmount = 1.0f;
            r.filter.set(r.settings, fltSetContourAmount);
            r.filter.attachMod(kFilterContourInput, &c.record, 0, 1);
        };
        FilterRig rig(44100.0f);
        ConstantSource contour(0.0f);
        prepare(rig, contour);
        FilterRig clean(44100.0f);
        ConstantSource cleanContour(0.1f);
        prepare(clean, cleanContour);
        const std::vector<float> input = sine(220.0, 44100.0f, kEngineBlockSize, 0.5f);
        for (int n = 0; n < kEngineBlockSize; ++n)
            contour.record.data[n] = n % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.1f;
        (void)rig.render(input);

        // Within 100 ms every sample is a number again, and the two sound alike.
        (void)clean.render(input); // the block of the NaN: the noise generators keep step
        std::fill(std::begin(contour.samples), std::end(contour.samples), 0.1f);
        std::vector<float> recovered;
        std::vector<float> reference;
        for (int b = 0; b < 100; ++b)
        {
            recovered = rig.render(input);
            reference = clean.render(input);
        }
        ASSERT_TRUE(measure::allFinite(recovered));
        EXPECT_GT(measure::rms(reference), 0.05);
        for (int n = 0; n < kEngineBlockSize; ++n)
            EXPECT_NEAR(recovered[n], reference[n], 1e-4) << "sample " << n;
    }
}

TEST(LadderFilter, TheVectorKernelRunsTheLanesAsThePlainLoopsDo)
{
    // Every count of lane groups, with spare lanes (with four lanes or fewer in use, the vector
    // kernel leaves the group's second vector out); groups without emphasis, with it, and mixed;
    // every other voice's cutoff moving sample by sample; an input loud enough to drive the
    // fourth outputs past 1 in some lanes: the AVX2 kernel against the plain loops of other
    // processors, to the last bit.
    struct Case
    {
        int voices;
        int emphasised; // 0 none, 1 all but every fourth voice, 2 all past the first group
        float level = 1.0f;
    };
    for (const Case c : {Case{1, 0}, Case{3, 1, 6.0f}, Case{5, 0}, Case{5, 1}, Case{5, 1, 6.0f},
                         Case{13, 1}, Case{21, 2}, Case{32, 0}, Case{32, 1}, Case{32, 1, 6.0f}})
    {
        SCOPED_TRACE(testing::Message()
                     << c.voices << " voices, emphasis " << c.emphasised << ", level " << c.level);
        FilterRig vector(48000.0f, c.voices);
        FilterRig plain(48000.0f, c.voices);
        if (!vector.filter.vectorKernelOn())
            GTEST_SKIP() << "the processor has no AVX2";
        plain.filter.setVectorKernel(false);
        ConstantSource contour(0.0f);
        contour.record.constantOverBlock = 0;
        for (FilterRig* rig : {&vector, &plain})
            for (int v = 0; v < c.voices; ++v)
            {
                const bool emphasised =
                    c.emphasised == 1 ? v % 4 != 0 : c.emphasised == 2 && v >= 8;
                rig->set(200.0f + 150.0f * static_cast<float>(v),
                         emphasised ? 0.13f * static_cast<float>(v) : 0.0f, v);
                if (v % 2 == 1)
                {
                    rig->settings.voice = v;
                    rig->settings.contourAmount = 0.5f;
                    rig->filter.set(rig->settings, fltSetContourAmount);
                    rig->filter.attachMod(kFilterContourInput, &contour.record, v, 1);
                }
            }
        std::vector<float> saw(kEngineBlockSize);
        for (int b = 0; b < 60; ++b)
        {
            for (int n = 0; n < kEngineBlockSize; ++n)
            {
                const int at = b * kEngineBlockSize + n;
                saw[static_cast<std::size_t>(n)] =
                    c.level * (0.01f * static_cast<float>(at % 200) - 1.0f);
                contour.record.data[n] = std::sin(0.002f * static_cast<float>(at));
            }
            (void)vector.render(saw);
            (void)plain.render(saw);
            for (int v = 0; v < c.voices; ++v)
                ASSERT_EQ(0, std::memcmp(vector.filter.outputRecord(v).data,
                                         plain.filter.outputRecord(v).data,
                                         kEngineBlockSize * sizeof(float)))
                    << "block " << b << ", voice " << v;
        }
    }
}
