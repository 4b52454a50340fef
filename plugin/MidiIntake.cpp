#include "MidiIntake.h"

#include "parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// MIDI status kinds (the high four bits), and the clock.
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kKeyPressure = 0xA0;
constexpr int kController = 0xB0;
constexpr int kProgramChange = 0xC0;
constexpr int kChannelPressure = 0xD0;
constexpr int kPitchBend = 0xE0;
constexpr int kClock = 0xF8;
constexpr int kSystemMessages = 0xF0;

// Controllers with a meaning of their own.
constexpr int kBankSelect = 0;
constexpr int kModulationWheel = 1;
constexpr int kFootController = 4;
constexpr int kExpressionController = 11;
constexpr int kSubBankSelect = 32;
constexpr int kSustainPedal = 64;
constexpr int kFirstAllNotesOff = 123; // 123-127: all notes off, omni off/on, mono, poly

// A measured clock tempo must move by more than this share before the tempo-locked parts are
// re-sent; the frame quantisation of clock events stays well below it.
constexpr double kClockTempoTolerance = 0.001;
constexpr double kSmallestTempo = 0.0001;

float controllerValue(int value)
{
    return static_cast<float>(value) / 127.0f;
}
} // namespace

void MidiIntake::reset()
{
    queue.clear();
    played = 0;
    releasePending = false;
    controllerGlide.clear();
    midiClock.reset();
    currentTempo = 120.0;
    activity = false;
    filter = -1;
}

VstInt32 MidiIntake::processEvents(const VstEvents* events, double sampleRate)
{
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // Data bytes are seven bits: read unsigned and masked, they can index nothing beyond
        // the 128 controllers and notes.
        const int status = static_cast<uint8_t>(midi->midiData[0]);
        const int data1 = static_cast<uint8_t>(midi->midiData[1]) & 0x7F;
        const int data2 = static_cast<uint8_t>(midi->midiData[2]) & 0x7F;
        const int channel = status & 0x0F;
        if (filter >= 1 && filter <= 16 && status < kSystemMessages && channel != filter - 1)
            continue;
        const int kind = status == kClock ? kClock : (status & 0xF0);
        const int32_t frame = std::max<int32_t>(midi->deltaFrames, 0);

        switch (kind)
        {
        case kNoteOn:
        case kNoteOff:
            if (!queue.push(MidiNoteEvent{data1, kind == kNoteOn ? data2 : 0, channel, frame}))
                releasePending = true;
            break;
        case kController:
            if (data1 >= kFirstAllNotesOff)
            {
                if (!queue.push(MidiNoteEvent{-1, 0, channel, frame}))
                    releasePending = true;
                break;
            }
            if (data1 == kModulationWheel)
                host.moveParameter(Param::MODULATION_WHEEL_CONTROL, controllerValue(data2));
            else if (data1 == kFootController || data1 == kExpressionController)
                host.moveParameter(Param::EXPRESSION, controllerValue(data2));
            handleController(data1, data2);
            break;
        case kKeyPressure:
            host.sendKeyPressure(data1, controllerValue(data2));
            break;
        case kChannelPressure:
            host.sendKeyPressure(-1, controllerValue(data1));
            break;
        case kPitchBend:
            host.moveParameter(Param::PITCH_BEND,
                               static_cast<float>((data2 << 7) | data1) / 16384.0f);
            break;
        case kProgramChange:
            host.selectFromMidi(Param::INSTRUMENT_MENU, data1, true);
            break;
        case kClock:
        {
            const double bpm = midiClock.clock(processedFrames + frame, sampleRate);
            if (bpm > 0.0 && std::fabs(bpm - tempo()) > kClockTempoTolerance * tempo())
                setTempo(bpm);
            break;
        }
        default:
            continue;
        }
        if (kind != kClock)
            activity = true;
    }
    return 1;
}

void MidiIntake::handleController(int controller, int value)
{
    switch (controller)
    {
    case kSubBankSelect:
        host.selectFromMidi(Param::BANQUE_MENU, value - 1, false);
        break;
    case kBankSelect:
        host.selectFromMidi(Param::FICHIER_MENU, value - 1, false);
        break;
    case kSustainPedal:
        host.sendSustain(value >= 64);
        break;
    default:
        // Parameters waiting to learn are bound first, so this same move reaches them.
        host.learnController(controller);
        controllerGlide.setTarget(controller, controllerValue(value));
        break;
    }
}

void MidiIntake::glideControllers()
{
    controllerGlide.step([this](int controller, float value)
                         { host.sendToBound(controller, value); });
}

void MidiIntake::setTempo(double bpm)
{
    currentTempo = bpm;
    host.tempoChanged();
}

void MidiIntake::followHostTempo(double bpm)
{
    const double tempoBpm = bpm > 0.0 ? bpm : kSmallestTempo;
    if (tempoBpm != tempo())
        setTempo(tempoBpm);
}

void MidiIntake::endBlock(int frames)
{
    // Events this block could not play (due at or past its end, or held back while the
    // engine's queue was full) play first thing in the next block.
    queue.carryOver(played);
    played = 0;
    processedFrames += frames;
}
