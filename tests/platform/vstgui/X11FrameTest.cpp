/*
 * Runs frames in real windows on an X server and checks what they show and report. A test opens a
 * parent window, puts a CFrame into it, starts xdotool as a child process to move the pointer and
 * type, and idles the frame meanwhile, since input reaches the views from idle(). Menus differ:
 * their mouse() call blocks until the menu closes, so the tool must be started before that call or
 * from a second thread. The parent window gives back pixels, child count and key focus. The last
 * test drives an editor through the plug-in's dispatcher, as a host would.
 */
#include "AEffGUIEditor.h"
#include "AudioEffectX.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "CTextEdit.h"
#include "ImageTools.h"
#include "ProbeViews.h"
#include "XvfbServer.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A view that fills itself, outlines itself and writes a word: every kind of pixel the frame
// puts to its window.
class SceneView : public CView
{
public:
    SceneView(const CRect& size, CColor colour) : CView(size), colour(colour) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        context->fillRect(size);
        context->setFrameColor(kBlackCColor);
        // The right and bottom come in by one because the fill excludes them: a view from 10 to
        // 110 has its last column at 109, and the outline must stay inside the view.
        context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
        context->setFontColor(kBlackCColor);
        context->setFont(kNormalFontSmall, 12, kBoldFace);
        context->drawString("Learning...", size, false, kCenterText);
    }
    CColor colour;
};

class BitmapView : public CView
{
public:
    BitmapView(const CRect& size, long id) : CView(size), bitmap(id) {}
    void draw(CDrawContext* context) override
    {
        // The offset skips two view heights of the bitmap: a view 30 pixels high shows the bitmap
        // from row 60 on.
        bitmap.drawTransparent(context, size, CPoint(0, 2 * size.height()));
    }
    CBitmap bitmap;
};

// Idles the frame, as a host does every few milliseconds, until the tool has ended, then a
// little longer so that late events are read too.
void idleWhile(CFrame& frame, ChildProcess& tool)
{
    // The deadline keeps a tool that hangs from hanging the test run; the expectations that follow
    // then report what is missing.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // A wait of 0 ms only asks whether the tool has ended. A longer one would hold up idle(), and
    // with it the input the tool is sending.
    while (Clock::now() < deadline && !tool.wait(std::chrono::milliseconds(0)))
    {
        frame.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Ten more rounds of 5 ms, about 50 ms in all, for events still on their way when the tool
    // ended.
    for (int i = 0; i < 10; ++i)
    {
        frame.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Opens the menu at its place in the frame and, once its pop-up is on the screen (or after 5 s
// without one), runs the tool the test gives for the pop-ups seen, which ends the menu's loop.
std::vector<XScreenWindow> whileMenuIsOpen(
    COptionMenu& menu, CFrame& frame, unsigned long parent,
    const std::function<std::vector<std::string>(const std::vector<XScreenWindow>&)>& toolFor)
{
    // Written by the watcher thread and read here only after join(), so it needs no lock.
    std::vector<XScreenWindow> popUps;
    // menu.mouse() below does not return while the menu is open, so the search for the pop-up and
    // the input that closes it must come from another thread, started first.
    std::thread watcher(
        [&]
        {
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (Clock::now() < deadline && popUps.empty())
            {
                // One scan collects every pop-up it finds; the loop then stops, so a pop-up that
                // opens later is not in the list.
                for (const XScreenWindow& w : screenWindows(parent))
                    if (w.popUp)
                        popUps.push_back(w);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The tool runs even when no pop-up was seen. Without its input the menu's loop would
            // have nothing to end it, and the calling thread would stay in menu.mouse().
            startXdotool(toolFor(popUps))->wait(std::chrono::seconds(5));
        });
    CPoint where(menu.getViewSize().left, menu.getViewSize().top);
    menu.mouse(frame.getContext(), where, -1);
    // Joining comes before the return because the thread refers to locals of this function, and
    // destroying a thread that is still joinable ends the program.
    watcher.join();
    return popUps;
}

std::string path(const std::vector<CPoint>& points)
{
    std::ostringstream out;
    for (const CPoint& p : points)
        out << "(" << p.x << ", " << p.y << ") ";
    return out.str();
}
} // namespace

// The fixture passes its own type to the suite template, so it gets an instance of that template
// which no other fixture shares.
class X11Frame : public XvfbSuite<X11Frame>
{
};

namespace
{
// The same views in a headless frame and in a window, placed 25 rows down their parent: the
// window must show exactly the headless image.
void expectWindowShowsTheHeadlessImage()
{
    // The skin must be filled before the views are built, since BitmapView asks for bitmap 2000 in
    // its constructor.
    IdSkin skin;
    skin.add(2000, 40, 30, 4, true);
    const CRect place(0, 25, 200, 145);
    // Each frame takes over the views added to it, so the scene is built anew for each frame and
    // not shared. The coordinates count from the parent's corner: a view with its top at 35 starts
    // at row 35 - 25 = 10 of the frame's image.
    auto build = [&](CFrame& frame)
    {
        frame.setBackgroundColor(CColor{10, 20, 30, 255});
        frame.addView(new SceneView(CRect(10, 35, 110, 75), CColor{224, 208, 160, 255}));
        frame.addView(new BitmapView(CRect(120, 40, 160, 70), 2000));
        frame.addView(new SceneView(CRect(60, 90, 190, 140), CColor{0, 230, 0, 255}));
    };
    CFrame headless(place, nullptr, nullptr);
    build(headless);
    headless.draw();

    XTestWindow parent(240, 180);
    ASSERT_TRUE(parent.valid());
    CFrame windowed(place, parent.handle(), nullptr);
    ASSERT_TRUE(windowed.isWindowed());
    build(windowed);
    windowed.idle(); // the exposure of the new window draws it

    // Read at the frame's place in the parent, so that index y * 200 + x here matches pixel (x, y)
    // of the headless image.
    const std::vector<unsigned int> shown = parent.pixels(0, 25, 200, 120);
    // The size is asserted because the loops below index the vector without a check.
    ASSERT_EQ(shown.size(), 200u * 120u);
    const CDrawContext& image = *headless.getContext();
    for (long y = 0; y < 120; ++y)
        for (long x = 0; x < 200; ++x)
        {
            const CColor p = image.getPixel(x, y);
            // Packs the colour as the window's pixels are read, 0xRRGGBB: {224, 208, 160} becomes
            // 0xE0D0A0. Alpha takes no part in the comparison.
            const unsigned int want = (p.red << 16) | (p.green << 8) | p.blue;
            if (shown[static_cast<size_t>(y * 200 + x)] != want)
            {
                // FAIL() returns from this function, so the first pixel that differs ends the
                // comparison and one image is dumped, not one for each bad pixel.
                FAIL() << "window pixel (" << x << ", " << y << ") is " << std::hex
                       << shown[static_cast<size_t>(y * 200 + x)] << ", headless " << want
                       << "; headless image " << dumpPng(image, "x11-headless");
            }
        }
}
} // namespace

TEST_F(X11Frame, WindowShowsExactlyTheHeadlessImage)
{
    expectWindowShowsTheHeadlessImage();
}

TEST(X11FrameWithoutSharedMemory, WindowShowsExactlyTheHeadlessImage)
{
    // This test starts a server of its own with the shared memory extension switched off, so the
    // frame has to bring its pixels to the window another way. The picture must be the same.
    XvfbServer server({"-extension", "MIT-SHM"});
    if (!server.started())
        GTEST_SKIP() << "no X server for the window tests: " << server.failure();
    expectWindowShowsTheHeadlessImage();
}

TEST_F(X11Frame, PressMoveReleaseIsOneMouseCallFollowingThePointer)
{
    XTestWindow parent(240, 180);
    CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    ASSERT_TRUE(frame.isWindowed());
    auto* view = new DragProbe(CRect(20, 20, 180, 130));
    frame.addView(view);
    frame.idle();

    // The pauses give the drag time to see each position. Without them several moves could be over
    // before the view looks at the pointer again, and the list would lack a point.
    auto tool = startXdotool({"mousemove", "50",  "60",        "sleep", "0.05", "mousedown", "1",
                              "sleep",     "0.2", "mousemove", "80",    "90",   "sleep",     "0.2",
                              "mousemove", "120", "100",       "sleep", "0.2",  "mouseup",   "1"});
    idleWhile(frame, *tool);

    EXPECT_EQ(view->presses, 1);
    EXPECT_EQ(view->pressButtons, 1);
    EXPECT_EQ(view->pressAt, CPoint(50, 60));
    // The press position comes first, then each new position once, although the pointer rests at
    // each for 0.2 s.
    const std::vector<CPoint> expected{{50, 60}, {80, 90}, {120, 100}};
    EXPECT_EQ(view->locations, expected) << path(view->locations);
}

TEST_F(X11Frame, MiddlePressEndsAtOnce)
{
    XTestWindow parent(240, 180);
    CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    auto* view = new DragProbe(CRect(0, 0, 200, 150));
    frame.addView(view);
    frame.idle();

    // The button stays down for 0.4 s after the press, long enough for a call that does not wait
    // for the release to return while it is still held.
    auto tool = startXdotool({"mousemove", "70", "40", "sleep", "0.05", "mousedown", "2", "sleep",
                              "0.4", "mouseup", "2"});
    idleWhile(frame, *tool);

    EXPECT_EQ(view->presses, 1);
    EXPECT_EQ(view->pressButtons, 2);
    // Bit 2 is the middle button. It must still be set when the call ends, which shows that the
    // view did not follow the drag to its release.
    EXPECT_EQ(view->buttonsAtEnd & 2, 2) << "the call returned before the release";
    EXPECT_TRUE(view->locations.empty()) << path(view->locations);
}

namespace
{
class KeyEditor : public AEffGUIEditor
{
public:
    explicit KeyEditor(void* parent) : AEffGUIEditor(nullptr)
    {
        // The editor makes the frame itself and passes itself along, so that keys read by the
        // frame come back to onKeyDown(). Its destructor deletes the frame.
        frame = new CFrame(CRect(0, 0, 200, 150), parent, this);
    }
    ~KeyEditor() override { delete frame; }
    bool onKeyDown(VstKeyCode& key) override
    {
        // Noted before the decision below, so keys left to the host are in the list too.
        downs.push_back(key);
        // True means the key is used. Keys without a character are used in every case; with unused
        // set to "x", 'a' is used and 'x' is refused.
        return key.character == 0 || unused.find(char(key.character)) == std::string::npos;
    }
    std::vector<VstKeyCode> downs;
    std::string unused; // the characters it leaves to the host
};
} // namespace

TEST_F(X11Frame, WheelAndKeysReachTheirCalls)
{
    XTestWindow parent(240, 180);
    KeyEditor editor(parent.handle());
    CFrame& frame = *editor.getFrame();
    auto* view = new DragProbe(CRect(0, 0, 200, 150));
    frame.addView(view);
    editor.idle();

    // Buttons 4 and 5 are the wheel in X, up and down. Two clicks up and one down add to 1 + 1 - 1
    // = 1, and none of them may count as a press.
    auto tool = startXdotool({"mousemove", "100", "70", "sleep", "0.05", "click", "4", "click", "4",
                              "click", "5", "key", "a", "key", "Return"});
    idleWhile(frame, *tool);

    EXPECT_EQ(view->presses, 0);
    EXPECT_EQ(view->wheel, 1.0f);
    // Two keys give two entries: the releases do not arrive as further key downs.
    ASSERT_EQ(editor.downs.size(), 2u);
    EXPECT_EQ(editor.downs[0].character, 'a');
    EXPECT_EQ(editor.downs[0].virt, 0);
    EXPECT_EQ(editor.downs[1].virt, VKEY_RETURN);
}

namespace
{
// A drag that notes how many keys the editor had heard when it ended.
class KeyCountingDrag : public DragProbe
{
public:
    KeyCountingDrag(const CRect& size, const KeyEditor& editor) : DragProbe(size), editor(editor) {}
    void mouse(CDrawContext* context, CPoint& where, long buttons) override
    {
        // The base class runs the whole drag before it returns, so the count taken afterwards
        // includes any key handed out during it.
        DragProbe::mouse(context, where, buttons);
        // The right click comes as a second press, after the key has been delivered. Counting
        // again then would overwrite the 0 of the first drag with 1.
        if (presses == 1)
            keysWhenDone = editor.downs.size();
    }
    const KeyEditor& editor;
    // Starts at a value the test does not expect, so a drag that never took place cannot pass for
    // one that heard no keys.
    size_t keysWhenDone = 99;
};
} // namespace

TEST_F(X11Frame, OtherInputWaitsUntilTheDragEnds)
{
    XTestWindow parent(240, 180);
    KeyEditor editor(parent.handle());
    auto* view = new KeyCountingDrag(CRect(0, 0, 200, 150), editor);
    editor.getFrame()->addView(view);
    editor.idle();

    // The key and the right click are sent while the left button is down. Both must be kept and
    // dispatched after the drag, neither lost nor handled inside it.
    auto tool = startXdotool({"mousemove", "30",    "30",      "sleep",     "0.05", "mousedown",
                              "1",         "sleep", "0.1",     "key",       "b",    "click",
                              "3",         "sleep", "0.1",     "mousemove", "60",   "40",
                              "sleep",     "0.1",   "mouseup", "1"});
    idleWhile(*editor.getFrame(), *tool);

    EXPECT_EQ(view->keysWhenDone, 0u) << "a key was dispatched inside the drag";
    ASSERT_EQ(editor.downs.size(), 1u);
    EXPECT_EQ(editor.downs[0].character, 'b');
    // The right click ended the drag and arrives afterwards as a press of its own.
    EXPECT_EQ(view->presses, 2);
    EXPECT_EQ(view->pressButtons, 4);
}

namespace
{
struct ChoiceListener : CControlListener
{
    void valueChanged(CDrawContext*, CControl* control) override
    {
        values.push_back(control->getValue());
    }
    std::vector<float> values;
};
} // namespace

TEST_F(X11Frame, OptionMenuChoosesTheEntryClickedAndPaintsItselfAway)
{
    XTestWindow parent(240, 180);
    CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    const CColor background = {0, 230, 0, 255};
    frame.addView(new SceneView(CRect(0, 0, 200, 150), background));
    ChoiceListener listener;
    // The rectangle is empty: it gives only the point at which the menu opens.
    auto* menu = new COptionMenu(CRect(10, 10, 10, 10), &listener, 0);
    char name[8];
    for (int i = 0; i < 30; ++i)
    {
        std::snprintf(name, sizeof name, "%d", i);
        menu->addEntry(name);
    }
    menu->setNbItemsPerColumn(8); // four columns of 8 rows: 130 pixels high, inside the frame
    frame.addView(menu);
    frame.idle();

    // Entry 3 of the first column (rows of 16 pixels below a one-pixel border), then a click
    // outside the menu.
    for (const auto& [x, y, expected] : {std::tuple{"15", "67", 3.0f}, {"195", "145", -1.0f}})
    {
        SCOPED_TRACE(expected);
        // Started before the menu opens, because mouse() below blocks. The first pause leaves the
        // menu time to appear.
        auto tool = startXdotool({"sleep", "0.1", "mousemove", x, y, "sleep", "0.1", "click", "1"});
        CPoint where(10, 10);
        menu->mouse(frame.getContext(), where, -1);
        tool->wait(std::chrono::seconds(5));
        ASSERT_FALSE(listener.values.empty());
        EXPECT_EQ(listener.values.back(), expected);
        // This point lay under the open menu. No idle has run since, so the green of the
        // background, {0, 230, 0} or 0x00E600, must have been put back by the menu itself.
        EXPECT_EQ(parent.pixels(20, 20, 1, 1), std::vector<unsigned int>{0x00E600u});
        frame.idle(); // the click ended inside the menu's loop: nothing is left to dispatch
    }
    EXPECT_EQ(listener.values.size(), 2u);
}

TEST_F(X11Frame, SubMenuOpensBesideItsEntryAndItsChoiceReachesItsListener)
{
    XTestWindow parent(240, 180);
    CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    const CColor background = {0, 230, 0, 255};
    frame.addView(new SceneView(CRect(0, 0, 200, 150), background));
    ChoiceListener topHeard, subHeard;
    auto* menu = new COptionMenu(CRect(10, 10, 10, 10), &topHeard, 120);
    auto* sub = new COptionMenu(CRect(0, 0, 0, 0), &subHeard, 122);
    sub->addEntry("A rather long preset name");
    sub->addEntry("Another long preset name");
    menu->addEntry(sub, "B");
    menu->addEntry("-");
    menu->addEntry("C");
    frame.addView(menu);
    frame.idle();

    // On the sub-menu's entry (row 0), along the row into the sub-menu, down to its second
    // entry, click.
    auto tool = startXdotool({"sleep", "0.1", "mousemove", "15", "19", "sleep", "0.1", "mousemove",
                              "120", "19", "sleep", "0.1", "mousemove", "120", "35", "sleep", "0.1",
                              "click", "1"});
    CPoint where(10, 10);
    menu->mouse(frame.getContext(), where, -1);
    tool->wait(std::chrono::seconds(5));
    // The choice belongs to the sub-menu: its listener hears index 1, and the listener of the menu
    // above must hear nothing, not even -1.
    EXPECT_TRUE(topHeard.values.empty());
    EXPECT_EQ(subHeard.values, std::vector<float>{1.0f});
    EXPECT_EQ(parent.pixels(150, 20, 1, 1), std::vector<unsigned int>{0x00E600u});
}

// A menu near the frame's bottom pops up as a window of its own at its place on the screen (the
// frame 27 rows down its parent), in columns of 24 entries that reach past the frame; Escape
// closes it, and its listener hears -1.
TEST_F(X11Frame, MenuPopsUpAsItsOwnWindowBeyondTheFrameAndEscapeCancels)
{
    XTestWindow parent(240, 180);
    CFrame frame(CRect(0, 27, 200, 177), parent.handle(), nullptr);
    ChoiceListener listener;
    auto* menu = new COptionMenu(CRect(20, 40, 20, 40), &listener, 0);
    for (int i = 0; i < 30; ++i)
        menu->addEntry(std::to_string(i).c_str());
    menu->setNbItemsPerColumn(24);
    frame.addView(menu);
    frame.idle();

    // The pop-ups seen do not matter to this tool, as Escape needs no position.
    const std::vector<XScreenWindow> seen =
        whileMenuIsOpen(*menu, frame, parent.id(),
                        [](const std::vector<XScreenWindow>&) {
                            return std::vector<std::string>{"key", "Escape"};
                        });
    ASSERT_EQ(seen.size(), 1u);
    // The menu's place already counts from the parent's corner, so the frame's offset of 27 must
    // not be added a second time: y stays 40.
    EXPECT_EQ(seen[0].x, 20);
    EXPECT_EQ(seen[0].y, 40);
    EXPECT_EQ(seen[0].height, 24 * 16 + 2) << "24 rows of 16 pixels and a border";
    EXPECT_EQ(listener.values, std::vector<float>{-1.0f});
    EXPECT_TRUE(screenWindows(parent.id()).empty()) << "the pop-up is gone";
}

// A menu longer than the screen (640 x 480 here) is laid out in as many columns as it needs to
// stay on it, and its last entry can be chosen.
TEST_F(X11Frame, AMenuLongerThanTheScreenOpensColumnsThatStayOnIt)
{
    XTestWindow parent(240, 180);
    CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    ChoiceListener listener;
    auto* menu = new COptionMenu(CRect(20, 40, 20, 40), &listener, 0);
    // Names from 10 to 49 all have two digits, which keeps the columns equally wide for the click
    // worked out below.
    for (int i = 0; i < 40; ++i) // 40 rows of 16 pixels would be 642 high
        menu->addEntry(std::to_string(i + 10).c_str());
    frame.addView(menu);
    frame.idle();

    const std::vector<XScreenWindow> seen = whileMenuIsOpen(
        *menu, frame, parent.id(),
        [](const std::vector<XScreenWindow>& shown)
        {
            // The last entry: row 10 of the second of two equal columns (29 rows fit).
            const XScreenWindow w = shown.empty() ? XScreenWindow{} : shown[0];
            // The middle of the second of two columns is three quarters of the width inside the
            // border: for a width of 102 it is 3 * 100 / 4 = 75, halfway between 50 and 100.
            const int x = w.x + 1 + 3 * (w.width - 2) / 4;
            // Row 10 starts 160 pixels below the border, and 8 more reach its middle. The first
            // column holds entries 0 to 28, so row 10 of the second is 29 + 10 = 39.
            const int y = w.y + 1 + 10 * 16 + 8;
            return std::vector<std::string>{
                "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "1"};
        });
    ASSERT_EQ(seen.size(), 1u);
    // 29 rows take 466 pixels and fit in 480, while 30 would take 482. Opened at y = 40 the menu
    // would end at 506, so it must also move up to pass the next two checks.
    EXPECT_EQ(seen[0].height, 29 * 16 + 2);
    EXPECT_GE(seen[0].y, 0);
    EXPECT_LE(seen[0].y + seen[0].height, 480);
    EXPECT_EQ(listener.values, std::vector<float>{39.0f});
}

// A click focuses a field, typed keys read in idle edit it, Return ends the edit and tells the
// listener; a click elsewhere ends the next edit the same way.
TEST_F(X11Frame, AKeyTheEditorDoesNotUseGoesOnToTheHostsWindow)
{
    XTestWindow parent(240, 180);
    // The parent holds the key focus as a host's window would, so that it can hear the keys handed
    // on to it.
    parent.takeKeyFocus();
    KeyEditor editor(parent.handle());
    editor.unused = "x";
    editor.getFrame()->addView(new DragProbe(CRect(0, 0, 200, 150)));
    editor.idle();

    // The pointer over the editor's window, where the server sends the keys first.
    auto tool = startXdotool(
        {"mousemove", "100", "70", "sleep", "0.05", "key", "a", "key", "x", "key", "Return"});
    idleWhile(*editor.getFrame(), *tool);

    // All three keys are offered to the editor first, including the one it refuses.
    ASSERT_EQ(editor.downs.size(), 3u);
    // A positive entry is a press and a negative one a release. Both halves of the refused key go
    // on to the parent, and nothing of the keys the editor used.
    EXPECT_EQ(parent.keysHeard(), (std::vector<long>{XK_x, -XK_x}));
}

TEST_F(X11Frame, TextFieldTakesTypedKeysUntilReturnOrAClickElsewhere)
{
    XTestWindow parent(240, 180);
    parent.takeKeyFocus();
    CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    frame.addView(new SceneView(CRect(0, 0, 200, 150), CColor{0, 230, 0, 255}));
    struct Heard : CControlListener
    {
        void valueChanged(CDrawContext*, CControl* control) override
        {
            // The cast holds because the text field is the only control given this listener.
            texts.push_back(static_cast<CTextEdit*>(control)->getText());
        }
        std::vector<std::string> texts;
    } heard;
    auto* field = new CTextEdit(CRect(10, 10, 110, 30), &heard, 7, "old");
    frame.addView(field);
    frame.idle();

    // The order matters: the second case goes on with the text the first one left, so typing "d"
    // after "ab c" gives "ab cd". In the first, three BackSpaces remove "old". The pause after
    // each click lets the field take the focus before keys are typed.
    const struct
    {
        std::vector<std::string> script;
        const char* expected;
    } cases[] = {
        {{"mousemove", "50", "20", "click", "1", "sleep", "0.2", "key", "BackSpace", "BackSpace",
          "BackSpace", "a", "b", "space", "c", "sleep", "0.1", "key", "Return"},
         "ab c"},
        {{"mousemove", "50", "20", "click", "1", "sleep", "0.2", "key", "d", "sleep", "0.1",
          "mousemove", "150", "120", "click", "1"},
         "ab cd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        heard.texts.clear();
        auto tool = startXdotool(c.script);
        idleWhile(frame, *tool);
        // Exactly one report for each edit, whether Return or the click outside ended it.
        EXPECT_EQ(heard.texts, std::vector<std::string>{c.expected});
        EXPECT_FALSE(field->isEditing());
        // The keyboard is back with the window that had it before the edit.
        EXPECT_EQ(parent.keyFocus(), parent.id());
        EXPECT_TRUE(parent.keysHeard().empty()) << "a key of the edit reached the host";
    }
}

TEST_F(X11Frame, ClosingLeavesTheParentWithoutChildren)
{
    XTestWindow parent(240, 180);
    auto* frame = new CFrame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
    EXPECT_EQ(parent.childCount(), 1);
    delete frame;
    EXPECT_EQ(parent.childCount(), 0);
}

TEST_F(X11Frame, HundredOpenAndCloseCyclesLeaveNoConnection)
{
    XTestWindow parent(240, 180);
    // Counted after the parent window is open, so that what the parent itself uses is in both
    // counts.
    const int descriptors = openDescriptorCount();
    for (int i = 0; i < 100; ++i)
    {
        // The frame is local to the loop body, so it closes at the end of each cycle. A single
        // descriptor lost per cycle would show up as 100 at the end.
        CFrame frame(CRect(0, 0, 200, 150), parent.handle(), nullptr);
        ASSERT_TRUE(frame.isWindowed());
        frame.addView(new SceneView(CRect(0, 0, 100, 50), kWhiteCColor));
        frame.idle();
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(parent.childCount(), 0);
}

TEST_F(X11Frame, UnknownParentGivesAHeadlessFrame)
{
    const int descriptors = openDescriptorCount();
    {
        // The window's number travels inside the pointer and is not an address to read from. When
        // it names no window, the frame falls back to drawing into its image alone.
        CFrame frame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(0x3fffff1UL), nullptr);
        EXPECT_FALSE(frame.isWindowed());
        frame.addView(new SceneView(CRect(0, 0, 50, 50), kWhiteCColor));
        frame.idle();
        EXPECT_EQ(frame.getContext()->getPixel(1, 1), kWhiteCColor);
    }
    // Checked after the inner block, when the frame is gone: the failed attempt to open a window
    // must not leave a connection behind.
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

namespace
{
// A global, because the host callback is a plain function and has nowhere else to keep what it
// hears.
std::vector<std::pair<VstInt32, VstInt32>> gHostCalls; // opcode, index

VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    gHostCalls.emplace_back(opcode, index);
    return 0;
}

// A view that takes keys and, on a press, tells the host of a gesture on parameter 7.
class GestureView : public CView
{
public:
    using CView::CView;
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{200, 10, 10, 255});
        context->fillRect(size);
    }
    void mouse(CDrawContext*, CPoint&, long) override
    {
        // The way to the host leads through the frame to its editor, so this view works only in a
        // frame that was given one.
        getFrame()->getEditor()->beginEdit(7);
        getFrame()->getEditor()->endEdit(7);
    }
    bool onKeyDown(VstKeyCode& key) override
    {
        keys.push_back(key.character);
        return true;
    }
    std::vector<VstInt32> keys;
};

class FrameEditor : public AEffGUIEditor
{
public:
    explicit FrameEditor(AudioEffect* effect) : AEffGUIEditor(effect)
    {
        // The order is top, left, bottom, right: 150 high and 200 wide, the size of the frame made
        // in open().
        rect = ERect{0, 0, 150, 200};
    }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 200, 150), parent, this);
        view = new GestureView(CRect(0, 0, 200, 150));
        frame->addView(view);
        return true;
    }
    void close() override
    {
        // Deleting the frame destroys the view in it, so both pointers are cleared; the frame is
        // made again by the next open().
        delete frame;
        frame = nullptr;
        view = nullptr;
        AEffGUIEditor::close();
    }
    GestureView* view = nullptr;
};

class FramePlugin : public AudioEffectX
{
public:
    // One program and eight parameters, so the gesture on parameter 7 concerns the last of them.
    FramePlugin() : AudioEffectX(recordingHost, 1, 8) { setEditor(new FrameEditor(this)); }
    void processReplacing(float**, float**, VstInt32) override {}
};
} // namespace

TEST_F(X11Frame, EditorOpcodesOpenDriveAndCloseTheWindow)
{
    XTestWindow parent(240, 180);
    FramePlugin plugin;
    auto* editor = static_cast<FrameEditor*>(plugin.getEditor());
    AEffect* effect = plugin.getAeffect();
    auto dispatch = [&](VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    { return effect->dispatcher(effect, opcode, index, value, ptr, opt); };
    // Drops what the host heard while the plug-in was built. From here on the list must hold the
    // gesture alone, so opening, idling, keys and knob mode may not call the host.
    gHostCalls.clear();

    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect, 0), 1);
    EXPECT_EQ(rect->right, 200);
    EXPECT_EQ(rect->bottom, 150);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parent.handle(), 0), 1);
    EXPECT_EQ(parent.childCount(), 1);
    dispatch(effEditIdle, 0, 0, nullptr, 0);
    // The idle before this drew the view: {200, 10, 10} reads back as 0xC80A0A.
    EXPECT_EQ(parent.pixels(100, 100, 1, 1), std::vector<unsigned int>{0xC80A0Au});

    // The character travels in the index argument; the 1 that comes back is the view's own answer
    // that it used the key.
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', 0, nullptr, 0), 1);
    EXPECT_EQ(editor->view->keys, std::vector<VstInt32>{'q'});
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2, nullptr, 0), 1);
    EXPECT_EQ(AEffGUIEditor::getKnobMode(), 2);
    // The knob mode is shared by all editors in the process, so it is set back for the tests that
    // follow.
    dispatch(effSetEditKnobMode, 0, 0, nullptr, 0);

    auto tool = startXdotool({"mousemove", "50", "50", "sleep", "0.05", "click", "1"});
    idleWhile(*editor->getFrame(), *tool);
    const std::vector<std::pair<VstInt32, VstInt32>> gesture{{audioMasterBeginEdit, 7},
                                                             {audioMasterEndEdit, 7}};
    EXPECT_EQ(gHostCalls, gesture);

    // After this the editor's frame and view pointers are null, so they must not be used below.
    dispatch(effEditClose, 0, 0, nullptr, 0);
    EXPECT_EQ(parent.childCount(), 0);
}
