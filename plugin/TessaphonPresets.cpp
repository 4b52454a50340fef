// The instance's side of a preset load: the voices silenced before, the program re-sent after.
// The presets themselves are the PresetSelector's.

#include "Tessaphon.h"

void Tessaphon::silenceForLoad()
{
    // A new engine holds no key: a note-off would only wait in its queue for the first render.
    if (constructing)
    {
        engine.resetVoices();
        return;
    }
    if (ownsEngine())
    {
        silenceVoices();
    }
    else if (!controlQueue.push(ControlEvent{ControlEvent::Reset, 0, 0.0f}))
    {
        releasePending = true;
    }
}

void Tessaphon::presetLoaded()
{
    setProgram(0);
    updateDisplay();
}
