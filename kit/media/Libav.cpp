#include "Libav.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "DecoderErrors.h"
#include "MediaLog.h"

status_t status_for_averror(int error, status_t fallback)
{
	if (error >= 0)
		return B_OK;
	switch (error) {
		case AVERROR_EOF:
			return B_LAST_BUFFER_ERROR;
		case AVERROR_INVALIDDATA:
		case AVERROR_BUG:
		case AVERROR_BUG2:
		case AVERROR_UNKNOWN:
		case AVERROR_EXTERNAL:
			return fallback;
		case AVERROR_DECODER_NOT_FOUND:
		case AVERROR_DEMUXER_NOT_FOUND:
		case AVERROR_PROTOCOL_NOT_FOUND:
			return B_MEDIA_NO_HANDLER;
		case AVERROR_STREAM_NOT_FOUND:
			return B_STREAM_NOT_FOUND;
		case AVERROR_PATCHWELCOME:
			return B_NOT_SUPPORTED;
		default:
			break;
	}
	// The remaining AVERROR codes are negated errno values, as ours are.
	if (error > -4096)
		return error;
	// FFmpeg's own codes lie far below -4096, so an unlisted one ends here, while AVERROR(EINVAL),
	// -22 on Linux, has already been returned unchanged.
	return fallback;
}

namespace {

std::atomic<int> sShownLevel{AV_LOG_QUIET};
std::mutex sLineLock;
int sPrintPrefix = 1;   // whether the next line starts anew, as the library tracks it

int av_level_for(media_log::Level level)
{
	switch (level) {
		case media_log::Level::kNone:
			return AV_LOG_QUIET;
		case media_log::Level::kErrors:
			return AV_LOG_ERROR;
		case media_log::Level::kWarnings:
			return AV_LOG_WARNING;
		case media_log::Level::kInfo:
			return AV_LOG_INFO;
		case media_log::Level::kVerbose:
			return AV_LOG_VERBOSE;
		case media_log::Level::kDebug:
			return AV_LOG_DEBUG;
	}
	return AV_LOG_QUIET;
}

// Called on whichever thread the library logs from, decoder threads too.
void route_line(void* object, int level, const char* format, va_list arguments)
{
	// A decoder's errors are counted for its pump, shown or not.
	DecoderErrors::Note(object, level);
	if (level > sShownLevel.load(std::memory_order_relaxed))
		return;
	char line[1024];
	std::lock_guard<std::mutex> guard(sLineLock);
	if (av_log_format_line2(object, level, format, arguments, line, sizeof line,
			&sPrintPrefix) < 0)
		return;
	fputs(line, stderr);
}

// Raises what is shown to level, never lowers it.
void show_at_least(int level)
{
	int shown = sShownLevel.load();
	while (level > shown && !sShownLevel.compare_exchange_weak(shown, level)) {
	}
	// The libraries skip the work of lines nobody reads.
	av_log_set_level(sShownLevel.load());
}

void route_once()
{
	static std::once_flag once;
	std::call_once(once, [] {
		av_log_set_callback(route_line);
		show_at_least(av_level_for(media_log::Asked(getenv("CADRELLE_MEDIA_LOG"))));
	});
}

} // namespace

void route_libav_logging()
{
	route_once();
}

namespace media_log {

void Show(Level level)
{
	route_once();
	show_at_least(av_level_for(level));
}

Level Asked(const char* value)
{
	if (!value || !*value || strcmp(value, "0") == 0)
		return Level::kNone;
	const struct {
		const char* name;
		Level level;
	} names[] = {{"error", Level::kErrors}, {"warning", Level::kWarnings},
		{"info", Level::kInfo}, {"verbose", Level::kVerbose}, {"debug", Level::kDebug}};
	for (const auto& name : names) {
		if (strcmp(value, name.name) == 0)
			return name.level;
	}
	return Level::kWarnings;
}

} // namespace media_log
