#pragma once

#include <cstdint>

struct GateEvent;

// What a record carries beyond plain samples.
enum SignalKind : int32_t
{
    kSignalPlain = 0,
    kSignalSync = 1, // the tick buffer, frequency and period of an oscillator's sync output
    kSignalGate = 2, // the voice's GateEvent
};

// Every output of an engine component is published as a SignalRecord, through which the
// modulation matrix and the components it feeds read it. The data pointer addresses the first
// sample of the current block; `history` earlier samples lie in front of it, so a reader may
// use data[-history .. block - 1].
struct SignalRecord
{
    int32_t constantOverBlock; // 1: only data[0] is meaningful (a control value)
    int32_t common;            // 1 on the engine's bend, wheel and expression records
    float* data;
    int32_t history;
    int32_t block;
    int32_t* syncTicks;  // sync outputs: master tick counter per sample, history in front
    GateEvent* gate;     // gate sources: the voice's gate
    int32_t kind;        // SignalKind
    float frequency;     // sync outputs: current frequency in Hz
    float periodSeconds; // sync outputs: current period
};
