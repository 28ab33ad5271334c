#pragma once
// The application object: registers the signature, makes the tooltip window,
// hands the tooltip requests on to it and, once its loop runs, opens the main
// window.

#include <Application.h>

class BMessage;
class TToolTip;

class CadrelleApplication : public BApplication {
public:
	CadrelleApplication();

	void MessageReceived(BMessage* message) override;
	void ReadyToRun() override;

private:
	// The tooltip window, there for the application's whole life; the
	// application's quit closes it with its other windows.
	TToolTip* fToolTip;
};
