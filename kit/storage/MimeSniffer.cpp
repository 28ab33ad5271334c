#include "MimeSniffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <gio/gio.h>

#include "MimeType.h"
#include "StorageDefs.h"

namespace {

struct GFreeDeleter {
	void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// File managers read this much to sniff; with more, a file could be given a
// type that the desktop does not show for it.
constexpr size_t kSniffLength = 4096;

// The stream-type GUID of a video stream in an ASF header, as stored.
constexpr guchar kAsfVideoStream[16] = {0xc0, 0xef, 0x19, 0xbc, 0x4d, 0x5b, 0xcf, 0x11,
	0xa8, 0xfd, 0x00, 0x80, 0x5f, 0x5c, 0x44, 0x2b};

ssize_t read_head(int fd, guchar* data, size_t size)
{
	ssize_t length;
	do {
		length = pread(fd, data, size, 0);
	} while (length < 0 && errno == EINTR);
	return length;
}

// The database names ASF, which holds sound as often as pictures, by a
// neutral type since version 2 and keeps its old name video/x-ms-asf as an
// alias. A file whose header announces a video stream is a movie, and
// the alias says so.
bool asf_holds_video(int fd)
{
	guchar data[kSniffLength];
	ssize_t length = fd >= 0 ? read_head(fd, data, sizeof(data)) : -1;
	return length > 0
		&& memmem(data, size_t(length), kAsfVideoStream, sizeof(kAsfVideoStream)) != nullptr;
}

status_t accept(const gchar* contentType, int fd, std::string* type)
{
	if (g_content_type_equals(contentType, "application/vnd.ms-asf") && asf_holds_video(fd)) {
		*type = "video/x-ms-asf";
		return B_OK;
	}

	GText mime(g_content_type_get_mime_type(contentType));
	if (!mime || strcmp(mime.get(), "application/octet-stream") == 0
		|| !BMimeType::IsValid(mime.get()))
		return B_NO_MIME_TYPE;
	*type = mime.get();
	return B_OK;
}

} // namespace

status_t MimeSniffer::GuessType(int fd, const char* name, std::string* type)
{
	if (!name || !type)
		return B_BAD_VALUE;

	if (fd >= 0) {
		// An empty file is a new text document to a file manager, whatever
		// its name; and files that claim to be empty (in /proc) are not
		// read at all.
		struct stat st;
		if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
			return accept("text/plain", fd, type);
	}

	gboolean uncertain = TRUE;
	GText byName(g_content_type_guess(name, nullptr, 0, &uncertain));
	if (byName && !uncertain)
		return accept(byName.get(), fd, type);
	if (fd < 0)
		return B_NO_MIME_TYPE;

	guchar data[kSniffLength];
	ssize_t length = read_head(fd, data, sizeof(data));
	if (length < 0)
		return B_NO_MIME_TYPE;
	GText byContent(g_content_type_guess(name, data, gsize(length), nullptr));
	return byContent ? accept(byContent.get(), fd, type) : B_NO_MIME_TYPE;
}
