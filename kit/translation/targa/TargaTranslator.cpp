#include "TargaTranslator.h"

#include <cstring>
#include <memory>
#include <new>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"tga", nullptr};
constexpr size_t kHeaderSize = 18;
constexpr uint8 kRunLengthTrueColour = 10;
constexpr size_t kMaxPacket = 128;
// The footer that marks a version 2 file, with no extension or developer area.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";

void PutLittle16(uint8* out, uint32 value)
{
	out[0] = uint8(value);
	out[1] = uint8(value >> 8);
}

bool SamePixel(const uint8* a, const uint8* b)
{
	return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// One row as run-length packets, none crossing into the next row (as version
// 2 of the format asks, so that readers may decode row by row). Returns the
// bytes written to out, which holds at least width * 3 + width / 128 + 1.
size_t EncodeRow(const uint8* row, int32 width, uint8* out)
{
	size_t length = 0;
	int32 x = 0;
	while (x < width) {
		int32 run = 1;
		while (x + run < width && run < int32(kMaxPacket)
			&& SamePixel(row + size_t(x) * 3, row + size_t(x + run) * 3))
			run++;
		if (run >= 2) {
			out[length++] = uint8(0x80 | (run - 1));
			memcpy(out + length, row + size_t(x) * 3, 3);
			length += 3;
			x += run;
			continue;
		}
		// Literal pixels up to where two equal neighbours start a run.
		int32 count = 1;
		while (x + count < width && count < int32(kMaxPacket)
			&& !(x + count + 1 < width
				&& SamePixel(row + size_t(x + count) * 3, row + size_t(x + count + 1) * 3)))
			count++;
		out[length++] = uint8(count - 1);
		memcpy(out + length, row + size_t(x) * 3, size_t(count) * 3);
		length += size_t(count) * 3;
		x += count;
	}
	return length;
}

} // namespace

TargaTranslator::TargaTranslator()
	: ImageTranslator("Targa images", "Writes run-length encoded 24-bit Truevision Targa files.", 100,
		  {B_TGA_FORMAT, "image/x-tga", "Targa image", 0.4f, 0.6f, kExtensions})
{
}

status_t TargaTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	if (bitmap.Width() > 0xffff || bitmap.Height() > 0xffff)
		return B_NOT_SUPPORTED;

	uint8 header[kHeaderSize] = {};
	header[2] = kRunLengthTrueColour;
	PutLittle16(header + 12, uint32(bitmap.Width()));
	PutLittle16(header + 14, uint32(bitmap.Height()));
	header[16] = 24;
	// Descriptor 0: no alpha bits, origin at the lower left, so rows go
	// bottom-up as the oldest readers expect.
	header[17] = 0;
	out.Write(header, sizeof(header));

	const size_t rowBytes = size_t(bitmap.Width()) * 3;
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[rowBytes]);
	std::unique_ptr<uint8[]> packets(
		new (std::nothrow) uint8[rowBytes + size_t(bitmap.Width()) / kMaxPacket + 1]);
	if (!row || !packets)
		return B_NO_MEMORY;
	for (int32 y = bitmap.Height() - 1; y >= 0 && out.Status() == B_OK; y--) {
		bitmap.RowToBGR(y, row.get());
		out.Write(packets.get(), EncodeRow(row.get(), bitmap.Width(), packets.get()));
	}

	uint8 footer[8 + sizeof(kFooterSignature)] = {};
	memcpy(footer + 8, kFooterSignature, sizeof(kFooterSignature));
	out.Write(footer, sizeof(footer));
	return out.Status();
}
