#pragma once

// Where the pointer is and which buttons are down, as the frame answers it to drag loops:
// the live X pointer of a window, or a script in tests.

#include "CRect.h"

class CPointer
{
public:
    virtual ~CPointer() = default;
    // The position in the frame's coordinates and the VSTGUI button and modifier bits.
    virtual void query(CPoint& where, long& buttons) = 0;
    // Called once per modal idle step (doIdleStuff): a live pointer waits about 10 ms for the
    // user to move; a script steps to its next state.
    virtual void wait() = 0;
};
