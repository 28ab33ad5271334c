#pragma once
// A frame around a group of views, with an optional label set into its top
// edge. A view bitmap given to a box is drawn under the frame.

#include "ControlLook.h"
#include "String.h"
#include "View.h"

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	~BBox() override;

	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	// Null or "" removes the label.
	void SetLabel(const char* label);
	const char* Label() const { return fLabel.IsEmpty() ? nullptr : fLabel.String(); }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

	// The part of the bounds inside the frame and below the label.
	BRect InnerFrame();

private:
	float LabelTop();

	BString fLabel;
	border_style fBorder;
};
