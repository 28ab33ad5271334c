#include "ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include <OS.h>

namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr bigtime_t kRedrawInterval = 200000;

// The carriage return and "erase to the end of the line" that every
// terminal since the VT100 knows.
constexpr char kErase[] = "\r\033[K";

// The descriptor of the line now on the terminal, -1 when none is: what a
// signal handler needs to take it off.
std::atomic<int> sDrawnOn{-1};

void write_all(int fd, const char* text, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, text, size);
		if (written <= 0)
			return;
		text += written;
		size -= size_t(written);
	}
}

std::string clock_text(double seconds)
{
	long long total = (long long)(seconds + 0.5);
	char text[32];
	if (total >= 3600)
		snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
			total % 60);
	else
		snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
	return text;
}

} // namespace

ProgressLine::ProgressLine(int fd, bool shown, int64 total)
	:
	fFd(fd),
	fShown(shown && total > 0),
	fTotal(total),
	fStart(system_time())
{
}

ProgressLine::~ProgressLine()
{
	Erase();
}

void ProgressLine::Done(int64 count)
{
	if (!fShown || count >= fTotal)
		return;
	bigtime_t now = system_time();
	if (fLastDrawn >= 0 && now - fLastDrawn < kRedrawInterval)
		return;
	fLastDrawn = now;

	double seconds = double(now - fStart) / 1e6;
	double rate = seconds > 0 ? double(count) / seconds : 0;
	char line[160];
	if (rate > 0)
		snprintf(line, sizeof line, "cadrelle-split: %lld of %lld frames, %.1f fps, %s left",
			(long long)count, (long long)fTotal, rate,
			clock_text(double(fTotal - count) / rate).c_str());
	else
		snprintf(line, sizeof line, "cadrelle-split: %lld of %lld frames", (long long)count,
			(long long)fTotal);
	// A line wider than the terminal would wrap, and the carriage return
	// would then redraw only its last part.
	std::string text = line;
	struct winsize size = {};
	if (ioctl(fFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col)
		text.resize(size.ws_col - 1);
	text = kErase + text;
	// Known before it is drawn: a signal while it is being written still
	// takes it off.
	sDrawnOn = fFd;
	write_all(fFd, text.data(), text.size());
}

void ProgressLine::Erase()
{
	// Forgotten only once it is off: a signal in between erases it again,
	// which does no harm.
	if (sDrawnOn.load() < 0)
		return;
	write_all(fFd, kErase, sizeof kErase - 1);
	sDrawnOn = -1;
}

void ProgressLine::EraseFromSignal()
{
	int fd = sDrawnOn.exchange(-1);
	if (fd >= 0)
		write_all(fd, kErase, sizeof kErase - 1);
}
