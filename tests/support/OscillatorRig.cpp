/*
 * Drives an oscillator bank directly, with no instrument around it, and collects what its voices
 * put out. One settings record serves all calls: each method fills the fields it needs and passes
 * a flag that selects the group to apply, so the other fields keep their last values. The output
 * records are taken once at construction and read again after each processed block.
 */
#include "OscillatorRig.h"

#include <gtest/gtest.h>

OscillatorRig::OscillatorRig(float sampleRate, int instance)
{
    // A constructor can use only the EXPECT forms, because gtest's ASSERT macros return from the
    // function. A failure is therefore reported, and construction goes on.
    EXPECT_TRUE(tables.build());
    settings.voiceCount = kNumVoices;
    settings.sineTable = tables.sineTable.data();
    settings.sineTableSize = EngineTables::kSineCount;
    settings.ratioTable = tables.pitchRatios.data();
    settings.ratioTableSize = EngineTables::kPitchRatioCount;
    settings.invertedSaw = instance == 3 ? 1 : 0;
    EXPECT_EQ(bank.init(settings, 44100, instance), 0);
    // The bank starts at 44100 whatever was asked, so any other rate arrives as a change of rate
    // after init.
    if (sampleRate != 44100.0f)
        bank.setSampleRate(sampleRate);
    for (int v = 0; v < kNumVoices; ++v)
        outputs[v] = bank.takeOutput(kOscAudioOutput, v);
    // Tests start with the drift amount at zero and turn it up themselves.
    drift(0.0f);
}

void OscillatorRig::waves(int saw, int pulse, int triangle, int voice, int sawTriangle,
                          int invertedSaw)
{
    settings.voice = voice;
    settings.saw = saw;
    settings.pulse = pulse;
    settings.triangle = triangle;
    settings.sawTriangle = sawTriangle;
    settings.invertedSaw = invertedSaw;
    bank.set(settings, oscSetWaves);
}

void OscillatorRig::drift(float amount)
{
    settings.driftCoefficient = 2e-6f;
    settings.driftAmount = amount;
    bank.set(settings, oscSetDrift);
}

void OscillatorRig::block(const std::vector<int>& voices, float hz, float width)
{
    pitch(voices, hz, width);
    // Processed once, after every listed voice has its pitch, so all of them change in the same
    // block.
    bank.process();
}

void OscillatorRig::pitch(const std::vector<int>& voices, float hz, float width, int syncMode)
{
    for (int v : voices)
    {
        settings.voice = v;
        settings.frequencyHz = hz;
        settings.waveValue = width;
        settings.voiceState = kVoicePlaying;
        settings.syncMode = syncMode;
        // Cleared each time, so a low-frequency setting from an earlier render does not carry
        // over.
        settings.lowFrequency = 0;
        bank.set(settings, oscSetPitch);
    }
}

// The pitch is sent again before each block. Rendering goes in whole blocks and the surplus is
// dropped: with a block of 64, 100 samples advance the bank by 128, and the next call continues
// from there.
std::vector<float> OscillatorRig::render(int samples, float hz, float width, int voice,
                                         int syncMode, int lowFrequency)
{
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(samples));
    while (static_cast<int>(out.size()) < samples)
    {
        settings.voice = voice;
        settings.frequencyHz = hz;
        settings.waveValue = width;
        settings.voiceState = kVoicePlaying;
        settings.syncMode = syncMode;
        settings.lowFrequency = lowFrequency;
        bank.set(settings, oscSetPitch);
        bank.process();
        const SignalRecord& r = *outputs[voice];
        out.insert(out.end(), r.data, r.data + r.block);
    }
    out.resize(static_cast<std::size_t>(samples));
    return out;
}

// Only marks the voice idle; it processes nothing, so the effect can be heard from the next block
// on.
void OscillatorRig::idle(int voice)
{
    settings.voice = voice;
    settings.voiceState = kVoiceIdle;
    bank.set(settings, oscSetPitch);
}
