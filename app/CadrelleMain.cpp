#include "CadrelleMain.h"

#include <cstdio>

#include <Font.h>
#include <Screen.h>

#include "CadrelleApplication.h"

int cadrelle_main(int, char**)
{
	// Without a display there is nowhere to show the window: say so in one
	// line, with the way out, instead of failing later.
	BScreen screen;
	if (!screen.IsValid()) {
		fprintf(stderr, "cadrelle: %s; to run it without a screen, use a virtual one: "
			"xvfb-run -a scripts/run.sh\n", screen.InitMessage());
		return 1;
	}
	const char* fontProblem = nullptr;
	if (check_system_fonts(&fontProblem) != B_OK) {
		fprintf(stderr, "cadrelle: %s\n", fontProblem);
		return 1;
	}

	CadrelleApplication app;
	app.Run();
	return 0;
}
