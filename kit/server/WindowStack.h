#pragma once
// The display server's windows in stacking order, and which one has the
// focus: layers (normal, floating, modal, floating-all, open menus),
// windows that never take the focus, modal windows that keep it from the
// others, B_AVOID_FRONT. No threads and no locks of its own: the server
// calls it with its registry locked, and tests drive it alone.
//
// One rule says which window gets the focus when the focused one goes
// (closes, hides or gives it up): a shown modal window first, else the
// window that had the focus most recently and can take it, else the front
// one that can; else none.

#include <vector>

#include "SupportDefs.h"
#include "WindowDefs.h"

class WindowStack {
public:
	// A new window is hidden, at the back of its layer.
	void Add(int32 token, window_look look, window_feel feel, uint32 flags);
	void Remove(int32 token);
	void SetLookFeelFlags(int32 token, window_look look, window_feel feel, uint32 flags);
	// Showing raises the window (unless B_AVOID_FRONT) and gives it the
	// focus when it can take it; hiding hands the focus on.
	void SetVisible(int32 token, bool visible);
	// The window is chosen (the program asks, or the user clicks it): to
	// the front unless B_AVOID_FRONT, with the focus when it can take it. A
	// window behind a modal one brings the modal one forward instead.
	void Activate(int32 token);
	// The window gives the focus up if it has it.
	void Deactivate(int32 token);
	// Another program took the focus.
	void FocusElsewhere();

	int32 Active() const { return fActive; }
	bool IsVisible(int32 token) const;
	bool IsMenu(int32 token) const;
	bool NeverFocused(int32 token) const;
	// A shown modal window keeps input from the windows below its layer.
	bool BlockedByModal(int32 token) const;
	// Where keys go: the front open menu, else the active window.
	int32 KeyTarget() const;
	std::vector<int32> FrontToBack() const;
	int32 Front() const;
	std::vector<int32> VisibleMenus() const;

private:
	struct Entry {
		int32 token = 0;
		window_look look = B_TITLED_WINDOW_LOOK;
		window_feel feel = B_NORMAL_WINDOW_FEEL;
		uint32 flags = 0;
		bool visible = false;
	};

	Entry* Find(int32 token);
	const Entry* Find(int32 token) const;
	static int32 Layer(const Entry& entry);
	static bool TakesFocus(const Entry& entry);
	void Restack(int32 token, bool toFront);
	// The focus moves from the window that goes (or 0) by the one rule.
	void HandFocusOn(int32 leaving);
	void SetActive(int32 token);

	std::vector<Entry> fEntries;       // back to front
	std::vector<int32> fHistory;       // windows that had the focus, latest last
	int32 fActive = 0;
};
