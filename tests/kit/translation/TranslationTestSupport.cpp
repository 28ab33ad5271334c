/*
 * Builds test pictures whose colours can be recomputed, then gets files decoded by command-line
 * tools so that the two can be compared. A test usually takes a bitmap from MakeBitmap, has it
 * translated, stores the bytes in a TempDir and compares a decoder's output with ExpectedRGB,
 * directly or through PSNR. Both sides are packed 8-bit RGB without row padding. The decoders
 * share ReadCommand, which turns a failing tool into an empty vector.
 */
#include "TranslationTestSupport.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace translation_test {

namespace {

uint32 NextRandom(uint32& state)
{
	state = state * 1664525u + 1013904223u;
	// Dropping the low 8 bits leaves 24; the lowest bits of such a generator repeat after very few
	// steps.
	return state >> 8;
}

// Runs a shell command built only from our own temporary paths and reads
// its standard output.
std::vector<uint8> ReadCommand(const std::string& command)
{
	std::vector<uint8> out;
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
		return out;
	uint8 buffer[65536];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		out.insert(out.end(), buffer, buffer + got);
	int status = pclose(pipe);
	// A tool may write part of a picture before it fails, so that output is thrown away instead of
	// being compared.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		out.clear();
	return out;
}

} // namespace

std::unique_ptr<BBitmap> MakeBitmap(int32 width, int32 height, Pattern pattern,
	int32 extraRowBytes)
{
	// BRect edges are inclusive, so 32 pixels span 0 to 31.
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, float(width - 1), float(height - 1)),
		0, B_RGB32, width * 4 + extraRowBytes);
	if (!bitmap->IsValid())
		return bitmap;
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	memset(bits, 0xA5, size_t(bitmap->BitsLength()));
	// The seed depends on the size alone, so the same size and pattern give the same picture in
	// each run: 4 by 3 starts from 31679.
	uint32 state = uint32(width * 7919 + height);
	for (int32 y = 0; y < height; y++) {
		uint8* p = bits + size_t(y) * size_t(bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++, p += 4) {
			int r, g, b;
			if (pattern == Pattern::kDetailed) {
				uint32 noise = NextRandom(state);
				// The max keeps a picture one pixel wide from dividing by zero.
				r = (x * 255) / std::max(1, width - 1);
				g = (y * 255) / std::max(1, height - 1);
				b = ((x / 8 + y / 8) & 1) ? 230 : 20;
				if ((x + y) % 5 == 0) {
					r ^= int(noise & 0xff);
					g ^= int((noise >> 8) & 0xff);
				}
			} else {
				double fx = double(x) / 40.0, fy = double(y) / 30.0;
				r = int(128 + 100 * std::sin(fx) * std::cos(fy));
				g = int(128 + 90 * std::sin(fx * 0.7 + fy * 0.5));
				b = int(128 + 80 * std::cos(fy * 1.3 - fx * 0.2));
			}
			// B_RGB32 lies in memory as blue, green, red and a spare byte; ExpectedRGB reads it
			// back in the opposite order.
			p[0] = uint8(b);
			p[1] = uint8(g);
			p[2] = uint8(r);
			p[3] = uint8(NextRandom(state));   // carries nothing
		}
	}
	return bitmap;
}

std::vector<uint8> ExpectedRGB(const BBitmap& bitmap)
{
	std::vector<uint8> rgb;
	rgb.reserve(size_t(bitmap.PixelWidth()) * size_t(bitmap.PixelHeight()) * 3);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	for (int32 y = 0; y < bitmap.PixelHeight(); y++) {
		const uint8* p = bits + size_t(y) * size_t(bitmap.BytesPerRow());
		for (int32 x = 0; x < bitmap.PixelWidth(); x++, p += 4) {
			rgb.push_back(p[2]);
			rgb.push_back(p[1]);
			rgb.push_back(p[0]);
		}
	}
	return rgb;
}

TempDir::TempDir()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "cadrelle-tr-XXXXXX").string();
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	// mkdtemp overwrites the X characters in place, hence the writable, terminated copy. On
	// failure fPath stays empty and the destructor removes nothing.
	if (mkdtemp(name.data()))
		fPath = name.data();
}

TempDir::~TempDir()
{
	std::error_code ignored;
	if (!fPath.empty())
		std::filesystem::remove_all(fPath, ignored);
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (!file)
		return false;
	bool ok = fwrite(data, 1, size, file) == size;
	// fclose comes first so that the file is closed even after a short write; it also reports data
	// that could not be flushed.
	return fclose(file) == 0 && ok;
}

std::vector<uint8> DecodeWithFFmpeg(const std::string& file)
{
	return ReadCommand("ffmpeg -nostdin -v error -i '" + file
		+ "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

bool HaveImageMagick()
{
	std::vector<uint8> version = ReadCommand("convert -version 2>/dev/null");
	std::string text(version.begin(), version.end());
	return text.find("ImageMagick") != std::string::npos;
}

std::vector<uint8> DecodeWithImageMagick(const std::string& file)
{
	return ReadCommand("convert '" + file + "' -auto-orient -depth 8 rgb:- 2>/dev/null");
}

bool ProbeSize(const std::string& file, int32* width, int32* height)
{
	std::vector<uint8> out = ReadCommand("ffprobe -v error -select_streams v:0 "
		"-show_entries stream=width,height -of csv=p=0 '" + file + "' 2>/dev/null");
	std::string text(out.begin(), out.end());
	return sscanf(text.c_str(), "%d,%d", width, height) == 2;
}

double PSNR(const std::vector<uint8>& a, const std::vector<uint8>& b)
{
	// Zero is the worst score, so a missing or wrongly sized picture fails a minimum check.
	if (a.size() != b.size() || a.empty())
		return 0;
	double sum = 0;
	for (size_t i = 0; i < a.size(); i++) {
		double d = double(a[i]) - double(b[i]);
		sum += d * d;
	}
	double mse = sum / double(a.size());
	// Equal pictures would divide by zero and get 99 instead. A difference of 1 in every byte
	// gives about 48.1 dB.
	return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

void ArmWatchdog(unsigned seconds)
{
	// The default action of SIGALRM ends the process, which CTest reports
	// as a failure.
	signal(SIGALRM, SIG_DFL);
	// A process has one alarm, so a later call replaces the time left, and 0 cancels it.
	alarm(seconds);
}

} // namespace translation_test
