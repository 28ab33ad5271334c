#include "Clipboard.h"

namespace {

struct ClipboardState {
	std::mutex lock;
	std::string text;
	bool hasText = false;
	BClipboard::read_hook read = nullptr;
	BClipboard::write_hook write = nullptr;
};

ClipboardState& State()
{
	static ClipboardState state;
	return state;
}

} // namespace

status_t BClipboard::SetText(const char* text)
{
	if (text == nullptr)
		return B_BAD_VALUE;
	ClipboardState& state = State();
	BClipboard::write_hook write;
	{
		std::lock_guard<std::mutex> lock(state.lock);
		state.text = text;
		state.hasText = true;
		write = state.write;
	}
	if (write != nullptr)
		write(text);
	return B_OK;
}

status_t BClipboard::GetText(BString* text)
{
	ClipboardState& state = State();
	BClipboard::read_hook read;
	{
		std::lock_guard<std::mutex> lock(state.lock);
		read = state.read;
	}
	std::string desktop;
	if (read != nullptr && read(&desktop)) {
		text->SetTo(desktop.c_str());
		return B_OK;
	}
	std::lock_guard<std::mutex> lock(state.lock);
	if (!state.hasText)
		return B_NAME_NOT_FOUND;
	text->SetTo(state.text.c_str());
	return B_OK;
}

void BClipboard::SetDesktopHooks(read_hook read, write_hook write)
{
	std::lock_guard<std::mutex> lock(State().lock);
	State().read = read;
	State().write = write;
}
