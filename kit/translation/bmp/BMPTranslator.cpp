/*
 * Encodes a picture as a 54-byte header followed by padded rows of three bytes a pixel, last row
 * first. Encode computes all sizes before writing anything, so a picture too large for the format
 * is refused with no output. One row buffer is reused for the whole picture.
 */
#include "BMPTranslator.h"

#include <memory>
#include <new>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"bmp", nullptr};
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
// 72 dots an inch, the value most programs write when nothing is known.
constexpr uint32 kPixelsPerMetre = 2835;

void PutLittle16(uint8* out, uint32 value)
{
	out[0] = uint8(value);
	out[1] = uint8(value >> 8);
}

void PutLittle32(uint8* out, uint32 value)
{
	// PutLittle16 keeps just the low 16 bits, so 0x12345678 comes out as 78 56 34 12.
	PutLittle16(out, value);
	PutLittle16(out + 2, value >> 16);
}

} // namespace

BMPTranslator::BMPTranslator()
	: ImageTranslator("BMP images", "Writes uncompressed 24-bit Windows bitmaps.", 100,
		  {B_BMP_FORMAT, "image/bmp", "BMP image", 0.4f, 0.6f, kExtensions})
{
}

status_t BMPTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	// Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16. The
	// 64-bit arithmetic keeps the size check below from being fooled by overflow.
	const uint64 rowBytes = (uint64(bitmap.Width()) * 3 + 3) & ~uint64(3);
	const uint64 imageBytes = rowBytes * uint64(bitmap.Height());
	const uint64 fileBytes = kFileHeaderSize + kInfoHeaderSize + imageBytes;
	if (fileBytes > UINT32_MAX)
		return B_NOT_SUPPORTED;

	uint8 header[kFileHeaderSize + kInfoHeaderSize] = {};
	header[0] = 'B';
	header[1] = 'M';
	PutLittle32(header + 2, uint32(fileBytes));
	// Offset of the pixels from the start of the file, 54.
	PutLittle32(header + 10, kFileHeaderSize + kInfoHeaderSize);
	uint8* info = header + kFileHeaderSize;
	PutLittle32(info, kInfoHeaderSize);
	PutLittle32(info + 4, uint32(bitmap.Width()));
	// A positive height: the rows run bottom-up, the layout every reader knows.
	PutLittle32(info + 8, uint32(bitmap.Height()));
	PutLittle16(info + 12, 1);
	PutLittle16(info + 14, 24);
	PutLittle32(info + 20, uint32(imageBytes));
	PutLittle32(info + 24, kPixelsPerMetre);
	PutLittle32(info + 28, kPixelsPerMetre);
	out.Write(header, sizeof(header));

	// The trailing parentheses zero the buffer, so the padding does not start out as stray memory.
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[rowBytes]());
	if (!row)
		return B_NO_MEMORY;
	// Stops at the first failed write instead of converting rows that would be dropped.
	for (int32 y = bitmap.Height() - 1; y >= 0 && out.Status() == B_OK; y--) {
		bitmap.RowToBGR(y, row.get());
		out.Write(row.get(), rowBytes);
	}
	return out.Status();
}
