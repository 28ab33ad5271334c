#pragma once
// What a window tells the display server it wants to hear: the server's
// events, turned into the messages a window handles, posted to its queue.

#include "ServerWindowClient.h"

class BWindow;

class WindowClient : public ServerWindowClient {
public:
	explicit WindowClient(BWindow* window) : fWindow(window) {}

	void HandleServerEvent(const ServerEvent& event) override;

private:
	BWindow* fWindow;
};
