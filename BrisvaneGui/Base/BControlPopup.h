#pragma once

// The value pop-ups: hints that name a parameter and show its value text while a knob or a
// slider is turned or rested on. BControlPopup shows one parameter (192 x 30), or two with the
// second on a third line (192 x 43); with two linked choice lists its first line names their
// selections instead. BOscFreqPopup shows the coarse and fine tuning of a double knob
// (256 x 43). Both read their texts when drawn; the owner invalidates them when a value moves.

#include "BPanel.h"

class BChoice;

class BControlPopup : public BWindow
{
public:
    // secondId -1: one parameter. The choices may be null.
    BControlPopup(InstrumentInterface* instrument, int id, int secondId, BChoice* first,
                  BChoice* second);

    void draw(CDrawContext* context, int x, int y) override;
    // Both set: the first line reads "<first> -> <second>".
    void setLinkedChoices(BChoice* first, BChoice* second);

private:
    int m_id;
    int m_second_id;
    char m_text[512] = {};
    char m_name[256] = {};
    char m_value[256] = {};
    BChoice* m_first;
    BChoice* m_second;
};

class BOscFreqPopup : public BWindow
{
public:
    // name is borrowed: it lives as long as the popup.
    BOscFreqPopup(const char* name, InstrumentInterface* instrument, int fineId, int coarseId);

    void draw(CDrawContext* context, int x, int y) override;

private:
    const char* m_name;
    int m_fine_id;
    int m_coarse_id;
    char m_text[1024] = {};
};
