#include "SupportDefs.h"

#include <cstdio>
#include <cstring>

namespace {

struct ErrorText {
	status_t code;
	const char* text;
};

// Keep each text short: the media diagnostics print it after " -- ".
constexpr ErrorText kErrorTexts[] = {
	{B_ERROR, "General error"},
	{B_BAD_INDEX, "Index out of range"},
	{B_BAD_TYPE, "Bad type"},
	{B_MISMATCHED_VALUES, "Mismatched values"},
	{B_NAME_NOT_FOUND, "Name not found"},
	{B_NAME_IN_USE, "Name in use"},
	{B_NO_INIT, "Not initialized"},
	{B_NOT_ALLOWED, "Operation not allowed"},
	{B_BAD_DATA, "Bad data"},
	{B_DONT_DO_THAT, "Invalid request"},
	{B_NO_MORE_THREADS, "No more threads"},
	{B_BAD_PORT_ID, "Target looper is gone"},
	{B_BAD_REPLY, "Bad reply"},
	{B_BAD_HANDLER, "Bad handler"},
	{B_MESSAGE_TO_SELF, "Message to self"},
	{B_ALREADY_RUNNING, "Already running"},
	{B_NO_DISPLAY, "No display"},
	{B_NO_FONT, "No usable font"},
	{B_STREAM_NOT_FOUND, "Stream not found"},
	{B_LAST_BUFFER_ERROR, "End of stream"},
	{B_MEDIA_BAD_FORMAT, "Bad media format"},
	{B_MEDIA_NO_HANDLER, "No decoder for this media"},
	{B_MEDIA_CANNOT_SEEK, "Cannot seek"},
	{B_MEDIA_TRUNCATED, "Movie file is cut short"},
	{B_MEDIA_DECODE_FAILED, "Frame could not be decoded"},
	{B_MEDIA_NOT_A_MOVIE, "Not a movie file"},
	{B_MEDIA_EMPTY_FILE, "Movie file is empty"},
	{B_MEDIA_FRAME_OUT_OF_RANGE, "No such frame"},
	{B_MEDIA_BAD_CLIP_FORMAT, "Unsupported decoded format"},
	{B_MEDIA_NO_FRAMES, "Movie has no frames"},
	{B_MEDIA_DECODER_FAILED, "Decoder cannot read this stream's setup"},
	{B_MEDIA_PICTURE_TOO_LARGE, "Picture too large (more than 16384 x 8192 pixels)"},
	{B_NO_TRANSLATOR, "No translator for this data"},
	{B_ILLEGAL_DATA, "Illegal data"},
	{B_FILE_ERROR, "File error"},
	{B_NO_MIME_TYPE, "No file type"},
};

} // namespace

// Every program that links the kit asks the linker for this symbol, so this
// object file is always linked in and its strerror() is the one the program
// uses, before the C library's (and a sanitizer's interceptor).
extern "C" {
int cadrelle_strerror_anchor = 0;
}

// Replaces the C library's strerror() for the whole program, as the platform's
// C library did: the kit's codes, negated errno values and plain errno values
// all get their text. Callers of the C function see no difference for errno
// values. The result for an unknown code lives in a per-thread buffer.
extern "C" char* strerror(int code) noexcept
{
	if (code == B_OK)
		return const_cast<char*>("No error");
	for (const ErrorText& entry : kErrorTexts) {
		if (entry.code == code)
			return const_cast<char*>(entry.text);
	}
	thread_local char buffer[64];
	if (code < 0 && code > B_GENERAL_ERROR_BASE + 0x10000)
		code = -code;
	if (code > 0)
		return strerror_r(code, buffer, sizeof(buffer));
	snprintf(buffer, sizeof(buffer), "Unknown error %d", code);
	return buffer;
}
