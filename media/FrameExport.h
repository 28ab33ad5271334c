#pragma once
// Writing frames of a movie as image files, as the window's export and
// cadrelle-split both do it. Frames are decoded on the calling thread in the
// order they are added, encoded by a pool of threads several at once, and
// committed strictly in the order they were added: each file is written
// under a temporary name in its folder, put on the disk, and only then
// renamed to its own name. What the caller hears of each frame (done, or
// the step that failed) comes on the calling thread, in that order, before
// any later frame's file gets its name; so a caller that stops at a failure
// leaves no file of a later frame, and no cut-short file under any name.
//
// The pictures in flight (decoded and not yet committed) are bounded by
// memory: at most a quarter of the memory installed, and never more than
// 512 MiB, counted as twice the decoded picture (the bitmap and its encoded
// file); at most two for each encoding thread, and at least one, however
// large the picture.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <FrameFacts.h>
#include <SupportDefs.h>
#include <TranslationDefs.h>

class EncoderPool;
class MovieDecomposer;

class FrameExport {
public:
	enum Step {
		kNoStep,
		kOpen,       // the file could not be created; nothing was decoded
		kDecode,     // the frame did not decode (no bitmap, or an invalid one)
		kTranslate,  // the translator did not write the image
		kWrite,      // the image did not reach the disk or its name
		kNotKey,     // with keyFramesOnly: the decoder did not flag it key; not written
	};

	struct Outcome {
		int64 frame = 0;
		std::string path;          // the file's own name, as added
		Step failed = kNoStep;
		status_t status = B_OK;    // the failed step's error
		bool hasFacts = false;     // facts are the decoder's word on this frame
		frame_facts facts;
		int64 bytes = 0;           // the file's size, when written
		std::string digest;        // what options.digest made of its bytes
		std::string reason;        // what options.whyUndecoded said of a frame not decoded
	};

	struct Options {
		int threads = 0;               // encoding threads; 0: one per core
		// A frame that fails once its file was created leaves that file
		// empty under its name, as a file opened, emptied and then not
		// written would be; otherwise it leaves nothing.
		bool emptyOnFailure = false;
		bool keyFramesOnly = false;
		// Run on an encoding thread over each file's bytes as they are
		// written, for a digest of them; any thread, several at once.
		std::function<std::string(const void* bytes, size_t size)> digest;
		// Asked on the calling thread right after a frame did not decode,
		// while the decoder's word on it is the last.
		std::function<std::string()> whyUndecoded;
	};

	// Told of each frame in order; false ends the run there: nothing
	// added after that frame is committed.
	typedef std::function<bool(const Outcome&)> Committed;

	// The decomposer is borrowed, and used on the calling thread only.
	FrameExport(MovieDecomposer* decomposer, translator_id translator, uint32 type,
		const Options& options, Committed committed);
	// Ends a run that was not finished as a stopped one.
	~FrameExport();

	FrameExport(const FrameExport&) = delete;
	FrameExport& operator=(const FrameExport&) = delete;

	// Decodes the frame and hands it over to be encoded into path; may tell
	// of earlier frames meanwhile. False once the run has ended.
	bool Add(int64 frame, const std::string& path);
	// Commits every frame still in flight and puts their names on the
	// disk: B_OK, B_INTERRUPTED when the run had been ended, or the error
	// that kept the names from the disk.
	status_t Finish();

private:
	struct Job;

	// Waits for the oldest frame in flight, commits it and tells of it.
	void CommitOldest();
	void CommitReady();
	void Encode(Job* job);
	void Stop();
	status_t SyncFolders();

	MovieDecomposer* fDecomposer;
	translator_id fTranslator;
	uint32 fType;
	Options fOptions;
	Committed fCommitted;
	size_t fPictureCost = 0;
	size_t fBudget = 0;
	size_t fMostInFlight = 1;
	bool fEnded = false;
	std::deque<std::unique_ptr<Job>> fJobs;
	std::deque<std::string> fFolders;
	std::unique_ptr<EncoderPool> fPool;
	struct Shared;
	std::unique_ptr<Shared> fShared;
};
