#include "MidiControlWindowSlot.h"

#include "BPanel.h"
#include "WidgetParts.h"

namespace
{
// The controller window's outline and size.
class MidiControlWindow : public BWindow
{
public:
    explicit MidiControlWindow(int secondId) { setBounds(0, 0, 200, secondId >= 0 ? 212 : 114); }
    bool isHint() override { return false; }
    void draw(CDrawContext* context, int x, int y) override
    {
        const CRect box(x, y, x + m_width - 1, y + m_height - 1);
        context->setFillColor(CColor{192, 192, 192, 255});
        context->fillRect(box);
        context->setFrameColor(kBlackCColor);
        context->drawRect(box);
        BPanel::draw(context, x, y);
    }
};
} // namespace

MidiControlWindowSlot::~MidiControlWindowSlot()
{
    release();
}

void MidiControlWindowSlot::release()
{
    closeIfShown(m_window.get());
    m_window.reset();
}

void MidiControlWindowSlot::open(BComponent& opener, InstrumentInterface*, int, int secondId,
                                 int yLimit)
{
    release();
    m_window = std::make_unique<MidiControlWindow>(secondId);
    const CPoint at = placeBeside(opener, m_window->getWidth(), m_window->getHeight(), 500, yLimit);
    m_window->setPosition(static_cast<int>(at.x), static_cast<int>(at.y));
    if (BPanel* parent = dynamic_cast<BPanel*>(opener.getParent()))
        parent->openPopup(m_window.get());
}
