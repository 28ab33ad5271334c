#pragma once
// The side of a window that the display server talks to. The server calls
// it on its own thread and never while the window is being destroyed, so an
// implementation only queues what it is told and returns.

#include "ServerEvent.h"

class ServerWindowClient {
public:
	virtual ~ServerWindowClient() = default;

	virtual void HandleServerEvent(const ServerEvent& event) = 0;
};
