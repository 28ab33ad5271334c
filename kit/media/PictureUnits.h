#pragma once
// Whether a packet plainly becomes one picture, told from the packet and its
// coded units without decoding it. Counting the frames of a stream takes
// every packet for a picture; where the end of the stream does not plainly
// bear that out (a packet cut short, one that holds no picture, one the
// codec cannot be read for here), the end is decoded to see.
//
// A packet is plain when the demuxer delivered it whole, as its container
// stored it, and it is not empty; and where its codec predicts pictures from
// others (H.264, HEVC), when its units are well formed and one of them is the
// first slice of a picture of the base layer, longer than a slice header
// alone may be (see kShortestSlice), and none ends the sequence or
// is a broken link (after which the decoder drops the pictures that lead the
// key frame). Anything else is not plain, which costs a decode, never a frame.
// A packet that is whole and well formed yet damaged inside is taken for a
// picture here, as every packet before the last key frame is.

#include <SupportDefs.h>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

class PictureUnits {
public:
	PictureUnits(const AVFormatContext* context, const AVStream* stream);

	// The stream's packets can be told plain at all.
	bool Reads() const { return fCodec != Codec::None; }
	bool IsPlain(const AVPacket* packet) const;

private:
	enum class Codec { None, IntraOnly, H264, Hevc };
	enum class Unit { Other, PictureStart, Slice, Doubtful };

	bool UnitsArePlain(const uint8* data, size_t size) const;
	Unit Classify(const uint8* unit, size_t size) const;

	Codec fCodec = Codec::None;
	int32 fLengthBytes = 0;    // of the length before each unit
};
