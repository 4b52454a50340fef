/*
 * Builds the instrument, its editor and the preset bar that a test drives, and takes them down
 * again. The store and the editor factory have to be in place before the harness makes the
 * instrument, and the skin has to be filled before the editor opens. Opening puts the bar in a
 * frame and then starts the notices between the interfaces; closing stops them before the frame
 * goes. Shown messages and the answer to questions are static state shared by all fixtures, which
 * each new fixture resets.
 */
#include "BarFixture.h"

#include "CFrame.h"
#include "TempFolder.h"

namespace
{
constexpr int kWindowWidth = 1016;
constexpr int kWindowHeight = 700;
constexpr int kBarHeight = 27;
constexpr long kBarBackground = 1001;

// Writes the store and sets the factory before the instrument is created; gives the factory
// it replaced.
EditorFactory prepareInstall(const PresetStoreFixture& store, const std::vector<StoreBank>& banks)
{
    store.write(banks);
    writeTextFile(store.storeFolder() + "/controlMidi", "");
    return setEditorFactory(BarEditor::create);
}

std::string presetText(const char* cutOff, const char* range = "0.5")
{
    return std::string("ON_OSC2 0\nCUT_OFF ") + cutOff + "\nRANGE_OSC1 " + range + "\n";
}
} // namespace

std::vector<ShownMessage>& shownMessages()
{
    static std::vector<ShownMessage> messages;
    return messages;
}

int& questionAnswer()
{
    static int answer = 2;
    return answer;
}

int recordMessage(int kind, const char* title, const char* text, const char* button, int extra)
{
    shownMessages().push_back({kind, title, text, button, extra});
    return kind == 3 ? questionAnswer() : 0;
}

std::vector<StoreBank> barStore()
{
    return {
        {"F FACTORY", {{"Bass", {{"Fat", presetText("0.11")}, {"Thin", presetText("0.12")}}}}},
        {"U1", {{"Lead", {{"Solo", presetText("0.21")}}}}},
        {"U2",
         {{"Pads",
           {{"Warm", presetText("0.31")},
            {"Soft", presetText("0.32")},
            {"Wide", presetText("0.33", "0.7")}}}}},
    };
}

BarEditor::BarEditor(const EditorContext& context)
    : AEffGUIEditor(context.effect), iface(context.instrument, context.presets, context.host)
{
    // ERect runs top, left, bottom, right, so the height comes before the width.
    rect = ERect{0, 0, kWindowHeight, kWindowWidth};
    gui.setInstrumentInterface(&iface);
    iface.setGuiInterface(&gui);
    gui.setMainPanel(&panel);
}

BarEditor::~BarEditor()
{
    close();
}

AEffEditor* BarEditor::create(const EditorContext& context)
{
    return new BarEditor(context);
}

bool BarEditor::open(void* window)
{
    AEffGUIEditor::open(window);
    frame = new CFrame(CRect(0, 0, kWindowWidth, kWindowHeight), window, this);
    auto* background = new CBitmap(kBarBackground);
    presetBar =
        new TessaphonBar(CRect(0, 0, kWindowWidth, kBarHeight), frame, background, &iface, &gui);
    // Drops the reference that came with new, leaving the bitmap to whatever the bar holds.
    background->forget();
    presetBar->setMessageFunction(recordMessage);
    iface.setMessageFunction(recordMessage);
    frame->addView(presetBar);
    gui.startNotifying();
    frame->draw();
    return true;
}

void BarEditor::close()
{
    // A closed editor has no frame, so a second close does nothing; the destructor relies on this
    // after the fixture has closed the editor itself.
    if (frame == nullptr)
        return;
    gui.stopNotifying();
    // Cleared before the frame is deleted, as the bar goes with it; idle and
    // presetSelectionChanged test this pointer.
    presetBar = nullptr;
    delete frame;
    frame = nullptr;
    AEffGUIEditor::close();
}

void BarEditor::idle()
{
    if (presetBar != nullptr)
        presetBar->idle();
    AEffGUIEditor::idle();
}

void BarEditor::setParameter(int32_t id, float value)
{
    if (frame != nullptr)
        gui.parameterChanged(id, value);
}

void BarEditor::presetSelectionChanged()
{
    if (presetBar != nullptr)
        presetBar->presetSelectionChanged();
}

// Members are initialised in the order of their declaration, not of this list: product, store,
// previousFactory, harness. Moving harness ahead of previousFactory would make the instrument
// before the factory is set.
BarFixture::BarFixture(const std::vector<StoreBank>& banks)
    : store(product.installDir()), previousFactory(prepareInstall(store, banks))
{
    shownMessages().clear();
    questionAnswer() = 2;
    skin.add(kBarBackground, kWindowWidth, kWindowHeight, 1);
    for (const layout::BarControlRow& row : layout::kBarControls)
        for (int id : {row.bitmap, row.secondBitmap})
            if (id >= 0)
                skin.add(id, 90, 21, 2);
    barEditor = dynamic_cast<BarEditor*>(harness.instrument().getEditor());
    barEditor->open(nullptr);
    frame().setPointer(&pointer);
}

BarFixture::~BarFixture()
{
    // The frame must still exist here, since closing the editor deletes it.
    frame().setPointer(nullptr);
    barEditor->close();
    setEditorFactory(previousFactory);
}

void BarFixture::click(long x, long y)
{
    CPoint where(x, y);
    frame().mouse(frame().getContext(), where, 1);
}

void BarFixture::clickControl(int tag)
{
    // Clicks the midpoint in whole pixels: a control from 10 to 31 is hit at 20. A tag that no row
    // has clicks nothing.
    for (const layout::BarControlRow& row : layout::kBarControls)
        if (row.tag == tag)
            click((row.left + row.right) / 2, (row.top + row.bottom) / 2);
}

std::string BarFixture::selection()
{
    Tessaphon& t = instrument();
    return std::to_string(t.getBankIndex()) + "/" + std::to_string(t.getSubBankIndex()) + "/" +
           std::to_string(t.getPresetIndex());
}
