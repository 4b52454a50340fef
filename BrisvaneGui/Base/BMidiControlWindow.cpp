/*
 * Lets the user tie a parameter to a MIDI controller by list, by check box or by learning, inside
 * a small pop-up window. Each panel serves one parameter: its controls report to the listener
 * methods, which pass the assignment to the instrument and bring the other controls into line.
 * Learning ends in idle, which polls the instrument until a controller turns up. The single and
 * double windows own their panels, position them and then hand them to arrange, which adds the
 * close button they share.
 */
#include "BMidiControlWindow.h"

#include "ChoiceStyle.h"
#include "InstrumentInterface.h"
#include "WidgetParts.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr CColor kPanelGrey = {224, 224, 224, 255};
// States of the learn button: at rest, and waiting while the parameter is in the instrument's
// learn queue.
constexpr int kLearn = 0;
constexpr int kLearning = 1;

int clampController(int controller)
{
    // An unassigned parameter, -1, becomes 0, and anything above 119 becomes 119, so the result
    // can always index the name list.
    return std::clamp(controller, 0, BMidiControlPanel::kControllerCount - 1);
}

// The names "Control #0" to "Control #119", each buffer and the table allocated apart: the
// style takes them over and frees them.
char** controllerNames()
{
    constexpr int kNameBytes = 16;
    char** names = new char*[BMidiControlPanel::kControllerCount];
    for (int i = 0; i < BMidiControlPanel::kControllerCount; ++i)
    {
        names[i] = new char[kNameBytes];
        std::snprintf(names[i], kNameBytes, "Control #%d", i);
    }
    return names;
}

void drawSmallText(CDrawContext* context, const char* text, const CRect& rect, long face,
                   CHoriTxtAlign align)
{
    context->setFontColor(kBlackCColor);
    context->setFont(kNormalFontSmall, 12, face);
    context->drawString(text, rect, false, align);
}

} // namespace

BMidiControlPanel::BMidiControlPanel(InstrumentInterface* instrument, int id)
    : BPanel(nullptr, nullptr), m_id(id)
{
    m_instrument = instrument;
    const char* name = instrument->getParameterLongName(id);
    // Copied into the panel's own buffer, cut to fit; a null name gives an empty line.
    std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    setBounds(0, 0, 192, 94);
    const int assigned = instrument->getAssignedController(id);
    // With nothing assigned the list shows "Control #0"; only the unticked check box tells this
    // apart from a real assignment to controller 0.
    m_selected = clampController(assigned);

    // Made before the list, which holds a plain pointer to it.
    m_choice_style =
        std::make_unique<ChoiceStyle>(controllerNames(), kControllerCount, 3, 12, 0, kBlackCColor,
                                      CColor{127, 127, 127, 255}, nullptr);
    m_choice = std::make_unique<BChoice>(m_choice_style.get(), this);
    m_choice->setBounds(16, 50, 96, 16);
    m_choice->setSelected(m_selected);
    m_check_box = std::make_unique<BCheckBox>(this);
    m_check_box->setBounds(18, 30, 12, 12);
    m_check_box->setChecked(assigned >= 0);
    m_learn_button = std::make_unique<BLearnButton>();
    m_learn_button->setListener(this);
    m_learn_button->setBounds(16, 70, 96, 16);
    addChild(m_choice.get());
    addChild(m_check_box.get());
    addChild(m_learn_button.get());
}

// Takes the controls out of the child list before destroying them, so the base destructor, which
// runs afterwards, finds no pointers to them there.
BMidiControlPanel::~BMidiControlPanel()
{
    // The controls go before the style their list draws with.
    removeChild(m_learn_button.get());
    removeChild(m_check_box.get());
    removeChild(m_choice.get());
    m_learn_button.reset();
    m_check_box.reset();
    m_choice.reset();
}

void BMidiControlPanel::draw(CDrawContext* context, int x, int y)
{
    drawOutlinedBox(context, x, y, 192, 94, kPanelGrey);
    drawSmallText(context, m_name, CRect(x + 8, y + 8, x + 176, y + 24), kPlainFace, kLeftText);
    drawSmallText(context, "Active", CRect(x + 36, y + 28, x + 100, y + 44), kPlainFace, kLeftText);
    for (BComponent* child : m_children)
    {
        const CRect area(x + child->getX(), y + child->getY(),
                         x + child->getX() + child->getWidth(),
                         y + child->getY() + child->getHeight());
        context->setClipRect(area);
        child->draw(context, area.left, area.top);
        context->setClipRect(CRect(0, 0, m_width, m_height));
    }
}

void BMidiControlPanel::drawBackground(CDrawContext* context, const CRect& dest, const CPoint&, int)
{
    // The panel is one flat colour, so the source offset makes no difference to what a child gets
    // behind it.
    context->setFillColor(kPanelGrey);
    context->fillRect(dest);
}

void BMidiControlPanel::idle()
{
    if (m_learn_button->getState() != kLearning)
        return;
    const int assigned = m_instrument->getAssignedController(m_id);
    // Still negative, so no controller has arrived: buttonPressed set the assignment to -1 when
    // learning began.
    if (assigned < 0)
        return;
    m_choice->setSelected(clampController(assigned));
    m_learn_button->setState(kLearn);
    m_check_box->setChecked(true);
}

void BMidiControlPanel::choiceChanged(BChoice*, int index)
{
    // Remembered so that the check box can bring the choice back after it was switched off.
    m_selected = clampController(index);
    m_instrument->assignController(m_id, m_selected);
    m_check_box->setChecked(true);
}

void BMidiControlPanel::checkBoxChanged(BCheckBox*, bool checked)
{
    if (checked)
    {
        m_instrument->assignController(m_id, m_selected);
        m_choice->setSelected(m_selected);
    }
    else
    {
        // m_selected is left as it is while the list falls back to the first entry. After choosing
        // 7 from the list, unticking removes the assignment and ticking again assigns and shows 7.
        m_instrument->assignController(m_id, -1);
        m_choice->setSelected(0);
    }
}

void BMidiControlPanel::buttonPressed(BButton*, int)
{
    if (m_learn_button->getState() == kLearn)
    {
        // The old assignment must go first, because idle takes any controller of 0 or more as the
        // learnt one and would end the learning at its next call.
        m_instrument->assignController(m_id, -1);
        m_instrument->addToLearnQueue(m_id);
        m_learn_button->setState(kLearning);
    }
    else if (m_learn_button->getState() == kLearning)
    {
        // A second press while waiting withdraws the request, so a controller moved later is not
        // taken for this parameter.
        m_instrument->clearLearnQueue(m_id);
        m_learn_button->setState(kLearn);
    }
}

BControlWindowFrame::~BControlWindowFrame()
{
    // The button is a member and is destroyed before the base class, so it has to leave the child
    // list here.
    removeChild(&m_close_button);
}

void BControlWindowFrame::arrange(std::initializer_list<BMidiControlPanel*> panels, int width,
                                  int height)
{
    // Comes first because the close button is placed from m_width: in a window 200 wide it sits at
    // x 184 and ends 4 pixels from the right edge.
    setBounds(0, 0, width, height);
    for (BMidiControlPanel* panel : panels)
        addChild(panel);
    m_close_button.setListener(this);
    m_close_button.setBounds(m_width - 16, 2, 12, 12);
    addChild(&m_close_button);
}

void BControlWindowFrame::draw(CDrawContext* context, int x, int y)
{
    drawOutlinedBox(context, x, y, m_width, m_height, CColor{192, 192, 192, 255});
    drawSmallText(context, "MIDI Control Setup", CRect(x + 4, y, x + 132, y + 16), kBoldFace,
                  kCenterText);
    // Last, so that the panels and the close button are painted over the box and not under it.
    BPanel::draw(context, x, y);
}

void BControlWindowFrame::buttonPressed(BButton*, int)
{
    if (BPanel* parent = dynamic_cast<BPanel*>(getParent()))
        parent->closePopup(nullptr);
}

BMidiControlWindow::BMidiControlWindow(InstrumentInterface* instrument, int id)
    : m_panel(std::make_unique<BMidiControlPanel>(instrument, id))
{
    m_panel->setPosition(4, 16);
    // The 192 by 94 panel gives a window of 200 by 114: 16 pixels for the title above it and 4 on
    // each other side.
    arrange({m_panel.get()}, m_panel->getWidth() + 8, m_panel->getHeight() + 20);
}

BMidiControlWindow::~BMidiControlWindow()
{
    // The panel is freed with the members, before the base destructor runs, so it is detached
    // first.
    removeChild(m_panel.get());
}

BDoubleControlWindow::BDoubleControlWindow(InstrumentInterface* instrument, int firstId,
                                           int secondId)
    : m_first_panel(std::make_unique<BMidiControlPanel>(instrument, firstId)),
      m_second_panel(std::make_unique<BMidiControlPanel>(instrument, secondId))
{
    const int panelHeight = m_first_panel->getHeight();
    m_first_panel->setPosition(4, 16);
    // Leaves 4 pixels between the panels: the first ends at 16 + 94 = 110 and the second starts at
    // 114. The total height of 212 leaves another 4 below.
    m_second_panel->setPosition(4, panelHeight + 20);
    arrange({m_first_panel.get(), m_second_panel.get()}, m_first_panel->getWidth() + 8,
            2 * panelHeight + 24);
}

BDoubleControlWindow::~BDoubleControlWindow()
{
    // Both panels leave the child list before their owners free them, as in the single window.
    removeChild(m_second_panel.get());
    removeChild(m_first_panel.get());
}
