/*
 * Obtains a picture's pixels and hands them out a row at a time as 24-bit colour. SetTo either
 * borrows the bitmap of a BBitmapStream or reads header and pixels into a bitmap it owns, then
 * caches the address, size, row length and colour space. The row methods use only those cached
 * values, so SetTo must succeed first and a borrowed bitmap must stay alive while rows are read.
 */
#include "BitmapSource.h"

#include <new>

#include "Bitmap.h"
#include "BitmapHeader.h"
#include "BitmapStream.h"

BitmapSource::BitmapSource() = default;
BitmapSource::~BitmapSource() = default;

status_t BitmapSource::SetTo(BPositionIO* source)
{
	if (!source)
		return B_BAD_VALUE;
	const BBitmap* bitmap = nullptr;
	auto* stream = dynamic_cast<BBitmapStream*>(source);
	// Lending is limited to a stream at its start, since from another position a read would not
	// begin with the header. Any failed test falls through to plain reading.
	if (stream && stream->Position() == 0 && (bitmap = stream->Bitmap()) != nullptr) {
		// Reading it through the stream would only copy it; the stream is
		// left where a full read would have left it.
		off_t size = 0;
		stream->GetSize(&size);
		stream->Seek(size, SEEK_SET);
	} else {
		uint8 raw[kTranslatorBitmapHeaderSize];
		// Too few bytes for a header means the data is not this format; once a header has been
		// accepted, a shortfall counts as illegal data instead.
		if (source->ReadExactly(raw, sizeof(raw)) != B_OK)
			return B_NO_TRANSLATOR;
		TranslatorBitmap header;
		status_t status = BitmapHeader::Decode(raw, &header);
		if (status != B_OK)
			return status;
		fOwned.reset(new (std::nothrow) BBitmap(header.bounds, 0, header.colors,
			int32(header.rowBytes)));
		if (!fOwned)
			return B_NO_MEMORY;
		if (!fOwned->IsValid())
			return fOwned->InitCheck() == B_NO_MEMORY ? B_NO_MEMORY : B_ILLEGAL_DATA;
		// The read below puts dataSize bytes straight into the bitmap's buffer, so the two lengths
		// must agree first or it could run past the end.
		if (uint32(fOwned->BitsLength()) != header.dataSize)
			return B_ILLEGAL_DATA;
		if (source->ReadExactly(fOwned->Bits(), size_t(header.dataSize)) != B_OK)
			return B_ILLEGAL_DATA;
		bitmap = fOwned.get();
	}
	fBits = static_cast<const uint8*>(bitmap->Bits());
	fWidth = bitmap->PixelWidth();
	fHeight = bitmap->PixelHeight();
	fBytesPerRow = bitmap->BytesPerRow();
	fSpace = bitmap->ColorSpace();
	return B_OK;
}

namespace {

// Byte offsets of red, green and blue inside one source pixel.
struct Layout {
	int pixelBytes;
	int red;
	int green;
	int blue;
	bool gray;
};

Layout LayoutOf(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
			// Blue lies at the lowest address here, and the fourth byte is stepped over.
			return {4, 2, 1, 0, false};
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return {4, 1, 2, 3, false};
		case B_RGB24:
			return {3, 2, 1, 0, false};
		case B_RGB24_BIG:
			return {3, 0, 1, 2, false};
		case B_GRAY8:
		default:
			// All three offsets are 0, so one gray byte fills every channel: 80 becomes 80, 80,
			// 80. Any space not listed above is also read this way.
			return {1, 0, 0, 0, true};
	}
}

void ConvertRow(const uint8* in, int32 width, color_space space, uint8* out, bool bgr)
{
	if (space == B_RGB32 || space == B_RGBA32) {
		// The usual case, kept simple enough for the compiler to vectorise.
		if (bgr) {
			for (int32 x = 0; x < width; x++, in += 4, out += 3) {
				out[0] = in[0];
				out[1] = in[1];
				out[2] = in[2];
			}
		} else {
			for (int32 x = 0; x < width; x++, in += 4, out += 3) {
				out[0] = in[2];
				out[1] = in[1];
				out[2] = in[0];
			}
		}
		return;
	}
	Layout layout = LayoutOf(space);
	// Only the outer channels trade places; green stays in the middle. For B_RGB24_BIG, blue-first
	// output takes source bytes 2, 1, 0.
	int first = bgr ? layout.blue : layout.red;
	int last = bgr ? layout.red : layout.blue;
	for (int32 x = 0; x < width; x++, in += layout.pixelBytes, out += 3) {
		out[0] = in[first];
		out[1] = in[layout.green];
		out[2] = in[last];
	}
}

} // namespace

void BitmapSource::RowToRGB(int32 y, uint8* out) const
{
	// y is not checked and must lie from 0 to Height() - 1. out needs three bytes a pixel, so 1920
	// for a width of 640.
	ConvertRow(Row(y), fWidth, fSpace, out, false);
}

void BitmapSource::RowToBGR(int32 y, uint8* out) const
{
	ConvertRow(Row(y), fWidth, fSpace, out, true);
}
