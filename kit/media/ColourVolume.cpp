#include "ColourVolume.h"

#include <algorithm>
#include <cstdio>

#include "Libav.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}

namespace {

// The peak a PQ stream is assumed to be graded for when it does not say:
// what most HDR displays and masters reach.
constexpr double kDefaultPqPeak = 1000;
// HLG is relative: BT.2100 gives its reference display a 1000-nit peak, and
// the library turns its signal into light for that display.
constexpr double kHlgPeak = 1000;
// The white the SDR picture is made for, and the unit of the chain's light.
constexpr double kSdrWhite = 100;

const char* transfer_for_zscale(int transfer)
{
	switch (transfer) {
		case AVCOL_TRC_SMPTE2084:
			return "smpte2084";
		case AVCOL_TRC_ARIB_STD_B67:
			return "arib-std-b67";
		case AVCOL_TRC_BT2020_10:
			return "2020_10";
		case AVCOL_TRC_BT2020_12:
			return "2020_12";
		case AVCOL_TRC_SMPTE170M:
			return "601";
		case AVCOL_TRC_LINEAR:
			return "linear";
		case AVCOL_TRC_IEC61966_2_1:
			return "iec61966-2-1";
		default:
			// Untagged or exotic: the curve SDR cameras write.
			return "709";
	}
}

const char* primaries_for_zscale(int primaries)
{
	switch (primaries) {
		case AVCOL_PRI_BT709:
			return "709";
		case AVCOL_PRI_SMPTE170M:
			return "170m";
		case AVCOL_PRI_BT470BG:
			return "470bg";
		case AVCOL_PRI_SMPTE240M:
			return "240m";
		case AVCOL_PRI_SMPTE431:
			return "smpte431";
		case AVCOL_PRI_SMPTE432:
			return "smpte432";
		default:
			// An HDR picture that does not say is graded in BT.2020.
			return "2020";
	}
}

const char* matrix_for_zscale(const AVFrame* picture)
{
	const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
	if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB))
		return "gbr";
	switch (enum_value(picture->colorspace)) {
		case AVCOL_SPC_BT709:
			return "709";
		case AVCOL_SPC_BT470BG:
			return "470bg";
		case AVCOL_SPC_SMPTE170M:
			return "170m";
		case AVCOL_SPC_BT2020_CL:
			return "2020_cl";
		default:
			return "2020_ncl";
	}
}

bool full_range(const AVFrame* picture)
{
	const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
	if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB))
		return true;
	return enum_value(picture->color_range) == AVCOL_RANGE_JPEG;
}

// The picture's own light levels, in nits; 0 where it carries none.
light_levels picture_levels(const AVFrame* picture)
{
	light_levels levels;
	if (const AVFrameSideData* data
		= av_frame_get_side_data(picture, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
		if (data->size >= sizeof(AVContentLightMetadata))
			levels.maxContent
				= reinterpret_cast<const AVContentLightMetadata*>(data->data)->MaxCLL;
	}
	if (const AVFrameSideData* data
		= av_frame_get_side_data(picture, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
		const auto* mastering = reinterpret_cast<const AVMasteringDisplayMetadata*>(data->data);
		if (data->size >= sizeof(AVMasteringDisplayMetadata) && mastering->has_luminance
			&& mastering->max_luminance.den > 0)
			levels.masteringPeak = av_q2d(mastering->max_luminance);
	}
	return levels;
}

const uint8* stream_side_data(const AVStream* stream, AVPacketSideDataType type, size_t* size)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
	const AVPacketSideData* data = av_packet_side_data_get(stream->codecpar->coded_side_data,
		stream->codecpar->nb_coded_side_data, type);
	if (!data)
		return nullptr;
	*size = data->size;
	return data->data;
#else
	return av_stream_get_side_data(stream, type, size);
#endif
}

} // namespace

light_levels ColourVolume::StreamLevels(const AVStream* stream)
{
	light_levels levels;
	size_t size = 0;
	if (const uint8* data = stream_side_data(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &size);
		data && size >= sizeof(AVContentLightMetadata))
		levels.maxContent = reinterpret_cast<const AVContentLightMetadata*>(data)->MaxCLL;
	if (const uint8* data
		= stream_side_data(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &size);
		data && size >= sizeof(AVMasteringDisplayMetadata)) {
		const auto* mastering = reinterpret_cast<const AVMasteringDisplayMetadata*>(data);
		if (mastering->has_luminance && mastering->max_luminance.den > 0)
			levels.masteringPeak = av_q2d(mastering->max_luminance);
	}
	return levels;
}

ColourVolume ColourVolume::For(const AVFrame* picture, const light_levels& stream)
{
	ColourVolume volume;
	volume.transfer = enum_value(picture->color_trc);
	volume.primaries = enum_value(picture->color_primaries);
	const bool pq = volume.transfer == AVCOL_TRC_SMPTE2084;
	const bool hlg = volume.transfer == AVCOL_TRC_ARIB_STD_B67;
	if (!pq && !hlg) {
		volume.treatment = volume.primaries == AVCOL_PRI_BT2020 ? kGamut : kAsStored;
		return volume;
	}
	volume.treatment = kToneMapped;
	if (hlg) {
		volume.peak = kHlgPeak;
		volume.peakFrom = "default";
		return volume;
	}
	// The brightest pixel of the content, where told, before the display
	// it was mastered on, which it may not reach.
	light_levels own = picture_levels(picture);
	struct {
		double nits;
		const char* from;
	} choices[] = {{own.maxContent, "content light level"},
		{own.masteringPeak, "mastering display"}, {stream.maxContent, "content light level"},
		{stream.masteringPeak, "mastering display"}, {kDefaultPqPeak, "default"}};
	for (const auto& choice : choices) {
		if (choice.nits > 0) {
			// Nothing below the SDR white needs compressing, and PQ ends at
			// 10000 nits.
			volume.peak = std::clamp(choice.nits, kSdrWhite, 10000.0);
			volume.peakFrom = choice.from;
			break;
		}
	}
	return volume;
}

std::string ColourVolume::Chain(const AVFrame* picture) const
{
	if (treatment == kAsStored)
		return std::string();
	char input[160];
	snprintf(input, sizeof input, "zscale=tin=%s:pin=%s:min=%s:rin=%s",
		transfer_for_zscale(transfer), primaries_for_zscale(primaries),
		matrix_for_zscale(picture), full_range(picture) ? "full" : "limited");
	// Out as 8-bit RGB, full range, in BT.709's transfer.
	const std::string out = "t=709:m=gbr:r=full,format=gbrp";
	if (treatment == kGamut)
		return std::string(input) + ":p=709:" + out;
	char tonemap[96];
	snprintf(tonemap, sizeof tonemap, "tonemap=tonemap=%s:desat=0:peak=%.6g", kCurve,
		peak / kSdrWhite);
	// Into light, then into BT.709's primaries: the chain people know, and
	// the same pixels. In one pass, the library brings the chroma up to
	// full size otherwise, a few levels apart on sharp coloured edges.
	return std::string(input) + ":t=linear:npl=" + std::to_string(int(kSdrWhite))
		+ ",format=gbrpf32le,zscale=p=709," + tonemap + ",zscale=" + out;
}

const char* ColourVolume::TreatmentName() const
{
	switch (treatment) {
		case kGamut:
			return "bt709 primaries";
		case kToneMapped:
			return "tone-mapped";
		default:
			return "none";
	}
}
