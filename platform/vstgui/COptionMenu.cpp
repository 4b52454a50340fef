/*
 * Keeps a menu's entries and runs a choice from press to listener. A press gets a path of entry
 * indexes from an installed presenter or from the pop-ups on the screen, resolve turns that path
 * into a menu and an entry, and the value is set there. The on-screen part lays each open menu out
 * as a level, paints it into its own pop-up and reads input in a loop until the choice ends.
 * Layout, hit testing and painting share the same item rectangles, so what is drawn is also what
 * the pointer hits.
 */
#include "COptionMenu.h"

#include "CBitmap.h"
#include "CFrame.h"
#include "X11Window.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// One presenter of each kind serves every menu; the user pointer is handed back to it unchanged on
// each call.
COptionMenuPresenter gPresenter = nullptr;
void* gPresenterUser = nullptr;
COptionMenuPathPresenter gPathPresenter = nullptr;
void* gPathPresenterUser = nullptr;

constexpr long kItemHeight = 16;
constexpr long kItemPadding = 8;
constexpr long kMarkWidth = 14;  // room for a mark before the text
constexpr long kArrowWidth = 14; // room for a sub-menu's arrow after it
// Dark menus in the editor's own colours: its panels' grey, its labels' amber for the entry
// under the pointer.
constexpr CColor kMenuFill = {38, 40, 44, 255};
constexpr CColor kMenuBorder = {120, 122, 128, 255};
constexpr CColor kMenuText = {226, 226, 222, 255};
constexpr CColor kHighlight = {224, 150, 40, 255};
constexpr CColor kHighlightText = {20, 20, 20, 255};
constexpr CColor kSeparator = {84, 86, 92, 255};
} // namespace

void setOptionMenuPresenter(COptionMenuPresenter presenter, void* user)
{
    gPresenter = presenter;
    gPresenterUser = user;
}

void setOptionMenuPathPresenter(COptionMenuPathPresenter presenter, void* user)
{
    gPathPresenter = presenter;
    gPathPresenterUser = user;
}

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, CBitmap* backgroundWhenClicked, long style)
    : CControl(size, listener, tag, background), style(style)
{
    // The member is named through this because the parameter hides it. The reference taken here is
    // given back by the destructor.
    holdReference(this->backgroundWhenClicked, backgroundWhenClicked);
}

COptionMenu::~COptionMenu()
{
    removeAllEntry();
    if (backgroundWhenClicked != nullptr)
        backgroundWhenClicked->forget();
}

bool COptionMenu::addEntry(const char* text, long index)
{
    if (text == nullptr)
        return false;
    // With three entries, index 1 inserts before the second, while -1, 3 or 7 append.
    if (index < 0 || index >= getNbEntries())
        entries.push_back(Entry{text});
    else
        entries.insert(entries.begin() + index, Entry{text});
    return true;
}

bool COptionMenu::addEntry(COptionMenu* subMenu, const char* text)
{
    // On a refusal no reference is taken over, so the caller still has to release its own. A menu
    // inside itself would make the chain of sub-menus endless.
    if (subMenu == nullptr || subMenu == this || text == nullptr)
        return false;
    entries.push_back(Entry{text, subMenu});
    return true;
}

bool COptionMenu::removeEntry(long index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    // Read before the erase destroys the entry. The entry holds a plain pointer, so erasing it
    // releases nothing; the reference is dropped by hand once the list no longer names the
    // sub-menu.
    COptionMenu* subMenu = entries[size_t(index)].subMenu;
    entries.erase(entries.begin() + index);
    if (subMenu != nullptr)
        subMenu->forget();
    return true;
}

void COptionMenu::removeAllEntry()
{
    // Goes through removeEntry so that each sub-menu's reference is released, and from the end so
    // that no entries have to shift.
    while (!entries.empty())
        removeEntry(getNbEntries() - 1);
}

const char* COptionMenu::getEntry(long index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    // Points into the entry's own string, so it must not be kept across a change to the list of
    // entries.
    return entries[size_t(index)].text.c_str();
}

bool COptionMenu::isSeparator(long index) const
{
    const char* text = getEntry(index);
    // A "-" that opens a sub-menu is an ordinary entry.
    return text != nullptr && std::strcmp(text, "-") == 0 && getSubMenu(index) == nullptr;
}

COptionMenu* COptionMenu::getSubMenu(long index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return entries[size_t(index)].subMenu;
}

bool COptionMenu::checkEntry(long index, bool checked)
{
    if (index < 0 || index >= getNbEntries() || isSeparator(index))
        return false;
    entries[size_t(index)].checked = checked;
    return true;
}

bool COptionMenu::checkEntryAlone(long index)
{
    // The checks are cleared before the index is looked at: a bad index or a separator returns
    // false and leaves nothing checked.
    for (Entry& entry : entries)
        entry.checked = false;
    return checkEntry(index, true);
}

bool COptionMenu::isCheckedEntry(long index) const
{
    return index >= 0 && index < getNbEntries() && entries[size_t(index)].checked;
}

bool COptionMenu::isMarkedEntry(long index) const
{
    if (index < 0 || index >= getNbEntries() || isSeparator(index))
        return false;
    // The two style bits work independently; with both set, a checked entry and the current one
    // each get a mark.
    return ((style & kCheckStyle) != 0 && isCheckedEntry(index)) ||
           ((style & kMarkCurrentStyle) != 0 && index == getCurrentIndex());
}

long COptionMenu::getCurrentIndex() const
{
    // Compared as floats first: a value beyond long, or not a number, names no entry.
    if (!(value >= 0.0f) || value >= static_cast<float>(getNbEntries()))
        return -1;
    // The fraction is cut off: with three entries 2.9 names entry 2, while 3.0 and -0.5 were
    // already turned away above.
    return static_cast<long>(value);
}

const char* COptionMenu::getCurrentText() const
{
    const long index = getCurrentIndex();
    return index < 0 || isSeparator(index) ? nullptr : getEntry(index);
}

void COptionMenu::setFont(long id, long size)
{
    fontId = id;
    fontSize = size;
}

void COptionMenu::draw(CDrawContext* context)
{
    // The second bitmap shows only while mouse has the menu open; without one the normal
    // background stays.
    CBitmap* bitmap = open && backgroundWhenClicked != nullptr ? backgroundWhenClicked : background;
    if (bitmap != nullptr)
        bitmap->draw(context, size);
    if ((style & kNoTextStyle) != 0)
        return;
    if (const char* text = getCurrentText())
    {
        context->setFont(fontId, fontSize);
        context->setFontColor(fontColor);
        context->drawString(text, size, false, kCenterText);
    }
}

// Walks one index per level. For {2, 0}, entry 2 here must open a sub-menu, and entry 0 there must
// be a plain entry. The entry argument is written only on success.
COptionMenu* COptionMenu::resolve(const COptionMenuPath& path, long& entry)
{
    COptionMenu* menu = this;
    for (size_t step = 0; step < path.size(); ++step)
    {
        const long index = path[step];
        if (index < 0 || index >= menu->getNbEntries())
            return nullptr;
        if (step + 1 == path.size())
        {
            if (menu->isSeparator(index) || menu->getSubMenu(index) != nullptr)
                return nullptr;
            entry = index;
            return menu;
        }
        menu = menu->getSubMenu(index);
        if (menu == nullptr)
            return nullptr;
    }
    // Reached only by an empty path, which is how a presenter says that nothing was chosen.
    return nullptr;
}

void COptionMenu::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (buttons != -1 && !(buttons & 1))
        return;
    // Set before the redraw so that draw picks the clicked bitmap, and cleared again before
    // setDirty below.
    open = true;
    redraw();
    // An index presenter's answer becomes a path of one step. Its -1 then fails in resolve like
    // any other index outside the menu, so all three sources share the handling below.
    COptionMenuPath path;
    if (gPathPresenter != nullptr)
        path = gPathPresenter(gPathPresenterUser, *this, context);
    else if (gPresenter != nullptr)
        path = {gPresenter(gPresenterUser, *this, context)};
    else
        path = showOptionMenuOnScreen(*this, context);
    open = false;
    setDirty(true);

    long entry = -1;
    COptionMenu* chosen = resolve(path, entry);
    if (chosen == nullptr)
    {
        chosen = this;
        entry = -1;
    }
    // When the choice lies in a sub-menu, only that sub-menu changes and reports; the value of the
    // menu that was pressed stays as it was.
    chosen->setValue(static_cast<float>(entry));
    chosen->setDirty(true);
    if (chosen->listener != nullptr)
        chosen->listener->valueChanged(context, chosen);
}

namespace
{
// One menu open on the screen: its box and columns, and the entry under the pointer.
struct OpenLevel
{
    COptionMenu* menu;
    CRect box;
    // At least 1, as layOut sets it, since itemRect divides by it.
    long perColumn;
    std::vector<long> columnWidth;
    long openedFrom; // the entry of the level above that opened it; -1 for the first

    // Entries fill a column downwards before the next one starts, inside a border of one pixel.
    // With 10 per column and a first column 100 wide, entry 12 is row 2 of column 1: 101 right of
    // the box's left edge and 33 below its top.
    CRect itemRect(long i) const
    {
        long left = box.left + 1;
        for (long c = 0; c < i / perColumn; ++c)
            left += columnWidth[size_t(c)];
        const long top = box.top + 1 + (i % perColumn) * kItemHeight;
        return CRect(left, top, left + columnWidth[size_t(i / perColumn)], top + kItemHeight);
    }
    long itemAt(const CPoint& where) const
    {
        for (long i = 0; i < menu->getNbEntries(); ++i)
            if (itemRect(i).pointInside(where))
                return i;
        // The border and the blank space below a shorter last column belong to no entry.
        return -1;
    }
};

OpenLevel layOut(COptionMenu& menu, CDrawContext& context, CCoord x, CCoord y,
                 const CRect& frameArea, long openedFrom)
{
    OpenLevel level{&menu, CRect(), 1, {}, openedFrom};
    // An empty menu is laid out as if it had one entry, which keeps the divisions below valid.
    const long count = std::max(1L, menu.getNbEntries());
    // No more rows than the area holds: a long menu opens more columns rather than running off
    // the screen, where its last entries could not be reached.
    const long fits = std::max(1L, long((frameArea.height() - 2) / kItemHeight));
    // An area 770 high fits (770 - 2) / 16 = 48 rows, so 100 entries under the default limit of
    // 1024 take 48 rows and (100 + 47) / 48 = 3 columns.
    level.perColumn = std::min({count, menu.getNbItemsPerColumn(), fits});
    const long columns = (count + level.perColumn - 1) / level.perColumn;
    // Must be the font paintLevel draws with, or the measured widths would not suit the text.
    context.setFont(kNormalFontSmall, 12);
    level.columnWidth.assign(size_t(columns), 0);
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        long& w = level.columnWidth[size_t(i / level.perColumn)];
        // A text 60 wide needs 60 + 16 + 14 + 14 = 104; the widest entry sets its column's width.
        w = std::max(w, context.getStringWidth(menu.getEntry(i)) + 2 * kItemPadding + kMarkWidth +
                            kArrowWidth);
    }
    long totalWidth = 0;
    for (long w : level.columnWidth)
        totalWidth += w;
    level.box = CRect(0, 0, totalWidth + 2, level.perColumn * kItemHeight + 2);
    // Pushed back inside the area: a box 200 wide asked for at 900 in an area ending at 1000 goes
    // to 800. The left and top limits are applied last, so a box larger than the area keeps its
    // start visible.
    x = std::max(frameArea.left, std::min(x, frameArea.right - level.box.width()));
    y = std::max(frameArea.top, std::min(y, frameArea.bottom - level.box.height()));
    level.box.moveTo(x, y);
    return level;
}

void paintLevel(const OpenLevel& level, CDrawContext& context, long highlighted)
{
    COptionMenu& menu = *level.menu;
    context.setFillColor(kMenuFill);
    context.fillRect(level.box);
    context.setFrameColor(kMenuBorder);
    // One less on the right and bottom because the outline includes those edges, while the box
    // leaves them out.
    context.drawRect(
        CRect(level.box.left, level.box.top, level.box.right - 1, level.box.bottom - 1));
    context.setFont(kNormalFontSmall, 12);
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        const CRect r = level.itemRect(i);
        if (menu.isSeparator(i))
        {
            context.setFrameColor(kSeparator);
            const CCoord y = (r.top + r.bottom) / 2;
            context.moveTo(CPoint(r.left + 2, y));
            context.lineTo(CPoint(r.right - 3, y));
            continue;
        }
        if (i == highlighted)
        {
            context.setFillColor(kHighlight);
            context.fillRect(r);
        }
        const CColor ink = i == highlighted ? kHighlightText : kMenuText;
        context.setFontColor(ink);
        // The frame colour draws the check mark's lines. Both colours are set anew for each entry,
        // as a separator or a highlighted entry before it may have changed them.
        context.setFrameColor(ink);
        if (menu.isMarkedEntry(i))
        {
            // A check mark in the margin.
            const CCoord x = r.left + 4, y = r.top + 8;
            context.moveTo(CPoint(x, y));
            context.lineTo(CPoint(x + 2, y + 3));
            context.lineTo(CPoint(x + 7, y - 3));
        }
        CRect text = r;
        text.left += kItemPadding + kMarkWidth;
        context.drawString(menu.getEntry(i), text, false, kLeftText);
        if (menu.getSubMenu(i) != nullptr)
        {
            CRect arrow = r;
            arrow.left = r.right - kArrowWidth;
            context.drawString(">", arrow, false, kCenterText);
        }
    }
}
} // namespace

COptionMenuPath showOptionMenuOnScreen(COptionMenu& menu, CDrawContext*)
{
    CFrame* frame = menu.getFrame();
    X11Window* window = frame != nullptr ? frame->nativeWindow() : nullptr;
    if (window == nullptr || menu.getNbEntries() == 0)
        return {};
    // The frame's context measures the text, because the box must be known before the pop-up and
    // its own context can exist.
    CDrawContext* measure = frame->getContext();
    const CRect screen = window->screenArea();

    // The menu's corner on the screen: its containers' origins added up to frame coordinates,
    // the frame's place in its window taken away, the window's place on the screen added.
    CRect corner = menu.getViewSize();
    for (CViewContainer* parent = menu.getParentView(); parent != nullptr && parent != frame;
         parent = parent->getParentView())
        corner.offset(parent->childOrigin().x, parent->childOrigin().y);
    CCoord frameLeft = 0, frameTop = 0;
    frame->getPosition(frameLeft, frameTop);
    const CPoint origin = window->screenOrigin();
    // A menu at 30 in a container at 100, with the frame at 10 in a window at 500, lands at 30 +
    // 100 + 500 - 10 = 620.
    corner.offset(origin.x - frameLeft, origin.y - frameTop);

    // One pop-up window per open level, drawn through a context of its own.
    struct Shown
    {
        OpenLevel level;
        // Declared before the context that draws into its pixels: members are destroyed in reverse
        // order, so the context goes first.
        std::unique_ptr<X11Popup> popup;
        std::unique_ptr<CDrawContext> context;
        long highlighted = -1;
    };
    std::vector<Shown> shown;
    auto paint = [&](Shown& s)
    {
        if (!s.popup)
            return;
        // Levels are laid out in screen coordinates; this shift puts the box's corner at pixel (0,
        // 0) of the pop-up.
        s.context->setOffset(CPoint(-s.level.box.left, -s.level.box.top));
        s.context->resetClipRect();
        paintLevel(s.level, *s.context, s.highlighted);
        s.context->flush();
        s.popup->present();
    };
    auto openLevel = [&](COptionMenu& m, CCoord x, CCoord y, long openedFrom)
    {
        Shown s{layOut(m, *measure, x, y, screen, openedFrom), nullptr, nullptr, -1};
        s.popup = X11Popup::open(*window, s.level.box);
        if (s.popup)
            s.context = std::make_unique<CDrawContext>(frame, s.level.box.width(),
                                                       s.level.box.height(), s.popup->pixels());
        // A level is added even when its pop-up could not be opened, and paint then skips it.
        // Adding may move the vector's elements, so references into it do not outlast this call.
        shown.push_back(std::move(s));
        paint(shown.back());
    };
    openLevel(menu, corner.left, corner.top, -1);
    // Without the first pop-up or the grab the loop below could not run, so everything is undone
    // and the answer is an empty path.
    if (!shown[0].popup || !window->grabInput(shown[0].popup->id()))
    {
        shown.clear();
        window->releaseInput();
        frame->draw();
        return {};
    }

    // The deepest open menu under the pointer and its entry.
    auto under = [&](const CPoint& where, long& item)
    {
        // Deepest first, since a sub-menu pushed back from the screen's edge can cover the menu
        // that opened it.
        for (size_t l = shown.size(); l-- > 0;)
            if (shown[l].level.box.pointInside(where))
            {
                item = shown[l].level.itemAt(where);
                return long(l);
            }
        item = -1;
        return -1L;
    };
    // The pointer on an entry: it is highlighted, a sub-menu it opens is shown beside it, and
    // deeper menus of other entries close.
    auto follow = [&](long level, long item)
    {
        // Outside every menu the open levels and their highlights stay as they are.
        if (level < 0)
            return;
        Shown* at = &shown[size_t(level)];
        // Moving from entry 2, whose sub-menu is open, to entry 3 or onto the border closes that
        // sub-menu and whatever it opened; staying on entry 2 keeps it.
        if (shown.size() > size_t(level) + 1 &&
            (item < 0 || shown[size_t(level) + 1].level.openedFrom != item))
            shown.resize(size_t(level) + 1);
        at = &shown[size_t(level)];
        const long lit = at->level.menu->isSeparator(item) ? -1 : item;
        // Repainted only on a change, as pointer motion within one entry comes here again and
        // again.
        if (at->highlighted != lit)
        {
            at->highlighted = lit;
            paint(*at);
        }
        COptionMenu* sub = at->level.menu->getSubMenu(item);
        if (sub != nullptr && sub->getNbEntries() > 0 && shown.size() == size_t(level) + 1)
        {
            // Copied before openLevel grows the vector, after which the level pointer may be
            // stale. The top is one higher to make up for the new box's border, so its first entry
            // lines up with this one unless the box is pushed back.
            const CRect r = at->level.itemRect(item);
            openLevel(*sub, r.right, r.top - 1, item);
        }
    };

    // Modal, on the pointer and keyboard grabbed: the press that opened the menu ends first;
    // then a press and release on an entry choose it, a press outside every menu or Escape
    // chooses nothing. A release on an entry that cannot be chosen (a separator, a sub-menu's
    // entry) keeps the menus open.
    COptionMenuPath path;
    bool pressed = false;
    for (;;)
    {
        const X11Window::Input input = window->nextInput(100);
        if (input.kind == X11Window::Input::kExposed)
        {
            for (Shown& s : shown)
                if (s.popup && s.popup->id() == input.window)
                    paint(s);
            continue;
        }
        if (input.kind == X11Window::Input::kKey)
        {
            if (input.key.virt == VKEY_ESCAPE)
                break;
            continue;
        }
        if (input.kind != X11Window::Input::kMotion && input.kind != X11Window::Input::kPress &&
            input.kind != X11Window::Input::kRelease)
            continue;
        long item = -1;
        const long level = under(input.screen, item);
        // Done for presses and releases too, so the highlight and the open sub-menus match the
        // pointer even when no motion came before.
        follow(level, item);
        if (input.kind == X11Window::Input::kPress)
        {
            if (level < 0)
                break; // outside every menu: nothing chosen
            pressed = true;
        }
        else if (input.kind == X11Window::Input::kRelease && pressed)
        {
            pressed = false;
            if (level < 0)
                break;
            COptionMenu* holder = shown[size_t(level)].level.menu;
            if (item >= 0 && !holder->isSeparator(item) && holder->getSubMenu(item) == nullptr)
            {
                // The path is rebuilt from the entry that opened each level: entry 3 of a sub-menu
                // opened from entry 5 gives {5, 3}, and a choice in the first menu is just its
                // index. This has to happen before the levels are cleared.
                for (long l = 1; l <= level; ++l)
                    path.push_back(shown[size_t(l)].level.openedFrom);
                path.push_back(item);
                break;
            }
        }
    }
    window->releaseInput();
    shown.clear(); // the pop-ups go
    frame->draw(); // every view paints over what the pop-ups covered
    return path;
}
