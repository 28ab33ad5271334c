// One frame in the middle of a GOP: MovieDecomposer::GetBitmap against the
// physical floor, a decode with the libraries alone from the key frame before
// it, converted the same way. The movie comes from compare.sh
// (CADRELLE_BENCH_MOVIE), the frame from CADRELLE_BENCH_FRAME (375).
//
// The floor is written here, not taken from the kit, so that it cannot share
// a slowness with what it measures.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "Libav.h"
#include "TrackDecoder.h"

namespace {

const char* Movie()
{
	const char* movie = getenv("CADRELLE_BENCH_MOVIE");
	return movie ? movie : "";
}

int64 Frame()
{
	const char* frame = getenv("CADRELLE_BENCH_FRAME");
	return frame ? atoll(frame) : 375;
}

entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	size_t slash = path.find_last_of('/');
	ref.set_directory_path(slash == std::string::npos ? "." : path.substr(0, slash).c_str());
	ref.set_name(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
	return ref;
}

void BM_GetBitmapMidGop(benchmark::State& state)
{
	MovieDecomposer decomposer(RefFor(Movie()));
	if (decomposer.InitCheck() != B_OK || decomposer.CountFrames() <= Frame()) {
		state.SkipWithError("no movie (CADRELLE_BENCH_MOVIE) with that many frames");
		return;
	}
	// The first call agrees the format; every timed call then asks for a
	// frame behind the decoder's position, so each is a seek and a decode
	// forward from the key frame.
	delete decomposer.GetBitmap(Frame());
	for (auto _ : state) {
		BBitmap* bitmap = decomposer.GetBitmap(Frame());
		if (!bitmap) {
			state.SkipWithError("GetBitmap failed");
			return;
		}
		benchmark::DoNotOptimize(bitmap->Bits());
		delete bitmap;
	}
}

// Decode from the key frame at or before the frame to it, with the threads
// the libraries choose themselves (as the ffmpeg tool runs them) and the same
// conversion, and nothing else.
class Floor {
public:
	bool Open(const char* path, int64 frame)
	{
		AVFormatContext* context = nullptr;
		if (avformat_open_input(&context, path, nullptr, nullptr) < 0)
			return false;
		fContext.reset(context);
		if (avformat_find_stream_info(context, nullptr) < 0)
			return false;
		fStream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
		if (fStream < 0)
			return false;
		AVStream* stream = context->streams[fStream];
		const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
		fCodec.reset(avcodec_alloc_context3(codec));
		avcodec_parameters_to_context(fCodec.get(), stream->codecpar);
		fCodec->pkt_timebase = stream->time_base;
		fCodec->thread_count = 0;
		fCodec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
		if (avcodec_open2(fCodec.get(), codec, nullptr) < 0)
			return false;
		fPacket.reset(av_packet_alloc());
		fPicture.reset(av_frame_alloc());
		// Which timestamp is frame n, and which key packet comes before it.
		std::vector<std::pair<int64, bool>> packets;
		while (av_read_frame(context, fPacket.get()) >= 0) {
			if (fPacket->stream_index == fStream)
				packets.push_back({fPacket->pts, (fPacket->flags & AV_PKT_FLAG_KEY) != 0});
			av_packet_unref(fPacket.get());
		}
		std::vector<int64> shown;
		for (auto& packet : packets)
			shown.push_back(packet.first);
		std::sort(shown.begin(), shown.end());
		if (frame >= int64(shown.size()))
			return false;
		fTarget = shown[size_t(frame)];
		fKey = AV_NOPTS_VALUE;
		for (auto& packet : packets) {
			if (packet.second && packet.first <= fTarget)
				fKey = std::max(fKey == AV_NOPTS_VALUE ? packet.first : fKey, packet.first);
		}
		fWidth = fCodec->width;
		fHeight = fCodec->height;
		fScaler.reset(sws_getContext(fWidth, fHeight, fCodec->pix_fmt, fWidth, fHeight,
			AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_FULL_CHR_H_INT, nullptr,
			nullptr, nullptr));
		fBuffer.resize(size_t(fWidth) * size_t(fHeight) * 4);
		return fKey != AV_NOPTS_VALUE && fScaler;
	}

	bool DecodeTarget()
	{
		if (av_seek_frame(fContext.get(), fStream, fKey, AVSEEK_FLAG_BACKWARD) < 0)
			return false;
		avcodec_flush_buffers(fCodec.get());
		bool draining = false;
		for (;;) {
			int error = avcodec_receive_frame(fCodec.get(), fPicture.get());
			if (error == 0) {
				bool hit = fPicture->pts == fTarget;
				if (hit) {
					uint8* data[1] = {fBuffer.data()};
					int lines[1] = {fWidth * 4};
					sws_scale(fScaler.get(), fPicture->data, fPicture->linesize, 0, fHeight,
						data, lines);
				}
				av_frame_unref(fPicture.get());
				if (hit)
					return true;
				continue;
			}
			if (error != AVERROR(EAGAIN) || draining)
				return false;
			if (av_read_frame(fContext.get(), fPacket.get()) < 0) {
				avcodec_send_packet(fCodec.get(), nullptr);
				draining = true;
				continue;
			}
			if (fPacket->stream_index == fStream)
				avcodec_send_packet(fCodec.get(), fPacket.get());
			av_packet_unref(fPacket.get());
		}
	}

private:
	FormatContextPtr fContext;
	CodecContextPtr fCodec;
	PacketPtr fPacket;
	FramePtr fPicture;
	ScaleContextPtr fScaler;
	std::vector<uint8> fBuffer;
	int fStream = -1;
	int fWidth = 0;
	int fHeight = 0;
	int64 fTarget = 0;
	int64 fKey = 0;
};

void BM_DecodeFromKeyFrame(benchmark::State& state)
{
	Floor floor;
	if (!floor.Open(Movie(), Frame())) {
		state.SkipWithError("no movie (CADRELLE_BENCH_MOVIE) with that many frames");
		return;
	}
	for (auto _ : state) {
		if (!floor.DecodeTarget()) {
			state.SkipWithError("the frame did not come out");
			return;
		}
	}
}

// Every key frame of the movie, read as --keyframes reads them: the
// counters say how many pictures the decoder made for how many key frames.
void BM_KeyFramesAlone(benchmark::State& state)
{
	TrackDecoder decoder(Movie(), 0, PictureOrientation());
	track_timing timing;
	if (decoder.CanDecode() != B_OK || decoder.GetTiming(&timing) != B_OK
		|| timing.keyFrames.empty() || decoder.SetKeyFramesOnly(true) != B_OK) {
		state.SkipWithError("no movie (CADRELLE_BENCH_MOVIE) whose key frames can be read alone");
		return;
	}
	uint32 width = 0;
	uint32 height = 0;
	{
		BBitmap* first = nullptr;
		MovieDecomposer decomposer(RefFor(Movie()));
		first = decomposer.InitCheck() == B_OK ? decomposer.GetBitmap(0) : nullptr;
		if (!first) {
			state.SkipWithError("the first frame does not decode");
			return;
		}
		width = uint32(first->PixelWidth());
		height = uint32(first->PixelHeight());
		delete first;
	}
	std::vector<uint8> buffer(size_t(width) * height * 4);
	int64 pictures = 0;
	int64 keys = 0;
	for (auto _ : state) {
		int64 before = decoder.CountDecodedPictures();
		for (int64 frame : timing.keyFrames) {
			if (decoder.Seek(frame) != B_OK
				|| decoder.Read(buffer.data(), width, height, width * 4, nullptr) != B_OK) {
				state.SkipWithError("a key frame did not decode");
				return;
			}
		}
		pictures += decoder.CountDecodedPictures() - before;
		keys += int64(timing.keyFrames.size());
	}
	state.counters["key_frames"] = double(timing.keyFrames.size());
	state.counters["pictures_per_key_frame"] = keys ? double(pictures) / double(keys) : 0;
}

BENCHMARK(BM_GetBitmapMidGop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_DecodeFromKeyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_KeyFramesAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
