/*
 * Checks, without a window, how a store of list rows keeps their order, selection and vertical
 * layout. The tests own the rows and give the store plain pointers, which it hands back on
 * removal. Selected indices are read one by one until -1 and compared with the expected list. The
 * random test makes each edit both in the store and in a simple model, so the two must stay in
 * step from one edit to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ListItem.h"
#include "ListItemStore.h"

namespace {

class Row : public BListItem {
public:
	explicit Row(float height = 10) { SetHeight(height); }
	void DrawItem(BView*, BRect, bool) override {}
};

// A store over rows it owns, checked against a plain model of the selection.
struct Fixture {
	ListItemStore store;
	// In creation order, whatever happens in the store: rows[5] stays the sixth row made, even
	// when its index there has moved.
	std::vector<std::unique_ptr<Row>> rows;

	explicit Fixture(int32 count, float height = 10)
	{
		for (int32 i = 0; i < count; i++) {
			rows.push_back(std::make_unique<Row>(height));
			EXPECT_TRUE(store.AddItem(rows.back().get(), i));
		}
	}
	// Lists the selected indices by asking for the first, second and so on, until a negative
	// answer marks the end.
	std::vector<int32> Walk()
	{
		std::vector<int32> out;
		for (int32 n = 0;; n++) {
			int32 index = store.NthSelected(n);
			if (index < 0)
				break;
			out.push_back(index);
		}
		return out;
	}
};

} // namespace

TEST(ListItemStore, AddInsertRemoveKeepOrder)
{
	ListItemStore store;
	Row a, b, c, d;
	EXPECT_TRUE(store.AddItem(&a, 0));
	EXPECT_TRUE(store.AddItem(&c, 1));
	// Inserting at 1 pushes c to 2. Index 3 then equals the count, so d is appended.
	EXPECT_TRUE(store.AddItem(&b, 1));
	EXPECT_TRUE(store.AddItem(&d, 3));
	// With four rows, 4 would still append; 5 leaves a gap and is refused, as are a negative index
	// and a null row.
	EXPECT_FALSE(store.AddItem(&d, 5));
	EXPECT_FALSE(store.AddItem(&d, -1));
	EXPECT_FALSE(store.AddItem(nullptr, 0));
	ASSERT_EQ(store.CountItems(), 4);
	EXPECT_EQ(store.ItemAt(0), &a);
	EXPECT_EQ(store.ItemAt(1), &b);
	EXPECT_EQ(store.ItemAt(2), &c);
	EXPECT_EQ(store.ItemAt(3), &d);
	EXPECT_EQ(store.ItemAt(4), nullptr);
	EXPECT_EQ(store.ItemAt(-1), nullptr);
	EXPECT_EQ(store.IndexOf(&c), 2);

	EXPECT_EQ(store.RemoveItem(4), nullptr);
	EXPECT_EQ(store.RemoveItem(1), &b);
	EXPECT_EQ(store.RemoveItem(0), &a);
	// Indices close up after each removal: with b and a gone, c is at 0 and d at 1.
	EXPECT_EQ(store.RemoveItem(1), &d);
	EXPECT_EQ(store.RemoveItem(0), &c);
	EXPECT_EQ(store.RemoveItem(0), nullptr);
	EXPECT_EQ(store.CountItems(), 0);
}

TEST(ListItemStore, SelectionFollowsInsertAndRemove)
{
	Fixture f(10);
	for (int32 i : {2, 5, 7})
		EXPECT_TRUE(f.store.Select(i));
	// Select answers whether it changed anything, so a row already selected gives false, as does
	// an index past the end.
	EXPECT_FALSE(f.store.Select(5));
	EXPECT_FALSE(f.store.Select(10));
	EXPECT_EQ(f.Walk(), (std::vector<int32>{2, 5, 7}));

	Row extra;
	// The new row goes in behind selected row 2 and before 5 and 7, so only those two move up by
	// one.
	ASSERT_TRUE(f.store.AddItem(&extra, 3));
	EXPECT_EQ(f.Walk(), (std::vector<int32>{2, 6, 8}));
	EXPECT_FALSE(extra.IsSelected());

	bool wasSelected = false;
	// The insertion moved the original row 5 to index 6. Removal reports its selection through the
	// second argument and clears it on the row; the selected index 8 drops to 7.
	EXPECT_EQ(f.store.RemoveItem(6, &wasSelected), f.rows[5].get());
	EXPECT_TRUE(wasSelected);
	EXPECT_FALSE(f.rows[5]->IsSelected());
	EXPECT_EQ(f.Walk(), (std::vector<int32>{2, 7}));
	EXPECT_EQ(f.store.CountSelected(), 2);

	f.store.RemoveItem(0);
	EXPECT_EQ(f.Walk(), (std::vector<int32>{1, 6}));
	EXPECT_EQ(f.store.FirstSelected(), 1);
	EXPECT_EQ(f.store.LastSelected(), 6);
	// Index 3 lies between the selected 1 and 6, so only the later one moves down.
	f.store.RemoveItem(3); // &extra
	EXPECT_EQ(f.Walk(), (std::vector<int32>{1, 5}));
}

TEST(ListItemStore, DeselectAllCountsAndKeeps)
{
	Fixture f(8);
	EXPECT_EQ(f.store.DeselectAll(), 0);
	for (int32 i : {1, 3, 6})
		f.store.Select(i);
	// The argument names a row to spare. The result counts just the rows that were cleared: 1 and
	// 6, not 3.
	EXPECT_EQ(f.store.DeselectAll(3), 2);
	EXPECT_EQ(f.Walk(), (std::vector<int32>{3}));
	EXPECT_EQ(f.store.DeselectAll(3), 0);
	EXPECT_EQ(f.store.DeselectAll(), 1);
	EXPECT_EQ(f.store.CountSelected(), 0);
	EXPECT_EQ(f.store.FirstSelected(), -1);
	for (auto& row : f.rows)
		EXPECT_FALSE(row->IsSelected());
}

// Random edits against a std::set model: every answer of the store's bounds
// and cursor must match a plain recount.
TEST(ListItemStore, RandomEditsMatchModel)
{
	// The fixed seed repeats the same edits on every run, so a failing step can be reproduced.
	std::mt19937 random(7);
	Fixture f(0);
	std::vector<Row*> model;
	std::set<Row*> selected;
	std::vector<std::unique_ptr<Row>> pool;
	for (int step = 0; step < 20000; step++) {
		int32 count = f.store.CountItems();
		int op = int(random() % 7);
		// Below five rows an edit always adds, so the other branches never take a remainder by
		// zero. The pool keeps removed rows alive until the test ends.
		if (op == 0 || count < 5) {
			pool.push_back(std::make_unique<Row>());
			int32 at = count == 0 ? 0 : int32(random() % uint32(count + 1));
			ASSERT_TRUE(f.store.AddItem(pool.back().get(), at));
			model.insert(model.begin() + at, pool.back().get());
		} else if (op == 1) {
			int32 at = int32(random() % uint32(count));
			ASSERT_EQ(f.store.RemoveItem(at), model[size_t(at)]);
			selected.erase(model[size_t(at)]);
			model.erase(model.begin() + at);
		} else if (op == 2 || op == 3) {
			int32 at = int32(random() % uint32(count));
			Row* row = model[size_t(at)];
			// The set's insert tells whether the row was new to it, which is just what Select must
			// answer.
			ASSERT_EQ(f.store.Select(at), selected.insert(row).second);
		} else if (op == 4) {
			int32 at = int32(random() % uint32(count));
			ASSERT_EQ(f.store.Deselect(at), selected.erase(model[size_t(at)]) == 1);
		} else if (op == 5 && random() % 20 == 0) {
			int32 keep = int32(random() % uint32(count));
			bool kept = selected.count(model[size_t(keep)]) == 1;
			ASSERT_EQ(f.store.DeselectAll(keep), int32(selected.size()) - (kept ? 1 : 0));
			selected.clear();
			if (kept)
				selected.insert(model[size_t(keep)]);
		} else {
			// Reaches past the end on purpose: with three rows selected n runs from 0 to 4, and 3
			// and 4 must give -1.
			int32 n = int32(random() % uint32(f.store.CountSelected() + 2));
			std::vector<int32> expected;
			for (size_t i = 0; i < model.size(); i++) {
				ASSERT_EQ(model[i]->IsSelected(), selected.count(model[i]) == 1);
				if (model[i]->IsSelected())
					expected.push_back(int32(i));
			}
			ASSERT_EQ(f.store.CountSelected(), int32(expected.size()));
			int32 want = n < int32(expected.size()) ? expected[size_t(n)] : -1;
			ASSERT_EQ(f.store.NthSelected(n), want) << "step " << step;
		}
	}
	std::vector<int32> expected;
	for (size_t i = 0; i < model.size(); i++) {
		if (model[i]->IsSelected())
			expected.push_back(int32(i));
	}
	EXPECT_EQ(f.Walk(), expected);
}

TEST(ListItemStore, GeometryUniformAndMixed)
{
	// Five rows of 12 start at 0, 12, 24, 36 and 48. A row includes its top but not its bottom
	// edge: 11.5 is in row 0, 12 in row 1, and 60 is below the last row.
	Fixture f(5, 12);
	EXPECT_EQ(f.store.TopOf(0), 0);
	EXPECT_EQ(f.store.TopOf(3), 36);
	EXPECT_EQ(f.store.TotalHeight(), 60);
	EXPECT_EQ(f.store.IndexAt(0), 0);
	EXPECT_EQ(f.store.IndexAt(11.5f), 0);
	EXPECT_EQ(f.store.IndexAt(12), 1);
	EXPECT_EQ(f.store.IndexAt(59.9f), 4);
	EXPECT_EQ(f.store.IndexAt(60), -1);
	EXPECT_EQ(f.store.IndexAt(-1), -1);

	Row tall(30);
	// The tall row covers 12 up to 42 and pushes the later rows down by 30.
	f.store.AddItem(&tall, 1);
	EXPECT_EQ(f.store.TopOf(1), 12);
	EXPECT_EQ(f.store.TopOf(2), 42);
	EXPECT_EQ(f.store.TotalHeight(), 90);
	EXPECT_EQ(f.store.IndexAt(41), 1);
	EXPECT_EQ(f.store.IndexAt(42), 2);
	f.store.RemoveItem(1);
	EXPECT_EQ(f.store.TopOf(2), 24);

	for (auto& row : f.rows)
		row->SetHeight(15.2f);
	// Called after the rows changed and before positions are asked for. The height 15.2 is rounded
	// up to 16, so row 2 starts at 32.
	f.store.RefreshHeights();
	EXPECT_EQ(f.store.TopOf(2), 32);
	EXPECT_EQ(f.store.HeightAt(0), 16);
}
