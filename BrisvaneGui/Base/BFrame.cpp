/*
 * Drives the component tree under one root panel from the editor's draw, mouse and idle calls.
 * mouseMoved is the regular tick: it hands on hover, runs the tree's idle and asks for a redraw
 * once the tree is out of date, which leads to draw, where the stale parts are repainted in the
 * buffer and copied out. A press stays inside mouse until the buttons change, with m_tracking
 * holding hover back meanwhile. The context stored by draw, mouse and onWheel is the one
 * openOptionMenu uses later.
 */
#include "BFrame.h"

BFrame::BFrame(const CRect& size, CControlListener* listener, int tag, const CPoint& origin,
               CFrame* hostFrame)
    : CControl(size, listener, tag, nullptr), m_host_frame(hostFrame), m_origin(origin)
{
}

BFrame::~BFrame()
{
    delete m_root;
    delete m_offscreen;
}

void BFrame::setRootPanel(BPanel* root)
{
    m_root = root;
    if (root != nullptr)
        root->setFrame(this);
}

void BFrame::draw(CDrawContext* context)
{
    if (m_root == nullptr)
        return;
    if (m_offscreen == nullptr)
    {
        m_offscreen = new COffscreenContext(m_host_frame, m_root->getWidth(), m_root->getHeight(),
                                            kBlackCColor);
        // A new buffer holds nothing of the tree yet, so every component has to paint, not just
        // the ones marked as changed.
        m_root->invalidate();
    }
    m_context = context;
    // Starts each pass from the full root area, whatever clip the last pass left on the buffer.
    m_offscreen->setClipRect(CRect(0, 0, m_root->getWidth(), m_root->getHeight()));
    CRect painted = noArea();
    m_root->redrawIfNeeded(m_offscreen, 0, 0, painted);
    m_root->drawPopup(m_offscreen, 0, 0, painted);
    m_offscreen->copyFrom(context,
                          CRect(size.left - m_origin.x, size.top - m_origin.y,
                                size.right - m_origin.x, size.bottom - m_origin.y),
                          CPoint(0, 0));
}

void BFrame::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (m_root == nullptr)
        return;
    m_context = context;
    const int left = static_cast<int>(size.left);
    const int top = static_cast<int>(size.top);
    m_root->mouseDown(static_cast<int>(where.x) - left, static_cast<int>(where.y) - top,
                      static_cast<int>(buttons));
    m_tracking = true;
    // A release without movement comes at the press point.
    CPoint last = where;
    const long held = context->getMouseButtons();
    if ((held & (kBLeftButton | kBRightButton)) != 0)
    {
        // Ends on any change of the button mask, so pressing a second button also finishes the
        // press.
        while (context->getMouseButtons() == held)
        {
            CPoint now;
            context->getMouseLocation(now);
            // Drags go out only if the held mask equals the buttons passed in;
            // mouseWithCurrentButtons passes the context's own mask so that they match.
            if (now != last && held == buttons)
            {
                m_root->mouseDragged(static_cast<int>(now.x) - left, static_cast<int>(now.y) - top);
                last = now;
            }
            // The loop blocks the caller, so idle work has to be run from here for the screen to
            // follow the drag.
            doIdleStuff();
        }
    }
    m_root->mouseUp(static_cast<int>(last.x) - left, static_cast<int>(last.y) - top);
    m_tracking = false;
}

void BFrame::mouseWithCurrentButtons(CDrawContext* context, CPoint& where)
{
    mouse(context, where, context->getMouseButtons());
}

bool BFrame::onWheel(CDrawContext* context, const CPoint&, float)
{
    if (m_root == nullptr)
        return false;
    m_context = context;
    return true;
}

void BFrame::mouseMoved(int x, int y)
{
    if (m_root == nullptr)
        return;
    if (x != m_last_mouse_x || y != m_last_mouse_y)
    {
        if (!m_tracking)
            m_root->mouseMoved(x - static_cast<int>(size.left), y - static_cast<int>(size.top));
        m_last_mouse_x = x;
        m_last_mouse_y = y;
    }
    // Runs during a tracked press too; only the hover call above is held back.
    m_root->idle();
    if (!m_root->isUpToDate())
        redraw();
}

bool BFrame::keyDown(const VstKeyCode& key)
{
    return m_root != nullptr && m_root->keyDown(key);
}

bool BFrame::keyUp(const VstKeyCode& key)
{
    return m_root != nullptr && m_root->keyUp(key);
}

void BFrame::broadcastMousePosition(int x, int y)
{
    if (m_root != nullptr)
        m_root->mousePosition(x, y);
}

void BFrame::openOptionMenu(COptionMenu* menu)
{
    if (m_option_menu != nullptr && m_host_frame != nullptr)
        m_host_frame->removeView(m_option_menu, false);
    m_option_menu = menu;
    if (menu == nullptr || m_host_frame == nullptr)
        return;
    m_host_frame->addView(menu);
    CPoint corner(0, 0);
    menu->mouse(m_context != nullptr ? m_context : m_host_frame->getContext(), corner, -1);
}

void BFrame::closeOptionMenu(bool release)
{
    if (m_option_menu == nullptr)
        return;
    // The member is cleared before the view is removed, so nothing called from removeView still
    // finds the menu as open.
    COptionMenu* menu = m_option_menu;
    m_option_menu = nullptr;
    if (m_host_frame != nullptr)
        m_host_frame->removeView(menu, release);
}

void BFrame::close()
{
    closeOptionMenu(false);
    if (m_root != nullptr)
        m_root->setLive(false);
    delete m_offscreen;
    m_offscreen = nullptr;
}
