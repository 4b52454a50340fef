#pragma once

// The root panel until the control pages exist: the page's background art under the whole
// panel, nothing on it. It is the registry's main panel, so page switches show the other
// background at once, and it keeps the last key played for want of a keyboard.

#include "EditorParts.h"

#include <atomic>

class PlainRootPanel : public EditorRootPanel
{
public:
    PlainRootPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui, int page);
    ~PlainRootPanel() override;

    void drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                        int alpha) override;
    int getPage() const override { return m_page; }
    void switchPage(int page) override;
    void keyOn(int note) override;
    void keyOff(int note) override;

    // The note of the last keyOn, -1 after a keyOff or before any.
    int lastKey() const { return m_last_key.load(); }

private:
    TessaphonInterface* m_tessaphon;
    OrvexGuiInterface* m_orvex;
    int m_page;
    std::atomic<int> m_last_key{-1};
};
