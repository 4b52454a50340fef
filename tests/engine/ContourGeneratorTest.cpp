#include "ContourGenerator.h"

#include "ConstantSource.h"
#include "GateEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kHistory = 9;
constexpr double kSamplesPerMs = 44.1;

// Contour generators at 44100 Hz whose voices are driven by gates the test holds, read through
// the output records the matrix would take.
class ContourRig
{
public:
    explicit ContourRig(int contourNumber, int voices = 1)
    {
        settings.voiceCount = voices;
        settings.block = kEngineBlockSize;
        settings.contourNumber = contourNumber;
        settings.history = kHistory;
        EXPECT_EQ(contour.init(settings, contourSetVoiceCount, 44100), 0);
        contour.setSampleRate(44100.0f);
        for (int v = 0; v < voices; ++v)
        {
            gateRecords[v].kind = kSignalGate;
            gateRecords[v].gate = &gates[v];
            contour.attachGate(&gateRecords[v], v);
            outputs[v] = contour.takeOutput(v);
        }
    }
    ~ContourRig() { contour.release(); }

    void times(float attackMs, float decayMs, float sustain, float thirdValue, int voice = 0)
    {
        settings.voice = voice;
        settings.attackMs = attackMs;
        settings.decayMs = decayMs;
        settings.thirdValue = thirdValue;
        settings.sustainLevel = sustain;
        contour.set(settings, contourSetTimes);
    }

    void gate(int on, int voice = 0, int retrigger = 0)
    {
        gates[voice].gate = on;
        gates[voice].retrigger = retrigger;
    }

    // Renders blocks as the engine does (release switch first, event words cleared after) and
    // returns the voice's output, the blocks joined.
    std::vector<float> run(int blocks, int voice = 0)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
            renderBlock(out, voice);
        return out;
    }

    // Renders until the voice reaches the stage; fails the test after `limit` blocks.
    std::vector<float> runUntil(int32_t stage, int voice = 0, int limit = 5000)
    {
        std::vector<float> out;
        for (int b = 0; b < limit && contour.stage(voice) != stage; ++b)
            renderBlock(out, voice);
        EXPECT_EQ(contour.stage(voice), stage);
        return out;
    }

    ContourGenerator contour;
    ContourSettings settings{};
    int releaseSwitch = 1;

private:
    void renderBlock(std::vector<float>& out, int voice)
    {
        contour.setReleaseSwitch(releaseSwitch);
        contour.process();
        const float* data = outputs[voice]->data;
        out.insert(out.end(), data, data + kEngineBlockSize);
        for (GateEvent& g : gates)
            g.retrigger = 0;
    }

    GateEvent gates[kNumVoices]{};
    SignalRecord gateRecords[kNumVoices]{};
    SignalRecord* outputs[kNumVoices]{};
};

// The samples a one-pole segment y <- y + (aim - y) c with the time constant `ms` takes from
// `from` until it passes `goal`: the closed form of (aim - y) shrinking by 1 - c per sample.
double samplesToPass(double from, double aim, double goal, double ms)
{
    const double c = 1.0 - std::exp(-1.0 / (kSamplesPerMs * ms));
    return std::max(1.0, std::ceil(std::log((goal - aim) / (from - aim)) / std::log(1.0 - c)));
}

std::size_t firstNear(const std::vector<float>& x, std::size_t from, double value)
{
    for (std::size_t n = from; n < x.size(); ++n)
        if (std::fabs(x[n] - value) < 1e-6)
            return n;
    return x.size();
}

// Within 5 % or one block, whichever is larger.
void expectTime(double measured, double expected, const char* what)
{
    EXPECT_NEAR(measured, expected, std::max(0.05 * expected, double(kEngineBlockSize))) << what;
}

// The release time constant in ms, fitted to the release's first samples: y + 0.2 (the
// distance to the release's aim below zero) shrinks by the same factor every sample.
double releaseTimeConstantMs(const std::vector<float>& release)
{
    const std::size_t b = 100;
    EXPECT_GT(release[b], 0.01f);
    return static_cast<double>(b) / std::log((release[0] + 0.2) / (release[b] + 0.2)) /
           kSamplesPerMs;
}
} // namespace

TEST(ContourGenerator, AttackDecaySustainAndReleaseTakeTheTimesOfTheirSegments)
{
    struct Row
    {
        int contour;
        float attackMs, decayMs, sustain;
        float attackMod, decayMod, sustainMod, levelMod; // sums at the modulation inputs
    };
    const Row rows[] = {
        {2, 10.0f, 200.0f, 0.5f, 0, 0, 0, 0},
        {2, 50.0f, 600.0f, 0.8f, 0, 0, 0, 0},
        {2, 0.1f, 20.0f, 0.0f, 0, 0, 0, 0},   // the shortest attack is 0.3 ms; sustain 0
        {1, 10.0f, 100.0f, 0.3f, 0, 0, 0, 0}, // the filter contour aims at 1.5 x the peak
        {1, 2.0f, 2.0f, 0.6f, 0, 0, 0, 0},    // the shortest decay is 3.5 ms
        // Modulation: attack + 1000 ms, decay + 5000 ms per unit; sustain x (1 + sum);
        // level 1 + sum.
        {2, 10.0f, 100.0f, 0.5f, 0.02f, 0.04f, 0.4f, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "contour " << row.contour << ", " << row.attackMs << "/" << row.decayMs
                     << " ms, sustain " << row.sustain << ", modulation " << row.attackMod << " "
                     << row.decayMod << " " << row.sustainMod << " " << row.levelMod);
        ContourRig rig(row.contour);
        ConstantSource attack(row.attackMod), decay(row.decayMod), sustain(row.sustainMod),
            level(row.levelMod);
        rig.contour.attachInput(kContourAttackInput, &attack.record, 0, 1);
        rig.contour.attachInput(kContourDecayInput, &decay.record, 0, 2);
        rig.contour.attachInput(kContourSustainInput, &sustain.record, 0, 3);
        rig.contour.attachInput(kContourLevelInput, &level.record, 0, 4);
        rig.times(row.attackMs, row.decayMs, row.sustain, row.decayMs);

        const double overshoot = row.contour == 1 ? 1.5 : 1.05;
        const double peak = 1.0 + row.levelMod;
        const double held = row.sustain * (1.0 + row.sustainMod) * peak;
        const double attackMs = std::max(0.3, row.attackMs + 1000.0 * row.attackMod);
        const double decayMs = std::max(3.5, row.decayMs + 5000.0 * row.decayMod);

        rig.gate(1);
        std::vector<float> out = rig.run(1);
        EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f); // from idle: a silent block
        std::vector<float> more = rig.runUntil(kStageSustain);
        out.insert(out.end(), more.begin(), more.end());
        more = rig.run(3);
        out.insert(out.end(), more.begin(), more.end());
        const std::size_t releaseStart = out.size();
        rig.gate(0);
        more = rig.runUntil(kStageFinished);
        out.insert(out.end(), more.begin(), more.end());

        const std::size_t attackStart = kEngineBlockSize;
        EXPECT_GT(out[attackStart], 0.0f);
        EXPECT_NEAR(*std::max_element(out.begin(), out.end()), peak, 1e-6); // never past it
        const std::size_t peakAt = firstNear(out, attackStart, peak);
        const std::size_t sustainAt = firstNear(out, peakAt + 1, held);
        const std::size_t endAt = firstNear(out, releaseStart, 0.0);
        ASSERT_LT(endAt, out.size());
        expectTime(double(peakAt - attackStart + 1),
                   samplesToPass(0.0, overshoot * peak, peak - 0.001, attackMs), "attack");
        expectTime(double(sustainAt - peakAt),
                   samplesToPass(peak, held - 0.2, held + 0.001, decayMs), "decay");
        for (std::size_t n = sustainAt; n < releaseStart; ++n)
            ASSERT_NEAR(out[n], held, 1e-6) << "sustain, sample " << n;
        expectTime(double(endAt - releaseStart + 1), samplesToPass(held, -0.2, 0.001, decayMs),
                   "release");
    }
}

TEST(ContourGenerator, ARetriggerRaisesThePeakAndALegatoNoteGoesOnSustaining)
{
    ContourRig rig(2);
    ConstantSource level(0.6f); // L = 1.6
    rig.contour.attachInput(kContourLevelInput, &level.record, 0, 1);
    rig.times(5.0f, 50.0f, 0.3125f, 50.0f); // sustains at 0.3125 L = 0.5
    rig.gate(1);
    rig.runUntil(kStageSustain);

    // A legato note leaves the gate on without a retrigger.
    for (float y : rig.run(5))
        ASSERT_FLOAT_EQ(y, 0.5f);
    EXPECT_EQ(rig.contour.stage(0), kStageSustain);

    // Struck again at 0.5: the attack starts at once, from where it is, toward a peak of
    // (1 + 0.45 x 0.5) L = 1.225 L.
    rig.gate(1, 0, 1);
    std::vector<float> out = rig.run(1);
    EXPECT_GT(out[0], 0.5f);
    EXPECT_EQ(rig.contour.stage(0), kStageAttack);
    const std::vector<float> rest = rig.runUntil(kStageSustain);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 1.225 * 1.6, 1e-6);
    EXPECT_NEAR(out.back(), 0.5, 1e-6);
}

TEST(ContourGenerator, WithTheReleaseSwitchOffTheReleaseIsATenthOfTheDecay)
{
    struct Row
    {
        float decayMs;
        int releaseSwitch;
        double releaseMs;
    };
    const Row rows[] = {{600.0f, 0, 50.0}, {100.0f, 0, 10.0},  {20.0f, 0, 3.5},
                        {2.0f, 0, 3.5},    {100.0f, 1, 100.0}, {2.0f, 1, 3.5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "decay " << row.decayMs << " ms, release switch " << row.releaseSwitch);
        ContourRig rig(2);
        rig.times(1.0f, row.decayMs, 0.8f, row.decayMs);
        rig.gate(1);
        rig.runUntil(kStageSustain);
        rig.releaseSwitch = row.releaseSwitch;
        rig.gate(0);
        EXPECT_NEAR(releaseTimeConstantMs(rig.run(4)), row.releaseMs, 0.01 * row.releaseMs);
    }
}

TEST(ContourGenerator, TheSustainHoldKeepsAVoiceAtItsLevelUntilItIsLifted)
{
    // A voice that reaches its sustain level under the hold is released when the hold lifts,
    // even while its gate is still on.
    for (bool gateEndsFirst : {true, false})
    {
        SCOPED_TRACE(gateEndsFirst ? "gate ends under the hold" : "gate still on");
        ContourRig rig(2);
        rig.contour.setSustainHold(1);
        rig.times(2.0f, 20.0f, 0.6f, 20.0f);
        rig.gate(1);
        rig.runUntil(kStageRelease);
        if (gateEndsFirst)
            rig.gate(0);
        for (float y : rig.run(200))
            ASSERT_FLOAT_EQ(y, 0.6f);
        rig.contour.setSustainHold(0);
        const std::vector<float> release = rig.runUntil(kStageFinished, 0, 100);
        EXPECT_LT(release[0], 0.6f);
        EXPECT_EQ(release.back(), 0.0f);
    }
}

TEST(ContourGenerator, ANegativeThirdValueHoldsTheVoiceUntilTheReleaseSwitchChanges)
{
    ContourRig rig(2);
    rig.times(2.0f, 20.0f, 0.6f, -20.0f);
    rig.gate(1);
    rig.runUntil(kStageRelease);
    rig.gate(0);
    for (float y : rig.run(500)) // it would never finish
        ASSERT_FLOAT_EQ(y, 0.6f);
    EXPECT_EQ(rig.contour.stage(0), kStageRelease);

    rig.releaseSwitch = 0; // any change clears the hold flags
    rig.runUntil(kStageFinished, 0, 100);

    // A positive third value clears the flag again.
    rig.times(2.0f, 20.0f, 0.6f, 20.0f);
    rig.gate(1);
    rig.runUntil(kStageSustain);
    rig.gate(0);
    rig.runUntil(kStageFinished, 0, 100);
}

TEST(ContourGenerator, AVoiceSilencedWhileItsKeyIsDownStaysSilentWhenTheKeyComesUp)
{
    // Under a hold a release would lift the voice to its sustain level: an idle voice has
    // nothing to release.
    ContourRig rig(2);
    rig.times(2.0f, 20.0f, 0.6f, -20.0f);
    rig.gate(1);
    rig.runUntil(kStageRelease);
    rig.settings.voice = 0;
    rig.contour.set(rig.settings, contourForceIdle);
    rig.run(1);
    rig.gate(0);
    for (float y : rig.run(20))
        ASSERT_EQ(y, 0.0f);
    EXPECT_EQ(rig.contour.stage(0), kStageIdle);

    rig.gate(1); // the next key plays as usual
    rig.runUntil(kStageRelease);
}

TEST(ContourGenerator, VoicesAboveAReducedVoiceCountRunUntilTheyFinish)
{
    ContourRig rig(2, 2);
    for (int v : {0, 1})
    {
        rig.times(1.0f, 10.0f, 0.5f, 10.0f, v);
        rig.gate(1, v);
    }
    rig.runUntil(kStageSustain, 1);
    rig.settings.voiceCount = 1;
    rig.contour.set(rig.settings, contourSetVoiceCount);
    rig.gate(0, 1);
    rig.runUntil(kStageFinished, 1, 100);
}

TEST(ContourGenerator, AnInstanceNotInUseReportsIdleAndIsClearedOnce)
{
    ContourGenerator contour;
    ContourSettings settings{
        kNumVoices, kEngineBlockSize, 2, kHistory, 0, 1.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.5f, 0};
    ASSERT_EQ(contour.init(settings, contourSetVoiceCount, 44100), 0);
    contour.setSampleRate(44100.0f);
    contour.set(settings, contourSetTimes);
    GateEvent gate{1, 0, 0, 0, 0};
    SignalRecord gateRecord{};
    gateRecord.kind = kSignalGate;
    gateRecord.gate = &gate;
    contour.attachGate(&gateRecord, 0);

    contour.process();
    EXPECT_EQ(contour.stage(0), kStageIdle);

    // Taken by a route, the same gate plays. The voice's stage shows again once it is.
    const SignalRecord* out = contour.takeOutput(0);
    for (int b = 0; b < 40; ++b)
        contour.process();
    EXPECT_EQ(contour.stage(0), kStageSustain);
    EXPECT_FLOAT_EQ(out->data[0], 0.5f);

    contour.releaseOutput(0);
    EXPECT_EQ(contour.stage(0), kStageIdle);
    contour.process();
    for (int n = -kHistory; n < kEngineBlockSize; ++n)
        ASSERT_EQ(out->data[n], 0.0f) << "sample " << n;
    contour.takeOutput(0);
    contour.process();
    EXPECT_EQ(contour.stage(0), kStageIdle); // the clear left every voice idle
    contour.release();
}

TEST(ContourGenerator, AVoiceRestingAtItsSustainLevelFollowsItsSustainModulation)
{
    ContourRig rig(2);
    ConstantSource sustain(0.0f);
    ASSERT_EQ(rig.contour.attachInput(kContourSustainInput, &sustain.record, 0, 1), 0);
    rig.times(1.0f, 5.0f, 0.5f, 1.0f);
    rig.gate(1);
    rig.runUntil(kStageSustain);
    rig.run(20);                   // long at rest
    sustain.record.data[0] = 0.5f; // S = 0.5 (1 + 0.5)
    const SignalRecord& out = rig.contour.outputRecord(0);
    for (float before : {0.5f, 0.75f})
    {
        // Each block holds the new level, its history the block before.
        for (float y : rig.run(1))
            ASSERT_FLOAT_EQ(y, 0.75f);
        for (int n = -out.history; n < 0; ++n)
            ASSERT_FLOAT_EQ(out.data[n], before) << "history " << n;
    }
}
