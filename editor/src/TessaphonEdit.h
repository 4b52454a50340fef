#pragma once

// TessaphonEdit: the instrument's editor, the object a host opens into one of its windows. It
// owns the VSTGUI frame of the window and places in it the preset bar, 27 pixels high across
// the top, and below it the toolkit frame with the root panel; it makes and links the two
// interfaces through which the widgets reach the instrument (TessaphonInterface) and the
// instrument's changes reach the widgets (OrvexGuiInterface). The frame, the views and the
// interfaces exist only between open and close, except under the host that keeps them across
// a close (isHostDigitalPerformer): there the next open moves the kept views into its new frame.
//
// Threads: open, close, idle and keys on the host's user-interface thread. setParameter, keyOn,
// keyOff and presetSelectionChanged come from any thread (automation, the audio thread) and
// only store state in widgets; they are dropped while the editor is closed or closing, and
// close waits, before it deletes anything, until none of them is still inside. They never wait
// and take no lock.

#include "AEffGUIEditor.h"
#include "CControl.h"
#include "interface/EditorFactory.h"
#include "interface/ITessaphonEdit.h"
#include "interface/ParameterListener.h"

#include <atomic>
#include <cstdint>

class BFrame;
class EditorBar;
class EditorHost;
class EditorRootPanel;
class OrvexGuiInterface;
class PresetBrowser;
class TessaphonInterface;
class VstInstInterface;

class TessaphonEdit : public AEffGUIEditor,
                      public CControlListener,
                      public ITessaphonEdit,
                      public ParameterListener
{
public:
    static constexpr int kWidth = 1016;
    static constexpr int kHeight = 700;
    // Added to the rectangle's height under the host that draws over the top of its windows,
    // where the editor also starts at this y.
    static constexpr int kImageLineTop = 25;
    // Ids from this one on ask for a parameter's widgets to be highlighted.
    static constexpr int32_t kHighlightBase = 100000;

    explicit TessaphonEdit(const EditorContext& context);
    ~TessaphonEdit() override;

    bool open(void* systemWindow) override;
    void close() override;
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;

    // Every parameter change of the instrument; an id of kHighlightBase or more highlights
    // parameter id - kHighlightBase. Any thread.
    void setParameter(int32_t id, float value) override;

    // The toolkit frame's notices: one line on standard output.
    void valueChanged(CDrawContext* context, CControl* control) override;

    void keyOn(int note) override;
    void keyOff(int note) override;
    void presetSelectionChanged() override;

    // What is up while open (null while closed), for the host's and the tests' inspection.
    BFrame* getToolkitFrame() const { return m_toolkit_frame; }
    EditorRootPanel* getRootPanel() const { return m_root_panel; }
    EditorBar* getBar() const { return m_bar; }
    TessaphonInterface* getInstrumentInterface() const { return m_interface; }
    OrvexGuiInterface* getGuiInterface() const { return m_gui; }
    bool isClosing() const { return m_closing.load(); }

private:
    // Runs call (from any thread) only while the views can be reached, counted as inside
    // meanwhile.
    template <typename Call> void reach(Call call);
    // Stops the calls from other threads and waits until none is inside.
    void shutOut();
    void build(int x, int y);
    // The views already gone or released: deletes the frame and both interfaces and clears
    // every pointer.
    void deleteFrameAndInterfaces();

    VstInstInterface* m_instrument;
    PresetBrowser* m_presets;
    EditorHost* m_host;

    BFrame* m_toolkit_frame = nullptr;
    TessaphonInterface* m_interface = nullptr;
    OrvexGuiInterface* m_gui = nullptr;
    EditorRootPanel* m_root_panel = nullptr; // owned by the toolkit frame
    EditorBar* m_bar = nullptr;
    std::atomic<bool> m_closing{false};
    int m_reload_countdown = 0;
    bool m_open = false; // between open and close (user-interface thread)

    // Set while the views can take calls from other threads; the count of such calls inside.
    std::atomic<bool> m_reachable{false};
    std::atomic<int> m_calls_inside{0};
};

// The factory the instrument creates its editor with: null when the editor cannot be had.
AEffEditor* createTessaphonEdit(const EditorContext& context);
