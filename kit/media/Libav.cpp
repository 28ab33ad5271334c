#include "Libav.h"

#include <mutex>

#include "DecoderErrors.h"

namespace {

// Every line of the libraries' log passes here: a decoder's errors are
// counted for its pump, and the line goes on as the libraries would have
// sent it.
void log_line(void* context, int level, const char* format, va_list arguments)
{
	DecoderErrors::Note(context, level);
	av_log_default_callback(context, level, format, arguments);
}

} // namespace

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
	return fallback;
}

void quiet_libav_logging()
{
	static std::once_flag once;
	std::call_once(once, [] {
		av_log_set_level(AV_LOG_QUIET);
		av_log_set_callback(log_line);
	});
}
