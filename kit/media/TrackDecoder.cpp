#include "TrackDecoder.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "Libav.h"

namespace {

// Decode errors are the movie's, not ours: like the ffmpeg tool, skip the
// picture and go on, but not forever on a stream that is nothing but errors.
constexpr int kMaxErrorsInARow = 1000;

// How far back to look for the key packet a seek really landed on before
// starting from the top instead.
constexpr int kSeekAttempts = 4;

// A movie whose first picture needs more packets than this is not going to
// tell where its frames start.
constexpr int kMaxPacketsBeforeFirstPicture = 2000;

// How many key packets further back a read tries for a frame that a run
// from a later key packet passed without delivering.
constexpr int kMaxBackoffs = 2;

// Each packet carries its ordinal into the decoder, which hands it on to the
// picture the packet starts. Newer libraries copy the packet's own opaque
// field and have dropped the codec context's reordered one; older ones have
// only the latter. The opaque field holds the ordinal plus one, so that a
// picture the decoder made up on its own (null) reads as untagged.
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(59, 59, 100)
#define CADRELLE_PACKET_OPAQUE 1
#endif

void tag_packet(AVCodecContext* codec, AVPacket* packet, int64 ordinal)
{
#ifdef CADRELLE_PACKET_OPAQUE
	(void)codec;
	packet->opaque = reinterpret_cast<void*>(intptr_t(ordinal + 1));
#else
	(void)packet;
	codec->reordered_opaque = ordinal;
#endif
}

int64 picture_tag(const AVFrame* picture)
{
#ifdef CADRELLE_PACKET_OPAQUE
	return int64(reinterpret_cast<intptr_t>(picture->opaque)) - 1;
#else
	return picture->reordered_opaque;
#endif
}

} // namespace

TrackDecoder::TrackDecoder(const char* path, int32 stream, const PictureOrientation& orientation)
	: fPath(path), fStream(stream)
{
	fConverter.SetOrientation(orientation);
}

TrackDecoder::~TrackDecoder()
{
	avcodec_free_context(&fCodec);
	av_packet_free(&fPacket);
	av_frame_free(&fPicture);
}

status_t TrackDecoder::Prepare()
{
	if (fPrepared)
		return fPrepareStatus;
	fPrepared = true;
	fPacket = av_packet_alloc();
	fPicture = av_frame_alloc();
	if (!fPacket || !fPicture)
		return fPrepareStatus = B_NO_MEMORY;
	status_t status = OpenDemuxer();
	if (status != B_OK)
		return fPrepareStatus = status;
	fDecoderStatus = OpenDecoder();
	return fPrepareStatus = BuildIndex();
}

status_t TrackDecoder::CanDecode()
{
	status_t status = Prepare();
	return status != B_OK ? status : fDecoderStatus;
}

status_t TrackDecoder::OpenDemuxer()
{
	fSource.reset();
	status_t status = MovieSource::Open(fPath.String(), &fSource);
	if (status != B_OK)
		return status;
	AVFormatContext* context = fSource->Context();
	if (fStream < 0 || fStream >= int32(context->nb_streams))
		return B_BAD_INDEX;
	for (unsigned i = 0; i < context->nb_streams; i++) {
		if (int32(i) != fStream)
			context->streams[i]->discard = AVDISCARD_ALL;
	}
	av_packet_unref(fPacket);
	fPacketPending = false;
	fDemuxEnded = false;
	fNextOrdinal = 0;
	fPacketOrdinal = -1;
	return B_OK;
}

ThreadChoice TrackDecoder::Threads() const
{
	const AVCodecParameters* parameters = fSource->Context()->streams[fStream]->codecpar;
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
	if (fCodec && threads == fThreads)
		return B_OK;
	// The thread count is fixed when a decoder opens: a new one takes over,
	// and the run it was in is over.
	ResetRun();
	avcodec_free_context(&fCodec);
	fThreads = threads;
	return fDecoderStatus = OpenDecoder();
}

int64 TrackDecoder::PicturesToReach(int64 frame) const
{
	if (fIndex.HasTimestamps()) {
		int32 key = fIndex.KeyPacketFor(frame, INT32_MAX);
		if (key < 0 || fIndex.KeyBefore(key) < 0)
			return -1;
		return frame - fIndex.FirstFrameFrom(fIndex.PacketAt(key).pts) + 1;
	}
	int32 learned = LearnedKeyFor(frame, INT32_MAX);
	if (learned <= 0)
		return -1;
	return frame - fFrameOfPacket[size_t(learned)] + 1;
}

status_t TrackDecoder::StartRunWithThreadsFor(int64 frame)
{
	// Reading from the start of the stream is how reading a whole movie
	// begins; a run from a key packet elsewhere is a seek, which wants its
	// one frame soon.
	ThreadChoice choice = Threads();
	int64 pictures = PicturesToReach(frame);
	status_t status = UseThreads(pictures < 0 ? choice.ForRun() : choice.ForPictures(pictures));
	if (status != B_OK)
		return status;
	return StartRunFor(frame, INT32_MAX);
}

bool TrackDecoder::RunOutgrewItsThreads() const
{
	DecoderThreads run = Threads().ForRun();
	return fThreads != run && fRunPictures >= run.count;
}

status_t TrackDecoder::OpenDecoder()
{
	const AVStream* stream = fSource->Context()->streams[fStream];
	const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
	if (!codec)
		return B_MEDIA_NO_HANDLER;
	CodecContextPtr context(avcodec_alloc_context3(codec));
	if (!context)
		return B_NO_MEMORY;
	int error = avcodec_parameters_to_context(context.get(), stream->codecpar);
	if (error < 0)
		return error == AVERROR(ENOMEM) ? B_NO_MEMORY : B_MEDIA_DECODER_FAILED;
	context->pkt_timebase = stream->time_base;
	fThreads.ApplyTo(context.get());
#ifdef CADRELLE_PACKET_OPAQUE
	context->flags |= AV_CODEC_FLAG_COPY_OPAQUE;
#endif
	// The converter crops exactly; the decoder would round a left edge to
	// keep its planes aligned (see FrameConverter).
	context->apply_cropping = 0;
	error = avcodec_open2(context.get(), codec, nullptr);
	// A context that did not open must never be flushed or fed: only an
	// opened one is kept.
	if (error < 0)
		return error == AVERROR(ENOMEM) ? B_NO_MEMORY : B_MEDIA_DECODER_FAILED;
	fCodec = context.release();
	return B_OK;
}

int64 TrackDecoder::PictureTimestamp() const
{
	if (fPicture->pts != AV_NOPTS_VALUE)
		return fPicture->pts;
	if (fPicture->best_effort_timestamp != AV_NOPTS_VALUE)
		return fPicture->best_effort_timestamp;
	return PacketIndex::kNoTimestamp;
}

// Reads every packet of the stream into the index.
status_t TrackDecoder::BuildIndex()
{
	fIndex.Clear();
	AVFormatContext* context = fSource->Context();
	while (av_read_frame(context, fPacket) >= 0) {
		if (fPacket->stream_index != fStream) {
			av_packet_unref(fPacket);
			continue;
		}
		IndexedPacket entry = {fPacket->pts, fPacket->dts, fPacket->pos,
			(fPacket->flags & AV_PKT_FLAG_KEY) != 0, (fPacket->flags & AV_PKT_FLAG_DISCARD) != 0};
		av_packet_unref(fPacket);
		status_t status = fIndex.Add(entry);
		if (status != B_OK)
			return status;
	}
	fDemuxEnded = true;
	status_t status = fIndex.Finish(context->streams[fStream]->codecpar->video_delay > 0);
	if (status != B_OK)
		return status;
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
	if (!fIndex.HasTimestamps() && fDecoderStatus == B_OK) {
		try {
			fFrameOfPacket.assign(size_t(fIndex.CountPackets()), -1);
			for (int32 i = 0; i < fIndex.CountPackets(); i++) {
				if (fIndex.PacketAt(i).position >= 0)
					fByPosition.push_back(i);
			}
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		std::sort(fByPosition.begin(), fByPosition.end(), [this](int32 a, int32 b) {
			return fIndex.PacketAt(a).position < fIndex.PacketAt(b).position;
		});
		// Packets are found again by their place in the file; without one
		// each, a run can start only at the start.
		fLearning = fByPosition.size() == size_t(fIndex.CountPackets());
		for (size_t i = 1; fLearning && i < fByPosition.size(); i++) {
			if (fIndex.PacketAt(fByPosition[i]).position
				== fIndex.PacketAt(fByPosition[i - 1]).position)
				fLearning = false;
		}
	}
	if (fCodec)
		avcodec_flush_buffers(fCodec);
	fRunValid = false;
	fNextFrame = 0;
	// The frames are the pictures the decoder gives. A file cut short ends in
	// a packet that may hold no picture at all, and so may a whole one (a
	// last packet of a few bytes): the last GOP is decoded to see which of
	// its packets become pictures.
	if (fDecoderStatus == B_OK && fIndex.HasTimestamps())
		return CheckTail();
	return B_OK;
}

// Decodes from the very start until the first picture comes out: packets
// shown before it never become frames, for the ffmpeg tool either.
status_t TrackDecoder::DropFramesBeforeFirstPicture()
{
	status_t status = OpenDemuxer();
	if (status != B_OK)
		return status;
	AVFormatContext* context = fSource->Context();
	bool sawFirst = false;
	int64 firstTimestamp = PacketIndex::kNoTimestamp;
	int errors = 0;
	// False when the decoder can take no more: out of memory, or past its end.
	auto takePictures = [&]() {
		for (;;) {
			int error = avcodec_receive_frame(fCodec, fPicture);
			if (error == AVERROR(EAGAIN))
				return true;
			if (error == AVERROR_EOF || error == AVERROR(ENOMEM))
				return false;
			if (error < 0) {
				if (++errors > kMaxErrorsInARow)
					return false;
				continue;
			}
			if (!sawFirst) {
				sawFirst = true;
				firstTimestamp = PictureTimestamp();
			}
			av_frame_unref(fPicture);
		}
	};
	int fed = 0;
	bool open = true;
	while (open && !sawFirst && fed <= kMaxPacketsBeforeFirstPicture
		&& av_read_frame(context, fPacket) >= 0) {
		if (fPacket->stream_index == fStream) {
			int error = avcodec_send_packet(fCodec, fPacket);
			if (error == AVERROR(ENOMEM) || error == AVERROR_EOF
				|| (error < 0 && ++errors > kMaxErrorsInARow))
				open = false;
			else
				open = takePictures();
			fed++;
		}
		av_packet_unref(fPacket);
	}
	if (open && !sawFirst && avcodec_send_packet(fCodec, nullptr) >= 0)
		takePictures();
	avcodec_flush_buffers(fCodec);
	fDemuxEnded = true;
	if (sawFirst && firstTimestamp != PacketIndex::kNoTimestamp)
		fIndex.DropFramesBefore(firstTimestamp);
	return B_OK;
}

// Decodes the last GOP and forgets the frames that do not come out of it.
status_t TrackDecoder::CheckTail()
{
	int32 last = fIndex.KeyBefore(fIndex.CountPackets());
	if (last < 0)
		return B_OK;
	int64 first = fIndex.FirstFrameFrom(fIndex.PacketAt(last).pts);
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
			status = SeekToKey(key);
		if (status != B_OK)
			return status;
		int64 frame;
		while ((status = NextPicture(&frame)) == B_OK) {
			av_frame_unref(fPicture);
			if (frame >= first) {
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
		if (int64(shown.size()) == fIndex.CountFrames() - first)
			break;
	}
	fIndex.KeepShownFrames(first, shown);
	ResetRun();
	return B_OK;
}

int64 TrackDecoder::CountFrames()
{
	return Prepare() == B_OK ? fIndex.CountFrames() : 0;
}

bigtime_t TrackDecoder::Duration()
{
	if (Prepare() != B_OK)
		return 0;
	const AVStream* stream = fSource->Context()->streams[fStream];
	int64 length = 0;
	if (PacketIndex::Difference(fIndex.EndTimestamp(), fIndex.FrameTimestamp(0), &length))
		return av_rescale_q(length, stream->time_base, AVRational{1, 1000000});
	if (stream->duration != AV_NOPTS_VALUE)
		return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
	int64 duration = fSource->Context()->duration;
	return duration != AV_NOPTS_VALUE ? duration : 0;
}

void TrackDecoder::ResetRun()
{
	fRunValid = false;
	fRunKey = -1;
	fRunAimKey = -1;
	fLastKeyFed = -1;
	fThreshold = PacketIndex::kNoTimestamp;
	fRunPictures = 0;
	fLastPicture = -1;
	fFirstShown = 0;
	fLastOrdinalFed = -1;
	fAwaitKey = false;
	av_packet_unref(fPacket);
	fPacketPending = false;
	fDemuxEnded = false;
	fDecoderEnded = false;
	fDrainSent = false;
	fHolding = false;
	av_frame_unref(fPicture);
	if (fCodec)
		avcodec_flush_buffers(fCodec);
}

status_t TrackDecoder::StartFromTheTop()
{
	// A fresh demuxer feeds the decoder exactly as a full decode from the
	// start does, which is what frame numbers mean.
	ResetRun();
	fSeeks++;
	status_t status = OpenDemuxer();
	if (status != B_OK)
		return status;
	fCountFromTop = 0;
	fRunKey = -1;
	fRunValid = true;
	return B_OK;
}

status_t TrackDecoder::SeekDemuxer(int64 timestamp)
{
	ResetRun();
	fSeeks++;
	fNextOrdinal = -1;
	if (av_seek_frame(fSource->Context(), fStream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
		return B_MEDIA_CANNOT_SEEK;
	fAwaitKey = true;
	return NextPacket();
}

status_t TrackDecoder::ReadOnTo(int32 ordinal)
{
	for (;;) {
		status_t status = NextPacket();
		if (status != B_OK)
			return status;
		int32 at = fIndex.PacketForTimestamp(fPacket->pts);
		if (at == ordinal)
			return B_OK;
		if (at > ordinal)
			return B_ERROR;
	}
}

status_t TrackDecoder::AcceptLanding(int32 landed, int32 key)
{
	fRunKey = landed;
	fRunAimKey = key;
	fThreshold = fIndex.PacketAt(landed).pts;
	fRunValid = true;
	return B_OK;
}

status_t TrackDecoder::SeekToKey(int32 key)
{
	constexpr int64 kNone = PacketIndex::kNoTimestamp;
	int32 aim = key;
	for (int attempt = 0; attempt < kSeekAttempts && aim >= 0; attempt++) {
		const IndexedPacket& packet = fIndex.PacketAt(aim);
		// Demuxers seek by presentation time (Matroska) or by a clock of their
		// own, the decode time shifted by an edit list (mp4): the key packet's
		// presentation time lands on it in both. Its decode time, earlier, is
		// the second try, for a demuxer that lands past the packet.
		const int64 tries[2] = {packet.pts,
			packet.dts != kNone && (packet.pts == kNone || packet.dts < packet.pts)
				? packet.dts : kNone};
		int64 early = kNone;
		bool cannotSeek = false;
		for (int64 timestamp : tries) {
			if (timestamp == kNone)
				continue;
			status_t status = SeekDemuxer(timestamp);
			if (status == B_LAST_BUFFER_ERROR || status == B_MEDIA_CANNOT_SEEK) {
				cannotSeek = true;
				break;
			}
			if (status != B_OK)
				return status;
			// Only a landing on the key packet or before it decodes the frame.
			int32 landed = fIndex.PacketForTimestamp(fPacket->pts);
			if (landed == aim)
				return AcceptLanding(landed, key);
			if (landed >= 0 && landed < aim) {
				// Early: reading on to the key packet costs no decoding.
				if (ReadOnTo(aim) == B_OK)
					return AcceptLanding(aim, key);
				early = timestamp;
				break;
			}
		}
		if (early != kNone) {
			// Where reading on fails, the early landing serves.
			status_t status = SeekDemuxer(early);
			if (status == B_LAST_BUFFER_ERROR || status == B_MEDIA_CANNOT_SEEK)
				break;
			if (status != B_OK)
				return status;
			int32 landed = fIndex.PacketForTimestamp(fPacket->pts);
			if (landed >= 0 && landed <= key)
				return AcceptLanding(landed, key);
		}
		if (cannotSeek)
			break;
		aim = fIndex.KeyBefore(aim);
	}
	return StartFromTheTop();
}

int32 TrackDecoder::PacketAtPosition(int64 position) const
{
	auto found = std::lower_bound(fByPosition.begin(), fByPosition.end(), position,
		[this](int32 ordinal, int64 value) { return fIndex.PacketAt(ordinal).position < value; });
	if (found == fByPosition.end() || fIndex.PacketAt(*found).position != position)
		return -1;
	return *found;
}

int32 TrackDecoder::LearnedKeyFor(int64 frame, int32 limit) const
{
	if (!fLearning || frame < 0 || frame >= int64(fPacketOfFrame.size()))
		return -1;
	int32 bound = std::min(limit - 1, fPacketOfFrame[size_t(frame)]);
	for (int32 key = fIndex.KeyBefore(bound + 1); key > 0; key = fIndex.KeyBefore(key)) {
		int64 shown = fFrameOfPacket[size_t(key)];
		if (shown >= 0 && shown <= frame)
			return key;
	}
	return -1;
}

status_t TrackDecoder::SeekToLearnedKey(int32 key)
{
	const IndexedPacket& packet = fIndex.PacketAt(key);
	int64 timestamp = packet.dts != PacketIndex::kNoTimestamp ? packet.dts : packet.pts;
	if (timestamp == PacketIndex::kNoTimestamp)
		return StartFromTheTop();
	status_t status = SeekDemuxer(timestamp);
	if (status == B_LAST_BUFFER_ERROR || status == B_MEDIA_CANNOT_SEEK)
		return StartFromTheTop();
	if (status != B_OK)
		return status;
	int32 landed = PacketAtPosition(fPacket->pos);
	if (landed < 0 || landed > key)
		return StartFromTheTop();
	fPacketOrdinal = landed;
	fNextOrdinal = landed + 1;
	while (fPacketOrdinal < key) {
		status = NextPacket();
		if (status != B_OK)
			return StartFromTheTop();
	}
	// The demuxer must be where the index says it is.
	if (PacketAtPosition(fPacket->pos) != key)
		return StartFromTheTop();
	fRunKey = key;
	fRunAimKey = key;
	fFirstShown = fFrameOfPacket[size_t(key)];
	fRunValid = true;
	return B_OK;
}

status_t TrackDecoder::StartRunFor(int64 frame, int32 limit)
{
	if (!fIndex.HasTimestamps()) {
		int32 learned = LearnedKeyFor(frame, limit);
		return learned > 0 ? SeekToLearnedKey(learned) : StartFromTheTop();
	}
	int32 key = fIndex.KeyPacketFor(frame, limit);
	if (key < 0)
		return StartFromTheTop();
	return SeekToKey(key);
}

bool TrackDecoder::CanContinueTo(int64 frame) const
{
	if (!fRunValid)
		return false;
	int64 frontier = fHolding ? fHeldFrame : fLastPicture + 1;
	if (frame < frontier)
		return false;
	if (fDecoderEnded && !(fHolding && frame == fHeldFrame))
		return false;
	if (!fIndex.HasTimestamps()) {
		// From the start every frame comes in turn; from a learned key only
		// the frames learned. A learned key packet not yet given to the
		// decoder is the shorter way.
		if (fRunKey >= 0 && !(frame >= fFirstShown && frame < int64(fPacketOfFrame.size())))
			return false;
		return LearnedKeyFor(frame, INT32_MAX) <= std::max(fLastOrdinalFed, fRunAimKey);
	}
	int32 key = fIndex.KeyPacketFor(frame, INT32_MAX);
	return key <= std::max(fLastKeyFed, fRunAimKey);
}

status_t TrackDecoder::NextPacket()
{
	AVFormatContext* context = fSource->Context();
	for (;;) {
		av_packet_unref(fPacket);
		fPacketPending = false;
		if (av_read_frame(context, fPacket) < 0) {
			// The end, or a file cut short: either way nothing follows.
			av_packet_unref(fPacket);
			fDemuxEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		if (fPacket->stream_index != fStream)
			continue;
		fPacketOrdinal = fNextOrdinal;
		if (fNextOrdinal >= 0)
			fNextOrdinal++;
		if (fAwaitKey && !(fPacket->flags & AV_PKT_FLAG_KEY))
			continue;
		fAwaitKey = false;
		fPacketPending = true;
		return B_OK;
	}
}

status_t TrackDecoder::NextPicture(int64* frame)
{
	if (fHolding) {
		fHolding = false;
		*frame = fHeldFrame;
		return B_OK;
	}
	int errors = 0;
	for (;;) {
		if (fDecoderEnded)
			return B_LAST_BUFFER_ERROR;
		int error = avcodec_receive_frame(fCodec, fPicture);
		if (error == 0) {
			fDecodedPictures++;
			int64 number;
			if (fIndex.HasTimestamps()) {
				int64 pts = PictureTimestamp();
				// Shown before the key packet decoding started at: built
				// from references the decoder never saw.
				if (pts == PacketIndex::kNoTimestamp
					|| (fThreshold != PacketIndex::kNoTimestamp && pts < fThreshold)) {
					av_frame_unref(fPicture);
					continue;
				}
				number = fIndex.FrameForTimestamp(pts);
				if (number < 0) {
					av_frame_unref(fPicture);
					continue;
				}
			} else {
				int64 ordinal = picture_tag(fPicture);
				bool tagged = ordinal >= 0 && ordinal < int64(fFrameOfPacket.size());
				if (fRunKey < 0) {
					number = fCountFromTop++;
					if (fLearning) {
						int64 learned = tagged ? fFrameOfPacket[size_t(ordinal)] : -1;
						if (!tagged || (learned >= 0 && learned != number)
							|| (learned < 0 && number != int64(fPacketOfFrame.size()))) {
							// Pictures that do not map one to one onto packets
							// cannot be found again by their packet.
							fLearning = false;
						} else if (learned < 0) {
							try {
								fPacketOfFrame.push_back(int32(ordinal));
								fFrameOfPacket[size_t(ordinal)] = number;
							} catch (const std::bad_alloc&) {
								fLearning = false;
							}
						}
					}
				} else {
					number = tagged ? fFrameOfPacket[size_t(ordinal)] : -1;
					// Shown before the key packet the run started at, or
					// beyond what was learned: not to be named.
					if (number < fFirstShown) {
						av_frame_unref(fPicture);
						continue;
					}
				}
			}
			fRunPictures++;
			fLastPicture = number;
			*frame = number;
			return B_OK;
		}
		if (error == AVERROR_EOF) {
			fDecoderEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		if (error == AVERROR(ENOMEM))
			return B_NO_MEMORY;
		if (error != AVERROR(EAGAIN)) {
			if (++errors > kMaxErrorsInARow)
				return B_MEDIA_DECODE_FAILED;
			continue;
		}
		if (fDrainSent) {
			fDecoderEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		if (!fPacketPending) {
			status_t status = fDemuxEnded ? B_LAST_BUFFER_ERROR : NextPacket();
			if (status == B_LAST_BUFFER_ERROR) {
				// A decoder that will not drain has nothing more to give.
				int drained = avcodec_send_packet(fCodec, nullptr);
				if (drained < 0 && drained != AVERROR_EOF) {
					fDecoderEnded = true;
					return drained == AVERROR(ENOMEM) ? B_NO_MEMORY : B_LAST_BUFFER_ERROR;
				}
				fDrainSent = true;
				continue;
			}
			if (status != B_OK)
				return status;
		}
		bool key = (fPacket->flags & AV_PKT_FLAG_KEY) != 0;
		int64 pts = fPacket->pts;
		tag_packet(fCodec, fPacket, fPacketOrdinal);
		fLastOrdinalFed = std::max(fLastOrdinalFed, fPacketOrdinal);
		error = avcodec_send_packet(fCodec, fPacket);
		if (error == AVERROR(EAGAIN))
			continue;
		if (key && fIndex.HasTimestamps())
			fLastKeyFed = std::max(fLastKeyFed, fIndex.PacketForTimestamp(pts));
		av_packet_unref(fPacket);
		fPacketPending = false;
		if (error == AVERROR(ENOMEM))
			return B_NO_MEMORY;
		if (error < 0 && ++errors > kMaxErrorsInARow)
			return B_MEDIA_DECODE_FAILED;
	}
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
	int64 pts = PictureTimestamp();
	const AVStream* stream = fSource->Context()->streams[fStream];
	int64 since = 0;
	if (PacketIndex::Difference(pts, fIndex.FrameTimestamp(0), &since))
		header->start_time = av_rescale_q(since, stream->time_base, AVRational{1, 1000000});
	header->u.raw_video.field_sequence = uint32(frame);
	header->u.raw_video.first_active_line = 0;
	header->u.raw_video.line_count = uint16(std::min<uint32>(height, 0xffff));
}

status_t TrackDecoder::Read(void* buffer, uint32 width, uint32 height, uint32 bytesPerRow,
	media_header* header)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	if (fDecoderStatus != B_OK)
		return fDecoderStatus;
	int64 target = fNextFrame;
	if (target >= fIndex.CountFrames())
		return B_LAST_BUFFER_ERROR;
	if (fKeyFramesOnly)
		return ReadKeyFrame(buffer, width, height, bytesPerRow, header);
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
	int backoffs = 0;
	for (;;) {
		int64 number = -1;
		status = NextPicture(&number);
		if (status == B_OK && number < target) {
			av_frame_unref(fPicture);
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
		status = fConverter.Convert(fPicture, static_cast<uint8*>(buffer), width, height,
			bytesPerRow);
		if (header)
			DescribePicture(header, target, height, bytesPerRow);
		RecordFacts(target);
		av_frame_unref(fPicture);
		fNextFrame = target + 1;
		return status;
	}
}
