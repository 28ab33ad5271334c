#include "FrameExport.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <OS.h>
#include <TranslatorRoster.h>

#include "EncoderPool.h"
#include "MovieDecomposer.h"
#include "StagedFile.h"

namespace {

constexpr size_t kMostMemory = size_t(512) << 20;

// What the pictures in flight may take: a quarter of the memory installed,
// at most kMostMemory.
size_t memory_budget()
{
	system_info info;
	if (get_system_info(&info) != B_OK || info.max_pages == 0)
		return kMostMemory;
	return size_t(std::min<uint64>(kMostMemory, info.max_pages * B_PAGE_SIZE / 4));
}

} // namespace

struct FrameExport::Job {
	Outcome outcome;
	std::unique_ptr<StagedFile> staged;
	BBitmap* bitmap = nullptr;
	bool done = false;        // under Shared::lock
	bool cancelled = false;   // under Shared::lock
};

struct FrameExport::Shared {
	std::mutex lock;
	std::condition_variable done;
};

FrameExport::FrameExport(MovieDecomposer* decomposer, translator_id translator, uint32 type,
	const Options& options, Committed committed)
	:
	fDecomposer(decomposer),
	fTranslator(translator),
	fType(type),
	fOptions(options),
	fCommitted(std::move(committed)),
	fBudget(memory_budget()),
	fPool(new EncoderPool(options.threads)),
	fShared(new Shared)
{
	fMostInFlight = std::min(2 * size_t(fPool->CountThreads()), size_t(StagedFile::kCapacity));
	// Every frame takes and gives back buffers of a picture's size, on
	// several threads. Left to its defaults, the allocator maps each anew
	// and returns it to the system when freed, and the system clears every
	// page again: a third of the time an uncompressed format takes. Kept in
	// the heap for the run, they are given back at its end.
	if (mallopt(M_MMAP_THRESHOLD, int(kMostMemory)) != 1
		|| mallopt(M_TRIM_THRESHOLD, int(2 * kMostMemory)) != 1) {
		// Only slower: the allocator keeps its own ways.
	}
}

FrameExport::~FrameExport()
{
	if (!fEnded)
		Stop();
	// The threads end before what they share with this thread goes.
	fPool.reset();
}

bool FrameExport::Add(int64 frame, const std::string& path)
{
	while (!fEnded && fJobs.size() >= fMostInFlight)
		CommitOldest();
	if (fEnded)
		return false;

	std::unique_ptr<Job> job(new Job);
	job->outcome.frame = frame;
	job->outcome.path = path;
	job->staged.reset(new StagedFile(path));
	if (job->staged->InitCheck() != B_OK) {
		job->outcome.failed = kOpen;
		job->outcome.status = job->staged->InitCheck();
		job->staged.reset();
		job->done = true;
	} else {
		BBitmap* bitmap = fDecomposer->GetBitmap(frame);
		Outcome& outcome = job->outcome;
		outcome.hasFacts = fDecomposer->GetFrameFacts(&outcome.facts) == B_OK
			&& outcome.facts.frame == frame;
		if (!outcome.hasFacts)
			outcome.facts = frame_facts();
		if (!bitmap || !bitmap->IsValid()) {
			delete bitmap;
			outcome.failed = kDecode;
			outcome.status = B_ERROR;
			if (fOptions.whyUndecoded)
				outcome.reason = fOptions.whyUndecoded();
			job->done = true;
		} else if (fOptions.keyFramesOnly && !(outcome.hasFacts && outcome.facts.key)) {
			delete bitmap;
			outcome.failed = kNotKey;
			job->done = true;
		} else {
			job->bitmap = bitmap;
			// The bitmap, and an encoded file that may be as large. A stream
			// whose pictures grow on the way holds fewer of them.
			size_t cost = 2 * size_t(bitmap->BitsLength());
			if (cost > fPictureCost) {
				fPictureCost = cost;
				size_t fit = std::max<size_t>(1, fBudget / fPictureCost);
				fMostInFlight = std::min(fit, fMostInFlight);
			}
		}
	}
	Job* handed = job.get();
	fJobs.push_back(std::move(job));
	if (handed->bitmap)
		fPool->Run([this, handed] { Encode(handed); });
	CommitReady();
	return !fEnded;
}

void FrameExport::Encode(Job* job)
{
	bool cancelled;
	{
		std::lock_guard<std::mutex> lock(fShared->lock);
		cancelled = job->cancelled;
	}
	Outcome& outcome = job->outcome;
	if (cancelled) {
		delete job->bitmap;
		job->bitmap = nullptr;
	} else {
		BMallocIO file;
		status_t status;
		{
			// The stream owns the bitmap until it is taken back; one it
			// could not give back, it deletes itself.
			BBitmapStream stream(job->bitmap);
			job->bitmap = nullptr;
			status = BTranslatorRoster::Default()->Translate(fTranslator, &stream, nullptr,
				&file, fType);
			BBitmap* bitmap = nullptr;
			stream.DetachBitmap(&bitmap);
			delete bitmap;
		}
		if (status != B_OK) {
			outcome.failed = kTranslate;
			outcome.status = status;
		} else {
			if (fOptions.digest)
				outcome.digest = fOptions.digest(file.Buffer(), file.BufferLength());
			status = job->staged->Write(file.Buffer(), file.BufferLength());
			if (status != B_OK) {
				outcome.failed = kWrite;
				outcome.status = status;
			} else {
				outcome.bytes = int64(file.BufferLength());
			}
		}
	}
	// Told under the lock: once the job is seen done, the run may end and
	// take the condition with it.
	std::lock_guard<std::mutex> lock(fShared->lock);
	job->done = true;
	fShared->done.notify_all();
}

void FrameExport::CommitReady()
{
	while (!fEnded && !fJobs.empty()) {
		{
			std::lock_guard<std::mutex> lock(fShared->lock);
			if (!fJobs.front()->done)
				return;
		}
		CommitOldest();
	}
}

void FrameExport::CommitOldest()
{
	Job& job = *fJobs.front();
	{
		std::unique_lock<std::mutex> lock(fShared->lock);
		fShared->done.wait(lock, [&job] { return job.done; });
	}
	Outcome& outcome = job.outcome;
	if (job.staged) {
		bool commit = outcome.failed == kNoStep
			|| (fOptions.emptyOnFailure && outcome.failed != kNotKey);
		if (commit) {
			status_t status = job.staged->Commit();
			if (status == B_OK) {
				std::string folder = StagedFile::FolderOf(outcome.path);
				if (std::find(fFolders.begin(), fFolders.end(), folder) == fFolders.end())
					fFolders.push_back(folder);
			} else if (outcome.failed == kNoStep) {
				outcome.failed = kWrite;
				outcome.status = status;
				outcome.bytes = 0;
			}
		}
	}
	Outcome told = std::move(outcome);
	fJobs.pop_front();
	if (!fCommitted(told))
		Stop();
}

void FrameExport::Stop()
{
	fEnded = true;
	{
		std::unique_lock<std::mutex> lock(fShared->lock);
		for (std::unique_ptr<Job>& job : fJobs)
			job->cancelled = true;
		fShared->done.wait(lock, [this] {
			return std::all_of(fJobs.begin(), fJobs.end(),
				[](const std::unique_ptr<Job>& job) { return job->done; });
		});
	}
	// Their staged files go with them.
	fJobs.clear();
	SyncFolders();
	malloc_trim(0);
}

status_t FrameExport::SyncFolders()
{
	status_t result = B_OK;
	for (const std::string& folder : fFolders) {
		status_t status = StagedFile::SyncFolder(folder);
		if (result == B_OK)
			result = status;
	}
	fFolders.clear();
	return result;
}

status_t FrameExport::Finish()
{
	while (!fEnded && !fJobs.empty())
		CommitOldest();
	if (fEnded)
		return B_INTERRUPTED;
	fEnded = true;
	malloc_trim(0);
	return SyncFolders();
}
