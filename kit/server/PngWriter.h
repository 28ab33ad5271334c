#pragma once
// Writes 32-bit pixels as a PNG file (8-bit RGB, no alpha), so that the
// headless screen can be looked at. Every write and the close are checked.

#include "SupportDefs.h"

// pixels: width x height B_RGB32 values (0xXXRRGGBB), rows stride values apart.
status_t write_png(const char* path, const uint32* pixels, int32 width, int32 height,
	int32 stride);
