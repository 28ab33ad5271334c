#pragma once
// Frame-exact decoding of one video stream (see BMediaTrack). It indexes the
// stream's packets once, then serves frames in runs of decoding: a run
// starts where the seek policy puts the reader, the pump turns packets into
// pictures, and the naming tells which frame each picture is. The decoder's
// position is kept between calls so that reading on costs one decode per
// frame.

#include <memory>
#include <set>

#include <MediaDefs.h>
#include <SupportDefs.h>

#include "CountedNaming.h"
#include "DecoderPump.h"
#include "DecoderThreads.h"
#include "FrameConverter.h"
#include "FrameFacts.h"
#include "KeyFrameReader.h"
#include "MovieSource.h"
#include "PacketIndex.h"
#include "PacketReader.h"
#include "PictureLooks.h"
#include "SeekPolicy.h"
#include "TimestampNaming.h"

class TrackDecoder {
public:
	TrackDecoder(const char* path, int32 stream, const PictureOrientation& orientation);

	TrackDecoder(const TrackDecoder&) = delete;
	TrackDecoder& operator=(const TrackDecoder&) = delete;

	// Opens the demuxer and decoder and indexes the stream, once.
	status_t Prepare();
	status_t CanDecode();

	int64 CountFrames();
	bigtime_t Duration();
	int64 CurrentFrame() const { return fNextFrame; }

	status_t Seek(int64 frame);
	status_t Read(void* buffer, uint32 width, uint32 height, uint32 bytesPerRow,
		media_header* header);

	// How many pictures the decoder has delivered, and how many seeks were
	// made, since the track was opened: what a frame cost.
	int64 CountDecodedPictures() const { return fPump.CountPictures(); }
	int64 CountSeeks() const { return fReader.CountSeeks(); }

	// What the track tells besides pixels (TrackFacts.h).
	status_t GetTiming(track_timing* timing);
	const frame_facts& LastFrameFacts() const { return fLastFacts; }
	conversion_facts Conversion() const;
	void SetDeinterlace(bool deinterlace) { fConverter.SetDeinterlace(deinterlace); }
	// Reads key frames alone, each from its own packet (KeyFrameReader):
	// other frames then fail to read. B_NOT_SUPPORTED where pictures can
	// only be counted.
	status_t SetKeyFramesOnly(bool only);
	// Reads the next frame as a look (PictureLooks), and keeps its
	// picture: a Read of the same frame next converts it without decoding
	// it again. B_NOT_SUPPORTED for pictures whose brightness is not stored
	// apart; the picture is kept then too.
	status_t ReadLook(frame_look* look);

private:
	ThreadChoice Threads() const;
	// Opens the decoder anew when it runs other threads; ends the run.
	status_t UseThreads(const DecoderThreads& threads);
	status_t StartRunWithThreadsFor(int64 frame);
	bool RunOutgrewItsThreads() const;

	status_t BuildIndex();
	status_t DropFramesBeforeFirstPicture();
	status_t CheckTail();
	// positions: packets can be found again by their place in the file.
	status_t CheckCountedTail(bool positions);

	void ResetRun();
	status_t StartFromTheTop();
	// A run for frame from the key packet before ordinal limit that is not
	// known to fail to restart decoding; StartKeyFor tells which (-1 the
	// very start).
	status_t StartRunFor(int64 frame, int32 limit);
	int32 StartKeyFor(int64 frame, int32 limit) const;
	// A run from key packet key, or one before it where the demuxer lands.
	status_t StartRunAt(int32 key);
	bool CanContinueTo(int64 frame) const;
	// The next picture of the run, with its frame number; B_LAST_BUFFER_ERROR
	// when the stream has no more.
	status_t NextPicture(int64* frame);
	// Notes whether the decoder called the start of a run begun at a key
	// packet damaged: then that key packet does not restart decoding.
	void NoteDamage();
	// After the target came out of a run whose start was damaged: that key
	// packet is remembered, and the run restarted further back (*again), as
	// far as the start of the stream, for the target to be decoded anew.
	status_t RestartIfFalseStart(int64 target, bool* again);
	int64 PictureTimestamp() const { return DecoderPump::Timestamp(fPump.Picture()); }
	// The frame a read now is for, once the track is prepared and can be
	// decoded; B_LAST_BUFFER_ERROR past the last frame.
	status_t NextTarget(int64* target);
	// Brings frame target's picture into the pump, decoding on or from a
	// key frame before it.
	status_t DecodeTarget(int64 target);
	// Notes what the decoder said of the pump's picture, delivered as frame,
	// and, when it was converted just now, whether it was deinterlaced.
	void RecordFacts(int64 frame, bool converted);
	void DescribePicture(media_header* header, int64 frame, uint32 height,
		uint32 bytesPerRow) const;
	status_t ReadKeyFrame(int64 target, void* buffer, uint32 width, uint32 height,
		uint32 bytesPerRow, media_header* header);

	PacketReader fReader;
	PacketIndex fIndex;
	SeekPolicy fSeeker{fIndex, fReader};
	DecoderPump fPump;
	TimestampNaming fByTimestamp{fIndex};
	CountedNaming fByCount{fIndex};
	PictureNaming* fNaming = &fByTimestamp;
	FrameConverter fConverter;
	status_t fPrepareStatus = B_NO_INIT;
	status_t fDecoderStatus = B_NO_INIT;
	bool fPrepared = false;

	// Where reading stands.
	int64 fNextFrame = 0;          // the frame the next Read delivers
	bool fRunValid = false;        // the decoder continues a run a Read may use
	int32 fRunKey = -1;            // key packet the run started at; -1 the very start
	int64 fRunPictures = 0;        // frames delivered by the decoder in this run
	int64 fLastPicture = -1;       // number of the last of them
	bool fHolding = false;         // the pump holds a picture ahead of the one asked for
	int64 fHeldFrame = -1;
	// The decoder said the start of the run was damaged: errors logged or
	// refused packets since the run began (fRunErrors was the count then),
	// or a damaged first picture.
	bool fRunFalseStart = false;
	int64 fRunErrors = 0;
	// For as long as the track is open: key packets that do not restart
	// decoding.
	std::set<int32> fFalseKeys;

	frame_facts fLastFacts;
	// Key frames alone go through fKeyFrames, which works the reader and
	// the pump while it does.
	bool fKeyFramesOnly = false;
	KeyFrameReader fKeyFrames{fIndex, fReader, fSeeker, fPump};
	PictureLooks fLooks;
};
