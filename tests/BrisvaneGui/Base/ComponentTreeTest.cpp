/*
 * Tests the tree of panels and components: positions, the one pop-up the root shows, the routing
 * of pointer events, idling, and redrawing only what changed. Probes record the calls that reach
 * them as strings and counters, so a test can compare their exact order and number. An added child
 * starts out of date and a first draw can leave flags behind, so the drawing tests draw until the
 * tree has settled, reset the counters, and only then make the change they measure.
 */
#include "Surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Events = std::vector<std::string>;

TEST(ComponentTree, ContainsExcludesTheRightAndBottomEdges)
{
    ProbeComponent probe("p", 10, 20, 30, 40);
    struct Case
    {
        int x, y;
        bool inside;
    };
    // The box covers x 10 to 39 and y 20 to 59; 10 + 30 = 40 and 20 + 40 = 60 are the first values
    // outside.
    for (const Case& test : {Case{10, 20, true}, Case{39, 59, true}, Case{40, 20, false},
                             Case{10, 60, false}, Case{9, 20, false}, Case{10, 19, false}})
        EXPECT_EQ(probe.contains(test.x, test.y), test.inside) << test.x << ", " << test.y;
}

TEST(ComponentTree, AbsolutePositionsAddUpToTheRootAndTheWindowAddsTheFrame)
{
    Surface surface;
    BPanel inner(nullptr, nullptr);
    inner.setBounds(100, 50, 300, 200);
    ProbeComponent probe("p", 5, 6, 10, 10);
    surface.root->addChild(&inner);
    inner.addChild(&probe);

    struct Case
    {
        BComponent* component;
        bool inWindow;
        int x, y;
    };
    // The probe lies at x = 100 + 5 = 105 and y = 50 + 6 = 56 in the root. In the window the
    // frame's top of 27 is added, giving y = 83; its left is 0, so x stays the same.
    for (const Case& test : {Case{surface.root, false, 0, 0}, Case{surface.root, true, 0, 27},
                             Case{&inner, false, 100, 50}, Case{&inner, true, 100, 77},
                             Case{&probe, false, 105, 56}, Case{&probe, true, 105, 83}})
    {
        EXPECT_EQ(test.component->getAbsoluteX(test.inWindow), test.x);
        EXPECT_EQ(test.component->getAbsoluteY(test.inWindow), test.y);
    }
    EXPECT_EQ(probe.getFrame(), surface.frame);
    // The frame is found through the parents, so a component without one has none.
    ProbeComponent loose("loose", 0, 0, 1, 1);
    EXPECT_EQ(loose.getFrame(), nullptr);
}

TEST(ComponentTree, PopupRulesLetHintsGiveWayAndRefuseAHintOverAWindow)
{
    enum Kind
    {
        none,
        hint,
        window
    };
    // With same, the window already shown asks again.
    enum Asking
    {
        same,
        aHint,
        aWindow
    };
    struct Case
    {
        Kind shown;
        Asking asking;
        bool answer;
        bool askerShown; // else the first window stays shown
    };
    // The one refusal is a hint asking while a window is shown. Any other newcomer takes the place
    // of what is there, and the pop-up already shown gets true without a change.
    for (const Case& test : {Case{none, aHint, true, true}, Case{none, aWindow, true, true},
                             Case{hint, same, true, false}, Case{hint, aHint, true, true},
                             Case{hint, aWindow, true, true}, Case{window, same, true, false},
                             Case{window, aHint, false, false}, Case{window, aWindow, true, true}})
    {
        SCOPED_TRACE(std::to_string(test.shown) + " shown, asking " + std::to_string(test.asking));
        Surface surface;
        // The second argument makes the probe a hint. When nothing is shown at the start, first
        // plays no part.
        ProbeWindow first("first", test.shown == hint);
        ProbeWindow other("other", test.asking == aHint);
        if (test.shown != none)
        {
            ASSERT_TRUE(surface.root->openPopup(&first));
        }
        ProbeWindow& asker = test.asking == same ? first : other;

        EXPECT_EQ(surface.root->openPopup(&asker), test.answer);
        BWindow* expected = test.askerShown ? &asker : &first;
        EXPECT_EQ(surface.root->getPopup(), expected);
        EXPECT_EQ(expected->getParent(), surface.root);
        // The conditional operator binds more loosely than ||, so both comparisons together choose
        // between 1 and 0.
        EXPECT_EQ(first.opened, test.shown != none || &asker == &first ? 1 : 0)
            << "a window shown already is not opened again";
        // The first pop-up hears one closing when another replaces it, and none when it asks again
        // or the newcomer is refused.
        EXPECT_EQ(first.closed, test.shown != none && test.askerShown && &asker != &first ? 1 : 0);
        EXPECT_EQ(other.closed, 0);
    }
}

TEST(ComponentTree, PopupsAreMovedInsideTheFrameKeepingThirtyPixelsAtTheBottom)
{
    struct Case
    {
        int x, y;
        bool throughInnerPanel; // a panel at (100, 200) asks
        int shownX, shownY;
    };
    // The asking panel's offset is added before the limits apply: (10, 10) through the inner panel
    // becomes (110, 210) and stays, while (900, 450) becomes (1000, 650) and is pulled back to
    // (824, 640).
    for (const Case& test : {Case{900, 660, false, 824, 640}, Case{-5, 10, false, 0, 27},
                             Case{300, 300, false, 300, 300}, Case{10, 10, true, 110, 210},
                             Case{900, 450, true, 824, 640}})
    {
        SCOPED_TRACE(std::to_string(test.x) + ", " + std::to_string(test.y));
        Surface surface;
        BPanel inner(nullptr, nullptr);
        inner.setBounds(100, 200, 400, 300);
        surface.root->addChild(&inner);
        ProbeWindow popup("popup", true);
        // Set before opening, and counted from the panel that asks. Opening rewrites it in the
        // root's coordinates.
        popup.setPosition(test.x, test.y);
        BPanel& asker = test.throughInnerPanel ? inner : *surface.root;
        ASSERT_TRUE(asker.openPopup(&popup));
        EXPECT_EQ(popup.getX(), test.shownX);
        EXPECT_EQ(popup.getY(), test.shownY);
        EXPECT_EQ(inner.getPopup(), &popup) << "asked for through the parent";
    }
}

TEST(ComponentTree, APressOutsideAWindowClosesItAndReachesTheChildButAHintStays)
{
    for (bool hint : {false, true})
    {
        SCOPED_TRACE(hint ? "hint" : "window");
        Surface surface;
        ProbeComponent below("below", 100, 100, 50, 50);
        surface.root->addChild(&below);
        ProbeWindow popup("popup", hint);
        popup.setPosition(400, 400);
        ASSERT_TRUE(surface.root->openPopup(&popup));

        // (110, 120) is (10, 20) on the probe below, whose corner is (100, 100), and lies outside
        // the pop-up at (400, 400).
        EXPECT_TRUE(surface.root->mouseDown(110, 120, 1));
        EXPECT_EQ(below.events, (Events{"below gain", "below down 10 20 1"}));
        EXPECT_EQ(surface.root->getPopup(), hint ? &popup : nullptr);
        EXPECT_EQ(popup.closed, hint ? 0 : 1);

        // Inside the window the press goes to it and nothing below it.
        if (hint)
        {
            below.events.clear();
            EXPECT_TRUE(surface.root->mouseDown(410, 405, 1));
            EXPECT_EQ(popup.fill.events, (Events{"popup gain", "popup down 10 5 1"}));
            // The probe still had the focus from the first press and loses it to the pop-up. It
            // hears nothing of the press itself.
            EXPECT_EQ(below.events, (Events{"below lose"}));
        }
    }
}

TEST(ComponentTree, PointerEventsTryTheTopmostChildFirstAndFollowTheFocusChild)
{
    Surface surface;
    Events log;
    ProbeComponent lower("lower", 0, 0, 100, 100);
    ProbeComponent upper("upper", 50, 50, 100, 100);
    // Both write to one list, because the order between the two is what the test checks.
    lower.sharedLog = upper.sharedLog = &log;
    surface.root->addChild(&lower);
    surface.root->addChild(&upper);

    // Refused by the upper child, taken by the lower; drags and the release go to the taker.
    upper.takesPresses = false;
    // The point lies in both probes and is (10, 20) on the upper one, which starts at (50, 50). A
    // child gains the focus before it is asked to take the press. After the refusal the lower
    // child gains it first and the upper loses it next.
    EXPECT_TRUE(surface.root->mouseDown(60, 70, 1));
    EXPECT_TRUE(surface.root->mouseDragged(80, 90));
    // (300, 300) lies outside both probes: the release follows the focus child, not the pointer.
    EXPECT_TRUE(surface.root->mouseUp(300, 300));
    EXPECT_EQ(log, (Events{"upper gain", "upper down 10 20 1", "lower gain", "upper lose",
                           "lower down 60 70 1", "lower drag 80 90", "lower up 300 300"}));

    // Nothing takes it: no focus child remains.
    log.clear();
    lower.takesPresses = false;
    // No child lies under this point, so none is asked. The lower probe only loses the focus it
    // held since the last press.
    EXPECT_FALSE(surface.root->mouseDown(500, 500, 1));
    EXPECT_EQ(surface.root->getFocusChild(), nullptr);
    EXPECT_FALSE(surface.root->mouseUp(500, 500));
    EXPECT_EQ(log, (Events{"lower lose"}));

    // Hover: the accepting child, which hears it left when another accepts or none does.
    log.clear();
    EXPECT_TRUE(surface.root->mouseMoved(10, 10));
    EXPECT_TRUE(surface.root->mouseMoved(120, 120));
    EXPECT_FALSE(surface.root->mouseMoved(600, 600));
    // The new child hears the move before the old one hears that it was left, since the old one is
    // told only after another has accepted. (120, 120) is (70, 70) on the upper probe.
    EXPECT_EQ(log, (Events{"lower move 10 10", "upper move 70 70", "lower left", "upper left"}));
    EXPECT_EQ(surface.root->getHoverChild(), nullptr);
}

TEST(ComponentTree, AnIdleHandlerThatAddsAChildEndsThatPass)
{
    Surface surface;
    ProbeComponent first("first", 0, 0, 10, 10);
    ProbeComponent second("second", 20, 0, 10, 10);
    ProbeComponent added("added", 40, 0, 10, 10);
    surface.root->addChild(&first);
    surface.root->addChild(&second);
    first.onIdle = [&]
    {
        // Adds the child once only, so the second pass leaves the list alone and reaches all three
        // children.
        if (added.getParent() == nullptr)
            surface.root->addChild(&added);
    };

    surface.root->idle();
    EXPECT_EQ(first.idles, 1);
    // The list changed while the root was walking it, so the second child has to wait for the next
    // pass.
    EXPECT_EQ(second.idles, 0);
    surface.root->idle();
    EXPECT_EQ(first.idles, 2);
    EXPECT_EQ(second.idles, 1);
    EXPECT_EQ(added.idles, 1);
}

namespace
{
// Draws the root into a buffer of its own, as the frame does, and answers what was painted.
CRect redraw(BPanel& root, COffscreenContext& buffer, CRect painted = noArea())
{
    // painted is this function's own copy, which the call widens. The caller's rectangle stays as
    // it was.
    root.redrawIfNeeded(&buffer, 0, 0, painted);
    return painted;
}

// Redraws until the tree is up to date: a sibling drawn in full because a repainted area
// touched it keeps its own flag, so it is drawn once more by a later pass.
void settle(BPanel& root, COffscreenContext& buffer)
{
    // The limit of ten passes makes a tree that never settles fail at the check below instead of
    // looping for ever.
    for (int pass = 0; pass < 10 && !root.isUpToDate(); ++pass)
        redraw(root, buffer);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(root.isUpToDate());
}
} // namespace

TEST(IncrementalDraw, NothingOutOfDateDrawsNothingAndReportsTheIncomingArea)
{
    GreyPanel root(0, 0, 200, 100);
    ProbeComponent a("a", 0, 0, 10, 10);
    ProbeComponent b("b", 10, 0, 10, 10);
    root.addChild(&a);
    root.addChild(&b);
    COffscreenContext buffer(nullptr, 200, 100);
    settle(root, buffer);
    // Settling has drawn everything at least once, so the counters go back to zero before the
    // measured redraws.
    a.reset();
    b.reset();
    root.backgrounds = 0;

    // An area painted earlier by the caller comes back unchanged, whether it is empty or a
    // rectangle that meets neither child.
    for (const CRect& incoming : {noArea(), CRect(100, 50, 120, 60)})
    {
        EXPECT_EQ(redraw(root, buffer, incoming), incoming);
        EXPECT_EQ(a.draws + b.draws + root.backgrounds, 0);
    }
}

TEST(IncrementalDraw, OneInvalidatedChildDrawsItselfAndTheLaterSiblingsItsAreaTouches)
{
    GreyPanel root(0, 0, 200, 100);
    // before lies earlier in the list; touching shares an edge with the changed child, chained
    // shares one with touching only; apart touches neither.
    ProbeComponent before("before", 30, 0, 10, 10);
    ProbeComponent changed("changed", 0, 0, 10, 10);
    ProbeComponent touching("touching", 10, 10, 10, 10);
    ProbeComponent chained("chained", 20, 20, 10, 10);
    ProbeComponent apart("apart", 100, 50, 10, 10);
    std::vector<ProbeComponent*> all = {&before, &changed, &touching, &chained, &apart};
    for (ProbeComponent* probe : all)
        root.addChild(probe);
    COffscreenContext buffer(nullptr, 200, 100);
    settle(root, buffer);
    for (ProbeComponent* probe : all)
        probe->reset();

    changed.invalidate();
    EXPECT_FALSE(root.isUpToDate());
    // The area starts as (0, 0, 10, 10), grows to (0, 0, 20, 20) with touching and then reaches
    // chained, giving (0, 0, 30, 30). The probe called before meets the final area at x = 30, but
    // the walk had passed it before the area grew.
    EXPECT_EQ(redraw(root, buffer), CRect(0, 0, 30, 30));
    for (ProbeComponent* probe : all)
        EXPECT_EQ(probe->draws, probe == &before || probe == &apart ? 0 : 1) << probe->name;
    // One pass is enough here, because the siblings drawn along were not out of date themselves.
    EXPECT_TRUE(root.isUpToDate());
}

TEST(IncrementalDraw, AClosedPopupsPixelsAreRepaintedAtTheNextDraw)
{
    Surface surface;
    ProbeComponent elsewhere("elsewhere", 0, 0, 50, 50, kGreen);
    surface.root->addChild(&elsewhere);
    ProbeWindow popup("popup", true);
    popup.setPosition(300, 200);
    ASSERT_TRUE(surface.root->openPopup(&popup));
    surface.draw(); // the root in full
    surface.draw(); // its children, out of date since they were added
    EXPECT_EQ(surface.pixel(310, 210), kBlue);
    EXPECT_EQ(surface.pixel(10, 10), kGreen);

    // Shown and unchanged, the surface needs no redraw.
    EXPECT_TRUE(surface.root->isUpToDate());

    // With null, the pop-up that is shown is closed, whichever it is.
    surface.root->closePopup(nullptr);
    EXPECT_TRUE(surface.frame->isDirty());
    EXPECT_FALSE(surface.root->isUpToDate());
    elsewhere.reset();
    surface.draw();
    EXPECT_EQ(surface.pixel(310, 210), kGrey);
    // Offset (191, 29) from the pop-up's corner, so the far end of its area is checked as well as
    // the near one.
    EXPECT_EQ(surface.pixel(491, 229), kGrey);
    // The probe lies away from the closed pop-up, so repainting that area must not draw it.
    EXPECT_EQ(elsewhere.draws, 0);
    // The draw has used up the pending area. Left in place, it would be repainted again at each
    // later draw.
    EXPECT_EQ(surface.root->getPendingDirty(), noArea());

    // Shown again, the same window is drawn again.
    ASSERT_TRUE(surface.root->openPopup(&popup));
    // The window itself has not changed since it was last drawn, so opening it has to mark the
    // tree.
    EXPECT_FALSE(surface.root->isUpToDate());
    surface.draw();
    EXPECT_EQ(surface.pixel(310, 210), kBlue);
}

TEST(IncrementalDraw, RemovedChildrenLeaveTheirAreaToBeRepainted)
{
    Surface surface;
    ProbeComponent first("first", 0, 0, 20, 20);
    ProbeComponent second("second", 100, 100, 20, 20);
    surface.root->addChild(&first);
    surface.root->addChild(&second);
    surface.draw();
    surface.draw();
    EXPECT_EQ(surface.pixel(5, 5), kRed);
    surface.root->removeChild(&first);
    surface.root->removeChild(&second);
    surface.root->removeChild(&second); // not in the list: nothing changes
    EXPECT_EQ(second.getParent(), nullptr);
    // The pending area is one rectangle around both removed children, (0, 0, 20, 20) and (100,
    // 100, 120, 120), and not a list of two.
    EXPECT_EQ(surface.root->getPendingDirty(), CRect(0, 0, 120, 120));
    surface.draw();
    EXPECT_EQ(surface.pixel(5, 5), kGrey);
    EXPECT_EQ(surface.pixel(110, 110), kGrey);
}
