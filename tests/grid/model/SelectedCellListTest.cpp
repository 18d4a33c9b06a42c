/*
 * Checks TSelectedCellList against a plain vector used as the model. A seeded random mix of adds,
 * removals, predicate removals and clears is applied to both. Membership of the drawn cell is
 * compared after every step, and the full order is compared from time to time. A second test fills
 * the list with 20000 cells and drains it from the front and then from the back, checking
 * positions as it goes. A third covers indexes outside the list, which throw EListError, and null,
 * which is neither added nor removed.
 */
#include "grid/model/SelectedCellList.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace carrelon {
namespace {

// Distinct addresses standing in for cells; the list only compares them.
TCarrelonCell* FakeCell(std::size_t i) {
    // Room for 20000 cells spaced 16 bytes apart, so the index must stay below 20000; because the
    // buffer is static, the same index gives the same address in every call and test.
    alignas(16) static char Storage[16 * 20000];
    return reinterpret_cast<TCarrelonCell*>(Storage + 16 * i);
}

// Compares the count, Snapshot and each indexed Item; a failed ASSERT returns only from this
// helper.
void ExpectSame(const TSelectedCellList& List, const std::vector<TCarrelonCell*>& Model,
                const char* Step) {
    ASSERT_EQ(List.Count(), static_cast<int>(Model.size())) << Step;
    EXPECT_EQ(List.Snapshot(), Model) << Step;
    for (std::size_t i = 0; i < Model.size(); ++i)
        ASSERT_EQ(List.Item(static_cast<int>(i)), Model[i]) << Step << " at " << i;
}

TEST(SelectedCellList, KeepsOrderAndMembershipUnderRandomEdits) {
    // A fixed seed, so every run replays the same edits.
    std::mt19937 Rng(1234);
    TSelectedCellList List;
    std::vector<TCarrelonCell*> Model;
    for (int Step = 0; Step < 60000; ++Step) {
        // Op picks the edit: 0-54 add, 55-69 remove an end, 70-96 remove the drawn cell, 97-98
        // drop the odd cells, 99 clear one time in 20. When Op is 55-69 and the model is empty,
        // the step falls through to removing the drawn cell.
        const int Op = static_cast<int>(Rng() % 100);
        // Only 3000 of the 20000 addresses are drawn, so repeats are frequent and Add's refusal of
        // duplicates is exercised.
        TCarrelonCell* c = FakeCell(Rng() % 3000);
        const bool Listed = std::find(Model.begin(), Model.end(), c) != Model.end();
        if (Op < 55) {
            // Add returns true only for a cell that is not already listed.
            ASSERT_EQ(List.Add(c), !Listed);
            if (!Listed) Model.push_back(c);
        } else if (Op < 70 && !Model.empty()) {
            // Removal from either end, the pattern of cutting cell by cell.
            TCarrelonCell* End = (Op & 1) ? Model.front() : Model.back();
            // Odd values of Op take the front, even ones the back.
            ASSERT_TRUE(List.Remove(End));
            Model.erase(std::find(Model.begin(), Model.end(), End));
        } else if (Op < 97) {
            ASSERT_EQ(List.Remove(c), Listed);
            if (Listed) Model.erase(std::find(Model.begin(), Model.end(), c));
        } else if (Op < 99) {
            // Oddness comes from the address divided by 16; each cell's quotient stays fixed, and
            // the list and the model apply the same predicate.
            const auto Odd = [](TCarrelonCell* p) {
                return (reinterpret_cast<std::uintptr_t>(p) / 16) % 2 == 1;
            };
            List.RemoveIf(Odd);
            Model.erase(std::remove_if(Model.begin(), Model.end(), Odd), Model.end());
        } else if (Rng() % 20 == 0) {
            List.Clear();
            Model.clear();
        }
        ASSERT_EQ(List.Contains(c), std::find(Model.begin(), Model.end(), c) != Model.end());
        // A full comparison walks the whole list, so it runs every 997 steps, step 0 included, and
        // once more at the end.
        if (Step % 997 == 0) ExpectSame(List, Model, "random edits");
    }
    ExpectSame(List, Model, "end");
}

TEST(SelectedCellList, LargeListsEmptyFromTheFrontAndTheBack) {
    TSelectedCellList List;
    for (std::size_t i = 0; i < 20000; ++i)
        ASSERT_TRUE(List.Add(FakeCell(i)));
    // Cell 5 is already listed, so the second Add is refused.
    EXPECT_FALSE(List.Add(FakeCell(5)));
    for (std::size_t i = 0; i < 10000; ++i) {
        ASSERT_EQ(List.Item(0), FakeCell(i));
        ASSERT_TRUE(List.Remove(FakeCell(i)));
    }
    // Counts i from 19999 down to 10000, checking and removing the last item each time.
    for (std::size_t i = 20000; i-- > 10000;) {
        ASSERT_EQ(List.Item(List.Count() - 1), FakeCell(i));
        ASSERT_TRUE(List.Remove(FakeCell(i)));
    }
    EXPECT_TRUE(List.Empty());
    EXPECT_FALSE(List.Contains(FakeCell(0)));
    // An emptied list accepts cells again, starting at position 0.
    EXPECT_TRUE(List.Add(FakeCell(0)));
    EXPECT_EQ(List.Item(0), FakeCell(0));
}

TEST(SelectedCellList, IndexOutsideTheListRaises) {
    TSelectedCellList List;
    EXPECT_THROW(List.Item(0), EListError);
    List.Add(FakeCell(1));
    EXPECT_THROW(List.Item(1), EListError);
    EXPECT_THROW(List.Item(-1), EListError);
    // Item checks both bounds, and null can be neither removed nor added.
    EXPECT_FALSE(List.Remove(nullptr));
    EXPECT_FALSE(List.Add(nullptr));
}

}  // namespace
}  // namespace carrelon
