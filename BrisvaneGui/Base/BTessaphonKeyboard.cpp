/*
 * Draws the keys from a table built once in the constructor and turns presses into notes. Keys are
 * counted by index, the note less 36, in the table, the hit test and the state array alike. A
 * press only sends noteOn; the key looks pressed once setKeyState has stored its state, which the
 * next draw reads. The states are atomic because setKeyState may run on another thread than the
 * drawing. The bitmaps are borrowed from the cache, which must not be cleared while the widget can
 * still draw.
 */
#include "BTessaphonKeyboard.h"

#include "BPanel.h"
#include "BitmapCache.h"
#include "CBitmap.h"
#include "InstrumentInterface.h"

namespace
{
constexpr int kWhiteWidth = 33;
constexpr int kWhiteHeight = 190;
constexpr int kBlackWidth = 32;
constexpr int kBlackHeight = 115;
constexpr int kTopCIndex = 48;
constexpr int kLowestFIndex = 5;

CBitmap* keyed(int resourceId)
{
    CBitmap* bitmap = getBitmap(resourceId);
    bitmap->setTransparentColor(kMagentaCColor);
    return bitmap;
}
} // namespace

BTessaphonKeyboard::BTessaphonKeyboard(InstrumentInterface* instrument)
    : m_instrument(instrument), m_lowest_f(keyed(7005)), m_c_and_f(keyed(7000)),
      m_top_c(keyed(7002)), m_d(keyed(7003)), m_e_and_b(keyed(7004)), m_g(keyed(7006)),
      m_a(keyed(7007)), m_black(keyed(7009))
{
    setBounds(0, 0, 860, 190);
    size_t next = 0;
    // The 7 keys of the partial octave, 3 octaves of 12 and the top C make 44, the size of m_keys;
    // next is not checked against it.
    const auto add = [&](int index, int x, CBitmap* bitmap, bool white) {
        m_keys[next++] = Key{index, x, bitmap, white};
    };
    // The partial octave: F, G, F#, A, G#, B, A#.
    add(5, 0, m_lowest_f, true);
    add(7, 33, m_g, true);
    add(6, 19, m_black, false);
    add(9, 66, m_a, true);
    add(8, 56, m_black, false);
    add(11, 99, m_e_and_b, true);
    add(10, 92, m_black, false);
    // White keys before the black keys that lie on them.
    for (int k = 1; k <= 3; ++k)
    {
        // Four white keys of 33 pixels precede the first C, so c is 132, 363 and 594; an octave is
        // 7 x 33 = 231 wide.
        const int c = 132 + 231 * (k - 1);
        const int base = 12 * k;
        add(base + 0, c, m_c_and_f, true);
        add(base + 2, c + 33, m_d, true);
        add(base + 1, c + 19, m_black, false);
        add(base + 4, c + 66, m_e_and_b, true);
        add(base + 3, c + 59, m_black, false);
        add(base + 5, c + 99, m_c_and_f, true);
        add(base + 7, c + 132, m_g, true);
        add(base + 6, c + 118, m_black, false);
        add(base + 9, c + 165, m_a, true);
        add(base + 8, c + 155, m_black, false);
        add(base + 11, c + 198, m_e_and_b, true);
        add(base + 10, c + 191, m_black, false);
    }
    add(kTopCIndex, 825, m_top_c, true);
}

void BTessaphonKeyboard::draw(CDrawContext* context, int x, int y)
{
    if (BPanel* parent = dynamic_cast<BPanel*>(m_parent))
        parent->drawBackground(context, CRect(x, y, x + m_width, y + m_height), CPoint(m_x, m_y),
                               255);
    for (const Key& key : m_keys)
        drawKey(context, x, y, key);
}

void BTessaphonKeyboard::drawKey(CDrawContext* context, int x, int y, const Key& key)
{
    const int state = m_key_down[static_cast<size_t>(key.index)].load();
    int frame = state;
    int width = kBlackWidth;
    int height = kBlackHeight;
    if (key.white)
    {
        height = kWhiteHeight;
        width = key.index == kTopCIndex ? kBlackWidth : kWhiteWidth;
        if (key.index != kLowestFIndex)
        {
            // C and F sit right of B and E, a semitone down; the others two semitones.
            const int place = key.index % 12;
            const int left = key.index - (place == 0 || place == 5 ? 1 : 2);
            // Gives 0 for a key that is up, 1 for a key down alone and 2 for one down together
            // with its left white neighbour: G (7) looks at F (5), C (12) at B (11).
            frame = (m_key_down[static_cast<size_t>(left)].load() + state) * state;
        }
    }
    key.bitmap->drawTransparent(context, CRect(x + key.x, y, x + key.x + width, y + height),
                                CPoint(0, frame * height));
}

int BTessaphonKeyboard::keyAt(int x, int y)
{
    // The keyboard starts at F, so 99 pixels stand in for the absent C, D and E: x = 0 gives t =
    // 99, r / 33 = 3 and, in the white part, index 5.
    const int t = x + 99;
    // Division truncates towards zero, so without this test a small negative t would pass as
    // octave 0 with a negative r.
    if (t < 0)
        return -1;
    const int k = t / 231;
    const int r = t % 231;
    if (k < 5)
    {
        if (y > 115)
        {
            static constexpr int kWhite[] = {0, 2, 4, 5, 7, 9, 11};
            return 12 * k + kWhite[r / 33];
        }
        // Truncation towards zero puts r from 0 to 52 on the first black key.
        static constexpr int kBlack[] = {1, 3, -1, 6, 8, 10, -1};
        // For example, x = 33 gives t = 132 and (132 - 20) / 33 = 3, the F sharp of index 6.
        const int place = kBlack[(r - 20) / 33];
        return place < 0 ? -1 : 12 * k + place;
    }
    if (k == 5 && r < 22)
        return 60;
    return -1;
}

bool BTessaphonKeyboard::mouseDown(int x, int y, int)
{
    const int index = keyAt(x, y);
    if (index >= 0 && index < kKeyCount)
    {
        m_instrument->noteOn(index + kLowestNote, 64, 0);
        // Kept so that mouseUp stops the note that was started, wherever the pointer is by then.
        m_held_key = index;
    }
    return true;
}

bool BTessaphonKeyboard::mouseUp(int, int)
{
    if (m_held_key >= 0 && m_held_key < kKeyCount)
    {
        m_instrument->noteOff(m_held_key + kLowestNote, 0);
        m_held_key = -1;
    }
    return true;
}

void BTessaphonKeyboard::setKeyState(int note, bool down)
{
    const int index = note - kLowestNote;
    if (index >= 0 && index < kKeyCount)
        m_key_down[static_cast<size_t>(index)].store(down ? 1 : 0);
    invalidate();
}

bool BTessaphonKeyboard::isKeyDown(int note) const
{
    const int index = note - kLowestNote;
    return index >= 0 && index < kKeyCount && m_key_down[static_cast<size_t>(index)].load() != 0;
}
