/*
 * Paints an alert's background in layers, each over the one before: panel, stripe, then an icon
 * made of plain ellipses and rectangles. The alert type picks the body colour and the mark, and
 * B_EMPTY_ALERT stops after the panel.
 */
#include "AlertView.h"

#include "Alert.h"
#include "ControlLook.h"

AlertView::AlertView(BRect frame, alert_type type)
	: BView(frame, "_alert_view_", B_FOLLOW_ALL, B_WILL_DRAW),
	  fType(type)
{
	SetViewColor(ControlLook::kPanel);
}

BRect AlertView::IconFrame()
{
	// Gives 18, 8 to 49, 39. The stripe ends at 29, so the icon straddles its edge. BAlert also
	// uses this frame to keep the buttons below the icon.
	return BRect(18, 8, 18 + kIconSize - 1, 8 + kIconSize - 1);
}

void AlertView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ControlLook::kPanel);
	FillRect(bounds);
	if (fType == B_EMPTY_ALERT)
		return;
	SetHighColor(ControlLook::kStripe);
	FillRect(BRect(bounds.left, bounds.top, bounds.left + kStripeWidth - 1, bounds.bottom));
	DrawIcon(IconFrame());
}

void AlertView::DrawIcon(BRect frame)
{
	rgb_color body;
	switch (fType) {
		case B_WARNING_ALERT:
		case B_IDEA_ALERT:
			body = make_color(250, 208, 52);
			break;
		case B_STOP_ALERT:
			body = make_color(214, 48, 40);
			break;
		default:
			body = make_color(72, 116, 204);
			break;
	}
	// A drop shadow, the round body with a dark rim and a light glint.
	SetHighColor(make_color(0, 0, 0, 255));
	SetHighColor(ControlLook::kShadow);
	FillEllipse(frame.OffsetByCopy(2, 2));
	SetHighColor(make_color(40, 40, 40));
	FillEllipse(frame);
	SetHighColor(body);
	// Inset by one pixel, so the dark ellipse beneath stays visible as the rim.
	FillEllipse(frame.InsetByCopy(1, 1));
	SetHighColor(tint_color(body, B_LIGHTEN_1_TINT));
	FillEllipse(BRect(frame.left + 7, frame.top + 4, frame.left + 14, frame.top + 9));

	float cx = (frame.left + frame.right) / 2;
	// Black on the yellow bodies, white on the red and blue ones.
	rgb_color mark = fType == B_WARNING_ALERT || fType == B_IDEA_ALERT
		? make_color(0, 0, 0) : make_color(255, 255, 255);
	SetHighColor(mark);
	if (fType == B_INFO_ALERT || fType == B_IDEA_ALERT) {
		// The letter i: a dot over a stem with a foot.
		FillEllipse(BRect(cx - 2, frame.top + 6, cx + 2, frame.top + 10));
		FillRect(BRect(cx - 2, frame.top + 13, cx + 2, frame.bottom - 7));
		FillRect(BRect(cx - 4, frame.top + 13, cx - 2, frame.top + 14));
		FillRect(BRect(cx - 4, frame.bottom - 7, cx + 4, frame.bottom - 6));
	} else {
		// An exclamation mark.
		FillRect(BRect(cx - 2, frame.top + 6, cx + 2, frame.bottom - 13));
		// With the icon's frame the stroke runs from 14 to 26 and the dot from 29 to 33.
		FillEllipse(BRect(cx - 2, frame.bottom - 10, cx + 2, frame.bottom - 6));
	}
}
