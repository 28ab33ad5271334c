/*
 * Points the standard output descriptor at a temporary file and gives the caller a stream on a
 * duplicate of the real one. Set has to come before the printing it should catch; TakeLast then
 * reads the end of the file and empties it for the next call.
 */
#include "DiagnosticTrap.h"

#include <unistd.h>

namespace {

// A diagnostic is one short line; more than this is not worth quoting.
constexpr off_t kLongest = 4096;

} // namespace

bool DiagnosticTrap::Set(FILE** output)
{
	// Text still buffered belongs to the real output and must leave before the descriptor changes.
	fflush(stdout);
	int real = dup(STDOUT_FILENO);
	*output = real >= 0 ? fdopen(real, "wb") : nullptr;
	if (!*output) {
		if (real >= 0)
			close(real);
		return false;
	}
	FILE* aside = tmpfile();
	if (aside && dup2(fileno(aside), STDOUT_FILENO) >= 0) {
		fTrapped = true;
		// The duplicate on standard output keeps the file open.
		fclose(aside);
		return true;
	}
	if (aside)
		fclose(aside);
	return dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

std::string DiagnosticTrap::TakeLast()
{
	fflush(stdout);
	if (!fTrapped)
		return std::string();
	off_t end = lseek(STDOUT_FILENO, 0, SEEK_CUR);
	std::string text;
	if (end > 0) {
		off_t start = end > kLongest ? end - kLongest : 0;
		text.resize(size_t(end - start));
		ssize_t got = pread(STDOUT_FILENO, text.data(), text.size(), start);
		text.resize(got > 0 ? size_t(got) : 0);
	}
	if (ftruncate(STDOUT_FILENO, 0) == 0)
		lseek(STDOUT_FILENO, 0, SEEK_SET);
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	size_t newline = text.find_last_of('\n');
	return newline == std::string::npos ? text : text.substr(newline + 1);
}
