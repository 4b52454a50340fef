#pragma once

// The widgets' tests: the surface of the tree's tests with the fake instrument behind an
// instrument interface, a registry that notifies, and the clock held still. A value a widget
// sends comes back to the widgets through the registry, as the instrument's own changes do;
// the knob mode, the value pop-up while editing and value texts (the value as "%.3f") are the
// test's.

#include "COptionMenu.h"
#include "FakeClock.h"
#include "FakeVstInstInterface.h"
#include "GuiInterface.h"
#include "InstrumentInterface.h"
#include "ScriptedPointer.h"
#include "Surface.h"

#include <cstdio>
#include <string>
#include <vector>

// The option menu's answer, and what the menu held when it was shown.
struct MenuScript
{
    MenuScript() { setOptionMenuPresenter(present, this); }
    ~MenuScript() { setOptionMenuPresenter(nullptr, nullptr); }
    static long present(void* user, COptionMenu& menu, CDrawContext*)
    {
        auto* script = static_cast<MenuScript*>(user);
        ++script->shown;
        script->entries = menu.getNbEntries();
        script->perColumn = menu.getNbItemsPerColumn();
        script->corner = CPoint(menu.getViewSize().left, menu.getViewSize().top);
        script->inHostFrame = menu.getFrame() != nullptr;
        return script->answer;
    }
    long answer = -1;
    int shown = 0;
    long entries = 0;
    long perColumn = 0;
    CPoint corner;
    bool inHostFrame = false;
};

class EchoingInterface : public InstrumentInterface
{
public:
    using InstrumentInterface::InstrumentInterface;
    void setParameter(int id, float value) override
    {
        InstrumentInterface::setParameter(id, value);
        if (m_gui != nullptr)
            m_gui->parameterChanged(id, value);
    }
    const char* getParameterDisplayText(int id) override
    {
        if (!valueTexts)
            return InstrumentInterface::getParameterDisplayText(id);
        std::snprintf(text, sizeof text, "%.3f", getParameter(id));
        return text;
    }
    int getKnobMode() override { return knobMode; }
    bool valuePopupWhileEditing() override { return popupWhileEditing; }

    int knobMode = kCircularMode;
    bool popupWhileEditing = false;
    bool valueTexts = false;

private:
    char text[32] = {};
};

struct WidgetRig
{
    WidgetRig()
    {
        instrument.setGuiInterface(&gui);
        gui.setInstrumentInterface(&instrument);
        gui.startNotifying();
    }

    // Places the widget in the root at (x, y).
    void add(BComponent& widget, int x, int y)
    {
        widget.setPosition(x, y);
        surface.root->addChild(&widget);
    }
    // A press at (x, y) of the root with the buttons, the pointer then moving through the
    // points (root coordinates) with the buttons held, then released.
    void press(long buttons, int x, int y, std::vector<CPoint> path = {})
    {
        std::vector<ScriptedPointer::State> states = {{buttons, x, y + 27}};
        for (const CPoint& at : path)
            states.push_back({buttons, at.x, at.y + 27});
        states.push_back({0, states.back().x, states.back().y});
        ScriptedPointer pointer(states, 1000);
        surface.host.setPointer(&pointer);
        CPoint where(x, y + 27);
        surface.frame->mouse(surface.host.getContext(), where, buttons);
        surface.host.setPointer(nullptr);
    }
    // "begin 4", "end 4", "set 4 0.75": the edit brackets and values the instrument heard.
    std::vector<std::string> heard() const
    {
        std::vector<std::string> out;
        for (const FakeVstInstInterface::Call& call : vst.calls)
        {
            if (call.kind == FakeVstCall::beginEdit)
                out.push_back("begin " + std::to_string(call.id));
            else if (call.kind == FakeVstCall::endEdit)
                out.push_back("end " + std::to_string(call.id));
            else if (call.kind == FakeVstCall::setParameterAutomated)
                out.push_back("set " + std::to_string(call.id));
        }
        return out;
    }
    // Only the edit brackets.
    std::vector<std::string> brackets() const
    {
        std::vector<std::string> out;
        for (const std::string& entry : heard())
            if (entry.rfind("set", 0) != 0)
                out.push_back(entry);
        return out;
    }

    FakeClock clock;
    FakeVstInstInterface vst;
    EchoingInterface instrument{&vst};
    GuiInterface gui;
    Surface surface;
};
