/*
 * Compares the engine's lookup tables with values that are known exactly or computed on the spot.
 * The note-frequency array is read directly, whereas an EngineTables has to be built before its
 * tables and semitoneRatio are read, and release empties its pitch-ratio table again.
 */
#include "EngineTables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EngineTables, NoteFrequenciesAreCutToTwoDecimalsWithFourRoundedNotes)
{
    struct Row
    {
        int note;
        float hz;
    };
    // Note 60 shows the cut: 261.6256 Hz is held as 261.62. Note 108 is one of the rounded four:
    // 4186.009 Hz becomes 4186.01, above the exact pitch, so the loop below skips it.
    const Row rows[] = {{0, 1.0f},       {20, 1.0f},      {21, 27.5f},     {60, 261.62f},
                        {69, 440.0f},    {81, 880.0f},    {107, 3951.06f}, {108, 4186.01f},
                        {109, 4434.92f}, {110, 4698.64f}, {115, 6271.93f}, {120, 8372.02f},
                        {121, 8869.84f}, {127, 12543.85f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "note " << row.note);
        EXPECT_EQ(kNoteFrequencies[row.note], row.hz);
    }
    // Everywhere else the value never exceeds the exact frequency and lies within a cent.
    for (int n = 21; n < 128; ++n)
    {
        if (n == 108 || n == 110 || n == 115 || n == 120)
            continue;
        const double exact = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        // The slack above covers float storage: near 12544 Hz neighbouring floats lie about 0.001
        // apart.
        EXPECT_LE(kNoteFrequencies[n], exact + 1e-3) << "note " << n;
        EXPECT_GT(kNoteFrequencies[n], exact - 0.0101) << "note " << n;
    }
}

TEST(EngineTables, BuiltTablesHoldTheirFunctions)
{
    EngineTables tables;
    ASSERT_TRUE(tables.build());

    // One entry is one semitone, so an octave is 12 entries: 132 doubles, 108 halves, and 240 lies
    // ten octaves up, at 2^10 = 1024.
    EXPECT_FLOAT_EQ(tables.pitchRatios[EngineTables::kPitchRatioCentre], 1.0f);
    EXPECT_FLOAT_EQ(tables.pitchRatios[132], 2.0f);
    EXPECT_FLOAT_EQ(tables.pitchRatios[108], 0.5f);
    EXPECT_FLOAT_EQ(tables.pitchRatios[240], 1024.0f);
    EXPECT_FLOAT_EQ(tables.pitchRatios[0], 1.0f / 1024.0f);
    EXPECT_NEAR(tables.pitchRatios[127], std::pow(2.0, 7.0 / 12.0), 1e-6);

    EXPECT_EQ(tables.tanTable[0], 0.0f);
    EXPECT_NEAR(tables.tanTable[4096], 1.0, 1e-6); // tan(pi/4)
    EXPECT_EQ(tables.sineTable[0], 0.0f);
    EXPECT_NEAR(tables.sineTable[2048], 1.0, 1e-7);
    EXPECT_NEAR(tables.sineTable[6144], -1.0, 1e-7);
    // The entry past the cycle must equal the first exactly, so that interpolation from the last
    // entry wraps without a step.
    EXPECT_EQ(tables.sineTable[EngineTables::kSineCount], tables.sineTable[0]);

    EXPECT_EQ(tables.velocityTable[0], 0.0f);
    EXPECT_EQ(tables.velocityTable[127], 1.0f);
    EXPECT_FLOAT_EQ(tables.velocityTable[64], 64.0f / 127.0f);

    EXPECT_FLOAT_EQ(tables.semitoneRatio(0), 1.0f);
    EXPECT_FLOAT_EQ(tables.semitoneRatio(-48), 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(tables.semitoneRatio(12), 2.0f);
    EXPECT_NEAR(tables.semitoneRatio(71), std::pow(2.0, 71.0 / 12.0), 1e-3);
    tables.release();
    EXPECT_TRUE(tables.pitchRatios.empty());
}
