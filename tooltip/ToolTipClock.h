#pragma once
// What the tooltip thread reads from the system on each pass: the clock, the
// pointer, and its sleep between passes. The program runs on the system's
// own; a test puts in its own, before the tooltip window is made, so that it
// can step the thread pass by pass with a clock and a pointer it controls.

#include <Point.h>
#include <SupportDefs.h>

class BView;

struct ToolTipClock {
	bigtime_t (*now)();
	void (*sleep)(bigtime_t microseconds);
	// The pointer in screen coordinates and the pressed buttons, asked
	// through the view while its window is locked.
	void (*pointer)(BView* view, BPoint* where, uint32* buttons);

	// system_time, snooze and the view's GetMouse.
	static const ToolTipClock& System();
	// The clock that threads started from now on use; null puts the
	// system's back.
	static void Use(const ToolTipClock* clock);
	static const ToolTipClock& Current();
};
