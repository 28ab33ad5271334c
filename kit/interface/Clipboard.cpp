/*
 * Keeps copied text both in the process and with the display server; a paste asks the server first
 * and falls back to the process's copy.
 */
#include "Clipboard.h"

#include <mutex>
#include <string>

#include "DisplayServer.h"

namespace {

struct ClipboardState {
	std::mutex lock;
	std::string text;
	bool hasText = false;
};

ClipboardState& State()
{
	// Built on the first call, which C++ guards against racing threads.
	static ClipboardState state;
	return state;
}

} // namespace

status_t BClipboard::SetText(const char* text)
{
	if (text == nullptr)
		return B_BAD_VALUE;
	ClipboardState& state = State();
	{
		// The lock is released before the display server is called.
		std::lock_guard<std::mutex> lock(state.lock);
		state.text = text;
		state.hasText = true;
	}
	DisplayServer::Default()->SetClipboardText(text);
	return B_OK;
}

status_t BClipboard::GetText(BString* text)
{
	// What another program copied since counts first.
	std::string desktop;
	if (DisplayServer::Default()->GetClipboardText(&desktop)) {
		text->SetTo(desktop.c_str());
		return B_OK;
	}
	ClipboardState& state = State();
	std::lock_guard<std::mutex> lock(state.lock);
	if (!state.hasText)
		return B_NAME_NOT_FOUND;
	text->SetTo(state.text.c_str());
	return B_OK;
}
