// The built tessaphon.so, loaded and driven as a Linux VST 2.4 host drives it.

#include "OfflineHost.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Both indices lie above the 42 parameters the effect reports, so a loop up to numParams does not
// reach them.
constexpr VstInt32 kReferenceTone = 104;
constexpr VstInt32 kDelayOn = 115;

class TessaphonHost : public testing::Test
{
protected:
    // googletest builds a new fixture for each test, so settings made in one do not reach the
    // next. A fatal failure here also keeps the test body from running, which is what lets
    // effect() dereference its pointer.
    void SetUp() override
    {
        ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
        // The reference tone is measured dry: the default program has the delay on.
        host.setParameter(kDelayOn, 0.0f);
    }
    AEffect& effect() { return *host.effect(); }

    OfflineHost host;
};
} // namespace

TEST_F(TessaphonHost, AnswersWithItsIdentity)
{
    EXPECT_EQ(effect().magic, kEffectMagic);
    EXPECT_EQ(effect().uniqueID, 0x00515A4B);
    EXPECT_EQ(effect().numPrograms, 1);
    EXPECT_EQ(effect().numParams, 42);
    EXPECT_EQ(effect().numInputs, 2);
    EXPECT_EQ(effect().numOutputs, 2);
    // The flags are compared whole, so an added bit fails as much as a missing one.
    EXPECT_EQ(effect().flags,
              effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(effect().flags & (effFlagsIsSynth | effFlagsHasVu | effFlagsHasClip), 0);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategUnknown);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 1600);
    EXPECT_EQ(host.text(effGetEffectName), "tessaphon");
    EXPECT_EQ(host.text(effGetVendorString), "Brisvane");
    EXPECT_EQ(host.text(effGetProductString), "Tessaphon Varo");
    EXPECT_EQ(host.text(effGetParamLabel, 3), " ");
    // Half of 32767 is 16383.5 and the cast drops the fraction, so 16383 is expected.
    EXPECT_EQ(host.dispatch(effGetVu), static_cast<VstIntPtr>(0.5 * 32767.0));
    EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram), -1);
    EXPECT_EQ(host.dispatch(effGetMidiProgramName), 0);
}

TEST_F(TessaphonHost, CanDoAnswersOneForExactlyFourCapabilities)
{
    struct Row
    {
        const char* question;
        VstIntPtr answer;
    };
    // Several refused rows are near misses of accepted ones: a trailing blank, an extra digit,
    // other capitals. A prefix or case-blind comparison would accept them.
    const Row rows[] = {{"receiveVstEvents", 1},   {"receiveVstMidiEvent", 1},
                        {"midiProgramNames", 1},   {"1in2out", 1},
                        {"receiveVstEvents ", -1}, {"1in2out2", -1},
                        {"sendVstEvents", -1},     {"receiveVstTimeInfo", -1},
                        {"RECEIVEVSTEVENTS", -1},  {"", -1}};
    for (const Row& row : rows)
        EXPECT_EQ(host.canDo(row.question), row.answer) << "\"" << row.question << "\"";
}

TEST_F(TessaphonHost, OutputPinsAreTwoActiveStereoPins)
{
    // Index 2 is one past the last output and must be refused with 0.
    for (int index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(testing::Message() << "pin " << index);
        VstPinProperties pin{};
        const VstIntPtr answer = host.dispatch(effGetOutputProperties, index, 0, &pin);
        if (index < 2)
        {
            EXPECT_EQ(answer, 1);
            EXPECT_STREQ(pin.label, index == 0 ? "tessaphon 1" : "tessaphon 2");
            EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        }
        else
        {
            EXPECT_EQ(answer, 0);
        }
    }
}

TEST_F(TessaphonHost, EditorRectangleIsTheControlPanelSize)
{
    // The effect hands back a pointer to its own rectangle, so the host passes the address of a
    // pointer. Starting from null exposes an answer of 1 that brought no rectangle.
    ERect* rect = nullptr;
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 1016);
    EXPECT_EQ(rect->bottom - rect->top, 700);
}

TEST_F(TessaphonHost, ResumeAsksForEvents)
{
    // The value 1 means resume, 0 would mean suspend.
    host.dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(host.callsOf(audioMasterWantMidi), 1);
}

TEST(TessaphonCreation, NoInstanceWhenTheHostAnswersNoVersion)
{
    for (const char* entry : {"VSTPluginMain", "main"})
    {
        SCOPED_TRACE(entry);
        HostAnswers answers;
        answers.version = 0;
        OfflineHost refusing(answers);
        EXPECT_FALSE(refusing.load(tessaphonModulePath(), entry));
        EXPECT_EQ(refusing.effect(), nullptr);

        // The same entry with the default answers must load, which shows that the refusal came
        // from the version and not from a missing entry name.
        OfflineHost accepting;
        EXPECT_TRUE(accepting.load(tessaphonModulePath(), entry)) << accepting.error();
    }
}

TEST(TessaphonRendering, HostBlocksOfAnySizeAreFilledCompletelyAndContiguously)
{
    // 12305 frames: no block size above 1 in the list divides it (44 leaves 29, 4096 leaves 17),
    // so the length ends inside a block.
    constexpr int kFrames = 3 * 4096 + 17;
    auto renderTone = [](int hostBlock)
    {
        OfflineHost host;
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda returning
        // a block does not allow.
        EXPECT_TRUE(host.load(tessaphonModulePath())) << host.error();
        host.setParameter(kReferenceTone, 1.0f);
        return host.render(kFrames, hostBlock);
    };
    const StereoBlock reference = renderTone(44);
    // The reference must be a real tone first, since two silent renders would also be equal.
    ASSERT_TRUE(measure::allFinite(reference.left));
    ASSERT_NEAR(measure::frequency(reference.left, 44100.0), 440.0, 0.05);
    ASSERT_NEAR(measure::peak(reference.right), 0.25, 1e-4);

    for (int hostBlock : {1, 7, 44, 100, 512, 4096})
    {
        SCOPED_TRACE(testing::Message() << "host block " << hostBlock);
        const StereoBlock out = renderTone(hostBlock);
        EXPECT_TRUE(measure::allFinite(out.left));
        EXPECT_TRUE(measure::allFinite(out.right));
        // Equality without tolerance: the signal has to continue sample for sample across block
        // borders. Size 44 repeats the reference in a second instance, so two loads must agree as
        // well.
        EXPECT_EQ(out.left, reference.left);
        EXPECT_EQ(out.right, reference.right);
    }
}

TEST_F(TessaphonHost, AccumulatingProcessAddsToTheHostBuffers)
{
    host.setParameter(kReferenceTone, 1.0f);
    // Opposite offsets tell adding from replacing: had the buffers been overwritten with the same
    // tone, the two differences below would lie 1.0 apart.
    std::vector<float> left(512, 0.5f), right(512, -0.5f);
    host.process(left.data(), right.data(), 512);
    double maxDeviation = 0.0;
    for (int i = 0; i < 512; ++i)
    {
        EXPECT_NEAR(left[i] - 0.5f, right[i] + 0.5f, 1e-6) << "sample " << i;
        maxDeviation = std::max(maxDeviation, std::fabs(left[i] - 0.5));
    }
    // 512 frames hold about five periods of 440 Hz at 44100 Hz, enough to meet the peak.
    EXPECT_NEAR(maxDeviation, 0.25, 1e-3);
}

TEST_F(TessaphonHost, SilentWithoutTheToneAndAHostBufferWithoutChannelIsSkipped)
{
    // 9.0 is far above the output level, so a sample left unwritten would show in the peak.
    std::vector<float> left(300, 9.0f);
    host.processReplacing(left.data(), nullptr, 300);
    EXPECT_EQ(measure::peak(left), 0.0);

    host.setParameter(kReferenceTone, 1.0f);
    EXPECT_EQ(host.getParameter(kReferenceTone), 1.0f);
    std::vector<float> right(300, 9.0f);
    host.processReplacing(nullptr, right.data(), 300);
    EXPECT_NEAR(measure::peak(right), 0.25, 1e-3);
}

TEST_F(TessaphonHost, FollowsTheHostSampleRate)
{
    // The rate travels in the float argument. Were it ignored, a tone made for 44100 Hz would be
    // read here as about 958 Hz.
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    host.setParameter(kReferenceTone, 1.0f);
    const StereoBlock out = host.render(96000, 512);
    EXPECT_NEAR(measure::frequency(out.left, 96000.0), 440.0, 0.05);
}
