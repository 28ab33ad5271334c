#pragma once
// The frame source of one movie: opens the file, holds its first encoded
// video track, and decodes frame n into a new 32-bit bitmap on request.
// Diagnostics go to standard output, and the last one is kept for a caller
// that tells the user why in its own words.

#include <EntryRef.h>
#include <FrameFacts.h>
#include <GraphicsDefs.h>
#include <MediaDefs.h>
#include <String.h>
#include <SupportDefs.h>

class BBitmap;
class BMediaFile;
class BMediaTrack;

class MovieDecomposer {
public:
	// printsDiagnostics false: diagnostics are only kept, for a caller whose
	// standard output carries data.
	MovieDecomposer(entry_ref ref, bool printsDiagnostics = true);
	~MovieDecomposer();

	MovieDecomposer(const MovieDecomposer&) = delete;
	MovieDecomposer& operator=(const MovieDecomposer&) = delete;

	status_t InitCheck();
	int64 CountFrames();
	// A new bitmap of the frame, which the caller deletes; NULL on failure.
	BBitmap* GetBitmap(int64 frame);
	// The size of the bitmaps GetBitmap gives, agreed with the track as
	// GetBitmap agrees it, with no picture decoded.
	status_t GetFrameSize(uint32* width, uint32* height);

	// For a caller that records what it wrote: the frames' timestamps; what
	// the decoder said of the frame the last GetBitmap returned; the
	// rotation, matrix and range its pixels were made with. Each needs
	// InitCheck() B_OK; the last two also a GetBitmap that succeeded.
	status_t GetTiming(track_timing* timing);
	status_t GetFrameFacts(frame_facts* facts);
	status_t GetConversionFacts(conversion_facts* facts);
	// Decodes key frames alone (GetBitmap of any other frame then fails),
	// for taking only those; B_NOT_SUPPORTED where it cannot be done.
	status_t SetKeyFramesOnly(bool only);
	// Deinterlaces the pictures the decoder marks interlaced, from the next
	// GetBitmap on (one still a frame); off, they come as decoded.
	void SetDeinterlace(bool deinterlace);
	// The frame as a look (see frame_look), for comparing frames; a
	// GetBitmap of the same frame next decodes nothing.
	// B_NOT_SUPPORTED for pictures that can only be looked at as pixels.
	status_t GetLook(int64 frame, frame_look* look);

	// The last diagnostic line, without its newline, which goes with it;
	// empty when there was none since the last taken.
	BString TakeDiagnostic();

private:
	void Diagnose(const char* format, ...) __attribute__((format(printf, 2, 3)));
	status_t Init();
	// Asks the track for the decoded form; fFormat holds what it agreed.
	status_t AgreeFormat(color_space space, uint32 width, uint32 height, uint32 bytesPerRow);

	BMediaFile* fMediaFile;
	BMediaTrack* fVideoTrack;
	media_format fFormat;
	status_t fInitStatus;
	BString fDiagnostic;
	bool fPrintsDiagnostics;
	bool fDeinterlace = false;
};
