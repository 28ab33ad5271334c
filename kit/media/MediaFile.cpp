/*
 * Opens a path as a media container and hands out heap-allocated tracks for its streams. The
 * source held here only counts and describes streams; a track is given the path instead of that
 * source. Tracks stay in a list that owns them until a release call or the destructor deletes
 * them.
 */
#include "MediaFile.h"

#include <algorithm>
#include <new>

#include <String.h>

#include "MediaTrack.h"
#include "MovieSource.h"

BMediaFile::BMediaFile(const entry_ref* ref)
	: fInitStatus(B_NO_INIT)
{
	if (!ref || !ref->name || !*ref->name || !ref->directory_path()) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	BString path(ref->directory_path());
	// Adds a slash only when missing: "/" and "a.mov" give "/a.mov".
	if (path.Length() == 0 || path.String()[path.Length() - 1] != '/')
		path << "/";
	path << ref->name;
	fInitStatus = MovieSource::Open(path.String(), &fSource);
	// Tracks read their packets through sources of their own.
	if (fInitStatus == B_OK)
		fSource->DropReadAhead();
}

BMediaFile::~BMediaFile()
{
	ReleaseAllTracks();
}

int32 BMediaFile::CountTracks() const
{
	return fSource ? fSource->CountStreams() : 0;
}

BMediaTrack* BMediaFile::TrackAt(int32 index)
{
	if (!fSource || index < 0 || index >= fSource->CountStreams())
		return nullptr;
	StreamDescription description;
	if (fSource->Describe(index, &description) != B_OK)
		return nullptr;
	BMediaTrack* track = new (std::nothrow) BMediaTrack(fSource->Path(), index,
		description.format, description.orientation);
	if (!track)
		return nullptr;
	try {
		fTracks.push_back(track);
	} catch (const std::bad_alloc&) {
		// The list does not own the track yet when push_back throws.
		delete track;
		return nullptr;
	}
	return track;
}

status_t BMediaFile::ReleaseTrack(BMediaTrack* track)
{
	// Compares pointers only, so a track already released yields B_BAD_VALUE without being
	// touched.
	auto found = std::find(fTracks.begin(), fTracks.end(), track);
	if (!track || found == fTracks.end())
		return B_BAD_VALUE;
	fTracks.erase(found);
	delete track;
	return B_OK;
}

status_t BMediaFile::ReleaseAllTracks()
{
	for (BMediaTrack* track : fTracks)
		delete track;
	fTracks.clear();
	return B_OK;
}
