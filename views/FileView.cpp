#include "FileView.h"

#include <Box.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <Window.h>
#include <ZFileUtils.h>
#include <ZToolTipStringView.h>

FileView::FileView(BRect frame, const char* name, const char* label, const char* initialText,
	const char* mimeType, BMessage* message)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fMessage(message),
	  fMimeType(mimeType)
{
	// Not in a window yet: the height is that of the default plain font.
	font_height height;
	GetFontHeight(&height);
	float h = height.ascent + height.descent;
	ResizeTo(Bounds().Width(), 2 * h + 6);

	fBox = new BBox(Bounds(), "box", B_FOLLOW_ALL,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	fBox->SetLabel(label);

	BRect line = fBox->Bounds();
	line.top += h;
	line.InsetBy(3, 3);
	fPathView = new ZToolTipStringView(line, "file", initialText, B_FOLLOW_ALL,
		B_WILL_DRAW | B_NAVIGABLE);
	fBox->AddChild(fPathView);
	AddChild(fBox);
}

FileView::~FileView()
{
	delete fMessage;
}

void FileView::MessageReceived(BMessage* message)
{
	// Whatever the code: a drop, an opened document or any other message
	// with entries. What the view does not take ends here.
	if (!message)
		return;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		if (!ZFileUtils::IsThisType(&ref, fMimeType.String()))
			continue;
		// The entry's own path: a link shows as the link, not its target.
		BPath path(&ref);
		if (path.InitCheck() != B_OK || !path.Path())
			continue;
		fPathView->SetText(path.Path());
		if (fMessage) {
			if (BWindow* window = Window())
				window->PostMessage(fMessage);
		}
		return;
	}
}

bool FileView::AcceptsDrop(const BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		if (ZFileUtils::IsThisType(&ref, fMimeType.String()))
			return true;
	}
	return false;
}

void FileView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (BView* parent = Parent()) {
		SetViewColor(parent->ViewColor());
		SetLowColor(parent->ViewColor());
	}
}

const char* FileView::Path() const
{
	return fPathView->Text();
}
