/*
 * Builds an engine that is ready to render and pulls audio from it in whole engine blocks, keeping
 * the left channel or dropping it.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

std::unique_ptr<SynthEngine> makeEngine(int channels, float rate)
{
    auto engine = std::make_unique<SynthEngine>();
    EngineMessage message{};
    message.count = channels;
    EXPECT_EQ(engine->init(message), 0);
    message.sampleRate = rate;
    engine->command(message, cmdSampleRate);
    return engine;
}

std::vector<float> renderLeft(SynthEngine& engine, int blocks)
{
    std::vector<float> left(static_cast<std::size_t>(blocks * kEngineBlockSize));
    std::vector<float> right(kEngineBlockSize);
    for (int b = 0; b < blocks; ++b)
    {
        // Both are passed by address, so they are set afresh for each block.
        int frames = kEngineBlockSize;
        int pending = 0;
        engine.renderReplacing(left.data() + b * kEngineBlockSize, right.data(), &frames, &pending);
    }
    return left;
}

void renderBlocks(SynthEngine& engine, int blocks)
{
    // Rendering block by block keeps the discarded buffer one block long.
    for (int b = 0; b < blocks; ++b)
        renderLeft(engine, 1);
}
