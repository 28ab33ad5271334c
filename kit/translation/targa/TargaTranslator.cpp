#include "TargaTranslator.h"

#include <cstring>
#include <memory>
#include <new>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"tga", nullptr};
constexpr size_t kHeaderSize = 18;
constexpr uint8 kUncompressedTrueColour = 2;
// The footer that marks a version 2 file, with no extension or developer area.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";

void PutLittle16(uint8* out, uint32 value)
{
	out[0] = uint8(value);
	out[1] = uint8(value >> 8);
}

} // namespace

TargaTranslator::TargaTranslator()
	: ImageTranslator("Targa images", "Writes uncompressed 24-bit Truevision Targa files.", 100,
		  {B_TGA_FORMAT, "image/x-tga", "Targa image", 0.4f, 0.6f, kExtensions})
{
}

status_t TargaTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	if (bitmap.Width() > 0xffff || bitmap.Height() > 0xffff)
		return B_NOT_SUPPORTED;

	uint8 header[kHeaderSize] = {};
	header[2] = kUncompressedTrueColour;
	PutLittle16(header + 12, uint32(bitmap.Width()));
	PutLittle16(header + 14, uint32(bitmap.Height()));
	header[16] = 24;
	// Descriptor 0: no alpha bits, origin at the lower left, so rows go
	// bottom-up as the oldest readers expect.
	header[17] = 0;
	out.Write(header, sizeof(header));

	const size_t rowBytes = size_t(bitmap.Width()) * 3;
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[rowBytes]);
	if (!row)
		return B_NO_MEMORY;
	for (int32 y = bitmap.Height() - 1; y >= 0 && out.Status() == B_OK; y--) {
		bitmap.RowToBGR(y, row.get());
		out.Write(row.get(), rowBytes);
	}

	uint8 footer[8 + sizeof(kFooterSignature)] = {};
	memcpy(footer + 8, kFooterSignature, sizeof(kFooterSignature));
	out.Write(footer, sizeof(footer));
	return out.Status();
}
