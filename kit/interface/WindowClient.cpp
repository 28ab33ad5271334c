#include "WindowClient.h"

#include "AppDefs.h"
#include "Entry.h"
#include "Message.h"
#include "Window.h"

void WindowClient::HandleServerEvent(const ServerEvent& event)
{
	BMessage message;
	message.AddInt64("when", event.when);
	switch (event.type) {
		case kServerPointerMoved:
		case kServerButtonDown:
		case kServerButtonUp:
		case kServerWheel:
			message.what = event.type == kServerPointerMoved ? B_MOUSE_MOVED
				: event.type == kServerButtonDown ? B_MOUSE_DOWN
				: event.type == kServerButtonUp ? B_MOUSE_UP : B_MOUSE_WHEEL_CHANGED;
			message.AddPoint("screen_where", event.where);
			message.AddPoint("where", fWindow->ConvertFromScreen(event.where));
			message.AddInt32("buttons", int32(event.buttons));
			message.AddInt32("modifiers", int32(event.modifiers));
			if (event.type == kServerButtonDown)
				message.AddInt32("clicks", event.clicks);
			if (event.type == kServerPointerMoved && event.outside)
				message.AddBool("be:outside", true);
			if (event.type == kServerWheel) {
				message.AddFloat("be:wheel_delta_x", event.wheelX);
				message.AddFloat("be:wheel_delta_y", event.wheelY);
			}
			break;
		case kServerKeyDown:
		case kServerKeyUp:
			message.what = event.type == kServerKeyDown ? B_KEY_DOWN : B_KEY_UP;
			message.AddString("bytes", event.bytes.c_str());
			message.AddInt32("key", event.key);
			message.AddInt32("modifiers", int32(event.modifiers));
			message.AddInt32("be:key_repeat", event.repeat);
			if (!event.bytes.empty())
				message.AddInt32("raw_char", int32(uint8(event.bytes[0])));
			break;
		case kServerModifiersChanged:
			message.what = B_MODIFIERS_CHANGED;
			message.AddInt32("modifiers", int32(event.modifiers));
			break;
		case kServerDrop:
		{
			message.what = B_SIMPLE_DATA;
			int32 count = 0;
			for (const std::string& path : event.paths) {
				entry_ref ref;
				// A path that no longer leads anywhere cannot be named by a
				// ref; it is left out rather than passed on half-made.
				if (get_ref_for_path(path.c_str(), &ref) == B_OK) {
					message.AddRef("refs", &ref);
					count++;
				}
			}
			if (count == 0)
				return;
			message.SetDropped(event.where);
			break;
		}
		case kServerCloseRequested:
			message.what = B_QUIT_REQUESTED;
			break;
		case kServerActivated:
			message.what = B_WINDOW_ACTIVATED;
			message.AddBool("active", event.active);
			break;
		case kServerMenuDismissed:
			message.what = kMenuWindowDismissed;
			break;
		case kServerFrameChanged:
			if (event.moved) {
				BMessage moved(B_WINDOW_MOVED);
				moved.AddInt64("when", event.when);
				moved.AddPoint("where", event.frame.LeftTop());
				fWindow->PostMessage(&moved);
			}
			if (!event.resized)
				return;
			message.what = B_WINDOW_RESIZED;
			message.AddFloat("width", event.frame.Width());
			message.AddFloat("height", event.frame.Height());
			break;
	}
	fWindow->PostMessage(&message);
}
