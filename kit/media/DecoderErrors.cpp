#include "DecoderErrors.h"

#include <mutex>

#include "Libav.h"

namespace {

// Every DecoderErrors alive: a line names its decoder only by the opaque
// field of the context it came from, which is trusted only when it is one
// of these. Error lines are few; the lock costs nothing on the way of a
// picture.
std::mutex sWatchingLock;
DecoderErrors* sWatching = nullptr;

} // namespace

DecoderErrors::DecoderErrors()
{
	std::lock_guard<std::mutex> lock(sWatchingLock);
	fNext = sWatching;
	sWatching = this;
}

DecoderErrors::~DecoderErrors()
{
	std::lock_guard<std::mutex> lock(sWatchingLock);
	for (DecoderErrors** link = &sWatching; *link; link = &(*link)->fNext) {
		if (*link == this) {
			*link = fNext;
			break;
		}
	}
}

void DecoderErrors::Watch(AVCodecContext* codec)
{
	// Frame threads copy the context whole, this field with it.
	codec->opaque = this;
}

void DecoderErrors::Note(const void* context, int level)
{
	if (level > AV_LOG_ERROR || context == nullptr)
		return;
	// Only a codec context's class says that the object is one.
	const AVClass* type = *static_cast<const AVClass* const*>(context);
	if (type != avcodec_get_class())
		return;
	const void* owner = static_cast<const AVCodecContext*>(context)->opaque;
	std::lock_guard<std::mutex> lock(sWatchingLock);
	for (DecoderErrors* watching = sWatching; watching; watching = watching->fNext) {
		if (watching == owner) {
			watching->fCount.fetch_add(1, std::memory_order_relaxed);
			return;
		}
	}
}
