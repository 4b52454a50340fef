#pragma once

// The drawing and window layer of the editor: a small set of classes with the names and
// operations the toolkit and the editor are written against, drawn with Cairo into images.
//
// - CPoint, CRect, CColor: integer pixels; a rectangle holds [left, right) x [top, bottom).
// - CReferenceCounter: remember/forget; a new object holds one reference, a container takes
//   over the reference of a view added to it and forgets it when removing with forget.
// - CView, CControl, CControlListener, CViewContainer: the view tree. A view draws its whole
//   rectangle; a dirty view is drawn at the frame's next idle, redraw() draws at once.
// - CDrawContext, COffscreenContext: images with clip, colours, font, fills, outlines, lines,
//   text, and the live pointer (getMouseButtons, getMouseLocation).
// - CBitmap: pixels by resource id from one provider (setBitmapProvider), drawn opaque,
//   colour-keyed or alpha-blended from a source offset (a filmstrip frame).
// - COptionMenu: a menu of entries in columns, with separators, checks and owned sub-menus,
//   shown modally by mouse(ctx, where, -1); presenters script the choice in tests.
// - CKickButton, COnOffButton, CMovieBitmap, CTextEdit: the standard controls over filmstrips
//   and a one-line text field.
// - CFrame: the top of the tree, headless or in an X11 child window, with one long-lived
//   context; X events are read only in its idle, and drag loops poll the live pointer.
// - AEffGUIEditor: the editor base (open, close, idle, getRect, keys, the process-wide knob
//   mode, beginEdit/endEdit, doIdleStuff).
// Everything runs on the host's user-interface thread.

#include "AEffGUIEditor.h"
#include "CBitmap.h"
#include "CControl.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CPointer.h"
#include "CRect.h"
#include "CReferenceCounter.h"
#include "CTextEdit.h"
#include "CView.h"
#include "CViewContainer.h"
