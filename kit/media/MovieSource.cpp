#include "MovieSource.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Libav.h"
#include "LibraryCalls.h"

namespace {

uint32 read_be32(const uint8* bytes)
{
	return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8)
		| uint32(bytes[3]);
}

bool is_box_type(const uint8* type)
{
	for (int i = 0; i < 4; i++) {
		if (type[i] < 0x20 || type[i] > 0x7e)
			return false;
	}
	return true;
}

// What a file that starts like an ISO media file (mp4, mov, 3gp) but does not
// open says about itself: cut short when a top-level box runs past the end or
// the movie box never comes, damaged otherwise. Returns B_OK for a file that
// does not look like one at all.
status_t diagnose_iso_media(int fd, off_t fileSize)
{
	uint8 header[16];
	if (pread(fd, header, 8, 0) != 8)
		return B_OK;
	static const char* const kFirstBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide",
		"pnot", "styp"};
	bool known = false;
	for (const char* box : kFirstBoxes)
		known = known || memcmp(header + 4, box, 4) == 0;
	if (!known)
		return B_OK;

	bool sawMovie = false;
	off_t offset = 0;
	while (offset + 8 <= fileSize) {
		if (pread(fd, header, 16, offset) < 8 || !is_box_type(header + 4))
			return B_MEDIA_BAD_FORMAT;
		uint64 size = read_be32(header);
		if (size == 1) {
			if (offset + 16 > fileSize)
				return B_MEDIA_TRUNCATED;
			size = (uint64(read_be32(header + 8)) << 32) | read_be32(header + 12);
		} else if (size == 0) {
			size = uint64(fileSize - offset);
		}
		if (size < 8)
			return B_MEDIA_BAD_FORMAT;
		if (memcmp(header + 4, "moov", 4) == 0)
			sawMovie = true;
		if (uint64(fileSize - offset) < size)
			return B_MEDIA_TRUNCATED;
		offset += off_t(size);
	}
	if (offset < fileSize)
		return B_MEDIA_TRUNCATED;
	return sawMovie ? B_MEDIA_BAD_FORMAT : B_MEDIA_TRUNCATED;
}

// Why a readable, non-empty file did not open as media.
status_t diagnose_failed_open(const char* path, int error)
{
	if (error == AVERROR(ENOMEM))
		return B_NO_MEMORY;
	if (error == AVERROR(EIO))
		return B_IO_ERROR;
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return -errno;
	struct stat info;
	status_t result = B_MEDIA_NOT_A_MOVIE;
	if (fstat(fd, &info) == 0) {
		status_t iso = diagnose_iso_media(fd, info.st_size);
		if (iso != B_OK) {
			result = iso;
		} else {
			// Recognised from its content alone (its name is not asked):
			// media of a known kind that is damaged.
			uint8 buffer[4096 + AVPROBE_PADDING_SIZE] = {};
			ssize_t length = pread(fd, buffer, 4096, 0);
			if (length > 0) {
				AVProbeData probe = {};
				probe.filename = "";
				probe.buf = buffer;
				probe.buf_size = int(length);
				int score = 0;
				if (av_probe_input_format3(&probe, 1, &score) && score > AVPROBE_SCORE_EXTENSION)
					result = B_MEDIA_BAD_FORMAT;
			}
		}
	}
	close(fd);
	return result;
}

// The checks that need no demuxer, so that each reason gets its own code.
status_t check_file(const char* path)
{
	struct stat info;
	if (stat(path, &info) != 0)
		return -errno;
	if (S_ISDIR(info.st_mode))
		return B_IS_A_DIRECTORY;
	if (!S_ISREG(info.st_mode))
		return B_MEDIA_NOT_A_MOVIE;
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return -errno;
	close(fd);
	if (info.st_size == 0)
		return B_MEDIA_EMPTY_FILE;
	return B_OK;
}

bool is_pcm(AVCodecID id)
{
	return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// The turn the ffmpeg tool applies for a display matrix, so that pictures
// come out as players show them. Angles other than quarter turns are left
// alone: they would need resampling.
// The stream's display matrix, or null when it has none that is whole.
// Newer libraries keep it with the codec parameters and deprecate the
// stream's own side data; older ones have only the latter.
const int32_t* display_matrix(const AVStream* stream)
{
	constexpr size_t kMatrixSize = 9 * sizeof(int32_t);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
	const AVCodecParameters* codec = stream->codecpar;
	const AVPacketSideData* side = av_packet_side_data_get(codec->coded_side_data,
		codec->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
	if (!side || side->size < kMatrixSize)
		return nullptr;
	return reinterpret_cast<const int32_t*>(side->data);
#else
	size_t size = 0;
	const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
	if (!data || size < kMatrixSize)
		return nullptr;
	return reinterpret_cast<const int32_t*>(data);
#endif
}

PictureOrientation orientation_for(const int32_t* matrix)
{
	PictureOrientation orientation;
	if (!matrix)
		return orientation;
	double theta = -std::round(av_display_rotation_get(matrix));
	if (std::isnan(theta))
		return orientation;
	theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
	if (std::fabs(theta - 90) < 1.0) {
		orientation.transpose = true;
		// Clockwise: the first column comes from the last row.
		if (matrix[3] <= 0)
			orientation.flipRows = true;
	} else if (std::fabs(theta - 180) < 1.0) {
		orientation.flipColumns = matrix[0] < 0;
		orientation.flipRows = matrix[4] < 0;
	} else if (std::fabs(theta - 270) < 1.0) {
		orientation.transpose = true;
		if (matrix[3] < 0) {
			orientation.flipColumns = true;
			orientation.flipRows = true;
		} else {
			orientation.flipColumns = true;
		}
	} else if (std::fabs(theta) < 1.0) {
		orientation.flipRows = matrix[4] < 0;
	}
	return orientation;
}

color_space color_space_for(int pixelFormat)
{
	switch (pixelFormat) {
		case AV_PIX_FMT_BGR0:
			return B_RGB32;
		case AV_PIX_FMT_BGRA:
			return B_RGBA32;
		case AV_PIX_FMT_BGR24:
			return B_RGB24;
		case AV_PIX_FMT_GRAY8:
			return B_GRAY8;
		default:
			return B_NO_COLOR_SPACE;
	}
}

void describe_video(const AVStream* stream, const PictureOrientation& orientation,
	media_raw_video_format* video)
{
	const AVCodecParameters* codec = stream->codecpar;
	uint32 width = codec->width > 0 ? uint32(codec->width) : 0;
	uint32 height = codec->height > 0 ? uint32(codec->height) : 0;
	if (orientation.transpose)
		std::swap(width, height);
	AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate
		: stream->r_frame_rate;
	video->field_rate = rate.num > 0 && rate.den > 0 ? float(av_q2d(rate)) : 0.0f;
	int fieldOrder = enum_value(codec->field_order);
	bool interlaced = fieldOrder != AV_FIELD_UNKNOWN && fieldOrder != AV_FIELD_PROGRESSIVE;
	video->interlace = interlaced ? 2 : 1;
	video->first_active = 0;
	video->last_active = height > 0 ? height - 1 : 0;
	video->orientation = B_VIDEO_TOP_LEFT_RIGHT;
	AVRational aspect = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
		: codec->sample_aspect_ratio;
	if (aspect.num > 0 && aspect.den > 0 && aspect.num <= 0xffff && aspect.den <= 0xffff) {
		video->pixel_width_aspect = uint16(aspect.num);
		video->pixel_height_aspect = uint16(aspect.den);
	} else {
		video->pixel_width_aspect = 1;
		video->pixel_height_aspect = 1;
	}
	if (orientation.transpose)
		std::swap(video->pixel_width_aspect, video->pixel_height_aspect);
	video->display.format = color_space_for(codec->format);
	video->display.line_width = width;
	video->display.line_count = height;
	video->display.bytes_per_row = 0;
}

} // namespace

status_t MovieSource::Open(const char* path, std::unique_ptr<MovieSource>* source)
{
	source->reset();
	if (!path || !*path)
		return B_BAD_VALUE;
	route_libav_logging();
	status_t status = check_file(path);
	if (status != B_OK)
		return status;

	std::unique_ptr<MovieSource> result(new (std::nothrow) MovieSource);
	if (!result)
		return B_NO_MEMORY;
	result->fPath = path;

	AVFormatContext* context = nullptr;
	int error = timed_library_call([&] {
		return avformat_open_input(&context, path, nullptr, nullptr);
	});
	if (error < 0)
		return diagnose_failed_open(path, error);
	FormatContextPtr owned(context);
	error = timed_library_call([&] { return avformat_find_stream_info(context, nullptr); });
	if (error < 0) {
		status = diagnose_failed_open(path, error);
		return status == B_MEDIA_NOT_A_MOVIE ? B_MEDIA_BAD_FORMAT : status;
	}
	result->fContext = owned.release();
	*source = std::move(result);
	return B_OK;
}

void MovieSource::DropReadAhead()
{
	// A failure leaves the packets held: it costs memory, not a result.
	static_cast<void>(avformat_flush(fContext));
}

MovieSource::~MovieSource()
{
	avformat_close_input(&fContext);
}

int32 MovieSource::CountStreams() const
{
	return fContext ? int32(fContext->nb_streams) : 0;
}

status_t MovieSource::Describe(int32 index, StreamDescription* description) const
{
	if (index < 0 || index >= CountStreams())
		return B_BAD_INDEX;
	const AVStream* stream = fContext->streams[index];
	const AVCodecParameters* codec = stream->codecpar;
	*description = StreamDescription();
	media_format& format = description->format;
	switch (codec->codec_type) {
		case AVMEDIA_TYPE_VIDEO: {
			// A cover picture is not a movie track.
			if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
				format.type = B_MEDIA_UNKNOWN_TYPE;
				break;
			}
			description->orientation = orientation_for(display_matrix(stream));
			if (codec->codec_id == AV_CODEC_ID_RAWVIDEO) {
				format.type = B_MEDIA_RAW_VIDEO;
				describe_video(stream, description->orientation, &format.u.raw_video);
			} else {
				format.type = B_MEDIA_ENCODED_VIDEO;
				media_encoded_video_format& video = format.u.encoded_video;
				describe_video(stream, description->orientation, &video.output);
				video.avg_bit_rate = float(codec->bit_rate);
				video.max_bit_rate = float(codec->bit_rate);
				video.encoding = media_encoded_video_format::B_ANY;
				video.forward_history = int16(codec->video_delay);
			}
			break;
		}
		case AVMEDIA_TYPE_AUDIO: {
			media_raw_audio_format* audio;
			if (is_pcm(codec->codec_id)) {
				format.type = B_MEDIA_RAW_AUDIO;
				audio = &format.u.raw_audio;
			} else {
				format.type = B_MEDIA_ENCODED_AUDIO;
				format.u.encoded_audio.bit_rate = float(codec->bit_rate);
				format.u.encoded_audio.frame_size = size_t(codec->frame_size > 0 ? codec->frame_size : 0);
				audio = &format.u.encoded_audio.output;
			}
			audio->frame_rate = float(codec->sample_rate);
			audio->channel_count = uint32(codec->ch_layout.nb_channels);
			audio->byte_order = 2;
			int bits = codec->bits_per_coded_sample;
			audio->format = bits == 8 ? media_raw_audio_format::B_AUDIO_UCHAR
				: bits == 32 ? media_raw_audio_format::B_AUDIO_INT
				: media_raw_audio_format::B_AUDIO_SHORT;
			break;
		}
		case AVMEDIA_TYPE_SUBTITLE:
			format.type = B_MEDIA_TEXT;
			break;
		default:
			format.type = B_MEDIA_UNKNOWN_TYPE;
			break;
	}
	return B_OK;
}
