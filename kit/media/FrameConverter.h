#pragma once
// Turns decoded pictures into 32-bit B, G, R, 255 pixels: with the matrix and
// range the stream is tagged with (untagged pictures as players treat them:
// BT.601 below 720 lines, BT.709 from 720, limited range), cropped exactly as
// the stream says, at the requested size, upright.

#include <SupportDefs.h>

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

	// The matrix (an SWS_CS_ constant; 0 for RGB pictures) and range that
	// the last conversion read the picture with; false before the first.
	bool UsedColour(int* matrix, bool* fullRange) const;

	// width and height are those of the output, after the turn.
	status_t Convert(const AVFrame* picture, uint8* destination, uint32 width, uint32 height,
		uint32 bytesPerRow);

private:
	status_t PrepareScaler(const AVFrame* picture, int width, int height);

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
};
