#pragma once

// EditorHost: what the instrument keeps for its own editor beyond VstInstInterface: the host
// tests that decide how knobs drag, where the editor places its frame, the page it shows (kept
// here so that it survives closing and reopening the editor), and the two lamps' flags.
//
// Threads: the user-interface thread; the lamps' flags are set on the audio thread and read
// and cleared here without a lock.

class EditorHost
{
public:
    virtual ~EditorHost() = default;

    // The host's vendor string equals the name (the whole text); isHostLogic: the host's
    // product string is empty or begins with "Logic".
    virtual bool isHostFXpansion() = 0;
    virtual bool isHostImageLine() = 0;
    virtual bool isHostProTools() = 0;
    virtual bool isHostDigitalPerformer() = 0;
    virtual bool isHostLogic() = 0;
    virtual bool isHostBrisvaneAudioUnit() = 0;

    virtual bool setEditorOrigin(int x, int y) = 0; // true
    virtual void getEditorOrigin(int& x, int& y) const = 0;
    virtual int getEditorPage() const = 0; // 0 closed panel, 1 open panel
    virtual void setEditorPage(int page) = 0;

    virtual int takeOverload() = 0;     // the engine's overload flag, cleared by the reading
    virtual int takeMidiActivity() = 0; // set by any MIDI event, cleared by the reading
};
