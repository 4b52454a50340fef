#pragma once

// The widgets' only road to the instrument: parameters, notes, names and value texts,
// controller assignment and learning, edit brackets for the host, and which host the
// instrument runs in. Forwards to the instrument's VstInstInterface, which it does not own.
// Calls run on the thread that makes them; the instrument handles its own concurrency.

class GuiInterface;
class VstInstInterface;

class InstrumentInterface
{
public:
    // Host codes of getHostId.
    enum HostId
    {
        kOtherHost = 0,
        kBrisvaneAudioUnitHost,
        kProToolsHost,
        kImageLineHost,
        kFXpansionHost,
        kDigitalPerformerHost,
        kLogicHost
    };
    // Knob modes of getKnobMode.
    enum KnobMode
    {
        kCircularMode = 0,
        kRelativeCircularMode,
        kLinearMode
    };

    explicit InstrumentInterface(VstInstInterface* instrument) : m_vst(instrument) {}
    InstrumentInterface(const InstrumentInterface&) = delete;
    InstrumentInterface& operator=(const InstrumentInterface&) = delete;
    virtual ~InstrumentInterface() = default;

    virtual void setGuiInterface(GuiInterface* gui) { m_gui = gui; }
    // Widgets register through it.
    virtual GuiInterface* getGuiInterface() { return m_gui; }
    virtual void setUserValue(int value) { m_user_value = value; }
    virtual int getUserValue() { return m_user_value; }
    // Automated: the host hears the change.
    virtual void setParameter(int id, float value);
    virtual void reservedOpA(int a, int b);
    virtual float getParameter(int id);
    virtual void reservedOpB(int a);
    // Never shaded in this system.
    virtual void getParameterState(int id, float& value, bool& shaded);
    virtual void reservedOpC(int a);
    virtual void noteOn(int note, int velocity, int delta);
    virtual void noteOff(int note, int delta);
    // Texts live in the instrument until its next call of the same kind.
    virtual const char* getParameterLongName(int id);
    virtual const char* getParameterDisplayText(int id);
    virtual void sizeWindow(int width, int height);
    virtual bool isMidiAssignable(int id);
    // Controller 0 to 127, -1 none.
    virtual int getAssignedController(int id);
    // -1 unassigns.
    virtual void assignController(int id, int controller);
    virtual void addToLearnQueue(int id);
    // Clears the whole queue: the id is not passed on.
    virtual void clearLearnQueue(int id);
    // A HostId from the start of the host's vendor string.
    virtual int getHostId();
    // Linear in every host getHostId names; otherwise the mode the host set for the editors.
    virtual int getKnobMode();
    virtual bool reservedQuery(int) { return false; }
    virtual void beginEdit(int id);
    virtual void endEdit(int id);
    // Buttons, knobs and sliders start their hover timers.
    virtual bool hintsEnabled() { return true; }
    // Knobs and sliders open their value pop-up when pressed.
    virtual bool valuePopupWhileEditing() { return true; }

    VstInstInterface* getInstrument() const { return m_vst; }

protected:
    GuiInterface* m_gui = nullptr;
    VstInstInterface* m_vst;
    int m_user_value = 0;
};
