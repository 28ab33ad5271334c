#include "OpenMovie.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <EntryRef.h>
#include <MediaFile.h>
#include <MediaTrack.h>
#include <MovieDecomposer.h>

#include "RunReport.h"

namespace {

// The reference for a path: its folder made absolute, and its leaf. The
// media file reports a path that does not exist.
bool ref_for_path(const char* path, entry_ref* ref)
{
	std::string absolute(path);
	if (absolute.empty())
		return false;
	if (absolute[0] != '/') {
		char* cwd = getcwd(nullptr, 0);
		if (!cwd)
			return false;
		absolute = std::string(cwd) + "/" + absolute;
		free(cwd);
	}
	size_t slash = absolute.find_last_of('/');
	std::string leaf = absolute.substr(slash + 1);
	std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
	if (leaf.empty())
		return false;
	return ref->set_directory_path(folder.c_str()) == B_OK && ref->set_name(leaf.c_str()) == B_OK;
}

// The decomposer takes encoded video only: a movie of uncompressed pictures
// is refused for that, not for having no video.
bool has_uncompressed_video(const entry_ref& ref)
{
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return false;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (!track)
			continue;
		media_format format;
		bool raw = track->EncodedFormat(&format) == B_OK && format.type == B_MEDIA_RAW_VIDEO;
		file.ReleaseTrack(track);
		if (raw)
			return true;
	}
	return false;
}

} // namespace

int open_movie(const char* path, RunReport* report, std::unique_ptr<MovieDecomposer>* decomposer)
{
	entry_ref ref;
	if (!ref_for_path(path, &ref))
		return report->MovieFailed("not a usable path");
	// Its diagnostics are kept for the reasons told here: standard output
	// carries only what was asked for.
	decomposer->reset(new MovieDecomposer(ref, false));
	status_t status = (*decomposer)->InitCheck();
	if (status != B_OK) {
		return report->MovieFailed(std::string("cannot open movie: ")
			+ (status != B_ERROR ? strerror(status)
				: has_uncompressed_video(ref) ? "uncompressed video is not read"
				: "no video track"));
	}
	return 0;
}
