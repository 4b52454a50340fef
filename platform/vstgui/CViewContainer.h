#pragma once

// A view holding views, drawn in insertion order over its background (later ones on top).
// Children of a container are placed in the container's own coordinates (its top-left corner is
// their (0, 0)); the frame's children are placed in the frame's coordinates.

#include "CView.h"

#include <vector>

class CViewContainer : public CView
{
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CViewContainer() override; // forgets every child still held

    // Takes over the caller's reference; false when the view is null or already a child.
    virtual bool addView(CView* view);
    // False when the view is not a child; withForget releases the container's reference.
    virtual bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    long getNbViews() const { return static_cast<long>(children.size()); }
    CView* getView(long index) const;

    void setBackground(CBitmap* bitmap); // remembered; drawn from its top-left at the corner
    CBitmap* getBackground() const { return background; }
    void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    CColor getBackgroundColor() const { return backgroundColor; }

    void draw(CDrawContext* context) override;
    // The press goes to the topmost child under it, in that child's container coordinates.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    // Children from the last to the first; the first that takes the key ends the search.
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;

    void attached(CViewContainer* parent, CFrame* frame) override;

    // Where this container's children start in the coordinates of its own container.
    virtual CPoint childOrigin() const { return CPoint(size.left, size.top); }

protected:
    CView* childAt(const CPoint& where) const;

    std::vector<CView*> children; // one reference held on each
    CBitmap* background = nullptr;
    CColor backgroundColor = kBlackCColor;
};
