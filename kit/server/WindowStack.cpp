/*
 * Sorts windows by layer in one vector, back to front, and moves a single focus among them. A
 * change of place ends in Restack, which takes the entry out and puts it in again, so pointers and
 * iterators into the vector do not outlive that call. Focus changes end in SetActive; when the
 * holder goes, HandFocusOn picks its successor. Token 0 stands for no window.
 */
#include "WindowStack.h"

#include <algorithm>

WindowStack::Entry* WindowStack::Find(int32 token)
{
	for (Entry& entry : fEntries) {
		if (entry.token == token)
			return &entry;
	}
	return nullptr;
}

const WindowStack::Entry* WindowStack::Find(int32 token) const
{
	for (const Entry& entry : fEntries) {
		if (entry.token == token)
			return &entry;
	}
	return nullptr;
}

int32 WindowStack::Layer(const Entry& entry)
{
	return window_layer(entry.feel);
}

bool WindowStack::TakesFocus(const Entry& entry)
{
	return !never_focused(entry.look, entry.feel, entry.flags);
}

void WindowStack::Add(int32 token, window_look look, window_feel feel, uint32 flags)
{
	// A second Add for a known token changes nothing, not even its look or feel.
	if (Find(token))
		return;
	Entry entry;
	entry.token = token;
	entry.look = look;
	entry.feel = feel;
	entry.flags = flags;
	fEntries.insert(fEntries.begin(), entry);
	// The front of the vector is the right place just for the lowest layer; Restack lifts the
	// entry past the layers below its own.
	Restack(token, false);
}

void WindowStack::Remove(int32 token)
{
	if (!Find(token))
		return;
	std::erase_if(fEntries, [token](const Entry& e) { return e.token == token; });
	// Dropped here so that the history names only windows still in fEntries.
	std::erase(fHistory, token);
	if (fActive == token)
		HandFocusOn(token);
}

void WindowStack::SetLookFeelFlags(int32 token, window_look look, window_feel feel,
	uint32 flags)
{
	Entry* entry = Find(token);
	if (!entry)
		return;
	entry->look = look;
	entry->feel = feel;
	entry->flags = flags;
	Restack(token, false);
	if (fActive == token && !TakesFocus(*entry))
		HandFocusOn(token);
}

void WindowStack::SetVisible(int32 token, bool visible)
{
	Entry* entry = Find(token);
	if (!entry || entry->visible == visible)
		return;
	entry->visible = visible;
	if (visible) {
		// Both answers are read before Restack, after which entry may point at another window's
		// slot.
		bool front = (entry->flags & B_AVOID_FRONT) == 0;
		bool focus = TakesFocus(*entry) && !BlockedByModal(token);
		Restack(token, front);
		if (focus)
			SetActive(token);
	} else if (fActive == token) {
		HandFocusOn(token);
	}
}

void WindowStack::Activate(int32 token)
{
	const Entry* entry = Find(token);
	if (!entry || !entry->visible)
		return;
	if (BlockedByModal(token)) {
		// The modal window that blocks it comes forward instead.
		for (auto i = fEntries.rbegin(); i != fEntries.rend(); ++i) {
			if (i->visible && is_modal_feel(i->feel) && i->token != token) {
				// The token is copied because Restack invalidates the iterator.
				int32 modal = i->token;
				Restack(modal, true);
				SetActive(modal);
				return;
			}
		}
		return;
	}
	bool focus = TakesFocus(*entry);
	if ((entry->flags & B_AVOID_FRONT) == 0)
		Restack(token, true);
	if (focus)
		SetActive(token);
}

void WindowStack::Deactivate(int32 token)
{
	if (token != 0 && fActive == token)
		HandFocusOn(token);
}

void WindowStack::FocusElsewhere()
{
	SetActive(0);
}

void WindowStack::HandFocusOn(int32 leaving)
{
	auto usable = [&](const Entry& e) {
		return e.token != leaving && e.visible && TakesFocus(e);
	};
	// A shown modal window first: nothing behind it may have the focus.
	for (auto i = fEntries.rbegin(); i != fEntries.rend(); ++i) {
		if (usable(*i) && is_modal_feel(i->feel)) {
			SetActive(i->token);
			return;
		}
	}
	for (auto i = fHistory.rbegin(); i != fHistory.rend(); ++i) {
		const Entry* e = Find(*i);
		// With history 3, 5, 7 and 7 leaving, a hidden 5 is passed over and 3 gets the focus. The
		// modal test still matters: a shown modal window that refuses the focus was skipped above,
		// yet it blocks the windows below its layer.
		if (e && usable(*e) && !BlockedByModal(*i)) {
			SetActive(*i);
			return;
		}
	}
	for (auto i = fEntries.rbegin(); i != fEntries.rend(); ++i) {
		if (usable(*i) && !BlockedByModal(i->token)) {
			SetActive(i->token);
			return;
		}
	}
	SetActive(0);
}

void WindowStack::SetActive(int32 token)
{
	fActive = token;
	if (token) {
		// Each token is kept once, so a return to an old window moves it to the end: 3, 5, 7
		// becomes 5, 7, 3.
		std::erase(fHistory, token);
		fHistory.push_back(token);
	}
}

// Keeps fEntries sorted by layer. With layers 0 0 1 2 left in the vector, a window of layer 1 goes
// in at index 3 with toFront, above its peer, and at index 2 without, below it.
void WindowStack::Restack(int32 token, bool toFront)
{
	auto it = std::find_if(fEntries.begin(), fEntries.end(),
		[token](const Entry& e) { return e.token == token; });
	if (it == fEntries.end())
		return;
	Entry entry = *it;
	fEntries.erase(it);
	int32 layer = Layer(entry);
	size_t at;
	if (toFront) {
		// Above every window of its layer and below the higher layers.
		at = fEntries.size();
		while (at > 0 && Layer(fEntries[at - 1]) > layer)
			at--;
	} else {
		at = 0;
		while (at < fEntries.size() && Layer(fEntries[at]) < layer)
			at++;
	}
	fEntries.insert(fEntries.begin() + ptrdiff_t(at), entry);
}

bool WindowStack::IsVisible(int32 token) const
{
	const Entry* entry = Find(token);
	return entry && entry->visible;
}

bool WindowStack::IsMenu(int32 token) const
{
	const Entry* entry = Find(token);
	return entry && entry->feel == kMenuWindowFeel;
}

bool WindowStack::NeverFocused(int32 token) const
{
	const Entry* entry = Find(token);
	// An unknown token counts as one that cannot take the focus.
	return !entry || !TakesFocus(*entry);
}

bool WindowStack::BlockedByModal(int32 token) const
{
	const Entry* entry = Find(token);
	// Modal windows, floating-all windows and menus have layer 2 or more and are not blocked. For
	// the rest, one shown modal window of whichever modal feel is enough.
	if (!entry || Layer(*entry) >= 2)
		return false;
	for (const Entry& other : fEntries) {
		if (other.token != token && other.visible && is_modal_feel(other.feel))
			return true;
	}
	return false;
}

int32 WindowStack::KeyTarget() const
{
	for (auto i = fEntries.rbegin(); i != fEntries.rend(); ++i) {
		if (i->visible && i->feel == kMenuWindowFeel)
			return i->token;
	}
	// While a modal window blocks the active one, keys go nowhere instead of to the modal window.
	if (fActive && IsVisible(fActive) && !BlockedByModal(fActive))
		return fActive;
	return 0;
}

std::vector<int32> WindowStack::FrontToBack() const
{
	std::vector<int32> order;
	order.reserve(fEntries.size());
	// Hidden windows are listed too; Front is the one that skips them.
	for (auto i = fEntries.rbegin(); i != fEntries.rend(); ++i)
		order.push_back(i->token);
	return order;
}

int32 WindowStack::Front() const
{
	for (auto i = fEntries.rbegin(); i != fEntries.rend(); ++i) {
		if (i->visible)
			return i->token;
	}
	return 0;
}

std::vector<int32> WindowStack::VisibleMenus() const
{
	std::vector<int32> menus;
	// The order is back to front, so the front menu comes last.
	for (const Entry& entry : fEntries) {
		if (entry.visible && entry.feel == kMenuWindowFeel)
			menus.push_back(entry.token);
	}
	return menus;
}
