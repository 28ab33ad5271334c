/*
 * Collects a movie's facts from the decomposer in one pass and derives seconds, frame rates and
 * JSON text from them. Gather fills the fields that the other methods read, so it has to run
 * first. Times stay in ticks of the stream's time base and become seconds only in Seconds(), which
 * the duration and rate methods share.
 */
#include "MovieFacts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "JsonText.h"

bool MovieFacts::Gather(MovieDecomposer* decomposer, const char* path)
{
	movie = path;
	struct stat info;
	// A path that cannot be examined counts as 0 bytes and does not fail the gathering.
	bytes = stat(path, &info) == 0 ? int64(info.st_size) : 0;
	frames = decomposer->CountFrames();
	// A failed call may have filled part of the timing, so it is replaced whole by an empty one.
	if (decomposer->GetTiming(&timing) != B_OK)
		timing = track_timing();
	// With no frames the size stays 0 by 0 and the conversion keeps its defaults, yet the
	// gathering succeeds.
	if (frames <= 0)
		return true;
	// The size as --info tells it, agreed without a picture: a movie opens
	// here just as it does there.
	uint32 shownWidth = 0;
	uint32 shownHeight = 0;
	if (decomposer->GetFrameSize(&shownWidth, &shownHeight) != B_OK)
		return false;
	width = int32(shownWidth);
	height = int32(shownHeight);
	// The colours are known once a picture is converted; where the first
	// frame does not decode, they stay unknown and the turn is still told.
	delete decomposer->GetBitmap(0);
	decomposer->GetConversionFacts(&conversion);
	return true;
}

double MovieFacts::Seconds(int64 from, int64 to) const
{
	if (timing.time_base_den == 0)
		return 0;
	// The cast to double comes before the multiplication, so a large numerator cannot overflow an
	// integer. With a time base of 1/90000, going from 3003 to 183003 gives 180000 / 90000 = 2
	// seconds.
	return double(__int128(to) - from) * timing.time_base_num / timing.time_base_den;
}

double MovieFacts::SecondsFromStart(int64 timestamp) const
{
	return HasTimes() ? Seconds(timing.starts.front(), timestamp) : 0;
}

double MovieFacts::DurationOf(int64 frame) const
{
	if (!HasTimes() || frame < 0 || frame >= int64(timing.starts.size()))
		return 0;
	size_t n = size_t(frame);
	// The last frame has no successor and runs to timing.end: with starts 0, 40, 80 and end 120 at
	// 1/1000, frame 2 lasts 0.04 seconds.
	int64 next = n + 1 < timing.starts.size() ? timing.starts[n + 1] : timing.end;
	// A next start that lies earlier gives a length of 0, not a negative one.
	return std::max(0.0, Seconds(timing.starts[n], next));
}

std::string MovieFacts::TimeBase() const
{
	return std::to_string(timing.time_base_num) + "/" + std::to_string(timing.time_base_den);
}

double MovieFacts::AverageFrameRate() const
{
	if (!HasTimes())
		return 0;
	double length = Seconds(timing.starts.front(), timing.end);
	return length > 0 ? double(timing.starts.size()) / length : 0;
}

bool MovieFacts::VariableFrameRate() const
{
	// Two intervals are the fewest that can differ, and they take three starts. The last frame's
	// own length, up to timing.end, is not compared.
	if (timing.starts.size() < 3)
		return false;
	__int128 shortest = INT64_MAX;
	__int128 longest = 0;
	for (size_t n = 1; n < timing.starts.size(); n++) {
		// At 30 frames a second in milliseconds the intervals are 33 and 34, which still counts as
		// constant; 33 and 50 would not.
		__int128 interval = __int128(timing.starts[n]) - timing.starts[n - 1];
		shortest = std::min(shortest, interval);
		longest = std::max(longest, interval);
	}
	// A rate that the time base cannot hold exactly alternates by a tick.
	return longest - shortest > 1;
}

std::string MovieFacts::JsonFields(const char* indent) const
{
	std::string in(indent);
	char rate[64];
	snprintf(rate, sizeof rate, "%.6g", AverageFrameRate());
	std::string text;
	text += in + "\"movie\": " + json_text::Quote(movie) + ",\n";
	text += in + "\"bytes\": " + std::to_string(bytes) + ",\n";
	text += in + "\"width\": " + std::to_string(width) + ",\n";
	text += in + "\"height\": " + std::to_string(height) + ",\n";
	text += in + "\"frames\": " + std::to_string(frames) + ",\n";
	if (HasTimes()) {
		text += in + "\"duration\": "
			+ json_text::Seconds(Seconds(timing.starts.front(), timing.end)) + ",\n";
		text += in + "\"frame_rate\": " + rate + ",\n";
		text += in + "\"variable_frame_rate\": "
			+ (VariableFrameRate() ? "true" : "false") + ",\n";
	} else {
		text += in + "\"duration\": null,\n";
		text += in + "\"frame_rate\": null,\n";
		text += in + "\"variable_frame_rate\": null,\n";
	}
	text += in + "\"time_base\": " + json_text::Quote(TimeBase()) + ",\n";
	text += in + "\"rotation\": " + std::to_string(conversion.rotation) + ",\n";
	text += in + "\"mirrored\": " + (conversion.mirrored ? "true" : "false") + ",\n";
	// Unknown colours write the same keys as null, so a reader finds the same set of fields for
	// any movie.
	if (conversion.known) {
		text += in + "\"matrix\": " + json_text::Quote(conversion.matrix) + ",\n";
		text += in + "\"range\": " + (conversion.fullRange ? "\"full\"" : "\"limited\"") + ",\n";
		text += in + "\"transfer\": " + json_text::Quote(conversion.transfer) + ",\n";
		text += in + "\"primaries\": " + json_text::Quote(conversion.primaries) + ",\n";
		text += in + "\"colour_treatment\": " + json_text::Quote(conversion.colours) + ",\n";
		// An empty curve name means no tone curve, and the peak is then null too.
		if (*conversion.curve) {
			char peak[32];
			snprintf(peak, sizeof peak, "%.6g", conversion.peak);
			text += in + "\"tone_curve\": " + json_text::Quote(conversion.curve) + ",\n";
			text += in + "\"peak_nits\": " + peak + ",\n";
			// The closing field has no comma or line break in any branch, since the caller adds
			// what follows it.
			text += in + "\"peak_from\": " + json_text::Quote(conversion.peakFrom);
		} else {
			text += in + "\"tone_curve\": null,\n";
			text += in + "\"peak_nits\": null,\n";
			text += in + "\"peak_from\": null";
		}
	} else {
		for (const char* field : {"matrix", "range", "transfer", "primaries", "colour_treatment",
				 "tone_curve", "peak_nits"})
			text += in + "\"" + field + "\": null,\n";
		text += in + "\"peak_from\": null";
	}
	return text;
}
