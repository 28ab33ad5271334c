#pragma once
// The background of an alert: the panel, the darker stripe down its left
// side and the icon that tells what kind of alert it is.

#include "View.h"

enum alert_type : uint32;

class AlertView : public BView {
public:
	AlertView(BRect frame, alert_type type);

	void Draw(BRect updateRect) override;

	// The stripe's width and where the icon goes.
	static constexpr float kStripeWidth = 30;
	static constexpr float kIconSize = 32;
	static BRect IconFrame();

private:
	void DrawIcon(BRect frame);

	alert_type fType;
};
