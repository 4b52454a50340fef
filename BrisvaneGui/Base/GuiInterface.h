#pragma once

// The road from the instrument back to the widgets: a registry from parameter id to every
// receptor that shows the parameter. A change of a parameter reaches each receptor registered
// for its id, in registration order. Also the per-kind style tables with their getters.
//
// Registration runs on the user-interface thread while an editor builds its panels;
// notifications come from any thread. Notifications stay off until the build ends
// (startNotifying) and stopNotifying, called before the panels are taken down, waits until none
// is in flight; the notifying threads never wait and never take a lock.

#include "Styles.h"

#include <atomic>
#include <map>
#include <vector>

class BParameterReceptor;
class InstrumentInterface;

class GuiInterface
{
public:
    GuiInterface() = default;
    GuiInterface(const GuiInterface&) = delete;
    GuiInterface& operator=(const GuiInterface&) = delete;

    // Fill the matching table; empty here.
    virtual void initSliderStyles() {}
    virtual void initKnobStyles() {}
    virtual void initSwitchStyles() {}
    virtual void initConnectorStyles() {}
    virtual void initButtonStyles() {}
    virtual void initDisplayStyles() {}
    virtual void initChoiceStyles() {}
    // Stops notifications first. Receptors are not owned.
    virtual ~GuiInterface();

    virtual void setInstrumentInterface(InstrumentInterface* instrument)
    {
        m_instrument = instrument;
    }
    virtual InstrumentInterface* getInstrumentInterface() { return m_instrument; }

    // Any thread.
    virtual void parameterChanged(int id, float value);
    virtual void parameterChangedInt(int id, int value);
    virtual void highlightParameter(int id, float state);

    // Entry id of the table, filled by its init operation when empty. An id beyond the table
    // fails an assertion and gives null.
    virtual SliderStyle* getSliderStyle(int id);
    virtual KnobStyle* getKnobStyle(int id);
    virtual SwitchStyle* getSwitchStyle(int id);
    virtual ConnectorStyle* getConnectorStyle(int id);
    virtual ButtonStyle* getButtonStyle(int id);
    virtual DisplayStyle* getDisplayStyle(int id);
    virtual ChoiceStyle* getChoiceStyle(int id);

    // UI thread. A receptor may register several ids, and several receptors one id. A change
    // made while notifications are on holds them off for its duration.
    void registerReceptor(int id, BParameterReceptor* receptor);
    // Removes that one pair; nothing when it is not registered.
    void unregisterReceptor(int id, BParameterReceptor* receptor);

    // UI thread: the panels are built; notifications reach them from now on.
    void startNotifying();
    // UI thread: no notification walks the registry any more once this returns.
    void stopNotifying();
    bool isNotifying() const { return m_notifying.load(); }

protected:
    std::multimap<int, BParameterReceptor*> m_registry;
    InstrumentInterface* m_instrument = nullptr;
    std::vector<SliderStyle> m_slider_styles;
    std::vector<KnobStyle> m_knob_styles;
    std::vector<SwitchStyle> m_switch_styles;
    std::vector<ConnectorStyle> m_connector_styles;
    std::vector<ButtonStyle> m_button_styles;
    std::vector<DisplayStyle> m_display_styles;
    std::vector<ChoiceStyle> m_choice_styles;

private:
    template <typename Call> void notify(int id, Call call);

    std::atomic<bool> m_notifying{false};
    std::atomic<int> m_in_flight{0};
};
