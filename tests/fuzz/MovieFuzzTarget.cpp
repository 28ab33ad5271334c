// One fuzzing input: the bytes as a movie file, opened and read through every
// entry point a movie reaches (the decomposer, and the media kit's file and
// tracks directly): frames, their timing and facts, looks at frames and key
// frames alone. Whatever the bytes, this must return: a crash, a
// sanitizer report or a hang is the finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <Bitmap.h>
#include <EntryRef.h>
#include <FrameFacts.h>
#include <MediaFile.h>
#include <MediaTrack.h>
#include <MovieDecomposer.h>

#include "MovieFuzzTarget.h"

namespace {

// Frames asked for: the ends, the middle and neighbours, in an order that
// seeks back and forth.
std::vector<int64> frames_to_read(int64 count)
{
	std::vector<int64> frames;
	for (int64 frame : {int64(0), count - 1, count / 2, int64(1), count - 2, count / 2 + 1}) {
		if (frame >= 0 && frame < count)
			frames.push_back(frame);
	}
	return frames;
}

void read_with_decomposer(const entry_ref& ref)
{
	MovieDecomposer decomposer(ref);
	if (decomposer.InitCheck() != B_OK)
		return;
	int64 count = decomposer.CountFrames();
	track_timing timing;
	decomposer.GetTiming(&timing);
	for (int64 frame : frames_to_read(count)) {
		BBitmap* bitmap = decomposer.GetBitmap(frame);
		if (bitmap) {
			frame_facts facts;
			conversion_facts conversion;
			decomposer.GetFrameFacts(&facts);
			decomposer.GetConversionFacts(&conversion);
		}
		delete bitmap;
	}
	// Looking at frames, as scenes are found: the first frames in turn and
	// the last, each then read from the picture looked at.
	frame_look look;
	for (int64 frame : {int64(0), int64(1), int64(2), count - 1}) {
		if (frame >= 0 && frame < count) {
			decomposer.GetLook(frame, &look);
			delete decomposer.GetBitmap(frame);
		}
	}
	// Key frames alone, then every frame again.
	if (decomposer.SetKeyFramesOnly(true) == B_OK) {
		for (int64 key : timing.keyFrames) {
			if (key >= 0 && key < count)
				delete decomposer.GetBitmap(key);
		}
		for (int64 frame : frames_to_read(count))
			delete decomposer.GetBitmap(frame);
		decomposer.SetKeyFramesOnly(false);
		for (int64 frame : frames_to_read(count))
			delete decomposer.GetBitmap(frame);
	}
}

// Pictures above this many pixels are skipped here: their memory, not their
// decoding, would be the cost.
constexpr uint64 kMaxPixels = 4096 * 4096;

void read_track(BMediaTrack* track)
{
	media_format encoded;
	if (track->EncodedFormat(&encoded) != B_OK || !encoded.IsVideo())
		return;
	int64 count = track->CountFrames();
	track->Duration();
	media_format decoded = {};
	if (track->DecodedFormat(&decoded) != B_OK)
		return;
	const media_video_display_info& display = decoded.u.raw_video.display;
	if (uint64(display.line_width) * display.line_count > kMaxPixels)
		return;
	std::vector<uint8> buffer(size_t(display.bytes_per_row) * display.line_count);
	track_timing timing;
	track->GetTiming(&timing);
	for (int64 frame : frames_to_read(count)) {
		int64 at = frame;
		if (track->SeekToFrame(&at) != B_OK)
			continue;
		int64 read = 0;
		media_header header;
		// The frame and the one after it: reading on is its own path.
		if (track->ReadFrames(buffer.data(), &read, &header) == B_OK) {
			frame_facts facts;
			track->GetFrameFacts(&facts);
			track->ReadFrames(buffer.data(), &read, &header);
		}
	}
	if (track->SetKeyFramesOnly(true) != B_OK)
		return;
	for (size_t i = 0; i < timing.keyFrames.size() && i < 4; i++) {
		int64 at = timing.keyFrames[timing.keyFrames.size() - 1 - i];
		int64 read = 0;
		if (track->SeekToFrame(&at) == B_OK)
			track->ReadFrames(buffer.data(), &read, nullptr);
	}
}

void read_with_media_file(const entry_ref& ref)
{
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (!track)
			continue;
		read_track(track);
		file.ReleaseTrack(track);
	}
}

} // namespace

void read_movie(const char* folder, const char* name)
{
	entry_ref ref;
	if (ref.set_directory_path(folder) != B_OK || ref.set_name(name) != B_OK)
		return;
	read_with_decomposer(ref);
	read_with_media_file(ref);
}

void read_movie_bytes(const uint8_t* data, size_t size)
{
	// The kit opens movies by path: the bytes go to a file of this process's
	// own, named without an extension so that only the content tells the
	// container.
	static std::string folder;
	static std::string path;
	if (folder.empty()) {
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base && *base ? base : "/tmp") + "/movie-fuzz-XXXXXX";
		if (!mkdtemp(pattern.data()))
			abort();
		folder = pattern;
		path = folder + "/input";
		atexit([] {
			unlink(path.c_str());
			rmdir(folder.c_str());
		});
	}
	FILE* file = fopen(path.c_str(), "wb");
	if (!file)
		abort();
	if ((size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0)
		abort();
	read_movie(folder.c_str(), "input");
}
