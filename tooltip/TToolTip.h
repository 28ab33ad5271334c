#pragma once
// The tooltip window: borderless, above every window, hidden until its view's
// thread shows a tip, and never taking the focus. It hands the tooltip
// requests on to its view.

#include <Window.h>

#include "tool_tip_settings.h"

class BMessage;
class TToolTipView;

class TToolTip : public BWindow {
public:
	// Null settings give the defaults. The window runs at once and stays
	// hidden.
	explicit TToolTip(const tool_tip_settings* settings);
	~TToolTip() override;

	void MessageReceived(BMessage* message) override;

	void GetSettings(tool_tip_settings* settings);
	void SetSettings(const tool_tip_settings* settings);

private:
	TToolTipView* fView;
};
