#pragma once
// The error lines one decoder logs, counted. FFmpeg's H.264 decoder tells of
// slices it could not parse as coded (parameter sets it lacks after a seek,
// "Reference 3 >= 2") only in its log; the flags it puts on such pictures
// (decode_error_flags) are copied when a picture is handed on, which with
// frame threads is often before the picture was finished. Each line is
// logged by the thread that decoded the packet, before the pictures that
// follow that packet come out, so a count taken when a picture comes out
// holds every error of the packets decoded up to it.

#include <atomic>

#include <SupportDefs.h>

struct AVCodecContext;

class DecoderErrors {
public:
	DecoderErrors();
	~DecoderErrors();

	DecoderErrors(const DecoderErrors&) = delete;
	DecoderErrors& operator=(const DecoderErrors&) = delete;

	// Counts the lines of codec, and of the copies its frame threads make of
	// it; call before the decoder is opened.
	void Watch(AVCodecContext* codec);
	int64 Count() const { return fCount.load(std::memory_order_relaxed); }

	// A line of the libraries' log, of this level, from the object
	// context: counted when it is an error of a watched decoder.
	static void Note(const void* context, int level);

private:
	std::atomic<int64> fCount{0};
	DecoderErrors* fNext = nullptr;    // in the list of those watching
};
