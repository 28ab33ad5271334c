/*
 * Checks BMessage as a store of typed values under names: tests add fields, read them back with
 * the Find calls, and compare status codes as well as values. A name holds one type and a list of
 * values counted from index 0; the error, walk and copy tests all lean on that. The messages are
 * local to each test and no application runs, so no state passes between tests.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Errors.h"
#include "AppDefs.h"
#include "Message.h"

TEST(Message, TypedFieldsRoundTrip)
{
	BMessage message('test');
	entry_ref ref(3, 77, "movie.mp4");
	ref.set_directory_path("/home/user/Videos");
	BMessage inner('innr');
	inner.AddString("text", "inside");
	int anchor = 0;

	// A failed add ends the test here, so the finds below never report a field that was not
	// stored.
	ASSERT_EQ(message.AddBool("bool", true), B_OK);
	ASSERT_EQ(message.AddInt32("int32", -5), B_OK);
	ASSERT_EQ(message.AddInt64("int64", 1LL << 40), B_OK);
	ASSERT_EQ(message.AddFloat("float", 2.5f), B_OK);
	ASSERT_EQ(message.AddString("string", "hello"), B_OK);
	ASSERT_EQ(message.AddPoint("point", BPoint(3, 4)), B_OK);
	ASSERT_EQ(message.AddRect("rect", BRect(1, 2, 30, 40)), B_OK);
	ASSERT_EQ(message.AddRef("refs", &ref), B_OK);
	ASSERT_EQ(message.AddPointer("pointer", &anchor), B_OK);
	ASSERT_EQ(message.AddMessage("message", &inner), B_OK);

	bool b = false;
	int32 i32 = 0;
	int64 i64 = 0;
	float f = 0;
	const char* text = nullptr;
	BPoint point;
	BRect rect;
	entry_ref foundRef;
	void* pointer = nullptr;
	BMessage foundInner;
	EXPECT_EQ(message.FindBool("bool", &b), B_OK);
	EXPECT_TRUE(b);
	EXPECT_EQ(message.FindInt32("int32", &i32), B_OK);
	EXPECT_EQ(i32, -5);
	EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
	EXPECT_EQ(i64, 1LL << 40);
	EXPECT_EQ(message.FindFloat("float", &f), B_OK);
	EXPECT_EQ(f, 2.5f);
	EXPECT_EQ(message.FindString("string", &text), B_OK);
	EXPECT_STREQ(text, "hello");
	EXPECT_EQ(message.FindPoint("point", &point), B_OK);
	EXPECT_EQ(point, BPoint(3, 4));
	EXPECT_EQ(message.FindRect("rect", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 30, 40));
	EXPECT_EQ(message.FindRef("refs", &foundRef), B_OK);
	EXPECT_EQ(foundRef, ref);
	// Checked apart from ==, so the test does not depend on equality looking at the directory
	// path.
	EXPECT_STREQ(foundRef.directory_path(), "/home/user/Videos");
	EXPECT_EQ(message.FindPointer("pointer", &pointer), B_OK);
	// The address itself makes the trip, not the int behind it.
	EXPECT_EQ(pointer, &anchor);
	EXPECT_EQ(message.FindMessage("message", &foundInner), B_OK);
	EXPECT_EQ(foundInner.what, (uint32)'innr');
	EXPECT_EQ(foundInner.FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "inside");
}

TEST(Message, ErrorsForUnknownNamesWrongTypesAndIndexes)
{
	BMessage message;
	message.AddInt32("n", 1);
	// 99 is a marker: it must survive all the failing finds below.
	int32 value = 99;
	const char* text = nullptr;
	EXPECT_EQ(message.FindInt32("missing", &value), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.FindString("n", &text), B_BAD_TYPE);
	// "n" holds one value, so index 0 is the only valid one; 1 is just past the end.
	EXPECT_EQ(message.FindInt32("n", 1, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("n", -1, &value), B_BAD_INDEX);
	EXPECT_EQ(value, 99) << "a failed find must not write";
	// The first value fixed the type of "n" as int32, so a string cannot join it.
	EXPECT_EQ(message.AddString("n", "text"), B_BAD_TYPE);
	EXPECT_EQ(message.AddString(nullptr, "text"), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("s", (const char*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.AddRef("r", nullptr), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceInt32("missing", 0, 1), B_NAME_NOT_FOUND);
	// Replacing at the index one past the end does not append.
	EXPECT_EQ(message.ReplaceInt32("n", 1, 1), B_BAD_INDEX);
}

TEST(Message, SeveralValuesUnderOneNameWalkLikeADrop)
{
	BMessage drop(B_SIMPLE_DATA);
	const char* names[] = {"a.mp4", "b.mkv", "c.webm"};
	for (const char* name : names) {
		entry_ref ref(1, 2, name);
		ASSERT_EQ(drop.AddRef("refs", &ref), B_OK);
	}
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(drop.GetInfo("refs", &type, &count), B_OK);
	EXPECT_EQ(type, B_REF_TYPE);
	EXPECT_EQ(count, 3);
	entry_ref ref;
	int32 i = 0;
	// The first failing find ends the walk, so i counts the refs found.
	for (; drop.FindRef("refs", i, &ref) == B_OK; i++)
		EXPECT_STREQ(ref.name, names[i]);
	EXPECT_EQ(i, 3);

	// Removal closes the gap: without "b.mkv", "c.webm" moves from index 2 to 1.
	EXPECT_EQ(drop.RemoveData("refs", 1), B_OK);
	ASSERT_EQ(drop.FindRef("refs", 1, &ref), B_OK);
	EXPECT_STREQ(ref.name, "c.webm");
	EXPECT_EQ(drop.ReplaceString("refs", 0, "x"), B_BAD_TYPE);
}

TEST(Message, CopiesAreIndependent)
{
	BMessage original('orig');
	original.AddString("s", "one");
	original.AddInt32("n", 1);
	BMessage inner('innr');
	inner.AddInt32("deep", 1);
	original.AddMessage("m", &inner);

	BMessage copy(original);
	// Overwriting, appending, changing the code and removing each touch the copy in a different
	// way; none may show in the original.
	copy.ReplaceString("s", 0, "two");
	copy.AddInt32("n", 2);
	copy.what = 'copy';
	copy.RemoveName("m");

	BMessage assigned;
	assigned = original;
	// Emptied after the assignment, so what is found in assigned below must be its own data.
	original.MakeEmpty();

	const char* text = nullptr;
	int32 count = 0;
	EXPECT_TRUE(original.IsEmpty());
	ASSERT_EQ(assigned.FindString("s", &text), B_OK);
	EXPECT_STREQ(text, "one");
	assigned.GetInfo("n", nullptr, &count);
	EXPECT_EQ(count, 1);
	BMessage foundInner;
	EXPECT_EQ(assigned.FindMessage("m", &foundInner), B_OK);
	ASSERT_EQ(copy.FindString("s", &text), B_OK);
	EXPECT_STREQ(text, "two");
	copy.GetInfo("n", nullptr, &count);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(assigned.what, (uint32)'orig');
}
