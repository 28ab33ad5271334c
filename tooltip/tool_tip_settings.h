#pragma once
// How tips behave and look: the record that callers read and replace through
// the tooltip window, copied member by member.

#include <Font.h>
#include <SupportDefs.h>

struct tool_tip_settings {
	// Tips may show at all; when it turns false a shown tip hides.
	bool enabled = true;
	// A tip that has shown and hidden again does not come back until the
	// next request.
	bool show_once = false;
	// How long the pointer must rest in the requester's rectangle, in
	// microseconds, before the tip shows.
	bigtime_t show_delay = 500000;
	// How long a shown tip stays before it hides by itself.
	bigtime_t hold_time = 3000000;
	// The font the text is measured and drawn in.
	BFont font = *be_plain_font;
};
