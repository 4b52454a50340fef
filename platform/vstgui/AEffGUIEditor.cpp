#include "AEffGUIEditor.h"

#include "AudioEffectX.h"

#include <chrono>
#include <thread>

VstInt32 AEffGUIEditor::knobMode = 0;

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

bool AEffGUIEditor::getRect(ERect** r)
{
    *r = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    return AEffEditor::open(ptr);
}

void AEffGUIEditor::close()
{
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame != nullptr)
        frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key)
{
    return frame != nullptr && frame->onKeyDown(key);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key)
{
    return frame != nullptr && frame->onKeyUp(key);
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode)
{
    knobMode = mode;
    return true;
}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    if (AudioEffectX* x = dynamic_cast<AudioEffectX*>(effect))
        x->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    if (AudioEffectX* x = dynamic_cast<AudioEffectX*>(effect))
        x->endEdit(index);
}

void AEffGUIEditor::doIdleStuff()
{
    if (frame != nullptr)
    {
        frame->getPointer()->wait();
        frame->drawDirtyViews();
    }
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An idle that itself runs a modal loop must not start another idle.
    if (inIdleStuff)
        return;
    inIdleStuff = true;
    idle();
    if (effect != nullptr)
        effect->masterIdle();
    inIdleStuff = false;
}
