#include "PanelFixture.h"

#include "BitmapCache.h"
#include "COptionMenu.h"
#include "DefaultInstall.h"
#include "EmbeddedArt.h"
#include "HelperLibrary.h"
#include "ScriptedPointer.h"
#include "Tessaphon.h"
#include "Tessaphonpanel.h"
#include "interface/ITessaphonEdit.h"
#include "interface/ParameterListener.h"
#include "platform/vst/AEffEditor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The host callback has no user pointer: one fixture at a time.
HostLog g_host;
std::vector<DialogCall> g_dialogs;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        g_host.automated.emplace_back(index, opt);
        return 0;
    case audioMasterBeginEdit:
        g_host.begins.push_back(index);
        return 1;
    case audioMasterEndEdit:
        g_host.ends.push_back(index);
        return 1;
    case audioMasterVersion:
        return 2400;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "Panel test host");
        return 1;
    default:
        // No product string: knobs drag in a straight line, as under every host the instrument
        // recognises.
        return 0;
    }
}

// The support library with a recording "ShowDialog".
int recordDialog(int kind, const char* title, const char* text, const char* button, int extra)
{
    g_dialogs.push_back({kind, title, text, button, extra});
    return 0;
}

void* loadLibrary(void*, const char*)
{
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

// The instrument's editor as the fixture's: changes and highlights to the registry, notes to
// the root panel.
class PanelEditor : public AEffEditor, public ITessaphonEdit, public ParameterListener
{
public:
    PanelEditor(AudioEffect* effect, PanelFixture& fixture) : AEffEditor(effect), owner(fixture) {}

    void setParameter(int32_t id, float value) override
    {
        if (!live)
            return;
        if (id >= 100000)
            owner.registry().highlightParameter(id - 100000, value);
        else
            owner.registry().parameterChanged(id, value);
    }
    void keyOn(int note) override
    {
        if (live)
            owner.root().keyOn(note);
    }
    void keyOff(int note) override
    {
        if (live)
            owner.root().keyOff(note);
    }
    void presetSelectionChanged() override {}

    bool live = false;

private:
    PanelFixture& owner;
};

PanelFixture::PanelFixture(int page) : host(CRect(0, 0, 1016, 700), nullptr, nullptr)
{
    installEmbeddedArt();
    art = readArtManifest(std::string(TESSAPHON_ART_DIR) + "/manifest.txt");
    useDefaultInstallUnlessSet();
    g_host.clear();
    g_dialogs.clear();
    dolvect::setLoader(&kRecordingLibrary);
    setOptionMenuPresenter(presentMenu, this);
    tessaphon.reset(static_cast<Tessaphon*>(createEffectInstance(hostCallback)));
    editor = new PanelEditor(tessaphon.get(), *this);
    delete tessaphon->getEditor();
    tessaphon->setEditor(editor);
    tessaphon->setEditorPage(page);
    tessaphonInterface =
        std::make_unique<TessaphonInterface>(tessaphon.get(), tessaphon.get(), tessaphon.get());
    gui.setInstrumentInterface(tessaphonInterface.get());
    tessaphonInterface->setGuiInterface(&gui);
    build();
}

PanelFixture::~PanelFixture()
{
    tearDown();
    tessaphon.reset();
    setOptionMenuPresenter(nullptr, nullptr);
    dolvect::setLoader(nullptr);
}

PanelFixture::CacheUser::CacheUser()
{
    acquireBitmapCache();
}

PanelFixture::CacheUser::~CacheUser()
{
    releaseBitmapCache();
}

void PanelFixture::build()
{
    toolkitFrame = new BFrame(CRect(0, 27, 1016, 700), nullptr, 0, CPoint(0, 0), &host);
    host.addView(toolkitFrame);
    rootPanel = new Tessaphonpanel(toolkitFrame, tessaphonInterface.get(), &gui);
    toolkitFrame->setRootPanel(rootPanel);
    gui.startNotifying();
    editor->live = true;
    drawAll();
}

void PanelFixture::tearDown()
{
    editor->live = false;
    gui.stopNotifying();
    // The host frame forgets the toolkit frame, which deletes the root panel.
    host.removeView(toolkitFrame, true);
    toolkitFrame = nullptr;
    rootPanel = nullptr;
}

void PanelFixture::reopen()
{
    tearDown();
    build();
}

HostLog& PanelFixture::hostLog()
{
    return g_host;
}

const std::vector<DialogCall>& PanelFixture::dialogs() const
{
    return g_dialogs;
}

void PanelFixture::idle()
{
    toolkitFrame->mouseMoved(0, 0);
}

void PanelFixture::idleAt(CPoint where)
{
    toolkitFrame->mouseMoved(int(where.x), int(where.y));
}

void PanelFixture::drawAll()
{
    toolkitFrame->getRootPanel()->invalidate();
    toolkitFrame->redraw();
}

CPoint PanelFixture::toWindow(const layout::PanelLayout& panel, int x, int y)
{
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
    states.push_back({0, states.back().x, states.back().y});
    ScriptedPointer pointer(states, 1000);
    host.setPointer(&pointer);
    CPoint at = where;
    toolkitFrame->mouse(host.getContext(), at, buttons);
    host.setPointer(nullptr);
}

long PanelFixture::presentMenu(void* user, COptionMenu& menu, CDrawContext*)
{
    auto* fixture = static_cast<PanelFixture*>(user);
    ++fixture->menuCount;
    long answer = fixture->menuAnswer;
    if (!fixture->menuEntry.empty())
    {
        answer = -1;
        for (long i = 0; i < menu.getNbEntries(); ++i)
            if (fixture->menuEntry == menu.getEntry(i))
                answer = i;
    }
    fixture->menuAnswer = -1;
    fixture->menuEntry.clear();
    return answer;
}

uint32_t PanelFixture::pixel(CPoint where) const
{
    const CColor c = host.getContext()->getPixel(where.x, where.y);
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
    float* outputs[2] = {left.data(), right.data()};
    float* inputs[2] = {in.data(), in.data()};
    tessaphon->processReplacing(inputs, outputs, frames);
    for (std::size_t n = 0; n < left.size(); ++n)
        left[n] += right[n];
    return left;
}
