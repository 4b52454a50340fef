#pragma once

#include <cstddef>
#include <cstdint>

// The record that the instrument fills for every engine command: 49 32-bit slots, each a float
// or an integer. A command reads only its own slots; cmdOsc1Wave to cmdOsc3Wave and
// cmdArpeggiator write a corrected value back into theirs.
struct EngineMessage
{
    float sampleRate;       //  0 sample rate in Hz
    int32_t count;          //  1 output channels for init; active voice count
    int32_t selector;       //  2 event kind, 0/1 switch, noise type
    int32_t note;           //  3 MIDI note, -1 = all notes off / every playing voice
    int32_t velocity;       //  4 note velocity 0-127
    int32_t voiceMode;      //  5 voice allocation mode 0-6
    int32_t unison;         //  6 legato mode 0-2
    float attackMs;         //  7
    float decayMs;          //  8
    float releaseMs;        //  9 only its sign is used (negative = hold)
    float contourExtra1;    // 10 stored, not used
    float contourExtra2;    // 11 not read
    float sustainLevel;     // 12
    int32_t voice;          // 13 voice index of a per-voice command
    int32_t osc3KeyboardOn; // 14
    float waveValue;        // 15 pulse width, limited to 0-0.99
    float fineRatio;        // 16 fine-tune ratio, master tune, voice spread, drift amount
    int32_t coarseIndex;    // 17 coarse semitone offset -48-71
    int32_t waveMix[4];     // 18-21 saw, pulse, triangle, saw-triangle flag
    int32_t rangeIndex;     // 22 oscillator range 0-5
    int32_t syncOn;         // 23
    float emphasis;         // 24
    float cutoff;           // 25
    int32_t switchOn;       // 26
    float bend;             // 27 pitch-bend value; bend range in octaves
    float wheel;            // 28 modulation wheel or expression 0-1
    float pressure;         // 29 0-1
    float modMix;           // 30 0-1
    float glideMs;          // 31 0 = off
    int32_t index;          // 32 mixer channel, modulation slot, contour, saturator
    float amount;           // 33 level or amount
    int32_t oscModOn;       // 34
    float value;            // 35
    float value2;           // 36 read by no command
    float mix;              // 37 chorus dry/wet
    float rate;             // 38 LFO rate; chorus speed
    int32_t shape;          // 39 LFO waveform; chorus type
    int32_t tempoSync;      // 40
    float tempo;            // 41 beats a minute
    float noteValue;        // 42 tempo multiplier; negative = division
    int32_t arpOn;          // 43
    int32_t arpHold;        // 44 0-2
    float timeMs;           // 45 delay time or arpeggiator period
    int32_t arpOctaves;     // 46
    int32_t arpRepeats;     // 47
    int32_t arpMode;        // 48 0-4
};

static_assert(sizeof(EngineMessage) == 49 * 4, "EngineMessage is 49 32-bit slots");
static_assert(offsetof(EngineMessage, voice) == 13 * 4);
static_assert(offsetof(EngineMessage, waveMix) == 18 * 4);
static_assert(offsetof(EngineMessage, index) == 32 * 4);
static_assert(offsetof(EngineMessage, arpMode) == 48 * 4);

// Event kinds of cmdNoteEvent (EngineMessage::selector).
constexpr int32_t kNoteOnEvent = 104;
constexpr int32_t kNoteOffEvent = 105;

// The numbered commands of SynthEngine::command. The numbers are the wire codes.
enum EngineCommand : int32_t
{
    cmdNoteEvent = 1,
    cmdSampleRate = 2,
    cmdFilterCutoff = 3,
    cmdOsc1Range = 4,
    cmdOsc2Range = 5,
    cmdOsc3Range = 6,
    cmdOsc1Fine = 7,
    cmdOsc2Fine = 8,
    cmdOsc3Fine = 9,
    cmdOsc1Wave = 16,
    cmdOsc2Wave = 17,
    cmdOsc3Wave = 18,
    cmdModSection = 20,
    cmdVoiceCount = 21,
    cmdFilterAmount = 33,
    cmdVolume = 39,
    cmdModSlotAmount = 51,
    cmdGlideTime = 52,
    cmdContour = 55,
    cmdKeyTracking = 56,
    cmdChorus = 80,
    cmdKeyPressure = 81,
    cmdVoiceMode = 82,
    cmdModWheel = 85,
    cmdPitchBend = 86,
    cmdMixerLevel = 87,
    cmdArpeggiator = 96,
    cmdSustain = 98,
    cmdBendRange = 103,
    cmdVoiceSpread = 256,
    cmdNoiseType = 257,
    cmdMasterTune = 258,
    cmdGlidePedal = 259,
    cmdSaturation = 260,
    cmdOscSync = 261,
    cmdLfo = 262,
    cmdDelayMix = 263,
    cmdDelayRight = 264,
    cmdDelayLeft = 265,
    cmdReleasePedal = 272,
    cmdA440Tone = 273,
    cmdDrift = 274,
    cmdExpression = 275,
};
