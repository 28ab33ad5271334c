// The application as the program runs it, on a real display, with the
// path line's requests posted on command: each line read from descriptor 3
// is "go X Y" (a request whose "start" is the screen point X, Y and whose
// rectangle reaches 50 to its left, 150 to its right and 10 above and below)
// or "stop". "posted" is written to standard output once the request is on
// its way.

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include <Message.h>
#include <Screen.h>

#include "CadrelleApplication.h"
#include "MessageCodes.h"

int main()
{
	BScreen screen;
	if (!screen.IsValid()) {
		fprintf(stderr, "tooltip_probe: %s\n", screen.InitMessage());
		return 2;
	}
	CadrelleApplication app;
	// Left blocked in its read when the application ends; the process
	// ends with it. The commands are read with read(2), not through a
	// FILE: a thread blocked inside fgets holds its stream's lock, and
	// exit flushes every stream under its lock (glibc 2.41 and later), so
	// the probe would never end.
	std::thread([] {
		std::string pending;
		char chunk[128];
		ssize_t got;
		while ((got = read(3, chunk, sizeof chunk)) != 0) {
			if (got < 0) {
				if (errno == EINTR)
					continue;
				break;
			}
			pending.append(chunk, size_t(got));
			size_t end;
			while ((end = pending.find('\n')) != std::string::npos) {
				const std::string line = pending.substr(0, end);
				pending.erase(0, end + 1);
				float x = 0;
				float y = 0;
				if (sscanf(line.c_str(), "go %f %f", &x, &y) == 2) {
					BMessage request(TOOL_TIP_START);
					request.AddPoint("start", BPoint(x, y));
					request.AddRect("bounds", BRect(x - 50, y - 10, x + 150, y + 10));
					request.AddString("string",
						"/home/ada/Movies/Holidays 2026/Brittany/the long walk along the coast.mkv");
					be_app->PostMessage(&request);
				} else if (line.compare(0, 4, "stop") == 0) {
					be_app->PostMessage(TOOL_TIP_STOP);
				} else {
					continue;
				}
				printf("posted\n");
				fflush(stdout);
			}
		}
	}).detach();
	app.Run();
	return 0;
}
