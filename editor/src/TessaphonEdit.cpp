/*
 * Puts the instrument's editor into a host window, keeps it alive there and takes it down. open
 * links the two interfaces, makes a frame, and either builds the views or moves kept ones into it;
 * close shuts other threads out, then deletes the lot or, for the host that keeps views, leaves it
 * for the next open. Notices from other threads enter through reach, whose counter shutOut waits
 * on before the views go. The bitmap cache is held from constructor to destructor, so the views
 * are released before it.
 */
#include "TessaphonEdit.h"

#include "BFrame.h"
#include "BitmapCache.h"
#include "BitmapTable.h"
#include "EditorParts.h"
#include "OrvexGuiInterface.h"
#include "TessaphonInterface.h"
#include "interface/EditorHost.h"
#include "interface/PresetBrowser.h"

#include <cstdio>
#include <new>
#include <thread>

namespace
{
// Idles between two reloads of the preset tree, counted down from here.
constexpr int kReloadInterval = 40;

CRect normalised(int left, int top, int right, int bottom)
{
    CRect rect(left, top, right, bottom);
    rect.normalize();
    return rect;
}

// Takes view out of container: released with forget, else left alive for the caller.
void takeOut(CFrame* container, CView* view, bool forget)
{
    // A view still inside is released by removeView when asked. One already taken out, as close
    // leaves the kept views, is released directly, so the destructor can call this in either
    // state; a null view is ignored.
    if (container != nullptr && view != nullptr && container->isChild(view))
        container->removeView(view, forget);
    else if (view != nullptr && forget)
        view->forget();
}
} // namespace

TessaphonEdit::TessaphonEdit(const EditorContext& context)
    : AEffGUIEditor(context.effect), m_instrument(context.instrument), m_presets(context.presets),
      m_host(context.host)
{
    acquireBitmapCache();
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kHeight;
    rect.right = kWidth;
    if (m_host->isHostImageLine())
        rect.bottom += kImageLineTop;
    m_reload_countdown = 0;
}

TessaphonEdit::~TessaphonEdit()
{
    // Kept views can still be taking calls after a close, so other threads are shut out before
    // anything goes. After a full close the pointers are already null and the releases do nothing.
    shutOut();
    takeOut(frame, m_bar, true);
    takeOut(frame, m_toolkit_frame, true);
    deleteFrameAndInterfaces();
    releaseBitmapCache();
}

void TessaphonEdit::deleteFrameAndInterfaces()
{
    // The frame goes before the interfaces, because a view still in it would use them in its
    // destructor, as the bar does to unregister. The cleared pointers make the next open build
    // everything anew.
    delete frame;
    delete m_interface;
    delete m_gui;
    frame = nullptr;
    m_interface = nullptr;
    m_gui = nullptr;
    m_toolkit_frame = nullptr;
    m_root_panel = nullptr;
    m_bar = nullptr;
}

bool TessaphonEdit::open(void* systemWindow)
{
    if (m_interface == nullptr)
        m_interface = new TessaphonInterface(m_instrument, m_presets, m_host);
    if (m_gui == nullptr)
        m_gui = new OrvexGuiInterface();
    m_interface->setGuiInterface(m_gui);
    m_gui->setInstrumentInterface(m_interface);

    AEffGUIEditor::open(systemWindow);
    int x = 0;
    int y = 0;
    m_host->getEditorOrigin(x, y);
    if (m_host->isHostImageLine())
        y = kImageLineTop;

    // A frame left from the last opening (the host that keeps the views across a close) lets
    // go of them and goes; the kept views move into the new one.
    CFrame* previous = frame;
    frame = new CFrame(normalised(x, y, x + kWidth, y + kHeight), systemWindow, this);
    if (m_toolkit_frame == nullptr)
        build(x, y);
    else
    {
        m_toolkit_frame->setHostFrame(frame);
        if (m_bar != nullptr)
            m_bar->setHostFrame(frame);
    }
    if (previous != nullptr)
    {
        // After a close the kept views are out of the old frame already; an open without a close
        // still finds them inside, and taking them out unreleased lets them outlive that frame.
        takeOut(previous, m_bar, false);
        takeOut(previous, m_toolkit_frame, false);
        delete previous;
    }

    if (m_toolkit_frame != nullptr)
    {
        frame->addView(m_toolkit_frame);
        if (m_root_panel != nullptr)
            m_root_panel->setLive(true);
    }
    if (m_bar != nullptr)
        frame->addView(m_bar);
    m_gui->startNotifying();
    m_open = true;
    // Set last: from here other threads may call in, and what they use must be built and linked by
    // then.
    m_reachable.store(true);
    return true;
}

void TessaphonEdit::build(int x, int y)
{
    const int barBottom = y + layout::kBarHeight;
    m_toolkit_frame =
        new BFrame(normalised(x, barBottom, x + kWidth, y + kHeight), this, 0, CPoint(0, 0), frame);
    m_toolkit_frame->setHostFrame(frame);
    m_root_panel = createRootPanel(m_toolkit_frame, m_interface, m_gui, m_interface->getPage());
    if (m_root_panel != nullptr)
    {
        // Coordinates inside the toolkit frame, not the window: below the 27-pixel bar the panel
        // starts at 0, 0 and is 1016 by 673.
        m_root_panel->setBounds(0, 0, kWidth, kHeight - layout::kBarHeight);
        m_toolkit_frame->setRootPanel(m_root_panel);
    }
    m_bar = createPresetBar(normalised(x, y, x + kWidth, barBottom), frame,
                            getBitmap(layout::kOpenBackground), m_interface, m_gui);
}

void TessaphonEdit::shutOut()
{
    // The flag is cleared before the count is read, while reach raises the count before it reads
    // the flag. So either the caller sees the flag down and skips its call, or this loop sees it
    // counted and waits.
    m_reachable.store(false);
    while (m_calls_inside.load() != 0)
        std::this_thread::yield();
}

void TessaphonEdit::close()
{
    m_closing.store(true);
    m_open = false;
    shutOut();
    if (m_toolkit_frame != nullptr)
    {
        m_toolkit_frame->close();
        const bool keepViews = m_host->isHostDigitalPerformer();
        if (frame != nullptr)
        {
            frame->removeView(m_bar, !keepViews);
            frame->removeView(m_toolkit_frame, !keepViews);
        }
        if (keepViews)
        {
            // The views live on and still take the instrument's changes.
            m_reachable.store(true);
        }
        else
        {
            m_gui->stopNotifying();
            deleteFrameAndInterfaces();
        }
    }
    m_closing.store(false);
    AEffGUIEditor::close();
}

void TessaphonEdit::idle()
{
    // Views kept across a close (and their old frame) rest until the next open.
    if (m_open && m_toolkit_frame != nullptr)
    {
        CPoint pointer;
        frame->getCurrentLocation(pointer);
        CCoord x = 0;
        CCoord y = 0;
        frame->getPosition(x, y);
        m_toolkit_frame->broadcastMousePosition(int(x), int(y));
        m_toolkit_frame->mouseMoved(int(pointer.x), int(pointer.y));
    }
    if (m_open && m_bar != nullptr)
        m_bar->idle();
    // The test uses the value before the decrement: from 40 it takes 41 idles to get to -1, and
    // the next one reloads. It does not depend on m_open, so the tree is followed while the window
    // is closed too, if the host still calls idle.
    if (m_reload_countdown-- < 0)
    {
        m_presets->reloadTreeIfModified();
        m_reload_countdown = kReloadInterval;
    }
    if (m_open)
        AEffGUIEditor::idle();
}

bool TessaphonEdit::onKeyDown(VstKeyCode& key)
{
    if (m_closing.load())
        return false;
    return AEffGUIEditor::onKeyDown(key);
}

template <typename Call> void TessaphonEdit::reach(Call call)
{
    m_calls_inside.fetch_add(1);
    if (m_reachable.load() && !m_closing.load())
        call();
    m_calls_inside.fetch_sub(1);
}

void TessaphonEdit::setParameter(int32_t id, float value)
{
    reach(
        [&]
        {
            // Id 12 brings a new value for parameter 12; id 100012 asks for a highlight of that
            // same parameter.
            if (id < kHighlightBase)
                m_gui->parameterChanged(id, value);
            else
                m_gui->highlightParameter(id - kHighlightBase, value);
        });
}

void TessaphonEdit::valueChanged(CDrawContext*, CControl*)
{
    std::printf("Tess edit value changed\n");
}

void TessaphonEdit::keyOn(int note)
{
    reach(
        [&]
        {
            if (m_root_panel != nullptr)
                m_root_panel->keyOn(note);
        });
}

void TessaphonEdit::keyOff(int note)
{
    reach(
        [&]
        {
            if (m_root_panel != nullptr)
                m_root_panel->keyOff(note);
        });
}

void TessaphonEdit::presetSelectionChanged()
{
    reach(
        [&]
        {
            if (m_bar != nullptr)
                m_bar->presetSelectionChanged();
        });
}

AEffEditor* createTessaphonEdit(const EditorContext& context)
{
    if (context.effect == nullptr || context.instrument == nullptr || context.presets == nullptr ||
        context.host == nullptr)
        return nullptr;
    return new (std::nothrow) TessaphonEdit(context);
}
