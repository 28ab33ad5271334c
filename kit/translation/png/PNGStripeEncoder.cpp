/*
 * Turns a picture into one zlib stream of filtered RGB rows, compressed as separate stripes in
 * parallel. Encode divides the rows, has CompressStripe filter and deflate each stripe on some
 * thread, then joins the checksums and builds the stream's header and trailer. Stripes after the
 * first are primed with the bytes that precede them, so matches can reach across the border.
 * PieceData and PieceSize hand out the result in stream order; they need an Encode that returned
 * B_OK, and stripe memory lasts until the next Encode or the destructor.
 */
#include "PNGStripeEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "BitmapSource.h"
#include "ParallelWork.h"

namespace {

constexpr int kBytesPerPixel = 3;
constexpr size_t kWindowBytes = 32 * 1024;

enum FilterType : uint8 { kFilterNone, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

// Picks whichever of a (left), b (above) and c (above left) is nearest to a + b - c, with ties
// going to a, then b. For a = 10, b = 20, c = 15 the distances are 5, 5 and 0, so c is returned.
inline uint8 Paeth(int a, int b, int c)
{
	int pa = std::abs(b - c);
	int pb = std::abs(a - c);
	int pc = std::abs(a + b - 2 * c);
	if (pa <= pb && pa <= pc)
		return uint8(a);
	return uint8(pb <= pc ? b : c);
}

// Writes the filtered row (without its type byte) and returns the sum of
// the residuals' magnitudes as signed bytes.
uint32 Filter(FilterType type, const uint8* row, const uint8* prior, size_t length, uint8* out)
{
	uint32 sum = 0;
	auto take = [&](size_t i, uint8 value) {
		out[i] = value;
		// Read as a signed byte, a residual of 255 is -1 and adds 1, so small differences either
		// way count as cheap.
		sum += uint32(std::abs(int(int8(value))));
	};
	switch (type) {
		case kFilterNone:
			for (size_t i = 0; i < length; i++)
				take(i, row[i]);
			break;
		case kFilterSub:
			// The first pixel has no left neighbour, which counts as zero.
			for (size_t i = 0; i < kBytesPerPixel; i++)
				take(i, row[i]);
			for (size_t i = kBytesPerPixel; i < length; i++)
				take(i, uint8(row[i] - row[i - kBytesPerPixel]));
			break;
		case kFilterUp:
			for (size_t i = 0; i < length; i++)
				take(i, uint8(row[i] - prior[i]));
			break;
		case kFilterAverage:
			for (size_t i = 0; i < kBytesPerPixel; i++)
				take(i, uint8(row[i] - (prior[i] >> 1)));
			for (size_t i = kBytesPerPixel; i < length; i++)
				take(i, uint8(row[i] - ((row[i - kBytesPerPixel] + prior[i]) >> 1)));
			break;
		case kFilterPaeth:
			for (size_t i = 0; i < kBytesPerPixel; i++)
				take(i, uint8(row[i] - prior[i]));
			for (size_t i = kBytesPerPixel; i < length; i++)
				take(i, uint8(row[i] - Paeth(row[i - kBytesPerPixel], prior[i],
					prior[i - kBytesPerPixel])));
			break;
	}
	return sum;
}

// Filters one row into out (type byte first). scratch holds one row.
void FilterRow(PNGFilter mode, const uint8* row, const uint8* prior, size_t length,
	uint8* out, uint8* scratch)
{
	if (mode != PNGFilter::kAdaptive) {
		// The fixed modes must have the same numbers as FilterType, since the value is cast and
		// written as the row's type byte.
		FilterType type = FilterType(int(mode));
		out[0] = type;
		Filter(type, row, prior, length, out + 1);
		return;
	}
	FilterType best = kFilterNone;
	uint32 bestSum = Filter(kFilterNone, row, prior, length, out + 1);
	for (FilterType type : {kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth}) {
		uint32 sum = Filter(type, row, prior, length, scratch);
		// out already holds the best row so far, so a trial is copied only when strictly better;
		// on a tie the earlier filter stays.
		if (sum < bestSum) {
			bestSum = sum;
			best = type;
			memcpy(out + 1, scratch, length);
		}
	}
	out[0] = best;
}

} // namespace

struct PNGStripeEncoder::Stripe {
	int32 firstRow = 0;
	int32 endRow = 0;
	uint8* data = nullptr;      // malloc'd deflate output
	size_t size = 0;
	uLong adler = 1;
	status_t status = B_OK;
};

PNGStripeEncoder::PNGStripeEncoder() = default;

PNGStripeEncoder::~PNGStripeEncoder()
{
	Release();
}

void PNGStripeEncoder::Release()
{
	// Stripes that failed or never ran hold a null pointer, which free accepts.
	for (int32 i = 0; i < fStripeCount; i++)
		free(fStripes[i].data);
	delete[] fStripes;
	fStripes = nullptr;
	fStripeCount = 0;
}

namespace {

status_t CompressStripe(const BitmapSource& bitmap, const png_stripe_options& options,
	bool last, int32 firstRow, int32 endRow, uint8** outData, size_t* outSize, uLong* outAdler)
{
	const size_t rowBytes = size_t(bitmap.Width()) * kBytesPerPixel;
	const size_t lineBytes = rowBytes + 1;
	// Rows before the stripe are filtered again here to prime the compressor
	// with exactly the bytes that precede the stripe in the stream.
	const int32 primeRows = firstRow == 0 ? 0
		: int32(std::min<size_t>(size_t(firstRow), (kWindowBytes + lineBytes - 1) / lineBytes));
	// For a width of 1000 a line takes 3001 bytes, so 11 rows (33,011 bytes) are enough to fill
	// the 32 KiB window.
	const int32 startRow = firstRow - primeRows;
	const size_t filteredBytes = size_t(endRow - startRow) * lineBytes;

	// One block: two source rows, one scratch row, the filtered lines.
	uint8* work = static_cast<uint8*>(malloc(3 * rowBytes + filteredBytes));
	if (!work)
		return B_NO_MEMORY;
	uint8* prior = work;
	uint8* row = prior + rowBytes;
	uint8* scratch = row + rowBytes;
	uint8* filtered = scratch + rowBytes;
	// Filtering needs the unfiltered row above; above the picture's first row it counts as zeros.
	if (startRow > 0)
		bitmap.RowToRGB(startRow - 1, prior);
	else
		memset(prior, 0, rowBytes);
	for (int32 y = startRow; y < endRow; y++) {
		bitmap.RowToRGB(y, row);
		FilterRow(options.filter, row, prior, rowBytes,
			filtered + size_t(y - startRow) * lineBytes, scratch);
		// The current row becomes the next one's prior without a copy.
		std::swap(prior, row);
	}

	// The checksum and the compressed output cover the stripe's own lines; the priming lines serve
	// only as dictionary.
	const uint8* own = filtered + size_t(primeRows) * lineBytes;
	const size_t ownBytes = size_t(endRow - firstRow) * lineBytes;
	*outAdler = adler32(1, own, uInt(ownBytes));

	z_stream z = {};
	// Negative window bits ask for raw deflate without a zlib header or checksum, as those exist
	// once for the whole stream.
	if (deflateInit2(&z, options.level, Z_DEFLATED, -15, 8, options.strategy) != Z_OK) {
		free(work);
		return B_NO_MEMORY;
	}
	if (primeRows > 0) {
		size_t primeBytes = std::min(kWindowBytes, size_t(primeRows) * lineBytes);
		// Takes the bytes directly before the stripe, at most 32 KiB of them.
		deflateSetDictionary(&z, own - primeBytes, uInt(primeBytes));
	}
	// Room for the worst case and the flush marker, so one call does it.
	size_t capacity = deflateBound(&z, uLong(ownBytes)) + 64;
	uint8* out = static_cast<uint8*>(malloc(capacity));
	if (!out) {
		deflateEnd(&z);
		free(work);
		return B_NO_MEMORY;
	}
	z.next_in = const_cast<Bytef*>(own);
	z.avail_in = uInt(ownBytes);
	z.next_out = out;
	z.avail_out = uInt(capacity);
	// A sync flush ends a stripe on a byte boundary without closing the stream, so the next can
	// simply be appended; only the last one finishes it.
	const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
	status_t status = B_OK;
	for (;;) {
		int result = deflate(&z, flush);
		if (result == Z_STREAM_END || (result == Z_OK && !last && z.avail_out > 0
				&& z.avail_in == 0))
			break;
		if (result != Z_OK && result != Z_BUF_ERROR) {
			status = B_ERROR;
			break;
		}
		// With the output full, the buffer doubles and deflate continues after the bytes already
		// produced. If realloc fails, out is still valid and is freed below.
		if (z.avail_out == 0) {
			size_t used = capacity;
			capacity *= 2;
			uint8* grown = static_cast<uint8*>(realloc(out, capacity));
			if (!grown) {
				status = B_NO_MEMORY;
				break;
			}
			out = grown;
			z.next_out = out + used;
			z.avail_out = uInt(capacity - used);
		}
	}
	size_t produced = capacity - z.avail_out;
	deflateEnd(&z);
	free(work);
	if (status != B_OK) {
		free(out);
		return status;
	}
	*outData = out;
	*outSize = produced;
	return B_OK;
}

} // namespace

status_t PNGStripeEncoder::Encode(const BitmapSource& bitmap, const png_stripe_options& options)
{
	Release();
	const int32 height = bitmap.Height();
	const size_t lineBytes = size_t(bitmap.Width()) * kBytesPerPixel + 1;
	const int32 rowsPerStripe = int32(std::clamp<size_t>(options.stripeBytes / lineBytes, 1,
		size_t(height)));
	// Rounds up: 100 rows at 30 a stripe make 4 stripes, the last with 10 rows.
	const int32 count = (height + rowsPerStripe - 1) / rowsPerStripe;
	fStripes = new (std::nothrow) Stripe[size_t(count)];
	if (!fStripes)
		return B_NO_MEMORY;
	// Set only once the array exists, because Release loops over this count.
	fStripeCount = count;
	for (int32 i = 0; i < count; i++) {
		fStripes[i].firstRow = i * rowsPerStripe;
		fStripes[i].endRow = std::min(height, (i + 1) * rowsPerStripe);
	}

	// Each job writes to its own stripe alone, so no lock is needed.
	translation_internal::run_in_parallel(count, options.threads, [&](int32 i) {
		Stripe& s = fStripes[i];
		s.status = CompressStripe(bitmap, options, i == count - 1, s.firstRow, s.endRow, &s.data,
			&s.size, &s.adler);
	});

	uLong adler = 1;
	for (int32 i = 0; i < count; i++) {
		if (fStripes[i].status != B_OK)
			return fStripes[i].status;
		size_t own = size_t(fStripes[i].endRow - fStripes[i].firstRow) * lineBytes;
		// Joins the checksums in row order using each stripe's uncompressed length, which gives
		// the checksum of the whole filtered picture.
		adler = adler32_combine(adler, fStripes[i].adler, z_off_t(own));
	}

	const int level = options.level;
	const uint8 levelFlag = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
	fHeader[0] = 0x78;    // deflate with a 32 KiB window
	fHeader[1] = uint8(levelFlag << 6);
	// The two header bytes, read as a big-endian number, must be a multiple of 31. At level 6 the
	// second byte starts as 128; 30,848 leaves a remainder of 3, so it becomes 156.
	fHeader[1] = uint8(fHeader[1] + 31 - (fHeader[0] * 256 + fHeader[1]) % 31);
	// The checksum is stored with its high byte first, as zlib requires.
	fTrailer[0] = uint8(adler >> 24);
	fTrailer[1] = uint8(adler >> 16);
	fTrailer[2] = uint8(adler >> 8);
	fTrailer[3] = uint8(adler);
	return B_OK;
}

// index must lie between 0 and fStripeCount + 1: with 4 stripes, 0 is the header, 1 to 4 the
// stripes and 5 the trailer.
const uint8* PNGStripeEncoder::PieceData(int32 index) const
{
	if (index == 0)
		return fHeader;
	if (index == fStripeCount + 1)
		return fTrailer;
	return fStripes[index - 1].data;
}

size_t PNGStripeEncoder::PieceSize(int32 index) const
{
	if (index == 0)
		return sizeof(fHeader);
	if (index == fStripeCount + 1)
		return sizeof(fTrailer);
	return fStripes[index - 1].size;
}
