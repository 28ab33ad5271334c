#pragma once
// Writing one frame of a movie into an image file, as the window's export
// and cadrelle-split both do it: open the file (created, or emptied when it
// exists), decode the frame, have the translator write it, flush and close,
// and let the bitmap go. One frame's bitmap at a time, decoded once.
//
// A failure after the file was opened leaves it empty: a cut-short image
// under the frame's name would look finished to whoever opens it next.

#include <SupportDefs.h>
#include <TranslationDefs.h>

class MovieDecomposer;

class FrameFileWriter {
public:
	// The step that failed.
	enum Step {
		kNoStep,
		kOpen,       // the file could not be created or opened; nothing decoded
		kDecode,     // the frame did not decode (no bitmap, or an invalid one)
		kTranslate,  // the translator did not write the image
		kFlush,      // the data did not reach the disk
		kClose,      // closing the file reported an error
	};

	// The decomposer is borrowed; the translator and type name the format.
	FrameFileWriter(MovieDecomposer* decomposer, translator_id translator, uint32 type);

	// B_OK, or the error of the step that failed, which is stored in *failed
	// (kNoStep on success) when failed is not null.
	status_t Write(int64 frame, const char* path, Step* failed = nullptr);

private:
	MovieDecomposer* fDecomposer;
	translator_id fTranslator;
	uint32 fType;
};
