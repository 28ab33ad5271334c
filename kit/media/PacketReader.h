#pragma once
// The packets of one stream, in decode order, from a demuxer of the track's
// own, each with its ordinal in the stream where that is known: from the top
// every packet is numbered; after a seek the numbers are lost until the
// caller says which packet the demuxer stands on.

#include <memory>

#include <String.h>
#include <SupportDefs.h>

#include "MovieSource.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

class PacketReader {
public:
	PacketReader(const char* path, int32 stream);
	~PacketReader();

	PacketReader(const PacketReader&) = delete;
	PacketReader& operator=(const PacketReader&) = delete;

	status_t Init();
	// A fresh demuxer at the start of the file: it reads the stream exactly
	// as a full decode from the start does.
	status_t Open();
	// Open, counted as a seek.
	status_t Rewind();
	// Moves the demuxer to a key packet at or before timestamp and reads it.
	status_t SeekTo(int64 timestamp);

	// Reads the next packet of the stream; B_LAST_BUFFER_ERROR at its end.
	status_t Next();
	// The packet at hand was given to the decoder, or is not wanted.
	void Drop();
	// Forgets the packet at hand and the end, as a new run does.
	void Reset();
	// Nothing more is to be read from the demuxer as it stands.
	void SetEnded() { fEnded = true; }

	AVFormatContext* Context() const { return fSource->Context(); }
	const AVStream* Stream() const;
	AVPacket* Packet() const { return fPacket; }
	bool Pending() const { return fPending; }
	bool Ended() const { return fEnded; }
	// Ordinal of the packet at hand; -1 unknown.
	int32 Ordinal() const { return fOrdinal; }
	// The packet at hand is the one of this ordinal.
	void NumberFrom(int32 ordinal);

	int64 CountSeeks() const { return fSeeks; }

private:
	BString fPath;
	int32 fStream;
	std::unique_ptr<MovieSource> fSource;
	AVPacket* fPacket = nullptr;
	bool fPending = false;       // fPacket holds a packet not yet given to the decoder
	bool fEnded = false;
	bool fAwaitKey = false;      // after a seek, packets up to a key packet are useless
	int32 fNextOrdinal = -1;     // ordinal of the next packet read; -1 unknown
	int32 fOrdinal = -1;
	int64 fSeeks = 0;
};
