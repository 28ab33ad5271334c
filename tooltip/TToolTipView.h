#pragma once
// The tooltip window's one view: keeps the text to show, sizes and places
// its window for it, draws the tip, and owns the thread that decides when
// the tip shows and hides.

#include <OS.h>
#include <View.h>

#include "tool_tip.h"
#include "tool_tip_settings.h"

class BMessage;
struct ToolTipClock;

class TToolTipView : public BView {
public:
	// Null settings give the defaults.
	explicit TToolTipView(const tool_tip_settings* settings);
	~TToolTipView() override;

	void MessageReceived(BMessage* message) override;
	void AllAttached() override;
	void Draw(BRect updateRect) override;

	void GetSettings(tool_tip_settings* settings);
	void SetSettings(const tool_tip_settings* settings);
	// Sizes the window for the text and places it next to the anchor,
	// inside the screen. The caller holds the window's lock.
	void AdjustWindow();

	static status_t ToolTipThread(void* data);

private:
	friend class ToolTipTestAccess;

	// One pass of the thread, with the window locked.
	static void Pass(tool_tip* tip, const ToolTipClock& clock);

	// The text, or the empty one while the first copy could not be made.
	const char* Text() const { return fString != nullptr ? fString : ""; }

	char* fString;
	thread_id fThread = -1;
	tool_tip fTip;
};
