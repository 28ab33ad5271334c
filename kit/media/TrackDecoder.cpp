#include "TrackDecoder.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "Libav.h"
#include "PictureUnits.h"
#include "TrackFacts.h"

namespace {

// How many key packets further back a read tries for a frame that a run
// from a later key packet passed without delivering.
constexpr int kMaxBackoffs = 2;

// What the decoder says of a picture it could not make as coded: errors in
// its slices, concealment, a reference missing, or the corrupt flag.
bool reported_damaged(const AVFrame* picture)
{
	return picture->decode_error_flags != 0 || (picture->flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

// Names each picture by the ordinal of the packet it came from: which
// packets become pictures, where frames can only be counted.
class PacketNaming : public PictureNaming {
public:
	void EndRun() override {}
	void StartFromTheTop() override {}
	void StartAt(int32, int32) override {}
	int64 Name(const AVFrame& picture) override { return DecoderPump::OrdinalOf(&picture); }
	bool Reaches(int64) const override { return true; }
	int64 PicturesToReach(int64) const override { return -1; }
	int32 KeyFor(int64, int32) const override { return -1; }
};

} // namespace

TrackDecoder::TrackDecoder(const char* path, int32 stream, const PictureOrientation& orientation)
	: fReader(path, stream)
{
	fConverter.SetOrientation(orientation);
}

status_t TrackDecoder::Prepare()
{
	if (fPrepared)
		return fPrepareStatus;
	fPrepared = true;
	status_t status = fReader.Init();
	if (status == B_OK)
		status = fPump.Init();
	if (status == B_OK)
		status = fReader.Open();
	if (status != B_OK)
		return fPrepareStatus = status;
	fConverter.SetStreamLevels(ColourVolume::StreamLevels(fReader.Stream()));
	fDecoderStatus = fPump.Open(fReader.Stream(), DecoderThreads());
	return fPrepareStatus = BuildIndex();
}

status_t TrackDecoder::CanDecode()
{
	status_t status = Prepare();
	return status != B_OK ? status : fDecoderStatus;
}

ThreadChoice TrackDecoder::Threads() const
{
	const AVCodecParameters* parameters = fReader.Stream()->codecpar;
	size_t pictureBytes = 0;
	if (parameters->width > 0 && parameters->height > 0) {
		int size = parameters->format >= 0 ? av_image_get_buffer_size(
			AVPixelFormat(parameters->format), parameters->width, parameters->height, 1) : -1;
		pictureBytes = size > 0 ? size_t(size)
			: size_t(parameters->width) * size_t(parameters->height) * 4;
	}
	// FFmpeg 5.1's VP3 and Theora decoder gives pictures that depend on the
	// timing of its frame threads (4:4:4 Theora on a busy machine: another
	// frame's picture, as from the ffmpeg tool unless -threads 1): slices
	// only there.
	bool framesInFlight = parameters->codec_id != AV_CODEC_ID_THEORA
		&& parameters->codec_id != AV_CODEC_ID_VP3;
	return ThreadChoice(av_cpu_count(), pictureBytes, framesInFlight);
}

status_t TrackDecoder::UseThreads(const DecoderThreads& threads)
{
	if (fPump.IsOpen() && threads == fPump.Threads())
		return B_OK;
	// The thread count is fixed when a decoder opens: a new one takes over,
	// and the run it was in is over.
	ResetRun();
	return fDecoderStatus = fPump.Open(fReader.Stream(), threads);
}

status_t TrackDecoder::StartRunWithThreadsFor(int64 frame)
{
	// Reading from the start of the stream is how reading a whole movie
	// begins; a run from a key packet elsewhere is a seek, which wants its
	// one frame soon.
	ThreadChoice choice = Threads();
	// A run that starts before a key packet that does not restart decoding
	// is taken for a long one.
	int64 pictures = StartKeyFor(frame, INT32_MAX) == fNaming->KeyFor(frame, INT32_MAX)
		? fNaming->PicturesToReach(frame) : -1;
	status_t status = UseThreads(pictures < 0 ? choice.ForRun() : choice.ForPictures(pictures));
	if (status != B_OK)
		return status;
	return StartRunFor(frame, INT32_MAX);
}

bool TrackDecoder::RunOutgrewItsThreads() const
{
	DecoderThreads run = Threads().ForRun();
	return fPump.Threads() != run && fRunPictures >= run.count;
}

// Reads every packet of the stream into the index.
status_t TrackDecoder::BuildIndex()
{
	fIndex.Clear();
	PictureUnits units(fReader.Context(), fReader.Stream());
	int32 lastDoubtful = -1;    // the last packet not plainly a picture
	while (fReader.Next() == B_OK) {
		const AVPacket* packet = fReader.Packet();
		IndexedPacket entry = {packet->pts, packet->dts, packet->pos,
			(packet->flags & AV_PKT_FLAG_KEY) != 0, (packet->flags & AV_PKT_FLAG_DISCARD) != 0};
		if (!units.IsPlain(packet))
			lastDoubtful = fIndex.CountPackets();
		fReader.Drop();
		status_t status = fIndex.Add(entry);
		if (status != B_OK)
			return status;
	}
	status_t status = fIndex.Finish(fReader.Stream()->codecpar->video_delay > 0);
	if (status != B_OK)
		return status;
	fNaming = fIndex.HasTimestamps() ? static_cast<PictureNaming*>(&fByTimestamp) : &fByCount;
	// A stream that starts with a key packet shown before all others starts
	// with its first frame; any other may begin with pictures that never
	// come out of the decoder.
	if (fDecoderStatus == B_OK && fIndex.HasTimestamps() && fIndex.CountPackets() > 0) {
		const IndexedPacket& first = fIndex.PacketAt(0);
		if (!first.key || first.discard || first.pts != fIndex.FrameTimestamp(0)) {
			status = DropFramesBeforeFirstPicture();
			if (status != B_OK)
				return status;
		}
	}
	bool unique = false;
	if (!fIndex.HasTimestamps() && fDecoderStatus == B_OK) {
		// Packets are found again by their place in the file; without one
		// each, a run can start only at the start.
		status = fSeeker.IndexPositions(&unique);
		if (status == B_OK)
			status = fByCount.Init(unique);
		if (status != B_OK)
			return status;
	}
	fPump.Flush();
	fRunValid = false;
	fNextFrame = 0;
	// The frames are the pictures the decoder gives. A file cut short ends in
	// a packet that may hold no picture at all, and so may a whole one (a
	// last packet of a few bytes): unless every packet from the last key
	// packet on plainly holds a picture, the last GOP is decoded to see which
	// of its packets become pictures.
	if (fDecoderStatus != B_OK)
		return B_OK;
	if (lastDoubtful < std::max(fIndex.KeyBefore(fIndex.CountPackets()), 0))
		return B_OK;
	return fIndex.HasTimestamps() ? CheckTail() : CheckCountedTail(unique);
}

// Decodes from the very start until the first picture comes out: packets
// shown before it never become frames, for the ffmpeg tool either.
status_t TrackDecoder::DropFramesBeforeFirstPicture()
{
	status_t status = fReader.Open();
	if (status != B_OK)
		return status;
	int64 first = PacketIndex::kNoTimestamp;
	bool sawFirst = fPump.FirstPicture(fReader, &first);
	fReader.SetEnded();
	if (sawFirst && first != PacketIndex::kNoTimestamp)
		fIndex.DropFramesBefore(first);
	return B_OK;
}

// Decodes the last GOP and forgets the frames that do not come out of it.
status_t TrackDecoder::CheckTail()
{
	int32 last = fIndex.KeyBefore(fIndex.CountPackets());
	if (last < 0)
		return B_OK;
	// The GOP's frames are those of its packets: the leading pictures that
	// follow the key packet and are shown before it too, and a file cut
	// short may end in one.
	int64 frames = fIndex.CountFramesFrom(last);
	std::vector<int64> shown;
	// From the last key packet; where that leaves frames out, once more from
	// the key packet before it: pictures after an open GOP's key frame may
	// come out only then (see Read).
	for (int32 key = last, attempt = 0; key >= 0 && attempt < 2;
		key = fIndex.KeyBefore(key), attempt++) {
		shown.clear();
		int64 pictures = fIndex.CountFrames() - fIndex.FirstFrameFrom(fIndex.PacketAt(key).pts);
		status_t status = UseThreads(Threads().ForPictures(pictures));
		if (status == B_OK)
			status = StartRunAt(key);
		if (status != B_OK)
			return status;
		int64 frame;
		while ((status = NextPicture(&frame)) == B_OK) {
			av_frame_unref(fPump.Picture());
			if (fIndex.PacketOfFrame(frame) >= last) {
				try {
					shown.push_back(frame);
				} catch (const std::bad_alloc&) {
					return B_NO_MEMORY;
				}
			}
		}
		if (status != B_LAST_BUFFER_ERROR) {
			// A tail that does not decode says nothing about the count; its
			// frames fail when they are read.
			ResetRun();
			return status == B_NO_MEMORY ? status : B_OK;
		}
		std::sort(shown.begin(), shown.end());
		shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
		if (int64(shown.size()) == frames)
			break;
	}
	// Only a run that showed the key frame tells which of the pictures that
	// lead it come out: one that began at a recovery point that is no key
	// frame (intra refresh) may still be finding its feet there.
	int64 keyFrame = fIndex.FrameForTimestamp(fIndex.PacketAt(last).pts);
	if (keyFrame >= 0 && !std::binary_search(shown.begin(), shown.end(), keyFrame)) {
		for (int64 frame = 0; frame < keyFrame; frame++) {
			if (fIndex.PacketOfFrame(frame) < last)
				continue;
			try {
				shown.push_back(frame);
			} catch (const std::bad_alloc&) {
				return B_NO_MEMORY;
			}
		}
		std::sort(shown.begin(), shown.end());
	}
	fIndex.KeepShownFrames(last, shown);
	ResetRun();
	return B_OK;
}

// The same where frames can only be counted: the packets from the last key
// packet on that come out of the decoder as pictures, in a run from the key
// packet before it (whose pictures may lead the last key frame), or from the
// start where packets cannot be found by their place.
status_t TrackDecoder::CheckCountedTail(bool positions)
{
	int32 last = std::max(fIndex.KeyBefore(fIndex.CountPackets()), 0);
	int32 from = positions ? fIndex.KeyBefore(last) : -1;
	// The threads first: a decoder opened anew ends the run, and with it the
	// packet the reader was moved to.
	status_t status = UseThreads(Threads().ForPictures(
		fIndex.CountPackets() - std::max(from, 0)));
	if (status != B_OK)
		return status;
	ResetRun();
	int32 landed = -1;
	if (from >= 0)
		status = fSeeker.SeekToPosition(from, &landed);
	if (status == B_OK && landed < 0) {
		ResetRun();
		status = fReader.Open();
	}
	if (status != B_OK)
		return status;
	PacketNaming naming;
	std::vector<int64> shown;
	int64 ordinal = -1;
	while ((status = fPump.NextPicture(fReader, naming, &ordinal)) == B_OK) {
		av_frame_unref(fPump.Picture());
		if (ordinal < last)
			continue;
		// Frames are the packets in decode order here.
		int64 frame = fIndex.FrameOfPacket(int32(ordinal));
		if (frame < 0)
			continue;
		try {
			shown.push_back(frame);
		} catch (const std::bad_alloc&) {
			ResetRun();
			return B_NO_MEMORY;
		}
	}
	ResetRun();
	if (status != B_LAST_BUFFER_ERROR)
		return status == B_NO_MEMORY ? status : B_OK;
	std::sort(shown.begin(), shown.end());
	shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
	fIndex.KeepShownFrames(last, shown);
	return B_OK;
}

status_t TrackDecoder::GetTiming(track_timing* timing)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	track_facts::Timing(fIndex, fReader.Stream()->time_base, timing);
	return B_OK;
}

void TrackDecoder::RecordFacts(int64 frame, bool converted)
{
	fLastFacts = track_facts::OfPicture(*fPump.Picture(), frame);
	fLastFacts.deinterlaced = converted && fConverter.Deinterlaced();
}

conversion_facts TrackDecoder::Conversion() const
{
	return track_facts::OfConversion(fConverter);
}

int64 TrackDecoder::CountFrames()
{
	return Prepare() == B_OK ? fIndex.CountFrames() : 0;
}

bigtime_t TrackDecoder::Duration()
{
	if (Prepare() != B_OK)
		return 0;
	const AVStream* stream = fReader.Stream();
	int64 length = 0;
	if (PacketIndex::Difference(fIndex.EndTimestamp(), fIndex.FrameTimestamp(0), &length))
		return av_rescale_q(length, stream->time_base, AVRational{1, 1000000});
	if (stream->duration != AV_NOPTS_VALUE)
		return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
	int64 duration = fReader.Context()->duration;
	return duration != AV_NOPTS_VALUE ? duration : 0;
}

void TrackDecoder::ResetRun()
{
	fRunValid = false;
	fRunKey = -1;
	fRunPictures = 0;
	fLastPicture = -1;
	fHolding = false;
	fRunFalseStart = false;
	fNaming->EndRun();
	fReader.Reset();
	fPump.Flush();
	// Flushed, the decoder's threads have finished what they were given.
	fRunErrors = fPump.CountErrors();
}

status_t TrackDecoder::StartFromTheTop()
{
	// A fresh demuxer feeds the decoder exactly as a full decode from the
	// start does, which is what frame numbers mean.
	ResetRun();
	status_t status = fReader.Rewind();
	if (status != B_OK)
		return status;
	fNaming->StartFromTheTop();
	fRunValid = true;
	return B_OK;
}

status_t TrackDecoder::StartRunAt(int32 key)
{
	ResetRun();
	int32 landed = -1;
	status_t status = fIndex.HasTimestamps() ? fSeeker.SeekToKey(key, &landed)
		: fSeeker.SeekToPosition(key, &landed);
	if (status != B_OK)
		return status;
	if (landed < 0)
		return StartFromTheTop();
	fNaming->StartAt(landed, key);
	fRunKey = landed;
	fRunValid = true;
	return B_OK;
}

int32 TrackDecoder::StartKeyFor(int64 frame, int32 limit) const
{
	int32 key = fNaming->KeyFor(frame, limit);
	while (key >= 0 && fFalseKeys.count(key) != 0)
		key = fNaming->KeyFor(frame, key);
	return key;
}

status_t TrackDecoder::StartRunFor(int64 frame, int32 limit)
{
	int32 key = StartKeyFor(frame, limit);
	return key < 0 ? StartFromTheTop() : StartRunAt(key);
}

bool TrackDecoder::CanContinueTo(int64 frame) const
{
	if (!fRunValid)
		return false;
	int64 frontier = fHolding ? fHeldFrame : fLastPicture + 1;
	if (frame < frontier)
		return false;
	if (fPump.Ended() && !(fHolding && frame == fHeldFrame))
		return false;
	if (fNaming->Reaches(frame))
		return true;
	// Past key packets that do not restart decoding: a run begun where a
	// new one would begin reaches the frame as soon.
	return !fFalseKeys.empty() && StartKeyFor(frame, INT32_MAX) == fRunKey;
}

status_t TrackDecoder::NextPicture(int64* frame)
{
	if (fHolding) {
		fHolding = false;
		*frame = fHeldFrame;
		return B_OK;
	}
	status_t status = fPump.NextPicture(fReader, *fNaming, frame);
	if (status == B_OK) {
		fRunPictures++;
		fLastPicture = *frame;
		NoteDamage();
	}
	return status;
}

void TrackDecoder::NoteDamage()
{
	// Only the start of a run is judged: what the decoder says by the time
	// its first picture is out. Later damage is where the file is damaged
	// (the sequential decode has it too), or a cut end being decoded by
	// another thread while this picture came out.
	if (fRunPictures != 1 || fRunKey < 0)
		return;
	fRunFalseStart = fPump.CountErrors() != fRunErrors || reported_damaged(fPump.Picture());
}

status_t TrackDecoder::RestartIfFalseStart(int64 target, bool* again)
{
	*again = false;
	if (!fRunFalseStart || fRunKey < 0)
		return B_OK;
	// Forgetting costs a decode from further back next time, never a frame.
	try {
		fFalseKeys.insert(fRunKey);
	} catch (const std::bad_alloc&) {
	}
	*again = true;
	return StartRunFor(target, fRunKey);
}

status_t TrackDecoder::Seek(int64 frame)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	if (frame < 0 || frame >= fIndex.CountFrames())
		return B_MEDIA_FRAME_OUT_OF_RANGE;
	if (fDecoderStatus != B_OK)
		return fDecoderStatus;
	fNextFrame = frame;
	if (fKeyFramesOnly || CanContinueTo(frame))
		return B_OK;
	return StartRunWithThreadsFor(frame);
}

void TrackDecoder::DescribePicture(media_header* header, int64 frame, uint32 height,
	uint32 bytesPerRow) const
{
	*header = media_header();
	header->type = B_MEDIA_RAW_VIDEO;
	header->size_used = bytesPerRow * height;
	int64 since = 0;
	if (PacketIndex::Difference(PictureTimestamp(), fIndex.FrameTimestamp(0), &since))
		header->start_time = av_rescale_q(since, fReader.Stream()->time_base,
			AVRational{1, 1000000});
	header->u.raw_video.field_sequence = uint32(frame);
	header->u.raw_video.first_active_line = 0;
	header->u.raw_video.line_count = uint16(std::min<uint32>(height, 0xffff));
}

status_t TrackDecoder::NextTarget(int64* target)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	if (fDecoderStatus != B_OK)
		return fDecoderStatus;
	*target = fNextFrame;
	return *target < fIndex.CountFrames() ? B_OK : B_LAST_BUFFER_ERROR;
}

status_t TrackDecoder::Read(void* buffer, uint32 width, uint32 height, uint32 bytesPerRow,
	media_header* header)
{
	int64 target = 0;
	status_t status = NextTarget(&target);
	if (status != B_OK)
		return status;
	if (fKeyFramesOnly)
		return ReadKeyFrame(target, buffer, width, height, bytesPerRow, header);
	status = DecodeTarget(target);
	if (status != B_OK)
		return status;
	AVFrame* picture = fPump.Picture();
	status = fConverter.Convert(picture, static_cast<uint8*>(buffer), width, height,
		bytesPerRow);
	if (header)
		DescribePicture(header, target, height, bytesPerRow);
	RecordFacts(target, true);
	av_frame_unref(picture);
	fNextFrame = target + 1;
	return status;
}

status_t TrackDecoder::SetKeyFramesOnly(bool only)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	if (fDecoderStatus != B_OK)
		return fDecoderStatus;
	// A key frame is found by its timestamp; where pictures can only be
	// counted from the start, every one must come out.
	if (only && !fIndex.HasTimestamps())
		return B_NOT_SUPPORTED;
	if (only != fKeyFramesOnly)
		ResetRun();
	// Key frames in order are a long run of pictures.
	if (only) {
		status = UseThreads(Threads().ForRun());
		if (status != B_OK)
			return status;
	}
	fKeyFramesOnly = only;
	fKeyFrames.Reset();
	return B_OK;
}

status_t TrackDecoder::ReadKeyFrame(int64 target, void* buffer, uint32 width, uint32 height,
	uint32 bytesPerRow, media_header* header)
{
	if (!fKeyFrames.IsKeyFrame(target))
		return B_MEDIA_DECODE_FAILED;
	fNextFrame = target + 1;
	status_t converted = B_OK;
	status_t status = fKeyFrames.Read(target, [&](const AVFrame& picture) {
		converted = fConverter.Convert(&picture, static_cast<uint8*>(buffer), width, height,
			bytesPerRow);
		if (header)
			DescribePicture(header, target, height, bytesPerRow);
		RecordFacts(target, true);
	});
	return status == B_OK ? converted : status;
}

status_t TrackDecoder::ReadLook(frame_look* look)
{
	int64 target = 0;
	status_t status = NextTarget(&target);
	if (status != B_OK)
		return status;
	// Key frames alone are read each from its own packet, not held.
	if (fKeyFramesOnly)
		return B_NOT_ALLOWED;
	status = DecodeTarget(target);
	if (status != B_OK)
		return status;
	RecordFacts(target, false);
	fHolding = true;
	fHeldFrame = target;
	fNextFrame = target + 1;
	return fLooks.Look(*fPump.Picture(), look);
}

status_t TrackDecoder::DecodeTarget(int64 target)
{
	status_t status = B_OK;
	if (!CanContinueTo(target)) {
		status = StartRunWithThreadsFor(target);
		if (status != B_OK)
			return status;
	} else if (RunOutgrewItsThreads()) {
		// A run begun as a seek that goes on in order: decoding it again
		// from its key packet, with the threads of a long run, costs
		// less than the rest of the run with few.
		status = UseThreads(Threads().ForRun());
		if (status == B_OK)
			status = StartRunFor(target, INT32_MAX);
		if (status != B_OK)
			return status;
	}
	AVFrame* picture = fPump.Picture();
	int backoffs = 0;
	for (;;) {
		int64 number = -1;
		status = NextPicture(&number);
		if (status == B_OK && number < target) {
			av_frame_unref(picture);
			continue;
		}
		bool firstOfRun = fRunPictures <= 1;
		bool passed = status == B_LAST_BUFFER_ERROR || (status == B_OK && number > target);
		bool missed = status == B_LAST_BUFFER_ERROR ? fRunPictures == 0
			: status == B_OK && number > target && firstOfRun;
		// A frame that is not a key frame itself, passed in a run that began
		// at a key packet: after an open GOP's key frame, FFmpeg's H.264
		// decoder drops the pictures it decodes before it has shown the key
		// picture (its recovery point) when decoding began there. From the
		// key packet before, they come out.
		if (passed && !missed && backoffs < kMaxBackoffs && fRunKey >= 0
			&& fIndex.HasTimestamps() && fRunKey != fIndex.PacketOfFrame(target)) {
			backoffs++;
			missed = true;
		}
		if (missed && fRunKey >= 0) {
			// Decoding began too late for this frame; begin earlier.
			status = StartRunFor(target, fRunKey);
			if (status != B_OK)
				return status;
			continue;
		}
		if (status == B_LAST_BUFFER_ERROR) {
			fRunValid = false;
			return B_MEDIA_DECODE_FAILED;
		}
		if (status != B_OK) {
			fRunValid = false;
			return status;
		}
		if (number > target) {
			// The frame asked for never came out of the decoder; keep what
			// did for the next read.
			fHolding = true;
			fHeldFrame = number;
			fNextFrame = target + 1;
			return B_MEDIA_DECODE_FAILED;
		}
		bool again = false;
		status = RestartIfFalseStart(target, &again);
		if (status != B_OK)
			return status;
		if (again) {
			av_frame_unref(picture);
			continue;
		}
		return B_OK;
	}
}
