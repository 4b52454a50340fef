#pragma once

// Buttons that are bound to no parameter: a bitmap button that tells its listener of presses and
// releases and shows a hint window after the pointer has rested on it for a second (at once when
// the pointer comes from a button whose hint closed less than 50 ms ago), and the drawn close box
// and learn button of the controller windows.

#include "BPanel.h"

#include <cstdint>
#include <memory>
#include <string>

class BButton;
class InstrumentInterface;
struct ButtonStyle;

class BButtonListener
{
public:
    virtual ~BButtonListener() = default;
    // buttons: BButtons bits.
    virtual void buttonPressed(BButton* button, int buttons) = 0;
    virtual void buttonReleased(BButton* button) = 0;
};

// A hint: the text in a 100 x 20 box.
class BNamePopup : public BWindow
{
public:
    explicit BNamePopup(const std::string& text);
    ~BNamePopup() override = default;

    void draw(CDrawContext* context, int x, int y) override;
    const std::string& getText() const { return m_text; }

private:
    std::string m_text;
};

class BButton : public BComponent
{
public:
    // The size comes from the style when one is given; style and instrument may be null (no
    // hints without an instrument).
    BButton(ButtonStyle* style, InstrumentInterface* instrument);
    // Takes a shown hint down.
    ~BButton() override;

    void draw(CDrawContext* context, int x, int y) override;
    // Shows the hint once the pointer has rested more than a second.
    void idle() override;
    bool mouseMoved(int x, int y) override;
    // Disabled: false, nothing told.
    bool mouseDown(int x, int y, int buttons) override;
    // Told also when disabled.
    bool mouseUp(int x, int y) override;
    bool mouseLeft() override;
    virtual void showHint();
    virtual void hideHint();

    void setListener(BButtonListener* listener) { m_listener = listener; }
    // Stores; a change invalidates.
    void setState(int state);
    int getState() const { return m_state; }
    // An empty text shows no hint.
    void setHint(const std::string& hint) { m_hint = hint; }
    // Shows state 1 while held.
    void setMomentary(bool momentary) { m_momentary = momentary; }
    // 0 or more: state s shows frame variant + 2 x s; -1: frame s.
    void setVariant(int variant) { m_variant = variant; }
    BNamePopup* getHintPopup() const { return m_hint_popup.get(); }

protected:
    ButtonStyle* m_style;
    int m_state = 0;
    BButtonListener* m_listener = nullptr;
    std::string m_hint;
    std::unique_ptr<BNamePopup> m_hint_popup;
    InstrumentInterface* m_instrument;
    int64_t m_hover_start = 0;
    bool m_momentary = false;
    int m_variant = -1;
};

// The 12 x 12 close box: a white box crossed from corner to corner.
class BCloseButton : public BButton
{
public:
    BCloseButton();
    ~BCloseButton() override = default;
    void draw(CDrawContext* context, int x, int y) override;
};

// A white box naming its state: "Learn" in state 0, "Learning..." in state 1, nothing else.
class BLearnButton : public BButton
{
public:
    BLearnButton();
    ~BLearnButton() override = default;
    void draw(CDrawContext* context, int x, int y) override;
};
