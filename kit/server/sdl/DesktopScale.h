#pragma once
// The text scale an X11 desktop asks its programs for: the Xft.dpi resource
// that desktops put in the X server's resource database (192 for twice the
// size) and GDK_SCALE, which a session at twice the size sets for its
// programs. The larger of the two, so that a desktop that says 2x both ways
// gives 2, not 4; 1 when neither says anything.

float x11_desktop_scale();
