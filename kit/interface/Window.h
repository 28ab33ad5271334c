#pragma once
// A window on the screen: a looper with a thread of its own (started by the
// first Show or Run) and a tree of views. Its frame is the content area in
// screen coordinates, both edges included; Bounds() is the same rectangle
// moved to (0, 0). A window deletes itself, and its views, when it quits.

#include <memory>
#include <string>
#include <vector>

#include "DirtyRects.h"
#include "Looper.h"
#include "Rect.h"
#include "WindowDefs.h"

class BMessage;
class Painter;
class BView;
class WindowClient;
struct ServerEvent;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// Looper.
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	// Whether the window itself would take a drop that no view under it
	// takes (see BView::AcceptsDrop); yes unless it says otherwise, since
	// it may handle any message.
	virtual bool AcceptsDrop(const BMessage* message);
	// Takes the window off the screen and deletes it. Call with the window
	// locked; from the window's own thread it does not return.
	void Quit() override;
	thread_id Run() override;

protected:
	void QueueEmptied() override;

public:

	// Hooks.
	virtual void WindowActivated(bool active);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void Minimize(bool minimize);

	// Show and Hide nest: a window shows while Show was called more often
	// than Hide. The first Show starts the window's thread.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsMinimized() const { return false; }

	// Activate(true) brings the window to the front with the focus;
	// Activate(false) gives up the focus if it has it and otherwise leaves
	// the focus where it is.
	void Activate(bool active = true);
	bool IsActive() const;
	bool IsFront() const;

	void MoveTo(BPoint leftTop);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	// Width and height of the content (right - left, bottom - top).
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
		float* maxHeight) const;
	void CenterOnScreen();
	BRect Frame() const;
	BRect Bounds() const;

	void SetTitle(const char* title);
	const char* Title() const { return fTitle.c_str(); }
	status_t SetLook(window_look look);
	window_look Look() const { return fLook; }
	status_t SetFeel(window_feel feel);
	window_feel Feel() const { return fFeel; }
	status_t SetFlags(uint32 flags);
	uint32 Flags() const { return fFlags; }
	uint32 Workspaces() const { return fWorkspace; }
	void SetWorkspaces(uint32 workspaces) { fWorkspace = workspaces; }

	// The view tree: the window holds one top view that fills it.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const { return fFocus; }
	BView* LastMouseMovedView() const { return fLastMouseMoved; }

	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Drawing: views draw into the window's picture; what changed reaches
	// the screen after each message, or at once with Flush or Sync.
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	void Flush() const;
	void Sync() const;

	// The display server's name for this window (tests find windows by it).
	int32 ServerToken() const { return fToken; }

private:
	friend class BView;

	void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace);
	void HandleServerEvent(BMessage* message);
	void HandleMouse(BMessage* message);
	void HandleKey(BMessage* message);
	void HandleDrop(BMessage* message);
	// B_SIMPLE_DATA with a ref for each path that leads somewhere; how many.
	static int32 AddRefs(BMessage* message, const std::vector<std::string>& paths);
	// A drag of files over the window: the view under it answers.
	void HandleDragOver(const ServerEvent& event);
	void ResizeContent(float width, float height, bool fromUser);
	void SetFocus(BView* view, bool focus);
	void ViewRemoved(BView* view);
	void InvalidateRect(BRect windowRect);
	void ViewHidden(BView* view);
	// Tab and Shift+Tab go through the navigable views; with Control they
	// jump to the next (or previous) group, a navigable-jump view such as
	// a box, and to the first navigable view in it.
	void HandleTab(uint32 modifiers);
	void SendActivated(BView* view, bool active);
	void NoteDrawn(BRect windowRect);
	void DrawDirty();
	void PresentDrawn();
	void EnsureBuffer();

	std::string fTitle;
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	uint32 fWorkspace;
	BRect fFrame;
	int32 fToken = 0;
	int32 fShowLevel = 1;           // hidden while > 0
	bool fStarted = false;
	float fMinWidth = 0;
	float fMaxWidth = 32768;
	float fMinHeight = 0;
	float fMaxHeight = 32768;

	BView* fTopView = nullptr;
	BView* fFocus = nullptr;
	BView* fLastMouseMoved = nullptr;
	BView* fMouseCapture = nullptr;    // SetMouseEventMask(B_POINTER_EVENTS)
	BView* fMouseDownView = nullptr;
	uint32 fButtons = 0;
	// The public message made from the server's input while it is being
	// dispatched, and where its pointer was on the screen.
	BMessage* fInput = nullptr;
	BPoint fInputScreenWhere;
	bool fInputOutside = false;

	// The window's picture, B_RGB32, one value per pixel.
	std::vector<uint32> fBuffer;
	int32 fBufferWidth = 0;
	int32 fBufferHeight = 0;
	DirtyRects fDirty;                // to be redrawn, window coordinates
	DirtyRects fDrawn;                // drawn and not yet shown
	bool fUpdatePosted = false;
	bool fInUpdate = false;
	BRect fUpdateRect;                // bounds of what is being redrawn
	// The update's one painter, its origin set for the view that draws
	// now, and where that view may draw (window coordinates): its drawing
	// calls use them as they stand.
	Painter* fPainter = nullptr;
	const BView* fPaintingView = nullptr;
	std::vector<BRect> fPaintingClip;
	bool fCaptureInside = false;


	std::unique_ptr<WindowClient> fClient;
};
