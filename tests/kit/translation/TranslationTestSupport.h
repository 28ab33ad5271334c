#pragma once
// Pictures with known pixels, files, and decoding by programs that share no
// code with ours.

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DataIO.h"
#include "TranslationDefs.h"

namespace translation_test {

enum class Pattern {
	kDetailed,   // gradients, hard edges and noise: every byte matters
	kSmooth,     // what a camera sees, for lossy formats
};

// A B_RGB32 bitmap whose fourth bytes (and row padding) hold junk, which no
// translator may let through. extraRowBytes widens each row past width * 4.
std::unique_ptr<BBitmap> MakeBitmap(int32 width, int32 height, Pattern pattern,
	int32 extraRowBytes = 0);

// The bitmap's colour as packed RGB, the layout the decoders give back.
std::vector<uint8> ExpectedRGB(const BBitmap& bitmap);

// A fresh folder, removed with its files when the object goes.
class TempDir {
public:
	TempDir();
	~TempDir();
	const std::string& Path() const { return fPath; }
	std::string File(const std::string& name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

bool WriteFile(const std::string& path, const void* data, size_t size);

// The picture in file decoded to packed RGB by the ffmpeg tool; empty when
// the tool could not read it.
std::vector<uint8> DecodeWithFFmpeg(const std::string& file);
// The same through ImageMagick, turned upright as the file says; empty when it cannot, and false from
// HaveImageMagick when it is not installed.
bool HaveImageMagick();
std::vector<uint8> DecodeWithImageMagick(const std::string& file);
// Width and height as ffprobe reads them from the file's header.
bool ProbeSize(const std::string& file, int32* width, int32* height);

double PSNR(const std::vector<uint8>& a, const std::vector<uint8>& b);

// Sets an alarm so that a hang fails the test program instead of stalling it.
void ArmWatchdog(unsigned seconds);

} // namespace translation_test
