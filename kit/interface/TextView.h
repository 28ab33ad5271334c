#pragma once
// Editable (or only selectable) UTF-8 text: a caret, a selection made with
// the mouse or Shift and the arrows, the editing keys, the clipboard and a
// set of characters the view refuses to take from the user. Offsets count
// bytes and never fall inside a character.
//
// A text view is one line high unless it is made multi-line; a one-line
// view scrolls sideways to keep the caret in sight, a multi-line view
// breaks its lines at '\n' and, with word wrap, at its right edge.

#include <vector>

#include "TextBuffer.h"
#include "View.h"

class BTextView : public BView {
public:
	// textRect is where the text lies, in the view's coordinates.
	BTextView(BRect frame, const char* name, BRect textRect,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextView() override;

	void SetText(const char* text);
	const char* Text() const { return fBuffer.Text(); }
	int32 TextLength() const { return fBuffer.Length(); }

	// Inserts at the selection, replacing it, as typing does; refused
	// characters are left out. Returns whether any was refused.
	bool Insert(const char* text);
	void Delete();

	void Select(int32 start, int32 end);
	void GetSelection(int32* start, int32* end) const;
	void SelectAll();

	void MakeEditable(bool editable = true);
	bool IsEditable() const { return fEditable; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void SetMultiLine(bool multiLine);
	bool IsMultiLine() const { return fMultiLine; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }

	// Characters the user may not type or paste: see TextBuffer.
	void DisallowChar(uint32 value) { fBuffer.DisallowChar(value); }
	void AllowChar(uint32 value) { fBuffer.AllowChar(value); }

	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }
	// Lines after layout, and the height they take.
	int32 CountLines();
	float TextHeight();
	float LineHeight();

	// The desktop clipboard.
	virtual void Cut();
	virtual void Copy();
	virtual void Paste();

	// The offset nearest to a point, and where an offset is drawn (the
	// point is on the line's baseline).
	int32 OffsetAt(BPoint point);
	BPoint PointAt(int32 offset, float* lineHeight = nullptr);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void FrameResized(float width, float height) override;
	void MessageReceived(BMessage* message) override;

protected:
	// Called after every change of the text made by the user (typing,
	// deleting, cutting, pasting).
	virtual void TextChanged() {}

private:
	void Layout();
	void Changed(bool textChanged);
	void ScrollToCaret();
	int32 LineOf(int32 offset);
	int32 LineEnd(int32 line);
	float WidthOf(int32 from, int32 to);
	bool ShortcutKey(char* key);
	void SelectWordAt(int32 offset);

	TextBuffer fBuffer;
	BRect fTextRect;
	std::vector<int32> fLineStarts;
	bool fLayoutValid = false;
	float fScrollX = 0;
	bool fEditable = true;
	bool fSelectable = true;
	bool fMultiLine = false;
	bool fWordWrap = false;
	bool fTracking = false;
	int32 fTrackAnchor = 0;
};
