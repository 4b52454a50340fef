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

void renderBlocks(SynthEngine& engine, int blocks)
{
    std::vector<float> left(kEngineBlockSize), right(kEngineBlockSize);
    for (int b = 0; b < blocks; ++b)
    {
        int frames = kEngineBlockSize;
        int pending = 0;
        engine.renderReplacing(left.data(), right.data(), &frames, &pending);
    }
}
