/*
 * Turns what the packet index, a decoded picture and the frame converter hold into plain fact
 * structures. The three functions work independently and only read their sources, and each starts
 * from a fresh result, so nothing of an earlier call survives in it. What a source cannot tell
 * comes out as an empty list, 0, '?' or "unknown" instead of an error.
 */
#include "TrackFacts.h"

#include <algorithm>

#include "DecoderPump.h"
#include "FrameConverter.h"
#include "Libav.h"
#include "PacketIndex.h"

namespace {

const char* matrix_name(int matrix)
{
	switch (matrix) {
		case 0:
			return "rgb";
		case SWS_CS_ITU709:
			return "bt709";
		case SWS_CS_FCC:
			return "fcc";
		case SWS_CS_ITU601:
			return "bt601";
		case SWS_CS_SMPTE240M:
			return "smpte240m";
		case SWS_CS_BT2020:
			return "bt2020";
		default:
			return "unknown";
	}
}

bool picture_is_key(const AVFrame* picture)
{
#ifdef AV_FRAME_FLAG_KEY
	// Newer libavutil keeps this in a flag bit, older ones in a field of its own; the macro tells
	// which one the headers have.
	return (picture->flags & AV_FRAME_FLAG_KEY) != 0;
#else
	return picture->key_frame != 0;
#endif
}

} // namespace

void track_facts::Timing(const PacketIndex& index, AVRational timeBase, track_timing* timing)
{
	*timing = track_timing();
	timing->time_base_num = timeBase.num;
	timing->time_base_den = timeBase.den;
	if (!index.HasTimestamps())
		return;
	int64 count = index.CountFrames();
	timing->starts.reserve(size_t(count));
	for (int64 frame = 0; frame < count; frame++) {
		int64 start = index.FrameTimestamp(frame);
		// One frame without a timestamp empties both lists: starts either has an entry for each
		// frame, so that starts[n] belongs to frame n, or none.
		if (start == PacketIndex::kNoTimestamp) {
			timing->starts.clear();
			timing->keyFrames.clear();
			return;
		}
		timing->starts.push_back(start);
		int32 packet = index.PacketForTimestamp(start);
		if (packet >= 0 && index.PacketAt(packet).key)
			timing->keyFrames.push_back(frame);
	}
	// The end never lies before the last start: starts 0, 40, 80 with an end of 60 give 80.
	int64 end = index.EndTimestamp();
	timing->end = end == PacketIndex::kNoTimestamp || timing->starts.empty()
		? 0 : std::max(end, timing->starts.back());
}

frame_facts track_facts::OfPicture(const AVFrame& picture, int64 frame)
{
	frame_facts facts;
	facts.frame = frame;
	int64 pts = DecoderPump::Timestamp(&picture);
	facts.hasTimestamp = pts != PacketIndex::kNoTimestamp;
	// 0 is also a possible timestamp, so hasTimestamp has to be read first.
	facts.timestamp = facts.hasTimestamp ? pts : 0;
	char type = av_get_picture_type_char(picture.pict_type);
	facts.pictureType = type == '?' || type == 0 ? '?' : type;
	facts.key = picture_is_key(&picture);
#ifdef AV_FRAME_FLAG_INTERLACED
	facts.interlaced = (picture.flags & AV_FRAME_FLAG_INTERLACED) != 0;
#else
	facts.interlaced = picture.interlaced_frame != 0;
#endif
	return facts;
}

conversion_facts track_facts::OfConversion(const FrameConverter& converter)
{
	conversion_facts facts;
	int matrix = 0;
	bool fullRange = false;
	facts.known = converter.UsedColour(&matrix, &fullRange);
	facts.matrix = matrix_name(matrix);
	facts.fullRange = fullRange;
	const ColourVolume& volume = converter.UsedVolume();
	// Only the values the libraries name: a file may store any byte.
	const char* transfer = volume.transfer >= 0 && volume.transfer < AVCOL_TRC_NB
		? av_color_transfer_name(AVColorTransferCharacteristic(volume.transfer)) : nullptr;
	const char* primaries = volume.primaries >= 0 && volume.primaries < AVCOL_PRI_NB
		? av_color_primaries_name(AVColorPrimaries(volume.primaries)) : nullptr;
	facts.transfer = transfer ? transfer : "unknown";
	facts.primaries = primaries ? primaries : "unknown";
	facts.colours = volume.TreatmentName();
	if (volume.treatment == ColourVolume::kToneMapped) {
		facts.curve = ColourVolume::kCurve;
		facts.peak = volume.peak;
		facts.peakFrom = volume.peakFrom;
	}
	// The turn that the orientation's exchange and mirrors make.
	const PictureOrientation& turn = converter.Orientation();
	if (!turn.transpose) {
		// Both flips make a plain half turn; rows alone give 180 and mirrored, columns alone 0 and
		// mirrored.
		facts.rotation = turn.flipRows ? 180 : 0;
		facts.mirrored = turn.flipColumns != turn.flipRows;
	} else if (turn.flipColumns != turn.flipRows) {
		// Rows become columns: read upwards, a quarter turn clockwise; read
		// backwards, a quarter turn the other way.
		facts.rotation = turn.flipRows ? 90 : 270;
	} else {
		// An exchange with equal flips is a reflection: no flips give 90 and mirrored, both flips
		// 270 and mirrored.
		facts.rotation = turn.flipRows ? 270 : 90;
		facts.mirrored = true;
	}
	return facts;
}

