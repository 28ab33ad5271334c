#include "ImageFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <MovieDecomposer.h>

#include "FileDigest.h"
#include "Manifest.h"
#include "RunPlan.h"
#include "RunReport.h"

namespace {

// Makes a folder and the folders above it that are missing, as mkdir -p:
// B_OK when it is there as a folder.
status_t make_folders(const std::string& path)
{
	for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
		std::string part = path.substr(0, at);
		if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
			return -errno;
		if (at == std::string::npos)
			break;
	}
	struct stat folder;
	if (stat(path.c_str(), &folder) != 0)
		return -errno;
	return S_ISDIR(folder.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

} // namespace

ImageFiles::ImageFiles(const Run& run, const RunPlan& plan, bool skipExisting)
	: FrameSink(run), fPlan(plan), fSkipExisting(skipExisting)
{
}

ImageFiles::~ImageFiles() = default;

int ImageFiles::Start()
{
	const std::string& folder = fPlan.names.Folder();
	status_t status = make_folders(folder);
	if (status != B_OK)
		return fRun.report->Failed(folder, std::string("cannot be made as a folder: ")
			+ strerror(status));
	FrameExport::Options options;
	options.threads = fPlan.threads;
	options.keyFramesOnly = fRun.checkKey;
	MovieDecomposer* decomposer = fRun.decomposer;
	options.whyUndecoded = [decomposer] {
		return std::string(decomposer->TakeDiagnostic().String());
	};
	if (fRun.manifest)
		options.digest = sha256_of;
	fExport.reset(new FrameExport(decomposer, fPlan.format.translator, fPlan.format.type, options,
		[this](const FrameExport::Outcome& outcome) { return Committed(outcome); }));
	return 0;
}

int ImageFiles::Write(int64 frame)
{
	std::string path = fPlan.names.PathOf(frame);
	// A resumed run: what an earlier one wrote is whole, since every image
	// gets its name only once complete.
	struct stat existing;
	if (fSkipExisting && lstat(path.c_str(), &existing) == 0) {
		Took();
		Counted();
		return 0;
	}
	if (!fExport->Add(frame, path))
		return fTold;
	return 0;
}

status_t ImageFiles::Finish()
{
	return fExport->Finish();
}

bool ImageFiles::Committed(const FrameExport::Outcome& outcome)
{
	switch (outcome.failed) {
		case FrameExport::kNoStep:
			break;
		case FrameExport::kNotKey:
			// Marked key by the container, not by the decoder: not taken.
			Counted();
			return true;
		case FrameExport::kDecode:
			fTold = fRun.report->Undecodable(outcome.frame, outcome.reason);
			return false;
		case FrameExport::kOpen:
		case FrameExport::kTranslate:
		case FrameExport::kWrite:
			fTold = fRun.report->NotWritten(outcome.path, outcome.status);
			return false;
	}
	Took();
	if (fRun.manifest) {
		// A record without its digest would be a manifest that cannot vouch
		// for the file.
		if (outcome.digest.empty()) {
			fTold = fRun.report->NotWritten(fRun.manifestPath, B_NO_MEMORY);
			return false;
		}
		ManifestRecord record;
		record.facts = outcome.facts;
		if (!outcome.hasFacts)
			record.facts.frame = outcome.frame;
		record.file = fPlan.names.NameOf(outcome.path);
		record.sha256 = outcome.digest;
		record.bytes = outcome.bytes;
		fRun.manifest->Add(record);
	}
	Counted();
	return true;
}
