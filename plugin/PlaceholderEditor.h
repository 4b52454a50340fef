#pragma once

#include "platform/vst/AEffEditor.h"

// The plain editor the instrument carries until its own control panel exists: it answers the
// editor rectangle and opens nothing of its own.
class PlaceholderEditor : public AEffEditor
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 700;

    explicit PlaceholderEditor(AudioEffect* effect) : AEffEditor(effect) {}

    bool getRect(ERect** rect) override
    {
        *rect = &bounds;
        return true;
    }

private:
    ERect bounds{0, 0, kHeight, kWidth};
};
