/*
 * Holds both control panels for its whole life but has at most one of them among its children, and
 * swaps them by a timed fold. switchPage takes the control panel away, sets a direction and stores
 * the page; idle then moves the frame index between 0 (closed) and kOpenIndex (open), and at
 * either end picks the background and adds the panel. drawBackground paints whatever that state
 * says, and key changes are passed on to the keyboard panel.
 */
#include "Tessaphonpanel.h"

#include "BitmapCache.h"
#include "BitmapTable.h"
#include "CBitmap.h"
#include "Clock.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "TessaphonClosedControlPanel.h"
#include "TessaphonInterface.h"
#include "TessaphonKeyboardPanel.h"
#include "TessaphonOpenControlPanel.h"

Tessaphonpanel::Tessaphonpanel(BFrame*, TessaphonInterface* instrument, OrvexGuiInterface* gui)
    : EditorRootPanel(instrument, gui), m_tessaphon(instrument), m_orvex(gui)
{
    gui->setMainPanel(this);
    setBounds(0, 0, layout::kWindowWidth, layout::kWindowHeight - layout::kBarHeight);
    m_frames = new CBitmap*[kFoldFrames];
    // The nine frames have consecutive bitmap ids.
    for (int i = 0; i < kFoldFrames; ++i)
        m_frames[i] = getBitmap(layout::kFirstFoldFrame + m_skin_offset + i);
    m_open_background = getBitmap(layout::kOpenBackground + m_skin_offset);
    m_closed_background = getBitmap(layout::kClosedBackground + m_skin_offset);

    m_open_panel = new TessaphonOpenControlPanel(instrument, gui);
    m_open_panel->setBounds(0, 0, layout::kWindowWidth, layout::kControlPanelHeight);
    m_closed_panel = new TessaphonClosedControlPanel(instrument, gui);
    m_closed_panel->setBounds(0, 0, layout::kWindowWidth, layout::kControlPanelHeight);
    // The page kept in the instrument decides where the index rests: 10 when open, 0 when closed.
    if (instrument->getPage() != 0)
    {
        m_background = m_open_background;
        addChild(m_open_panel);
        m_frame_index = kOpenIndex;
    }
    else
    {
        m_background = m_closed_background;
        addChild(m_closed_panel);
        m_frame_index = 0;
    }

    m_keyboard_panel = new TessaphonKeyboardPanel(instrument, gui);
    m_keyboard_panel->setBounds(0, layout::kControlPanelHeight, layout::kWindowWidth,
                                layout::kKeyboardPanelHeight);
    addChild(m_keyboard_panel);
}

Tessaphonpanel::~Tessaphonpanel()
{
    removeChild(m_closed_panel);
    removeChild(m_open_panel);
    removeChild(m_keyboard_panel);
    delete m_open_panel;
    delete m_closed_panel;
    delete m_keyboard_panel;
    m_keyboard_panel = nullptr;
    // The bitmaps from getBitmap are only forgotten here; what is deleted is the array of
    // pointers.
    for (int i = 0; i < kFoldFrames; ++i)
        m_frames[i] = nullptr;
    delete[] m_frames;
    // Another panel may have registered since, and its entry must stay.
    if (m_orvex->getMainPanel() == this)
        m_orvex->setMainPanel(nullptr);
}

int Tessaphonpanel::getPage() const
{
    return m_tessaphon->getPage();
}

void Tessaphonpanel::switchPage(int page)
{
    if (page == m_tessaphon->getPage())
        return;
    // Both are removed because either may be the child, or neither when a fold is under way.
    removeChild(m_open_panel);
    removeChild(m_closed_panel);
    // The frame index is left alone, so a switch in mid-fold turns back from the frame now
    // showing.
    m_direction = page != 0 ? 1 : -1;
    m_step_clock = -1;
    m_tessaphon->setPage(page);
}

void Tessaphonpanel::idle()
{
    if (m_direction != 0)
    {
        const int64_t now = currentTimeMs();
        // The first idle after a switch only starts the clock, so time spent before it does not
        // count as steps.
        if (m_step_clock == -1)
        {
            m_step_clock = now;
            return;
        }
        // The time since the last step to the nearest tenth of a second.
        const int64_t steps = (now - m_step_clock + 50) / 100;
        // After 49 ms this is no step, after 50 ms one, and after 260 ms three, so a slow idle
        // skips frames and the fold keeps its pace.
        const int64_t index = m_frame_index + steps * m_direction;
        if (index != m_frame_index)
        {
            // The clock restarts only when a step is taken, so short idles add up until one is
            // due.
            m_step_clock = now;
            m_frame_index = static_cast<int>(index);
            if (index <= 0)
            {
                m_direction = 0;
                m_frame_index = 0;
                chooseBackground();
                addChild(m_closed_panel);
            }
            else if (index >= kOpenIndex)
            {
                // The index may overshoot: three steps from 8 give 11, which is brought back to
                // 10.
                m_direction = 0;
                m_frame_index = kOpenIndex;
                chooseBackground();
                addChild(m_open_panel);
            }
            // Every step, the last ones too, repaints the whole panel at the next draw.
            invalidate();
        }
    }
    BPanel::idle();
}

void Tessaphonpanel::chooseBackground()
{
    m_background = m_tessaphon->getPage() != 0 ? m_open_background : m_closed_background;
}

void Tessaphonpanel::drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                                    int alpha)
{
    const auto blend = static_cast<unsigned char>(alpha);
    // The source point skips the bar's height in the bitmap, as this panel starts below the bar.
    if (m_background != nullptr)
        m_background->drawAlphaBlend(
            context, dest, CPoint(m_x + offset.x, m_y + offset.y + layout::kBarHeight), blend);
    // Indices 1 to 9 show frames 0 to 8; 0 and 10 are the resting ends and have no frame.
    if (m_direction != 0 && m_frame_index >= 1 && m_frame_index <= kFoldFrames &&
        m_frames[m_frame_index - 1] != nullptr)
        m_frames[m_frame_index - 1]->drawAlphaBlend(
            context, CRect(0, 0, layout::kWindowWidth, layout::kFoldFrameHeight), CPoint(0, 0),
            blend);
}

void Tessaphonpanel::keyOn(int note)
{
    // The constructor registers this panel before it makes the keyboard panel, so a note may find
    // the member still null.
    if (m_keyboard_panel != nullptr)
        m_keyboard_panel->keyOn(note);
}

void Tessaphonpanel::keyOff(int note)
{
    if (m_keyboard_panel != nullptr)
        m_keyboard_panel->keyOff(note);
}
