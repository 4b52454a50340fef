/*
 * Keeps the frame it is built in as its first host frame.
 */
#include "PlainBar.h"

PlainBar::PlainBar(const CRect& size, CFrame* frame, CBitmap* background)
    : EditorBar(size, frame, background), m_host_frame(frame)
{
}
