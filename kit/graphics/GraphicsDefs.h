#pragma once
// Colours and pixel layouts.

#include "SupportDefs.h"

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	constexpr bool operator==(const rgb_color& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	constexpr bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

// Pixel layouts. In memory, B_RGB32 is blue, green, red and one byte that
// carries nothing; B_RGBA32 is the same with alpha in the fourth byte.
enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB24 = 0x0003,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_GRAY8 = 0x0002,
	B_RGB24_BIG = 0x1003,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
};

// Bytes a pixel of the layout takes, 0 for an unknown one.
int32 bytes_per_pixel(color_space space);
