#pragma once

// The editor's panels as a host meets them: the instrument linked in and hosted by the offline
// host on the default fixture install, its editor opened headless through effEditOpen on the
// instrument's page, the embedded art and its manifest, the clock held still, and menus and the
// support library's dialog answered by the test. The host writes no product string, so knobs
// drag in a straight line, as under every host the instrument recognises.
//
//     PanelFixture editor;
//     editor.press(kBLeftButton, PanelFixture::centre(layout::kClosedControlPanel, row), {...});
//     editor.idle();                     // effEditIdle: the tree's idle, a redraw when needed

#include "ArtManifest.h"
#include "BFrame.h"
#include "CFrame.h"
#include "FakeClock.h"
#include "HostedEditor.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "TessaphonInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Tessaphon;
class Tessaphonpanel;

// What the host heard.
struct HostLog
{
    std::vector<std::pair<int, float>> automated;
    std::vector<int> begins;
    std::vector<int> ends;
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

    Tessaphon& instrument() { return hosted.instrument(); }
    TessaphonEdit& editor() { return hosted.editor(); }
    Tessaphonpanel& root();
    OrvexGuiInterface& registry() { return *editor().getGuiInterface(); }
    CFrame& hostFrame() { return *editor().getFrame(); }
    BFrame& frame() { return *editor().getToolkitFrame(); }
    FakeClock& clock() { return fakeClock; }
    // What the host heard since the last clearHostLog.
    HostLog hostLog() const;
    void clearHostLog() { logStart = hosted.host.calls().size(); }
    const std::vector<DialogCall>& dialogs() const;

    // effEditClose, then effEditOpen: the panels built again over the same instrument.
    void reopen();

    // effEditIdle: the tree's idle, then a redraw when anything is out of date.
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
    uint32_t pixel(CPoint where);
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
    static HostAnswers answers();

    FakeClock fakeClock;
    std::map<int, ManifestBitmap> art;
    HostedEditor hosted;
    std::size_t logStart = 0;
    long menuAnswer = -1;
    std::string menuEntry;
    int menuCount = 0;
};
