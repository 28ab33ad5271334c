/*
 * Writes each decoded frame's rows to the output stream and, when the run has a manifest, adds a
 * record of where they start and their digest. A frame is recorded only after its write succeeded.
 */
#include "RawFrames.h"

#include <cstring>
#include <string>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "FrameWriter.h"
#include "Manifest.h"
#include "RunReport.h"

RawFrames::RawFrames(const Run& run, FILE* output)
	: FrameSink(run), fOutput(output)
{
}

ManifestRecord RawFrames::RecordFor(int64 frame) const
{
	ManifestRecord record;
	// Facts that are missing or belong to another frame are dropped, leaving just the number.
	if (fRun.decomposer->GetFrameFacts(&record.facts) != B_OK || record.facts.frame != frame) {
		record.facts = frame_facts();
		record.facts.frame = frame;
	}
	return record;
}

int RawFrames::Write(int64 frame)
{
	BBitmap* bitmap = fRun.decomposer->GetBitmap(frame);
	if (!bitmap || !bitmap->IsValid()) {
		delete bitmap;
		return fRun.report->Undecodable(frame, fRun.decomposer);
	}
	// The facts describe the latest decode, so this test has to follow GetBitmap. A skipped frame
	// is counted but does not move the offset.
	if (fRun.checkKey && !RecordFor(frame).facts.key) {
		delete bitmap;
		Counted();
		return 0;
	}
	Took();
	status_t status = write_frame_raw(bitmap, fOutput);
	status_t recorded = B_OK;
	if (status == B_OK && fRun.manifest) {
		ManifestRecord record = RecordFor(frame);
		record.offset = fOffset;
		record.bytes = raw_frame_size(bitmap);
		recorded = sha256_of_raw(bitmap, &record.sha256);
		if (recorded == B_OK)
			fRun.manifest->Add(record);
	}
	// The size is read from the bitmap, so this comes before its deletion.
	fOffset += raw_frame_size(bitmap);
	delete bitmap;
	if (status != B_OK)
		return fRun.report->Failed("standard output", "frame " + std::to_string(frame)
			+ " cannot be written: " + strerror(status));
	// A record without its digest would be a manifest that cannot vouch for
	// the frame: the run ends as when the manifest cannot be written, before
	// it is.
	if (recorded != B_OK)
		return fRun.report->NotWritten(fRun.manifestPath, recorded);
	Counted();
	return 0;
}
