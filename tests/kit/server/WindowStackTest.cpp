// The window stack alone, without a server or threads: which window has the
// focus and which is in front after each step a program or a user takes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowStack.h"

namespace {

// Numbering starts at 1 because the stack answers 0 when no window is active, in front or due the
// keys.
enum : int32 { A = 1, B, Modal, Floating, Tip, Menu, Behind };

// The expected tokens describe the stack right after act has run, with 0 for none.
struct Step {
	const char* what;
	std::function<void(WindowStack&)> act;
	int32 active;
	int32 front;
};

// Steps share one stack, so each starts from the state the previous one left. A mismatch doesn't
// stop the run, so one wrong step can make later ones fail too; the trace names the step.
void run(WindowStack& stack, const std::vector<Step>& steps)
{
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		step.act(stack);
		EXPECT_EQ(stack.Active(), step.active);
		EXPECT_EQ(stack.Front(), step.front);
	}
}

// Two document windows and the others a program shows around them.
WindowStack make_stack()
{
	// Added windows start hidden: the first step of the focus test expects 0 for both active and
	// front.
	WindowStack stack;
	stack.Add(A, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	stack.Add(B, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	stack.Add(Modal, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, 0);
	stack.Add(Floating, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, 0);
	stack.Add(Tip, B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FOCUS);
	// Unlike the tooltip, the menu has no B_AVOID_FOCUS flag; its feel alone must keep it from
	// taking the focus when shown.
	stack.Add(Menu, B_NO_BORDER_WINDOW_LOOK, kMenuWindowFeel, 0);
	stack.Add(Behind, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_AVOID_FRONT);
	return stack;
}

} // namespace

TEST(WindowStackTest, FocusMovesByOneRule)
{
	WindowStack stack = make_stack();
	// The returned lambdas copy t, since they run after the helper has returned.
	auto show = [](int32 t) { return [t](WindowStack& s) { s.SetVisible(t, true); }; };
	auto hide = [](int32 t) { return [t](WindowStack& s) { s.SetVisible(t, false); }; };
	auto pick = [](int32 t) { return [t](WindowStack& s) { s.Activate(t); }; };
	auto drop = [](int32 t) { return [t](WindowStack& s) { s.Deactivate(t); }; };
	auto remove = [](int32 t) { return [t](WindowStack& s) { s.Remove(t); }; };
	// Row order matters, as the focus falls back through earlier holders. When A gives it up after
	// the modal window closes, B gets it, having held it before A, yet A stays in front: losing
	// the focus doesn't reorder the windows.
	run(stack, {
		{"nothing shows", [](WindowStack&) {}, 0, 0},
		{"the first window shows", show(A), A, A},
		{"a second one shows", show(B), B, B},
		{"a click on the first", pick(A), A, A},
		{"a window that avoids the front shows behind, with the focus", show(Behind), Behind, A},
		{"the user picks it: it stays behind", pick(Behind), Behind, A},
		{"it hides: the window that had the focus before gets it", hide(Behind), A, A},
		{"a floating window shows above, with the focus", show(Floating), Floating, Floating},
		{"the first window is picked: the floating one stays above", pick(A), A, Floating},
		{"the floating one hides", hide(Floating), A, A},
		{"a tooltip shows above everything and leaves the focus", show(Tip), A, Tip},
		{"a menu opens above the tooltip and leaves the focus", show(Menu), A, Menu},
		{"the menu is dismissed", hide(Menu), A, Tip},
		{"the tooltip goes", hide(Tip), A, A},
		{"a modal window shows with the focus", show(Modal), Modal, Modal},
		{"a click behind it brings the modal window back", pick(B), Modal, Modal},
		{"the modal window gives the focus up: none behind it may take it", drop(Modal), 0,
			Modal},
		{"the user picks the window behind: the modal one comes instead", pick(A), Modal,
			Modal},
		{"the modal window closes: the focus goes back", remove(Modal), A, A},
		{"the first gives the focus up: back to the second", drop(A), B, A},
		{"giving up a focus it does not have changes nothing", drop(A), B, A},
		{"the focused window closes", remove(B), A, A},
		{"another program takes the focus", [](WindowStack& s) { s.FocusElsewhere(); }, 0, A},
		{"the last window hides", hide(A), 0, 0},
	});
}

TEST(WindowStackTest, KeysGoToTheOpenMenuElseTheActiveWindowUnlessAModalBlocksIt)
{
	WindowStack stack = make_stack();
	stack.SetVisible(A, true);
	EXPECT_EQ(stack.KeyTarget(), A);
	stack.SetVisible(Menu, true);
	EXPECT_EQ(stack.KeyTarget(), Menu);
	// Hidden first, because an open menu would take the keys ahead of the modal window.
	stack.SetVisible(Menu, false);
	stack.SetVisible(Modal, true);
	EXPECT_TRUE(stack.BlockedByModal(A));
	EXPECT_FALSE(stack.BlockedByModal(Tip));
	EXPECT_EQ(stack.KeyTarget(), Modal);
	// A and Modal remain visible, but with no active window and no open menu the keys have no
	// target.
	stack.FocusElsewhere();
	EXPECT_EQ(stack.KeyTarget(), 0);
	// Hidden windows keep their place in this list: only A and Modal are visible here, yet all
	// seven tokens are expected.
	EXPECT_EQ(stack.FrontToBack(),
		(std::vector<int32>{Menu, Tip, Modal, Floating, A, B, Behind}));
}
