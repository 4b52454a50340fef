#pragma once

// The preset bar over a real instrument: an install folder with a small preset store, the
// instrument linked into the test behind a scripted host, and an editor of the tests' own that
// opens a headless frame holding the bar, links the two interfaces as an open editor does,
// routes the instrument's parameter and preset notices to them and idles the bar. Bitmaps are
// id-coded, the clock is held still, menus are chosen by script and messages are recorded.
//
// The store: factory bank F (sub-bank Bass: Fat, Thin), user banks U1 (Lead: Solo) and U2
// (Pads: Warm, Soft, Wide), then the "All" bank. Every preset plays oscillator 1 alone with a
// cutoff of its own; Wide plays it an octave higher.

#include "AEffGUIEditor.h"
#include "BarLayout.h"
#include "FakeClock.h"
#include "ImageTools.h"
#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "MainPanel.h"
#include "OrvexGuiInterface.h"
#include "PresetStoreFixture.h"
#include "ScriptedMenu.h"
#include "ScriptedPointer.h"
#include "TessaphonBar.h"
#include "TessaphonInterface.h"
#include "interface/EditorFactory.h"

#include <string>
#include <vector>

// The root panel as the registry sees it: the page it shows and the switches asked of it.
class RecordingMainPanel : public MainPanel
{
public:
    int getPage() const override { return page; }
    void switchPage(int p) override
    {
        switches.push_back(p);
        page = p;
    }
    int page = 0;
    std::vector<int> switches;
};

// The editor's interface with the store's requests recorded.
class RecordingInterface : public TessaphonInterface
{
public:
    using TessaphonInterface::TessaphonInterface;
    int runStoreCommand(const StoreRequest& request) override
    {
        requests.push_back(request);
        return carryOut ? TessaphonInterface::runStoreCommand(request) : -1;
    }
    std::vector<StoreRequest> requests;
    bool carryOut = true; // false: the requests are only recorded
};

class BarEditor : public AEffGUIEditor, public ParameterListener, public ITessaphonEdit
{
public:
    explicit BarEditor(const EditorContext& context);
    ~BarEditor() override;

    bool open(void* window) override;
    void close() override;
    void idle() override;
    void setParameter(int32_t id, float value) override;
    void keyOn(int) override {}
    void keyOff(int) override {}
    void presetSelectionChanged() override;

    TessaphonBar* bar() const { return presetBar; }
    RecordingInterface& interface() { return iface; }
    OrvexGuiInterface& registry() { return gui; }
    RecordingMainPanel& mainPanel() { return panel; }

    // The factory that makes this editor for instruments created while it is set.
    static AEffEditor* create(const EditorContext& context);

private:
    RecordingInterface iface;
    OrvexGuiInterface gui;
    RecordingMainPanel panel;
    TessaphonBar* presetBar = nullptr;
};

// One message shown: kind, title, text, button, extra.
struct ShownMessage
{
    int kind;
    std::string title;
    std::string text;
    std::string button;
    int extra;
};
std::vector<ShownMessage>& shownMessages();
// What a question (kind 3) is answered: OK (1) or Cancel (2, the start of every fixture).
int& questionAnswer();
int recordMessage(int kind, const char* title, const char* text, const char* button, int extra);

// The store described above, unless a test gives its own.
std::vector<StoreBank> barStore();

class BarFixture
{
public:
    explicit BarFixture(const std::vector<StoreBank>& banks = barStore());
    ~BarFixture();

    Tessaphon& instrument() { return harness.instrument(); }
    BarEditor& editor() { return *barEditor; }
    TessaphonBar& bar() { return *barEditor->bar(); }
    RecordingInterface& interface() { return barEditor->interface(); }
    CFrame& frame() { return *barEditor->getFrame(); }
    InstrumentHarness& host() { return harness; }
    const PresetStoreFixture& presetStore() const { return store; }

    // A left click at a point of the window (press, then release at once).
    void click(long x, long y);
    // A click in the middle of a bar control.
    void clickControl(int tag);
    void idle() { barEditor->idle(); }
    // The current selection as "bank/sub-bank/preset" indexes.
    std::string selection();

    FakeClock clock;
    IdSkin skin;
    ScriptedMenu menus;
    ScriptedPointer pointer;

private:
    InstalledProduct product;
    PresetStoreFixture store;
    EditorFactory previousFactory;
    InstrumentHarness harness;
    BarEditor* barEditor = nullptr;
};
