#pragma once

// A flat pop-up menu of text entries, laid out in columns of a given number of entries.
// mouse() opens it modally; when it closes the menu's value is the chosen entry's index, or -1
// when nothing was chosen, and the listener hears valueChanged either way.

#include "CControl.h"

#include <string>
#include <vector>

class COptionMenu;

// Shows the menu and answers the chosen index or -1. The default shows it in the frame's window
// and answers -1 for a headless frame; tests install a script.
using COptionMenuPresenter = long (*)(void* user, COptionMenu& menu, CDrawContext* context);
void setOptionMenuPresenter(COptionMenuPresenter presenter, void* user); // null: the default

class COptionMenu : public CControl
{
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag,
                CBitmap* background = nullptr, CBitmap* backgroundWhenClicked = nullptr,
                long style = 0);
    ~COptionMenu() override;

    // Appends at index -1 (or past the end); otherwise inserts before index.
    bool addEntry(const char* text, long index = -1);
    bool removeEntry(long index);
    void removeAllEntry() { entries.clear(); }
    long getNbEntries() const { return static_cast<long>(entries.size()); }
    // Null for an index outside the list.
    const char* getEntry(long index) const;
    void setNbItemsPerColumn(long count) { itemsPerColumn = count > 0 ? count : 1; }
    long getNbItemsPerColumn() const { return itemsPerColumn; }
    long getStyle() const { return style; }
    long getCurrentIndex() const { return static_cast<long>(value); }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

private:
    std::vector<std::string> entries;
    long itemsPerColumn = 1024;
    long style;
    CBitmap* backgroundWhenClicked = nullptr; // one reference held
};

// The in-window presentation: the entries drawn over the frame at the menu's corner, the pointer
// polled until a press and release; the pixels under the menu are put back. Used by the default
// presenter; answers -1 for a headless frame.
long showOptionMenuInFrame(COptionMenu& menu, CDrawContext* context);
