#include "FrameConverter.h"

#include <cstring>
#include <new>

#include "Libav.h"

namespace {

// Formats that libswscale still knows under their full-range names; it wants
// the plain format with the range given apart.
AVPixelFormat plain_format(AVPixelFormat format, bool* fullRange)
{
	switch (format) {
		case AV_PIX_FMT_YUVJ420P:
			*fullRange = true;
			return AV_PIX_FMT_YUV420P;
		case AV_PIX_FMT_YUVJ422P:
			*fullRange = true;
			return AV_PIX_FMT_YUV422P;
		case AV_PIX_FMT_YUVJ444P:
			*fullRange = true;
			return AV_PIX_FMT_YUV444P;
		case AV_PIX_FMT_YUVJ440P:
			*fullRange = true;
			return AV_PIX_FMT_YUV440P;
		case AV_PIX_FMT_YUVJ411P:
			*fullRange = true;
			return AV_PIX_FMT_YUV411P;
		default:
			return format;
	}
}

int matrix_for(int space, int height)
{
	switch (space) {
		case AVCOL_SPC_BT709:
			return SWS_CS_ITU709;
		case AVCOL_SPC_FCC:
			return SWS_CS_FCC;
		case AVCOL_SPC_BT470BG:
		case AVCOL_SPC_SMPTE170M:
			return SWS_CS_ITU601;
		case AVCOL_SPC_SMPTE240M:
			return SWS_CS_SMPTE240M;
		case AVCOL_SPC_BT2020_NCL:
		case AVCOL_SPC_BT2020_CL:
			return SWS_CS_BT2020;
		default:
			// Untagged: what players assume for the picture's size.
			return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
	}
}

// Chroma interpolated to every pixel, not repeated over pairs: the exported
// frames are the product, not a preview. Accurate rounding is left out: it
// has no SIMD path and costs five times the conversion for differences of
// one level.
constexpr int kScaleFlags = SWS_BICUBIC | SWS_FULL_CHR_H_INT;

} // namespace

FrameConverter::FrameConverter()
{
	fSource = av_frame_alloc();
	fTarget = av_frame_alloc();
}

FrameConverter::~FrameConverter()
{
	sws_freeContext(fScaler);
	av_frame_free(&fSource);
	av_frame_free(&fTarget);
}

status_t FrameConverter::PrepareScaler(const AVFrame* picture, int width, int height)
{
	bool fullRange = enum_value(picture->color_range) == AVCOL_RANGE_JPEG;
	AVPixelFormat format = plain_format(AVPixelFormat(picture->format), &fullRange);
	int colorspace = enum_value(picture->colorspace);
	ScalerKey key = {format, picture->width, picture->height, colorspace,
		fullRange ? 1 : 0, width, height};
	if (fScaler && key == fKey)
		return B_OK;
	sws_freeContext(fScaler);
	fScaler = sws_alloc_context();
	if (!fScaler)
		return B_NO_MEMORY;
	av_opt_set_int(fScaler, "srcw", picture->width, 0);
	av_opt_set_int(fScaler, "srch", picture->height, 0);
	av_opt_set_int(fScaler, "src_format", format, 0);
	av_opt_set_int(fScaler, "dstw", width, 0);
	av_opt_set_int(fScaler, "dsth", height, 0);
	av_opt_set_int(fScaler, "dst_format", AV_PIX_FMT_BGRA, 0);
	av_opt_set_int(fScaler, "sws_flags", kScaleFlags, 0);
	av_opt_set_int(fScaler, "threads", 0, 0);
	if (sws_init_context(fScaler, nullptr, nullptr) < 0) {
		sws_freeContext(fScaler);
		fScaler = nullptr;
		return B_MEDIA_BAD_CLIP_FORMAT;
	}
	const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
	bool yuv = descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB)
		&& descriptor->nb_components >= 3;
	if (yuv) {
		int* sourceTable;
		int* targetTable;
		int sourceFull, targetFull, brightness, contrast, saturation;
		sws_getColorspaceDetails(fScaler, &sourceTable, &sourceFull, &targetTable, &targetFull,
			&brightness, &contrast, &saturation);
		sws_setColorspaceDetails(fScaler,
			sws_getCoefficients(matrix_for(colorspace, picture->height)),
			fullRange ? 1 : 0, targetTable, targetFull, brightness, contrast, saturation);
	}
	fKey = key;
	return B_OK;
}

status_t FrameConverter::Convert(const AVFrame* picture, uint8* destination, uint32 width,
	uint32 height, uint32 bytesPerRow)
{
	if (!fSource || !fTarget)
		return B_NO_MEMORY;
	if (!destination || width == 0 || height == 0 || bytesPerRow < width * 4)
		return B_BAD_VALUE;
	uint32 plainWidth = fOrientation.transpose ? height : width;
	uint32 plainHeight = fOrientation.transpose ? width : height;
	status_t status = PrepareScaler(picture, int(plainWidth), int(plainHeight));
	if (status != B_OK)
		return status;

	uint8* plain = destination;
	uint32 plainRow = bytesPerRow;
	if (!fOrientation.IsIdentity()) {
		size_t size = size_t(plainWidth) * plainHeight * 4;
		if (size > fTurnBufferSize) {
			fTurnBuffer.reset(new (std::nothrow) uint8[size]);
			fTurnBufferSize = fTurnBuffer ? size : 0;
			if (!fTurnBuffer)
				return B_NO_MEMORY;
		}
		plain = fTurnBuffer.get();
		plainRow = plainWidth * 4;
	}

	// The scaler reads the picture through a reference and writes straight
	// into the caller's buffer.
	av_frame_unref(fSource);
	if (av_frame_ref(fSource, picture) < 0)
		return B_NO_MEMORY;
	bool fullRange = false;
	fSource->format = plain_format(AVPixelFormat(picture->format), &fullRange);
	av_frame_unref(fTarget);
	fTarget->format = AV_PIX_FMT_BGRA;
	fTarget->width = int(plainWidth);
	fTarget->height = int(plainHeight);
	// A buffer reference that frees nothing, so that the scaler takes the
	// caller's memory as given instead of allocating its own.
	fTarget->buf[0] = av_buffer_create(plain, size_t(plainRow) * plainHeight,
		[](void*, uint8_t*) {}, nullptr, 0);
	if (!fTarget->buf[0]) {
		av_frame_unref(fSource);
		return B_NO_MEMORY;
	}
	fTarget->data[0] = plain;
	fTarget->linesize[0] = int(plainRow);
	int error = sws_scale_frame(fScaler, fTarget, fSource);
	av_frame_unref(fSource);
	av_frame_unref(fTarget);
	if (error < 0)
		return status_for_averror(error, B_MEDIA_BAD_CLIP_FORMAT);

	const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
	bool alpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);

	if (!fOrientation.IsIdentity()) {
		const uint32* source = reinterpret_cast<const uint32*>(plain);
		for (uint32 y = 0; y < height; y++) {
			uint32* row = reinterpret_cast<uint32*>(destination + size_t(y) * bytesPerRow);
			for (uint32 x = 0; x < width; x++) {
				uint32 column = fOrientation.transpose ? y : x;
				uint32 line = fOrientation.transpose ? x : y;
				if (fOrientation.flipColumns)
					column = plainWidth - 1 - column;
				if (fOrientation.flipRows)
					line = plainHeight - 1 - line;
				row[x] = source[size_t(line) * plainWidth + column];
			}
		}
	}
	if (alpha) {
		for (uint32 y = 0; y < height; y++) {
			uint8* row = destination + size_t(y) * bytesPerRow;
			for (uint32 x = 0; x < width; x++)
				row[x * 4 + 3] = 255;
		}
	}
	return B_OK;
}
