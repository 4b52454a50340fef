#pragma once

// A choice list: the selected item of a style's texts drawn centred; a click opens an option
// menu of every item in the host frame, and the item chosen goes to the listener and, for a
// list bound to a parameter, to the instrument as the raw index (5 sends 5.0, not a value from 0
// to 1). The list owns its menu; the style is borrowed.

#include "BComponent.h"
#include "BParameterReceptor.h"

#include <atomic>

class BChoice;
struct ChoiceStyle;
class InstrumentInterface;

class BChoiceListener
{
public:
    virtual ~BChoiceListener() = default;
    virtual void choiceChanged(BChoice* choice, int index) = 0;
};

class BChoice : public BComponent, public CControlListener, public BParameterReceptor
{
public:
    // Unbound: item 0 selected.
    BChoice(ChoiceStyle* style, BChoiceListener* listener);
    // Bound to parameter id, registered with the instrument's registry; starts on the item the
    // parameter's value names, clamped to the list.
    BChoice(ChoiceStyle* style, InstrumentInterface* instrument, int id);
    ~BChoice() override;

    void drawClipped(CDrawContext* context, int x, int y, const CRect& clip) override;
    void draw(CDrawContext* context, int x, int y) override;
    // Opens the menu at the list's top-left corner in root coordinates; a disabled list opens
    // nothing. Always true.
    bool mouseDown(int x, int y, int buttons) override;

    // The menu closed: a choice within the list selects it, tells the listener, then the
    // instrument; anything else changes nothing. The menu leaves the host frame either way.
    void valueChanged(CDrawContext* context, CControl* control) override;

    // The truncated value selects (any thread).
    void parameterChanged(int id, float value) override;
    void setHighlight(float) override {}

    // Clamped to the list; a change invalidates (any thread).
    void setSelected(int index);
    int getSelected() const { return m_selected.load(); }
    const char* getSelectedName() const;
    // Hears each choice before the instrument does.
    void setListener(BChoiceListener* listener) { m_listener = listener; }
    COptionMenu* getMenu() const { return m_menu; }

private:
    void createMenu();

    InstrumentInterface* m_instrument = nullptr;
    int m_id = -1;
    BChoiceListener* m_listener = nullptr;
    ChoiceStyle* m_style;
    std::atomic<int> m_selected{0};
    COptionMenu* m_menu = nullptr;
};
