#pragma once

// The windows in which a MIDI controller is bound to a parameter: pick its number from a list,
// switch the binding on or off, or let the instrument learn the next controller that moves. One
// panel holds these controls for one parameter; a window shows one panel, a double window two.
// The windows are non-hint pop-ups of the root panel; the widget that opened one frees it, never
// the window's own close handling, which runs inside its close button.
//
// As the instrument's map has it: learning unbinds first, so cancelling it loses the old
// binding; a window closed while learning leaves the id in the instrument's learn queue; a
// learned controller does not become the item that "Active" binds; cancelling one panel's
// learning clears the whole queue; the list offers controllers 0 to 119 only.

#include "BButton.h"
#include "BCheckBox.h"
#include "BChoice.h"

#include <initializer_list>
#include <memory>

struct ChoiceStyle;

class BMidiControlPanel : public BPanel,
                          public BChoiceListener,
                          public BCheckBoxListener,
                          public BButtonListener
{
public:
    static constexpr int kControllerCount = 120;

    BMidiControlPanel(InstrumentInterface* instrument, int id);
    ~BMidiControlPanel() override;

    // The box, the name and "Active", then the controls over them.
    void draw(CDrawContext* context, int x, int y) override;
    // The box's grey: a control drawn alone (the list showing another item) paints over it.
    void drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                        int alpha) override;
    // While learning: shows the controller the instrument bound, once it has. The controls get
    // no idle.
    void idle() override;

    void choiceChanged(BChoice* choice, int index) override;
    void checkBoxChanged(BCheckBox* box, bool checked) override;
    void buttonPressed(BButton* button, int buttons) override;
    void buttonReleased(BButton*) override {}

    BChoice* getChoice() const { return m_choice.get(); }
    BCheckBox* getCheckBox() const { return m_check_box.get(); }
    BLearnButton* getLearnButton() const { return m_learn_button.get(); }
    int getSelected() const { return m_selected; }
    const char* getName() const { return m_name; }

private:
    char m_name[64] = {};
    // Owns the 120 controller names.
    std::unique_ptr<ChoiceStyle> m_choice_style;
    std::unique_ptr<BChoice> m_choice;
    std::unique_ptr<BCheckBox> m_check_box;
    std::unique_ptr<BLearnButton> m_learn_button;
    int m_id;
    int m_selected = 0;
};

// What both windows are: a grey box titled "MIDI Control Setup" holding their panels, and a close
// box that closes whatever the root shows, which is the window.
class BControlWindowFrame : public BWindow, public BButtonListener
{
public:
    ~BControlWindowFrame() override;

    void draw(CDrawContext* context, int x, int y) override;
    bool isHint() override { return false; }
    void buttonPressed(BButton* button, int buttons) override;
    void buttonReleased(BButton*) override {}

    BCloseButton* getCloseButton() { return &m_close_button; }

protected:
    // Sized round the panels as laid out, which are added in order, then the close box. Each
    // window takes its panels out again before they go.
    void arrange(std::initializer_list<BMidiControlPanel*> panels, int width, int height);

private:
    BCloseButton m_close_button;
};

// One parameter's panel.
class BMidiControlWindow : public BControlWindowFrame
{
public:
    BMidiControlWindow(InstrumentInterface* instrument, int id);
    ~BMidiControlWindow() override;

    BMidiControlPanel* getPanel() const { return m_panel.get(); }

private:
    std::unique_ptr<BMidiControlPanel> m_panel;
};

// Two parameters' panels, the first above the second.
class BDoubleControlWindow : public BControlWindowFrame
{
public:
    BDoubleControlWindow(InstrumentInterface* instrument, int firstId, int secondId);
    ~BDoubleControlWindow() override;

    BMidiControlPanel* getFirstPanel() const { return m_first_panel.get(); }
    BMidiControlPanel* getSecondPanel() const { return m_second_panel.get(); }

private:
    std::unique_ptr<BMidiControlPanel> m_first_panel;
    std::unique_ptr<BMidiControlPanel> m_second_panel;
};
