#pragma once
// Which frame a decoded picture is. Two ways: by the picture's timestamp,
// looked up in the packet index (TimestampNaming), and, for streams whose
// timestamps do not tell, by counting pictures from the start of the stream
// (CountedNaming). Each knows where its run started and what it has fed the
// decoder, and so whether a frame still lies ahead of the run.

#include <SupportDefs.h>

struct AVFrame;
struct AVPacket;

class PictureNaming {
public:
	virtual ~PictureNaming() = default;

	// The run is over: nothing fed, no start.
	virtual void EndRun() = 0;
	// A run from the very start of the stream.
	virtual void StartFromTheTop() = 0;
	// A run whose decoding starts at key packet landed, meant for the
	// frames from key packet aim on (landed is aim or a key packet before).
	virtual void StartAt(int32 landed, int32 aim) = 0;
	// This packet, of that ordinal (-1 unknown), is sent to the decoder
	// next; then the decoder took it (it may yet find it damaged). A packet
	// the decoder cannot take yet is offered again.
	virtual void Offered(int32 ordinal) { (void)ordinal; }
	virtual void Fed(const AVPacket& packet) { (void)packet; }
	// The frame picture shows; -1 for one not to be named.
	virtual int64 Name(const AVFrame& picture) = 0;
	// Whether the run, as far as it was fed, has not passed the place where
	// decoding for frame would start.
	virtual bool Reaches(int64 frame) const = 0;
	// The pictures a run for frame decodes up to it; -1 for a run from the
	// start of the stream.
	virtual int64 PicturesToReach(int64 frame) const = 0;
	// The key packet to start decoding at for frame, before ordinal limit;
	// -1 when decoding must start at the start of the stream.
	virtual int32 KeyFor(int64 frame, int32 limit) const = 0;
};
