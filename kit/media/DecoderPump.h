#pragma once
// One opened decoder and the pump that keeps it going: packets from the
// reader in, pictures out, as FFmpeg's send/receive calls want them. EAGAIN
// and EOF are not errors, the end is drained with a null packet, and a
// stream's own decode errors are skipped like the ffmpeg tool skips them,
// but not forever. Each packet goes in tagged with its ordinal, which the
// picture it starts carries out.

#include <functional>

#include <SupportDefs.h>

#include "DecoderErrors.h"

extern "C" {
#include <libavutil/rational.h>
}

#include "DecoderThreads.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;
struct AVFrame;
struct AVStream;
class PacketReader;
class PictureNaming;

class DecoderPump {
public:
	DecoderPump() = default;
	~DecoderPump();

	DecoderPump(const DecoderPump&) = delete;
	DecoderPump& operator=(const DecoderPump&) = delete;

	status_t Init();
	// Opens a decoder for stream with these threads, in place of any before.
	status_t Open(const AVStream* stream, const DecoderThreads& threads);
	bool IsOpen() const { return fCodec != nullptr; }
	const DecoderThreads& Threads() const { return fThreads; }
	// Forgets what the decoder holds; it takes packets again.
	void Flush();

	// The next picture that naming names, in Picture(), with its frame;
	// B_LAST_BUFFER_ERROR when the stream gives no more.
	status_t NextPicture(PacketReader& reader, PictureNaming& naming, int64* frame);
	// The reader's packet by itself, drained: take sees each picture that
	// comes out of it. B_NO_MEMORY when the decoder ran out.
	status_t DecodeAlone(PacketReader& reader, const std::function<void(const AVFrame&)>& take);
	// A run over the packets that more leaves at hand in the reader (false
	// when there are none left), the one at hand first, each given without
	// draining between them so that frame threads work on several at once:
	// the next picture out, in Picture(). B_LAST_BUFFER_ERROR once drained.
	status_t NextPictureOf(PacketReader& reader, const std::function<bool()>& more);
	// From the start of the stream: the timestamp of the first picture out
	// of the decoder, if one comes out within the first packets.
	bool FirstPicture(PacketReader& reader, int64* timestamp);

	AVCodecContext* Codec() const { return fCodec; }
	AVFrame* Picture() const { return fPicture; }
	bool Ended() const { return fEnded; }
	int64 CountPictures() const { return fPictures; }
	// How many times the decoder refused a packet, failed a picture of
	// NextPicture's runs or logged an error, since the pump was made.
	int64 CountErrors() const { return fErrors + fErrorLines.Count(); }

	// The picture's presentation timestamp, or the best guess the decoder
	// has; PacketIndex::kNoTimestamp when it has neither.
	static int64 Timestamp(const AVFrame* picture);
	// The ordinal of the packet the picture came from; -1 untagged.
	static int64 OrdinalOf(const AVFrame* picture);

private:
	// The next picture out of the decoder, in fPicture; B_WOULD_BLOCK when
	// it wants a packet first. errors counts the stream's own decode errors
	// in a row.
	status_t Receive(int* errors);
	// Tells the decoder that no packet follows.
	status_t Drain();
	// A decoder for fParameters with fThreads, opened.
	status_t OpenContext(AVCodecContext** opened);
	// avcodec_send_packet and avcodec_receive_frame on fCodec, timed, noting
	// what Flush needs to know.
	int SendPacket(const AVPacket* packet);
	int ReceiveFrame();

	AVCodecContext* fCodec = nullptr;
	AVCodecParameters* fParameters = nullptr;   // the stream's, for a fresh decoder
	AVRational fTimeBase = {0, 1};
	AVFrame* fPicture = nullptr;
	DecoderThreads fThreads;       // what fCodec runs; none of its own to open it
	bool fEnded = false;
	bool fDrainSent = false;
	bool fInFlight = false;        // packets sent that the decoder has not drained
	bool fErrorSeen = false;       // a decode error since the decoder opened
	int64 fPictures = 0;
	int64 fErrors = 0;
	DecoderErrors fErrorLines;
};
