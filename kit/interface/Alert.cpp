/*
 * Shows a modal window with a text and up to three buttons and reports the index of the button
 * pressed. The constructor lays out the whole window; one of the two Go calls then places it and
 * shows it. The first Go blocks its caller on the shared Waiter, the other returns at once and
 * reports through the invoker. Keys and button messages meet in Pressed, which stores the result,
 * wakes the caller and posts a quit; fDone makes the first press or quit request the one that
 * counts. The alert may be gone once Go returns, so callers must not use it afterwards.
 */
#include "Alert.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "AlertView.h"
#include "AppDefs.h"
#include "Button.h"
#include "ControlLook.h"
#include "DisplayServer.h"
#include "InterfaceDefs.h"
#include "Invoker.h"
#include "LooperState.h"
#include "Message.h"
#include "Screen.h"
#include "TextView.h"

namespace {

constexpr uint32 kAlertButton = four_char_code("ALTB");
constexpr float kUsualWidth = 310;
constexpr float kUsualButtonWidth = 75;
constexpr float kTextLeft = 55;
constexpr float kMargin = 10;
constexpr float kButtonGap = 8;

} // namespace

// What Go waits on. Shared so that Go, once woken, touches nothing of the
// alert, which is deleting itself on its own thread.
struct BAlert::Waiter {
	// Guards finished, result and modal, which the waiting thread and the alert's thread share.
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	// Stays -1 when the alert ends without a button.
	int32 result = -1;
	// The calling window counts as idle while it waits.
	std::unique_ptr<looper_activity::ModalWait> modal;

	// With lock held.
	void Finish()
	{
		// Modal is null when no thread blocks in Go, or when the press came before the wait began.
		// Callers notify only after this, so the waiting looper counts as busy again before it
		// wakes.
		finished = true;
		if (modal)
			modal->End();
	}
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: BWindow(BRect(0, 0, kUsualWidth - 1, 100), title != nullptr ? title : "",
		  B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		  B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			  | B_ASYNCHRONOUS_CONTROLS),
	  fType(type),
	  fWaiter(std::make_shared<Waiter>())
{
	const char* labels[3] = {button0, button1, button2};
	Layout(text, labels, width);
}

BAlert::~BAlert()
{
	// The invoker handed to Go belongs to the alert.
	delete fInvoker;
}

void BAlert::Layout(const char* text, const char* const labels[3], button_width width)
{
	BRect bounds = Bounds();
	fView = new AlertView(bounds, fType);
	AddChild(fView);

	float textLeft = fType == B_EMPTY_ALERT ? kMargin : kTextLeft;
	BRect textFrame(textLeft, kMargin - 2, bounds.right - kMargin, kMargin + 20);
	fText = new BTextView(textFrame, "_tv_", textFrame.OffsetToCopy(0, 0),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fText->SetMultiLine(true);
	fText->SetWordWrap(true);
	fText->MakeEditable(false);
	fText->MakeSelectable(false);
	fText->SetViewColor(ControlLook::kPanel);
	fText->SetLowColor(ControlLook::kPanel);
	fText->SetText(text != nullptr ? text : "");
	// An empty text still takes the height of one line.
	float textHeight = std::max(fText->TextHeight(), fText->LineHeight());
	fText->ResizeTo(textFrame.Width(), textHeight - 1);
	fText->SetTextRect(fText->Bounds());
	fView->AddChild(fText);

	// Buttons from the right: the last one is the default.
	for (int32 i = 0; i < 3; i++) {
		// The first null label ends the row, so a label after a gap is ignored.
		if (labels[i] == nullptr)
			break;
		BMessage* message = new BMessage(kAlertButton);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(BRect(0, 0, 10, 10), "_button_", labels[i], message,
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fButtonCount++;
	}
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeDefault(true);

	float widest = 0;
	float buttonHeight = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		float w;
		float h;
		fButtons[i]->GetPreferredSize(&w, &h);
		widest = std::max(widest, w);
		buttonHeight = std::max(buttonHeight, h);
	}
	float textBottom = fText->Frame().bottom;
	float iconBottom = fType == B_EMPTY_ALERT ? 0 : AlertView::IconFrame().bottom + 2;
	float buttonTop = std::max(textBottom, iconBottom) + 12;
	float right = bounds.right - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		float w;
		fButtons[i]->GetPreferredSize(&w, nullptr);
		if (width == B_WIDTH_AS_USUAL)
			w = std::max(w, kUsualButtonWidth - 1);
		else if (width == B_WIDTH_FROM_WIDEST)
			w = widest;
		fButtons[i]->ResizeTo(w, buttonHeight);
		fButtons[i]->MoveTo(right - w, buttonTop);
		// Widths are one less than the pixels covered. With right at 299 and w at 74 the button
		// covers 225 to 299; the next one ends at 299 - 75 - 8 = 216, which leaves 8 free pixels.
		right -= w + 1 + kButtonGap;
	}
	// The window takes its height before the buttons join it: they follow
	// its bottom edge, and would move with it by as much as the text made
	// it grow, out of sight under a long text.
	ResizeTo(bounds.Width(), buttonTop + buttonHeight + kMargin);
	for (int32 i = 0; i < fButtonCount; i++)
		fView->AddChild(fButtons[i]);

	// Over the middle of the screen.
	BRect screen = BScreen().Frame();
	BRect frame = Frame();
	MoveTo(std::floor(screen.left + (screen.Width() - frame.Width()) / 2),
		std::floor(screen.top + (screen.Height() - frame.Height()) / 2));
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeFocus(true);
	if (fButtonCount == 1)
		fShortcuts[0] = B_ESCAPE;
}

int32 BAlert::Go()
{
	std::shared_ptr<Waiter> waiter = fWaiter;
	if (fButtonCount == 0) {
		// Nothing could ever end it.
		Lock();
		// The window's loop never ran, so Quit, which needs the lock, deletes the alert here.
		Quit();
		return -1;
	}
	PlaceOverCaller();
	Show();
	std::unique_lock<std::mutex> lock(waiter->lock);
	// Checked under the lock: either the press is already recorded and there is nothing to wait
	// for, or Finish will find the ModalWait and end it. It must be made on this thread, as it
	// picks up the calling thread's looper.
	if (!waiter->finished)
		waiter->modal = std::make_unique<looper_activity::ModalWait>();
	waiter->done.wait(lock, [&] { return waiter->finished; });
	waiter->modal.reset();
	return waiter->result;
}

status_t BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	if (fButtonCount == 0) {
		Lock();
		// Deletes the alert and with it the invoker, which the caller must not use again.
		Quit();
		return B_BAD_VALUE;
	}
	PlaceOverCaller();
	Show();
	return B_OK;
}

void BAlert::PlaceOverCaller()
{
	DisplayServer* server = DisplayServer::Default();
	int32 owner = 0;
	// Null on a thread without a looper or whose looper is no window; the active window then
	// serves as owner.
	if (auto* window = dynamic_cast<BWindow*>(looper_activity::Current()))
		owner = window->ServerToken();
	if (owner == 0)
		owner = server->ActiveWindow();
	if (owner == 0 || owner == ServerToken())
		return;
	server->SetOwner(ServerToken(), owner);
	// Over the middle of the window, and all of it on the screen.
	BRect over = server->Frame(owner);
	BRect screen = BScreen().Frame();
	BRect frame = Frame();
	float left = std::floor(over.left + (over.Width() - frame.Width()) / 2);
	float top = std::floor(over.top + (over.Height() - frame.Height()) / 2);
	// The screen's left edge is applied last, so an alert wider than the screen keeps its left
	// side visible. With screen.right at 1023 and a width of 309, left is at most 714.
	left = std::max(screen.left, std::min(left, screen.right - frame.Width()));
	top = std::max(screen.top, std::min(top, screen.bottom - frame.Height()));
	MoveTo(left, top);
}

BButton* BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return nullptr;
	return fButtons[index];
}

BTextView* BAlert::TextView() const
{
	return fText;
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

void BAlert::Pressed(int32 index)
{
	if (fDone)
		return;
	fDone = true;
	if (fInvoker != nullptr) {
		BMessage* message = fInvoker->Message();
		if (message != nullptr) {
			BMessage copy(*message);
			// A "which" already in the invoker's message would come first, or refuse the number if
			// of another type.
			copy.RemoveName("which");
			copy.AddInt32("which", index);
			fInvoker->Invoke(&copy);
		}
	}
	{
		std::lock_guard<std::mutex> lock(fWaiter->lock);
		fWaiter->result = index;
		fWaiter->Finish();
	}
	fWaiter->done.notify_all();
	// Posted rather than quitting here, so the alert outlives the message being handled.
	// QuitRequested then finds fDone set and leaves the result alone.
	PostMessage(B_QUIT_REQUESTED);
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN && !fDone) {
		const char* bytes = nullptr;
		// Only single-byte keys count; longer UTF-8 characters go on to the window.
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
			&& bytes[0] != '\0' && bytes[1] == '\0') {
			// Tested before the shortcuts, so Enter presses the last button even if it is another
			// button's shortcut.
			if (bytes[0] == B_ENTER && fButtonCount > 0) {
				Pressed(fButtonCount - 1);
				return;
			}
			for (int32 i = 0; i < fButtonCount; i++) {
				if (fShortcuts[i] != 0 && fShortcuts[i] == bytes[0]) {
					Pressed(i);
					return;
				}
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kAlertButton) {
		int32 which = -1;
		message->FindInt32("which", &which);
		Pressed(which);
		return;
	}
	BWindow::MessageReceived(message);
}

bool BAlert::QuitRequested()
{
	// Asked to go away before any button (the application quits): Go gets
	// -1 rather than waiting for ever.
	if (!fDone) {
		fDone = true;
		std::lock_guard<std::mutex> lock(fWaiter->lock);
		fWaiter->Finish();
	}
	fWaiter->done.notify_all();
	return true;
}
