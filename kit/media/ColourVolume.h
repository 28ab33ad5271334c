#pragma once
// What a picture's colours need, besides its matrix, to look on a BT.709
// screen as they looked on the screen they were made for. HDR pictures (PQ
// or HLG) are turned into light, brought into BT.709's primaries, and their
// highlights rolled off to that screen's white with the Möbius curve of
// libavfilter's tonemap: it keeps every level below a knee (30% of the
// white) as it is and compresses only what lies above it, as BT.2390's
// curve does; the library's other curves on the processor (Hable's,
// Reinhard's) darken the mid-tones too. Wide-gamut SDR pictures (BT.2020
// primaries) get the primaries alone. Every other picture stays as stored.

#include <string>

#include <SupportDefs.h>

struct AVFrame;
struct AVStream;

// The light levels a stream's container tells, in nits; 0 when it does not.
struct light_levels {
	double maxContent = 0;   // the content light level's MaxCLL
	double masteringPeak = 0;  // the mastering display's maximum luminance
};

class ColourVolume {
public:
	enum Treatment { kAsStored, kGamut, kToneMapped };
	static constexpr const char* kCurve = "mobius";

	// The treatment of this picture, from its tags and light levels (its
	// own side data before the stream's).
	static ColourVolume For(const AVFrame* picture, const light_levels& stream);
	// What the stream's container tells of its light.
	static light_levels StreamLevels(const AVStream* stream);

	Treatment treatment = kAsStored;
	int transfer = 0;          // AVColorTransferCharacteristic, as read
	int primaries = 0;         // AVColorPrimaries, as read
	double peak = 0;           // tone-mapped: the highlights' peak, nits
	const char* peakFrom = ""; // "content light level", "mastering display", "default"

	// libavfilter's chain for the treatment, ending in 8-bit planar RGB
	// (full range); empty for pictures kept as stored.
	std::string Chain(const AVFrame* picture) const;
	const char* TreatmentName() const;

	bool operator==(const ColourVolume&) const = default;
};
