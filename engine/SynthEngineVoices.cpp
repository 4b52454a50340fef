// Voice allocation: each key event drained from the note queue chooses the voice or voices that
// sound it, in one of seven modes, keeping a stack of held keys so that a released key can hand
// its voices to another held key.

#include "SynthEngine.h"

#include "Chaos.h"

#include <algorithm>

namespace
{
// The values are compared with controls.voiceMode, so they must keep their numbers. The first four
// modes give a key one voice; the last three stack all active voices on one note.
enum VoiceMode : int32_t
{
    kModeRandom = 0,
    kModeRoundRobin = 1,
    kModeSameVoiceAgain = 2,
    kModeFirstFree = 3,
    kModeLowestWins = 4,
    kModeHighestWins = 5,
    kModeLastWins = 6,
};

constexpr int kLowestNote = 21;
constexpr int kHighestNote = 127;
} // namespace

// The sign of a queued note tells what happened: 60 presses key 60, -60 releases it, and -1
// releases everything. Key 1 therefore has no release code of its own.
void SynthEngine::playQueuedNotes() noexcept
{
    noteQueue.drain(
        [this](int32_t note, int32_t velocity)
        {
            ++playedNoteEvents;
            lastNoteBlock = renderedBlocks;
            if (note >= 1)
                noteOn(note, velocity);
            else if (note == -1)
                noteOff(-1, 0);
            else
                noteOff(-note, velocity);
        });
}

void SynthEngine::advancePhraseClock() noexcept
{
    // Counting stops just above the threshold: any value above it means "a new phrase".
    if (phrase.blocks <= phrase.threshold)
        ++phrase.blocks;
}

// With the arpeggiator off the key gets a voice at once; with it on the key only joins the
// pattern, and voices are assigned later from runArpeggiator.
void SynthEngine::noteOn(int note, int velocity) noexcept
{
    const int wasHeld = keys.heldKeys;
    ++keys.heldKeys;
    // Saved before the new phrase overwrites it, so that a glide can start from the first note of
    // the phrase before.
    const int previousFirst = phrase.firstNote;
    bool newPhrase = false;
    // The count is reset only here, by a phrase's first note, so later notes do not prolong the
    // phrase.
    if (phrase.blocks > phrase.threshold)
    {
        phrase.firstNote = note;
        phrase.blocks = 0;
        newPhrase = true;
        if (wasHeld == 0 && (arp.settings.hold == 0 || arp.settings.hold == 2))
            arp.restart = true;
    }
    if (arp.settings.on == 0)
    {
        assignVoice(note, velocity, controls.voiceMode, previousFirst);
        return;
    }
    // Holding until a new chord: a chord struck after a pause replaces the pattern.
    if (arp.settings.hold == 2 && newPhrase && wasHeld == 0)
    {
        releaseKey(-1);
        arp.clear();
        ++phrase.blocks;
    }
    arp.addNote(note, velocity);
}

// A note of 0 or more releases one key; a negative one releases all keys and also resets the
// arpeggiator. The release velocity is not used.
void SynthEngine::noteOff(int note, int) noexcept
{
    if (note >= 0)
    {
        keys.heldKeys = std::max(0, keys.heldKeys - 1);
        const int n = std::clamp(note, kLowestNote, kHighestNote);
        if (arp.settings.on == 0)
            releaseKey(n);
        else
            arp.releaseNote(n);
    }
    else
    {
        keys.heldKeys = 0;
        releaseKey(-1);
        arp.restart = true;
        if (arp.settings.on != 0)
            arp.allNotesOff();
    }
}

// The arpeggiator plays through the same releaseKey and assignVoice as the keyboard. While it is
// on, keys.stack holds the notes it plays, whereas keys.heldKeys still counts the keys pressed.
void SynthEngine::runArpeggiator() noexcept
{
    if (arp.settings.on == 0)
        return;
    arp.clock(
        blockMs, [this](int note) { releaseKey(note); },
        [this](int note, int velocity)
        { assignVoice(note, velocity, controls.voiceMode, phrase.firstNote); });
}

void SynthEngine::releaseAllKeys() noexcept
{
    noteOff(-1, 0);
}

// The stack can have gaps, because removeKey blanks entries in place. The search skips them and
// ends early once it has seen keys.count notes.
bool SynthEngine::keyHeld(int note) const noexcept
{
    int seen = 0;
    for (int i = 0; i < 128 && seen < keys.count; ++i)
    {
        if (keys.stack[i] < 0)
            continue;
        ++seen;
        if (keys.stack[i] == note)
            return true;
    }
    return false;
}

// Takes the first gap, so position in the stack says nothing about the order of pressing. If no
// entry is free, the note is dropped and the count stays right.
void SynthEngine::pushKey(int note) noexcept
{
    for (int32_t& entry : keys.stack)
    {
        if (entry < 0)
        {
            entry = note;
            ++keys.count;
            return;
        }
    }
}

void SynthEngine::removeKey(int note) noexcept
{
    for (int32_t& entry : keys.stack)
    {
        if (entry == note)
        {
            entry = -1;
            keys.count = std::max(0, keys.count - 1);
        }
    }
}

// A positive note finds a voice whose key is down. A negated one finds a released voice that last
// played it: -60 matches a voice that let go of key 60.
int SynthEngine::firstVoicePlaying(int note) const noexcept
{
    for (int v = 0; v < activeVoices; ++v)
        if (voices.note[v] == note)
            return v;
    return -1;
}

int SynthEngine::firstFreeVoice() const noexcept
{
    for (int v = 0; v < activeVoices; ++v)
        if (voices.note[v] < 0)
            return v;
    return -1;
}

// Records the key as held first, then looks for a voice. keys.sounding grows only when a free
// voice is taken, so it falls behind keys.count once keys outnumber voices, which releaseKey
// relies on.
void SynthEngine::assignVoice(int note, int velocity, int mode, int previousFirst) noexcept
{
    const int count = activeVoices;
    if (keyHeld(note))
    {
        // A key struck again while held (by the arpeggiator): its first voice restarts.
        const int v = firstVoicePlaying(note);
        if (v >= 0)
            startVoice(note, v, false);
        return;
    }
    pushKey(note);

    // Note and velocity are stored before startVoice, which copies the stored velocity into the
    // voice's source buffer.
    auto assign = [&](int v, bool isNew)
    {
        voices.note[v] = note;
        voices.velocity[v] = tables.velocityTable[static_cast<std::size_t>(velocity)];
        startVoice(note, v, isNew);
    };

    switch (mode)
    {
    case kModeRandom:
    {
        int free[kNumVoices];
        int freeCount = 0;
        for (int v = 0; v < count; ++v)
            if (voices.note[v] < 0)
                free[freeCount++] = v;
        if (freeCount == 0)
            return; // the key stays held without sounding
        // The new value is stored back, so each draw continues the sequence. With 4 free voices
        // and x = 0.6 the product is 2.4, which picks free[2]; the min keeps the index in range
        // should x reach 1.
        const double x = controls.chaosValue = logisticStep(controls.chaosValue, 0.9999999);
        const int v = free[std::min(freeCount - 1, static_cast<int>(freeCount * x))];
        ++keys.sounding;
        assign(v, true);
        if (previousFirst > 0)
            voices.glideNote[v] = static_cast<float>(previousFirst);
        keys.lastVoice = v;
        return;
    }
    case kModeRoundRobin:
    {
        int chosen = -1;
        for (int i = 1; i <= count; ++i)
        {
            // Starts after the voice used last and wraps round: with 8 voices and lastVoice 6 it
            // tries 7, 0, 1 and so on, coming to 6 last.
            const int v = (keys.lastVoice + i) % count;
            if (voices.note[v] < 0)
            {
                chosen = v;
                break;
            }
        }
        const bool isNew = chosen >= 0;
        if (isNew)
            ++keys.sounding;
        else
            chosen = (keys.lastVoice + 1) % count;
        assign(chosen, isNew);
        if (previousFirst > 0)
            voices.glideNote[chosen] = static_cast<float>(previousFirst);
        keys.lastVoice = chosen;
        return;
    }
    case kModeSameVoiceAgain:
    case kModeFirstFree:
    {
        // Prefers a voice that last played this same key and has been released; without one, both
        // modes take the lowest-numbered free voice.
        int chosen = mode == kModeSameVoiceAgain ? firstVoicePlaying(-note) : -1;
        if (chosen < 0)
            chosen = firstFreeVoice();
        const bool isNew = chosen >= 0;
        if (isNew)
            ++keys.sounding;
        else
            chosen = count - 1;
        assign(chosen, isNew);
        keys.lastVoice = chosen;
        return;
    }
    default:
        stackVoices(note, velocity, mode);
        keys.lastVoice = 0;
        return;
    }
}

// The whole stack counts as one sounding voice, so keys.sounding stays at 1 while keys.count grows
// with each further key.
void SynthEngine::stackVoices(int note, int velocity, int mode) noexcept
{
    const int count = activeVoices;
    // The notes the stacked voices hold; none held means the stack starts afresh (a sounding
    // count left over from another mode must not silence every new key).
    int highest = -1;
    int lowest = 128;
    for (int v = 0; v < count; ++v)
    {
        if (voices.note[v] > 0)
        {
            highest = std::max(highest, static_cast<int>(voices.note[v]));
            lowest = std::min(lowest, static_cast<int>(voices.note[v]));
        }
    }
    const bool noneHeld = highest < 0;
    bool isNew = false;
    bool sounds = true;
    if (mode == kModeLowestWins || mode == kModeHighestWins)
    {
        if (keys.sounding < 1 || noneHeld)
        {
            keys.sounding = std::max(keys.sounding, 1);
            isNew = true;
        }
        else
        {
            // With 60 sounding in lowest-wins mode, 55 takes over and 64 does not. The losing key
            // remains in keys.stack, so releaseKey can still give it the voices later.
            sounds = mode == kModeLowestWins ? note < highest : note > lowest;
        }
    }
    else if (keys.sounding == 0 || noneHeld)
    {
        keys.sounding = std::max(keys.sounding, 1);
        isNew = true;
    }
    if (!sounds)
        return;

    const float velocityValue = tables.velocityTable[static_cast<std::size_t>(velocity)];
    for (int v = 0; v < count; ++v)
    {
        voices.note[v] = note;
        voices.velocity[v] = velocityValue;
        // With legato on, a key that follows a held one changes the pitch without touching the
        // gate. The first key of a stack still goes through startVoice.
        if (controls.legatoMode != 0 && !isNew)
            legatoNote(note, v);
        else
            startVoice(note, v, isNew);
        if (controls.legatoMode == 1 && isNew)
            voices.glideNote[v] = static_cast<float>(note); // a detached note does not glide
    }
}

// A negative note releases everything. Otherwise the key leaves the stack, and its voices either
// pass to a held key that has none or are released.
void SynthEngine::releaseKey(int note) noexcept
{
    if (note < 0)
    {
        keys.count = 0;
        keys.sounding = 0;
        // Runs over all kNumVoices, so voices above the current active count are released too.
        for (int v = 0; v < kNumVoices; ++v)
            releaseVoice(v);
        std::fill(std::begin(keys.stack), std::end(keys.stack), -1);
        return;
    }

    if (keys.sounding != keys.count)
    {
        // Some held keys own no voice: the released key's voices pass to one of them.
        if (firstVoicePlaying(note) < 0)
        {
            removeKey(note);
        }
        else
        {
            removeKey(note);
            int replacement = -1;
            for (int32_t held : keys.stack)
            {
                if (held < 0 || firstVoicePlaying(held) >= 0)
                    continue;
                // Highest-wins takes the highest waiting key, the other modes the lowest. If 55,
                // 60 and 64 are held in lowest-wins mode and 55 is let go, all its voices move to
                // 60.
                if (replacement < 0 ||
                    (controls.voiceMode == kModeHighestWins ? held > replacement
                                                            : held < replacement))
                    replacement = held;
            }
            for (int v = 0; v < activeVoices; ++v)
            {
                if (voices.note[v] != note)
                    continue;
                if (replacement >= 0)
                {
                    legatoNote(replacement, v);
                }
                else
                {
                    // No held key is left to take the voice: it is released, never stuck.
                    releaseVoice(v);
                    keys.sounding = std::max(0, keys.sounding - 1);
                }
            }
        }
    }
    else
    {
        removeKey(note);
        for (int v = 0; v < activeVoices; ++v)
        {
            if (voices.note[v] == note)
            {
                releaseVoice(v);
                keys.sounding = std::max(0, keys.sounding - 1);
            }
        }
    }

    // Every key is up: whatever still holds a note (after a change of mode or voice count)
    // is released.
    if (keys.count == 0)
    {
        keys.sounding = 0;
        for (int v = 0; v < kNumVoices; ++v)
            if (voices.note[v] > 0)
                releaseVoice(v);
    }
}

// The note indexes the frequency table directly and so must be within it. A voice that was not
// free is started with the steal flag set.
void SynthEngine::startVoice(int note, int v, bool isNew) noexcept
{
    voices.baseHz[v] = kNoteFrequencies[static_cast<std::size_t>(note)];
    fillVelocity(v);
    setGate(v, true, !isNew);
    voices.glideStep[v] = 127.0f / controls.glideSlew;
}

// The note is negated rather than erased: negative means free, yet the key can still be
// recognised. The test for a positive note keeps a second release from flipping it back to
// sounding. baseHz is left alone, so the pitch holds after the release.
void SynthEngine::releaseVoice(int v) noexcept
{
    if (voices.note[v] > 0)
        voices.note[v] = -voices.note[v];
    setGate(v, false, false);
}

// Like startVoice but without setGate, so the voice moves to the new note with no new gate event.
void SynthEngine::legatoNote(int note, int v) noexcept
{
    voices.note[v] = note;
    voices.baseHz[v] = kNoteFrequencies[static_cast<std::size_t>(note)];
    fillVelocity(v);
    voices.glideStep[v] = 127.0f / controls.glideSlew;
}

void SynthEngine::setGate(int v, bool on, bool steal) noexcept
{
    GateEvent& g = gateEvents[v];
    if (on)
    {
        // Must be read before gate is overwritten below. A voice that is still gated, or has been
        // marked released, is flagged for a retrigger.
        g.retrigger = (g.gate == 1 || g.released == 1) ? 1 : 0;
        g.steal = steal ? 1 : 0;
        g.gate = 1;
    }
    else
    {
        g.retrigger = 0;
        g.steal = 0;
        g.released = 1;
        g.gate = 0;
    }
}

void SynthEngine::fillVelocity(int v) noexcept
{
    voices.sourcesCleared[v] = false;
    SignalBuffer& buffer = velocitySource[v];
    const SignalRecord& record = buffer.record();
    // The fill begins record.history samples before data, so a reader that looks back past the
    // start of the block sees the new velocity there as well.
    std::fill(record.data - record.history, record.data + record.block, voices.velocity[v]);
}
