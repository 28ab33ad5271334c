#pragma once
// Frame-exact decoding of one video stream (see BMediaTrack). It owns a
// demuxer of its own, the stream's packet index, a decoder and a converter,
// and keeps the decoder's position between calls so that reading on costs
// one decode per frame.

#include <memory>
#include <vector>

#include <MediaDefs.h>
#include <String.h>
#include <SupportDefs.h>

#include "DecoderThreads.h"
#include "FrameConverter.h"
#include "FrameFacts.h"
#include "MovieSource.h"
#include "PacketIndex.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class TrackDecoder {
public:
	TrackDecoder(const char* path, int32 stream, const PictureOrientation& orientation);
	~TrackDecoder();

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
	int64 CountDecodedPictures() const { return fDecodedPictures; }
	int64 CountSeeks() const { return fSeeks; }

	// What the track tells besides pixels (TrackFacts.cpp).
	status_t GetTiming(track_timing* timing);
	const frame_facts& LastFrameFacts() const { return fLastFacts; }
	conversion_facts Conversion() const;
	// Reads key frames alone, each from its own packet (TrackKeyFrames.cpp):
	// other frames then fail to read. B_NOT_SUPPORTED where pictures can
	// only be counted.
	status_t SetKeyFramesOnly(bool only);

private:
	status_t OpenDemuxer();
	status_t OpenDecoder();
	ThreadChoice Threads() const;
	// Opens the decoder anew when it runs other threads; ends the run.
	status_t UseThreads(const DecoderThreads& threads);
	// The pictures a run for frame decodes up to it; -1 for a run from the
	// start of the stream.
	int64 PicturesToReach(int64 frame) const;
	status_t StartRunWithThreadsFor(int64 frame);
	bool RunOutgrewItsThreads() const;
	status_t BuildIndex();
	status_t DropFramesBeforeFirstPicture();
	status_t CheckTail();
	void ResetRun();
	status_t StartRunFor(int64 frame, int32 limit);
	status_t SeekToKey(int32 key);
	// Takes the packet the demuxer landed on as the start of a run for the
	// frames from key packet key on.
	status_t AcceptLanding(int32 landed, int32 key);
	// Moves the demuxer to a key packet at or before timestamp and reads it.
	status_t SeekDemuxer(int64 timestamp);
	// Reads on from the packet at hand to the one of the given ordinal;
	// fails when the stream passes it.
	status_t ReadOnTo(int32 ordinal);
	status_t StartFromTheTop();
	bool CanContinueTo(int64 frame) const;
	// Without timestamps: the last key packet, before ordinal limit, from
	// which frame can be reached with what runs from the start have taught;
	// -1 when decoding must start at the start.
	int32 LearnedKeyFor(int64 frame, int32 limit) const;
	status_t SeekToLearnedKey(int32 key);
	int32 PacketAtPosition(int64 position) const;
	// The next picture the decoder delivers that belongs to the frames, with
	// its frame number; B_LAST_BUFFER_ERROR when the stream has no more.
	status_t NextPicture(int64* frame);
	// Reads the next packet of the stream; B_LAST_BUFFER_ERROR at its end.
	status_t NextPacket();
	int64 PictureTimestamp() const;
	// Notes what the decoder said of fPicture, delivered as frame.
	void RecordFacts(int64 frame);
	void DescribePicture(media_header* header, int64 frame, uint32 height,
		uint32 bytesPerRow) const;
	status_t ReadKeyFrame(void* buffer, uint32 width, uint32 height, uint32 bytesPerRow,
		media_header* header);

	BString fPath;
	int32 fStream;
	std::unique_ptr<MovieSource> fSource;
	AVCodecContext* fCodec = nullptr;
	AVPacket* fPacket = nullptr;
	AVFrame* fPicture = nullptr;
	PacketIndex fIndex;
	FrameConverter fConverter;
	status_t fPrepareStatus = B_NO_INIT;
	status_t fDecoderStatus = B_NO_INIT;
	DecoderThreads fThreads;       // what fCodec runs; none of its own to open it
	bool fPrepared = false;

	// Where reading stands.
	int64 fNextFrame = 0;          // the frame the next Read delivers
	bool fRunValid = false;        // the decoder continues a run a Read may use
	int32 fRunKey = -1;            // key packet the run started at; -1 the very start
	int32 fRunAimKey = -1;         // key packet the run was meant to start at
	int32 fLastKeyFed = -1;        // newest key packet given to the decoder
	int64 fThreshold = PacketIndex::kNoTimestamp; // pictures shown earlier lack references
	int64 fRunPictures = 0;        // frames delivered by the decoder in this run
	int64 fLastPicture = -1;       // number of the last of them
	int64 fCountFromTop = 0;       // without timestamps: pictures since the start
	bool fAwaitKey = false;        // after a seek, packets up to a key packet are useless
	bool fPacketPending = false;   // fPacket holds a packet not yet given to the decoder
	bool fDemuxEnded = false;
	bool fDecoderEnded = false;
	bool fDrainSent = false;
	bool fHolding = false;         // fPicture holds a picture ahead of the one asked for
	int64 fHeldFrame = -1;

	// Without timestamps, pictures can be told apart only by counting them
	// from the start of the stream. Each packet goes to the decoder tagged with
	// its ordinal, and each run from the start notes which packet each frame
	// came from: later runs can then start at a key packet and still name
	// their pictures.
	std::vector<int32> fPacketOfFrame;   // frames 0.. in order, as learned
	std::vector<int64> fFrameOfPacket;   // by packet ordinal; -1 not learned
	std::vector<int32> fByPosition;      // packet ordinals by byte position
	bool fLearning = false;              // what was learned can be trusted
	int32 fNextOrdinal = -1;             // ordinal of the next packet read; -1 unknown
	int32 fPacketOrdinal = -1;           // ordinal of fPacket; -1 unknown
	int64 fFirstShown = 0;               // a run from a learned key: its first frame
	int32 fLastOrdinalFed = -1;          // newest packet given to the decoder in this run

	int64 fDecodedPictures = 0;
	int64 fSeeks = 0;
	frame_facts fLastFacts;
	bool fKeyFramesOnly = false;
	int32 fKeyPacketRead = -1;     // key packet the demuxer stands after; -1 unknown
};
