#include "TToolTipView.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <Font.h>
#include <GraphicsDefs.h>
#include <Locker.h>
#include <Message.h>
#include <Screen.h>
#include <Window.h>

#include "MessageCodes.h"
#include "ToolTipClock.h"

namespace {

const rgb_color kVIEW_COLOR = {255, 203, 0, 255};
const rgb_color kLIGHT_VIEW_COLOR = {255, 255, 80, 255};
const rgb_color kDARK_VIEW_COLOR = {175, 123, 0, 255};
const rgb_color kTEXT_COLOR = {0, 0, 0, 255};

const bigtime_t kPollInterval = 50000;
// The pointer may wander this far on each axis without counting as a move.
const int32 kMoveSlop = 4;

// Truncation toward zero to a 32-bit integer. A plain conversion of a value
// that is not a number, or lies beyond the range, is undefined: those give 0
// and the range's nearest end.
int32 truncate_to_int32(float value)
{
	if (std::isnan(value))
		return 0;
	if (value <= float(std::numeric_limits<int32>::min()))
		return std::numeric_limits<int32>::min();
	if (value >= float(std::numeric_limits<int32>::max()))
		return std::numeric_limits<int32>::max();
	return int32(value);
}

bool pointer_moved(BPoint anchor, BPoint pointer)
{
	int64 dx = int64(truncate_to_int32(anchor.x)) - truncate_to_int32(pointer.x);
	int64 dy = int64(truncate_to_int32(anchor.y)) - truncate_to_int32(pointer.y);
	return std::llabs(dx) > kMoveSlop || std::llabs(dy) > kMoveSlop;
}

// A deadline has passed once the clock is strictly later than it.
bool passed(const ToolTipClock& clock, bigtime_t deadline)
{
	return clock.now() > deadline;
}

char* copy_text(const char* text)
{
	size_t length = strlen(text);
	char* copy = static_cast<char*>(malloc(length + 1));
	if (copy != nullptr)
		memcpy(copy, text, length + 1);
	return copy;
}

} // namespace

TToolTipView::TToolTipView(const tool_tip_settings* settings)
	: BView(BRect(0, 0, 10, 10), "tool_tip", B_FOLLOW_ALL, B_WILL_DRAW),
	  fString(nullptr)
{
	fTip.settings = settings != nullptr ? *settings : tool_tip_settings();
	fString = copy_text("");
	SetFont(&fTip.settings.font, B_FONT_ALL);
	SetViewColor(kVIEW_COLOR);
}

TToolTipView::~TToolTipView()
{
	// Runs with the window locked; the thread never waits for that lock and
	// looks at the flag before every attempt, so the join ends within a pass.
	fTip.quit_requested.store(true);
	if (fThread >= 0)
		wait_for_thread(fThread, nullptr);
	free(fString);
}

void TToolTipView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SOME_APP_ACTIVATED:
			message->FindBool("active", &fTip.app_is_active);
			break;
		case TOOL_TIP_START: {
			// A request without its text shows an empty tip rather than
			// reading a text that is not there; one whose copy cannot be
			// made is dropped, keeping the earlier text and place.
			const char* text = nullptr;
			if (message->FindString("string", &text) != B_OK)
				text = "";
			char* copy = copy_text(text);
			if (copy == nullptr)
				break;
			message->FindPoint("start", &fTip.anchor);
			message->FindRect("bounds", &fTip.hot_rect);
			free(fString);
			fString = copy;
			AdjustWindow();
			fTip.restart_requested = true;
			break;
		}
		case TOOL_TIP_STOP:
			fTip.stop_requested = true;
			break;
		default:
			// Nothing else is meant for the tip; it goes no further.
			break;
	}
}

void TToolTipView::AllAttached()
{
	fTip.app_is_active = true;
	fTip.quit_requested.store(false);
	fTip.stop_seen = true;
	fTip.view = this;
	fTip.window = Window();
	fThread = spawn_thread(ToolTipThread, "tip_thread", B_DISPLAY_PRIORITY, &fTip);
	if (fThread >= 0)
		resume_thread(fThread);
}

void TToolTipView::Draw(BRect)
{
	// The whole tip every time: the platform has filled it with the view
	// colour already.
	BRect bounds = Bounds();
	SetHighColor(make_color(0, 0, 0, 255));
	StrokeRect(bounds, B_SOLID_HIGH);

	BRect inner = bounds;
	inner.InsetBy(1, 1);
	SetHighColor(kLIGHT_VIEW_COLOR);
	StrokeLine(BPoint(inner.left, inner.bottom), BPoint(inner.left, inner.top), B_SOLID_HIGH);
	StrokeLine(BPoint(inner.left + 1, inner.top), BPoint(inner.right - 1, inner.top),
		B_SOLID_HIGH);
	SetHighColor(kDARK_VIEW_COLOR);
	StrokeLine(BPoint(inner.right, inner.top), BPoint(inner.right, inner.bottom), B_SOLID_HIGH);
	StrokeLine(BPoint(inner.right - 1, inner.bottom), BPoint(inner.left + 1, inner.bottom),
		B_SOLID_HIGH);

	BFont font;
	GetFont(&font);
	font_height height;
	font.GetHeight(&height);
	MovePenTo(5, height.ascent + 3);

	const char* text = Text();
	char* truncated = static_cast<char*>(malloc(strlen(text) + 16));
	if (truncated == nullptr)
		return;
	const char* strings[] = {text};
	char* results[] = {truncated};
	font.GetTruncatedStrings(strings, 1, B_TRUNCATE_END, bounds.Width() - 8 + 1, results);
	SetLowColor(kVIEW_COLOR);
	SetHighColor(kTEXT_COLOR);
	DrawString(truncated);
	free(truncated);
}

void TToolTipView::GetSettings(tool_tip_settings* settings)
{
	BAutolock<BWindow> lock(Window());
	*settings = fTip.settings;
}

void TToolTipView::SetSettings(const tool_tip_settings* settings)
{
	BAutolock<BWindow> lock(Window());
	bool fontChanged = settings->font != fTip.settings.font;
	fTip.settings = *settings;
	if (fontChanged) {
		SetFont(&fTip.settings.font, B_FONT_ALL);
		if (Window() != nullptr)
			AdjustWindow();
	}
}

void TToolTipView::AdjustWindow()
{
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	screen.InsetBy(2, 2);
	const BFont& font = fTip.settings.font;
	font_height metrics;
	font.GetHeight(&metrics);

	float w = font.StringWidth(Text()) + 8;
	float h = metrics.ascent + metrics.descent + metrics.leading + 6;

	// Comparisons with a value that is not a number are false: no clamp and
	// no flip then.
	float x = fTip.anchor.x + 10;
	if (x + w > screen.right)
		x = screen.right - w;
	float y = fTip.anchor.y + 16;
	if (y + h > screen.bottom) {
		y = screen.bottom - h;
		// Clamped up, the tip would cover the pointer or sit just below
		// it: it goes above the pointer instead.
		if (fTip.anchor.y >= y - 4 && fTip.anchor.y <= y + h)
			y = fTip.anchor.y - 16 - h;
	}
	// Narrowed rather than pushed off the left or top edge.
	if (x < screen.left) {
		w -= screen.left - x;
		x = screen.left;
	}
	if (y < screen.top) {
		h -= screen.top - y;
		y = screen.top;
	}

	x = float(truncate_to_int32(x));
	y = float(truncate_to_int32(y));
	w = float(truncate_to_int32(w));
	h = float(truncate_to_int32(h));
	Window()->MoveTo(x, y);
	Window()->ResizeTo(w, h);
	Invalidate(Bounds());
}

status_t TToolTipView::ToolTipThread(void* data)
{
	tool_tip* tip = static_cast<tool_tip*>(data);
	const ToolTipClock clock = ToolTipClock::Current();
	while (!tip->quit_requested.load()) {
		// Never waits for the lock: the window's thread may be the one
		// destroying this view and waiting for this thread.
		if (tip->window->LockWithTimeout(0) == B_OK) {
			Pass(tip, clock);
			tip->window->Unlock();
		}
		clock.sleep(kPollInterval);
	}
	return 0;
}

void TToolTipView::Pass(tool_tip* tip, const ToolTipClock& clock)
{
	BPoint pointer;
	uint32 buttons = 0;
	clock.pointer(tip->view, &pointer, &buttons);
	const bool buttonDown = buttons != 0;
	const tool_tip_settings& settings = tip->settings;
	tip->stop_seen = tip->stop_requested;

	if (tip->restart_requested) {
		// A new request: whatever shows goes, and the delay starts again.
		if (tip->visible)
			tip->window->Hide();
		tip->stop_requested = false;
		tip->stop_seen = false;
		tip->restart_requested = false;
		tip->already_shown = false;
		tip->visible = false;
		tip->show_at = clock.now() + settings.show_delay;
	} else if (tip->visible) {
		bool hide = tip->stop_requested || !settings.enabled || !tip->app_is_active
			|| !tip->hot_rect.Contains(pointer) || passed(clock, tip->hide_at)
			|| pointer_moved(tip->anchor, pointer) || buttonDown;
		if (hide) {
			tip->window->Hide();
			tip->already_shown = settings.show_once;
			tip->visible = false;
			tip->timed_out = passed(clock, tip->hide_at);
			tip->show_at = clock.now() + settings.show_delay;
		}
	} else {
		bool show = settings.enabled && !tip->stop_seen && tip->app_is_active
			&& !tip->already_shown && !tip->timed_out && !buttonDown
			&& tip->hot_rect.Contains(pointer) && passed(clock, tip->show_at);
		if (show) {
			tip->anchor = pointer;
			tip->view->AdjustWindow();
			tip->window->Show();
			tip->window->Activate(false);
			tip->visible = true;
			tip->hide_at = clock.now() + settings.hold_time;
		} else if (pointer_moved(tip->anchor, pointer)) {
			tip->anchor = pointer;
			tip->show_at = clock.now() + settings.show_delay;
			tip->timed_out = false;
		}
	}

	if (buttonDown)
		tip->show_at = clock.now() + settings.show_delay;
}
