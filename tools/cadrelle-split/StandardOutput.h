#pragma once
// The run's standard output, which carries what was asked for (the frames
// themselves with --raw, the facts with --info), closed once and only here:
// by Close, whose error the run tells, or as the run ends without reaching
// it, having told why already.

#include <cerrno>
#include <cstdio>

class StandardOutput {
public:
	StandardOutput() = default;
	~StandardOutput() { Close(); }

	StandardOutput(const StandardOutput&) = delete;
	StandardOutput& operator=(const StandardOutput&) = delete;

	FILE* Stream() const { return fStream; }

	// 0, or the errno of a close that failed: what was still buffered did
	// not get out. 0 once closed.
	int Close()
	{
		if (!fStream)
			return 0;
		FILE* stream = fStream;
		fStream = nullptr;
		return fclose(stream) == 0 ? 0 : errno;
	}

private:
	FILE* fStream = stdout;
};
