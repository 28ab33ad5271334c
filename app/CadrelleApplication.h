#pragma once
// The application object: registers the signature and, once its loop runs,
// opens the main window.

#include <Application.h>

class BMessage;
class TToolTip;

class CadrelleApplication : public BApplication {
public:
	CadrelleApplication();

	void MessageReceived(BMessage* message) override;
	void ReadyToRun() override;

private:
	// The tooltip window, owned for the application's whole life; null
	// until the tooltip facility creates it.
	TToolTip* fToolTip;
};
