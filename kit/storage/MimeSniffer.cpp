#include "MimeSniffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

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

// A file open for writing only cannot show its first bytes through that
// descriptor; the same file opened afresh for reading can, where its
// permissions allow (through /proc, which names the very file, even if it
// has been renamed or removed since). -1 when it cannot be read.
int open_for_reading(int fd)
{
	int mode = fcntl(fd, F_GETFL);
	if (mode < 0)
		return -1;
	if ((mode & O_ACCMODE) != O_WRONLY)
		return fd;
	std::string self = "/proc/self/fd/" + std::to_string(fd);
	int reader;
	do {
		reader = open(self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	} while (reader < 0 && errno == EINTR);
	if (reader < 0)
		return -1;
	struct stat original, reopened;
	if (fstat(fd, &original) != 0 || fstat(reader, &reopened) != 0
		|| original.st_dev != reopened.st_dev || original.st_ino != reopened.st_ino) {
		close(reader);
		return -1;
	}
	return reader;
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
	int reader = fd >= 0 ? open_for_reading(fd) : -1;
	if (reader < 0)
		return B_NO_MIME_TYPE;

	guchar data[kSniffLength];
	ssize_t length = read_head(reader, data, sizeof(data));
	status_t status = B_NO_MIME_TYPE;
	if (length >= 0) {
		GText byContent(g_content_type_guess(name, data, gsize(length), nullptr));
		if (byContent)
			status = accept(byContent.get(), reader, type);
	}
	if (reader != fd)
		close(reader);
	return status;
}
