/*
 * Runs an instrument and its editor under the offline host and gives tests a way to press, draw,
 * read pixels and render sound. The constructor installs a recording dialog library and a menu
 * presenter, opens the editor on the chosen page and draws it once; the destructor closes the
 * editor before taking them away. Pointer input is scripted: a pointer object is set on the host's
 * frame for one call and removed again. The dialog record and the installed hooks are global, so
 * fixtures are to be used one at a time.
 */
#include "PanelFixture.h"

#include "COptionMenu.h"
#include "HelperLibrary.h"
#include "ScriptedPointer.h"
#include "Tessaphon.h"
#include "Tessaphonpanel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Kept outside the fixture because recordDialog is a plain function with no user pointer. The
// constructor empties it, so calls from an earlier test do not show.
std::vector<DialogCall> g_dialogs;

// The support library with a recording "ShowDialog".
int recordDialog(int kind, const char* title, const char* text, const char* button, int extra)
{
    g_dialogs.push_back({kind, title, text, button, extra});
    return 0;
}

void* loadLibrary(void*, const char*)
{
    // The address only serves as a handle that is not null; nothing is ever stored there.
    static int module;
    return &module;
}

void* lookupExport(void*, void*, const char* name)
{
    return std::strcmp(name, "ShowDialog") == 0 ? reinterpret_cast<void*>(&recordDialog) : nullptr;
}

void releaseLibrary(void*, void*) {}

const dolvect::Loader kRecordingLibrary = {loadLibrary, lookupExport, releaseLibrary, nullptr};
} // namespace

HostAnswers PanelFixture::answers()
{
    HostAnswers host;
    host.vendor = "Panel test host";
    host.product = "";
    return host;
}

PanelFixture::PanelFixture(int page)
    : art(readArtManifest(std::string(TESSAPHON_ART_DIR) + "/manifest.txt")), hosted(answers())
{
    g_dialogs.clear();
    dolvect::setLoader(&kRecordingLibrary);
    setOptionMenuPresenter(presentMenu, this);
    EXPECT_TRUE(hosted.created());
    // The page must be set before the editor opens, since the root panel is built for the page it
    // finds.
    instrument().setEditorPage(page);
    EXPECT_TRUE(hosted.open());
    drawAll();
}

PanelFixture::~PanelFixture()
{
    // Closing comes first, while the presenter and the loader are still in place. The presenter
    // holds a pointer to this fixture, so it must not stay installed afterwards.
    hosted.close();
    setOptionMenuPresenter(nullptr, nullptr);
    dolvect::setLoader(nullptr);
}

Tessaphonpanel& PanelFixture::root()
{
    return *dynamic_cast<Tessaphonpanel*>(editor().getRootPanel());
}

void PanelFixture::reopen()
{
    hosted.close();
    hosted.open();
    drawAll();
}

HostLog PanelFixture::hostLog() const
{
    HostLog log;
    const std::vector<HostCall>& calls = hosted.host.calls();
    // Clearing the log only moves logStart to the end of the host's calls, so reading begins there
    // and nothing is erased.
    for (std::size_t i = logStart; i < calls.size(); ++i)
    {
        const HostCall& call = calls[i];
        if (call.opcode == audioMasterAutomate)
            log.automated.emplace_back(call.index, call.opt);
        else if (call.opcode == audioMasterBeginEdit)
            log.begins.push_back(call.index);
        else if (call.opcode == audioMasterEndEdit)
            log.ends.push_back(call.index);
    }
    return log;
}

const std::vector<DialogCall>& PanelFixture::dialogs() const
{
    return g_dialogs;
}

void PanelFixture::idle()
{
    hosted.idle();
}

void PanelFixture::idleAt(CPoint where)
{
    ScriptedPointer resting({{0, where.x, where.y}});
    hostFrame().setPointer(&resting);
    hosted.idle();
    // The pointer object is local, so the frame must let go of it before this returns.
    hostFrame().setPointer(nullptr);
}

void PanelFixture::drawAll()
{
    // Invalidating the root makes the redraw cover the whole tree and not just the widgets that
    // are out of date.
    frame().getRootPanel()->invalidate();
    frame().redraw();
}

CPoint PanelFixture::toWindow(const layout::PanelLayout& panel, int x, int y)
{
    // Panels begin at the window's left edge, so only y is shifted.
    return CPoint(x, y + panel.backgroundTop);
}

CPoint PanelFixture::centre(const layout::PanelLayout& panel, const layout::WidgetRow& row)
{
    return toWindow(panel, row.x + row.width / 2, row.y + row.height / 2);
}

void PanelFixture::press(long buttons, CPoint where, const std::vector<CPoint>& path)
{
    std::vector<ScriptedPointer::State> states = {{buttons, where.x, where.y}};
    for (const CPoint& at : path)
        states.push_back({buttons, at.x, at.y});
    // The release repeats the last position, so it adds no movement. A press at (10, 50) with the
    // path (10, 18) gives held at (10, 50), held at (10, 18), then released at (10, 18).
    states.push_back({0, states.back().x, states.back().y});
    ScriptedPointer pointer(states, 1000);
    hostFrame().setPointer(&pointer);
    CPoint at = where;
    frame().mouse(hostFrame().getContext(), at, buttons);
    hostFrame().setPointer(nullptr);
}

long PanelFixture::presentMenu(void* user, COptionMenu& menu, CDrawContext*)
{
    auto* fixture = static_cast<PanelFixture*>(user);
    ++fixture->menuCount;
    long answer = fixture->menuAnswer;
    // A text answer takes precedence over an index. If no entry matches, the answer is -1, which
    // cancels; if several match, the last one wins.
    if (!fixture->menuEntry.empty())
    {
        answer = -1;
        for (long i = 0; i < menu.getNbEntries(); ++i)
            if (fixture->menuEntry == menu.getEntry(i))
                answer = i;
    }
    // Both answers are reset, so each serves one menu and a further menu without a new answer is
    // cancelled.
    fixture->menuAnswer = -1;
    fixture->menuEntry.clear();
    return answer;
}

uint32_t PanelFixture::pixel(CPoint where)
{
    const CColor c = hostFrame().getContext()->getPixel(where.x, where.y);
    // Alpha is dropped and the top byte stays 0: green 128 alone gives 0x008000.
    return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | uint32_t(c.blue);
}

uint32_t PanelFixture::probeColour(int bitmap, int frame) const
{
    const auto found = art.find(bitmap);
    if (found == art.end() || frame < 0 || frame >= int(found->second.frames.size()))
        return 0xFFFFFFFF;
    return found->second.frames[std::size_t(frame)].probeColour;
}

CPoint PanelFixture::probePoint(int bitmap, CPoint corner) const
{
    const auto found = art.find(bitmap);
    if (found == art.end() || found->second.frames.empty())
        return corner;
    const ManifestFrame& frame = found->second.frames.front();
    return CPoint(corner.x + frame.probeX, corner.y + frame.probeY);
}

std::vector<float> PanelFixture::render(int frames, float input)
{
    const auto count = static_cast<std::size_t>(frames);
    std::vector<float> left(count, 0.0f), right(count, 0.0f), in(count, input);
    hosted.host.processReplacing(left.data(), right.data(), frames, in.data(), in.data());
    // The channels are added, not averaged, so a signal equal in both comes out at twice its
    // level.
    for (std::size_t n = 0; n < left.size(); ++n)
        left[n] += right[n];
    return left;
}
