/*
 * Answers the calls of BMediaFile and BMediaTrack from the global gScript, with no real media
 * behind them. A track holds an index into gScript.tracks, so the script's entry must stay in
 * place while the track is in use. DecodedFormat has to succeed before ReadFrames, which takes its
 * picture layout from the format stored there; SeekToFrame sets which frame is painted.
 */
#include "ScriptedMedia.h"

#include <cstdlib>
#include <cstring>

#include "MediaFile.h"
#include "MediaTrack.h"

MediaScript gScript;

BMediaFile::BMediaFile(const entry_ref*)
{
	gScript.filesOut++;
}

BMediaFile::~BMediaFile()
{
	gScript.filesOut--;
	gScript.calls.push_back("~BMediaFile");
}

void* BMediaFile::operator new(size_t size, const std::nothrow_t&) noexcept
{
	// A null result from this noexcept operator makes the new expression yield null without
	// running the constructor, so filesOut stays as it was.
	return gScript.fileAllocationFails ? nullptr : malloc(size);
}

void BMediaFile::operator delete(void* object) noexcept
{
	free(object);
}

status_t BMediaFile::InitCheck() const
{
	return gScript.initStatus;
}

int32 BMediaFile::CountTracks() const
{
	return int32(gScript.tracks.size());
}

BMediaTrack* BMediaFile::TrackAt(int32 index)
{
	gScript.calls.push_back("TrackAt " + std::to_string(index));
	// The attempt is already logged here, so a refused index shows in calls but not in tracksOut.
	if (index < 0 || index >= CountTracks() || gScript.tracks[size_t(index)].trackAtFails)
		return nullptr;
	gScript.tracksOut++;
	return new BMediaTrack(index);
}

status_t BMediaFile::ReleaseTrack(BMediaTrack* track)
{
	if (!track)
		return B_BAD_VALUE;
	// Has to come before the delete, since the index is read from the track.
	gScript.calls.push_back("ReleaseTrack " + std::to_string(track->Index()));
	gScript.tracksOut--;
	delete track;
	return B_OK;
}

status_t BMediaTrack::EncodedFormat(media_format* format) const
{
	gScript.calls.push_back("EncodedFormat " + std::to_string(fIndex));
	const ScriptedTrack& track = gScript.tracks[size_t(fIndex)];
	if (track.encodedStatus != B_OK)
		return track.encodedStatus;
	*format = media_format();
	format->type = track.type;
	if (track.type == B_MEDIA_ENCODED_VIDEO) {
		format->u.encoded_video.output.display.line_width = track.width;
		format->u.encoded_video.output.display.line_count = track.height;
	} else if (track.type == B_MEDIA_RAW_VIDEO) {
		format->u.raw_video.display.line_width = track.width;
		format->u.raw_video.display.line_count = track.height;
	}
	return B_OK;
}

int64 BMediaTrack::CountFrames()
{
	return gScript.tracks[size_t(fIndex)].frames;
}

status_t BMediaTrack::DecodedFormat(media_format* format, uint32)
{
	gScript.calls.push_back("DecodedFormat");
	gScript.lastRequest = *format;
	// Written before the status check, so a failing call changes the caller's format too.
	if (gScript.agreedWidth)
		format->u.raw_video.display.line_width = gScript.agreedWidth;
	if (gScript.agreedHeight)
		format->u.raw_video.display.line_count = gScript.agreedHeight;
	if (gScript.decodedStatus != B_OK)
		return gScript.decodedStatus;
	format->type = B_MEDIA_RAW_VIDEO;
	// A row length the caller gave is kept; zero becomes four bytes a pixel, so width 32 gives
	// 128.
	if (format->u.raw_video.display.bytes_per_row == 0)
		format->u.raw_video.display.bytes_per_row = format->u.raw_video.display.line_width * 4;
	fDecoded = *format;
	return B_OK;
}

status_t BMediaTrack::SeekToFrame(int64* frame, int32 flags)
{
	gScript.calls.push_back("SeekToFrame " + std::to_string(*frame) + " flags "
		+ std::to_string(flags));
	if (gScript.seekStatus != B_OK)
		return gScript.seekStatus;
	// Not checked against the track's frame count; seekStatus alone decides failure.
	fPosition = *frame;
	// Says it reached another frame; the decomposer does not look.
	*frame = -7;
	return B_OK;
}

status_t BMediaTrack::ReadFrames(void* buffer, int64* frameCount, media_header* header)
{
	gScript.calls.push_back("ReadFrames");
	*frameCount = 0;
	if (gScript.readStatus != B_OK)
		return gScript.readStatus;
	const media_video_display_info& display = fDecoded.u.raw_video.display;
	for (uint32 y = 0; y < display.line_count; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(buffer)
			+ size_t(y) * display.bytes_per_row);
		for (uint32 x = 0; x < display.line_width; x++)
			row[x] = scripted_pixel(fPosition);
	}
	*frameCount = 1;
	*header = media_header();
	// Without another seek the next read paints the following frame: after seeking to 4, reads
	// give 4, then 5.
	fPosition++;
	return B_OK;
}
