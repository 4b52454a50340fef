#pragma once

#include "SynthEngine.h"

#include <memory>
#include <vector>

// An engine as the instrument leaves it after creation: init, then the sample rate.
std::unique_ptr<SynthEngine> makeEngine(int channels = 2, float rate = 44100.0f);

// Renders `blocks` engine blocks and throws the samples away.
void renderBlocks(SynthEngine& engine, int blocks);

// Renders `blocks` engine blocks and answers the left channel.
std::vector<float> renderLeft(SynthEngine& engine, int blocks);

// One command with a message that starts cleared; `fill` sets the slots the command reads.
template <typename Fill> EngineMessage sendCommand(SynthEngine& engine, int code, Fill fill)
{
    EngineMessage message{};
    fill(message);
    engine.command(message, code);
    return message;
}

// Sets one voice's contour (0 loudness, 1 filter) with its times in ms and its sustain level.
inline void setContour(SynthEngine& engine, int voice, int index, float attackMs, float decayMs,
                       float releaseMs, float sustainLevel)
{
    sendCommand(engine, cmdContour,
                [&](EngineMessage& m)
                {
                    m.voice = voice;
                    m.index = index;
                    m.attackMs = attackMs;
                    m.decayMs = decayMs;
                    m.releaseMs = releaseMs;
                    m.sustainLevel = sustainLevel;
                });
}
