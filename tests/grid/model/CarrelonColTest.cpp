// Columns: width limits and their 16-bit range, grid-line width, print settings kept by the
// grid.
#include <gtest/gtest.h>

#include "grid/Carrelon.h"
#include "tests/support/GridFixture.h"

namespace carrelon::test {
namespace {

// Adds nothing to GridFixture; every test here works on the Grid that the fixture provides.
class CarrelonColTest : public GridFixture {};

// Traces the limits step by step: width 10 under minimum 20 is raised to 20, and 500 stands while
// the maximum is 0.
TEST_F(CarrelonColTest, WidthLimits) {
    TCarrelonCol* C = Grid->GetCols(1);
    C->SetMinWidth(20);
    C->SetWidth(10);
    EXPECT_EQ(C->GetWidth(), 20);
    C->SetWidth(500);
    EXPECT_EQ(C->GetWidth(), 500) << "no maximum: any width above the minimum";
    // Maximum 10 is below minimum 20, so the maximum stays 0; maximum 50 is then accepted and
    // pulls the width of 500 down to 50.
    C->SetMaxWidth(10);
    EXPECT_EQ(C->GetMaxWidth(), 0) << "a maximum below the minimum is refused";
    C->SetMaxWidth(50);
    EXPECT_EQ(C->GetWidth(), 50);
    // Minimum 100 would exceed maximum 50, so the minimum stays 20.
    C->SetMinWidth(100);
    EXPECT_EQ(C->GetMinWidth(), 20) << "a minimum above the maximum is refused";
    // Clearing the maximum lifts the upper limit again; 70000 does not fit the 16-bit width, is
    // stored as 65535, and the grid's own width lookup reports the same.
    C->SetMaxWidth(0);
    C->SetWidth(70000);
    EXPECT_EQ(C->GetWidth(), 65535) << "clamped, not wrapped";
    EXPECT_EQ(Grid->GetColWidths(1), 65535);
}

TEST_F(CarrelonColTest, WidthChangeReportsOldAndNew) {
    std::vector<std::tuple<int, int, int>> Seen;
    // The handler receives the column index, the old width and the new width; one SetColWidths
    // call must raise it exactly once.
    Grid->OnColumnWidthChanged = [&](TCarrelon*, int I, int O, int N) {
        Seen.emplace_back(I, O, N);
    };
    // Read before the change so that the reported old width can be checked.
    const int Old = Grid->GetColWidths(2);
    Grid->SetColWidths(2, 99);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0], std::make_tuple(2, Old, 99));
    EXPECT_EQ(Grid->GetColWidths(2), 99);
}

TEST_F(CarrelonColTest, GridLineWidth) {
    TCarrelonCol* C = Grid->GetCols(1);
    // Until SetGridLineWidth is called, the column reports the grid's line width; width 64 bounds
    // what it may be set to.
    C->SetWidth(64);
    EXPECT_EQ(C->GetGridLineWidth(), Grid->GetGridLineWidth());
    C->SetGridLineWidth(30);
    EXPECT_EQ(C->GetGridLineWidth(), 30);
    // 61 does not fit inside a 64-pixel column, so the column keeps 30.
    C->SetGridLineWidth(61);
    EXPECT_EQ(C->GetGridLineWidth(), 30) << "wider than Width - 2 * BorderForText";
    // Even with room to spare at width 1000, setting 255 leaves the stored 30 in place.
    C->SetWidth(1000);
    C->SetGridLineWidth(255);
    EXPECT_EQ(C->GetGridLineWidth(), 30) << "255 is the inherit marker";
}

TEST_F(CarrelonColTest, CreationNumbersCount) {
    // Creation numbers rise by one per column in absolute order, starting from whatever column 0
    // received.
    const int First = Grid->GetAbsoluteCols(0)->GetCreationNumber();
    for (int i = 1; i < Grid->GetAbsoluteColCount(); ++i)
        EXPECT_EQ(Grid->GetAbsoluteCols(i)->GetCreationNumber(), First + i);
}

TEST_F(CarrelonColTest, HideRefusesTheOnlyScrollableColumn) {
    // Two columns with one fixed leave column 1 as the only scrollable one; Hide returns false and
    // the count stays 2.
    Grid->SetColCount(2);
    Grid->SetFixedCols(1);
    EXPECT_FALSE(Grid->GetCols(1)->Hide());
    EXPECT_EQ(Grid->GetColCount(), 2);
}

TEST(CarrelonRegistration, PalettePageAndClass) {
    // Register must run before the class can be found by name; the instance is made with no owner
    // and freed by unique_ptr.
    Register();
    EXPECT_EQ(GetComponentPage("TCarrelon"), "Carrelon");
    TComponentClass C = FindClass("TCarrelon");
    ASSERT_NE(C, nullptr);
    std::unique_ptr<TComponent> Made(C->Create(nullptr));
    EXPECT_NE(dynamic_cast<TCarrelon*>(Made.get()), nullptr);
}

TEST(CarrelonPrintSettings, MarginsAndDistanceKeepTheirRanges) {
    // Left 0.6 beside right 0.4 is refused and left keeps 0.0, while 0.59 is accepted.
    TCarrelonPrintMargins M;
    M.SetRight(0.4);
    M.SetLeft(0.6);
    EXPECT_EQ(M.GetLeft(), 0.0);
    M.SetLeft(0.59);
    EXPECT_EQ(M.GetLeft(), 0.59);
    // A negative top leaves the top margin at 0.0.
    M.SetTop(-0.1);
    EXPECT_EQ(M.GetTop(), 0.0);
    TCarrelonPrintHeaderFooter H;
    // A distance of 1.0 is refused and 0.99 is kept.
    H.SetDistance(1.0);
    EXPECT_EQ(H.GetDistance(), 0.0);
    H.SetDistance(0.99);
    EXPECT_EQ(H.GetDistance(), 0.99);
}

}  // namespace
}  // namespace carrelon::test
