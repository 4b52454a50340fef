#pragma once

// The preset bar until the real one exists: the top rows of the open-page art and no control.

#include "EditorParts.h"

#include <atomic>

class PlainBar : public EditorBar
{
public:
    PlainBar(const CRect& size, CFrame* frame, CBitmap* background);

    void idle() override {}
    void presetSelectionChanged() override { m_selection_changes.fetch_add(1); }
    void setHostFrame(CFrame* frame) override { m_host_frame = frame; }

    CFrame* getHostFrame() const { return m_host_frame; }
    int selectionChanges() const { return m_selection_changes.load(); }

private:
    CFrame* m_host_frame;
    std::atomic<int> m_selection_changes{0};
};
