/*
 * Checks what a caller asks of a track and passes it on to a TrackDecoder, which does the
 * decoding. The decoder exists for video alone, and its absence is how the other methods recognise
 * a track they cannot serve. DecodedFormat settles the size and row length that ReadFrames then
 * hands to the decoder with each read; a caller that skips it gets the defaults at the first read.
 */
#include "MediaTrack.h"

#include <new>

#include "PictureLimits.h"
#include "TrackDecoder.h"

BMediaTrack::BMediaTrack(const char* path, int32 stream, const media_format& encoded,
	const PictureOrientation& orientation)
	: fEncoded(encoded), fDecoded(), fInitStatus(B_OK)
{
	// A track that is not video keeps a null decoder and still passes InitCheck, so its format can
	// be asked for.
	if (fEncoded.IsVideo()) {
		fDecoder.reset(new (std::nothrow) TrackDecoder(path, stream, orientation));
		if (!fDecoder)
			fInitStatus = B_NO_MEMORY;
	}
}

// Defined here, where TrackDecoder is a complete type, as the unique_ptr needs in order to delete
// it.
BMediaTrack::~BMediaTrack() = default;

status_t BMediaTrack::InitCheck() const
{
	return fInitStatus;
}

status_t BMediaTrack::EncodedFormat(media_format* format) const
{
	if (!format)
		return B_BAD_VALUE;
	*format = fEncoded;
	return B_OK;
}

status_t BMediaTrack::DecodedFormat(media_format* format, uint32)
{
	if (!format)
		return B_BAD_VALUE;
	if (!fDecoder)
		return fInitStatus != B_OK ? fInitStatus : B_NOT_SUPPORTED;
	status_t status = fDecoder->CanDecode();
	if (status != B_OK)
		return status;

	const media_raw_video_format& shown = fEncoded.type == B_MEDIA_ENCODED_VIDEO
		? fEncoded.u.encoded_video.output : fEncoded.u.raw_video;
	// Worked on as a copy, so that a refusal further down leaves both the caller's format and
	// fDecoded untouched.
	media_raw_video_format video = format->u.raw_video;
	if (format->type != B_MEDIA_UNKNOWN_TYPE && format->type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	if (video.display.format == B_NO_COLOR_SPACE)
		video.display.format = B_RGB32;
	if (video.display.format != B_RGB32 && video.display.format != B_RGBA32)
		return B_MEDIA_BAD_CLIP_FORMAT;
	if (video.display.line_width == 0)
		video.display.line_width = shown.display.line_width;
	if (video.display.line_count == 0)
		video.display.line_count = shown.display.line_count;
	uint32 width = video.display.line_width;
	uint32 height = video.display.line_count;
	// 65536 itself is still accepted. The bound also keeps width * 4 below from overflowing: at
	// most 262144.
	if (width == 0 || height == 0 || width > 1 << 16 || height > 1 << 16)
		return B_MEDIA_BAD_CLIP_FORMAT;
	if (!picture_fits(width, height))
		return B_MEDIA_PICTURE_TOO_LARGE;
	if (video.display.bytes_per_row == 0)
		video.display.bytes_per_row = width * 4;
	// Longer rows are kept as asked: a width of 1920 needs 7680 bytes, and 8192 passes as well.
	if (video.display.bytes_per_row < width * 4)
		return B_BAD_VALUE;
	if (video.field_rate == 0)
		video.field_rate = shown.field_rate;
	// Asked for one field a frame, the decoder's interlaced pictures are
	// deinterlaced; otherwise they come as stored.
	const bool deinterlace = video.interlace == 1;
	// Filled in only after deinterlace is decided: a 0 that takes 1 from a progressive stream must
	// not count as a request to deinterlace.
	if (video.interlace == 0)
		video.interlace = shown.interlace;
	// Lines count from 0, so with a height of 1080 both 0 and 1080 become 1079.
	if (video.last_active == 0 || video.last_active >= height)
		video.last_active = height - 1;
	if (video.first_active > video.last_active)
		video.first_active = 0;
	if (video.orientation == 0)
		video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	if (video.orientation != B_VIDEO_TOP_LEFT_RIGHT)
		return B_MEDIA_BAD_CLIP_FORMAT;
	if (video.pixel_width_aspect == 0)
		video.pixel_width_aspect = shown.pixel_width_aspect;
	if (video.pixel_height_aspect == 0)
		video.pixel_height_aspect = shown.pixel_height_aspect;
	if (video.display.pixel_offset != 0 || video.display.line_offset != 0)
		return B_MEDIA_BAD_CLIP_FORMAT;

	// Nothing fails from here on, so the decoder's setting, the caller's format and fDecoded
	// change together.
	fDecoder->SetDeinterlace(deinterlace);
	media_format agreed = *format;
	agreed.type = B_MEDIA_RAW_VIDEO;
	agreed.u.raw_video = video;
	*format = agreed;
	fDecoded = agreed;
	return B_OK;
}

int64 BMediaTrack::CountFrames()
{
	return fDecoder ? fDecoder->CountFrames() : 0;
}

bigtime_t BMediaTrack::Duration()
{
	return fDecoder ? fDecoder->Duration() : 0;
}

int64 BMediaTrack::CurrentFrame() const
{
	return fDecoder ? fDecoder->CurrentFrame() : 0;
}

// The seek flags are ignored: the decoder is asked for exactly *frame, whichever direction was
// given.
status_t BMediaTrack::SeekToFrame(int64* frame, int32)
{
	if (!frame)
		return B_BAD_VALUE;
	if (!fDecoder)
		return B_NOT_SUPPORTED;
	return fDecoder->Seek(*frame);
}

status_t BMediaTrack::ReadFrames(void* buffer, int64* frameCount, media_header* header)
{
	// Cleared before any check, so that every failure reports 0 frames.
	if (frameCount)
		*frameCount = 0;
	if (!buffer)
		return B_BAD_VALUE;
	if (!fDecoder)
		return B_NOT_SUPPORTED;
	if (fDecoded.type != B_MEDIA_RAW_VIDEO) {
		// No form agreed yet: the picture as it is shown.
		media_format wanted = {};
		status_t status = DecodedFormat(&wanted);
		if (status != B_OK)
			return status;
	}
	// The buffer comes without a size: the caller must allow for bytes_per_row times line_count,
	// 8294400 bytes for 1920 by 1080 unpadded.
	const media_video_display_info& display = fDecoded.u.raw_video.display;
	status_t status = fDecoder->Read(buffer, display.line_width, display.line_count,
		display.bytes_per_row, header);
	if (status == B_OK && frameCount)
		*frameCount = 1;
	return status;
}

status_t BMediaTrack::GetTiming(track_timing* timing)
{
	if (!timing)
		return B_BAD_VALUE;
	if (!fDecoder)
		return B_NOT_SUPPORTED;
	return fDecoder->GetTiming(timing);
}

status_t BMediaTrack::GetFrameFacts(frame_facts* facts) const
{
	if (!facts)
		return B_BAD_VALUE;
	if (!fDecoder)
		return B_NOT_SUPPORTED;
	*facts = fDecoder->LastFrameFacts();
	// A negative frame number means there are no facts yet; the record is filled in even then.
	return facts->frame >= 0 ? B_OK : B_NO_INIT;
}

status_t BMediaTrack::GetConversionFacts(conversion_facts* facts) const
{
	if (!facts)
		return B_BAD_VALUE;
	if (!fDecoder)
		return B_NOT_SUPPORTED;
	*facts = fDecoder->Conversion();
	return facts->known ? B_OK : B_NO_INIT;
}

status_t BMediaTrack::SetKeyFramesOnly(bool only)
{
	return fDecoder ? fDecoder->SetKeyFramesOnly(only) : B_NOT_SUPPORTED;
}

status_t BMediaTrack::ReadLook(frame_look* look)
{
	if (!look)
		return B_BAD_VALUE;
	return fDecoder ? fDecoder->ReadLook(look) : B_NOT_SUPPORTED;
}
