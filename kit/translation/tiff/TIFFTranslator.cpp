#include "TIFFTranslator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

// libtiff would otherwise declare its own, deprecated uint8 and int32.
#define TIFF_DISABLE_DEPRECATED
#include <tiffio.h>

#include <libdeflate.h>

#include "BitmapSource.h"
#include "ParallelWork.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"tif", "tiff", nullptr};
// Strips of about this many bytes compress nearly as well as one strip
// while a reader can still load them piecemeal.
constexpr size_t kStripBytes = 256 * 1024;
// The level libtiff itself gives libdeflate by default.
constexpr int kDeflateLevel = 6;

// libtiff seeks back to patch offsets, so the file is built in memory and
// then written out in one go; the destination need not be readable.
class MemoryFile {
public:
	~MemoryFile() { free(fData); }

	const uint8* Data() const { return fData; }
	size_t Size() const { return fSize; }

	static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size)
	{
		MemoryFile* file = static_cast<MemoryFile*>(handle);
		if (size < 0 || file->fPosition >= file->fSize)
			return 0;
		size_t n = std::min(size_t(size), file->fSize - file->fPosition);
		memcpy(buffer, file->fData + file->fPosition, n);
		file->fPosition += n;
		return tmsize_t(n);
	}

	static tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size)
	{
		MemoryFile* file = static_cast<MemoryFile*>(handle);
		if (size < 0)
			return -1;
		size_t end = file->fPosition + size_t(size);
		if (end > file->fCapacity) {
			size_t capacity = std::max(end, file->fCapacity * 2);
			void* grown = realloc(file->fData, capacity);
			if (!grown)
				return -1;
			file->fData = static_cast<uint8*>(grown);
			file->fCapacity = capacity;
		}
		if (file->fPosition > file->fSize)
			memset(file->fData + file->fSize, 0, file->fPosition - file->fSize);
		memcpy(file->fData + file->fPosition, buffer, size_t(size));
		file->fPosition = end;
		file->fSize = std::max(file->fSize, end);
		return size;
	}

	static toff_t Seek(thandle_t handle, toff_t offset, int whence)
	{
		MemoryFile* file = static_cast<MemoryFile*>(handle);
		uint64 base = whence == SEEK_CUR ? file->fPosition
			: whence == SEEK_END ? file->fSize : 0;
		file->fPosition = size_t(base + offset);
		return toff_t(file->fPosition);
	}

	static int Close(thandle_t) { return 0; }
	static toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->fSize; }
	static int Map(thandle_t, void**, toff_t*) { return 0; }
	static void Unmap(thandle_t, void*, toff_t) {}

private:
	uint8* fData = nullptr;
	size_t fSize = 0;
	size_t fCapacity = 0;
	size_t fPosition = 0;
};

// The library's messages would go to stderr; failures reach the caller as
// a status instead.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
	return 1;
}

struct TIFFCloser {
	void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree {
	void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct CompressorFree {
	void operator()(libdeflate_compressor* compressor) const
	{
		libdeflate_free_compressor(compressor);
	}
};

// One strip as it lies in the file: rows of RGB, each byte less the one of
// the pixel before it (the horizontal predictor), then zlib-wrapped deflate.
struct Strip {
	std::unique_ptr<uint8[]> data;
	size_t size = 0;
	status_t status = B_NO_MEMORY;
};

status_t CompressStrip(const BitmapSource& bitmap, int32 first, int32 end, Strip* strip)
{
	const size_t rowBytes = size_t(bitmap.Width()) * 3;
	const size_t bytes = size_t(end - first) * rowBytes;
	std::unique_ptr<uint8[]> rows(new (std::nothrow) uint8[bytes]);
	std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
		libdeflate_alloc_compressor(kDeflateLevel));
	if (!rows || !compressor)
		return B_NO_MEMORY;
	for (int32 y = first; y < end; y++) {
		uint8* row = rows.get() + size_t(y - first) * rowBytes;
		bitmap.RowToRGB(y, row);
		for (size_t i = rowBytes - 1; i >= 3; i--)
			row[i] = uint8(row[i] - row[i - 3]);
	}
	const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), bytes);
	strip->data.reset(new (std::nothrow) uint8[bound]);
	if (!strip->data)
		return B_NO_MEMORY;
	strip->size = libdeflate_zlib_compress(compressor.get(), rows.get(), bytes,
		strip->data.get(), bound);
	return strip->size > 0 ? B_OK : B_ERROR;
}

} // namespace

TIFFTranslator::TIFFTranslator()
	: ImageTranslator("TIFF images", "Writes Deflate-compressed TIFF through libtiff.", 100,
		  {B_TIFF_FORMAT, "image/tiff", "TIFF image", 0.6f, 0.5f, kExtensions})
{
}

status_t TIFFTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
	if (!options)
		return B_NO_MEMORY;
	TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
	TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);

	MemoryFile file;
	{
		std::unique_ptr<TIFF, TIFFCloser> tiff(TIFFClientOpenExt("frame", "w", &file,
			MemoryFile::Read, MemoryFile::Write, MemoryFile::Seek, MemoryFile::Close,
			MemoryFile::Size, MemoryFile::Map, MemoryFile::Unmap, options.get()));
		if (!tiff)
			return B_NO_MEMORY;

		const size_t rowBytes = size_t(bitmap.Width()) * 3;
		const uint32 rowsPerStrip = uint32(std::max<size_t>(1, kStripBytes / rowBytes));
		TIFF* t = tiff.get();
		bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32(bitmap.Width()))
			&& TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32(bitmap.Height()))
			&& TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8)
			&& TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3)
			&& TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
			&& TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
			&& TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
			&& TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE)
			&& TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)
			&& TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip)
			&& TIFFSetField(t, TIFFTAG_SOFTWARE, "Cadrelle");
		if (!ok)
			return B_ERROR;

		// Strips are compressed independently of each other, so they are
		// compressed on all cores and handed to libtiff as they are to lie
		// in the file.
		const int32 rows = int32(rowsPerStrip);
		const int32 count = (bitmap.Height() + rows - 1) / rows;
		std::unique_ptr<Strip[]> strips(new (std::nothrow) Strip[size_t(count)]);
		if (!strips)
			return B_NO_MEMORY;
		translation_internal::run_in_parallel(count, 0, [&](int32 i) {
			strips[i].status = CompressStrip(bitmap, i * rows,
				std::min(bitmap.Height(), (i + 1) * rows), &strips[i]);
		});
		for (int32 i = 0; i < count; i++) {
			if (strips[i].status != B_OK)
				return strips[i].status;
			tmsize_t bytes = tmsize_t(strips[i].size);
			if (TIFFWriteRawStrip(t, uint32(i), strips[i].data.get(), bytes) != bytes)
				return B_NO_MEMORY;
		}
		if (!TIFFWriteDirectory(t))
			return B_NO_MEMORY;
	}
	out.Write(file.Data(), file.Size());
	return out.Status();
}
