#pragma once

// The editor base of a plug-in with a frame of views: the dispatcher's editor opcodes arrive
// here. The subclass creates its CFrame in open() (over the window handed in) and deletes it in
// close(); this base never deletes the frame.

#include "AEffEditor.h"
#include "CFrame.h"

class AEffGUIEditor : public AEffEditor
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override = default;

    // The editor rectangle below (the subclass sets it).
    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    // The host's idle: the frame's events and dirty views.
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;

    // One knob mode for every editor of the process, 0 until a host sets one.
    bool setKnobMode(VstInt32 mode) override;
    static VstInt32 getKnobMode() { return knobMode; }

    // A gesture on a parameter, told to the host.
    void beginEdit(VstInt32 index);
    void endEdit(VstInt32 index);

    // Inside modal loops (drags, menus): waits about 10 ms (a pointer step), draws the dirty
    // views and runs idle() once, unless an idle is already running; reads no other input.
    virtual void doIdleStuff();

    CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr; // owned by the subclass
    static VstInt32 knobMode;

private:
    bool inIdleStuff = false;
};
