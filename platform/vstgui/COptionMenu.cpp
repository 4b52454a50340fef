#include "COptionMenu.h"

#include "CBitmap.h"
#include "CFrame.h"

#include <algorithm>

namespace
{
COptionMenuPresenter gPresenter = nullptr;
void* gPresenterUser = nullptr;

constexpr long kItemHeight = 16;
constexpr long kItemPadding = 8;
constexpr CColor kHighlight = {49, 106, 197, 255};
} // namespace

void setOptionMenuPresenter(COptionMenuPresenter presenter, void* user)
{
    gPresenter = presenter;
    gPresenterUser = user;
}

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, CBitmap* backgroundWhenClicked, long style)
    : CControl(size, listener, tag, background), style(style)
{
    holdReference(this->backgroundWhenClicked, backgroundWhenClicked);
}

COptionMenu::~COptionMenu()
{
    if (backgroundWhenClicked != nullptr)
        backgroundWhenClicked->forget();
}

bool COptionMenu::addEntry(const char* text, long index)
{
    if (text == nullptr)
        return false;
    if (index < 0 || index >= getNbEntries())
        entries.emplace_back(text);
    else
        entries.insert(entries.begin() + index, text);
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    return true;
}

const char* COptionMenu::getEntry(long index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return entries[static_cast<size_t>(index)].c_str();
}

void COptionMenu::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size);
}

void COptionMenu::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (buttons != -1 && !(buttons & 1))
        return;
    const long chosen = gPresenter != nullptr ? gPresenter(gPresenterUser, *this, context)
                                              : showOptionMenuInFrame(*this, context);
    setValue(chosen >= 0 && chosen < getNbEntries() ? static_cast<float>(chosen) : -1.0f);
    if (listener != nullptr)
        listener->valueChanged(context, this);
}

long showOptionMenuInFrame(COptionMenu& menu, CDrawContext*)
{
    CFrame* frame = menu.getFrame();
    if (frame == nullptr || !frame->isWindowed() || menu.getNbEntries() == 0)
        return -1;
    CDrawContext* context = frame->getContext();
    const CRect frameArea = frame->getViewSize();
    const CPoint savedOffset = context->getOffset();
    CRect savedClip;
    context->getClipRect(savedClip);
    context->setOffset(CPoint(-frameArea.left, -frameArea.top)); // frame coordinates

    // Columns of the menu's count of entries, each as wide as its widest text.
    const long count = menu.getNbEntries();
    const long perColumn = std::min(count, menu.getNbItemsPerColumn());
    const long columns = (count + perColumn - 1) / perColumn;
    context->setFont(kNormalFontSmall, 12);
    std::vector<long> columnWidth(static_cast<size_t>(columns), 0);
    for (long i = 0; i < count; ++i)
    {
        long& w = columnWidth[static_cast<size_t>(i / perColumn)];
        w = std::max(w, context->getStringWidth(menu.getEntry(i)) + 2 * kItemPadding);
    }
    long totalWidth = 0;
    for (long w : columnWidth)
        totalWidth += w;
    CRect box(0, 0, totalWidth + 2, perColumn * kItemHeight + 2);
    CCoord x = menu.getViewSize().left, y = menu.getViewSize().top;
    x = std::max(frameArea.left, std::min(x, frameArea.right - box.width()));
    y = std::max(frameArea.top, std::min(y, frameArea.bottom - box.height()));
    box.moveTo(x, y);

    auto itemRect = [&](long i)
    {
        long left = box.left + 1;
        for (long c = 0; c < i / perColumn; ++c)
            left += columnWidth[static_cast<size_t>(c)];
        const long top = box.top + 1 + (i % perColumn) * kItemHeight;
        return CRect(left, top, left + columnWidth[static_cast<size_t>(i / perColumn)],
                     top + kItemHeight);
    };
    auto itemAt = [&](const CPoint& where)
    {
        for (long i = 0; i < count; ++i)
            if (itemRect(i).pointInside(where))
                return i;
        return -1L;
    };
    auto paint = [&](long highlighted)
    {
        context->resetClipRect();
        context->setFillColor(kWhiteCColor);
        context->fillRect(box);
        context->setFrameColor(kBlackCColor);
        context->drawRect(CRect(box.left, box.top, box.right - 1, box.bottom - 1));
        for (long i = 0; i < count; ++i)
        {
            CRect r = itemRect(i);
            if (i == highlighted)
            {
                context->setFillColor(kHighlight);
                context->fillRect(r);
            }
            context->setFontColor(i == highlighted ? kWhiteCColor : kBlackCColor);
            CRect text = r;
            text.left += kItemPadding;
            context->drawString(menu.getEntry(i), text, false, kLeftText);
        }
        frame->present(box);
    };

    // Modal: the press that opened the menu ends first, then the next press and release
    // choose the entry under the pointer, or nothing outside the menu. A click shorter than a
    // poll is seen through its queued press.
    CPoint where;
    long highlighted = -2;
    bool released = false;
    bool pressed = false;
    for (;;)
    {
        frame->getCurrentLocation(where);
        long buttons = frame->getMouseButtons() & 7;
        CPoint pressedAt;
        long pressButtons = 0;
        if (released && !pressed && frame->takeQueuedPress(pressedAt, pressButtons))
        {
            pressed = true;
            if (buttons == 0)
                where = pressedAt;
        }
        const long under = itemAt(where);
        if (under != highlighted)
        {
            highlighted = under;
            paint(highlighted);
        }
        if (buttons == 0 && pressed)
            break;
        if (buttons == 0)
            released = true;
        else if (released)
            pressed = true;
        frame->getPointer()->wait();
    }
    const long chosen = itemAt(where);
    frame->draw(); // every view paints over the menu again
    context->setOffset(savedOffset);
    context->setClipRect(savedClip);
    return chosen;
}
