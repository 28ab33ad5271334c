#include "FrameFileWriter.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <StorageDefs.h>
#include <TranslatorRoster.h>

#include "MovieDecomposer.h"

namespace {

const uint32 kWriteMode = B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE;

status_t fail(FrameFileWriter::Step step, status_t status, FrameFileWriter::Step* failed)
{
	if (failed)
		*failed = step;
	return status;
}

// What the translator left behind goes: the file keeps its name, empty.
// The file is opened again by its path, as a close that failed has already
// let go of the first descriptor.
void empty_file(const char* path)
{
	BFile file;
	if (file.SetTo(path, B_WRITE_ONLY | B_ERASE_FILE) == B_OK)
		file.Unset();
}

} // namespace

FrameFileWriter::FrameFileWriter(MovieDecomposer* decomposer, translator_id translator,
	uint32 type)
	: fDecomposer(decomposer),
	  fTranslator(translator),
	  fType(type)
{
}

status_t FrameFileWriter::Write(int64 frame, const char* path, Step* failed)
{
	BFile file;
	status_t status = file.SetTo(path, kWriteMode);
	if (status != B_OK)
		return fail(kOpen, status, failed);

	BBitmap* bitmap = fDecomposer->GetBitmap(frame);
	if (!bitmap || !bitmap->IsValid()) {
		delete bitmap;
		return fail(kDecode, B_ERROR, failed);
	}

	Step step = kNoStep;
	{
		BBitmapStream stream(bitmap);
		status = BTranslatorRoster::Default()->Translate(fTranslator, &stream, nullptr, &file,
			fType);
		if (status != B_OK)
			step = kTranslate;
		else if ((status = file.Sync()) != B_OK)
			step = kFlush;
		// The stream owns the bitmap until it is taken back; one it could
		// not give back, it deletes itself.
		bitmap = nullptr;
		stream.DetachBitmap(&bitmap);
	}
	delete bitmap;

	status_t closed = file.Unset();
	if (step == kNoStep && closed != B_OK) {
		step = kClose;
		status = closed;
	}
	if (step != kNoStep) {
		empty_file(path);
		return fail(step, status, failed);
	}
	return fail(kNoStep, B_OK, failed);
}
