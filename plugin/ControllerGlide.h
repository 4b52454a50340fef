#pragma once

#include <array>
#include <cstdint>

// Smooths MIDI controllers before they reach the parameters bound to them. A controller's first
// move reaches its parameters unsmoothed at the next render; moves that arrive while it is
// still gliding are followed with a one-pole step, fast while far from the target and slow when
// close, until it is within 0.01 and snaps.
class ControllerGlide
{
public:
    static constexpr int kEntries = 128; // one for each controller number
    static constexpr float kFarDistance = 0.2f;
    static constexpr float kSnapDistance = 0.01f;

    ControllerGlide();

    void clear() noexcept;

    // A controller moved to value (0-1).
    void setTarget(int controller, float value) noexcept;

    // One glide step of every active controller; send(controller, value) hands the new value to
    // the parameters bound to it.
    template <typename Send> void step(Send&& send)
    {
        for (int i = 0; i < count; ++i)
        {
            Entry& e = entries[i];
            if (e.controller < 0)
                continue;
            const int controller = e.controller;
            const float d = e.current - e.target;
            const float k = (d > kFarDistance || d < -kFarDistance) ? fast : slow;
            float value = e.current - k * d;
            const float left = value - e.target;
            if (left < kSnapDistance && left > -kSnapDistance)
            {
                value = e.target;
                e.controller = -1;
            }
            send(controller, value);
            e.current = value;
        }
    }

    bool active(int controller) const noexcept;

private:
    struct Entry
    {
        float target;
        float current;
        int32_t controller; // -1: free
    };

    std::array<Entry, kEntries> entries{};
    int count = 0;
    float fast;
    float slow;
};
