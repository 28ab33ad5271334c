#pragma once
// Turns decoded pictures into 32-bit B, G, R, 255 pixels: with the matrix and
// range the stream is tagged with (untagged pictures as players treat them:
// BT.601 below 720 lines, BT.709 from 720, limited range), HDR and wide-gamut
// pictures brought to a BT.709 screen (see ColourVolume), interlaced ones
// deinterlaced when asked, cropped exactly as the stream says, at the
// requested size, upright.

#include <SupportDefs.h>

#include "ColourVolume.h"
#include "FilterGraph.h"
#include "MovieSource.h"

struct AVFrame;
struct SwsContext;

class FrameConverter {
public:
	FrameConverter();
	~FrameConverter();

	FrameConverter(const FrameConverter&) = delete;
	FrameConverter& operator=(const FrameConverter&) = delete;

	void SetOrientation(const PictureOrientation& orientation) { fOrientation = orientation; }
	const PictureOrientation& Orientation() const { return fOrientation; }
	// The light levels the stream's container tells, for pictures that
	// carry none of their own.
	void SetStreamLevels(const light_levels& levels) { fStreamLevels = levels; }
	// Pictures the decoder marks interlaced are deinterlaced within the
	// picture, one picture for one: a still has no neighbours to take from.
	void SetDeinterlace(bool deinterlace) { fDeinterlace = deinterlace; }

	// What the last conversion did with the picture's colours, and whether
	// it deinterlaced it.
	const ColourVolume& UsedVolume() const { return fUsedVolume; }
	bool Deinterlaced() const { return fDeinterlaced; }

	// The matrix (an SWS_CS_ constant; 0 for RGB pictures) and range that
	// the last conversion read the picture with; false before the first.
	bool UsedColour(int* matrix, bool* fullRange) const;

	// width and height are those of the output, after the turn.
	status_t Convert(const AVFrame* picture, uint8* destination, uint32 width, uint32 height,
		uint32 bytesPerRow);

private:
	status_t PrepareScaler(const AVFrame* picture, int width, int height);
	// The picture through the filters it needs, or itself.
	status_t Filter(const AVFrame* picture, const AVFrame** result);

	PictureOrientation fOrientation;
	SwsContext* fScaler = nullptr;
	struct ScalerKey {
		int format, width, height, colorspace, range, outWidth, outHeight;
		bool operator==(const ScalerKey&) const = default;
	} fKey = {};
	AVFrame* fSource = nullptr;
	// What the scaler writes into: a frame allocated as the libraries
	// allocate their own, rows and end padded, kept while the size holds.
	AVFrame* fTarget = nullptr;
	bool fPrepared = false;
	int fUsedMatrix = 0;
	bool fUsedFullRange = false;

	light_levels fStreamLevels;
	bool fDeinterlace = false;
	FilterGraph fFilters;
	AVFrame* fFiltered = nullptr;
	ColourVolume fUsedVolume;
	bool fDeinterlaced = false;
};
