// Which packets are taken for a picture without decoding them. A packet
// wrongly taken for one adds a frame that cannot be read to the count; one
// wrongly doubted costs only a decode at open.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libav.h"
#include "PictureUnits.h"

namespace {

using Bytes = std::vector<uint8>;

// Units each behind a length of four bytes, as MP4 and Matroska store them.
Bytes Prefixed(std::initializer_list<Bytes> units)
{
	Bytes packet;
	for (const Bytes& unit : units) {
		uint32 length = uint32(unit.size());
		// The length goes in highest byte first, at shifts 24, 16, 8 and 0: a unit of 48 bytes
		// gets 00 00 00 30. An empty unit still gets its four bytes, all zero, with nothing behind
		// them.
		for (int shift = 24; shift >= 0; shift -= 8)
			packet.push_back(uint8(length >> shift));
		packet.insert(packet.end(), unit.begin(), unit.end());
	}
	return packet;
}

// A slice: its first bytes, then data enough for a picture.
Bytes Slice(Bytes start)
{
	// A start of 4 bytes gets 44 bytes of filler. The filler is no real picture data, so these
	// units suit only checks that read headers and sizes.
	start.resize(48, 0x5a);
	return start;
}

// H.264 units: a delimiter, parameter sets, slices whose first byte after
// the header says whether they start the picture, the end of the stream.
const Bytes kDelimiter = {0x09, 0xf0};
const Bytes kSps = {0x67, 0x42, 0xc0, 0x1e};
const Bytes kPps = {0x68, 0xce, 0x3c, 0x80};
const Bytes kIdrStart = Slice({0x65, 0x88, 0x84, 0x21});
// The number of the first macroblock is an Exp-Golomb code right after the header byte. 0x9a
// begins with a 1 bit, which is 0 and so starts the picture; 0x42 below begins with 010, which is
// 1.
const Bytes kSliceStart = Slice({0x41, 0x9a, 0x02, 0x0c});
const Bytes kSliceLater = Slice({0x41, 0x42, 0x02, 0x0c});   // first_mb_in_slice 1
// The same four bytes as kSliceStart without the filler, so only the size tells the two apart.
const Bytes kSliceHeaderAlone = {0x41, 0x9a, 0x02, 0x0c};
const Bytes kEndOfStream = {0x0b};
// HEVC units: two-byte headers.
const Bytes kHevcDelimiter = {0x46, 0x01, 0x50};
// The top bit of the third byte marks the first slice of a picture: set in 0xaf, clear in the 0x2f
// of the later slice below.
const Bytes kHevcIdrStart = Slice({0x26, 0x01, 0xaf, 0x09});   // IDR_W_RADL, first slice
const Bytes kHevcTrailLater = Slice({0x02, 0x01, 0x2f, 0x09});  // TRAIL_R, a later slice
const Bytes kHevcTrailHeaderAlone = {0x02, 0x01, 0xaf, 0x09};
// The layer's number ends in the top five bits of the second byte: 0x09 gives 1, where the other
// units' 0x01 gives 0.
const Bytes kHevcLayerOne = Slice({0x26, 0x09, 0xaf, 0x09});    // nuh_layer_id 1
const Bytes kHevcEndOfSequence = {0x48, 0x01};
const Bytes kHevcBrokenLink = Slice({0x20, 0x01, 0xaf, 0x09});   // BLA_W_LP, first slice
const Bytes kHevcCraStart = Slice({0x2a, 0x01, 0xaf, 0x09});     // CRA, first slice

// The low two bits of the fifth byte hold the length size less one: 0xff gives 3, so four bytes,
// which has to agree with what Prefixed writes. The record lists no parameter sets.
const Bytes kAvcC = {0x01, 0x42, 0xc0, 0x1e, 0xff, 0xe0, 0x00};
Bytes HvcC()
{
	// The fixed part of the record alone; its last byte, left at zero, counts the arrays of
	// parameter sets.
	Bytes record(23, 0);
	record[0] = 1;
	record[21] = 0x03;   // four-byte lengths
	return record;
}

struct Case {
	const char* name;
	const char* demuxer;
	AVCodecID codec;
	// Left empty, the stream gets no extradata at all.
	Bytes extradata;
	Bytes packet;
	int flags;
	// The answer expected from IsPlain.
	bool plain;
};

// Builds just enough of an opened movie by hand for PictureUnits to judge one packet: a demuxer, a
// video stream with its codec and extradata, and the packet. No file is read.
bool IsPlain(const Case& c)
{
	AVFormatContext* context = avformat_alloc_context();
	if (context == nullptr)
		return false;
	context->iformat = av_find_input_format(c.demuxer);
	AVStream* stream = avformat_new_stream(context, nullptr);
	// EXPECT and not ASSERT, which cannot be used in a function that returns a value; going on
	// also lets the context be freed below.
	EXPECT_NE(context->iformat, nullptr) << c.demuxer;
	EXPECT_NE(stream, nullptr);
	bool plain = false;
	if (stream && context->iformat) {
		stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
		stream->codecpar->codec_id = c.codec;
		if (!c.extradata.empty()) {
			// From the library's own allocator, because avformat_free_context frees it with the
			// stream. The zeroed padding is not counted in extradata_size.
			stream->codecpar->extradata = static_cast<uint8*>(
				av_mallocz(c.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
			if (stream->codecpar->extradata) {
				memcpy(stream->codecpar->extradata, c.extradata.data(), c.extradata.size());
				stream->codecpar->extradata_size = int(c.extradata.size());
			}
		}
		Bytes data = c.packet;
		// Padding as the library asks of packet data, left out of packet->size. It also gives the
		// empty packet a valid data pointer with a size of 0.
		data.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
		AVPacket* packet = av_packet_alloc();
		if (packet) {
			packet->data = data.data();
			packet->size = int(c.packet.size());
			packet->flags = c.flags;
			plain = PictureUnits(context, stream).IsPlain(packet);
			// The packet only borrows the vector's bytes and holds no buffer reference, so it lets
			// go of them before it is freed.
			packet->data = nullptr;
			packet->size = 0;
			av_packet_free(&packet);
		}
	}
	avformat_free_context(context);
	return plain;
}

TEST(PictureUnits, PacketsPlainlyHoldingAPictureAreToldFromTheRest)
{
	// Shared by several cases that each change one thing about it: the flags, the demuxer, the
	// extradata or the bytes at its end. Without its last byte, for example, the final length
	// still says 48 while 47 bytes are left.
	const Bytes picture = Prefixed({kDelimiter, kSps, kPps, kIdrStart});
	const Bytes hevc = Prefixed({kHevcDelimiter, kHevcIdrStart, kHevcTrailLater});
	const Case cases[] = {
		{"key picture with its parameter sets", "matroska", AV_CODEC_ID_H264, kAvcC, picture, 0, true},
		{"picture in two slices", "mov", AV_CODEC_ID_H264, kAvcC,
			Prefixed({kSliceStart, kSliceLater}), 0, true},
		{"a delimiter alone", "mov", AV_CODEC_ID_H264, kAvcC, Prefixed({kDelimiter}), 0, false},
		{"a later slice alone", "mov", AV_CODEC_ID_H264, kAvcC, Prefixed({kSliceLater}), 0, false},
		{"a slice header with nothing after it", "mov", AV_CODEC_ID_H264, kAvcC,
			Prefixed({kDelimiter, kSliceHeaderAlone}), 0, false},
		{"a one-byte unit that is no picture", "mov", AV_CODEC_ID_H264, kAvcC,
			Prefixed({Bytes{0x06}}), 0, false},
		{"the stream ends after the picture", "mov", AV_CODEC_ID_H264, kAvcC,
			Prefixed({kIdrStart, kEndOfStream}), 0, false},
		{"read in part", "mov", AV_CODEC_ID_H264, kAvcC, picture, AV_PKT_FLAG_CORRUPT, false},
		{"decoded for reference only", "mov", AV_CODEC_ID_H264, kAvcC, picture,
			AV_PKT_FLAG_DISCARD, false},
		{"a unit longer than the packet", "mov", AV_CODEC_ID_H264, kAvcC,
			Bytes(picture.begin(), picture.end() - 1), 0, false},
		{"bytes after the last unit", "mov", AV_CODEC_ID_H264, kAvcC,
			[&] { Bytes b = picture; b.push_back(0); return b; }(), 0, false},
		{"an empty unit", "mov", AV_CODEC_ID_H264, kAvcC, Prefixed({Bytes{}, kIdrStart}), 0, false},
		{"forbidden bit set", "mov", AV_CODEC_ID_H264, kAvcC,
			Prefixed({kIdrStart, Bytes{0x86, 0x00}}), 0, false},
		{"empty packet", "mov", AV_CODEC_ID_H264, kAvcC, Bytes{}, 0, false},
		{"units after start codes", "mov", AV_CODEC_ID_H264,
			Bytes{0x00, 0x00, 0x00, 0x01, 0x67, 0x42}, picture, 0, false},
		{"cut by a parser from a transport stream", "mpegts", AV_CODEC_ID_H264, kAvcC, picture, 0,
			false},
		{"HEVC picture", "matroska", AV_CODEC_ID_HEVC, HvcC(), hevc, 0, true},
		{"HEVC later slice alone", "matroska", AV_CODEC_ID_HEVC, HvcC(),
			Prefixed({kHevcTrailLater}), 0, false},
		{"HEVC slice header with nothing after it", "matroska", AV_CODEC_ID_HEVC, HvcC(),
			Prefixed({kHevcDelimiter, kHevcTrailHeaderAlone}), 0, false},
		{"HEVC picture of another layer", "matroska", AV_CODEC_ID_HEVC, HvcC(),
			Prefixed({kHevcLayerOne}), 0, false},
		{"HEVC sequence ends after the picture", "matroska", AV_CODEC_ID_HEVC, HvcC(),
			Prefixed({kHevcIdrStart, kHevcEndOfSequence}), 0, false},
		{"HEVC open GOP's key picture", "mov", AV_CODEC_ID_HEVC, HvcC(),
			Prefixed({kHevcDelimiter, kHevcCraStart}), 0, true},
		{"HEVC broken link, whose leading pictures are dropped", "mov", AV_CODEC_ID_HEVC, HvcC(),
			Prefixed({kHevcDelimiter, kHevcBrokenLink}), 0, false},
		{"intra-only codec in AVI", "avi", AV_CODEC_ID_HUFFYUV, {}, Bytes(64, 0x55), 0, true},
		{"intra-only codec AVI lets a parser cut", "avi", AV_CODEC_ID_MJPEG, {}, Bytes(64, 0x55), 0,
			false},
		{"codec that predicts pictures, unread here", "matroska", AV_CODEC_ID_VP9, {},
			Bytes(64, 0x55), 0, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(IsPlain(c), c.plain) << c.name;
}

} // namespace
