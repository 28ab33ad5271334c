/*
 * Keeps one atomic pointer to the clock in use: Use replaces it, and Current reads it, falling
 * back to the system's table while it is null.
 */
#include "ToolTipClock.h"

#include <atomic>

#include <OS.h>
#include <View.h>

namespace {

bigtime_t system_now()
{
	return system_time();
}

void system_sleep(bigtime_t microseconds)
{
	snooze(microseconds);
}

void view_pointer(BView* view, BPoint* where, uint32* buttons)
{
	BPoint location;
	view->GetMouse(&location, buttons, true);
	*where = view->ConvertToScreen(location);
}

const ToolTipClock kSystemClock = {system_now, system_sleep, view_pointer};

std::atomic<const ToolTipClock*> sClock{nullptr};

} // namespace

const ToolTipClock& ToolTipClock::System()
{
	return kSystemClock;
}

void ToolTipClock::Use(const ToolTipClock* clock)
{
	// Only the pointer is stored, so the clock must outlive its use.
	sClock.store(clock);
}

const ToolTipClock& ToolTipClock::Current()
{
	const ToolTipClock* clock = sClock.load();
	return clock != nullptr ? *clock : kSystemClock;
}
