#pragma once
// One opened container: the demuxer over a file, with the reasons a file
// cannot be opened told apart (missing, unreadable, empty, cut short, damaged,
// not media at all). BMediaFile keeps one to describe the streams; each track
// that decodes opens its own, so that tracks never move each other's position.

#include <memory>

#include <MediaDefs.h>
#include <String.h>
#include <SupportDefs.h>

struct AVFormatContext;

// How to turn a decoded picture so that it comes out upright: exchange rows
// and columns first, then mirror columns and rows.
struct PictureOrientation {
	bool transpose = false;
	bool flipColumns = false;
	bool flipRows = false;

	bool IsIdentity() const { return !transpose && !flipColumns && !flipRows; }
};

struct StreamDescription {
	media_format format = {};
	PictureOrientation orientation;
};

class MovieSource {
public:
	static status_t Open(const char* path, std::unique_ptr<MovieSource>* source);
	~MovieSource();

	MovieSource(const MovieSource&) = delete;
	MovieSource& operator=(const MovieSource&) = delete;

	AVFormatContext* Context() const { return fContext; }
	const char* Path() const { return fPath.String(); }
	int32 CountStreams() const;
	status_t Describe(int32 stream, StreamDescription* description) const;
	// Frees the packets the demuxer read ahead to learn the streams, for a
	// source that only describes them (one picture of a 4096 x 4096 movie in
	// HuffYUV is 9.5 MB).
	void DropReadAhead();

private:
	MovieSource() = default;

	AVFormatContext* fContext = nullptr;
	BString fPath;
};
