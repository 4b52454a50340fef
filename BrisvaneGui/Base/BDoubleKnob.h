#pragma once

// A knob over a fine and a coarse parameter (an oscillator's tuning): a plain press turns the
// fine one, shift or the right button the coarse one, and the knob keeps showing the parameter
// of its last drag. Its pop-up shows both tunings. The frame of the first value comes from
// trunc(value x count), every later one from trunc((count - 1) x value).

#include "BKnob.h"

class BOscFreqPopup;

class BDoubleKnob : public BKnob
{
public:
    // Registers fineId and coarseId.
    BDoubleKnob(KnobStyle* style, InstrumentInterface* instrument, int fineId, int coarseId);
    ~BDoubleKnob() override;

    // Takes no notice of the enabled flag.
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y) override;
    // The parameter of the mode; a stepped style is set to its nearest lower step.
    void setValue(float value) override;
    float getValue() override;
    void showValuePopup() override;
    void hideValuePopup() override;
    // Only the parameter of the mode moves the frame.
    void parameterChanged(int id, float value) override;

    enum Mode
    {
        kFine = 1,
        kCoarse = 2
    };
    int getMode() const { return m_mode; }
    BOscFreqPopup* getFreqPopup() const { return m_freq_popup; }

private:
    int modeId() const { return m_mode == kCoarse ? m_coarse_id : m_id; }
    int frameOf(float value) const;

    int m_coarse_id;
    int m_mode = kFine;
    BOscFreqPopup* m_freq_popup = nullptr;
    char m_name[36] = {};
};
