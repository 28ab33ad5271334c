// Encoding 1080p movie frames: time and size per frame for each translator,
// the PNG compression levels and filters, JPEG's chroma and WebP's modes,
// side by side with the ffmpeg tool's own encoders in the same run.
//
// The frames are made with the ffmpeg tool: its test picture with film-like
// grain ("grain") and without ("clean"), both through H.264 and back, so
// they carry a real codec's traces. Both sides start from the same decoded
// frames: we from bitmaps, the ffmpeg tool from the raw frames on disk.
//
//   bench_translation [--benchmark_filter=...]   (CADRELLE_BENCH_FRAMES=20)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "TranslatorRoster.h"
#include "jpeg/JPEGTranslator.h"
#include "png/PNGTranslator.h"
#include "webp/WebPTranslator.h"

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

int FrameCount()
{
	const char* text = getenv("CADRELLE_BENCH_FRAMES");
	int count = text ? atoi(text) : 0;
	return count > 0 ? count : 20;
}

struct Clip {
	std::string raw;                       // bgra frames, one after the other
	std::vector<std::unique_ptr<BBitmap>> frames;
};

std::string gDir;
std::map<std::string, Clip> gClips;
// Bytes a frame of the ffmpeg tool's output, by clip and codec.
std::map<std::string, double> gToolBytes;

bool Run(const std::string& command)
{
	int status = system(command.c_str());
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeClip(const std::string& name, const std::string& source)
{
	Clip clip;
	std::string movie = gDir + "/" + name + ".mp4";
	clip.raw = gDir + "/" + name + ".bgra";
	int frames = FrameCount();
	if (!Run("ffmpeg -nostdin -v error -y -f lavfi -i '" + source + "' -frames:v "
			+ std::to_string(frames) + " -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p '"
			+ movie + "'")
		|| !Run("ffmpeg -nostdin -v error -y -i '" + movie + "' -f rawvideo -pix_fmt bgra '"
			+ clip.raw + "'"))
		return false;
	FILE* file = fopen(clip.raw.c_str(), "rb");
	if (!file)
		return false;
	for (int i = 0; i < frames; i++) {
		auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
		if (fread(bitmap->Bits(), 1, size_t(bitmap->BitsLength()), file)
			!= size_t(bitmap->BitsLength()))
			break;
		clip.frames.push_back(std::move(bitmap));
	}
	fclose(file);
	if (int(clip.frames.size()) != frames)
		return false;
	gClips[name] = std::move(clip);
	return true;
}

// A file on disk as a stream, as the export run writes one.
class FileOut : public BPositionIO {
public:
	explicit FileOut(const std::string& path)
		: fFd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
	~FileOut() override { if (fFd >= 0) close(fFd); }
	ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
	ssize_t WriteAt(off_t at, const void* data, size_t size) override
	{
		ssize_t put = pwrite(fFd, data, size, at);
		return put < 0 ? -errno : put;
	}
	off_t Seek(off_t at, uint32 whence) override { return lseek(fFd, at, int(whence)); }
	off_t Position() const override { return lseek(fFd, 0, SEEK_CUR); }

private:
	int fFd;
};

// Encodes every frame of the clip once, one at a time, each into its own
// file, and reports time and bytes a frame.
void EncodeFrames(benchmark::State& state, BTranslator& translator, uint32 type,
	const std::string& clipName, const char* toolCodec)
{
	auto found = gClips.find(clipName);
	if (found == gClips.end()) {
		state.SkipWithError("no frames: is the ffmpeg tool installed?");
		return;
	}
	Clip& clip = found->second;
	double bytes = 0;
	size_t index = 0;
	std::string path = gDir + "/out.bin";
	for (auto _ : state) {
		std::unique_ptr<BBitmap>& frame = clip.frames[index++ % clip.frames.size()];
		BBitmapStream stream(frame.release());
		FileOut out(path);
		status_t status = translator.Translate(&stream, nullptr, type, &out);
		BBitmap* back = nullptr;
		stream.DetachBitmap(&back);
		frame.reset(back);
		if (status != B_OK) {
			state.SkipWithError("translation failed");
			return;
		}
		struct stat info;
		stat(path.c_str(), &info);
		bytes += double(info.st_size);
	}
	double perFrame = bytes / double(state.iterations());
	state.counters["KiB_per_frame"] = perFrame / 1024;
	if (toolCodec) {
		auto tool = gToolBytes.find(clipName + "/" + toolCodec);
		if (tool != gToolBytes.end())
			state.counters["size_vs_ffmpeg"] = perFrame / tool->second;
	}
}

// Decodes one encoded frame with the ffmpeg tool and compares it with the
// source: the PSNR over red, green and blue, in dB.
double PSNROfFirstFrame(BTranslator& translator, uint32 type, const char* extension,
	const std::string& clipName)
{
	Clip& clip = gClips[clipName];
	std::string path = gDir + "/psnr." + extension;
	{
		BBitmapStream stream(clip.frames[0].release());
		FileOut out(path);
		translator.Translate(&stream, nullptr, type, &out);
		BBitmap* back = nullptr;
		stream.DetachBitmap(&back);
		clip.frames[0].reset(back);
	}
	FILE* pipe = popen(("ffmpeg -nostdin -v error -i '" + path
		+ "' -f rawvideo -pix_fmt bgra - 2>/dev/null").c_str(), "r");
	if (!pipe)
		return 0;
	std::vector<uint8> decoded(size_t(kWidth) * kHeight * 4);
	size_t got = fread(decoded.data(), 1, decoded.size(), pipe);
	pclose(pipe);
	if (got != decoded.size())
		return 0;
	const uint8* source = static_cast<const uint8*>(clip.frames[0]->Bits());
	double sum = 0;
	for (size_t i = 0; i < decoded.size(); i++) {
		if (i % 4 == 3)
			continue;
		double d = double(decoded[i]) - double(source[i]);
		sum += d * d;
	}
	double mse = sum / (double(decoded.size()) * 3 / 4);
	return 10 * std::log10(255.0 * 255.0 / mse);
}

// The ffmpeg tool writing the same frames, all at once as it does.
void ToolFrames(benchmark::State& state, const std::string& clipName, const char* codec,
	const char* options, const char* extension, int threads)
{
	auto found = gClips.find(clipName);
	if (found == gClips.end()) {
		state.SkipWithError("no frames");
		return;
	}
	const int frames = int(found->second.frames.size());
	std::string outDir = gDir + "/tool";
	double bytes = 0;
	for (auto _ : state) {
		std::filesystem::remove_all(outDir);
		std::filesystem::create_directory(outDir);
		std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s "
			+ std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -i '" + found->second.raw
			+ "' " + (threads ? "-threads " + std::to_string(threads) + " " : std::string())
			+ "-c:v " + codec + " " + options + " '" + outDir + "/f%04d." + extension + "'";
		auto start = std::chrono::steady_clock::now();
		bool ok = Run(command);
		auto end = std::chrono::steady_clock::now();
		if (!ok) {
			state.SkipWithError("the ffmpeg tool failed");
			return;
		}
		state.SetIterationTime(std::chrono::duration<double>(end - start).count() / frames);
		bytes = 0;
		for (const auto& entry : std::filesystem::directory_iterator(outDir))
			bytes += double(entry.file_size());
	}
	double perFrame = bytes / frames;
	state.counters["KiB_per_frame"] = perFrame / 1024;
	if (threads == 0)
		gToolBytes[clipName + "/" + codec] = perFrame;
}

struct ToolCase {
	const char* codec;
	const char* options;
	const char* extension;
};

const ToolCase kToolCases[] = {
	{"png", "-pix_fmt rgb24", "png"},
	{"mjpeg", "-pix_fmt yuvj420p -q:v 2", "jpg"},
	{"libwebp", "-quality 90", "webp"},
	{"tiff", "-pix_fmt rgb24 -compression_algo deflate", "tif"},
	{"bmp", "-pix_fmt bgr24", "bmp"},
	{"targa", "-pix_fmt bgr24", "tga"},
	{"ppm", "-pix_fmt rgb24", "ppm"},
	{"qoi", "-pix_fmt rgb24", "qoi"},
};

translator_id DefaultId(uint32 type)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	translator_id found = 0;
	roster->GetAllTranslators(&ids, &count);
	for (int32 i = 0; i < count && !found; i++) {
		const translation_format* formats = nullptr;
		int32 n = 0;
		if (roster->GetOutputFormats(ids[i], &formats, &n) == B_OK && n > 1
			&& formats[1].type == type)
			found = ids[i];
	}
	delete[] ids;
	return found;
}

// The roster's translator for a type, as a BTranslator the benchmarks can
// call directly.
class RosterTranslator : public BTranslator {
public:
	explicit RosterTranslator(uint32 type) : fId(DefaultId(type)) {}
	const char* TranslatorName() const override { return ""; }
	const char* TranslatorInfo() const override { return ""; }
	int32 TranslatorVersion() const override { return 0; }
	const translation_format* InputFormats(int32* count) const override { *count = 0; return nullptr; }
	const translation_format* OutputFormats(int32* count) const override { *count = 0; return nullptr; }
	status_t Translate(BPositionIO* source, const BMessage*, uint32 type,
		BPositionIO* destination) override
	{
		return BTranslatorRoster::Default()->Translate(fId, source, nullptr, destination, type);
	}

private:
	translator_id fId;
};

const char* FilterName(PNGFilter filter)
{
	switch (filter) {
		case PNGFilter::kNone: return "none";
		case PNGFilter::kSub: return "sub";
		case PNGFilter::kUp: return "up";
		case PNGFilter::kAverage: return "average";
		case PNGFilter::kPaeth: return "paeth";
		case PNGFilter::kAdaptive: return "adaptive";
	}
	return "?";
}

void RegisterAll()
{
	const int frames = FrameCount();
	for (const char* clip : {"grain", "clean", "mandel"}) {
		std::string c = clip;
		for (const ToolCase& tool : kToolCases) {
			benchmark::RegisterBenchmark(("ffmpeg_tool/" + c + "/" + tool.codec).c_str(),
				[=](benchmark::State& s) { ToolFrames(s, c, tool.codec, tool.options,
					tool.extension, 0); })
				->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
		}
		benchmark::RegisterBenchmark(("ffmpeg_tool/" + c + "/png_one_thread").c_str(),
			[=](benchmark::State& s) { ToolFrames(s, c, "png", "-pix_fmt rgb24", "png", 1); })
			->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

		struct Ours {
			const char* name;
			uint32 type;
			const char* toolCodec;
		};
		const Ours ours[] = {
			{"png", B_PNG_FORMAT, "png"}, {"jpeg", B_JPEG_FORMAT, "mjpeg"},
			{"webp", B_WEBP_FORMAT, "libwebp"}, {"tiff", B_TIFF_FORMAT, "tiff"},
			{"bmp", B_BMP_FORMAT, "bmp"}, {"targa", B_TGA_FORMAT, "targa"},
			{"ppm", B_PPM_FORMAT, "ppm"}, {"qoi", B_QOI_FORMAT, "qoi"},
		};
		for (const Ours& o : ours) {
			benchmark::RegisterBenchmark(("roster/" + c + "/" + o.name).c_str(),
				[=](benchmark::State& s) {
					RosterTranslator translator(o.type);
					EncodeFrames(s, translator, o.type, c, o.toolCodec);
				})
				->Iterations(frames)->UseRealTime()->Unit(benchmark::kMillisecond);
		}

		// PNG: zlib levels 1 to 6 (with the matching strategy libpng uses
		// for filtered rows) with the cheapest useful filter and with the
		// adaptive choice, on all cores and on one; then the strategies at
		// the defaults.
		for (PNGFilter filter : {PNGFilter::kSub, PNGFilter::kPaeth, PNGFilter::kAdaptive}) {
			for (int level = 1; level <= 6; level++) {
				for (int threads : {0, 1}) {
					if (threads == 1 && filter != PNGFilter::kAdaptive)
						continue;
					std::string name = "png/" + c + "/" + FilterName(filter) + "/level"
						+ std::to_string(level) + (threads ? "/one_thread" : "");
					benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
						png_stripe_options options = PNGTranslator::DefaultOptions();
						options.level = level;
						options.strategy = Z_FILTERED;  // the levels mean nothing to Z_RLE
						options.filter = filter;
						options.threads = threads;
						PNGTranslator translator(options);
						EncodeFrames(s, translator, B_PNG_FORMAT, c, "png");
					})->Iterations(frames)->UseRealTime()->Unit(benchmark::kMillisecond);
				}
			}
		}
		for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE}) {
			std::string name = "png/" + c + "/adaptive/strategy" + std::to_string(strategy);
			benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
				png_stripe_options options = PNGTranslator::DefaultOptions();
				options.strategy = strategy;
				PNGTranslator translator(options);
				EncodeFrames(s, translator, B_PNG_FORMAT, c, "png");
			})->Iterations(frames)->UseRealTime()->Unit(benchmark::kMillisecond);
		}

		// JPEG at quality 90: chroma at half or full resolution.
		for (bool half : {true, false}) {
			std::string name = "jpeg/" + c + (half ? "/420" : "/444");
			benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
				JPEGTranslator::Options options;
				options.halfChroma = half;
				JPEGTranslator translator(options);
				EncodeFrames(s, translator, B_JPEG_FORMAT, c, "mjpeg");
				s.counters["psnr_dB"] = PSNROfFirstFrame(translator, B_JPEG_FORMAT, "jpg", c);
			})->Iterations(frames)->UseRealTime()->Unit(benchmark::kMillisecond);
		}
		// WebP: lossy at quality 90 or lossless.
		for (bool lossless : {false, true}) {
			std::string name = "webp/" + c + (lossless ? "/lossless" : "/lossy_q90");
			benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
				WebPTranslator::Options options;
				options.lossless = lossless;
				options.quality = lossless ? 75 : 90;
				WebPTranslator translator(options);
				EncodeFrames(s, translator, B_WEBP_FORMAT, c, "libwebp");
				s.counters["psnr_dB"] = PSNROfFirstFrame(translator, B_WEBP_FORMAT, "webp", c);
			})->Iterations(std::min(frames, 5))->UseRealTime()->Unit(benchmark::kMillisecond);
		}
	}
}

} // namespace

int main(int argc, char** argv)
{
	char pattern[] = "/tmp/cadrelle-bench-XXXXXX";
	if (!mkdtemp(pattern))
		return 1;
	gDir = pattern;
	if (!MakeClip("grain", "testsrc2=size=1920x1080:rate=25,noise=alls=12:allf=t")
		|| !MakeClip("clean", "testsrc2=size=1920x1080:rate=25")
		|| !MakeClip("mandel", "mandelbrot=size=1920x1080:rate=25"))
		fprintf(stderr, "could not make the frames with the ffmpeg tool\n");
	RegisterAll();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	gClips.clear();
	std::filesystem::remove_all(gDir);
	return 0;
}
