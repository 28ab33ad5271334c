/*
 * Keeps the tree of views in a window and turns frames, scroll offsets and hide counts into what
 * shows on the screen. Coordinates are translated one parent at a time up to the window, and
 * VisibleInWindow cuts a view by its ancestors; invalidation, hit testing and painting all build
 * on those two. Changes to a view mostly mark window areas as dirty, and DrawTree later walks down
 * the tree painting background, contents and children in that order. Drawing calls share the state
 * in fState and go through PAINT, which uses the running update's painter or sets up one for the
 * single call.
 */
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "AppDefs.h"
#include "Bitmap.h"
#include "DisplayServer.h"
#include "FontFace.h"
#include "Message.h"
#include "Painter.h"
#include "Window.h"

// The view's own copy of its background picture and the last scaling of it.
struct ViewBitmap {
	// Rows are packed without padding, so a row is exactly width * 4 bytes; DrawViewBitmap passes
	// that as the row length when scaling.
	std::unique_ptr<uint32[]> pixels;
	int32 width = 0;
	int32 height = 0;
	bool hasAlpha = false;
	// In view coordinates, both edges included. SetFrameInternal moves it when the view changes
	// size.
	BRect destination;
	// Uses the same four edge fields as a resizing mode and goes through follow_parent, with the
	// view in the role of the parent.
	uint32 follow = 0;
	uint32 options = 0;
	ScaledImage scaled;
	// Stays false until the first draw, so scaling is put off until the picture is really needed.
	bool scaledValid = false;
};

namespace {

// Moves the edges of a rectangle as the resizing mode says, for a parent
// that grew by dx, dy.
BRect follow_parent(BRect frame, uint32 mode, float dx, float dy)
{
	// An edge tied to the far side moves by the whole growth and a centred one by half; any other
	// value leaves it in place. For a frame from 10 to 50 in a parent that grows by 20, left/right
	// gives 10 to 70, right/right 30 to 70, and centre/centre 20 to 60.
	auto move = [](uint32 field, float delta, uint32 far) -> float {
		if (field == far)
			return delta;
		if (field == _VIEW_CENTER_)
			return delta / 2;
		return 0;
	};
	// The mode holds four bits for each edge, from the high end: top, left, bottom, right.
	uint32 top = (mode >> 12) & 0xf;
	uint32 left = (mode >> 8) & 0xf;
	uint32 bottom = (mode >> 4) & 0xf;
	uint32 right = mode & 0xf;
	frame.left += move(left, dx, _VIEW_RIGHT_);
	frame.right += move(right, dx, _VIEW_RIGHT_);
	frame.top += move(top, dy, _VIEW_BOTTOM_);
	frame.bottom += move(bottom, dy, _VIEW_BOTTOM_);
	return frame;
}

Ink make_ink(const pattern& p, rgb_color high, rgb_color low, drawing_mode mode)
{
	Ink ink;
	ink.stipple = p;
	ink.high = high;
	ink.low = low;
	ink.mode = mode;
	return ink;
}

} // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name),
	  fFrame(frame),
	  fResizingMode(resizingMode),
	  fFlags(flags),
	  fViewColor(make_color(255, 255, 255))
{
	// Views sit on whole pixels.
	fFrame.left = std::round(fFrame.left);
	fFrame.top = std::round(fFrame.top);
	fFrame.right = std::round(fFrame.right);
	fFrame.bottom = std::round(fFrame.bottom);
}

BView::~BView()
{
	// Unlinking first also detaches the view from its window. The subclass part is already
	// destroyed here, so the hooks called on this view are BView's own; a subclass that relies on
	// its detach hooks has to be removed before it is deleted.
	if (fParent)
		fParent->RemoveChild(this);
	while (!fChildren.empty()) {
		// Each child is unlinked before it is deleted, so its destructor finds no parent to call
		// back, and the list shrinks until the loop ends.
		BView* child = fChildren.back();
		RemoveChild(child);
		delete child;
	}
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}
void BView::TargetedByScrollView(BScrollView*) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Tab moves the focus through the navigable views; other keys go up
	// the tree until a view takes them.
	if (numBytes == 1 && bytes[0] == B_TAB && fWindow) {
		fWindow->HandleTab(modifiers());
		return;
	}
	// Once the top view is reached without anyone taking the key, it is dropped.
	if (fParent)
		fParent->KeyDown(bytes, numBytes);
}

void BView::MessageReceived(BMessage* message)
{
	if (fParent)
		fParent->MessageReceived(message);
	else if (fWindow)
		fWindow->MessageReceived(message);
	else
		BHandler::MessageReceived(message);
}

bool BView::AcceptsDrop(const BMessage* message)
{
	if (fParent)
		return fParent->AcceptsDrop(message);
	if (fWindow)
		return fWindow->AcceptsDrop(message);
	return false;
}

// The tree.

void BView::AddChild(BView* child, BView* before)
{
	// A view has one parent at a time: to move it, remove it from the old parent first. Refused
	// children are ignored without any report to the caller.
	if (!child || child->fParent || child == this || (fWindow && child == fWindow->fTopView))
		return;
	// With before null or not a child of this view, the search gives the end of the list and the
	// child is appended.
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	// The parent must be set before Attach, which takes the next handler from it, and before
	// Invalidate, which needs the chain of parents to find the window position.
	child->fParent = this;
	if (fWindow) {
		child->Attach(fWindow);
		child->CallAllAttached();
		child->Invalidate();
	}
}

// Unlinks the child without deleting it, so from here on the caller owns it. Returns false for
// null or for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
	auto it = std::find(fChildren.begin(), fChildren.end(), child);
	if (!child || it == fChildren.end())
		return false;
	if (fWindow) {
		// Taken before detaching, because VisibleInWindow gives an empty rectangle once fWindow is
		// cleared.
		BRect area = child->VisibleInWindow();
		child->Detach();
		child->CallAllDetached();
		fWindow->InvalidateRect(area);
	}
	// Searched again rather than reusing the first iterator: the detach hooks have run in between,
	// and a change to the list there would make that iterator invalid.
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = nullptr;
	return true;
}

bool BView::RemoveSelf()
{
	// The top view has no parent, so for it the window does the removal.
	if (fParent)
		return fParent->RemoveChild(this);
	if (fWindow)
		return fWindow->RemoveChild(this);
	return false;
}

int32 BView::CountChildren() const
{
	return int32(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(fChildren.size()))
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (!fParent)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || ++it == siblings.end())
		return nullptr;
	return *it;
}

BView* BView::PreviousSibling() const
{
	if (!fParent)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.begin() || it == siblings.end())
		return nullptr;
	return *(it - 1);
}

// Searches depth first, the view itself before its children, and returns the first match. A view
// without a name never matches, but its children are still searched.
BView* BView::FindView(const char* name) const
{
	if (!name)
		return nullptr;
	if (Name() && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

// Goes from the parent down, so in AttachedToWindow a view can count on its parent being attached,
// but not yet on its children. AllAttached comes in a second pass, once the whole subtree has its
// window.
void BView::Attach(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	// Messages follow the view tree upwards; only a view without a parent hands on to the window
	// directly.
	SetNextHandler(fParent ? static_cast<BHandler*>(fParent) : window);
	AttachedToWindow();
	for (BView* child : fChildren)
		child->Attach(window);
}

void BView::CallAllAttached()
{
	// Children come first, so a view's AllAttached runs after those of all its descendants.
	for (BView* child : fChildren)
		child->CallAllAttached();
	AllAttached();
}

void BView::Detach()
{
	// The hook runs while the view is still registered with the window and fWindow is set. Detach
	// leaves fWindow alone; CallAllDetached clears it.
	DetachedFromWindow();
	for (BView* child : fChildren)
		child->Detach();
	if (fWindow) {
		fWindow->ViewRemoved(this);
		fWindow->RemoveHandler(this);
	}
}

void BView::CallAllDetached()
{
	for (BView* child : fChildren)
		child->CallAllDetached();
	AllDetached();
	// Cleared last, so AllDetached can still ask for the window, though the view is no longer one
	// of its handlers.
	fWindow = nullptr;
}

// Geometry.

BRect BView::Bounds() const
{
	// The size comes from the frame and the position from the scroll offset. A frame from 10 to 19
	// scrolled by 5 has bounds from 5 to 14.
	return BRect(fScroll.x, fScroll.y, fScroll.x + fFrame.Width(), fScroll.y + fFrame.Height());
}

BRect BView::Frame() const
{
	return fFrame;
}

// Every move and resize in this class ends here. The notify argument governs only this view's own
// hooks; children resized along the way always get theirs.
void BView::SetFrameInternal(BRect frame, bool notify)
{
	BRect old = fFrame;
	if (frame == old)
		return;
	// The old area has to be worked out before fFrame changes, so that what the view uncovers is
	// redrawn too.
	BRect oldArea = fWindow ? VisibleInWindow() : BRect();
	fFrame = frame;
	float dw = frame.Width() - old.Width();
	float dh = frame.Height() - old.Height();
	// Children's frames are relative to this view, so a plain move leaves them alone. Only a
	// change of size is passed down, as differences in width and height.
	if (dw != 0 || dh != 0) {
		if (fViewBitmap) {
			fViewBitmap->destination = follow_parent(fViewBitmap->destination,
				fViewBitmap->follow, dw, dh);
		}
		for (BView* child : fChildren)
			child->ParentResized(dw, dh);
	}
	if (fWindow) {
		fWindow->InvalidateRect(oldArea);
		fWindow->InvalidateRect(VisibleInWindow());
	}
	if (!notify)
		return;
	// The hooks run last, when the new frame is in place and the children have been adjusted.
	// Without B_FRAME_EVENTS neither is called.
	if (frame.LeftTop() != old.LeftTop() && (fFlags & B_FRAME_EVENTS))
		FrameMoved(frame.LeftTop());
	if ((dw != 0 || dh != 0) && (fFlags & B_FRAME_EVENTS))
		FrameResized(frame.Width(), frame.Height());
}

void BView::ParentResized(float dx, float dy)
{
	SetFrameInternal(follow_parent(fFrame, fResizingMode, dx, dy), true);
}

void BView::MoveTo(BPoint where)
{
	BRect frame = fFrame;
	frame.OffsetTo(std::round(where.x), std::round(where.y));
	SetFrameInternal(frame, true);
}

void BView::MoveBy(float dx, float dy)
{
	// MoveTo rounds the sum, so small steps do not add up: from 10, a move by 0.3 ends at 10
	// again, however often it is repeated.
	MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	frame.right = frame.left + std::max(0.0f, std::round(width));
	frame.bottom = frame.top + std::max(0.0f, std::round(height));
	// A view may be made empty (width -1 is allowed by the kit's rule) only
	// on purpose; negative sizes are clamped to a single pixel line.
	SetFrameInternal(frame, true);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width)
		*width = fFrame.Width();
	if (height)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width;
	float height;
	// Neither variable has a value before the call, so an override of GetPreferredSize must write
	// both whenever the pointers are given.
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::ScrollTo(BPoint where)
{
	if (where == fScroll)
		return;
	// Kept on whole pixels like the frame. Children scroll along without a change to their frames,
	// because ConvertToParent subtracts fScroll.
	fScroll = BPoint(std::round(where.x), std::round(where.y));
	Invalidate();
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(fScroll + BPoint(dx, dy));
}

BPoint BView::ConvertToParent(BPoint point) const
{
	// For a view at 20 in its parent and scrolled by 5, the point 8 becomes 8 - 5 + 20 = 23.
	return point - fScroll + fFrame.LeftTop();
}

BRect BView::ConvertToParent(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left - fScroll.x, fFrame.top - fScroll.y);
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop() + fScroll;
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return rect.OffsetByCopy(fScroll.x - fFrame.left, fScroll.y - fFrame.top);
}

BPoint BView::ConvertToWindow(BPoint point) const
{
	// The top view's own frame and scroll offset are included, as the loop runs until there is no
	// parent left.
	for (const BView* view = this; view; view = view->fParent)
		point = view->ConvertToParent(point);
	return point;
}

BRect BView::ConvertToWindow(BRect rect) const
{
	// Conversion only shifts, never scales, so the shift of the point (0, 0) serves for a whole
	// rectangle. The inverse conversions subtract the same shift.
	BPoint offset = ConvertToWindow(BPoint(0, 0));
	return rect.OffsetByCopy(offset.x, offset.y);
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
	return point - ConvertToWindow(BPoint(0, 0));
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	point = ConvertToWindow(point);
	// In no window, the result stays in the coordinates reached at the root of the tree.
	if (fWindow)
		point = fWindow->ConvertToScreen(point);
	return point;
}

BRect BView::ConvertToScreen(BRect rect) const
{
	BPoint offset = ConvertToScreen(BPoint(0, 0));
	return rect.OffsetByCopy(offset.x, offset.y);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	return point - ConvertToScreen(BPoint(0, 0));
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	BPoint offset = ConvertToScreen(BPoint(0, 0));
	return rect.OffsetByCopy(-offset.x, -offset.y);
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}

void BView::Show()
{
	// Hide and Show are counted: after two calls of Hide it takes two of Show before the view
	// appears. A Show too many is ignored and does not take the count below zero.
	if (fHidden > 0 && --fHidden == 0)
		Invalidate();
}

void BView::Hide()
{
	// Must come before the count goes up, since a hidden view has no visible area and nothing
	// would be left to invalidate.
	BRect area = VisibleInWindow();
	if (fHidden++ == 0 && fWindow) {
		fWindow->InvalidateRect(area);
		fWindow->ViewHidden(this);
	}
}

bool BView::IsHidden() const
{
	for (const BView* view = this; view; view = view->fParent) {
		if (view->fHidden > 0)
			return true;
	}
	return fWindow ? fWindow->IsHidden() : false;
}

bool BView::IsHidden(const BView* looking) const
{
	// The walk stops before the given view, whose own state is not counted. With null it goes to
	// the root, and unlike the version without arguments it leaves the window's state out.
	for (const BView* view = this; view && view != looking; view = view->fParent) {
		if (view->fHidden > 0)
			return true;
	}
	return false;
}

BRect BView::VisibleInWindow() const
{
	if (!fWindow || IsHidden(nullptr))
		return BRect();
	BRect rect = ConvertToWindow(Bounds());
	// Each ancestor cuts the rectangle down to its bounds. Nothing in common leaves an invalid
	// rectangle, which callers must test for; siblings lying on top are not taken into account.
	for (const BView* view = fParent; view; view = view->fParent)
		rect = rect & view->ConvertToWindow(view->Bounds());
	return rect;
}

BView* BView::ViewAt(BPoint windowPoint)
{
	if (fHidden > 0 || !ConvertToWindow(Bounds()).Contains(windowPoint))
		return nullptr;
	// Later children are drawn over earlier ones, so the search runs backwards to find the one on
	// top. A child is reached only inside its parent's bounds, just as it is drawn.
	for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
		if (BView* found = (*it)->ViewAt(windowPoint))
			return found;
	}
	return this;
}

// Focus and input.

void BView::MakeFocus(bool focus)
{
	if (fWindow)
		fWindow->SetFocus(this, focus);
}

bool BView::IsFocus() const
{
	return fWindow && fWindow->fFocus == this;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where;
	uint32 pressed = 0;
	DisplayServer::Default()->GetPointer(&where, &pressed);
	if (location)
		*location = ConvertFromScreen(where);
	if (buttons)
		*buttons = pressed;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	if (!fWindow)
		return B_ERROR;
	// The mask itself is not stored here, whereas SetEventMask stores it. Both write
	// fEventOptions, so the later call decides the options.
	if (mask & B_POINTER_EVENTS)
		fWindow->fMouseCapture = this;
	fEventOptions = options;
	return B_OK;
}

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	fEventMask = mask;
	fEventOptions = options;
	return B_OK;
}

// Colours and fonts.

void BView::SetViewColor(rgb_color color)
{
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}

void BView::SetHighColor(rgb_color color)
{
	// Affects only drawing from now on, so unlike SetViewColor it asks for no redraw.
	fState.high = color;
}

void BView::SetLowColor(rgb_color color)
{
	fState.low = color;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (!font)
		return;
	// Only a mask with every bit of B_FONT_ALL replaces the font as a whole; otherwise just the
	// named properties are carried over and the rest of the view's font stays.
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		fState.font = *font;
		return;
	}
	BFont& mine = fState.font;
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		mine.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		mine.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		mine.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		mine.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		mine.SetSpacing(font->Spacing());
	if (mask & B_FONT_ENCODING)
		mine.SetEncoding(font->Encoding());
	if (mask & B_FONT_FACE)
		mine.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		mine.SetFlags(font->Flags());
}

void BView::GetFont(BFont* font) const
{
	if (font)
		*font = fState.font;
}

void BView::SetFontSize(float size)
{
	fState.font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fState.font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fState.font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fState.font.StringWidth(string, length);
}

void BView::PushState()
{
	// Saves colours, drawing mode, pen size, pen position and font together. The view colour and
	// the scroll offset are not part of the state.
	fStateStack.push_back(fState);
}

void BView::PopState()
{
	// A pop without a matching push leaves the current state as it is.
	if (fStateStack.empty())
		return;
	fState = fStateStack.back();
	fStateStack.pop_back();
}

// The view's background picture.

void BView::SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect,
	uint32 followFlags, uint32 options)
{
	// The old picture goes first, so a bitmap refused further down leaves the view with no
	// background picture rather than the previous one.
	ClearViewBitmap();
	if (!bitmap || !bitmap->IsValid() || !bitmap->Bits())
		return;
	color_space space = bitmap->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return;
	// Only the part the source rectangle names is kept.
	BRect bounds = bitmap->Bounds();
	BRect source = srcRect & bounds;
	if (!source.IsValid() || !dstRect.IsValid())
		return;
	// Pixel positions count from the bitmap's own left top, which need not be (0, 0).
	int32 left = int32(std::floor(source.left - bounds.left));
	int32 top = int32(std::floor(source.top - bounds.top));
	// Rectangles include both edges, hence the one added: a source from 2 to 5 has width 3 but
	// covers 4 pixels. The minimum keeps the copy inside the bitmap.
	int32 width = std::min(bitmap->PixelWidth() - left, int32(std::floor(source.Width())) + 1);
	int32 height = std::min(bitmap->PixelHeight() - top, int32(std::floor(source.Height())) + 1);
	if (width <= 0 || height <= 0)
		return;
	auto copy = std::make_unique<ViewBitmap>();
	// When memory runs out, the result is null and the view goes without a picture instead of
	// throwing.
	copy->pixels.reset(new (std::nothrow) uint32[size_t(width) * size_t(height)]);
	if (!copy->pixels)
		return;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	// Copied row by row because the bitmap's rows may be longer than the part kept, while the copy
	// has no gaps.
	for (int32 y = 0; y < height; y++) {
		memcpy(&copy->pixels[size_t(y) * size_t(width)],
			bits + size_t(top + y) * size_t(bitmap->BytesPerRow()) + size_t(left) * 4,
			size_t(width) * 4);
	}
	copy->width = width;
	copy->height = height;
	copy->hasAlpha = space == B_RGBA32;
	copy->destination = dstRect;
	copy->follow = followFlags;
	copy->options = options;
	fViewBitmap = std::move(copy);
	Invalidate();
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32 followFlags, uint32 options)
{
	if (!bitmap) {
		ClearViewBitmap();
		return;
	}
	BRect bounds = bitmap->Bounds();
	// The whole bitmap at its own size, placed at the view's (0, 0).
	SetViewBitmap(bitmap, bounds, bounds.OffsetToCopy(0, 0), followFlags, options);
}

void BView::ClearViewBitmap()
{
	if (!fViewBitmap)
		return;
	fViewBitmap.reset();
	Invalidate();
}

void BView::DrawViewBitmap(Painter& painter)
{
	// The caller must have checked that there is a picture; DrawTree does so.
	ViewBitmap& vb = *fViewBitmap;
	int32 left = Painter::Round(vb.destination.left);
	int32 top = Painter::Round(vb.destination.top);
	int32 width = Painter::Round(vb.destination.right) - left + 1;
	int32 height = Painter::Round(vb.destination.bottom) - top + 1;
	if (width <= 0 || height <= 0)
		return;
	// The scaled image depends only on the size, so it is reused for each dirty area, for each
	// tile and after a move, and made anew only when width or height changes.
	if (!vb.scaledValid || vb.scaled.width != width || vb.scaled.height != height) {
		vb.scaledValid = Painter::Scale(reinterpret_cast<const uint8*>(vb.pixels.get()),
			vb.width * 4, vb.width, vb.height, BRect(0, 0, vb.width - 1, vb.height - 1),
			vb.hasAlpha, width, height, &vb.scaled);
		if (!vb.scaledValid)
			return;
	}
	BRect bounds = Bounds();
	// Start and end are equal without tiling, so each loop runs once and the picture is drawn at
	// its destination.
	int32 x0 = left;
	int32 x1 = left;
	int32 y0 = top;
	int32 y1 = top;
	if (vb.options & B_TILE_BITMAP_X) {
		// Steps back by whole tiles, so the pattern stays anchored to the destination. With left
		// 30, width 20 and bounds from 0 to 99, x0 goes 30, 10, -10 and tiles are drawn at -10,
		// 10, 30, 50, 70 and 90.
		while (x0 > bounds.left)
			x0 -= width;
		x1 = int32(bounds.right);
	}
	if (vb.options & B_TILE_BITMAP_Y) {
		while (y0 > bounds.top)
			y0 -= height;
		y1 = int32(bounds.bottom);
	}
	for (int32 y = y0; y <= y1; y += height) {
		for (int32 x = x0; x <= x1; x += width)
			painter.DrawImage(vb.scaled, BPoint(x, y), B_OP_COPY);
	}
}

// Drawing.

bool BView::BeginPainting(Painter* painter) const
{
	if (!fWindow)
		return false;
	BRect clip = VisibleInWindow();
	// Drawing during an update but not through its painter, for instance into another view from a
	// Draw hook, is still held to the update's rectangle.
	if (fWindow->fInUpdate)
		clip = clip & fWindow->fUpdateRect;
	if (!clip.IsValid())
		return false;
	painter->SetOrigin(ConvertToWindow(BPoint(0, 0)));
	painter->SetClip(clip);
	return true;
}

void BView::MarkDrawn(BRect windowRect) const
{
	if (fWindow && windowRect.IsValid())
		fWindow->NoteDrawn(windowRect);
}

// During an update a view draws with the update's painter, its origin and
// clipping already worked out; drawn outside one, a painter of its own
// works them out for the call.
#define PAINT(body)                                                          \
	do {                                                                     \
		if (!fWindow)                                                        \
			return;                                                          \
		if (fWindow->fPainter && fWindow->fPaintingView == this) {           \
			Painter& painter = *fWindow->fPainter;                           \
			for (const BRect& clip : fWindow->fPaintingClip) {               \
				painter.SetClip(clip);                                       \
				body;                                                        \
			}                                                                \
			break;                                                           \
		}                                                                    \
		fWindow->EnsureBuffer();                                             \
		Painter painter(fWindow->fBuffer.data(), fWindow->fBufferWidth,      \
			fWindow->fBufferHeight, fWindow->fBufferWidth);                  \
		if (!BeginPainting(&painter))                                        \
			return;                                                          \
		body;                                                                \
		MarkDrawn(painter.Touched());                                        \
	} while (0)

void BView::StrokeLine(BPoint to, const pattern& p)
{
	StrokeLine(fState.pen, to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, const pattern& p)
{
	// Set before PAINT, which returns from the method when the view is in no window or has nothing
	// visible. The from point was passed by value, so a line starting at the pen is not disturbed.
	fState.pen = to;
	// Within an update PAINT runs its argument once for each clipping rectangle, so the expression
	// must not have side effects that may not be repeated.
	PAINT(painter.StrokeLine(from, to, make_ink(p, fState.high, fState.low, fState.mode)));
}

void BView::StrokeRect(BRect rect, const pattern& p)
{
	PAINT(painter.StrokeRect(rect, make_ink(p, fState.high, fState.low, fState.mode)));
}

void BView::FillRect(BRect rect, const pattern& p)
{
	PAINT(painter.FillRect(rect, make_ink(p, fState.high, fState.low, fState.mode)));
}

void BView::FillEllipse(BRect rect, const pattern& p)
{
	PAINT(painter.FillEllipse(rect, make_ink(p, fState.high, fState.low, fState.mode)));
}

void BView::DrawString(const char* string, const void* escapement)
{
	DrawString(string, string ? int32(strlen(string)) : 0, fState.pen, escapement);
}

void BView::DrawString(const char* string, BPoint location, const void* escapement)
{
	DrawString(string, string ? int32(strlen(string)) : 0, location, escapement);
}

void BView::DrawString(const char* string, int32 length, const void* escapement)
{
	DrawString(string, length, fState.pen, escapement);
}

void BView::DrawString(const char* string, int32 length, BPoint location, const void*)
{
	if (!string || length <= 0)
		return;
	// Stops at a terminating zero, so a length greater than the text is cut to the text.
	length = int32(strnlen(string, size_t(length)));
	// Held for the whole call, so the face stays alive while the painter uses the plain pointer.
	std::shared_ptr<FontFace> face = fState.font.RenderFace();
	fState.pen = location;
	if (!face)
		return;
	// The pen moves even where nothing shows.
	fState.pen.x += face->Width(string, length);
	PAINT(painter.DrawString(face.get(), string, length, location, fState.high));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32)
{
	if (!bitmap || !bitmap->IsValid() || !dstRect.IsValid())
		return;
	color_space space = bitmap->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return;
	int32 width = Painter::Round(dstRect.right) - Painter::Round(dstRect.left) + 1;
	int32 height = Painter::Round(dstRect.bottom) - Painter::Round(dstRect.top) + 1;
	ScaledImage image;
	// The source rectangle comes in the bitmap's coordinates; scaling wants it counted from the
	// first pixel.
	BRect source = srcRect.OffsetByCopy(-bitmap->Bounds().left, -bitmap->Bounds().top);
	// Scaled once ahead of PAINT, so that several clipping rectangles share one result.
	if (!Painter::Scale(static_cast<const uint8*>(bitmap->Bits()), bitmap->BytesPerRow(),
			bitmap->PixelWidth(), bitmap->PixelHeight(), source, space == B_RGBA32, width,
			height, &image)) {
		return;
	}
	drawing_mode mode = fState.mode;
	PAINT(painter.DrawImage(image, dstRect.LeftTop(), mode));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
	if (bitmap)
		DrawBitmap(bitmap, bitmap->Bounds(), dstRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap)
		DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	// The pen gives the left top corner and, unlike with text, does not move afterwards.
	DrawBitmap(bitmap, fState.pen);
}

void BView::DrawTree(Painter& painter, const std::vector<BRect>& dirty)
{
	if (fHidden > 0)
		return;
	// Where the view lies and what of it is to be redrawn, worked out once
	// for the update: its Draw is called once, with their bounds, and its
	// drawing reaches only the rectangles.
	BRect visible = VisibleInWindow();
	std::vector<BRect> areas;
	BRect bounds;
	for (const BRect& rect : dirty) {
		// The dirty rectangles do not overlap, and cutting them with one rectangle keeps it so. No
		// pixel is therefore painted twice by one drawing call, which matters for modes that
		// blend.
		BRect area = visible & rect;
		if (!area.IsValid())
			continue;
		areas.push_back(area);
		// The hull can cover much more than the areas: pieces at 0 to 9 and 90 to 99 give Draw a
		// rectangle from 0 to 99, while the clipping still limits the output to the two pieces.
		bounds = bounds.IsValid() ? (bounds | area) : area;
	}
	if (areas.empty())
		return;
	const BPoint origin = ConvertToWindow(BPoint(0, 0));
	const BRect update = bounds.OffsetByCopy(-origin.x, -origin.y);
	// Makes PAINT recognise this view and use the update's painter. It sets only the clip for each
	// rectangle, so the origin has to be right beforehand.
	auto paintHere = [&] {
		painter.SetOrigin(origin);
		fWindow->fPaintingView = this;
		fWindow->fPaintingClip = areas;
	};
	paintHere();
	// The background is painted even without B_WILL_DRAW. With the transparent colour and no
	// picture, what the parent drew stays visible.
	if (fViewColor != B_TRANSPARENT_COLOR || fViewBitmap) {
		Ink ink;
		ink.high = fViewColor;
		for (const BRect& area : areas) {
			painter.SetClip(area);
			if (fViewColor != B_TRANSPARENT_COLOR)
				painter.FillRect(Bounds(), ink);
			if (fViewBitmap)
				DrawViewBitmap(painter);
		}
	}
	if (fFlags & B_WILL_DRAW)
		Draw(update);
	fWindow->fPaintingView = nullptr;
	// Children receive the areas already cut to this view, and are drawn after its contents in
	// list order, so the last child ends up on top.
	for (BView* child : fChildren)
		child->DrawTree(painter, areas);
	if ((fFlags & B_DRAW_ON_CHILDREN) && (fFlags & B_WILL_DRAW)) {
		// Needed a second time, because the children have put their own origin and clipping in
		// place.
		paintHere();
		DrawAfterChildren(update);
		fWindow->fPaintingView = nullptr;
	}
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	if (!fWindow)
		return;
	// Cut to the visible part, so a large rectangle does not cause redrawing outside the view. In
	// no window nothing is recorded; AddChild invalidates the view when it is attached.
	fWindow->InvalidateRect(ConvertToWindow(rect) & VisibleInWindow());
}

void BView::Flush() const
{
	if (fWindow)
		fWindow->Flush();
}

void BView::Sync() const
{
	if (fWindow)
		fWindow->Sync();
}
