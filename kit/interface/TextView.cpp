/*
 * Shows and edits the text of a TextBuffer. Keys, the mouse and the clipboard change the buffer
 * and then go through Changed, which brings the caret into sight, asks for a redraw and reports
 * edits to subclasses. Lines are laid out lazily: setters mark the layout as stale, and methods
 * that need the line starts call Layout first. Drawing and hit testing use the same line starts,
 * text rectangle and sideways scroll, so a click lands on the character seen there.
 */
#include "TextView.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "Clipboard.h"
#include "ControlLook.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "Window.h"

namespace {

// Takes the modifiers from the message being handled, not from the keyboard's present state. With
// no window, no current message or no such field the result is 0, as if no modifier were held.
int32 CurrentModifiers(BView* view)
{
	int32 mods = 0;
	if (view->Window() != nullptr && view->Window()->CurrentMessage() != nullptr)
		view->Window()->CurrentMessage()->FindInt32("modifiers", &mods);
	return mods;
}

bool IsSpace(char c)
{
	return c == ' ' || c == '\t';
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTextRect(textRect)
{
	SetViewColor(ControlLook::kFieldBackground);
	SetLowColor(ControlLook::kFieldBackground);
}

BTextView::~BTextView() = default;

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	fLayoutValid = false;
}

void BTextView::SetText(const char* text)
{
	fBuffer.SetText(text);
	fBuffer.Select(fBuffer.Length(), fBuffer.Length());
	fScrollX = 0;
	Changed(false);
}

bool BTextView::Insert(const char* text)
{
	bool refused = fBuffer.Insert(text);
	Changed(true);
	return refused;
}

// Does not ask whether the view is editable; Cut makes that check before calling.
void BTextView::Delete()
{
	if (fBuffer.DeleteSelection())
		Changed(true);
}

void BTextView::Select(int32 start, int32 end)
{
	fBuffer.Select(start, end);
	Changed(false);
}

void BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != nullptr)
		*start = fBuffer.SelectionStart();
	if (end != nullptr)
		*end = fBuffer.SelectionEnd();
}

void BTextView::SelectAll()
{
	fBuffer.SelectAll();
	Changed(false);
}

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	Invalidate();
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// A view that cannot be selected keeps no selection: it shrinks to the caret.
	if (!selectable)
		fBuffer.Select(fBuffer.Caret(), fBuffer.Caret());
	Invalidate();
}

void BTextView::SetMultiLine(bool multiLine)
{
	fMultiLine = multiLine;
	fBuffer.SetSingleLine(!multiLine);
	fLayoutValid = false;
	Invalidate();
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	fLayoutValid = false;
	Invalidate();
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	fLayoutValid = false;
	Invalidate();
}

float BTextView::LineHeight()
{
	return ControlLook::LineHeight(this);
}

// Measures the bytes from one offset up to another through a terminated copy. An empty or reversed
// range is 0 wide, which Draw and PointAt can rely on at the start of a line.
float BTextView::WidthOf(int32 from, int32 to)
{
	if (to <= from)
		return 0;
	BString part(Text() + from, to - from);
	return StringWidth(part.String());
}

// Fills fLineStarts with the offset at which each line begins. With word wrap and room for five
// equally wide characters, "ab cd ef" gives the starts 0 and 6: the space at 5 is the last one
// whose left part still fits, and the next line begins after it.
void BTextView::Layout()
{
	if (fLayoutValid)
		return;
	fLayoutValid = true;
	fLineStarts.clear();
	// There is at least one line, even for an empty text, so index 0 may be used after any layout.
	fLineStarts.push_back(0);
	if (!fMultiLine)
		return;
	const char* text = Text();
	int32 length = TextLength();
	// A rectangle's Width is right minus left, one less than the pixels it covers.
	float width = fTextRect.Width() + 1;
	int32 start = 0;
	// The test includes length itself so that a text ending in a line break gets an empty last
	// line: "a\n" gives the starts 0 and 2.
	while (start <= length) {
		int32 end = start;
		while (end < length && text[end] != '\n')
			end++;
		// Break the paragraph [start, end) into lines that fit.
		int32 lineStart = start;
		while (fWordWrap && width > 0 && WidthOf(lineStart, end) > width) {
			// The search keeps the last space that fits and stops at the first that does not; -1
			// means no space will do.
			int32 cut = -1;
			for (int32 i = lineStart + 1; i < end; i++) {
				if (IsSpace(text[i]) && WidthOf(lineStart, i) <= width)
					cut = i;
				else if (IsSpace(text[i]))
					break;
			}
			int32 next;
			if (cut > lineStart) {
				next = cut + 1;
			} else {
				// One word wider than the line: cut it where it overflows,
				// but take at least one character.
				next = fBuffer.NextCharOffset(lineStart);
				while (next < end && WidthOf(lineStart, fBuffer.NextCharOffset(next)) <= width)
					next = fBuffer.NextCharOffset(next);
			}
			fLineStarts.push_back(next);
			lineStart = next;
		}
		if (end >= length)
			break;
		start = end + 1;
		fLineStarts.push_back(start);
	}
}

int32 BTextView::CountLines()
{
	Layout();
	return int32(fLineStarts.size());
}

float BTextView::TextHeight()
{
	return CountLines() * LineHeight();
}

int32 BTextView::LineOf(int32 offset)
{
	Layout();
	auto it = std::upper_bound(fLineStarts.begin(), fLineStarts.end(), offset);
	return std::max(int32(0), int32(it - fLineStarts.begin()) - 1);
}

int32 BTextView::LineEnd(int32 line)
{
	Layout();
	if (line + 1 >= int32(fLineStarts.size()))
		return TextLength();
	int32 end = fLineStarts[size_t(line + 1)];
	// The break itself (a '\n' or the space wrapped at) is not drawn.
	if (end > fLineStarts[size_t(line)] && (Text()[end - 1] == '\n' || IsSpace(Text()[end - 1])))
		end--;
	return end;
}

BPoint BTextView::PointAt(int32 offset, float* lineHeight)
{
	font_height height;
	GetFontHeight(&height);
	float lh = LineHeight();
	// LineOf runs Layout, so it must come before fLineStarts is read.
	int32 line = LineOf(offset);
	int32 start = fLineStarts[size_t(line)];
	// An offset beyond the drawn end of its line, such as one after the space wrapped at, is
	// placed at that end.
	float x = fTextRect.left - fScrollX + WidthOf(start, std::min(offset, LineEnd(line)));
	float y = fTextRect.top + line * lh + std::ceil(height.ascent);
	if (!fMultiLine)
		y = ControlLook::Baseline(this, fTextRect);
	if (lineHeight != nullptr)
		*lineHeight = lh;
	return BPoint(x, y);
}

// Picks the line by height, with points above or below the text taken to the first or last line,
// then searches that line for the character boundary. A one-line view ignores the height.
int32 BTextView::OffsetAt(BPoint point)
{
	Layout();
	float lh = LineHeight();
	int32 line = 0;
	if (fMultiLine && lh > 0) {
		line = int32(std::floor((point.y - fTextRect.top) / lh));
		line = std::clamp(line, int32(0), int32(fLineStarts.size()) - 1);
	}
	int32 start = fLineStarts[size_t(line)];
	int32 end = LineEnd(line);
	float x = point.x - (fTextRect.left - fScrollX);
	if (x <= 0)
		return start;
	// The last character boundary whose left part is not wider than x,
	// found by halving (widths grow with the offset).
	int32 low = start;
	int32 high = end;
	while (low < high) {
		// Rounding up keeps mid above low, but CharStart can bring it back. For a two-byte
		// character with low 0 and high 2, mid is 1 and moves back to 0; stepping to the next
		// character then gives 2, so the loop ends.
		int32 mid = fBuffer.CharStart(low + (high - low + 1) / 2);
		if (mid <= low)
			mid = fBuffer.NextCharOffset(low);
		if (WidthOf(start, mid) <= x)
			low = mid;
		else
			high = fBuffer.PreviousCharOffset(mid);
	}
	// Past the middle of the next character: the caret goes after it.
	if (low < end) {
		int32 next = fBuffer.NextCharOffset(low);
		float left = WidthOf(start, low);
		float right = WidthOf(start, next);
		if (x - left > (right - left) / 2)
			return next;
	}
	return low;
}

// Scrolls a one-line view just when the caret is out of sight, and then a little further, so that
// some text shows beyond it. With 90 pixels visible, a caret at 200 and a text 300 wide, the
// scroll goes from 0 to 134; a caret at 50 after that brings it back to 26.
void BTextView::ScrollToCaret()
{
	if (fMultiLine)
		return;
	float visible = fTextRect.Width();
	float caretX = WidthOf(0, fBuffer.Caret());
	float total = WidthOf(0, TextLength());
	if (caretX - fScrollX > visible)
		fScrollX = caretX - visible + std::min(visible / 3, 24.0f);
	if (caretX < fScrollX)
		fScrollX = std::max(0.0f, caretX - std::min(visible / 3, 24.0f));
	// Keeps the scroll from going past the end of the text after a deletion or a widening.
	fScrollX = std::clamp(fScrollX, 0.0f, std::max(0.0f, total - visible + 1));
	if (total <= visible)
		fScrollX = 0;
}

// The layout is dropped before scrolling and drawing use the new text. TextChanged comes last,
// when the view's own state is settled, since a subclass may do anything there.
void BTextView::Changed(bool textChanged)
{
	if (textChanged)
		fLayoutValid = false;
	ScrollToCaret();
	Invalidate();
	if (textChanged)
		TextChanged();
}

void BTextView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ViewColor());
	FillRect(bounds);
	Layout();

	bool active = IsFocus() && Window() != nullptr && Window()->IsActive();
	int32 selStart = fBuffer.SelectionStart();
	int32 selEnd = fBuffer.SelectionEnd();
	font_height height;
	GetFontHeight(&height);
	float lh = LineHeight();
	for (size_t i = 0; i < fLineStarts.size(); i++) {
		int32 start = fLineStarts[i];
		int32 end = LineEnd(int32(i));
		BPoint origin = PointAt(start);
		float top = origin.y - std::ceil(height.ascent);
		// Lines run downward, so those after this one are below the view too.
		if (top > bounds.bottom)
			break;
		// The selection shows just while the view has the focus in an active window; the buffer
		// keeps it meanwhile.
		if (active && fSelectable && selEnd > start && selStart <= end
			&& fBuffer.HasSelection()) {
			float left = origin.x + WidthOf(start, std::max(start, selStart));
			float right = origin.x + WidthOf(start, std::min(end, selEnd));
			// A selected line break shows as a little room after the text.
			if (selEnd > end && end < TextLength())
				right += 4;
			SetHighColor(ControlLook::kSelection);
			FillRect(BRect(left, top, right - 1, top + lh - 1));
		}
		if (end > start) {
			BString line(Text() + start, end - start);
			SetHighColor(ControlLook::kText);
			SetLowColor(ViewColor());
			DrawString(line.String(), origin);
		}
	}
	if (active && fEditable && !fBuffer.HasSelection()) {
		float lineHeight;
		BPoint caret = PointAt(fBuffer.Caret(), &lineHeight);
		float top = caret.y - std::ceil(height.ascent);
		SetHighColor(ControlLook::kText);
		StrokeLine(BPoint(caret.x, top), BPoint(caret.x, top + lineHeight - 1));
	}
}

// Widens byte by byte. That is sound in UTF-8, because the bytes of a longer character never equal
// a space, a tab or a line break. In "ab cd" offset 2 selects "ab"; between two spaces the
// selection is empty.
void BTextView::SelectWordAt(int32 offset)
{
	const char* text = Text();
	int32 start = offset;
	int32 end = offset;
	auto word = [](char c) { return !IsSpace(c) && c != '\n'; };
	while (start > 0 && word(text[start - 1]))
		start--;
	while (end < TextLength() && word(text[end]))
		end++;
	fBuffer.Select(start, end);
}

void BTextView::MouseDown(BPoint where)
{
	if (!IsFocus() && (fEditable || fSelectable))
		MakeFocus(true);
	if (!fSelectable)
		return;
	int32 offset = OffsetAt(where);
	int32 clicks = 1;
	int32 mods = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		Window()->CurrentMessage()->FindInt32("modifiers", &mods);
	}
	if (clicks == 2) {
		SelectWordAt(offset);
	} else if (clicks >= 3) {
		fBuffer.SelectAll();
	} else if ((mods & B_SHIFT_KEY) != 0) {
		fBuffer.SetCaretAndAnchor(offset, fBuffer.Anchor());
	} else {
		fBuffer.Select(offset, offset);
	}
	// Read after the selection is set, so that dragging on from a Shift click still extends from
	// the old anchor.
	fTrackAnchor = fBuffer.Anchor();
	fTracking = clicks == 1;
	// Makes this view the window's mouse capture, so that a drag can be followed beyond its edges.
	if (fTracking)
		SetMouseEventMask(B_POINTER_EVENTS, 0);
	Changed(false);
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
	if (fTracking) {
		fBuffer.SetCaretAndAnchor(OffsetAt(where), fTrackAnchor);
		Changed(false);
	}
	BView::MouseMoved(where, transit, dragged);
}

void BTextView::MouseUp(BPoint where)
{
	fTracking = false;
}

bool BTextView::ShortcutKey(char* key)
{
	// Ctrl (or Alt, the platform's command key) with a letter: the key
	// comes as the letter itself.
	int32 mods = CurrentModifiers(this);
	if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
		return false;
	*key = 0;
	return true;
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0)
		return;
	int32 mods = CurrentModifiers(this);
	bool shift = (mods & B_SHIFT_KEY) != 0;
	bool word = (mods & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0;

	char shortcut;
	// Codes below 0x20 are left to the key switch further down, since arrows and similar keys
	// arrive as control codes.
	if (numBytes == 1 && uint8(bytes[0]) >= 0x20 && ShortcutKey(&shortcut)) {
		// Capitals are folded, so Shift or Caps Lock does not hide a shortcut. A letter not listed
		// here reaches the default case below, which drops it because word is true.
		shortcut = bytes[0] >= 'A' && bytes[0] <= 'Z' ? char(bytes[0] + 'a' - 'A') : bytes[0];
		switch (shortcut) {
			case 'a':
				if (fSelectable)
					SelectAll();
				return;
			case 'c':
				Copy();
				return;
			case 'x':
				Cut();
				return;
			case 'v':
				Paste();
				return;
			default:
				break;
		}
	}

	bool changed = false;
	// A character of several bytes becomes 0 here and so goes to the default case as typing.
	switch (numBytes == 1 ? bytes[0] : 0) {
		case B_LEFT_ARROW:
			fBuffer.Move(word ? TextBuffer::kWordLeft : TextBuffer::kLeft, shift && fSelectable);
			break;
		case B_RIGHT_ARROW:
			fBuffer.Move(word ? TextBuffer::kWordRight : TextBuffer::kRight,
				shift && fSelectable);
			break;
		case B_UP_ARROW:
		case B_HOME:
			fBuffer.Move(word || !fMultiLine ? TextBuffer::kTextStart : TextBuffer::kLineStart,
				shift && fSelectable);
			break;
		case B_DOWN_ARROW:
		case B_END:
			fBuffer.Move(word || !fMultiLine ? TextBuffer::kTextEnd : TextBuffer::kLineEnd,
				shift && fSelectable);
			break;
		case B_BACKSPACE:
			if (!fEditable)
				return;
			changed = fBuffer.DeleteBackward();
			break;
		case B_DELETE:
			if (!fEditable)
				return;
			changed = fBuffer.DeleteForward();
			break;
		case B_ENTER:
			if (!fMultiLine || !fEditable) {
				// A one-line or read-only view passes Enter up the tree, where a parent may act on
				// it.
				BView::KeyDown(bytes, numBytes);
				return;
			}
			fBuffer.Insert("\n");
			changed = true;
			break;
		case B_TAB:
		case B_ESCAPE:
			BView::KeyDown(bytes, numBytes);
			return;
		default: {
			if (!fEditable || word)
				return;
			uint8 first = uint8(bytes[0]);
			// Keys that make no text (function keys, Insert) are not typing.
			if (numBytes == 1 && (first < 0x20 || first == 0x7F))
				return;
			int32 before = TextLength();
			BString old(Text());
			// A refused key leaves the text as it was, so the view beeps and returns without
			// reporting a change.
			if (fBuffer.Insert(bytes, numBytes) && old == Text()) {
				beep();
				return;
			}
			changed = before != TextLength() || old != Text();
			break;
		}
	}
	Changed(changed);
}

// Copying must come first, as it needs the selection that Delete removes. In a read-only view Cut
// only copies.
void BTextView::Cut()
{
	if (!fBuffer.HasSelection())
		return;
	Copy();
	if (fEditable)
		Delete();
}

void BTextView::Copy()
{
	if (!fBuffer.HasSelection())
		return;
	BClipboard::SetText(fBuffer.SelectedText().String());
}

void BTextView::Paste()
{
	if (!fEditable)
		return;
	BString text;
	if (BClipboard::GetText(&text) != B_OK || text.IsEmpty())
		return;
	if (fBuffer.Insert(text.String()) && text.Length() > 0)
		beep();
	Changed(true);
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	Invalidate();
}

void BTextView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	Invalidate();
}

void BTextView::FrameResized(float width, float height)
{
	// fTextRect is not changed here; an owner that wants it to follow the new size calls
	// SetTextRect, as BTextControl does.
	fLayoutValid = false;
	ScrollToCaret();
	Invalidate();
	BView::FrameResized(width, height);
}

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT:
			Cut();
			break;
		case B_COPY:
			Copy();
			break;
		case B_PASTE:
			Paste();
			break;
		case B_SELECT_ALL:
			SelectAll();
			break;
		default:
			BView::MessageReceived(message);
	}
}
