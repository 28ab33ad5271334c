#include "PictureUnits.h"

#include <cstring>

#include "Libav.h"

namespace {

// A slice unit shorter than this may be its header with nothing after it,
// from which the decoder makes no picture (a file cut there, or a writer
// that stopped): a header alone takes a few bytes, and more only with long
// reference lists or weight tables, while a picture's first slice with any
// data is longer, unless the picture is tiny or repeats the one before.
// Doubting such a short one costs a decode of the last GOP.
constexpr size_t kShortestSlice = 32;

// The first name of the demuxer: "mov" for "mov,mp4,m4a,3gp,3g2,mj2".
bool DemuxerIs(const AVFormatContext* context, const char* name)
{
	const char* names = context->iformat ? context->iformat->name : nullptr;
	size_t length = strlen(name);
	return names && strncmp(names, name, length) == 0
		&& (names[length] == '\0' || names[length] == ',');
}

// The demuxer hands packets over as the container stored them, and flags
// one it could read only in part (AV_PKT_FLAG_CORRUPT). Others, such as a
// raw or transport stream, cut their packets with a parser, and the last one
// of a file cut short is whatever bytes were left.
bool PacketsAsStored(const AVFormatContext* context, AVCodecID codec)
{
	if (DemuxerIs(context, "mov") || DemuxerIs(context, "matroska"))
		return true;
	if (!DemuxerIs(context, "avi"))
		return false;
	// AVI lets a parser cut the packets of the codecs that have one.
	AVCodecParserContext* parser = av_parser_init(codec);
	if (parser == nullptr)
		return true;
	av_parser_close(parser);
	return false;
}

} // namespace

PictureUnits::PictureUnits(const AVFormatContext* context, const AVStream* stream)
{
	const AVCodecParameters* parameters = stream->codecpar;
	if (!PacketsAsStored(context, parameters->codec_id))
		return;
	const uint8* extra = parameters->extradata;
	int extraSize = extra ? parameters->extradata_size : 0;
	switch (parameters->codec_id) {
		// Units with their lengths before them, as an avcC or hvcC record
		// says; units after start codes (no record, or one that begins 0 0 1)
		// are left to the decoder.
		case AV_CODEC_ID_H264:
			if (extraSize >= 7 && extra[0] == 1) {
				fLengthBytes = (extra[4] & 3) + 1;
				fCodec = Codec::H264;
			}
			break;
		case AV_CODEC_ID_HEVC:
			if (extraSize >= 23 && (extra[0] != 0 || extra[1] != 0 || extra[2] > 1)) {
				fLengthBytes = (extra[21] & 3) + 1;
				fCodec = Codec::Hevc;
			}
			break;
		default: {
			const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
			if (descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY))
				fCodec = Codec::IntraOnly;
			break;
		}
	}
	// Three-byte lengths are not allowed.
	if (fLengthBytes == 3)
		fCodec = Codec::None;
}

bool PictureUnits::IsPlain(const AVPacket* packet) const
{
	if (fCodec == Codec::None || packet->size <= 0 || packet->data == nullptr
		|| (packet->flags & (AV_PKT_FLAG_CORRUPT | AV_PKT_FLAG_DISCARD)))
		return false;
	if (fCodec == Codec::IntraOnly)
		return true;
	return UnitsArePlain(packet->data, size_t(packet->size));
}

// Every unit must end where the next length begins, and the last at the
// packet's end.
bool PictureUnits::UnitsArePlain(const uint8* data, size_t size) const
{
	bool picture = false;
	size_t at = 0;
	while (at < size) {
		if (size - at < size_t(fLengthBytes))
			return false;
		size_t length = 0;
		for (int32 i = 0; i < fLengthBytes; i++)
			length = length << 8 | data[at + size_t(i)];
		at += size_t(fLengthBytes);
		if (length == 0 || length > size - at)
			return false;
		Unit unit = Classify(data + at, length);
		if (unit == Unit::Doubtful)
			return false;
		if (unit == Unit::PictureStart)
			picture = true;
		at += length;
	}
	return picture;
}

PictureUnits::Unit PictureUnits::Classify(const uint8* unit, size_t size) const
{
	if (size == 0 || (unit[0] & 0x80))
		return Unit::Doubtful;
	if (fCodec == Codec::H264) {
		int type = unit[0] & 0x1f;
		switch (type) {
			case 1:
			case 5:
				if (size < 2)
					return Unit::Doubtful;
				// first_mb_in_slice is ue(v): 0 is the single bit 1.
				if (!(unit[1] & 0x80))
					return Unit::Slice;
				return size < kShortestSlice ? Unit::Doubtful : Unit::PictureStart;
			case 2:
			case 3:
			case 4:     // data partitions
			case 10:    // end of sequence
			case 11:    // end of stream
				return Unit::Doubtful;
			default:
				return Unit::Other;
		}
	}
	if (size < 2)
		return Unit::Doubtful;
	int type = (unit[0] >> 1) & 0x3f;
	int layer = ((unit[0] & 1) << 5) | (unit[1] >> 3);
	if ((unit[1] & 7) == 0)
		return Unit::Doubtful;    // temporal id plus one, never 0
	if (type <= 31) {
		// Reserved picture types, and pictures of other layers, are not
		// the base layer's frames.
		if ((type >= 10 && type <= 15) || type >= 22 || layer != 0)
			return Unit::Doubtful;
		// A broken link (BLA_W_LP): the decoder drops the leading pictures
		// that refer across it.
		if (type == 16)
			return Unit::Doubtful;
		if (size < 3)
			return Unit::Doubtful;
		// first_slice_segment_in_pic_flag
		if (!(unit[2] & 0x80))
			return Unit::Slice;
		return size < kShortestSlice ? Unit::Doubtful : Unit::PictureStart;
	}
	if (type == 36 || type == 37)    // end of sequence, end of bitstream
		return Unit::Doubtful;
	return Unit::Other;
}
