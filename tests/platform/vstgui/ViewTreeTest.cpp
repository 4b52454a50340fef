/*
 * Checks how views are owned, drawn and given input inside a frame that has no window: the frames
 * get a null parent, so drawing lands in an image whose pixels the tests read back. A
 * ScriptedPointer takes the place of the mouse: a test hands it to the frame, and the views'
 * polling loops read its steps. Pointers and menu presenters are locals, so the tests unhook them
 * before they go out of scope.
 */
#include "AEffGUIEditor.h"
#include "CFrame.h"
#include "COptionMenu.h"
#include "ImageTools.h"
#include "ProbeViews.h"
#include "ScriptedPointer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// A view that fills itself with a colour and counts its destruction.
class ColourView : public CView
{
public:
    ColourView(const CRect& size, CColor colour, int* destroyed = nullptr)
        : CView(size), colour(colour), destroyed(destroyed)
    {
    }
    ~ColourView() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        context->fillRect(size);
        ++draws;
    }
    CColor colour;
    int* destroyed;
    int draws = 0;
};

constexpr CColor kRed = {255, 0, 0, 255};
constexpr CColor kBlue = {0, 0, 255, 255};
} // namespace

TEST(ViewTree, ViewsAreDestroyedExactlyOnceOnEveryRoad)
{
    // Each row is one way for a view to lose its last reference. All must end with a count of 1: 0
    // would be a leak, 2 a double destruction.
    struct Case
    {
        const char* name;
        bool removeFirst;
        bool withForget;
    };
    for (const Case& test : {Case{"removed with forget", true, true},
                             Case{"removed without forget, then forgotten", true, false},
                             Case{"left in the container", false, false}})
    {
        SCOPED_TRACE(test.name);
        int destroyed = 0;
        auto* container = new CViewContainer(CRect(0, 0, 50, 50), nullptr);
        auto* view = new ColourView(CRect(0, 0, 10, 10), kRed, &destroyed);
        ASSERT_TRUE(container->addView(view));
        EXPECT_FALSE(container->addView(view)); // already a child
        if (test.removeFirst)
        {
            // With forget, the removal itself destroys the view; without it, the reference passes
            // to the test, which must give it up itself.
            EXPECT_TRUE(container->removeView(view, test.withForget));
            EXPECT_FALSE(container->removeView(view, test.withForget));
            EXPECT_EQ(destroyed, test.withForget ? 1 : 0);
            if (!test.withForget)
                view->forget();
        }
        container->forget();
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(ViewTree, NestedViewsDrawAndTakePressesInTheirContainersCoordinates)
{
    // A frame placed 25 rows down its window, a container inside it, a view inside that.
    CFrame frame(CRect(0, 25, 100, 125), nullptr, nullptr);
    auto* bar = new CViewContainer(CRect(20, 35, 80, 65), &frame);
    bar->setBackgroundColor(kBlue);
    auto* view = new DragProbe(CRect(10, 5, 20, 15));
    bar->addView(view);
    frame.addView(bar);
    frame.draw();

    const CDrawContext& image = *frame.getContext();
    // The image starts at the frame's corner, so frame row 35 is image row 35 - 25 = 10. Right and
    // bottom edges are exclusive: the bar's last column is 79 and its last row 65 - 25 - 1 = 39.
    EXPECT_EQ(image.getPixel(20, 10), kBlue); // the bar's corner at frame (20, 35)
    EXPECT_EQ(image.getPixel(19, 10), kBlackCColor);
    EXPECT_EQ(image.getPixel(79, 39), kBlue);
    EXPECT_EQ(image.getPixel(80, 39), kBlackCColor);

    // Each step is buttons, x, y in frame coordinates. Taking off the bar's corner (20, 35) turns
    // (35, 45) into (15, 10) and (37, 48) into (17, 13). The third step releases the button, which
    // ends the drag without another location.
    ScriptedPointer pointer({{1, 35, 45}, {1, 37, 48}, {0, 37, 48}});
    frame.setPointer(&pointer);
    CPoint where(35, 45); // frame coordinates of a press on the view
    frame.mouse(frame.getContext(), where, 1);
    // The pointer is declared after the frame and so dies first; the frame must not keep its
    // address.
    frame.setPointer(nullptr);
    ASSERT_EQ(view->presses, 1);
    EXPECT_EQ(view->pressAt, CPoint(15, 10)); // in the bar's coordinates
    ASSERT_EQ(view->locations.size(), 2u);
    EXPECT_EQ(view->locations[0], CPoint(15, 10));
    EXPECT_EQ(view->locations[1], CPoint(17, 13));
}

TEST(ViewTree, DirtyViewsWaitForTheIdleAndRedrawIsAtOnce)
{
    CFrame frame(CRect(0, 0, 40, 20), nullptr, nullptr);
    auto* left = new ColourView(CRect(0, 0, 20, 20), kRed);
    auto* right = new ColourView(CRect(20, 0, 40, 20), kRed);
    frame.addView(left);
    frame.addView(right);
    frame.idle(); // added views are dirty: drawn by the first idle
    const CDrawContext& image = *frame.getContext();
    EXPECT_EQ(image.getPixel(5, 5), kRed);
    EXPECT_EQ(image.getPixel(25, 5), kRed);

    left->colour = kBlue;
    right->colour = kBlue;
    // Both colours have changed but only one view is marked, so red on the right shows that the
    // idle skipped that view.
    left->setDirty();
    frame.idle();
    EXPECT_EQ(image.getPixel(5, 5), kBlue);
    EXPECT_EQ(image.getPixel(25, 5), kRed) << "a clean view is not drawn by the idle";
    EXPECT_EQ(right->draws, 1);

    right->redraw();
    EXPECT_EQ(image.getPixel(25, 5), kBlue);
    EXPECT_FALSE(right->isDirty());
}

TEST(ViewTree, EveryCallOfTheFrameCarriesItsOneContext)
{
    CFrame frame(CRect(0, 0, 40, 40), nullptr, nullptr);
    auto* view = new DragProbe(CRect(0, 0, 40, 40));
    frame.addView(view);
    ScriptedPointer pointer({{0, 5, 5}});
    frame.setPointer(&pointer);
    CDrawContext* context = frame.getContext();
    for (int i = 0; i < 3; ++i)
    {
        CPoint where(5, 5);
        frame.draw();
        // The caller passes null here, yet the view must be given the frame's own context.
        frame.mouse(nullptr, where, 1);
        frame.onWheel(nullptr, where, 1.0f);
    }
    frame.setPointer(nullptr);
    ASSERT_EQ(view->contexts.size(), 6u);
    for (CDrawContext* c : view->contexts)
        EXPECT_EQ(c, context);
    EXPECT_EQ(view->wheel, 3.0f);
}

TEST(ViewTree, ScriptedPointerEndsALoopThatNeverWaits)
{
    CFrame frame(CRect(0, 0, 10, 10), nullptr, nullptr);
    ScriptedPointer pointer({{1, 0, 0}}, 100);
    frame.setPointer(&pointer);
    CDrawContext* context = frame.getContext();
    // The single step keeps the button down, so the loop ends only when the pointer gives up after
    // its limit of 100 polls. The macro expects the failure reported then, and fails the test if
    // there is none.
    EXPECT_NONFATAL_FAILURE(
        {
            while (context->getMouseButtons() == 1)
            {
            }
        },
        "polled more than 100 times");
    frame.setPointer(nullptr);
}

namespace
{
// An editor whose idle runs a modal loop of its own.
class NestingEditor : public AEffGUIEditor
{
public:
    NestingEditor() : AEffGUIEditor(nullptr)
    {
        frame = new CFrame(CRect(0, 0, 20, 20), nullptr, this);
    }
    ~NestingEditor() override { delete frame; }
    void idle() override
    {
        ++idles;
        // doIdleStuff() calls idle(), which calls doIdleStuff() again here. That inner call must
        // not enter idle() once more, or the two would recurse without end; hence the expected
        // count of 1.
        doIdleStuff();
        AEffGUIEditor::idle();
    }
    int idles = 0;
};
} // namespace

TEST(ViewTree, DoIdleStuffDrawsDirtyViewsAndRunsOneIdle)
{
    NestingEditor editor;
    ScriptedPointer pointer;
    editor.getFrame()->setPointer(&pointer);
    auto* view = new ColourView(CRect(0, 0, 20, 20), kRed);
    editor.getFrame()->addView(view);
    editor.doIdleStuff();
    EXPECT_EQ(editor.idles, 1);
    EXPECT_EQ(editor.getFrame()->getContext()->getPixel(3, 3), kRed);
    editor.getFrame()->setPointer(nullptr);
}

TEST(ViewTree, KnobModeIsSharedByEveryEditor)
{
    AEffGUIEditor first(nullptr), second(nullptr);
    EXPECT_TRUE(first.setKnobMode(2));
    EXPECT_EQ(AEffGUIEditor::getKnobMode(), 2);
    // This also puts the shared mode back to 0, so that later tests in the process do not inherit
    // mode 2.
    second.setKnobMode(0);
    EXPECT_EQ(AEffGUIEditor::getKnobMode(), 0);
}

namespace
{
struct MenuListener : CControlListener
{
    void valueChanged(CDrawContext*, CControl* control) override
    {
        // -2 marks a missing control and stays apart from -1, the menu's report of no choice.
        values.push_back(control != nullptr ? control->getValue() : -2.0f);
    }
    std::vector<float> values;
};

struct MenuScript
{
    long answer;
    long columns = 0;
    static long present(void* user, COptionMenu& menu, CDrawContext*)
    {
        auto* script = static_cast<MenuScript*>(user);
        // Division rounded up: 120 entries in columns of 24 give (120 + 23) / 24 = 5, and 121
        // would give 6.
        script->columns =
            (menu.getNbEntries() + menu.getNbItemsPerColumn() - 1) / menu.getNbItemsPerColumn();
        return script->answer;
    }
};
} // namespace

TEST(ViewTree, OptionMenuReportsTheChoiceOrMinusOne)
{
    MenuListener listener;
    COptionMenu menu(CRect(0, 0, 0, 0), &listener, 0);
    char name[8];
    for (int i = 0; i < 120; ++i)
    {
        std::snprintf(name, sizeof name, "%d", i);
        menu.addEntry(name, -1);
    }
    menu.setNbItemsPerColumn(24);
    EXPECT_STREQ(menu.getEntry(119), "119");
    EXPECT_EQ(menu.getEntry(120), nullptr);

    // A valid index, a cancelled menu, and one past the last index 119, which must be reported as
    // -1 and not passed on.
    for (long answer : {37L, -1L, 120L})
    {
        SCOPED_TRACE(answer);
        MenuScript script{answer};
        setOptionMenuPresenter(&MenuScript::present, &script);
        CPoint where(0, 0);
        listener.values.clear();
        menu.mouse(nullptr, where, -1);
        // The script is a local of this round, so its address must not stay registered.
        setOptionMenuPresenter(nullptr, nullptr);
        EXPECT_EQ(script.columns, 5);
        ASSERT_EQ(listener.values.size(), 1u);
        EXPECT_EQ(listener.values[0], answer == 37 ? 37.0f : -1.0f);
    }

    // Headless, the menu closes at once without a choice.
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* shown = new COptionMenu(CRect(0, 0, 0, 0), &listener, 0);
    shown->addEntry("one");
    frame.addView(shown);
    listener.values.clear();
    CPoint where(0, 0);
    shown->mouse(frame.getContext(), where, -1);
    EXPECT_EQ(listener.values, std::vector<float>{-1.0f});
}
