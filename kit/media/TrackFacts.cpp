// What a track tells of its frames besides their pixels: the stream's
// timestamps, the decoder's flags on the last picture, and the conversion
// that turned it into pixels.

#include "TrackDecoder.h"

#include <algorithm>

#include "Libav.h"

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
	return (picture->flags & AV_FRAME_FLAG_KEY) != 0;
#else
	return picture->key_frame != 0;
#endif
}

} // namespace

status_t TrackDecoder::GetTiming(track_timing* timing)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	const AVStream* stream = fReader.Stream();
	*timing = track_timing();
	timing->time_base_num = stream->time_base.num;
	timing->time_base_den = stream->time_base.den;
	if (!fIndex.HasTimestamps())
		return B_OK;
	int64 count = fIndex.CountFrames();
	timing->starts.reserve(size_t(count));
	for (int64 frame = 0; frame < count; frame++) {
		int64 start = fIndex.FrameTimestamp(frame);
		if (start == PacketIndex::kNoTimestamp) {
			timing->starts.clear();
			timing->keyFrames.clear();
			return B_OK;
		}
		timing->starts.push_back(start);
		int32 packet = fIndex.PacketForTimestamp(start);
		if (packet >= 0 && fIndex.PacketAt(packet).key)
			timing->keyFrames.push_back(frame);
	}
	int64 end = fIndex.EndTimestamp();
	timing->end = end == PacketIndex::kNoTimestamp || timing->starts.empty()
		? 0 : std::max(end, timing->starts.back());
	return B_OK;
}

void TrackDecoder::RecordFacts(int64 frame)
{
	fLastFacts = frame_facts();
	fLastFacts.frame = frame;
	int64 pts = PictureTimestamp();
	fLastFacts.hasTimestamp = pts != PacketIndex::kNoTimestamp;
	fLastFacts.timestamp = fLastFacts.hasTimestamp ? pts : 0;
	const AVFrame* picture = fPump.Picture();
	char type = av_get_picture_type_char(picture->pict_type);
	fLastFacts.pictureType = type == '?' || type == 0 ? '?' : type;
	fLastFacts.key = picture_is_key(picture);
#ifdef AV_FRAME_FLAG_INTERLACED
	fLastFacts.interlaced = (picture->flags & AV_FRAME_FLAG_INTERLACED) != 0;
#else
	fLastFacts.interlaced = picture->interlaced_frame != 0;
#endif
	fLastFacts.deinterlaced = fConverter.Deinterlaced();
}

conversion_facts TrackDecoder::Conversion() const
{
	conversion_facts facts;
	int matrix = 0;
	bool fullRange = false;
	facts.known = fConverter.UsedColour(&matrix, &fullRange);
	facts.matrix = matrix_name(matrix);
	facts.fullRange = fullRange;
	const ColourVolume& volume = fConverter.UsedVolume();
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
	const PictureOrientation& turn = fConverter.Orientation();
	if (!turn.transpose) {
		facts.rotation = turn.flipRows ? 180 : 0;
		facts.mirrored = turn.flipColumns != turn.flipRows;
	} else if (turn.flipColumns != turn.flipRows) {
		// Rows become columns: read upwards, a quarter turn clockwise; read
		// backwards, a quarter turn the other way.
		facts.rotation = turn.flipRows ? 90 : 270;
	} else {
		facts.rotation = turn.flipRows ? 270 : 90;
		facts.mirrored = true;
	}
	return facts;
}

