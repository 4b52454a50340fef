#pragma once

// A pop-up menu of entries laid out in columns of a given number of entries. An entry is a
// text, a separator (the text "-"), or a text that opens a sub-menu, which the menu owns.
// mouse() opens the menu modally; a choice of an entry (in the menu itself or in any of its
// sub-menus, followed through them) sets the value of the menu holding the entry to the
// entry's index and tells that menu's listener. When nothing was chosen the menu opened
// gets -1 and its listener hears it.
//
// Style bits: kNoTextStyle draws the bitmap alone (no current entry's text);
// kMarkCurrentStyle marks the current entry in the open menu; kCheckStyle marks the entries
// checked with checkEntry. Values that name no entry (out of range, not a number) draw no
// text and mark nothing.

#include "CControl.h"

#include <string>
#include <vector>

class COptionMenu;

constexpr long kCheckStyle = 0x001;
constexpr long kMarkCurrentStyle = 0x400;
constexpr long kNoTextStyle = 0x800;

// A choice: entry indexes from the menu shown down through its sub-menus, the last one the
// entry chosen; empty when nothing was chosen.
using COptionMenuPath = std::vector<long>;

// Presenters show the menu and answer the choice. The path presenter, when installed, wins
// over the index presenter, which answers an index of the menu itself or -1; without either
// the menu shows in the frame's window, and a headless frame chooses nothing. Tests install
// them; null takes one away.
using COptionMenuPresenter = long (*)(void* user, COptionMenu& menu, CDrawContext* context);
using COptionMenuPathPresenter = COptionMenuPath (*)(void* user, COptionMenu& menu,
                                                     CDrawContext* context);
void setOptionMenuPresenter(COptionMenuPresenter presenter, void* user);
void setOptionMenuPathPresenter(COptionMenuPathPresenter presenter, void* user);

class COptionMenu : public CControl
{
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag,
                CBitmap* background = nullptr, CBitmap* backgroundWhenClicked = nullptr,
                long style = 0);
    ~COptionMenu() override; // releases the sub-menus

    // Appends at index -1 (or past the end); otherwise inserts before index. "-" makes a
    // separator.
    bool addEntry(const char* text, long index = -1);
    // Appends an entry that opens subMenu; the menu takes over the caller's reference.
    bool addEntry(COptionMenu* subMenu, const char* text);
    bool removeEntry(long index);
    void removeAllEntry();
    long getNbEntries() const { return static_cast<long>(entries.size()); }
    // Null for an index outside the list.
    const char* getEntry(long index) const;
    bool isSeparator(long index) const;
    COptionMenu* getSubMenu(long index) const;
    bool checkEntry(long index, bool checked);
    // Checks the entry and clears every other check.
    bool checkEntryAlone(long index);
    bool isCheckedEntry(long index) const;
    // The entry shows a mark in the open menu (by the style: checked, or the current one).
    bool isMarkedEntry(long index) const;

    void setNbItemsPerColumn(long count) { itemsPerColumn = count > 0 ? count : 1; }
    long getNbItemsPerColumn() const { return itemsPerColumn; }
    long getStyle() const { return style; }
    // The value as an entry index; -1 when it names no entry.
    long getCurrentIndex() const;
    // The current entry's text; null when the value names no entry or a separator.
    const char* getCurrentText() const;

    // The font and colour of the current entry's text.
    void setFont(long fontId, long fontSize = 0);
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    long getFontId() const { return fontId; }
    long getFontSize() const { return fontSize; }
    CBitmap* getBackgroundWhenClicked() const { return backgroundWhenClicked; }
    // Shown now: drawn with its second bitmap.
    bool isOpen() const { return open; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    // Follows a path from this menu: the menu holding the chosen entry (this one or a
    // sub-menu) and the entry, or null when the path names no entry that can be chosen (a
    // separator, an entry that opens a sub-menu, an index outside a menu).
    COptionMenu* resolve(const COptionMenuPath& path, long& entry);

private:
    struct Entry
    {
        std::string text;
        COptionMenu* subMenu = nullptr; // one reference held
        bool checked = false;
    };

    std::vector<Entry> entries;
    long itemsPerColumn = 1024;
    long style;
    long fontId = kNormalFontSmall;
    long fontSize = 0;
    CColor fontColor = kBlackCColor;
    bool open = false;
    CBitmap* backgroundWhenClicked = nullptr; // one reference held
};

// The presentation on the screen: each open menu a pop-up window above every other, the first
// at the menu's own place in its window, sub-menus beside the entry that opens them while the
// pointer is on it; the pointer and keyboard are grabbed until a choice, a press outside the
// menus or Escape. Used without a presenter; answers nothing for a headless frame.
COptionMenuPath showOptionMenuOnScreen(COptionMenu& menu, CDrawContext* context);
