#pragma once

// The editor's panels over a real instrument, as an open editor holds them: an instance made
// through the instrument's creation function on the default fixture install, a host callback
// that records automation and edit brackets, a headless host frame 1016 x 700 with the toolkit
// frame at (0, 27), the two interfaces linked, the root panel built on the instrument's page,
// the embedded art and its manifest, the clock held still, and menus and the support library's
// dialog answered by the test. The instrument tells the panels of every change and played note
// through a small editor of the fixture's, as the instrument's own editor does.
//
//     PanelFixture editor;
//     editor.press(kBLeftButton, editor.at(layout::kClosedControlPanel, row), {...});
//     editor.idle();                     // the editor's idle: tree idle, redraw when out of date

#include "ArtManifest.h"
#include "BFrame.h"
#include "CFrame.h"
#include "FakeClock.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "TessaphonInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Tessaphon;
class Tessaphonpanel;
class PanelEditor;

// What the host heard.
struct HostLog
{
    std::vector<std::pair<int, float>> automated;
    std::vector<int> begins;
    std::vector<int> ends;
    void clear()
    {
        automated.clear();
        begins.clear();
        ends.clear();
    }
};

// A support-library dialog call.
struct DialogCall
{
    int kind;
    std::string title;
    std::string text;
    std::string button;
    int extra;
};

class PanelFixture
{
public:
    // The instrument starts on `page` before the root panel is built.
    explicit PanelFixture(int page = 0);
    ~PanelFixture();
    PanelFixture(const PanelFixture&) = delete;
    PanelFixture& operator=(const PanelFixture&) = delete;

    Tessaphon& instrument() { return *tessaphon; }
    Tessaphonpanel& root() { return *rootPanel; }
    OrvexGuiInterface& registry() { return gui; }
    TessaphonInterface& interface() { return *tessaphonInterface; }
    CFrame& hostFrame() { return host; }
    BFrame& frame() { return *toolkitFrame; }
    FakeClock& clock() { return fakeClock; }
    HostLog& hostLog();
    const std::vector<DialogCall>& dialogs() const;

    // Builds the panels again over the same instrument (an editor closed and opened again).
    void reopen();

    // The editor's idle: the tree's idle, then a redraw when anything is out of date.
    void idle();
    // The editor's idle with the pointer resting at where (window coordinates).
    void idleAt(CPoint where);
    void advance(int64_t ms) { fakeClock.advance(ms); }
    // The whole frame drawn as the window's first paint draws it.
    void drawAll();

    // A point of a panel (x, y) in window coordinates.
    static CPoint toWindow(const layout::PanelLayout& panel, int x, int y);
    // The centre of a row's widget in window coordinates.
    static CPoint centre(const layout::PanelLayout& panel, const layout::WidgetRow& row);
    // A press at where (window coordinates) with the buttons, the pointer then moving through
    // the path with the buttons held, then released where it last was.
    void press(long buttons, CPoint where, const std::vector<CPoint>& path = {});
    void click(CPoint where) { press(1, where); }
    // The next option menu shown answers index (-1 cancels).
    void answerMenu(long index) { menuAnswer = index; }
    // The next option menu shown answers the entry of that text (-1 when it has none).
    void answerMenu(const std::string& entry) { menuEntry = entry; }
    int menusShown() const { return menuCount; }

    // A window pixel as 0xRRGGBB.
    uint32_t pixel(CPoint where) const;
    // The manifest's probe colour of one frame of a bitmap.
    uint32_t probeColour(int bitmap, int frame) const;
    // Where a frame's probe point lies in the window for a widget whose top-left corner is at
    // corner (window coordinates).
    CPoint probePoint(int bitmap, CPoint corner) const;
    const std::map<int, ManifestBitmap>& manifest() const { return art; }

    // Renders frames through the instrument, input fed to both inputs when given; left plus
    // right.
    std::vector<float> render(int frames, float input = 0.0f);

private:
    static long presentMenu(void* user, class COptionMenu& menu, class CDrawContext* context);
    void build();
    void tearDown();

    FakeClock fakeClock;
    std::map<int, ManifestBitmap> art;
    std::unique_ptr<Tessaphon> tessaphon;
    PanelEditor* editor = nullptr; // the instrument's
    std::unique_ptr<TessaphonInterface> tessaphonInterface;
    // A user of the bitmap cache, as an editor is, until after the style tables go with the
    // registry.
    struct CacheUser
    {
        CacheUser();
        ~CacheUser();
    } cacheUser;
    OrvexGuiInterface gui;
    CFrame host;
    BFrame* toolkitFrame = nullptr;      // the host frame's
    Tessaphonpanel* rootPanel = nullptr; // the toolkit frame's
    long menuAnswer = -1;
    std::string menuEntry;
    int menuCount = 0;
};
