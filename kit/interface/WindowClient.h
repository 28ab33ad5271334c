#pragma once
// The side of a window that the display server talks to. On the server's
// thread it only queues the server's event and posts the window one message
// for it; the window takes the events back, in order, on its own thread and
// makes the public messages from them there.

#include <deque>
#include <mutex>

#include "ServerWindowClient.h"

class BWindow;

// What the window's queue carries for each queued server event.
constexpr uint32 kServerEventMessage = four_char_code("_SEV");

class WindowClient : public ServerWindowClient {
public:
	explicit WindowClient(BWindow* window) : fWindow(window) {}

	void HandleServerEvent(const ServerEvent& event) override;
	// The oldest queued event; false when none is left.
	bool Take(ServerEvent* event);

private:
	BWindow* fWindow;
	std::mutex fLock;
	std::deque<ServerEvent> fEvents;
};
