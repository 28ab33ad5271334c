#pragma once
// The FFmpeg headers, owned handles for their objects, and the mapping of
// AVERROR codes to status_t. Only the media kit's sources include this.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <type_traits>

#include <SupportDefs.h>

struct FormatContextCloser {
	void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
	void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
	void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
	void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextFreer {
	void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextFreer>;

// The number an enum field of the libraries' structures holds. Decoders and
// demuxers copy some of these from the file unchecked (a colour matrix byte of
// 249), and reading such a value as the enum itself is undefined.
template <typename Enum>
int enum_value(const Enum& field)
{
	std::underlying_type_t<Enum> value;
	memcpy(&value, &field, sizeof value);
	return int(value);
}

// The status for an AVERROR code; fallback stands for the codes that say
// only that the data was wrong.
status_t status_for_averror(int error, status_t fallback);

// Sends the libraries' own lines through the kit (see MediaLog.h), which
// drops them unless asked for; the kit reports through its status codes.
void route_libav_logging();
