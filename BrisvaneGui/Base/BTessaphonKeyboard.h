#pragma once

// The 44 keys from F (note 41) to C (note 84) under the control panel. A press plays a note with
// velocity 64 through the instrument and the release stops it; the keys show whatever the
// instrument reports playing, through setKeyState. The hit zones of the upper part belong to the
// nearest black key by a fixed grid, so they lie a few pixels beside the drawn black keys, and a
// white key's upper part plays a black key or nothing.

#include "BComponent.h"

#include <array>
#include <atomic>

class CBitmap;
class InstrumentInterface;

class BTessaphonKeyboard : public BComponent
{
public:
    static constexpr int kLowestNote = 36;
    static constexpr int kKeyCount = 61; // notes 36 to 96

    explicit BTessaphonKeyboard(InstrumentInterface* instrument);
    ~BTessaphonKeyboard() override = default;

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseMoved(int, int) override { return true; }
    bool mouseDragged(int, int) override { return true; }
    // Plays the key under the point, if any. Always true.
    bool mouseDown(int x, int y, int buttons) override;
    // Stops the key this widget sounds, if any. Always true.
    bool mouseUp(int x, int y) override;
    bool mouseLeft() override { return true; }
    void idle() override {}

    // Notes 36 to 96 store the state; every call invalidates. Any thread.
    void setKeyState(int note, bool down);
    bool isKeyDown(int note) const;
    // The key index (note - 36) a press at (x, y) plays, or -1.
    static int keyAt(int x, int y);

private:
    struct Key
    {
        int index;
        int x;
        CBitmap* bitmap;
        bool white;
    };
    void drawKey(CDrawContext* context, int x, int y, const Key& key);

    InstrumentInterface* m_instrument;
    std::array<std::atomic<int>, kKeyCount> m_key_down{};
    CBitmap* m_lowest_f;
    CBitmap* m_c_and_f;
    CBitmap* m_top_c;
    CBitmap* m_d;
    CBitmap* m_e_and_b;
    CBitmap* m_g;
    CBitmap* m_a;
    CBitmap* m_black;
    int m_held_key = -1;
    // Every drawn key in drawing order.
    std::array<Key, 44> m_keys{};
};
