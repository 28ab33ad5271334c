#pragma once
// A scroll bar: arrows at both ends, a track, and a thumb whose size shows
// how much of the target is visible. Moving it scrolls the target view;
// the target's content decides the range (SetRange, SetProportion).

#include "View.h"

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

enum orientation : uint32 {
	B_HORIZONTAL = 0,
	B_VERTICAL = 1,
};

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	// The value is clamped to the range; a change scrolls the target.
	void SetValue(float value);
	float Value() const { return fValue; }
	virtual void ValueChanged(float newValue);

	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	// The visible part of the target, from 0 to 1: the thumb's share.
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	// An arrow moves by the small step, a click in the track by the large.
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;

	void SetTarget(BView* target);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void MouseUp(BPoint where) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;

	// Geometry, in the bar's coordinates (public for tests and the look).
	BRect DecrementArrowFrame() const;
	BRect IncrementArrowFrame() const;
	BRect TrackFrame() const;
	BRect ThumbFrame() const;

private:
	enum Part { kNone, kDecrement, kIncrement, kPageUp, kPageDown, kThumb };

	float Along(BPoint point) const;
	float Length(BRect rect) const;
	void DrawArrowButton(BRect frame, bool pressed, bool decrement);
	void InvalidateBar();

	BView* fTarget;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue = 0;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;
	Part fPressed = kNone;
	float fDragOffset = 0;
	// The whole bar is invalidated and not yet drawn.
	bool fWaitsForDraw = false;
};
