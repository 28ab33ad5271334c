#pragma once
// BMediaFile as the scripted media layer plays it (see ScriptedMedia.h).

#include <cstddef>
#include <new>

#include <EntryRef.h>
#include <SupportDefs.h>

class BMediaTrack;

class BMediaFile {
public:
	explicit BMediaFile(const entry_ref* ref);
	~BMediaFile();

	// Lets a test make the decomposer's new (std::nothrow) give NULL.
	static void* operator new(size_t size, const std::nothrow_t&) noexcept;
	static void operator delete(void* object) noexcept;

	status_t InitCheck() const;
	int32 CountTracks() const;
	BMediaTrack* TrackAt(int32 index);
	status_t ReleaseTrack(BMediaTrack* track);
};
