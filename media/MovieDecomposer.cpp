/*
 * Opens a movie through the media kit, settles on its first encoded video track, and turns a frame
 * number into pixels by seeking that track and reading one picture into a fresh bitmap. The
 * constructor runs Init, and a null fVideoTrack is what the other methods test before touching the
 * track. fFormat is shared state: it first holds the encoded format, then whatever the last
 * AgreeFormat settled, and the next bitmap takes its size from it. Failures are put into words by
 * Diagnose and collected with TakeDiagnostic.
 */
#include "MovieDecomposer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include <Bitmap.h>
#include <MediaFile.h>
#include <MediaTrack.h>

void MovieDecomposer::Diagnose(const char* format, ...)
{
	char line[1024];
	va_list arguments;
	va_start(arguments, format);
	// Text beyond 1023 characters is cut; the length is used only to detect a formatting error,
	// which leaves the previous diagnostic in place.
	int length = vsnprintf(line, sizeof line, format, arguments);
	va_end(arguments);
	if (length < 0)
		return;
	if (fPrintsDiagnostics)
		fputs(line, stdout);
	fDiagnostic = line;
	// The printed line keeps its newline, while the kept copy loses it so that it can stand inside
	// a caller's own message.
	while (fDiagnostic.Length() > 0 && fDiagnostic.String()[fDiagnostic.Length() - 1] == '\n')
		fDiagnostic.Truncate(fDiagnostic.Length() - 1);
}

BString MovieDecomposer::TakeDiagnostic()
{
	BString taken = fDiagnostic;
	fDiagnostic = "";
	return taken;
}

MovieDecomposer::MovieDecomposer(entry_ref ref, bool printsDiagnostics)
	: fMediaFile(new (std::nothrow) BMediaFile(&ref)),
	  fVideoTrack(nullptr),
	  fFormat(),
	  fInitStatus(B_NO_INIT),
	  fPrintsDiagnostics(printsDiagnostics)
{
	fInitStatus = Init();
}

MovieDecomposer::~MovieDecomposer()
{
	// The track is given back through the file it came from, so this must happen before the file
	// is deleted. A track is only ever set when fMediaFile exists.
	if (fVideoTrack)
		fMediaFile->ReleaseTrack(fVideoTrack);
	delete fMediaFile;
}

status_t MovieDecomposer::InitCheck()
{
	return fInitStatus;
}

int64 MovieDecomposer::CountFrames()
{
	return fVideoTrack ? fVideoTrack->CountFrames() : 0;
}

// Walks the tracks in order and keeps the first encoded video one: with audio as track 0 and video
// as track 1, track 0 is released and track 1 stays. An error return may leave fVideoTrack set;
// the destructor then releases it.
status_t MovieDecomposer::Init()
{
	if (!fMediaFile)
		return B_ERROR;
	status_t err = fMediaFile->InitCheck();
	if (err != B_OK) {
		Diagnose("cannot contruct BMediaFile object -- %s\n", strerror(err));
		return err;
	}
	int32 count = fMediaFile->CountTracks();
	for (int32 i = 0; i < count; i++) {
		fVideoTrack = fMediaFile->TrackAt(i);
		if (!fVideoTrack) {
			Diagnose("cannot contruct BMediaTrack object\n");
			return B_ERROR;
		}
		err = fVideoTrack->EncodedFormat(&fFormat);
		if (err != B_OK) {
			Diagnose("BMediaTrack::EncodedFormat error -- %s\n", strerror(err));
			return err;
		}
		if (fFormat.type == B_MEDIA_ENCODED_VIDEO) {
			// A track without a single picture (an initialisation segment, a
			// stream the decoder gives nothing for) is no movie to split.
			if (fVideoTrack->CountFrames() <= 0) {
				Diagnose("BMediaTrack::CountFrames error -- %s\n", strerror(B_MEDIA_NO_FRAMES));
				return B_MEDIA_NO_FRAMES;
			}
			return B_OK;
		}
		fMediaFile->ReleaseTrack(fVideoTrack);
		// Cleared so that a file with no video track ends the loop with a null pointer, not one to
		// a released track.
		fVideoTrack = nullptr;
	}
	// No video track was found; this return leaves no diagnostic.
	return B_ERROR;
}

status_t MovieDecomposer::GetFrameSize(uint32* width, uint32* height)
{
	if (!fVideoTrack)
		return B_NO_INIT;
	uint32 shownWidth = fFormat.u.raw_video.display.line_width;
	uint32 shownHeight = fFormat.u.raw_video.display.line_count;
	// Four bytes a pixel for B_RGB32, so a width of 320 asks for rows of 1280 bytes. On failure
	// the caller's width and height are left untouched.
	status_t err = AgreeFormat(B_RGB32, shownWidth, shownHeight, shownWidth * 4);
	if (err != B_OK)
		return err;
	*width = fFormat.u.raw_video.display.line_width;
	*height = fFormat.u.raw_video.display.line_count;
	return B_OK;
}

status_t MovieDecomposer::AgreeFormat(color_space space, uint32 width, uint32 height,
	uint32 bytesPerRow)
{
	// Wipes the previous format, so callers read the size out of fFormat beforehand and pass it
	// in.
	fFormat = media_format();
	// Lines count from 0: a height of 240 gives 239.
	fFormat.u.raw_video.last_active = height - 1;
	fFormat.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	fFormat.u.raw_video.pixel_width_aspect = 1;
	fFormat.u.raw_video.pixel_height_aspect = 3;
	fFormat.u.raw_video.display.format = space;
	fFormat.u.raw_video.display.line_width = width;
	fFormat.u.raw_video.display.line_count = height;
	fFormat.u.raw_video.display.bytes_per_row = bytesPerRow;
	// One field a frame: progressive pictures, deinterlaced where stored
	// otherwise. Unasked, the pictures come as the decoder gives them.
	fFormat.u.raw_video.interlace = fDeinterlace ? 1 : 0;

	status_t err = fVideoTrack->DecodedFormat(&fFormat);
	if (err != B_OK)
		Diagnose("error with BMediaTrack::DecodedFormat() -- %s\n", strerror(err));
	return err;
}

BBitmap* MovieDecomposer::GetBitmap(int64 frame)
{
	if (!fVideoTrack)
		return nullptr;
	uint32 width = fFormat.u.raw_video.display.line_width;
	uint32 height = fFormat.u.raw_video.display.line_count;
	BRect bounds(0, 0, float(width) - 1, float(height) - 1);
	BBitmap* bitmap = new (std::nothrow) BBitmap(bounds, B_RGB32, false, false);
	// A bitmap without a buffer (no size, or no memory for it) cannot take
	// a frame; the callers treat NULL and an invalid bitmap alike.
	if (!bitmap || !bitmap->Bits()) {
		delete bitmap;
		return nullptr;
	}

	// Agreed anew for each bitmap, so that the track writes rows of exactly this bitmap's length
	// and a changed fDeinterlace takes effect.
	status_t err = AgreeFormat(bitmap->ColorSpace(), width, height,
		uint32(bitmap->BytesPerRow()));
	if (err != B_OK) {
		delete bitmap;
		return nullptr;
	}

	void* buffer = bitmap->Bits();
	// SeekToFrame takes a pointer it can write through, so it gets a copy.
	int64 n = frame;
	err = fVideoTrack->SeekToFrame(&n, 0);
	if (err != B_OK) {
		Diagnose("BMediaTrack::SeekToFrame error -- %s\n", strerror(err));
		delete bitmap;
		return nullptr;
	}

	int64 count = 0;
	media_header header;
	err = fVideoTrack->ReadFrames(buffer, &count, &header);
	if (err != B_OK) {
		Diagnose("BMediaTrack::ReadFrames error -- %s\n", strerror(err));
		delete bitmap;
		return nullptr;
	}
	return bitmap;
}

status_t MovieDecomposer::GetTiming(track_timing* timing)
{
	return fVideoTrack ? fVideoTrack->GetTiming(timing) : B_NO_INIT;
}

status_t MovieDecomposer::GetFrameFacts(frame_facts* facts)
{
	return fVideoTrack ? fVideoTrack->GetFrameFacts(facts) : B_NO_INIT;
}

status_t MovieDecomposer::GetConversionFacts(conversion_facts* facts)
{
	return fVideoTrack ? fVideoTrack->GetConversionFacts(facts) : B_NO_INIT;
}

void MovieDecomposer::SetDeinterlace(bool deinterlace)
{
	// Only stored here; AgreeFormat passes it to the track when the next format is agreed.
	fDeinterlace = deinterlace;
}

status_t MovieDecomposer::SetKeyFramesOnly(bool only)
{
	return fVideoTrack ? fVideoTrack->SetKeyFramesOnly(only) : B_NO_INIT;
}

status_t MovieDecomposer::GetLook(int64 frame, frame_look* look)
{
	if (!fVideoTrack)
		return B_NO_INIT;
	int64 n = frame;
	status_t status = fVideoTrack->SeekToFrame(&n, 0);
	if (status != B_OK) {
		Diagnose("BMediaTrack::SeekToFrame error -- %s\n", strerror(status));
		return status;
	}
	// B_NOT_SUPPORTED is returned without a diagnostic, as it speaks of the kind of picture and
	// not of a frame that failed.
	status = fVideoTrack->ReadLook(look);
	// A look reads the frame as GetBitmap does: a frame that does not decode
	// is told in the same words either way.
	if (status != B_OK && status != B_NOT_SUPPORTED)
		Diagnose("BMediaTrack::ReadFrames error -- %s\n", strerror(status));
	return status;
}
