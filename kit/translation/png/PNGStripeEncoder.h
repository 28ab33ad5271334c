#pragma once
// Filters and compresses a picture into the zlib stream of a PNG's image
// data, on several cores at once. The rows are cut into stripes of a fixed
// size; each stripe is filtered with its rows' true neighbours and deflated
// on its own, primed with the 32 KiB of data before it and ended with a sync
// flush, so the stripes join into one ordinary zlib stream (as parallel
// gzip tools do) and cost almost nothing in size. The stripe size does not
// depend on the number of cores: the same picture gives the same file on
// every machine.

#include <cstddef>

#include "SupportDefs.h"

class BitmapSource;

enum class PNGFilter {
	kNone,
	kSub,
	kUp,
	kAverage,
	kPaeth,
	// Per row, the filter whose output has the smallest sum of magnitudes,
	// the heuristic the PNG authors recommend.
	kAdaptive,
};

struct png_stripe_options {
	int level = 6;              // zlib level, 1 to 9
	PNGFilter filter = PNGFilter::kAdaptive;
	int strategy = 0;           // Z_DEFAULT_STRATEGY, or Z_FILTERED and the like
	int threads = 0;            // 0: one per core the process may use
	size_t stripeBytes = 128 * 1024;
};

class PNGStripeEncoder {
public:
	PNGStripeEncoder();
	~PNGStripeEncoder();

	PNGStripeEncoder(const PNGStripeEncoder&) = delete;
	PNGStripeEncoder& operator=(const PNGStripeEncoder&) = delete;

	status_t Encode(const BitmapSource& bitmap, const png_stripe_options& options);

	// The zlib stream in pieces, to be written one after the other: the
	// header, each stripe's deflate data, then the checksum.
	int32 CountPieces() const { return fStripeCount + 2; }
	const uint8* PieceData(int32 index) const;
	size_t PieceSize(int32 index) const;

private:
	struct Stripe;

	void Release();

	Stripe* fStripes = nullptr;
	int32 fStripeCount = 0;
	uint8 fHeader[2] = {};
	uint8 fTrailer[4] = {};
};
