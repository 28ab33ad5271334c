#pragma once
// The state that the tooltip view and its polling thread share. Everything
// but quit_requested is guarded by the tooltip window's lock.

#include <atomic>

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include "tool_tip_settings.h"

class BWindow;
class TToolTipView;

struct tool_tip {
	// Tips show and stay only while the program is the active one.
	bool app_is_active = false;
	// The thread must end. Read before each lock attempt, so it is the one
	// field the thread reads without the lock.
	std::atomic<bool> quit_requested{false};
	// The requester wants the tip gone, until the next request is taken up.
	bool stop_requested = false;
	// stop_requested as the current pass found it.
	bool stop_seen = false;
	// A request that the thread has not taken up yet.
	bool restart_requested = false;
	// A tip was shown and hidden while show_once held.
	bool already_shown = false;
	// The tooltip window is shown.
	bool visible = false;
	// The last hide came after the hold time ran out: no tip until the
	// pointer moves.
	bool timed_out = false;
	// Screen coordinates: where the window is placed from, and the
	// reference of the movement test.
	BPoint anchor;
	// Screen coordinates: the requester's rectangle. The default one
	// contains no point, so no tip shows before the first request.
	BRect hot_rect;
	TToolTipView* view = nullptr;
	BWindow* window = nullptr;
	// system_time values: a hidden tip may show once the clock is later
	// than show_at, a shown one hides once it is later than hide_at.
	bigtime_t show_at = 0;
	bigtime_t hide_at = 0;
	tool_tip_settings settings;
};
