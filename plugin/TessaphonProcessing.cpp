// The instrument's real-time side: the processing calls that fill host blocks from engine
// blocks, notes, and the hand-over of changes from other threads; the MIDI input itself is the
// MidiIntake's.

#include "Tessaphon.h"

#include "ThreadMark.h"
#include "interface/ITessaphonEdit.h"
#include "parameters/ParameterTable.h"
#include "parameters/PresetSelection.h"

#include <algorithm>
#include <cmath>

namespace
{
// Set while a processing call of the instance runs on this thread: it owns its engine meanwhile.
using EngineOwnership = ThreadMark<struct EngineOwnerTag>;

constexpr float kLowestSampleRate = 8000.0f;

void zeroFrom(float* buffer, VstInt32 from, VstInt32 frames)
{
    if (buffer != nullptr && from < frames)
        std::fill(buffer + from, buffer + frames, 0.0f);
}
} // namespace

bool Tessaphon::ownsEngine() const
{
    return constructing || EngineOwnership::holds(this);
}

bool Tessaphon::insideProcessingCall() const
{
    return EngineOwnership::holds(this);
}

void Tessaphon::setSampleRate(float rate)
{
    // A rate that is not finite or below any a sound card runs at is no rate: the last good
    // one stays.
    if (!std::isfinite(rate) || rate < kLowestSampleRate)
        return;
    AudioEffectX::setSampleRate(rate);
    busy = true;
    const float own = rate;
    ownSampleRate = own;
    inverseSampleRate = 1.0f / own;
    if (ownsEngine())
        applySampleRate(own);
    else
        pendingSampleRate = own;
    busy = false;
}

void Tessaphon::applySampleRate(float rate)
{
    // The voices restart at the new rate: keys are released and the lines cleared.
    allNotesOff();
    message.sampleRate = rate;
    engine.command(message, cmdSampleRate);
    engine.resetVoices();
}

void Tessaphon::playNote(int note, int velocity, int)
{
    if (ownsEngine())
        sendNote(note, velocity);
    else if (!keyboardQueue.push(ControlEvent{ControlEvent::Note, note, float(velocity)}))
        releasePending = true;
    if (ITessaphonEdit* edit = tessaphonEditor())
    {
        if (velocity != 0)
            edit->keyOn(note);
        else
            edit->keyOff(note);
    }
}

void Tessaphon::sendNote(int note, int velocity)
{
    message.note = note;
    message.selector = velocity != 0 ? kNoteOnEvent : kNoteOffEvent;
    message.velocity = velocity;
    engine.command(message, cmdNoteEvent);
}

void Tessaphon::silenceVoices()
{
    allNotesOff();
    engine.resetVoices();
}

void Tessaphon::allNotesOff()
{
    if (engine.noteQueueRoom() > 0)
        sendNote(-1, 0);
    else
        releasePending = true;
}

void Tessaphon::applyPendingControls()
{
    const float rate = pendingSampleRate.exchange(0.0f);
    if (rate > 0.0f)
        applySampleRate(rate);

    ControlEvent event{};
    if (resendPending.exchange(false))
    {
        // The queue overflowed. The record holds every value that could not be queued and every
        // one that waits, so the waiting changes give way to one re-send of the whole record;
        // a preset load's reset among them still silences the voices.
        for (std::size_t taken = 0; taken < kControlQueueLength && controlQueue.front(event);
             ++taken)
        {
            if (event.kind == ControlEvent::Reset)
                silenceVoices();
            controlQueue.pop();
        }
        resendAllParameters();
    }
    // At most kChangesPerBlock changes before each block: a thread that keeps refilling the
    // queue must not hold the render back. The rest waits, in order.
    for (std::size_t taken = 0; taken < kChangesPerBlock && controlQueue.front(event); ++taken)
    {
        if (event.kind == ControlEvent::Reset)
        {
            // A preset load from another thread: the voices fall silent before its values.
            if (engine.noteQueueRoom() == 0)
                break; // the rest waits for the next render, in order
            silenceVoices();
        }
        else
        {
            dispatch.dispatch(event.id, event.value, event.kind == ControlEvent::ProgramParameter);
        }
        controlQueue.pop();
    }
    // Keys wait in their queue, in order, while the engine's note queue is full.
    while (engine.noteQueueRoom() > 0 && keyboardQueue.front(event))
    {
        sendNote(event.id, static_cast<int>(event.value));
        keyboardQueue.pop();
    }
    if (releasePending && engine.noteQueueRoom() > 0)
    {
        releasePending = false;
        sendNote(-1, 0);
    }
}

VstInt32 Tessaphon::processEvents(VstEvents* events)
{
    const EngineOwnership owner(this);
    return midiIntake.processEvents(events, ownSampleRate.load());
}

void Tessaphon::selectFromMidi(VstInt32 id, int index, int count, bool loadPreset)
{
    // Selecting what is selected already changes nothing, and arms no load: a load left armed
    // would be run by the next re-send of the selection (a chunk restored much later), and
    // replace the restored sound with the preset from disk.
    const float value = selectionValue(index, count);
    if (value == getParameter(id))
    {
        // A program change names the preset of the selected bank and sub-bank: after a bank
        // select it may name the same index as before but another preset, which it loads.
        if (loadPreset && !presets.selectionIsLoaded())
        {
            (void)loadCurrentPreset();
            if (ITessaphonEdit* edit = tessaphonEditor())
                edit->presetSelectionChanged();
        }
        return;
    }
    // The selection is dispatched at once on this thread (it owns the engine), which runs the
    // armed load and clears the arm.
    presets.armLoad(loadPreset);
    setParameter(id, value);
    if (ITessaphonEdit* edit = tessaphonEditor())
        edit->presetSelectionChanged();
}

void Tessaphon::selectFromMidi(int32_t id, int index, bool loadPreset)
{
    const int count = id == Param::FICHIER_MENU  ? presets.cachedBankCount()
                      : id == Param::BANQUE_MENU ? presets.cachedSubBankCount()
                                                 : presets.getPresetCountCached();
    selectFromMidi(id, index, count, loadPreset);
}

void Tessaphon::sendKeyPressure(int note, float pressure)
{
    message.note = note;
    message.pressure = pressure;
    engine.command(message, cmdKeyPressure);
}

void Tessaphon::sendSustain(bool on)
{
    message.selector = on ? 1 : 0;
    engine.command(message, cmdSustain);
}

void Tessaphon::learnController(int controller)
{
    midiMap.learn(controller);
}

void Tessaphon::sendToBound(int controller, float value)
{
    midiMap.forEachBound(controller, [this, value](int id) { setParameter(id, value); });
}

void Tessaphon::resendTempoParameters()
{
    for (VstInt32 id : {Param::ARP_SYNC, Param::SYNC_DELAI, Param::LFO_SYNC})
        setParameter(id, getParameter(id));
}

template <typename Render>
void Tessaphon::renderHostBlock(float** inputs, float** outputs, VstInt32 frames, Render render)
{
    const EngineOwnership owner(this);
    // The previous call returned during a sample-rate change: its block was skipped, so the
    // held notes are gone and the voices restart from silence.
    if (inBlock)
    {
        silenceVoices();
    }
    inBlock = true;
    if (busy)
        return;
    if (!ready)
    {
        midiIntake.dropQueued();
        inBlock = false;
        return;
    }

    if (const VstTimeInfo* time = getTimeInfo(kVstTempoValid))
    {
        if ((time->flags & kVstTempoValid) != 0 && std::isfinite(time->tempo))
            midiIntake.followHostTempo(time->tempo);
    }

    if (inputs != nullptr && inputs[0] != nullptr)
        engine.feedInput(inputs[0], inputs[1], frames);

    float* left = outputs != nullptr ? outputs[0] : nullptr;
    float* right = (outputs != nullptr && outputCount > 1) ? outputs[1] : nullptr;
    VstInt32 done = 0;
    while (done < frames)
    {
        applyPendingControls();
        // The next engine block covers host frames [done + fill, done + fill + block): the
        // events due before its end are played before it is rendered.
        const int horizon = done + engine.outputFifoFill() + engine.blockLength();
        midiIntake.playDue(
            horizon, [this] { return engine.noteQueueRoom() > 0; },
            [this](int note, int velocity, int channel) { playNote(note, velocity, channel); });
        midiIntake.glideControllers();

        int written = frames - done;
        int pending = 0;
        render(left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr,
               &written, &pending);
        if (written <= 0)
            break;
        done += written;
    }
    midiIntake.endBlock(frames);
    inBlock = false;
}

void Tessaphon::process(float** inputs, float** outputs, VstInt32 frames)
{
    renderHostBlock(inputs, outputs, frames,
                    [this](float* l, float* r, int* n, int* p)
                    { engine.renderAdding(l, r, n, p); });
}

void Tessaphon::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    VstInt32 written = 0;
    renderHostBlock(inputs, outputs, frames,
                    [&](float* l, float* r, int* n, int* p)
                    {
                        engine.renderReplacing(l, r, n, p);
                        written += *n;
                    });
    // A replacing call owns its output: what the engine could not deliver (a skipped block, an
    // engine without memory) is silence, never what the host's buffer held before.
    if (outputs != nullptr)
    {
        zeroFrom(outputs[0], written, frames);
        if (outputCount > 1)
            zeroFrom(outputs[1], written, frames);
    }
}
