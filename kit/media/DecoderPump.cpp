#include "DecoderPump.h"

#include <cstdint>

#include "Libav.h"
#include "LibraryCalls.h"
#include "PacketIndex.h"
#include "PacketReader.h"
#include "PictureLimits.h"
#include "PictureNaming.h"

namespace {

// Decode errors are the movie's, not ours: like the ffmpeg tool, skip the
// picture and go on, but not forever on a stream that is nothing but errors.
constexpr int kMaxErrorsInARow = 1000;

// A movie whose first picture needs more packets than this is not going to
// tell where its frames start.
constexpr int kMaxPacketsBeforeFirstPicture = 2000;

// Newer libraries copy the packet's own opaque field to the picture and have
// dropped the codec context's reordered one; older ones have only the
// latter. The opaque field holds the ordinal plus one, so that a picture the
// decoder made up on its own (null) reads as untagged.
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

} // namespace

DecoderPump::~DecoderPump()
{
	timed_library_call([&] { avcodec_free_context(&fCodec); });
	avcodec_parameters_free(&fParameters);
	av_frame_free(&fPicture);
}

status_t DecoderPump::Init()
{
	fPicture = av_frame_alloc();
	return fPicture ? B_OK : B_NO_MEMORY;
}

status_t DecoderPump::Open(const AVStream* stream, const DecoderThreads& threads)
{
	timed_library_call([&] { avcodec_free_context(&fCodec); });
	fThreads = threads;
	fEnded = false;
	fDrainSent = false;
	fInFlight = false;
	fErrorSeen = false;
	const AVCodecParameters* parameters = stream->codecpar;
	if ((parameters->width > 0 || parameters->height > 0)
		&& !picture_fits(parameters->width, parameters->height))
		return B_MEDIA_PICTURE_TOO_LARGE;
	// A decoder opened afresh in place of a flush needs the stream's
	// parameters after the demuxer that held them has gone (a rewind opens
	// another).
	if (!fParameters && !(fParameters = avcodec_parameters_alloc()))
		return B_NO_MEMORY;
	if (avcodec_parameters_copy(fParameters, parameters) < 0)
		return B_NO_MEMORY;
	fTimeBase = stream->time_base;
	AVCodecContext* context = nullptr;
	status_t status = OpenContext(&context);
	if (status != B_OK)
		return status;
	fCodec = context;
	return B_OK;
}

status_t DecoderPump::OpenContext(AVCodecContext** opened)
{
	const AVCodec* codec = avcodec_find_decoder(fParameters->codec_id);
	if (!codec)
		return B_MEDIA_NO_HANDLER;
	CodecContextPtr context(avcodec_alloc_context3(codec));
	if (!context)
		return B_NO_MEMORY;
	int error = avcodec_parameters_to_context(context.get(), fParameters);
	if (error < 0)
		return error == AVERROR(ENOMEM) ? B_NO_MEMORY : B_MEDIA_DECODER_FAILED;
	context->pkt_timebase = fTimeBase;
	fErrorLines.Watch(context.get());
	fThreads.ApplyTo(context.get());
#ifdef CADRELLE_PACKET_OPAQUE
	context->flags |= AV_CODEC_FLAG_COPY_OPAQUE;
#endif
	// The converter crops exactly; the decoder would round a left edge to
	// keep its planes aligned (see FrameConverter).
	context->apply_cropping = 0;
	// A stream whose pictures grow past the limit later on is refused by the
	// decoder itself, picture by picture.
	context->max_pixels = kMaxPicturePixels;
	error = timed_library_call([&] { return avcodec_open2(context.get(), codec, nullptr); });
	// A context that did not open must never be flushed or fed: only an
	// opened one is kept.
	if (error < 0)
		return error == AVERROR(ENOMEM) ? B_NO_MEMORY : B_MEDIA_DECODER_FAILED;
	*opened = context.release();
	return B_OK;
}

void DecoderPump::Flush()
{
	fEnded = false;
	fDrainSent = false;
	av_frame_unref(fPicture);
	if (!fCodec)
		return;
	// A decoder that runs a library's own threads is opened afresh instead,
	// unless it is drained and has met no error: libdav1d before 1.5.1,
	// flushed after a picture in error or with pictures in its frame threads,
	// can put the next pictures out of order, and its threads and the
	// reading thread then wait on each other for ever (even after a drain,
	// on a picture in error). The ffmpeg tool never flushes in a run, so it
	// never meets this. One thread has no frames in flight to lose track of.
	bool ownThreads = (fCodec->codec->capabilities & AV_CODEC_CAP_OTHER_THREADS) != 0;
	bool unsettled = fInFlight || fErrorSeen;
	fInFlight = false;
	if (ownThreads && fCodec->thread_count != 1 && unsettled) {
		AVCodecContext* fresh = nullptr;
		if (OpenContext(&fresh) == B_OK) {
			timed_library_call([&] { avcodec_free_context(&fCodec); });
			fCodec = fresh;
			fErrorSeen = false;
			return;
		}
	}
	timed_library_call([&] { avcodec_flush_buffers(fCodec); });
}

int DecoderPump::SendPacket(const AVPacket* packet)
{
	int error = timed_library_call([&] { return avcodec_send_packet(fCodec, packet); });
	if (error >= 0 && packet)
		fInFlight = true;
	else if (error < 0 && error != AVERROR(EAGAIN) && error != AVERROR_EOF)
		fErrorSeen = true;
	return error;
}

int DecoderPump::ReceiveFrame()
{
	int error = timed_library_call([&] { return avcodec_receive_frame(fCodec, fPicture); });
	if (error == AVERROR_EOF)
		fInFlight = false;
	else if (error < 0 && error != AVERROR(EAGAIN))
		fErrorSeen = true;
	return error;
}

int64 DecoderPump::Timestamp(const AVFrame* picture)
{
	if (picture->pts != AV_NOPTS_VALUE)
		return picture->pts;
	if (picture->best_effort_timestamp != AV_NOPTS_VALUE)
		return picture->best_effort_timestamp;
	return PacketIndex::kNoTimestamp;
}

int64 DecoderPump::OrdinalOf(const AVFrame* picture)
{
#ifdef CADRELLE_PACKET_OPAQUE
	return int64(reinterpret_cast<intptr_t>(picture->opaque)) - 1;
#else
	return picture->reordered_opaque;
#endif
}

status_t DecoderPump::Receive(int* errors)
{
	for (;;) {
		if (fEnded)
			return B_LAST_BUFFER_ERROR;
		int error = ReceiveFrame();
		if (error == 0) {
			fPictures++;
			return B_OK;
		}
		if (error == AVERROR_EOF) {
			fEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		if (error == AVERROR(ENOMEM))
			return B_NO_MEMORY;
		if (error != AVERROR(EAGAIN)) {
			fErrors++;
			if (++*errors > kMaxErrorsInARow)
				return B_MEDIA_DECODE_FAILED;
			continue;
		}
		if (fDrainSent) {
			fEnded = true;
			return B_LAST_BUFFER_ERROR;
		}
		return B_WOULD_BLOCK;
	}
}

status_t DecoderPump::Drain()
{
	int drained = SendPacket(nullptr);
	if (drained == AVERROR(ENOMEM) || drained == AVERROR(EAGAIN)) {
		// A decoder that will not drain has nothing more to give.
		fEnded = true;
		return drained == AVERROR(ENOMEM) ? B_NO_MEMORY : B_LAST_BUFFER_ERROR;
	}
	// Any other error is an earlier packet's, which frame threads tell as
	// the null packet is taken: the decoder drains, and the pictures it
	// holds still come out (the last ones of a file cut inside a packet).
	if (drained < 0 && drained != AVERROR_EOF)
		fErrors++;
	fDrainSent = true;
	return B_OK;
}

status_t DecoderPump::NextPicture(PacketReader& reader, PictureNaming& naming, int64* frame)
{
	int errors = 0;
	for (;;) {
		status_t status = Receive(&errors);
		if (status == B_OK) {
			int64 number = naming.Name(*fPicture);
			if (number < 0) {
				av_frame_unref(fPicture);
				continue;
			}
			*frame = number;
			return B_OK;
		}
		if (status != B_WOULD_BLOCK)
			return status;
		if (!reader.Pending()) {
			status = reader.Ended() ? B_LAST_BUFFER_ERROR : reader.Next();
			if (status == B_LAST_BUFFER_ERROR) {
				status = Drain();
				if (status != B_OK)
					return status;
				continue;
			}
			if (status != B_OK)
				return status;
		}
		AVPacket* packet = reader.Packet();
		tag_packet(fCodec, packet, reader.Ordinal());
		naming.Offered(reader.Ordinal());
		int error = SendPacket(packet);
		if (error == AVERROR(EAGAIN))
			continue;
		naming.Fed(*packet);
		reader.Drop();
		if (error == AVERROR(ENOMEM))
			return B_NO_MEMORY;
		if (error < 0)
			fErrors++;
		if (error < 0 && ++errors > kMaxErrorsInARow)
			return B_MEDIA_DECODE_FAILED;
	}
}

status_t DecoderPump::DecodeAlone(PacketReader& reader,
	const std::function<void(const AVFrame&)>& take)
{
	int error = SendPacket(reader.Packet());
	reader.Drop();
	if (error == AVERROR(ENOMEM))
		return B_NO_MEMORY;
	if (error >= 0 && SendPacket(nullptr) >= 0) {
		for (;;) {
			error = ReceiveFrame();
			if (error != 0)
				break;
			fPictures++;
			take(*fPicture);
			av_frame_unref(fPicture);
		}
	}
	// Drained, the decoder takes packets again only once flushed.
	Flush();
	return error == AVERROR(ENOMEM) ? B_NO_MEMORY : B_OK;
}

status_t DecoderPump::NextPictureOf(PacketReader& reader, const std::function<bool()>& more)
{
	int errors = 0;
	for (;;) {
		status_t status = Receive(&errors);
		if (status != B_WOULD_BLOCK)
			return status;
		if (!reader.Pending() && !more()) {
			status = Drain();
			if (status != B_OK)
				return status;
			continue;
		}
		int error = SendPacket(reader.Packet());
		if (error == AVERROR(EAGAIN))
			continue;
		reader.Drop();
		if (error == AVERROR(ENOMEM))
			return B_NO_MEMORY;
		if (error < 0 && ++errors > kMaxErrorsInARow)
			return B_MEDIA_DECODE_FAILED;
	}
}

bool DecoderPump::FirstPicture(PacketReader& reader, int64* timestamp)
{
	bool sawFirst = false;
	int errors = 0;
	// False when the decoder can take no more: out of memory, or past its end.
	auto takePictures = [&]() {
		for (;;) {
			int error = ReceiveFrame();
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
				*timestamp = Timestamp(fPicture);
			}
			av_frame_unref(fPicture);
		}
	};
	int fed = 0;
	bool open = true;
	while (open && !sawFirst && fed <= kMaxPacketsBeforeFirstPicture && reader.Next() == B_OK) {
		int error = SendPacket(reader.Packet());
		if (error == AVERROR(ENOMEM) || error == AVERROR_EOF
			|| (error < 0 && ++errors > kMaxErrorsInARow))
			open = false;
		else
			open = takePictures();
		fed++;
		reader.Drop();
	}
	if (open && !sawFirst && SendPacket(nullptr) >= 0)
		takePictures();
	Flush();
	return sawFirst;
}
