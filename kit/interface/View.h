#pragma once
// A rectangle of a window that draws itself and takes the pointer and the
// keyboard. Views form a tree; a parent owns its children and deletes them
// with itself. Coordinates: Frame() is in the parent's system, Bounds() in
// the view's own, whose left top is (0, 0) until the view is scrolled.
//
// A view may be changed and drawn into only by the thread that holds its
// window's lock (or by any thread while it is in no window).

#include <memory>
#include <vector>

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"

class BBitmap;
class BMessage;
class BScrollView;
class BWindow;
class Painter;
struct ViewBitmap;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	// transit: B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW.
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	// What the view does not handle goes on to its parent, and from the top
	// view to the window.
	void MessageReceived(BMessage* message) override;
	// Whether the view would take a drop of the message (B_SIMPLE_DATA with
	// "refs") where it is being dragged; the drag source shows the answer.
	// As a drop it does not handle goes up, the view answers what its parent
	// (at the top, its window) answers; a view that takes drops says which.
	virtual bool AcceptsDrop(const BMessage* message);

	// The tree.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	// This view or a descendant with that name.
	BView* FindView(const char* name) const;

	// Geometry.
	BRect Bounds() const;
	BRect Frame() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	virtual void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	void ScrollBy(float dx, float dy);
	BPoint LeftTop() const { return Bounds().LeftTop(); }

	BPoint ConvertToParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertFromParent(BRect rect) const;
	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;
	// The view's rectangle in its window's coordinates.
	BPoint ConvertToWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;
	BPoint ConvertFromWindow(BPoint point) const;

	virtual void SetResizingMode(uint32 mode);
	uint32 ResizingMode() const { return fResizingMode; }
	virtual void SetFlags(uint32 flags);
	uint32 Flags() const { return fFlags; }

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* looking) const;

	// Focus and input.
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;
	// The pointer in view coordinates and the pressed buttons, as the
	// display server has them now: never older than a pointer event still
	// waiting in the window's queue, so checkMessageQueue changes nothing
	// and no queued event is taken away. A thread other than the window's
	// (a polling thread) may ask while it holds the window's lock.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask() const { return fEventMask; }

	// Colours.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(make_color(r, g, b, a)); }
	rgb_color ViewColor() const { return fViewColor; }
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(make_color(r, g, b, a)); }
	rgb_color HighColor() const { return fState.high; }
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(make_color(r, g, b, a)); }
	rgb_color LowColor() const { return fState.low; }

	// The view's background picture: the source rectangle of the bitmap
	// scaled into the destination rectangle (view coordinates), drawn under
	// everything the view draws. The view keeps its own copy.
	void SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect,
		uint32 followFlags = B_FOLLOW_TOP | B_FOLLOW_LEFT, uint32 options = B_TILE_BITMAP);
	void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_TOP | B_FOLLOW_LEFT,
		uint32 options = B_TILE_BITMAP);
	void ClearViewBitmap();

	// Fonts.
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Drawing state.
	void SetDrawingMode(drawing_mode mode) { fState.mode = mode; }
	drawing_mode DrawingMode() const { return fState.mode; }
	void SetPenSize(float size) { fState.penSize = size; }
	float PenSize() const { return fState.penSize; }
	void MovePenTo(BPoint where) { fState.pen = where; }
	void MovePenTo(float x, float y) { fState.pen = BPoint(x, y); }
	void MovePenBy(float dx, float dy) { fState.pen += BPoint(dx, dy); }
	BPoint PenLocation() const { return fState.pen; }
	void PushState();
	void PopState();

	// Drawing, in view coordinates. Lines are one pixel wide and include
	// both end points; rectangles include both edges.
	void StrokeLine(BPoint to, const pattern& p = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, const pattern& p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	// Lines collected and drawn together, each in its own colour.
	// Text with its baseline at the pen (or at the point); the pen moves to
	// the end of the text.
	void DrawString(const char* string, const void* escapement = nullptr);
	void DrawString(const char* string, BPoint location, const void* escapement = nullptr);
	void DrawString(const char* string, int32 length, const void* escapement = nullptr);
	void DrawString(const char* string, int32 length, BPoint location,
		const void* escapement = nullptr);
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32 options = 0);
	void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);

	// Asks for the rectangle (the whole bounds by default) to be redrawn.
	void Invalidate();
	void Invalidate(BRect rect);
	// Shows what was drawn so far.
	void Flush() const;
	void Sync() const;

private:
	friend class BWindow;

	struct DrawState {
		rgb_color high = {0, 0, 0, 255};
		rgb_color low = {255, 255, 255, 255};
		drawing_mode mode = B_OP_COPY;
		float penSize = 1;
		BPoint pen;
		BFont font;
	};

	void Attach(BWindow* window);
	void Detach();
	void CallAllAttached();
	void CallAllDetached();
	void ParentResized(float dx, float dy);
	void SetFrameInternal(BRect frame, bool notify);
	// The part of the window this view shows, window coordinates; invalid
	// when hidden or scrolled off.
	BRect VisibleInWindow() const;
	BView* ViewAt(BPoint windowPoint);
	// Draws the view and its children where they meet the dirty
	// rectangles (window coordinates, none overlapping another).
	void DrawTree(Painter& painter, const std::vector<BRect>& dirty);
	bool BeginPainting(Painter* painter) const;
	void DrawViewBitmap(Painter& painter);
	void InvalidateWindowRect(BRect windowRect) const;
	void MarkDrawn(BRect windowRect) const;
	rgb_color PatternColor(const pattern& p, int32 x, int32 y) const;

	BWindow* fWindow = nullptr;
	BView* fParent = nullptr;
	std::vector<BView*> fChildren;
	BRect fFrame;          // in the parent
	BPoint fScroll;        // the bounds' left top
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHidden = 0;
	uint32 fEventMask = 0;
	uint32 fEventOptions = 0;
	rgb_color fViewColor;
	DrawState fState;
	std::vector<DrawState> fStateStack;
	std::unique_ptr<ViewBitmap> fViewBitmap;
};
