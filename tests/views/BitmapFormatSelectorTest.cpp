// The output format menu: which translators give an item, over rosters of
// stand-in translators, and the real roster's menu; choosing an item marks
// it and makes it the current one.

#include <cstring>
#include <string>
#include <vector>

#include <BitmapFormatSelector.h>
#include <Menu.h>
#include <MenuField.h>
#include <MessageCodes.h>
#include <Translator.h>
#include <TranslatorMenuItem.h>
#include <TranslatorRoster.h>

#include "ViewsTestSupport.h"

namespace {

constexpr uint32 kText = four_char_code("TEXT");
constexpr uint32 kSound = four_char_code("snd ");
// Serves as group and as type: {kBits, 'PNG '} is a picture format, {kBits, kBits} the bitmap
// stream itself, which gets no item.
constexpr uint32 kBits = B_TRANSLATOR_BITMAP;

struct Format {
	uint32 group;
	uint32 type;
	const char* name;
};

// Lists the formats it is given and writes nothing.
class StandIn : public BTranslator {
public:
	explicit StandIn(const std::vector<Format>& formats)
	{
		for (const Format& format : formats) {
			// Starts zeroed, so that the name stays terminated when strncpy fills all but its last
			// byte.
			translation_format entry = {};
			entry.group = format.group;
			entry.type = format.type;
			strncpy(entry.name, format.name, sizeof entry.name - 1);
			fFormats.push_back(entry);
		}
	}
	const char* TranslatorName() const override { return "stand-in"; }
	const char* TranslatorInfo() const override { return "lists formats only"; }
	int32 TranslatorVersion() const override { return 100; }
	const translation_format* InputFormats(int32* count) const override
	{
		*count = 0;
		return nullptr;
	}
	const translation_format* OutputFormats(int32* count) const override
	{
		*count = int32(fFormats.size());
		return fFormats.empty() ? nullptr : fFormats.data();
	}
	status_t Translate(BPositionIO*, const BMessage*, uint32, BPositionIO*) override
	{
		return B_NO_TRANSLATOR;
	}

private:
	std::vector<translation_format> fFormats;
};

// One menu item as it should appear. The translator is given by place because its id is known only
// once the roster has assigned it.
struct Expected {
	std::string label;
	int32 translator;  // its place in the roster, from 0
	uint32 type;
};

class BitmapFormatSelectorTest : public ViewsTest {
protected:
	// The selector over a roster of stand-ins, with the translators' ids.
	std::unique_ptr<BitmapFormatSelector> Build(
		const std::vector<std::vector<Format>>& translators, std::vector<translator_id>* ids)
	{
		// Replaces the roster of an earlier call. The table test builds one per case, and by then
		// the selector over the previous roster has been destroyed with its loop pass.
		fRoster = std::make_unique<BTranslatorRoster>();
		for (const auto& formats : translators) {
			translator_id id = 0;
			EXPECT_EQ(fRoster->AddTranslator(new StandIn(formats), &id), B_OK);
			// Appended in the order of adding, so ids[n] belongs to translators[n];
			// Expected::translator is used as that index.
			ids->push_back(id);
		}
		return std::make_unique<BitmapFormatSelector>(BRect(0, 0, 194, 24), "selector",
			"Format", fRoster.get());
	}

	static BMenu* MenuOf(BView* selector)
	{
		// Gives null when there is no such child or it is of another class; the callers assert on
		// the result before using the menu.
		auto* field = dynamic_cast<BMenuField*>(selector->FindView("MenuField"));
		return field ? field->Menu() : nullptr;
	}

	std::unique_ptr<BTranslatorRoster> fRoster;
};

// A translator is listed under its first output format that is in the bitmap group and is not the
// bitmap stream. In the last case the second of four translators writes only text, so the three
// items belong to places 0, 2 and 3, and item 1 is compared with ids[2].
TEST_F(BitmapFormatSelectorTest, OneItemPerTranslatorThatWritesPictures)
{
	struct Case {
		const char* what;
		std::vector<std::vector<Format>> translators;
		std::vector<Expected> items;
	};
	const Case cases[] = {
		{"no translators", {}, {}},
		{"only the bitmap stream", {{{kBits, kBits, "Bitmap stream"}}}, {}},
		{"the stream, then a picture format",
			{{{kBits, kBits, "Bitmap stream"}, {kBits, 'PNG ', "PNG image"}}},
			{{"PNG image", 0, 'PNG '}}},
		{"two picture formats: the first only",
			{{{kBits, 'GIF ', "GIF image"}, {kBits, 'JPEG', "JPEG image"}}},
			{{"GIF image", 0, 'GIF '}}},
		{"other groups only", {{{kText, 'TXT ', "Plain text"}, {kSound, 'WAV ', "Wave"}}}, {}},
		{"another group before a picture format",
			{{{kText, 'TXT ', "Plain text"}, {kBits, 'PPM ', "PPM image"}}},
			{{"PPM image", 0, 'PPM '}}},
		{"a translator without formats", {{}}, {}},
		{"roster order, no merging of equal names",
			{{{kBits, 'TGA ', "Targa image"}}, {{kText, 'TXT ', "Plain text"}},
				{{kBits, kBits, "Bitmap stream"}, {kBits, 'TGA ', "Targa image"}},
				{{kBits, 'BMP ', "BMP image"}}},
			{{"Targa image", 0, 'TGA '}, {"Targa image", 2, 'TGA '}, {"BMP image", 3, 'BMP '}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<translator_id> ids;
		auto selector = Build(c.translators, &ids);
		BMenu* menu = MenuOf(selector.get());
		ASSERT_NE(menu, nullptr);
		// Fatal, because the loop below uses the menu's count to index c.items.
		ASSERT_EQ(menu->CountItems(), int32(c.items.size()));
		for (int32 i = 0; i < menu->CountItems(); i++) {
			auto* item = dynamic_cast<TranslatorMenuItem*>(menu->ItemAt(i));
			ASSERT_NE(item, nullptr);
			EXPECT_STREQ(item->Label(), c.items[i].label.c_str());
			EXPECT_EQ(item->fTranslatorID, ids[c.items[i].translator]);
			EXPECT_EQ(item->fTypeCode, c.items[i].type);
			EXPECT_EQ(item->IsMarked(), i == 0);
			ASSERT_NE(item->Message(), nullptr);
			EXPECT_EQ(item->Message()->what, SAVE_FILE_PANEL_FORMAT);
			// The message is a bare code: which translator and type were chosen is read from the
			// item, not from the message.
			EXPECT_EQ(item->Message()->CountNames(B_ANY_TYPE), 0);
			EXPECT_EQ(item->Target(), selector.get());
		}
		// An empty menu has no current item, so callers of GetCurrentMenuItem() can get null.
		EXPECT_EQ(selector->GetCurrentMenuItem(),
			c.items.empty() ? nullptr : menu->ItemAt(0));
	}
}

TEST_F(BitmapFormatSelectorTest, ChoosingTheThirdMakesItCurrent)
{
	std::vector<translator_id> ids;
	std::unique_ptr<BitmapFormatSelector> built = Build(
		{{{kBits, 'PNG ', "PNG image"}}, {{kBits, 'JPEG', "JPEG image"}},
			{{kBits, 'TGA ', "Targa image"}}},
		&ids);
	// The panel takes the selector over in AddChild, so the unique_ptr has to let go or it would
	// be deleted twice.
	BitmapFormatSelector* selector = built.release();
	RecordingWindow* window = Open(BRect(100, 100, 300, 200),
		[&](BView* panel) { panel->AddChild(selector); });
	auto* field = Find<BMenuField>(window, "MenuField");
	ASSERT_NE(field, nullptr);
	EXPECT_STREQ(Locked(field, [&] { return field->FieldText(); }), "PNG image");

	// An open menu counts as one more window on the headless screen; the count tells that it
	// opened and, after the choice, that it closed.
	size_t windows = HeadlessScreen::Windows().size();
	// Key presses go to the focused view, so the field needs the focus before the space can open
	// its menu.
	Locked(field, [&] { field->MakeFocus(true); });
	Key(" ");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1) << "the menu did not open";
	// Down arrow, twice: from the marked first item to index 1, then to index 2, which Enter
	// chooses.
	Key("\x1f");
	Key("\x1f");
	Key("\n");
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);

	Locked(field, [&] {
		TranslatorMenuItem* current = selector->GetCurrentMenuItem();
		// Inside the lambda a failed ASSERT leaves only the lambda; it still keeps the lines below
		// from using a null item.
		ASSERT_NE(current, nullptr);
		EXPECT_EQ(current, field->Menu()->ItemAt(2));
		EXPECT_TRUE(current->IsMarked());
		EXPECT_FALSE(field->Menu()->ItemAt(0)->IsMarked());
		EXPECT_EQ(current->fTranslatorID, ids[2]);
		EXPECT_EQ(current->fTypeCode, uint32('TGA '));
		EXPECT_STREQ(field->FieldText(), "Targa image");
	});
	// The item's message went to the selector, which leaves it to the
	// views around it: it changes nothing but the mark.
	EXPECT_EQ(window->Count(SAVE_FILE_PANEL_FORMAT), 1);
}

TEST_F(BitmapFormatSelectorTest, TheInstalledTranslatorsInRosterOrderWithPngMarked)
{
	// Built without a roster argument; its items are compared with the default roster.
	BitmapFormatSelector selector(BRect(0, 0, 194, 24), "selector", "Format");
	BMenu* menu = MenuOf(&selector);
	ASSERT_NE(menu, nullptr);
	const std::vector<std::pair<std::string, uint32>> expected = {
		{"PNG image", B_PNG_FORMAT}, {"JPEG image", B_JPEG_FORMAT}, {"WebP image", B_WEBP_FORMAT},
		{"TIFF image", B_TIFF_FORMAT}, {"BMP image", B_BMP_FORMAT}, {"Targa image", B_TGA_FORMAT},
		{"PPM image", B_PPM_FORMAT}, {"QOI image", B_QOI_FORMAT},
	};
	translator_id* ids = nullptr;
	int32 count = 0;
	ASSERT_EQ(BTranslatorRoster::Default()->GetAllTranslators(&ids, &count), B_OK);
	std::vector<translator_id> roster(ids, ids + count);
	// The array belongs to the caller. It is copied and freed before the next ASSERT, which could
	// return early and leak it.
	delete[] ids;
	ASSERT_EQ(menu->CountItems(), int32(expected.size()));
	// With as many translators as items, one item each, item i can be compared with roster[i]
	// directly.
	ASSERT_EQ(roster.size(), expected.size());
	for (int32 i = 0; i < menu->CountItems(); i++) {
		auto* item = dynamic_cast<TranslatorMenuItem*>(menu->ItemAt(i));
		ASSERT_NE(item, nullptr);
		EXPECT_EQ(item->Label(), expected[i].first);
		EXPECT_EQ(item->fTypeCode, expected[i].second);
		EXPECT_EQ(item->fTranslatorID, roster[i]);
	}
	// No choice has been made yet, so the current item is the first one, PNG by its place in the
	// roster.
	TranslatorMenuItem* current = selector.GetCurrentMenuItem();
	ASSERT_NE(current, nullptr);
	EXPECT_STREQ(current->Label(), "PNG image");
	EXPECT_EQ(current->fTypeCode, B_PNG_FORMAT);
}

} // namespace
