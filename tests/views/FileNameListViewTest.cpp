// The list of output names in a scroll view in a window: the names it
// makes, that every setter makes them again and clears the selection, and
// that every change of the selection reaches the window as one notice.

#include <climits>
#include <string>
#include <vector>

#include <FileNameListView.h>
#include <MessageCodes.h>
#include <ScrollView.h>
#include <StringItem.h>

#include "ViewsTestSupport.h"

namespace {

class FileNameListViewTest : public ViewsTest {
protected:
	// The list as the main window holds it, in its scroll view.
	FileNameListView* OpenList(RecordingWindow** window = nullptr)
	{
		FileNameListView* list = nullptr;
		RecordingWindow* opened = Open(BRect(100, 100, 300, 400), [&](BView* panel) {
			list = new FileNameListView(BRect(3, 68, 177, 168), "list");
			panel->AddChild(new BScrollView("scroll_list", list,
				B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false, true, B_FANCY_BORDER));
		});
		if (window)
			*window = opened;
		return list;
	}

	static std::vector<std::string> Names(FileNameListView* list)
	{
		return Locked(list, [&] {
			std::vector<std::string> names;
			for (int32 i = 0; i < list->CountItems(); i++)
				names.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
			return names;
		});
	}

	static int32 CountSelected(FileNameListView* list)
	{
		return Locked(list, [&] {
			int32 n = 0;
			while (list->CurrentSelection(n) >= 0)
				n++;
			return n;
		});
	}
};

TEST_F(FileNameListViewTest, NamesArePrefixNumberSuffix)
{
	struct Case {
		const char* prefix;
		int32 initial;
		const char* suffix;
		int32 total;
		std::vector<std::string> names;
	};
	const Case cases[] = {
		{"frame", 1, ".png", 3, {"frame1.png", "frame2.png", "frame3.png"}},
		{"", 0, "", 4, {"0", "1", "2", "3"}},
		{"shot_", 98, ".tga", 3, {"shot_98.tga", "shot_99.tga", "shot_100.tga"}},
		{"a", 0, "", 5, {"a0", "a1", "a2", "a3", "a4"}},
		{"", -2, ".x", 4, {"-2.x", "-1.x", "0.x", "1.x"}},
		// Copied as they are: no character is filtered or escaped here.
		{"a/b %d\t", 7, "\xc3\xbc.png", 1, {"a/b %d\t7\xc3\xbc.png"}},
		{"f", 0, "", 0, {}},
		{"f", 0, "", -3, {}},
		{"f", 0, "", INT_MIN, {}},
		// Past the largest int32 the numbers go on counting, in 64 bits.
		{"f", INT32_MAX - 1, "", 3, {"f2147483646", "f2147483647", "f2147483648"}},
		{"f", INT32_MIN, "", 2, {"f-2147483648", "f-2147483647"}},
	};
	FileNameListView* list = OpenList();
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.prefix) + " " + std::to_string(c.initial) + " " + c.suffix
			+ " " + std::to_string(c.total));
		// The total first: the later setters must make the names again.
		Locked(list, [&] {
			list->SetTotalNumber(c.total);
			list->SetPrefix(c.prefix);
			list->SetInitialNumber(c.initial);
			list->SetSuffix(c.suffix);
		});
		EXPECT_EQ(Names(list), c.names);
	}
}

TEST_F(FileNameListViewTest, NumbersHaveNoPaddingAndNamesStayDistinct)
{
	FileNameListView* list = OpenList();
	Locked(list, [&] {
		list->SetPrefix("img");
		list->SetTotalNumber(101);
	});
	std::vector<std::string> names = Names(list);
	ASSERT_EQ(names.size(), 101u);
	EXPECT_EQ(names[9], "img9");
	EXPECT_EQ(names[10], "img10");
	EXPECT_EQ(names[100], "img100");
	std::sort(names.begin(), names.end());
	EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(FileNameListViewTest, EverySetterClearsTheSelection)
{
	FileNameListView* list = OpenList();
	Locked(list, [&] { list->SetTotalNumber(10); });
	const std::pair<const char*, std::function<void()>> setters[] = {
		{"prefix", [&] { list->SetPrefix("p"); }},
		{"the same prefix", [&] { list->SetPrefix("p"); }},
		{"suffix", [&] { list->SetSuffix(".png"); }},
		{"initial number", [&] { list->SetInitialNumber(5); }},
		{"total", [&] { list->SetTotalNumber(10); }},
	};
	for (const auto& [what, set] : setters) {
		SCOPED_TRACE(what);
		Locked(list, [&] {
			list->Select(2);
			list->Select(5, true);
		});
		ASSERT_EQ(CountSelected(list), 2);
		Locked(list, [&] { set(); });
		EXPECT_EQ(CountSelected(list), 0);
		EXPECT_EQ(Locked(list, [&] { return list->CountItems(); }), 10);
	}
	// The rows drawn afterwards show no selection either.
	Idle();
	EXPECT_EQ(Pixel(list, BPoint(165, 2)), Pixel(list, BPoint(165, 80)));
}

TEST_F(FileNameListViewTest, EachSelectionChangeIsOneNoticeToTheWindow)
{
	RecordingWindow* window = nullptr;
	FileNameListView* list = OpenList(&window);
	Locked(list, [&] { list->SetTotalNumber(20); });
	Idle();
	window->Clear();

	// A burst made while the window is busy: the notices wait in its queue,
	// one per change, none for a call that changes nothing.
	Locked(list, [&] {
		list->Select(0);           // changes
		list->Select(3, true);     // changes
		list->Select(3, true);     // already selected
		list->Select(6, true);     // changes
		list->DeselectAll();       // changes
		list->DeselectAll();       // nothing to deselect
		list->Select(1, 4, false); // changes
		list->Deselect(2);         // changes
		list->Deselect(2);         // already deselected
	});
	Idle();
	EXPECT_EQ(window->Count(FILE_LIST_SELECTION_CHANGED), 6);

	// And from the user: a click, then a click with Shift for a range.
	window->Clear();
	BRect row = Locked(list, [&] { return list->ItemFrame(2); });
	Click(list, BPoint(20, (row.top + row.bottom) / 2));
	row = Locked(list, [&] { return list->ItemFrame(4); });
	Click(list, BPoint(20, (row.top + row.bottom) / 2), B_SHIFT_KEY);
	EXPECT_EQ(window->Count(FILE_LIST_SELECTION_CHANGED), 2);
	EXPECT_EQ(CountSelected(list), 3);
	EXPECT_EQ(Locked(list, [&] { return list->CurrentSelection(0); }), 2);

	// The notice carries no field.
	for (const BMessage& message : window->Messages()) {
		if (message.what == FILE_LIST_SELECTION_CHANGED) {
			EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
		}
	}
}

TEST_F(FileNameListViewTest, OutsideAWindowNothingIsPosted)
{
	FileNameListView list(BRect(0, 0, 100, 100), "list");
	list.SetTotalNumber(3);
	list.Select(1);
	EXPECT_EQ(list.CurrentSelection(0), 1);
	list.SetPrefix("x");
	EXPECT_LT(list.CurrentSelection(0), 0);
	EXPECT_EQ(list.CountItems(), 3);
}

} // namespace
