// The application as the program runs it, on a real display, with the
// path line's requests posted on command: each line read from descriptor 3
// is "go X Y" (a request whose "start" is the screen point X, Y and whose
// rectangle reaches 50 to its left, 150 to its right and 10 above and below)
// or "stop". "posted" is written to standard output once the request is on
// its way.

#include <cstdio>
#include <cstring>
#include <thread>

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
	// ends with it.
	std::thread([] {
		FILE* commands = fdopen(3, "r");
		char line[128];
		while (commands != nullptr && fgets(line, sizeof line, commands) != nullptr) {
			float x = 0;
			float y = 0;
			if (sscanf(line, "go %f %f", &x, &y) == 2) {
				BMessage request(TOOL_TIP_START);
				request.AddPoint("start", BPoint(x, y));
				request.AddRect("bounds", BRect(x - 50, y - 10, x + 150, y + 10));
				request.AddString("string",
					"/home/ada/Movies/Holidays 2026/Brittany/the long walk along the coast.mkv");
				be_app->PostMessage(&request);
			} else if (strncmp(line, "stop", 4) == 0) {
				be_app->PostMessage(TOOL_TIP_STOP);
			} else {
				continue;
			}
			printf("posted\n");
			fflush(stdout);
		}
	}).detach();
	app.Run();
	return 0;
}
