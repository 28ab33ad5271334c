#pragma once
// A bitmap seen as a stream in the kit's bitmap format: the 32-byte header
// (TranslatorBitmap, big-endian) followed by the bitmap's rows as they lie in
// memory. A stream built on a bitmap owns it until DetachBitmap hands it
// back; a stream built empty makes its bitmap from a header written into it.

#include "DataIO.h"
#include "TranslationDefs.h"

class BBitmap;
class BitmapSource;

class BBitmapStream : public BPositionIO {
public:
	explicit BBitmapStream(BBitmap* bitmap = nullptr);
	~BBitmapStream() override;

	BBitmapStream(const BBitmapStream&) = delete;
	BBitmapStream& operator=(const BBitmapStream&) = delete;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 whence) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// Gives the bitmap to the caller, who then owns it; the stream is empty
	// afterwards. B_ERROR (and null) when there is no bitmap to give.
	status_t DetachBitmap(BBitmap** bitmap);

private:
	friend class BitmapSource;

	// The bitmap, when the stream holds a valid one; translators read it
	// in place instead of through the stream.
	const BBitmap* Bitmap() const;
	void EncodeHeader();
	status_t TakeHeaderBytes(off_t position, const uint8* data, size_t size);

	BBitmap* fBitmap = nullptr;
	uint8 fHeader[kTranslatorBitmapHeaderSize] = {};
	size_t fHeaderBytes = 0;    // header bytes written so far, for an empty stream
	off_t fPosition = 0;
};
