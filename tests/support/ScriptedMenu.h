#pragma once

// Option menus chosen by script while the object lives: each menu opened takes the next path
// queued (entry indexes from the menu shown down its sub-menus; an empty path cancels), and a
// menu opened with nothing queued is cancelled. What each menu held when it opened is kept.
//
//     ScriptedMenu menus;
//     menus.choose({2, 0, 1});   // the third entry's sub-menu, its first's, its second entry
//     menus.cancel();

#include "COptionMenu.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedMenu
{
public:
    ScriptedMenu() { setOptionMenuPathPresenter(present, this); }
    ~ScriptedMenu() { setOptionMenuPathPresenter(nullptr, nullptr); }
    ScriptedMenu(const ScriptedMenu&) = delete;
    ScriptedMenu& operator=(const ScriptedMenu&) = delete;

    void choose(COptionMenuPath path) { paths.push_back(std::move(path)); }
    void cancel() { paths.emplace_back(); }
    bool finished() const { return paths.empty(); }

    struct Shown
    {
        COptionMenu* menu;
        bool open;   // drawn open while shown
        bool framed; // in a frame
    };
    std::vector<Shown> shown;

private:
    static COptionMenuPath present(void* user, COptionMenu& menu, CDrawContext*)
    {
        auto* script = static_cast<ScriptedMenu*>(user);
        script->shown.push_back({&menu, menu.isOpen(), menu.getFrame() != nullptr});
        if (script->paths.empty())
            return {};
        COptionMenuPath path = script->paths.front();
        script->paths.pop_front();
        return path;
    }
    std::deque<COptionMenuPath> paths;
};

// A menu's entries as one line: "F|-|U1>|..." (">" after an entry that opens a sub-menu, "*"
// after an entry the open menu marks).
inline std::string describeEntries(const COptionMenu& menu)
{
    std::string line;
    for (long i = 0; i < menu.getNbEntries(); ++i)
    {
        if (i > 0)
            line += "|";
        line += menu.getEntry(i);
        if (menu.getSubMenu(i) != nullptr)
            line += ">";
        if (menu.isMarkedEntry(i))
            line += "*";
    }
    return line;
}
