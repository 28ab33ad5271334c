/*
 * Converts a TranslatorBitmap to and from its byte form of eight 32-bit fields, most significant
 * byte first on every machine. Encode writes the fields unchecked; Decode reads them back and then
 * tests that they agree with each other. Both spell out the same offsets, so a change to one needs
 * the same change in the other.
 */
#include "BitmapHeader.h"

#include <cmath>
#include <cstring>

#include "Bitmap.h"

namespace {

void PutBig32(uint8* out, uint32 value)
{
	out[0] = uint8(value >> 24);
	out[1] = uint8(value >> 16);
	out[2] = uint8(value >> 8);
	out[3] = uint8(value);
}

uint32 GetBig32(const uint8* in)
{
	return uint32(in[0]) << 24 | uint32(in[1]) << 16 | uint32(in[2]) << 8 | uint32(in[3]);
}

void PutFloat(uint8* out, float value)
{
	uint32 bits;
	// memcpy moves the bit pattern without breaking the aliasing rules: 1.0 is stored as the bytes
	// 3F 80 00 00.
	memcpy(&bits, &value, sizeof(bits));
	PutBig32(out, bits);
}

float GetFloat(const uint8* in)
{
	uint32 bits = GetBig32(in);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

} // namespace

void BitmapHeader::Encode(const TranslatorBitmap& header, uint8 out[kTranslatorBitmapHeaderSize])
{
	PutBig32(out, header.magic);
	PutFloat(out + 4, header.bounds.left);
	PutFloat(out + 8, header.bounds.top);
	PutFloat(out + 12, header.bounds.right);
	PutFloat(out + 16, header.bounds.bottom);
	PutBig32(out + 20, header.rowBytes);
	PutBig32(out + 24, uint32(header.colors));
	PutBig32(out + 28, header.dataSize);
}

status_t BitmapHeader::Decode(const uint8 in[kTranslatorBitmapHeaderSize], TranslatorBitmap* header)
{
	header->magic = GetBig32(in);
	// A wrong magic means some other format, so the remaining fields are left unread.
	if (header->magic != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	header->bounds = BRect(GetFloat(in + 4), GetFloat(in + 8), GetFloat(in + 12), GetFloat(in + 16));
	header->rowBytes = GetBig32(in + 20);
	header->colors = color_space(GetBig32(in + 24));
	header->dataSize = GetBig32(in + 28);

	const BRect& b = header->bounds;
	// NaN and infinity must go before the size arithmetic below.
	if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right)
		|| !std::isfinite(b.bottom) || !b.IsValid())
		return B_ILLEGAL_DATA;
	int32 pixelBytes = bytes_per_pixel(header->colors);
	if (pixelBytes == 0)
		return B_ILLEGAL_DATA;
	// Both edges are inclusive, hence the + 1: 0 to 639 is 640 pixels, which at 4 bytes each need
	// rowBytes of at least 2560. Longer rows pass as padding.
	double width = std::floor(double(b.right) - double(b.left) + 1.0);
	double height = std::floor(double(b.bottom) - double(b.top) + 1.0);
	if (width < 1 || height < 1 || width * pixelBytes > double(header->rowBytes))
		return B_ILLEGAL_DATA;
	// Multiplied as double because a 32-bit product could wrap. 2560 bytes by 480 rows must give
	// exactly 1228800.
	if (double(header->rowBytes) * height != double(header->dataSize))
		return B_ILLEGAL_DATA;
	return B_OK;
}
