/*
 * Draws a labelled box showing the current choice and runs its pop-up without sharing the menu
 * between threads. OpenMenu builds a copy of the menu and hands it to a MenuWindow; while the
 * button stays down, the mouse methods forward the pointer to that window as track messages. The
 * window answers with kMenuWindowClosed and a row index, and MessageReceived looks that row up in
 * the field's own menu, marks it in radio mode and invokes it. fMenuOpen holds from opening until
 * that answer and keeps a second window from opening.
 */
#include "MenuField.h"

#include <algorithm>
#include <cmath>

#include "ControlLook.h"
#include "Menu.h"
#include "MenuItem.h"
#include "MenuWindow.h"
#include "Message.h"
#include "OS.h"
#include "Screen.h"
#include "Window.h"

namespace {

constexpr float kLabelGap = 6;
constexpr float kTextInset = 6;
constexpr float kMarkerRoom = 16;

} // namespace

// When the input being handled happened, by the server's clock: how long a
// button was held must not depend on how busy the window was.
bigtime_t BMenuField::EventTime() const
{
	// Falls back to the present time when no message is being handled or it carries no time.
	bigtime_t when = 0;
	if (Window() == nullptr || Window()->CurrentMessage() == nullptr
		|| Window()->CurrentMessage()->FindInt64("when", &when) != B_OK)
		return system_time();
	return when;
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fMenu(menu),
	  fLabel(label != nullptr ? label : "")
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	// A label 41.3 wide puts the divider at 42 + 6 = 48; without a label the box starts at the
	// left edge.
	if (!fLabel.IsEmpty())
		fDivider = std::ceil(StringWidth(fLabel.String())) + kLabelGap;
	if (fMenu != nullptr)
		fMenu->fField = this;
}

BMenuField::~BMenuField()
{
	// The back pointer goes first, so that the menu's teardown has no field left to notify.
	if (fMenu != nullptr) {
		fMenu->fField = nullptr;
		delete fMenu;
	}
}

void BMenuField::SetLabel(const char* label)
{
	// The divider does not follow the new text; SetDivider moves it.
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BMenuField::SetDivider(float divider)
{
	fDivider = std::max(0.0f, divider);
	Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	Invalidate();
}

const char* BMenuField::FieldText() const
{
	// The pointer is borrowed from the item or the menu, so it must not be kept across a change of
	// label.
	if (fMenu == nullptr)
		return "";
	if (fMenu->IsLabelFromMarked()) {
		if (BMenuItem* marked = fMenu->FindMarked())
			return marked->Label();
	}
	return fMenu->Name() != nullptr ? fMenu->Name() : "";
}

void BMenuField::MenuChanged()
{
	if (Window() != nullptr)
		Invalidate();
}

BRect BMenuField::BoxFrame()
{
	BRect bounds = Bounds();
	// Measures every label, not just the shown one, so the box keeps its width when the choice
	// changes.
	float widest = std::ceil(StringWidth(FieldText()));
	if (fMenu != nullptr) {
		for (int32 i = 0; i < fMenu->CountItems(); i++)
			widest = std::max(widest, std::ceil(StringWidth(fMenu->ItemAt(i)->Label())));
	}
	float height = ControlLook::LineHeight(this) + 8;
	// Centres the box in pixels: bounds from 0 to 29 and a line height of 14 give height 22, top
	// (30 - 22) / 2 = 4 and bottom 4 + 22 - 1 = 25.
	float top = std::max(bounds.top, std::floor(bounds.top + (bounds.Height() + 1 - height) / 2));
	float right = std::min(bounds.right,
		bounds.left + fDivider + kTextInset + widest + kMarkerRoom + 4);
	return BRect(bounds.left + fDivider, top, right, std::min(bounds.bottom, top + height - 1));
}

void BMenuField::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BMenuField::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ViewColor());
	FillRect(bounds);
	BRect box = BoxFrame();
	bool focused = IsFocus() && Window() != nullptr && Window()->IsActive();

	if (!fLabel.IsEmpty()) {
		SetHighColor(fEnabled ? ControlLook::kText : ControlLook::kDisabledText);
		SetLowColor(ViewColor());
		DrawString(fLabel.String(), BPoint(bounds.left, ControlLook::Baseline(this, box)));
	}

	// A raised box: the outline (blue with the focus), a bevel, the face.
	SetHighColor(focused ? ControlLook::kFocus : ControlLook::kOutline);
	StrokeRect(box);
	BRect face = box.InsetByCopy(1, 1);
	SetHighColor(fMenuOpen ? ControlLook::kButtonPressed : ControlLook::kButtonFace);
	FillRect(face);
	ControlLook::DrawBevel(this, face, ControlLook::kLight, ControlLook::kShadow);
	// A drop shadow under the right and bottom edges, as menus have.
	SetHighColor(ControlLook::kShadow);
	if (box.right + 1 <= bounds.right)
		StrokeLine(BPoint(box.right + 1, box.top + 2), BPoint(box.right + 1, box.bottom + 1));
	if (box.bottom + 1 <= bounds.bottom)
		StrokeLine(BPoint(box.left + 2, box.bottom + 1), BPoint(box.right + 1, box.bottom + 1));

	SetHighColor(fEnabled ? ControlLook::kText : ControlLook::kDisabledText);
	SetLowColor(fMenuOpen ? ControlLook::kButtonPressed : ControlLook::kButtonFace);
	DrawString(FieldText(), BPoint(face.left + kTextInset - 1, ControlLook::Baseline(this, face)));

	// The pop-up marker: a small triangle pointing down at the right.
	BRect marker(face.right - kMarkerRoom + 3, face.top, face.right - 3, face.bottom);
	ControlLook::DrawArrow(this, marker, kArrowDown,
		fEnabled ? ControlLook::kText : ControlLook::kDisabledText);
}

bool BMenuField::OpenMenu()
{
	if (fMenuOpen || !fEnabled || fMenu == nullptr || fMenu->CountItems() == 0
		|| Window() == nullptr)
		return false;

	// The window's thread owns the copy; the field's menu stays here.
	BMenu* copy = new BMenu(fMenu->Name(), fMenu->Layout());
	// The copy takes the field's font before it is measured below.
	BFont font;
	GetFont(&font);
	copy->SetFont(&font);
	int32 marked = -1;
	for (int32 i = 0; i < fMenu->CountItems(); i++) {
		BMenuItem* item = fMenu->ItemAt(i);
		// No message goes along: the window only reports an index, and the field invokes its own
		// item.
		BMenuItem* shown = new BMenuItem(item->Label(), nullptr);
		shown->SetEnabled(item->IsEnabled());
		if (item->IsMarked()) {
			shown->SetMarked(true);
			marked = i;
		}
		copy->AddItem(shown);
	}
	copy->SetEnabled(fMenu->IsEnabled());

	float width;
	float height;
	copy->GetPreferredSize(&width, &height);
	BRect box = ConvertToScreen(BoxFrame());
	width = std::max(width, box.Width());
	// The marked row opens over the box, as the classic pop-up does.
	float rowHeight = copy->ItemHeight();
	// With box.top 100, a 24 pixel box, 18 pixel rows and row 2 marked, top is 100 - 1 - 36 + 3 =
	// 66. With no mark, row 0 takes that place.
	float top = box.top - 1 - std::max(marked, int32(0)) * rowHeight
		+ std::floor((box.Height() + 1 - rowHeight) / 2);
	BRect frame(box.left, top, box.left + width, top + height);
	BRect screen = BScreen().Frame();
	// The top and left corrections come last, so a menu larger than the screen keeps its top and
	// left edges visible.
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);

	fMenuOpen = true;
	Invalidate();
	MenuWindow* window = new MenuWindow(frame, copy, marked, BMessenger(this));
	fMenuWindow = BMessenger(window);
	window->Show();
	return true;
}

void BMenuField::SendTrack(BPoint where, bool released, bigtime_t held)
{
	BMessage track(kMenuWindowTrack);
	track.AddPoint("screen_where", ConvertToScreen(where));
	track.AddBool("released", released);
	if (released)
		track.AddInt64("held", held);
	fMenuWindow.SendMessage(&track);
}

void BMenuField::MouseDown(BPoint where)
{
	if (!fEnabled)
		return;
	if (!IsFocus() && (Flags() & B_NAVIGABLE) != 0)
		MakeFocus(true);
	// The empty space right of the box opens the menu too; the label does not.
	if ((BoxFrame().Contains(where) || where.x >= fDivider) && OpenMenu()) {
		// The button may stay down and drag to a row: the press follows
		// the pointer into the menu's window.
		fTracking = true;
		fPressedWhen = EventTime();
		SetMouseEventMask(B_POINTER_EVENTS, 0);
		// Sent at once so the window learns the row the press started on, which it compares later
		// moves with.
		SendTrack(where, false);
	}
}

void BMenuField::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
	if (fTracking && fMenuOpen)
		SendTrack(where, false);
	BView::MouseMoved(where, transit, dragged);
}

void BMenuField::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	if (fMenuOpen)
		SendTrack(where, true, EventTime() - fPressedWhen);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_SPACE:
			case B_ENTER:
			case B_UP_ARROW:
			case B_DOWN_ARROW:
				// The key is used up even when the menu can't open.
				OpenMenu();
				return;
			default:
				break;
		}
	}
	BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
	// The window takes the focus away before it tells the view, so losing
	// it is never skipped.
	if (focus && IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BMenuField::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	Invalidate();
}

void BMenuField::MessageReceived(BMessage* message)
{
	if (message->what != kMenuWindowClosed) {
		BView::MessageReceived(message);
		return;
	}
	// Reset for a cancelled menu as well, or the field could never open again.
	fMenuOpen = false;
	fTracking = false;
	fMenuWindow = BMessenger();
	Invalidate();
	int32 index = -1;
	message->FindInt32("index", &index);
	// The index refers to the copy, so the item is looked up and its enabled state checked again:
	// the menu may have changed while the window was open.
	BMenuItem* item = fMenu != nullptr ? fMenu->ItemAt(index) : nullptr;
	if (item == nullptr || !item->IsEnabled())
		return;
	if (fMenu->IsRadioMode())
		item->SetMarked(true);
	item->Invoke();
}

void BMenuField::FrameResized(float width, float height)
{
	Invalidate();
	BView::FrameResized(width, height);
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	BRect box = BoxFrame();
	// One more column than the box, for the drop shadow; the height leaves a row for it likewise.
	if (width != nullptr)
		*width = box.right + 1;
	if (height != nullptr)
		*height = ControlLook::LineHeight(this) + 8 - 1 + 1;
}
