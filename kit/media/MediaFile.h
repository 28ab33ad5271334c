#pragma once
// A movie (or other media) file opened for reading. InitCheck() tells whether
// the file could be read as media; a missing, unreadable, empty, cut-short or
// foreign file each has its own error. Tracks are handed out by TrackAt() and
// given back with ReleaseTrack(); those still out when the file is deleted
// are released with it.

#include <memory>
#include <vector>

#include <EntryRef.h>
#include <SupportDefs.h>

class BMediaTrack;
class MovieSource;

class BMediaFile {
public:
	explicit BMediaFile(const entry_ref* ref);
	virtual ~BMediaFile();

	BMediaFile(const BMediaFile&) = delete;
	BMediaFile& operator=(const BMediaFile&) = delete;

	status_t InitCheck() const { return fInitStatus; }

	int32 CountTracks() const;
	// A new track object for the stream at index, or null (bad index, no
	// memory, file not open).
	BMediaTrack* TrackAt(int32 index);
	status_t ReleaseTrack(BMediaTrack* track);
	status_t ReleaseAllTracks();

private:
	std::unique_ptr<MovieSource> fSource;
	std::vector<BMediaTrack*> fTracks;
	status_t fInitStatus;
};
