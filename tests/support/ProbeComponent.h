#pragma once

// A component that records what reaches it, for tests of panels and the frame: counts of its
// draws, a log of its events in its own coordinates, answers set by the test, and a fill colour
// so that pixels show where and when it was drawn. It is also a parameter receptor that keeps
// the last value heard (atomics: other threads notify it).
//
//     ProbeComponent probe("knob", 10, 20, 30, 40);
//     panel.addChild(&probe);
//     panel.mouseDown(15, 25, 1);  // probe.events == {"knob down 5 5 1"}

#include "BComponent.h"
#include "BParameterReceptor.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class ProbeComponent : public BComponent, public BParameterReceptor
{
public:
    ProbeComponent(std::string name, int x, int y, int width, int height,
                   CColor colour = {255, 0, 0, 255})
        : name(std::move(name)), colour(colour)
    {
        setBounds(x, y, width, height);
    }

    void draw(CDrawContext* context, int x, int y) override
    {
        ++draws;
        context->setFillColor(colour);
        context->fillRect(CRect(x, y, x + m_width, y + m_height));
    }
    void drawClipped(CDrawContext* context, int x, int y, const CRect& clip) override
    {
        ++clippedDraws;
        BComponent::drawClipped(context, x, y, clip);
    }
    void redrawIfNeeded(CDrawContext* context, int x, int y, CRect& painted) override
    {
        ++redrawCalls;
        BComponent::redrawIfNeeded(context, x, y, painted);
    }
    void idle() override
    {
        ++idles;
        if (onIdle)
            onIdle();
    }
    void gainFocus() override
    {
        BComponent::gainFocus();
        log("gain");
    }
    void loseFocus() override
    {
        BComponent::loseFocus();
        log("lose");
    }
    bool mouseMoved(int x, int y) override { return log("move", x, y), takesMoves; }
    bool mouseDragged(int x, int y) override { return log("drag", x, y), takesPresses; }
    bool mouseDown(int x, int y, int buttons) override
    {
        return log("down", x, y, buttons), takesPresses;
    }
    bool mouseUp(int x, int y) override { return log("up", x, y), takesPresses; }
    bool mouseLeft() override { return log("left"), true; }
    bool mouseWheel(int x, int y, float) override { return log("wheel", x, y), takesPresses; }
    bool keyDown(const VstKeyCode& key) override { return log("key", key.character), takesKeys; }

    void parameterChanged(int id, float value) override
    {
        if (heardLog != nullptr)
            heardLog->push_back(name + " " + std::to_string(id));
        lastValue.store(value);
        heard.fetch_add(1);
        invalidate();
    }
    void setHighlight(float state) override { highlight.store(state); }

    // The events, drawing counts set back to none.
    void reset()
    {
        events.clear();
        draws = clippedDraws = redrawCalls = idles = 0;
    }

    std::string name;
    CColor colour;
    bool takesPresses = true;
    bool takesMoves = true;
    bool takesKeys = false;
    std::function<void()> onIdle;
    std::vector<std::string> events; // "name event x y [buttons]"
    // Events of several probes in one list, when set.
    std::vector<std::string>* sharedLog = nullptr;
    std::vector<std::string>* heardLog = nullptr; // "name id" per notification, when set
    int draws = 0;
    int clippedDraws = 0;
    int redrawCalls = 0;
    int idles = 0;
    std::atomic<int> heard{0};
    std::atomic<float> lastValue{0.0f};
    std::atomic<float> highlight{0.0f};

private:
    void log(const char* event, int a = -1, int b = -1, int c = -1)
    {
        std::string entry = name + " " + event;
        for (int value : {a, b, c})
            if (value != -1)
                entry += " " + std::to_string(value);
        events.push_back(entry);
        if (sharedLog != nullptr)
            sharedLog->push_back(entry);
    }
};
