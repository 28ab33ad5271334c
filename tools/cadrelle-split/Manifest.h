#pragma once
// The record of what a run of cadrelle-split wrote: one record per frame
// written, as JSON (a name ending in .json, headed by the movie's facts) or
// else CSV with a header line. It is kept in memory and written, under a
// temporary name first and synced to the disk, once the run has written its
// last frame: a run that fails or is stopped, or a power cut, leaves no
// manifest that looks complete.

#include <cstdio>
#include <string>
#include <vector>

#include <FrameFacts.h>
#include <SupportDefs.h>

struct MovieFacts;

struct ManifestRecord {
	frame_facts facts;    // the frame, and what the decoder said of it
	std::string file;     // the image's name in its folder; empty with --raw
	int64 offset = 0;     // with --raw, where the frame starts in the output
	int64 bytes = 0;      // the file's (or the raw frame's) size
	std::string sha256;   // of those bytes
};

class Manifest {
public:
	// output: the run's standard output, where a manifest named
	// /dev/stdout goes.
	// deinterlace: each record also says whether its frame was deinterlaced.
	Manifest(const std::string& path, bool raw, bool deinterlace, FILE* output);

	// Whether the manifest can be written where it goes, before anything
	// else is written: B_OK, or the reason.
	status_t CheckWritable() const;

	void Add(const ManifestRecord& record) { fRecords.push_back(record); }
	status_t Write(const MovieFacts& movie) const;

	static bool IsJsonName(const std::string& path);

private:
	// Where the manifest goes: to the run's standard output; through a link,
	// device, pipe or terminal named for it, in place, since a file renamed
	// over it would replace the entry itself (as root, the system's
	// /dev/stdout); else staged beside its name and renamed when complete.
	enum class Target { StandardOutput, InPlace, Staged };
	Target Where() const;

	std::string Json(const MovieFacts& movie) const;
	std::string Csv(const MovieFacts& movie) const;

	std::string fPath;
	bool fRaw;
	bool fDeinterlace;
	FILE* fOutput;
	std::vector<ManifestRecord> fRecords;
};
