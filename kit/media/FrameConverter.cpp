#include "FrameConverter.h"

#include <cstring>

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
	fFiltered = av_frame_alloc();
}

FrameConverter::~FrameConverter()
{
	sws_freeContext(fScaler);
	av_frame_free(&fSource);
	av_frame_free(&fTarget);
	av_frame_free(&fFiltered);
}

status_t FrameConverter::PrepareScaler(const AVFrame* picture, int width, int height)
{
	bool fullRange = enum_value(picture->color_range) == AVCOL_RANGE_JPEG;
	AVPixelFormat format = AVPixelFormat(picture->format);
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
	// Sliced on several threads, libswscale's vector conversion of a picture
	// whose width is not a multiple of 16 damages the first pixels of each
	// slice (FFmpeg 5.1); such pictures are converted on one thread. One
	// thread is asked for by name: the library's own choice on a single core
	// leaks two frames a scaler.
	bool sliced = picture->width % 16 == 0 && width % 16 == 0 && av_cpu_count() > 1;
	av_opt_set_int(fScaler, "threads", sliced ? 0 : 1, 0);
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

status_t FrameConverter::Filter(const AVFrame* picture, const AVFrame** result)
{
	*result = picture;
	fUsedVolume = ColourVolume::For(picture, fStreamLevels);
#ifdef AV_FRAME_FLAG_INTERLACED
	const bool interlaced = (picture->flags & AV_FRAME_FLAG_INTERLACED) != 0;
#else
	const bool interlaced = picture->interlaced_frame != 0;
#endif
	fDeinterlaced = fDeinterlace && interlaced;
	// Edge slope tracing fills each missing line from the field's own lines
	// along the edges through it. The deinterlacers that take from the
	// neighbouring pictures need those: given a picture alone, bwdif gives
	// it back unchanged and yadif leaves half its combs.
	std::string chain = fDeinterlaced ? "estdif=mode=frame:parity=auto:deint=all" : "";
	std::string colour = fUsedVolume.Chain(picture);
	if (!colour.empty())
		chain += (chain.empty() ? "" : ",") + colour;
	if (chain.empty())
		return B_OK;
	status_t status = fFilters.Prepare(picture, chain);
	if (status == B_OK)
		status = fFilters.Run(picture, fFiltered);
	if (status != B_OK)
		return status;
	*result = fFiltered;
	return B_OK;
}

bool FrameConverter::UsedColour(int* matrix, bool* fullRange) const
{
	*matrix = fUsedMatrix;
	*fullRange = fUsedFullRange;
	return fPrepared;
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

	// The decoder leaves the cropping to us: it would keep a few columns on
	// the left where cutting them exactly leaves the planes unaligned (a
	// Theora picture 4 pixels in gives 218 columns for 214), and those would
	// then be scaled in. The scaler takes unaligned planes.
	av_frame_unref(fSource);
	if (av_frame_ref(fSource, picture) < 0)
		return B_NO_MEMORY;
	if (av_frame_apply_cropping(fSource, AV_FRAME_CROP_UNALIGNED) < 0
		|| fSource->width <= 0 || fSource->height <= 0) {
		av_frame_unref(fSource);
		return B_MEDIA_BAD_CLIP_FORMAT;
	}
	// The scaler and the filters take the plain format with the range apart.
	bool fullRange = enum_value(fSource->color_range) == AVCOL_RANGE_JPEG;
	fSource->format = plain_format(AVPixelFormat(picture->format), &fullRange);
	fSource->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
	const AVFrame* input = nullptr;
	status_t status = Filter(fSource, &input);
	if (status == B_OK)
		status = PrepareScaler(input, int(plainWidth), int(plainHeight));
	if (status != B_OK) {
		av_frame_unref(fSource);
		av_frame_unref(fFiltered);
		return status;
	}
	// The colours as read, before any filter made RGB of them.
	const AVPixFmtDescriptor* read = av_pix_fmt_desc_get(AVPixelFormat(fSource->format));
	const bool yuv = read && !(read->flags & AV_PIX_FMT_FLAG_RGB) && read->nb_components >= 3;
	fUsedMatrix = yuv ? matrix_for(enum_value(fSource->colorspace), fSource->height) : 0;
	fUsedFullRange = fullRange;
	fPrepared = true;

	// libswscale's vector code writes whole blocks: past the end of a row
	// whose width is not a multiple of 16, and past the last row. It gets a
	// frame padded as the libraries pad their own, and only the picture's
	// pixels are copied out.
	if (fTarget->width != int(plainWidth) || fTarget->height != int(plainHeight)
		|| !fTarget->buf[0]) {
		av_frame_unref(fTarget);
		fTarget->format = AV_PIX_FMT_BGRA;
		fTarget->width = int(plainWidth);
		fTarget->height = int(plainHeight);
		if (av_frame_get_buffer(fTarget, 0) < 0) {
			av_frame_unref(fTarget);
			av_frame_unref(fSource);
			return B_NO_MEMORY;
		}
	}
	int error = sws_scale_frame(fScaler, fTarget, input);
	av_frame_unref(fSource);
	av_frame_unref(fFiltered);
	if (error < 0)
		return status_for_averror(error, B_MEDIA_BAD_CLIP_FORMAT);

	const uint8* plain = fTarget->data[0];
	size_t plainRow = size_t(fTarget->linesize[0]);
	if (fOrientation.IsIdentity()) {
		for (uint32 y = 0; y < height; y++)
			memcpy(destination + size_t(y) * bytesPerRow, plain + y * plainRow, size_t(width) * 4);
	} else {
		for (uint32 y = 0; y < height; y++) {
			uint32* row = reinterpret_cast<uint32*>(destination + size_t(y) * bytesPerRow);
			for (uint32 x = 0; x < width; x++) {
				uint32 column = fOrientation.transpose ? y : x;
				uint32 line = fOrientation.transpose ? x : y;
				if (fOrientation.flipColumns)
					column = plainWidth - 1 - column;
				if (fOrientation.flipRows)
					line = plainHeight - 1 - line;
				memcpy(&row[x], plain + line * plainRow + size_t(column) * 4, 4);
			}
		}
	}

	const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
	if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA)) {
		for (uint32 y = 0; y < height; y++) {
			uint8* row = destination + size_t(y) * bytesPerRow;
			for (uint32 x = 0; x < width; x++)
				row[x * 4 + 3] = 255;
		}
	}
	return B_OK;
}
