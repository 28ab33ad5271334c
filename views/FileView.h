#pragma once
// A drop target: a labelled box one text line high that takes the first
// dropped entry of a wanted type (a bare supertype such as "video", a full
// type, or the folder type), shows its path and posts a copy of its
// message to the window. Any message with "refs" is read the same way,
// whatever its code; a drop anywhere on the view, its box or its path line
// counts. The shown text is the one record of the chosen path.

#include <String.h>
#include <View.h>

class BBox;
class BMessage;
class ZToolTipStringView;

class FileView : public BView {
public:
	// The height of frame is not used: the view is as high as two lines of
	// its font and a little room. The view keeps message (may be null) and
	// deletes it with itself.
	FileView(BRect frame, const char* name, const char* label, const char* initialText,
		const char* mimeType, BMessage* message);
	~FileView() override;

	void MessageReceived(BMessage* message) override;
	// Only what MessageReceived would take: an entry of the wanted type.
	bool AcceptsDrop(const BMessage* message) override;
	// Takes the colour of the view it is put in, as the controls in it do,
	// so that it reads as part of the panel around it.
	void AttachedToWindow() override;

	// The path of the last accepted entry, or the initial text before the
	// first; valid until the next accepted drop.
	const char* Path() const;

private:
	BMessage* fMessage;
	BString fMimeType;
	BBox* fBox;
	ZToolTipStringView* fPathView;
};
