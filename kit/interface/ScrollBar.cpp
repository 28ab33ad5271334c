/*
 * Turns clicks, drags and wheel movement into a value and scrolls the target view to match. Input
 * goes through SetValue, which rounds and clamps, asks for a redraw and calls ValueChanged, and
 * that moves the target along the bar's axis. The frames of arrows, track and thumb are worked out
 * anew from bounds, range, value and proportion at each use, so drawing and hit testing agree.
 * fPressed remembers the part that was hit from MouseDown until MouseUp.
 */
#include "ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "ControlLook.h"
#include "Message.h"

namespace {

// Also the shortest track that gets a thumb at all: ThumbFrame gives an invalid rectangle below
// this length.
constexpr float kMinThumb = 12;
constexpr rgb_color kTrack = {168, 168, 168, 255};

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	: BView(frame, name,
		  direction == B_VERTICAL ? uint32(B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT)
								  : uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM),
		  B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target),
	  fOrientation(direction),
	  fMin(min),
	  fMax(std::max(min, max))
{
	SetViewColor(ControlLook::kPanel);
}

BScrollBar::~BScrollBar() = default;

// A list that grows or shrinks by a row at a time changes the range at every
// row: once the whole bar waits to be drawn again, another invalidation adds
// nothing, and costs as much as the row itself.
void BScrollBar::InvalidateBar()
{
	// Without a window the flag has to stay false: it is cleared only in Draw, so setting it here
	// would swallow later invalidations.
	if (fWaitsForDraw || Window() == nullptr)
		return;
	Invalidate();
	fWaitsForDraw = true;
}

void BScrollBar::SetValue(float value)
{
	// Rounding comes before clamping, so a fractional limit can still be reached: in a range of 0
	// to 10.5, a value of 10.7 rounds to 11 and is clamped to 10.5.
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	// Stored before ValueChanged runs, so a nested call with the same value returns at the check
	// above instead of going round again.
	fValue = value;
	InvalidateBar();
	ValueChanged(value);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	// Start from where the target is now and replace one coordinate, so that a vertical bar leaves
	// the horizontal position alone and the other way round.
	BPoint where = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		where.y = newValue;
	else
		where.x = newValue;
	if (where != fTarget->Bounds().LeftTop())
		fTarget->ScrollTo(where);
}

void BScrollBar::SetRange(float min, float max)
{
	// A maximum below the minimum is raised to it. The range is then empty: there is no thumb, the
	// arrows are drawn in the shadow colour and clicks do nothing.
	max = std::max(min, max);
	if (min == fMin && max == fMax)
		return;
	fMin = min;
	fMax = max;
	InvalidateBar();
	// The new limits must be stored by now, because SetValue clamps against them. Going through
	// SetValue also scrolls the target back into the new range.
	if (fValue < fMin || fValue > fMax)
		SetValue(std::clamp(fValue, fMin, fMax));
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	InvalidateBar();
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	fTarget = target;
}

float BScrollBar::Along(BPoint point) const
{
	return fOrientation == B_VERTICAL ? point.y : point.x;
}

float BScrollBar::Length(BRect rect) const
{
	// Rectangles include both edges, so one from 0 to 99 is 100 pixels long.
	return fOrientation == B_VERTICAL ? rect.Height() + 1 : rect.Width() + 1;
}

BRect BScrollBar::DecrementArrowFrame() const
{
	BRect bounds = Bounds();
	// The button is a square as long as the bar is thick: with bounds 13 wide (14 pixels) it runs
	// from top to top + 13.
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, bounds.top, bounds.right, bounds.top + bounds.Width());
	return BRect(bounds.left, bounds.top, bounds.left + bounds.Height(), bounds.bottom);
}

BRect BScrollBar::IncrementArrowFrame() const
{
	BRect bounds = Bounds();
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, bounds.bottom - bounds.Width(), bounds.right, bounds.bottom);
	return BRect(bounds.right - bounds.Height(), bounds.top, bounds.right, bounds.bottom);
}

BRect BScrollBar::TrackFrame() const
{
	BRect bounds = Bounds();
	BRect dec = DecrementArrowFrame();
	BRect inc = IncrementArrowFrame();
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, dec.bottom + 1, bounds.right, inc.top - 1);
	return BRect(dec.right + 1, bounds.top, inc.left - 1, bounds.bottom);
}

// The thumb takes its proportion of the track, and the value places it within the free rest. With
// a track of 100 pixels, a range of 0 to 200, a proportion of 0.25 and a value of 50, the thumb is
// 25 long and starts at floor(75 * 50 / 200) = 18. The early return also keeps the division by the
// range from dividing by zero.
BRect BScrollBar::ThumbFrame() const
{
	BRect track = TrackFrame();
	float length = Length(track);
	if (fMax <= fMin || length < kMinThumb)
		return BRect();
	// A proportion of 0, the initial value, counts as not set and gives a thumb of a tenth of the
	// track.
	float proportion = fProportion > 0 ? fProportion : 0.1f;
	float thumb = std::max(kMinThumb, std::floor(length * proportion));
	thumb = std::min(thumb, length);
	float offset = std::floor((length - thumb) * (fValue - fMin) / (fMax - fMin));
	if (fOrientation == B_VERTICAL)
		return BRect(track.left, track.top + offset, track.right, track.top + offset + thumb - 1);
	return BRect(track.left + offset, track.top, track.left + offset + thumb - 1, track.bottom);
}

void BScrollBar::DrawArrowButton(BRect frame, bool pressed, bool decrement)
{
	SetHighColor(pressed ? ControlLook::kButtonPressed : ControlLook::kPanel);
	FillRect(frame);
	if (pressed)
		ControlLook::DrawBevel(this, frame, ControlLook::kShadow, ControlLook::kLight);
	else
		ControlLook::DrawBevel(this, frame, ControlLook::kLight, ControlLook::kShadow);
	arrow_direction direction;
	if (fOrientation == B_VERTICAL)
		direction = decrement ? kArrowUp : kArrowDown;
	else
		direction = decrement ? kArrowLeft : kArrowRight;
	bool enabled = fMax > fMin;
	ControlLook::DrawArrow(this, frame.InsetByCopy(2, 2), direction,
		enabled ? ControlLook::kText : ControlLook::kShadow);
}

void BScrollBar::Draw(BRect)
{
	// From here on a change has to invalidate again, or it would not show.
	fWaitsForDraw = false;
	BRect bounds = Bounds();
	BRect track = TrackFrame();
	SetHighColor(kTrack);
	FillRect(track);
	// A shadow line along the track's edges makes it read as sunken.
	SetHighColor(ControlLook::kShadow);
	if (fOrientation == B_VERTICAL)
		StrokeLine(track.LeftTop(), track.LeftBottom());
	else
		StrokeLine(track.LeftTop(), track.RightTop());

	BRect thumb = ThumbFrame();
	if (thumb.IsValid()) {
		SetHighColor(ControlLook::kPanel);
		FillRect(thumb);
		ControlLook::DrawBevel(this, thumb, ControlLook::kLight, ControlLook::kDarkShadow);
		ControlLook::DrawBevel(this, thumb.InsetByCopy(1, 1), ControlLook::kLight,
			ControlLook::kShadow);
		// Three grip lines across the middle of the thumb.
		float mid = fOrientation == B_VERTICAL ? std::floor((thumb.top + thumb.bottom) / 2)
											   : std::floor((thumb.left + thumb.right) / 2);
		// The grip covers eight pixels, from mid - 3 to mid + 4, since each shadow line has a
		// light one beside it. Shorter thumbs go without.
		if (Length(thumb) >= 16) {
			for (int i = -1; i <= 1; i++) {
				float at = mid + i * 3;
				if (fOrientation == B_VERTICAL) {
					SetHighColor(ControlLook::kShadow);
					StrokeLine(BPoint(thumb.left + 3, at), BPoint(thumb.right - 3, at));
					SetHighColor(ControlLook::kLight);
					StrokeLine(BPoint(thumb.left + 3, at + 1), BPoint(thumb.right - 3, at + 1));
				} else {
					SetHighColor(ControlLook::kShadow);
					StrokeLine(BPoint(at, thumb.top + 3), BPoint(at, thumb.bottom - 3));
					SetHighColor(ControlLook::kLight);
					StrokeLine(BPoint(at + 1, thumb.top + 3), BPoint(at + 1, thumb.bottom - 3));
				}
			}
		}
	}
	DrawArrowButton(DecrementArrowFrame(), fPressed == kDecrement, true);
	DrawArrowButton(IncrementArrowFrame(), fPressed == kIncrement, false);
	(void)bounds;
}

void BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	// Taken before any SetValue below, so the tests compare the click with the thumb as it stood
	// when the button went down.
	BRect thumb = ThumbFrame();
	if (DecrementArrowFrame().Contains(where)) {
		fPressed = kDecrement;
		SetValue(fValue - fSmallStep);
	} else if (IncrementArrowFrame().Contains(where)) {
		fPressed = kIncrement;
		SetValue(fValue + fSmallStep);
	} else if (thumb.IsValid() && thumb.Contains(where)) {
		fPressed = kThumb;
		// Where in the thumb it was gripped. MouseMoved subtracts this, so the thumb does not jump
		// to put its start under the pointer.
		fDragOffset = Along(where) - Along(thumb.LeftTop());
	} else if (TrackFrame().Contains(where)) {
		// The track's frame includes the thumb, which is why the thumb is tested first; what is
		// left lies before or after it.
		bool before = thumb.IsValid() && Along(where) < Along(thumb.LeftTop());
		fPressed = before ? kPageUp : kPageDown;
		SetValue(fValue + (before ? -fLargeStep : fLargeStep));
	}
	// Needed even when the value did not change, as at the end of the range, so that a pressed
	// arrow is drawn pressed.
	InvalidateBar();
	// Keeps pointer events coming after the pointer leaves the bar, so a drag goes on and the
	// release is seen.
	SetMouseEventMask(B_POINTER_EVENTS, 0);
}

void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
	if (fPressed == kThumb) {
		BRect track = TrackFrame();
		BRect thumb = ThumbFrame();
		float free = Length(track) - Length(thumb);
		if (free > 0) {
			float offset = Along(where) - fDragOffset - Along(track.LeftTop());
			// The reverse of ThumbFrame: the thumb's new offset as a share of the free track picks
			// the value. With 75 pixels free and a range of 0 to 200, an offset of 30 gives 0.4
			// and so 80. The clamp holds the value at a limit when the pointer goes past the end.
			SetValue(fMin + (fMax - fMin) * std::clamp(offset / free, 0.0f, 1.0f));
		}
	}
	BView::MouseMoved(where, transit, dragged);
}

void BScrollBar::MouseUp(BPoint where)
{
	if (fPressed != kNone) {
		fPressed = kNone;
		InvalidateBar();
	}
}

void BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		// Each bar reads only the wheel axis it lies along. One unit of delta counts as three
		// small steps: with a small step of 10, a delta of 1 moves the value by 30.
		const char* name = fOrientation == B_VERTICAL ? "be:wheel_delta_y" : "be:wheel_delta_x";
		if (message->FindFloat(name, &delta) == B_OK && delta != 0)
			SetValue(fValue + delta * fSmallStep * 3);
		return;
	}
	BView::MessageReceived(message);
}

void BScrollBar::FrameResized(float width, float height)
{
	// The arrows, track and thumb all depend on the bounds, so the whole bar is out of date.
	InvalidateBar();
	BView::FrameResized(width, height);
}
