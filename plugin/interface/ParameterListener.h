#pragma once

#include <cstdint>

// An editor that shows parameter values. The instrument finds it by a run-time cast of its
// editor object and tells it of every parameter change, on the thread that made the change
// (the audio thread for MIDI, any thread for automation): it only stores the value and marks
// what shows it for redrawing.
class ParameterListener
{
public:
    virtual ~ParameterListener() = default;
    virtual void setParameter(int32_t id, float value) = 0;
};
