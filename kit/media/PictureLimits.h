#pragma once
// The largest picture the media kit decodes. A few bytes of a damaged header
// can announce any size the codec allows (a 1 KB file announcing 7439x33152
// made the decoder, the converter and the bitmap take 3 GB between them), so
// a picture is refused above this many pixels. It is twice 16K by 8K: every
// camera and every published movie format fits well within it.

#include <SupportDefs.h>

constexpr int64 kMaxPicturePixels = int64(16384) * 8192;

inline bool picture_fits(int64 width, int64 height)
{
	return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}
