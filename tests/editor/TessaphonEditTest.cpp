// The editor as a host meets it, with the instrument linked in and hosted by the offline host:
// the rectangle and placement under each host, opening and closing (and the host under which
// the views outlive a close), where parameter changes and highlights go, the preset tree's
// reload from the idle, the knob mode by host, the shared style tables across two editors, the
// support library's message, and which edits the host hears of.

#include "BFrame.h"
#include "BKnob.h"
#include "BParameterReceptor.h"
#include "BTessaphonKeyboard.h"
#include "BarLayout.h"
#include "BitmapCache.h"
#include "DolvectDialog.h"
#include "EditorParts.h"
#include "FakeClock.h"
#include "HelperLibrary.h"
#include "HostedEditor.h"
#include "InstalledProduct.h"
#include "MessageBoxRecorder.h"
#include "MissingSupportLibrary.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "ScriptedPointer.h"
#include "StyleTables.h"
#include "TessaphonBar.h"
#include "TessaphonInterface.h"
#include "TessaphonKeyboardPanel.h"
#include "Tessaphonpanel.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
HostAnswers hostNamed(const std::string& vendor, const std::string& product = "offline host")
{
    HostAnswers answers;
    answers.vendor = vendor;
    answers.product = product;
    return answers;
}

CRect sizeOf(const CView* view)
{
    return view->getViewSize();
}

// What the registry tells the widgets of one parameter.
class SpyReceptor : public BParameterReceptor
{
public:
    void parameterChanged(int id, float value) override { changes.emplace_back(id, value); }
    void setHighlight(float state) override { highlights.push_back(state); }

    std::vector<std::pair<int, float>> changes;
    std::vector<float> highlights;
};

class SpyModifListener : public OrvexPresetModifListener
{
public:
    void presetModified() override { ++modified; }
    void presetUnmodified() override {}
    int modified = 0;
};

// Pixel (x, y) of a bitmap of the cache.
CColor bitmapPixel(CFrame* frame, int id, long x, long y)
{
    CBitmap* bitmap = getBitmap(id);
    COffscreenContext image(frame, bitmap->getWidth(), bitmap->getHeight());
    bitmap->draw(&image, CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()));
    return image.getPixel(x, y);
}

// Whether a window point lies on a widget of the page's control panel or of the keyboard
// panel, where the widget rather than the page's background shows.
bool onAWidget(long x, long y, int page)
{
    const layout::PanelLayout* panels[] = {page == 0 ? &layout::kClosedControlPanel
                                                     : &layout::kOpenControlPanel,
                                           &layout::kKeyboardPanelLayout};
    for (const layout::PanelLayout* panel : panels)
        for (int i = 0; i < panel->count; ++i)
        {
            const layout::WidgetRow& row = panel->rows[i];
            const long top = row.y + panel->backgroundTop;
            if (x >= row.x && x < row.x + row.width && y >= top && y < top + row.height)
                return true;
        }
    return false;
}

int callsOf(const OfflineHost& host, VstInt32 opcode, std::vector<VstInt32>* indexes = nullptr)
{
    int count = 0;
    for (const HostCall& call : host.calls())
    {
        if (call.opcode != opcode)
            continue;
        ++count;
        if (indexes != nullptr)
            indexes->push_back(call.index);
    }
    return count;
}
} // namespace

TEST(TessaphonEdit, TheRectangleAndThePlacementFollowTheHost)
{
    const struct
    {
        const char* vendor;
        int bottom;
        int top; // of the frame and the bar; the toolkit frame starts 27 below
    } rows[] = {
        {"Tessaphon test host", 700, 40},
        {"Image-Line", 725, 25},
        {"Image-Line x", 700, 40}, // the whole text names the host, not its start
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.vendor);
        HostedEditor hosted(hostNamed(row.vendor));
        ASSERT_TRUE(hosted.created());
        const ERect rect = hosted.rect();
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.bottom, row.bottom);
        EXPECT_EQ(rect.right, 1016);

        hosted.instrument().setEditorOrigin(12, 40);
        ASSERT_TRUE(hosted.open());
        TessaphonEdit& editor = hosted.editor();
        ASSERT_NE(editor.getFrame(), nullptr);
        EXPECT_FALSE(editor.getFrame()->isWindowed());
        EXPECT_EQ(sizeOf(editor.getFrame()), CRect(12, row.top, 1028, row.top + 700));
        EXPECT_EQ(sizeOf(editor.getBar()), CRect(12, row.top, 1028, row.top + 27));
        EXPECT_EQ(sizeOf(editor.getToolkitFrame()), CRect(12, row.top + 27, 1028, row.top + 700));
        EXPECT_EQ(editor.getRootPanel()->getRect(), CRect(0, 0, 1016, 673));
        hosted.close();
    }
}

TEST(TessaphonEdit, TheWindowShowsTheBarOverThePageBackground)
{
    FakeClock clock;
    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    ASSERT_TRUE(hosted.open());
    CFrame* frame = hosted.editor().getFrame();
    frame->draw();
    CDrawContext* window = frame->getContext();
    // The two page backgrounds differ somewhere below the bar; the closed page shows.
    int differing = 0;
    for (long y = 30; y < 700; y += 37)
    {
        for (long x = 3; x < 1016; x += 101)
        {
            if (onAWidget(x, y, 0))
                continue;
            const CColor shown = window->getPixel(x, y);
            EXPECT_EQ(shown, bitmapPixel(frame, 1000, x, y)) << x << ", " << y;
            differing += shown != bitmapPixel(frame, 1001, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0);
    // Between the bar's controls its background shows.
    auto underControl = [](long x, long y)
    {
        for (const layout::BarControlRow& row : layout::kBarControls)
            if (x >= row.left && x < row.right && y >= row.top && y < row.bottom)
                return true;
        return false;
    };
    int between = 0;
    for (long x = 3; x < 1016; x += 7)
        for (long y : {0L, 13L, 26L})
            if (!underControl(x, y))
            {
                EXPECT_EQ(window->getPixel(x, y), bitmapPixel(frame, 1001, x, y)) << x << ", " << y;
                ++between;
            }
    EXPECT_GT(between, 100);

    // The other page, at the registry's switch, once the fold is over.
    hosted.editor().getGuiInterface()->setPage(1);
    EXPECT_EQ(hosted.instrument().getEditorPage(), 1);
    hosted.idle();
    clock.advance(1000);
    hosted.idle();
    frame->draw();
    ASSERT_FALSE(onAWidget(500, 300, 1));
    EXPECT_EQ(window->getPixel(500, 300), bitmapPixel(frame, 1001, 500, 300));
    hosted.close();
}

TEST(TessaphonEdit, OpeningAgainBuildsAnewAndACloseWithoutAnOpenChangesNothing)
{
    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    TessaphonEdit& editor = hosted.editor();
    hosted.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_EQ(editor.getGuiInterface(), nullptr);
    EXPECT_EQ(OrvexGuiInterface::liveCount(), 0);
    EXPECT_EQ(hosted.rect().bottom, 700);

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        ASSERT_TRUE(hosted.open());
        ASSERT_NE(editor.getToolkitFrame(), nullptr);
        EXPECT_EQ(editor.getToolkitFrame()->getRootPanel(), editor.getRootPanel());
        EXPECT_EQ(editor.getGuiInterface()->getInstrumentInterface(),
                  editor.getInstrumentInterface());
        EXPECT_EQ(editor.getInstrumentInterface()->getGuiInterface(), editor.getGuiInterface());
        EXPECT_EQ(OrvexGuiInterface::liveCount(), 1);
        (void)knobStyle(0);
        hosted.idle();
        hosted.close();
        EXPECT_EQ(editor.getFrame(), nullptr);
        EXPECT_EQ(editor.getToolkitFrame(), nullptr);
        EXPECT_EQ(editor.getBar(), nullptr);
        EXPECT_EQ(editor.getInstrumentInterface(), nullptr);
        EXPECT_EQ(OrvexGuiInterface::liveCount(), 0);
        EXPECT_FALSE(stylesBuilt());
    }
}

TEST(TessaphonEdit, UnderTheHostThatKeepsTheViewsTheNextOpenMovesThemIntoItsNewFrame)
{
    HostedEditor hosted(hostNamed("DigitalPerformer"));
    ASSERT_TRUE(hosted.created());
    TessaphonEdit& editor = hosted.editor();
    ASSERT_TRUE(hosted.open());
    BFrame* toolkitFrame = editor.getToolkitFrame();
    EditorBar* bar = editor.getBar();
    OrvexGuiInterface* gui = editor.getGuiInterface();
    hosted.close();
    hosted.idle(); // the kept views rest
    EXPECT_EQ(editor.getToolkitFrame(), toolkitFrame);
    EXPECT_EQ(editor.getGuiInterface(), gui);
    EXPECT_FALSE(editor.getFrame()->isChild(toolkitFrame));

    // Still reached while closed: the kept widgets show the changes of the meantime.
    SpyReceptor spy;
    gui->registerReceptor(26, &spy);
    hosted.host.setParameter(26, 0.25f);
    EXPECT_EQ(spy.changes, (std::vector<std::pair<int, float>>{{26, 0.25f}}));

    ASSERT_TRUE(hosted.open());
    CFrame* reopened = editor.getFrame();
    EXPECT_EQ(editor.getToolkitFrame(), toolkitFrame);
    EXPECT_EQ(editor.getBar(), bar);
    EXPECT_TRUE(reopened->isChild(toolkitFrame));
    EXPECT_TRUE(reopened->isChild(bar));
    EXPECT_EQ(toolkitFrame->getHostFrame(), reopened);
    EXPECT_EQ(bar->getFrame(), reopened);
    EXPECT_TRUE(editor.getRootPanel()->isLive());
    reopened->draw();
    hosted.idle();
    gui->unregisterReceptor(26, &spy);
    hosted.close();
}

TEST(TessaphonEdit, ParameterChangesReachTheirReceptorsAndHighlightsTheirs)
{
    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    // Dropped while closed.
    hosted.host.setParameter(13, 0.5f);
    ASSERT_TRUE(hosted.open());
    OrvexGuiInterface* gui = hosted.editor().getGuiInterface();
    SpyModifListener bar;
    gui->setPresetModifListener(&bar);
    SpyReceptor bend;
    SpyReceptor wheel;
    gui->registerReceptor(12, &bend);
    gui->registerReceptor(13, &wheel);

    hosted.host.setParameter(12, 0.3f);
    EXPECT_EQ(bend.changes, (std::vector<std::pair<int, float>>{{12, 0.3f}}));
    EXPECT_EQ(bar.modified, 0) << "the pitch bend leaves the preset as it was";
    hosted.host.setParameter(13, 0.7f);
    EXPECT_EQ(wheel.changes, (std::vector<std::pair<int, float>>{{13, 0.7f}}));
    EXPECT_EQ(bar.modified, 1);

    hosted.host.setParameter(100012, 1.0f);
    EXPECT_EQ(bend.highlights, std::vector<float>{1.0f});
    EXPECT_TRUE(wheel.highlights.empty());
    EXPECT_EQ(bend.changes.size(), 1u) << "a highlight is not a change";
    EXPECT_EQ(bar.modified, 1);

    gui->unregisterReceptor(12, &bend);
    gui->unregisterReceptor(13, &wheel);
    hosted.close();
}

TEST(TessaphonEdit, NotesAndSelectionNoticesReachTheOpenEditorOnly)
{
    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    hosted.instrument().playNote(60, 100, -1); // closed: dropped
    ASSERT_TRUE(hosted.open());
    auto* panel = dynamic_cast<Tessaphonpanel*>(hosted.editor().getRootPanel());
    ASSERT_NE(panel, nullptr);
    const BTessaphonKeyboard* keys = panel->getKeyboardPanel()->getKeyboard();
    EXPECT_FALSE(keys->isKeyDown(60));
    hosted.instrument().playNote(64, 100, -1);
    EXPECT_TRUE(keys->isKeyDown(64));
    hosted.instrument().playNote(64, 0, -1);
    EXPECT_FALSE(keys->isKeyDown(64));
    auto* bar = dynamic_cast<TessaphonBar*>(hosted.editor().getBar());
    ASSERT_NE(bar, nullptr);
    hosted.editor().presetSelectionChanged();
    EXPECT_TRUE(bar->isRebuildPending());
    hosted.close();
}

TEST(TessaphonEdit, TheIdleAsksForTheReloadAtTheSecondIdleAndThenEveryFortySecond)
{
    InstalledProduct product;
    MessageBoxRecorder boxes;
    PresetStoreFixture store(product.installDir());
    store.write({{"Analog FACTORY", {{"Bass", {"Fat"}}}}, {"Mine", {{"Lead", {"Solo"}}}}});
    writeTextFile(store.storeFolder() + "/controlMidi", "");

    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    // Another process on the same store.
    PresetTree other(&product.settings());
    ASSERT_EQ(other.getInstanceNumber(), 2);
    const std::string marker = product.installDir() + "/modified1";

    std::vector<std::string> log;
    RecordingListener listener("r", log);
    ASSERT_TRUE(hosted.open());
    hosted.editor().getInstrumentInterface()->addTreeListener(&listener);
    writeTextFile(marker, "");
    hosted.idle();
    EXPECT_TRUE(log.empty()) << "not at the first idle";
    hosted.idle();
    EXPECT_EQ(log, (std::vector<std::string>{"rB", "rS", "rP"}));

    log.clear();
    writeTextFile(marker, "");
    int idles = 2;
    while (log.empty() && idles < 100)
    {
        hosted.idle();
        ++idles;
    }
    EXPECT_EQ(idles, 44);
    hosted.editor().getInstrumentInterface()->removeTreeListener(&listener);
    hosted.close();
}

TEST(TessaphonEdit, KnobsDragLinearlyUnderListedHostsAndOtherwiseAsTheHostSet)
{
    const struct
    {
        const char* vendor;
        const char* product;
        int hostMode; // effSetEditKnobMode
        int mode;
    } rows[] = {
        {"FXpansion Audio", "Bar", 1, 2},
        {"Image-Line", "Bar", 0, 2},
        {"ProTools", "Bar", 1, 2},
        {"DigitalPerformer", "Bar", 1, 2},
        {"BrisvaneAudioUnit", "Bar", 0, 2},
        {"Foo", "Logic Pro", 1, 2},
        {"Foo", "Bar", 1, 1},
        {"Foo", "Bar", 0, 0},
        {"Foo", "", 1, 2}, // no product string counts as Logic
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.vendor) + " / " + row.product);
        HostedEditor hosted(hostNamed(row.vendor, row.product));
        ASSERT_TRUE(hosted.created());
        hosted.host.dispatch(effSetEditKnobMode, 0, row.hostMode);
        ASSERT_TRUE(hosted.open());
        EXPECT_EQ(hosted.editor().getInstrumentInterface()->getKnobMode(), row.mode);
        hosted.close();
    }
}

TEST(TessaphonEdit, TwoEditorsShareTheStyleTablesUntilTheLastCloses)
{
    HostedEditor first;
    HostedEditor second;
    ASSERT_TRUE(first.created() && second.created());
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    KnobStyle* shared = knobStyle(0);
    first.close();
    EXPECT_TRUE(stylesBuilt());
    EXPECT_EQ(knobStyle(0), shared);
    second.close();
    EXPECT_FALSE(stylesBuilt());
    ASSERT_TRUE(first.open());
    EXPECT_NE(knobStyle(0), nullptr);
    EXPECT_TRUE(stylesBuilt());
    first.close();
}

namespace
{
struct DialogCall
{
    int kind;
    std::string title, text, button;
    int extra;
};
std::vector<DialogCall> gDialogs;

int recordDialog(int kind, const char* title, const char* text, const char* button, int extra)
{
    gDialogs.push_back({kind, title, text, button, extra});
    return 7;
}

int gModule = 0;
void* loadAny(void*, const char*)
{
    return &gModule;
}
void* findRecorder(void*, void*, const char* name)
{
    return std::string(name) == "ShowDialog" ? reinterpret_cast<void*>(&recordDialog) : nullptr;
}
void* findNothing(void*, void*, const char*)
{
    return nullptr;
}
void releaseNothing(void*, void*) {}

class LoaderScope
{
public:
    explicit LoaderScope(const dolvect::Loader& loader) { dolvect::setLoader(&loader); }
    ~LoaderScope() { dolvect::setLoader(nullptr); }
};
} // namespace

TEST(ShowDolvectDialog, TheExportHearsTheFiveArgumentsAndAMissingOneGivesMinusOne)
{
    gDialogs.clear();
    {
        MissingSupportLibrary missing;
        EXPECT_EQ(showDolvectDialog(1, "Unable to rename", "x", "OK", 0), -1);
    }
    {
        LoaderScope scope({loadAny, findNothing, releaseNothing, nullptr});
        EXPECT_EQ(showDolvectDialog(1, "Unable to rename", "x", "OK", 0), -1);
    }
    EXPECT_TRUE(gDialogs.empty());
    {
        LoaderScope scope({loadAny, findRecorder, releaseNothing, nullptr});
        EXPECT_EQ(showDolvectDialog(2, "tessaphon", "Version 1.6", "OK", 3), 7);
    }
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0].kind, 2);
    EXPECT_EQ(gDialogs[0].title, "tessaphon");
    EXPECT_EQ(gDialogs[0].text, "Version 1.6");
    EXPECT_EQ(gDialogs[0].button, "OK");
    EXPECT_EQ(gDialogs[0].extra, 3);

    const ScopedEnvironment noDisplay("DISPLAY", std::nullopt); // the message goes to stderr
    // The real library beside the program shows the message and answers 0.
    EXPECT_EQ(
        showDolvectDialog(1, "Unable to rename", "You cannot rename factory presets", "OK", 0), 0);
}

TEST(TessaphonEdit, OnlyTheHostsParametersBracketTheirEditsForTheHost)
{
    const struct
    {
        int style;
        int id;
        int alternate;
        int brackets; // begin and end edits the host hears
    } rows[] = {
        {8, 126, 21, 0}, // a waveform, an internal parameter
        {16, 26, -1, 1}, // CUT_OFF
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        HostedEditor hosted;
        ASSERT_TRUE(hosted.created());
        ASSERT_TRUE(hosted.open());
        TessaphonEdit& editor = hosted.editor();
        // Gone before the registry it joined.
        auto knob = std::make_unique<BKnob>(knobStyle(row.style), editor.getInstrumentInterface(),
                                            row.id, row.alternate);
        knob->setPosition(100, 100);
        editor.getRootPanel()->addChild(knob.get());

        // A press on the knob, a drag up and the release (window coordinates).
        ScriptedPointer pointer({{1, 110, 137}, {1, 110, 120}, {1, 110, 100}, {0, 110, 100}});
        editor.getFrame()->setPointer(&pointer);
        CPoint where(110, 137);
        editor.getToolkitFrame()->mouse(editor.getFrame()->getContext(), where, 1);
        editor.getFrame()->setPointer(nullptr);
        editor.getRootPanel()->removeChild(knob.get());
        knob.reset();

        std::vector<VstInt32> begun;
        std::vector<VstInt32> ended;
        EXPECT_EQ(callsOf(hosted.host, audioMasterBeginEdit, &begun), row.brackets);
        EXPECT_EQ(callsOf(hosted.host, audioMasterEndEdit, &ended), row.brackets);
        for (VstInt32 index : begun)
            EXPECT_EQ(index, row.id);
        for (VstInt32 index : ended)
            EXPECT_EQ(index, row.id);
        hosted.close();
    }
}
