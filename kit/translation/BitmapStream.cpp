/*
 * Presents a bitmap as one run of bytes, with the header at offset 0 and the pixels from offset
 * 32. While fBitmap is null, WriteAt passes bytes to TakeHeaderBytes, which gathers them in
 * fHeader and creates the bitmap once the header is whole. After that WriteAt fills pixels only,
 * while ReadAt serves both parts. Both work from the position they are given and leave fPosition
 * alone; Seek moves it. DetachBitmap returns the stream to its empty state.
 */
#include "BitmapStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Bitmap.h"
#include "BitmapHeader.h"

BBitmapStream::BBitmapStream(BBitmap* bitmap)
	: fBitmap(bitmap)
{
	if (fBitmap)
		EncodeHeader();
}

BBitmapStream::~BBitmapStream()
{
	delete fBitmap;
}

const BBitmap* BBitmapStream::Bitmap() const
{
	return fBitmap && fBitmap->IsValid() ? fBitmap : nullptr;
}

void BBitmapStream::EncodeHeader()
{
	TranslatorBitmap header = {};
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = fBitmap->Bounds();
	header.colors = fBitmap->ColorSpace();
	// An invalid bitmap still gets a header, but its row and data sizes stay 0.
	if (fBitmap->IsValid()) {
		header.rowBytes = uint32(fBitmap->BytesPerRow());
		header.dataSize = uint32(fBitmap->BitsLength());
	}
	BitmapHeader::Encode(header, fHeader);
	fHeaderBytes = sizeof(fHeader);
}

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || !buffer)
		return B_BAD_VALUE;
	if (!fBitmap)
		return B_NO_INIT;
	uint8* out = static_cast<uint8*>(buffer);
	size_t done = 0;
	off_t headerEnd = off_t(sizeof(fHeader));
	// A read may straddle both parts: 16 bytes from position 24 take 8 header bytes, then position
	// is 32 and the other 8 come from the start of the pixels.
	if (position < headerEnd) {
		size_t n = std::min(size, size_t(headerEnd - position));
		memcpy(out, fHeader + position, n);
		done += n;
		position += off_t(n);
	}
	const uint8* bits = static_cast<const uint8*>(fBitmap->Bits());
	off_t dataEnd = headerEnd + (bits ? off_t(fBitmap->BitsLength()) : 0);
	// At or past the end neither part copies anything, so the result is 0, not an error.
	if (done < size && position < dataEnd) {
		size_t n = std::min(size - done, size_t(dataEnd - position));
		memcpy(out + done, bits + (position - headerEnd), n);
		done += n;
	}
	return ssize_t(done);
}

// The caller must cut size so that position + size stays within fHeader, as WriteAt does.
status_t BBitmapStream::TakeHeaderBytes(off_t position, const uint8* data, size_t size)
{
	// Only an empty stream takes a header, and only in order: a bitmap is
	// made once the header is whole, and its shape never changes after.
	if (fBitmap || off_t(fHeaderBytes) != position)
		return B_NOT_ALLOWED;
	memcpy(fHeader + position, data, size);
	fHeaderBytes += size;
	if (fHeaderBytes < sizeof(fHeader))
		return B_OK;

	TranslatorBitmap header;
	status_t status = BitmapHeader::Decode(fHeader, &header);
	if (status != B_OK) {
		// Forgetting the collected bytes lets a new header be written from position 0.
		fHeaderBytes = 0;
		return status;
	}
	BBitmap* bitmap = new (std::nothrow) BBitmap(header.bounds, 0, header.colors,
		int32(header.rowBytes));
	if (!bitmap)
		return B_NO_MEMORY;
	// The size the header states must match what the bitmap really allocated, because later writes
	// are bounded by the bitmap's own length.
	if (!bitmap->IsValid() || uint32(bitmap->BitsLength()) != header.dataSize) {
		status = bitmap->IsValid() ? B_ILLEGAL_DATA : bitmap->InitCheck();
		delete bitmap;
		fHeaderBytes = 0;
		return status;
	}
	fBitmap = bitmap;
	return B_OK;
}

ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || !buffer)
		return B_BAD_VALUE;
	const uint8* in = static_cast<const uint8*>(buffer);
	size_t done = 0;
	off_t headerEnd = off_t(sizeof(fHeader));
	// The header part goes first: completing it creates the bitmap that the rest of this same
	// write needs.
	if (position < headerEnd && size > 0) {
		size_t n = std::min(size, size_t(headerEnd - position));
		status_t status = TakeHeaderBytes(position, in, n);
		if (status != B_OK)
			return status;
		done += n;
		position += off_t(n);
	}
	if (done == size)
		return ssize_t(done);
	if (!fBitmap)
		return B_NO_INIT;
	uint8* bits = static_cast<uint8*>(fBitmap->Bits());
	off_t dataEnd = headerEnd + off_t(fBitmap->BitsLength());
	// A write running past the last pixel byte is cut short and returns the smaller count; one
	// that starts there and stored no header bytes gets B_DEVICE_FULL.
	if (position >= dataEnd)
		return done > 0 ? ssize_t(done) : B_DEVICE_FULL;
	size_t n = std::min(size - done, size_t(dataEnd - position));
	memcpy(bits + (position - headerEnd), in + done, n);
	return ssize_t(done + n);
}

off_t BBitmapStream::Seek(off_t position, uint32 whence)
{
	off_t base = 0;
	if (whence == SEEK_CUR)
		base = fPosition;
	else if (whence == SEEK_END) {
		off_t size = 0;
		GetSize(&size);
		base = size;
	} else if (whence != SEEK_SET)
		return B_BAD_VALUE;
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t BBitmapStream::Position() const
{
	return fPosition;
}

status_t BBitmapStream::SetSize(off_t)
{
	return B_NOT_SUPPORTED;
}

status_t BBitmapStream::GetSize(off_t* size) const
{
	if (!size)
		return B_BAD_VALUE;
	// Without a bitmap the size is what has arrived of the header, for example 20 after its first
	// 20 bytes.
	if (!fBitmap)
		*size = off_t(fHeaderBytes);
	else
		*size = off_t(sizeof(fHeader)) + (fBitmap->Bits() ? off_t(fBitmap->BitsLength()) : 0);
	return B_OK;
}

status_t BBitmapStream::DetachBitmap(BBitmap** bitmap)
{
	if (!bitmap)
		return B_BAD_VALUE;
	*bitmap = fBitmap;
	if (!fBitmap)
		return B_ERROR;
	fBitmap = nullptr;
	fHeaderBytes = 0;
	fPosition = 0;
	return B_OK;
}
