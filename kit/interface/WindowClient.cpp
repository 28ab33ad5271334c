#include "WindowClient.h"

#include "Window.h"

void WindowClient::HandleServerEvent(const ServerEvent& event)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fEvents.push_back(event);
	}
	// One message for each event keeps them in order with everything else
	// the window is sent.
	if (fWindow->PostMessage(kServerEventMessage) != B_OK) {
		std::lock_guard<std::mutex> guard(fLock);
		fEvents.pop_back();
	}
}

bool WindowClient::Take(ServerEvent* event)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fEvents.empty())
		return false;
	*event = std::move(fEvents.front());
	fEvents.pop_front();
	return true;
}
