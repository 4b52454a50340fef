#pragma once

// An invisible area that reports presses by its id; the owner gives it its bounds.

#include "BComponent.h"

class BHitZoneListener
{
public:
    virtual ~BHitZoneListener() = default;
    virtual void hitZoneClicked(int id) = 0;
};

class BHitZone : public BComponent
{
public:
    // The listener may be null.
    BHitZone(int id, BHitZoneListener* listener) : m_id(id), m_listener(listener) {}

    void draw(CDrawContext*, int, int) override {}
    // Tells the listener, enabled or not. Always true.
    bool mouseDown(int, int, int) override
    {
        if (m_listener != nullptr)
            m_listener->hitZoneClicked(m_id);
        return true;
    }

private:
    int m_id;
    BHitZoneListener* m_listener;
};
