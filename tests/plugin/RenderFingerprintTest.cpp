// The render fingerprint: every render scenario played through this build's tessaphon.so gives
// the checksum recorded here, to the last bit of every sample. A change that alters the sound
// on purpose updates this table in the same commit and says why; any other change of a
// checksum is a fault. `render_scenarios --checksums` prints the table of a build, and
// scripts/compare-renders names the first sample where two builds part.

#include "RenderScenarios.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{
const std::map<std::string, std::uint64_t> kFingerprints = {
    {"S0 44100, blocks of 512", 0x50e019bbbf301ee4ull},
    {"S1 44100, blocks of 64", 0xe913d12db0be6224ull},
    {"S2 44100, random blocks", 0xe5a821336ebf18cbull},
    {"S3 44100, blocks of 1", 0x33268c75c557dd6bull},
    {"S4 44100, blocks of 512", 0x8661bb6b3b423fe5ull},
    {"S5 44100, blocks of 64", 0xa55112690df384a0ull},
    {"S1 48000, random blocks", 0x83a22db1d291c3ddull},
    {"S3 48000, blocks of 1", 0x009bad4e14ca91a9ull},
    {"S5 48000, blocks of 512", 0x3d2ef5dad4328b16ull},
    {"S1 96000, blocks of 64", 0x44359c6745da477full},
    {"S3 96000, random blocks", 0x810db592b337d8f7ull},
    {"S5 96000, blocks of 1", 0xe2352189bdc1fe59ull},
    {"triangle, one oscillator", 0x80c8bb9d58785132ull},
    {"triangle, three oscillators", 0xefc4ce678f3fc86cull},
    {"triangle, three oscillators moving", 0x67957efa249873deull},
    {"saw-triangle, one oscillator", 0xc5b22695573f9708ull},
    {"saw-triangle, three oscillators", 0x57e137b4db7d72afull},
    {"saw-triangle, three oscillators moving", 0x97a8eeebcdcbdd18ull},
    {"sawtooth, one oscillator", 0x684e7411eef2d14bull},
    {"sawtooth, three oscillators", 0xedabff5783f1ec4cull},
    {"sawtooth, three oscillators moving", 0xad67bea74218b613ull},
    {"square, one oscillator", 0x7dc15dd6410e8f80ull},
    {"square, three oscillators", 0x339a3a539617802bull},
    {"square, three oscillators moving", 0xb6076ad32ec755deull},
    {"wide pulse, one oscillator", 0xd6885ae190ba32afull},
    {"wide pulse, three oscillators", 0xaf69cd7e037af536ull},
    {"wide pulse, three oscillators moving", 0x98c684ac275b7a52ull},
    {"narrow pulse, one oscillator", 0x3e103b827b1d6a51ull},
    {"narrow pulse, three oscillators", 0x29d54e7dc1d187a6ull},
    {"narrow pulse, three oscillators moving", 0xf875609241be0af4ull},
    {"sync", 0x6ba6355f1cec5326ull},
    {"sync moving", 0xe906cbe9b0e050d0ull},
    {"glide", 0x6381399b71c3f2b7ull},
    {"saturators", 0x29b631df3ecf26aeull},
    {"soft distortion", 0x34ae78547adad776ull},
    {"arpeggiator", 0xa0a7b6d45a01d191ull},
    {"arpeggiator at the host's tempo", 0x1688210b42f938f7ull},
    {"chorus type 0", 0x19e2e6fbb312f35dull},
    {"chorus type 1", 0x476ff67eb9c6ddcaull},
    {"chorus type 2", 0x6f42773cfd8cefd4ull},
    {"delay", 0x06ac793e573e1619ull},
    {"delay at the host's tempo", 0x6a0d3ecde01c649cull},
};

std::string hex(std::uint64_t x)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, x);
    return text;
}
} // namespace

TEST(RenderFingerprint, EveryScenarioGivesItsRecordedChecksum)
{
    for (const RenderScenario& s : renderScenarios())
    {
        const auto expected = kFingerprints.find(s.name);
        ASSERT_NE(expected, kFingerprints.end()) << "no checksum recorded for " << s.name;
        const StereoBlock render = renderScenario(tessaphonModulePath(), s);
        ASSERT_EQ(render.left.size(), static_cast<std::size_t>(s.frames)) << s.name;
        EXPECT_EQ(hex(fingerprint(render)), hex(expected->second)) << s.name;
    }
    EXPECT_EQ(kFingerprints.size(), renderScenarios().size()) << "a checksum without a scenario";
}

// A scenario stands for a sound only while it plays one: every one but the idle instrument is
// audible, and none gives anything but finite samples.
TEST(RenderFingerprint, EveryScenarioButTheIdleOnePlaysSound)
{
    for (const RenderScenario& s : renderScenarios())
    {
        const StereoBlock render = renderScenario(tessaphonModulePath(), s);
        for (std::size_t i = 0; i < render.left.size(); ++i)
            ASSERT_TRUE(std::isfinite(render.left[i]) && std::isfinite(render.right[i]))
                << s.name << " at frame " << i;
        if (s.keys.empty())
            continue;
        EXPECT_GT(measure::rms(render.left), 0.01) << s.name;
        EXPECT_GT(measure::rms(render.right), 0.01) << s.name;
    }
}
