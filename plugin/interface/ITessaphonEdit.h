#pragma once

// The editor as the instrument sees it. The instrument finds it by a run-time cast of its
// editor object and skips the call when the editor is of another kind (or missing).
class ITessaphonEdit
{
public:
    virtual ~ITessaphonEdit() = default;
    virtual void keyOn(int note) = 0;
    virtual void keyOff(int note) = 0;
    virtual void presetSelectionChanged() = 0;
};
