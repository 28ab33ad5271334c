/*
 * Runs one window from its server-side creation to its deletion, over a tree of views under a
 * hidden top view. Server events arrive as queued messages, are rewritten into public ones and
 * come back through DispatchMessage to the mouse, key, drop, move and resize code. Drawing goes
 * the other way: invalidations gather in fDirty, DrawDirty paints them into fBuffer and records
 * them in fDrawn, and PresentDrawn hands those areas to the display server. fFrame is the window's
 * own idea of its place, and every conversion between screen and window coordinates rests on it.
 */
#include "Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "AppDefs.h"
#include "Application.h"
#include "DisplayServer.h"
#include "Entry.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Painter.h"
#include "Screen.h"
#include "ServerWindowClient.h"
#include "View.h"
#include "WindowClient.h"

namespace {

// Redraw what is dirty; posted once per batch of invalidations.
constexpr uint32 kUpdateMessage = four_char_code("_UPD");

// The feel is set to normal up front, so just the modal and floating types override it. A type the
// switch does not know gets the titled look and the normal feel.
void look_and_feel_for(window_type type, window_look* look, window_feel* feel)
{
	*feel = B_NORMAL_WINDOW_FEEL;
	switch (type) {
		case B_MODAL_WINDOW:
			*look = B_MODAL_WINDOW_LOOK;
			*feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_DOCUMENT_WINDOW:
			*look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_BORDERED_WINDOW:
			*look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_FLOATING_WINDOW:
			*look = B_FLOATING_WINDOW_LOOK;
			*feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		case B_UNTYPED_WINDOW:
		case B_TITLED_WINDOW:
		default:
			*look = B_TITLED_WINDOW_LOOK;
			break;
	}
}

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BLooper(title)
{
	window_look look;
	window_feel feel;
	look_and_feel_for(type, &look, &feel);
	Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	: BLooper(title)
{
	Init(frame, title, look, feel, flags, workspace);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
{
	// The system fonts take the desktop's text scale before the first
	// window's views measure them; the layouts follow their heights.
	static std::once_flag scaled;
	// Only the first window of the process runs this; a window built at the same moment on another
	// thread waits until the scaling is done.
	std::call_once(scaled, [] { scale_system_fonts(DisplayServer::Default()->DesktopScale()); });

	fTitle = title ? title : "";
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	fWorkspace = workspace;
	// Windows sit on whole pixels.
	fFrame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
		std::round(frame.bottom));
	// Each edge was rounded by itself, so the width may change: 10.4 to 20.6 becomes 10 to 21,
	// width 11. A frame given inside out collapses to width or height 0, which still covers one
	// pixel because both edges count.
	if (fFrame.right < fFrame.left)
		fFrame.right = fFrame.left;
	if (fFrame.bottom < fFrame.top)
		fFrame.bottom = fFrame.top;

	// The top view has no parent to attach it, so the two attach steps are made by hand here; the
	// destructor mirrors them with Detach and CallAllDetached.
	fTopView = new BView(Bounds(), "_top_view_", B_FOLLOW_ALL, B_WILL_DRAW);
	fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTopView->Attach(this);
	fTopView->CallAllAttached();

	// The client must exist before CreateWindow, which is given a bare pointer to it. fClient
	// keeps the ownership.
	fClient = std::make_unique<WindowClient>(this);
	if (be_app)
		DisplayServer::Default()->SetApplication(be_app_messenger, be_app->Signature());
	fToken = DisplayServer::Default()->CreateWindow(fClient.get(), fFrame, fTitle.c_str(),
		fLook, fFeel, fFlags);
	if (be_app)
		be_app->RegisterWindow(this);
}

BWindow::~BWindow()
{
	// The server lets go of the window first. fClient, whose pointer the server was given, is a
	// member and so is destroyed only after this body has run.
	DisplayServer::Default()->DestroyWindow(fToken);
	if (be_app)
		be_app->UnregisterWindow(this);
	// Children leave the window (their hooks run) before they are deleted.
	while (fTopView->CountChildren() > 0) {
		// Taken from the end, and counted anew on each round, so a detach hook that changes the
		// list does not upset the loop.
		BView* child = fTopView->ChildAt(fTopView->CountChildren() - 1);
		fTopView->RemoveChild(child);
		delete child;
	}
	fTopView->Detach();
	fTopView->CallAllDetached();
	delete fTopView;
	fTopView = nullptr;
}

// The looper side.

thread_id BWindow::Run()
{
	if (!fStarted) {
		// Set before the call below, because InvalidateRect posts an update only for a started
		// window. This queues the first full redraw ahead of the loop.
		fStarted = true;
		InvalidateRect(Bounds());
	}
	// Once the loop runs the window may quit and be deleted at any moment
	// (an alert answered at once): everything of its own is done before.
	return BLooper::Run();
}

void BWindow::Quit()
{
	// Hiding comes first: BLooper::Quit may delete the window, after which fToken could not be
	// read.
	DisplayServer::Default()->SetVisible(fToken, false);
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::QueueEmptied()
{
	// Picks up areas that were invalidated without an update message of their own, such as those
	// marked dirty while drawing was under way.
	UpdateIfNeeded();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Only messages for the window itself are handled here; those for another handler go straight
	// to the looper at the end.
	if (handler == this) {
		switch (message->what) {
			case B_QUIT_REQUESTED:
				if (QuitRequested()) {
					// The application is told before Quit, since nothing after Quit can be counted
					// on to run on this thread.
					if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) && be_app)
						be_app->PostMessage(B_QUIT_REQUESTED);
					Quit();
				}
				return;
			case kUpdateMessage:
				// Cleared before the update, so that the next invalidation after the drawing can
				// post a new message. Left set, it would block all later posts.
				fUpdatePosted = false;
				UpdateIfNeeded();
				return;
			case kServerEventMessage:
				HandleServerEvent(message);
				return;
			case B_MOUSE_DOWN:
			case B_MOUSE_UP:
			case B_MOUSE_MOVED:
			case B_MOUSE_WHEEL_CHANGED:
				// Compared by address: only the message now being made from a server event counts
				// as input. HandleMouse reads fInputScreenWhere and fInputOutside, which belong to
				// that event, so a B_MOUSE_DOWN posted by other code goes on to the looper
				// instead.
				if (message == fInput) {
					HandleMouse(message);
					return;
				}
				break;
			case B_KEY_DOWN:
			case B_KEY_UP:
				if (message == fInput) {
					HandleKey(message);
					return;
				}
				break;
			case B_SIMPLE_DATA:
				if (message == fInput) {
					HandleDrop(message);
					return;
				}
				break;
			case B_WINDOW_ACTIVATED:
			{
				bool active = false;
				message->FindBool("active", &active);
				WindowActivated(active);
				SendActivated(fTopView, active);
				return;
			}
			case B_WINDOW_MOVED:
			{
				BPoint where;
				if (message->FindPoint("where", &where) == B_OK) {
					// The new place came from outside, so only fFrame follows it. Calling MoveTo
					// would send the frame back to the server.
					fFrame.OffsetTo(where);
					FrameMoved(where);
				}
				return;
			}
			case B_WINDOW_RESIZED:
			{
				float width;
				float height;
				if (message->FindFloat("width", &width) == B_OK
					&& message->FindFloat("height", &height) == B_OK) {
					// Passing true marks the size as the user's, so the server is told of it only
					// if the limits changed it.
					ResizeContent(width, height, true);
				}
				return;
			}
			default:
				break;
		}
	}
	BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

// The server's events become the public messages here, on the window's own
// thread, in its own coordinates. The message that carried the event is
// rewritten into the public one, so that it is what CurrentMessage gives
// while views handle it, and it goes through DispatchMessage as any other.
void BWindow::HandleServerEvent(BMessage* message)
{
	ServerEvent event;
	// The carrying message holds no event data that is read here; the event itself waits in the
	// client. When there is none to take, the message is dropped.
	if (!fClient->Take(&event))
		return;
	message->MakeEmpty();
	message->AddInt64("when", event.when);
	bool input = false;
	switch (event.type) {
		case kServerPointerMoved:
		case kServerButtonDown:
		case kServerButtonUp:
		case kServerWheel:
			message->what = event.type == kServerPointerMoved ? B_MOUSE_MOVED
				: event.type == kServerButtonDown ? B_MOUSE_DOWN
				: event.type == kServerButtonUp ? B_MOUSE_UP : B_MOUSE_WHEEL_CHANGED;
			message->AddPoint("screen_where", event.where);
			message->AddPoint("where", ConvertFromScreen(event.where));
			message->AddInt32("buttons", int32(event.buttons));
			message->AddInt32("modifiers", int32(event.modifiers));
			if (event.type == kServerButtonDown)
				message->AddInt32("clicks", event.clicks);
			if (event.type == kServerPointerMoved && event.outside)
				message->AddBool("be:outside", true);
			if (event.type == kServerWheel) {
				message->AddFloat("be:wheel_delta_x", event.wheelX);
				message->AddFloat("be:wheel_delta_y", event.wheelY);
			}
			// The screen point is kept beside the message, as HandleMouse later replaces "where"
			// with a point in the view's coordinates.
			fInputScreenWhere = event.where;
			fInputOutside = event.outside;
			input = true;
			break;
		case kServerKeyDown:
		case kServerKeyUp:
			message->what = event.type == kServerKeyDown ? B_KEY_DOWN : B_KEY_UP;
			message->AddString("bytes", event.bytes.c_str());
			message->AddInt32("key", event.key);
			message->AddInt32("modifiers", int32(event.modifiers));
			message->AddInt32("be:key_repeat", event.repeat);
			// The cast to uint8 keeps bytes above 127 positive: 0xC3 is stored as 195, not as -61
			// where char is signed.
			if (!event.bytes.empty())
				message->AddInt32("raw_char", int32(uint8(event.bytes[0])));
			input = true;
			break;
		case kServerModifiersChanged:
			message->what = B_MODIFIERS_CHANGED;
			message->AddInt32("modifiers", int32(event.modifiers));
			break;
		case kServerDrop:
			// A drop whose paths all fail to give a ref ends here, and no view hears of it.
			if (AddRefs(message, event.paths) == 0)
				return;
			message->SetDropped(event.where);
			input = true;
			break;
		// A drag is a question that needs an answer, not a message for the views, so it is not
		// dispatched.
		case kServerDragOver:
			HandleDragOver(event);
			return;
		case kServerCloseRequested:
			message->what = B_QUIT_REQUESTED;
			break;
		case kServerActivated:
			message->what = B_WINDOW_ACTIVATED;
			message->AddBool("active", event.active);
			break;
		case kServerMenuDismissed:
			message->what = kMenuWindowDismissed;
			break;
		case kServerFrameChanged:
			// One event can carry both changes. The move is dispatched at once, then the same
			// message is emptied and refilled for the resize, which leaves through the common
			// dispatch below. FrameMoved therefore runs before FrameResized.
			if (event.moved) {
				message->what = B_WINDOW_MOVED;
				message->AddPoint("where", event.frame.LeftTop());
				DispatchMessage(message, this);
			}
			if (!event.resized)
				return;
			message->MakeEmpty();
			message->AddInt64("when", event.when);
			message->what = B_WINDOW_RESIZED;
			message->AddFloat("width", event.frame.Width());
			message->AddFloat("height", event.frame.Height());
			break;
	}
	// The previous value is put back afterwards, so an event handled while another is still being
	// dispatched does not make the outer one lose its standing as input.
	BMessage* outer = fInput;
	if (input)
		fInput = message;
	DispatchMessage(message, this);
	fInput = outer;
}

// Hooks.

void BWindow::WindowActivated(bool) {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::Minimize(bool) {}

void BWindow::SendActivated(BView* view, bool active)
{
	// A view hears of the change before its children do.
	view->WindowActivated(active);
	for (BView* child : view->fChildren)
		SendActivated(child, active);
}

// Showing and activation.

void BWindow::Show()
{
	// The level starts at 1, so the first Show brings it to 0 and the window appears. A second
	// Show gives -1; one Hide then returns it to 0 and the window stays visible, and it takes
	// another Hide to reach 1.
	if (--fShowLevel == 0)
		DisplayServer::Default()->SetVisible(fToken, true);
	// Run comes last and no member is touched after it, since the window may already be gone by
	// then.
	if (!fStarted)
		Run();
}

void BWindow::Hide()
{
	if (++fShowLevel == 1)
		DisplayServer::Default()->SetVisible(fToken, false);
}

bool BWindow::IsHidden() const
{
	return fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
	DisplayServer::Default()->Activate(fToken, active);
}

bool BWindow::IsActive() const
{
	return DisplayServer::Default()->IsActive(fToken);
}

bool BWindow::IsFront() const
{
	return DisplayServer::Default()->IsFront(fToken);
}

// Geometry.

void BWindow::MoveTo(BPoint leftTop)
{
	// Rounded before the comparison, so a move of less than half a pixel from a whole position
	// does nothing. FrameMoved is not called from here; it runs when a B_WINDOW_MOVED message is
	// handled.
	BPoint where(std::round(leftTop.x), std::round(leftTop.y));
	if (where == fFrame.LeftTop())
		return;
	fFrame.OffsetTo(where);
	DisplayServer::Default()->SetFrame(fToken, fFrame);
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BWindow::ResizeTo(float width, float height)
{
	ResizeContent(width, height, false);
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

// The one place where the content size changes, for the program's calls and the user's drags
// alike. The size is rounded and held within the limits, with the left top corner staying where it
// is.
void BWindow::ResizeContent(float width, float height, bool fromUser)
{
	width = std::clamp(std::round(width), std::max(0.0f, fMinWidth), std::max(fMinWidth, fMaxWidth));
	height = std::clamp(std::round(height), std::max(0.0f, fMinHeight),
		std::max(fMinHeight, fMaxHeight));
	BRect frame = fFrame;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	// Must be worked out before fFrame is overwritten on the next line.
	bool changed = frame != fFrame;
	fFrame = frame;
	// The server learns of every change the window made itself, and of a
	// user's change that the size limits corrected.
	if (!fromUser || DisplayServer::Default()->Frame(fToken) != fFrame)
		DisplayServer::Default()->SetFrame(fToken, fFrame);
	// The server is told before this return for a reason. With a minimum width of 100 and the
	// window already at 100, a drag to 80 is corrected to 100: nothing changed here, yet the
	// server still has 80 and needs the correction.
	if (!changed)
		return;
	// The views take their new size before the hook runs, so FrameResized sees the finished
	// layout. The buffer is not touched here; EnsureBuffer replaces it at the next drawing.
	fTopView->SetFrameInternal(Bounds(), true);
	InvalidateRect(Bounds());
	FrameResized(width, height);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	// The limits are stored first because ResizeTo below applies them. A maximum under its minimum
	// is raised to it: 200 and 100 become 200 and 200, which keeps the range valid for std::clamp.
	fMinWidth = minWidth;
	fMaxWidth = std::max(minWidth, maxWidth);
	fMinHeight = minHeight;
	fMaxHeight = std::max(minHeight, maxHeight);
	float width = std::clamp(fFrame.Width(), fMinWidth, fMaxWidth);
	float height = std::clamp(fFrame.Height(), fMinHeight, fMaxHeight);
	if (width != fFrame.Width() || height != fFrame.Height())
		ResizeTo(width, height);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	// Each result is optional; a null pointer is skipped.
	if (minWidth)
		*minWidth = fMinWidth;
	if (maxWidth)
		*maxWidth = fMaxWidth;
	if (minHeight)
		*minHeight = fMinHeight;
	if (maxHeight)
		*maxHeight = fMaxHeight;
}

void BWindow::CenterOnScreen()
{
	BRect screen = BScreen().Frame();
	if (!screen.IsValid())
		return;
	// On a screen from 0 to 1919, a window of width 399 goes to (1919 - 399) / 2 = 760 and ends at
	// 1159, leaving 760 pixels on either side.
	MoveTo(BPoint(std::round(screen.left + (screen.Width() - fFrame.Width()) / 2),
		std::round(screen.top + (screen.Height() - fFrame.Height()) / 2)));
}

BRect BWindow::Frame() const
{
	return fFrame;
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::SetTitle(const char* title)
{
	// A null title becomes an empty one. The looper's name is kept the same as the title.
	fTitle = title ? title : "";
	SetName(fTitle.c_str());
	DisplayServer::Default()->SetTitle(fToken, fTitle.c_str());
}

status_t BWindow::SetLook(window_look look)
{
	// The server takes look, feel and flags in one call, so this setter and the next two store
	// their own value and send the other two along unchanged.
	fLook = look;
	DisplayServer::Default()->SetLookFeelFlags(fToken, fLook, fFeel, fFlags);
	return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	DisplayServer::Default()->SetLookFeelFlags(fToken, fLook, fFeel, fFlags);
	return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	DisplayServer::Default()->SetLookFeelFlags(fToken, fLook, fFeel, fFlags);
	return B_OK;
}

// The view tree.

void BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	// The search begins at the children, so the top view cannot be found by its name.
	for (BView* child : fTopView->fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
	BView* view = fTopView->ViewAt(point);
	// A point that hits nothing but the top view counts as no view, which keeps that view hidden
	// from callers.
	return view == fTopView ? nullptr : view;
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return point + fFrame.LeftTop();
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

void BWindow::SetFocus(BView* view, bool focus)
{
	if (focus) {
		if (fFocus == view)
			return;
		BView* old = fFocus;
		// fFocus changes before the old view is told. If its MakeFocus(false) comes back here to
		// give up the focus, fFocus no longer matches it and the new focus stands.
		fFocus = view;
		if (old)
			old->MakeFocus(false);
	} else if (fFocus == view) {
		fFocus = nullptr;
	}
}

void BWindow::ViewRemoved(BView* view)
{
	// Views are held as bare pointers, and each one naming the removed view is cleared so that
	// none is used after the view is deleted. Only the given view is compared, so every view of a
	// removed subtree needs its own call.
	if (fFocus == view)
		fFocus = nullptr;
	if (fLastMouseMoved == view)
		fLastMouseMoved = nullptr;
	if (fMouseCapture == view)
		fMouseCapture = nullptr;
	if (fMouseDownView == view)
		fMouseDownView = nullptr;
}

void BWindow::ViewHidden(BView* view)
{
	// A hidden view loses the pointer but keeps the focus, as it is still in the tree.
	if (fLastMouseMoved == view)
		fLastMouseMoved = nullptr;
	if (fMouseCapture == view)
		fMouseCapture = nullptr;
}

void BWindow::HandleTab(uint32 modifiers)
{
	const bool backward = (modifiers & B_SHIFT_KEY) != 0;
	const bool jump = (modifiers & B_CONTROL_KEY) != 0;
	// The stops in the order of the tree; a group is a stop only for a
	// jump: the keys go to what is in it, not to the group's frame.
	std::vector<BView*> stops;
	std::vector<BView*> stack{fTopView};
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		if (view != fTopView && (view->Flags() & (B_NAVIGABLE | B_NAVIGABLE_JUMP))
			&& !view->IsHidden())
			stops.push_back(view);
		// Children are pushed last to first, so the first child is popped next. This gives each
		// parent before its children and siblings in order, which the group search below depends
		// on.
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it)
			stack.push_back(*it);
	}
	auto isStop = [](BView* view) { return (view->Flags() & B_NAVIGABLE) != 0; };
	auto isGroup = [](BView* view) { return (view->Flags() & B_NAVIGABLE_JUMP) != 0; };
	const size_t count = stops.size();
	if (count == 0)
		return;
	// With three stops and no focus, going forward starts at 2 and the first step wraps to 0;
	// going back starts at 0 and the first step wraps to 2.
	auto current = std::find(stops.begin(), stops.end(), fFocus);
	// Where the search starts: at the focus, or before the first stop
	// (after the last, going back) when nothing has it.
	size_t from = current == stops.end() ? (backward ? 0 : count - 1)
		: size_t(current - stops.begin());
	auto step = [&](size_t index) {
		return backward ? (index + count - 1) % count : (index + 1) % count;
	};
	if (!jump) {
		size_t index = from;
		// At most one full round, whose last step is the starting stop again. A lone navigable
		// view thus gets the focus anew, and if there are only groups the focus stays as it is.
		for (size_t n = 0; n < count; n++) {
			index = step(index);
			if (isStop(stops[index])) {
				stops[index]->MakeFocus(true);
				return;
			}
		}
		return;
	}
	// The group the focus is in, if any: a jump leaves it.
	BView* inGroup = nullptr;
	for (BView* view = fFocus; view != nullptr && view != fTopView; view = view->Parent()) {
		if (isGroup(view)) {
			inGroup = view;
			break;
		}
	}
	size_t index = from;
	for (size_t n = 0; n < count; n++) {
		index = step(index);
		BView* group = stops[index];
		// The group being left is passed over even when it is the only one; the focus then does
		// not move.
		if (!isGroup(group) || group == inGroup)
			continue;
		// The group's first navigable view, else the group itself.
		BView* target = isStop(group) ? group : nullptr;
		for (size_t k = index + 1; target == nullptr && k < count; k++) {
			BView* view = stops[k];
			bool inside = false;
			for (BView* up = view->Parent(); up != nullptr; up = up->Parent())
				inside = inside || up == group;
			// A group's views follow it without a gap in the list, so the first stop outside it
			// ends the search.
			if (!inside)
				break;
			if (isStop(view))
				target = view;
		}
		(target != nullptr ? target : group)->MakeFocus(true);
		return;
	}
}

// Input.

void BWindow::HandleMouse(BMessage* message)
{
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	fButtons = uint32(buttons);
	BPoint where = ConvertFromScreen(fInputScreenWhere);
	bool outside = fInputOutside;
	// Null when the pointer is off the content, in which case only a capturing view can still get
	// moves and releases.
	BView* under = outside || !Bounds().Contains(where) ? nullptr : fTopView->ViewAt(where);

	switch (message->what) {
		case B_MOUSE_MOVED:
			if (fMouseCapture) {
				BView* view = fMouseCapture;
				BPoint local = view->ConvertFromWindow(where);
				// Being within the bounds is not enough: while another view, such as a child, lies
				// under the pointer, the capturing view counts as left.
				bool inside = view->Bounds().Contains(local) && under == view;
				// The old and new state together choose the code. After a press inside, moving out
				// gives B_EXITED_VIEW, moving on outside gives B_OUTSIDE_VIEW, and coming back
				// gives B_ENTERED_VIEW.
				uint32 transit = inside ? (fCaptureInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
					: (fCaptureInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
				fCaptureInside = inside;
				fLastMouseMoved = inside ? view : nullptr;
				view->MouseMoved(local, transit, nullptr);
				break;
			}
			if (under != fLastMouseMoved) {
				BView* old = fLastMouseMoved;
				// Recorded before the hooks run, so that if the old view's hook removes the new
				// one, ViewRemoved clears this field and the check below notices.
				fLastMouseMoved = under;
				if (old)
					old->MouseMoved(old->ConvertFromWindow(where), B_EXITED_VIEW, nullptr);
				// The exited view may have removed the new one.
				if (under && fLastMouseMoved == under)
					under->MouseMoved(under->ConvertFromWindow(where), B_ENTERED_VIEW, nullptr);
			} else if (under) {
				under->MouseMoved(under->ConvertFromWindow(where), B_INSIDE_VIEW, nullptr);
			}
			break;
		case B_MOUSE_DOWN:
			// Reset before MouseDown is called, so a capture that the view asks for in that hook
			// is kept.
			fMouseCapture = nullptr;
			fMouseDownView = under;
			if (under) {
				fCaptureInside = true;
				// The message is the current one while the hook runs, so its "where" is made to
				// agree with the argument. For a view whose corner is at (20, 30) in the window,
				// (25, 40) becomes (5, 10).
				message->RemoveName("where");
				message->AddPoint("where", under->ConvertFromWindow(where));
				under->MouseDown(under->ConvertFromWindow(where));
			}
			break;
		case B_MOUSE_UP:
		{
			// Chosen before the capture is dropped, so the capturing view gets the release even
			// with the pointer elsewhere. The capture lasts until no button is down.
			BView* target = fMouseCapture ? fMouseCapture : under;
			if (fButtons == 0)
				fMouseCapture = nullptr;
			if (target) {
				message->RemoveName("where");
				message->AddPoint("where", target->ConvertFromWindow(where));
				target->MouseUp(target->ConvertFromWindow(where));
			}
			if (fButtons == 0)
				fMouseDownView = nullptr;
			break;
		}
		case B_MOUSE_WHEEL_CHANGED:
			// The wheel goes to the view under the pointer and takes no notice of a capture;
			// "where" stays in window coordinates.
			if (under)
				under->MessageReceived(message);
			break;
	}
}

void BWindow::HandleKey(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || !bytes)
		bytes = "";
	int32 length = int32(strlen(bytes));
	int32 mods = 0;
	message->FindInt32("modifiers", &mods);
	// Checked ahead of the focus, so these keys never reach a view when they are acted on. They
	// post a quit request instead of quitting, which leaves QuitRequested its say.
	if (message->what == B_KEY_DOWN && (mods & (B_COMMAND_KEY | B_CONTROL_KEY)) && length == 1) {
		// The platform's window shortcuts with Alt, and the desktop's
		// with Control.
		char c = bytes[0];
		if ((c == 'w' || c == 'W') && !(fFlags & B_NOT_CLOSABLE)) {
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		if ((c == 'q' || c == 'Q') && be_app) {
			be_app->PostMessage(B_QUIT_REQUESTED);
			return;
		}
	}
	// A key that makes no bytes is not passed to the views.
	if (length == 0)
		return;
	BView* target = fFocus;
	if (!target) {
		// Without a focus, Tab is the one key that does something: it finds a first view to focus.
		// A focused view receives Tab in KeyDown like its other keys.
		if (message->what == B_KEY_DOWN && length == 1 && bytes[0] == B_TAB)
			HandleTab(uint32(mods));
		return;
	}
	if (message->what == B_KEY_DOWN)
		target->KeyDown(bytes, length);
	else
		target->KeyUp(bytes, length);
}

int32 BWindow::AddRefs(BMessage* message, const std::vector<std::string>& paths)
{
	message->what = B_SIMPLE_DATA;
	int32 count = 0;
	for (const std::string& path : paths) {
		entry_ref ref;
		// A path that no longer leads anywhere cannot be named by a ref; it
		// is left out rather than passed on half-made.
		if (get_ref_for_path(path.c_str(), &ref) == B_OK) {
			message->AddRef("refs", &ref);
			count++;
		}
	}
	// Counts the refs added, not the paths given: three paths of which one is gone give 2.
	return count;
}

bool BWindow::AcceptsDrop(const BMessage*)
{
	return true;
}

void BWindow::HandleDragOver(const ServerEvent& event)
{
	BMessage drag;
	bool accept = false;
	if (AddRefs(&drag, event.paths) > 0) {
		BView* view = fTopView->ViewAt(ConvertFromScreen(event.where));
		accept = (view ? view : fTopView)->AcceptsDrop(&drag);
	}
	// Sent once for each drag event, also when no path gave a ref; the answer is then no.
	DisplayServer::Default()->AnswerDragOver(fToken, accept);
}

void BWindow::HandleDrop(BMessage* message)
{
	// The drop point was stored in screen coordinates when the event was translated.
	BPoint where = ConvertFromScreen(message->DropPoint());
	BView* view = fTopView->ViewAt(where);
	if (!view)
		view = fTopView;
	// The view under the drop point gets it first; what it does not take
	// goes up through its parents.
	view->MessageReceived(message);
}

// Drawing.

void BWindow::EnsureBuffer()
{
	// Both edges count, so a frame of width 299 and height 199 needs 300 by 200 values.
	int32 width = fFrame.IntegerWidth() + 1;
	int32 height = fFrame.IntegerHeight() + 1;
	if (width == fBufferWidth && height == fBufferHeight && !fBuffer.empty())
		return;
	try {
		fBuffer.assign(size_t(width) * size_t(height), 0xffd8d8d8u);
		fBufferWidth = width;
		fBufferHeight = height;
	} catch (const std::bad_alloc&) {
		// Without memory the buffer stays empty with size 0, so drawing is skipped and the next
		// call tries again.
		fBuffer.clear();
		fBufferWidth = 0;
		fBufferHeight = 0;
	}
	// A new buffer holds no picture, so the whole content becomes dirty in place of the smaller
	// areas noted before.
	fDirty.Clear();
	fDirty.Include(Bounds());
}

void BWindow::InvalidateRect(BRect windowRect)
{
	// Areas outside the content are cut off, and one that lies wholly outside is ignored.
	windowRect = windowRect & Bounds();
	if (!windowRect.IsValid())
		return;
	fDirty.Include(windowRect);
	// Before the start the area is only recorded, as Run posts the first update. During drawing it
	// is recorded too but posts nothing.
	if (fStarted && !fUpdatePosted && !fInUpdate) {
		fUpdatePosted = true;
		PostMessage(kUpdateMessage);
	}
}

void BWindow::NoteDrawn(BRect windowRect)
{
	fDrawn.Include(windowRect);
}

bool BWindow::NeedsUpdate() const
{
	return !fDirty.IsEmpty();
}

void BWindow::DrawDirty()
{
	EnsureBuffer();
	if (fDirty.IsEmpty() || fBuffer.empty())
		return;
	std::vector<BRect> dirty;
	for (const BRect& rect : fDirty.Rects()) {
		BRect inside = rect & Bounds();
		if (inside.IsValid())
			dirty.push_back(inside);
	}
	// The areas were copied first, so whatever the views invalidate while drawing stays in fDirty
	// for a later pass and is not wiped out.
	fDirty.Clear();
	if (dirty.empty())
		return;
	fInUpdate = true;
	fUpdateRect = BRect();
	// The first area replaces the invalid starting rectangle, and later ones widen it: (0, 0, 9,
	// 9) and (50, 20, 59, 29) give (0, 0, 59, 29).
	for (const BRect& rect : dirty)
		fUpdateRect = fUpdateRect.IsValid() ? (fUpdateRect | rect) : rect;
	Painter painter(fBuffer.data(), fBufferWidth, fBufferHeight, fBufferWidth);
	fPainter = &painter;
	fTopView->DrawTree(painter, dirty);
	// The painter lives on this function's stack, so the pointer must not outlast it.
	fPainter = nullptr;
	fPaintingView = nullptr;
	fPaintingClip.clear();
	fInUpdate = false;
	fUpdateRect = BRect();
	for (const BRect& rect : dirty)
		NoteDrawn(rect);
}

void BWindow::PresentDrawn()
{
	if (fDrawn.IsEmpty() || fBuffer.empty())
		return;
	// The row length is in bytes, four for each pixel: 300 pixels make 1200.
	DisplayServer::Default()->Present(fToken, fBuffer.data(), fBufferWidth * 4, fBufferWidth,
		fBufferHeight, fDrawn.Rects());
	fDrawn.Clear();
}

void BWindow::UpdateIfNeeded()
{
	// Drawing comes first, so what it records in fDrawn is shown in the same pass.
	DrawDirty();
	PresentDrawn();
}

void BWindow::Flush() const
{
	// Shows what is already drawn and leaves dirty areas alone; Sync redraws those as well.
	const_cast<BWindow*>(this)->PresentDrawn();
}

void BWindow::Sync() const
{
	const_cast<BWindow*>(this)->UpdateIfNeeded();
}

