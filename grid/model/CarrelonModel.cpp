// TCarrelon: the accessors through which the rest of the control reads the model, and the check
// of the model's invariants.
#include <sstream>
#include <unordered_set>

#include "grid/CarrelonPrivate.h"
#include "grid/model/CarrelonTextRules.h"

namespace carrelon {

// ---- accessors ----------------------------------------------------------------------------

TCarrelonCol* TCarrelon::GetCols(int i) const {
    // Checks against the visible list only; a hidden column is reached through GetAbsoluteCols or
    // GetHiddenCols. CarrelonListIndexError never returns, so the index read below is always in
    // range.
    if (i < 0 || i >= static_cast<int>(d->FCols.size())) CarrelonListIndexError(i);
    return d->FCols[i];
}

TCarrelonCol* TCarrelon::GetAbsoluteCols(int i) const {
    if (i < 0 || i >= static_cast<int>(d->FAbsoluteCols.size())) CarrelonListIndexError(i);
    return d->FAbsoluteCols[i];
}

TCarrelonCol* TCarrelon::GetHiddenCols(int i) const {
    if (i < 0 || i >= static_cast<int>(d->FHiddenCols.size())) CarrelonListIndexError(i);
    return d->FHiddenCols[i];
}

// ACol is a visible index; a bad ARow is caught by the column's own GetCells, which raises the
// same list index error.
TCarrelonCell* TCarrelon::GetCells(int ACol, int ARow) const {
    return GetCols(ACol)->GetCells(ARow);
}

// The absolute counterpart, so this also reaches the cells of hidden columns.
TCarrelonCell* TCarrelon::GetAbsoluteCells(int ACol, int ARow) const {
    return GetAbsoluteCols(ACol)->GetCells(ARow);
}

TObject* TCarrelon::GetObjects(int ACol, int ARow) const {
    return GetCells(ACol, ARow)->ReadFObject();
}

void TCarrelon::SetObjects(int ACol, int ARow, TObject* Obj) {
    GetCells(ACol, ARow)->WriteFObject(Obj);
}

bool TCarrelon::GetTabStops(int i) const {
    return GetCols(i)->GetTabStop();
}

void TCarrelon::SetTabStops(int i, bool Value) {
    GetCols(i)->SetTabStop(Value);
}

// Compares slot pointers, not coordinates, so a merged cell counts as current when the current
// position is any slot it covers. Returns false when there is no model or the position lies
// outside the grid.
bool TCarrelon::IsCurrentCell(const TCarrelonCell* Cell) const {
    const int C = GetCol();
    const int R = GetRow();
    if (R < 0 || C < 0 || !d->FModel || C >= GetColCount() || R >= GetRowCount()) return false;
    return d->FCols[C]->CellList()[R] == Cell;
}

// Column 0 is skipped when spreadsheet headers are on; ColumnIsEmpty skips row 0 the same way.
bool TCarrelon::RowIsEmpty(int ARow) const {
    for (int k = d->FSpreadsheetHeaders ? 1 : 0; k < GetColCount(); ++k)
        if (!GetCells(k, ARow)->IsEmpty()) return false;
    return true;
}

bool TCarrelon::ColumnIsEmpty(int ACol) const {
    const TCarrelonCol* C = GetCols(ACol);
    for (int r = d->FSpreadsheetHeaders ? 1 : 0; r < GetRowCount(); ++r)
        if (!C->GetCells(r)->IsEmpty()) return false;
    return true;
}

// Without a model this is the base grid's rectangle. With one, the rectangle spans the whole
// merged cell from its start column and row to its end column and row, so every slot of a merged
// cell yields the same rectangle.
TRect TCarrelon::CellRect(int ACol, int ARow) const {
    if (!d->FModel) return TCustomGrid::CellRect(ACol, ARow);
    const TCarrelonCell* Cell = GetCells(ACol, ARow);
    const int StartCol = Cell->GetStartCol();
    const int EndCol = Cell->GetEndCol();
    const int EndRow = Cell->ReadFEndRow();
    TRect R = BoxRect(StartCol, Cell->Row, EndCol, EndRow);
    if (R.IsEmpty()) return R;
    // A cell scrolled under the fixed rows or columns is not on screen.
    if (d->FOwnFixedRows > 0 && Cell->Row >= d->FOwnFixedRows && R.Top == 0) return TRect{};
    if (GetFixedCols() > 0 && StartCol >= GetFixedCols() && R.Left == 0) return TRect{};
    // E is the end slot's own base rectangle. When it is shown at its full height or width, the
    // grid line beyond the end row or column lies inside R and is cut off.
    const TRect E = TCustomGrid::CellRect(EndCol, EndRow);
    // Fixed or not is judged by the requested slot, which picks the fixed or normal line option;
    // the right edge uses the end column's own line width.
    const bool FixedSlot = ARow < d->FOwnFixedRows || ACol < GetFixedCols();
    if (E.Height() == GetRowHeights(EndRow) &&
        d->FCarrelonOptions.Contains(FixedSlot ? cloFixedHorzLine : cloHorzLine))
        R.Bottom -= GetGridLineWidth();
    if (E.Width() == GetColWidths(EndCol) &&
        d->FCarrelonOptions.Contains(FixedSlot ? cloFixedVertLine : cloVertLine))
        R.Right -= d->FCols[EndCol]->GetGridLineWidth();
    return R;
}

// Returns false off the grid. With a model the coordinates move to the top-left slot of the merged
// cell under the point: a point in slot (3,5) of a cell spanning columns 2..4 and rows 4..6 gives
// (2,4).
bool TCarrelon::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    const TGridCoord P = MouseCoord(X, Y);
    ACol = P.X;
    ARow = P.Y;
    if (ACol < 0 || ARow < 0) return false;
    if (!d->FModel) return true;
    ACol = GetCells(P.X, P.Y)->GetStartCol();
    ARow = GetCells(ACol, P.Y)->Row;
    return true;
}

// An empty function restores CarrelonAnsiCompareStr, so the stored comparison is never empty after
// this call.
void TCarrelon::SetCompareProc(TCarrelonCompareProc Value) {
    d->FCompareProc = Value ? std::move(Value) : TCarrelonCompareProc(CarrelonAnsiCompareStr);
}

// ---- invariants ---------------------------------------------------------------------------

bool TCarrelonPrivate::CheckModelInvariants(std::string* Why) const {
    std::ostringstream Out;
    // Stores the reason only when the caller asked for one, and returns false so that each check
    // can end with return Fail(...).
    auto Fail = [&](const std::string& Text) {
        if (Why != nullptr) *Why = Text;
        return false;
    };
    // Without a model there are no columns or cells to check.
    if (!FModel) return true;
    const int Rows = q->GetRowCount();
    if (static_cast<int>(FCols.size()) != q->GetColCount())
        return Fail("visible list holds " + std::to_string(FCols.size()) + " columns, ColCount " +
                    std::to_string(q->GetColCount()));
    if (FCols.size() + FHiddenCols.size() != FAbsoluteCols.size())
        return Fail("visible + hidden columns differ from the absolute list");
    // Holds every absolute column. Below it also tells whether a column pointer belongs to the
    // grid at all.
    std::unordered_set<const TCarrelonCol*> Seen;
    for (const TCarrelonCol* C : FAbsoluteCols)
        if (!Seen.insert(C).second) return Fail("a column is listed twice among absolute columns");
    // Visible and hidden lists in absolute order, each column in exactly one of them.
    FStore.Reindex();
    // Last is the previous column's absolute index. Requiring it to rise strictly keeps the list
    // in absolute order: absolute indices 0, 2, 5 pass, while 0, 5, 2 fail at the third column.
    int Last = -1;
    for (std::size_t i = 0; i < FCols.size(); ++i) {
        const TCarrelonCol* C = FCols[i];
        if (!Seen.count(C) || !C->GetVisible() || C->FAbsoluteIndex <= Last)
            return Fail("visible column " + std::to_string(i) + " is out of order or unknown");
        Last = C->FAbsoluteIndex;
    }
    Last = -1;
    for (std::size_t i = 0; i < FHiddenCols.size(); ++i) {
        const TCarrelonCol* C = FHiddenCols[i];
        // After reindexing, a hidden column must carry no visible index.
        if (!Seen.count(C) || C->GetVisible() || C->FAbsoluteIndex <= Last || C->FVisibleIndex >= 0)
            return Fail("hidden column " + std::to_string(i) + " is out of order or listed twice");
        Last = C->FAbsoluteIndex;
    }
    // FixedCols counts only the visible columns among the first FAbsoluteFixedCols absolute ones,
    // so hiding a fixed column lowers FixedCols while the absolute count stays the same.
    if (FAbsoluteFixedCols < 0 || FAbsoluteFixedCols > static_cast<int>(FAbsoluteCols.size()) ||
        VisibleColumnsBefore(FAbsoluteFixedCols) != q->GetFixedCols())
        return Fail("FixedCols " + std::to_string(q->GetFixedCols()) +
                    " do not match the absolute fixed count " + std::to_string(FAbsoluteFixedCols));
    if (FOwnFixedRows < 0 || FOwnFixedRows > Rows)
        return Fail("FixedRows " + std::to_string(FOwnFixedRows) + " outside 0..RowCount");
    const int BaseFixed = q->TCustomGrid::GetFixedRows();
    // The base grid's fixed rows equal the model's own count, except when every row is fixed; then
    // they are one less. For example, 5 rows all fixed give a base count of 4.
    if (BaseFixed != (FOwnFixedRows == Rows ? Rows - 1 : FOwnFixedRows))
        return Fail("base fixed rows " + std::to_string(BaseFixed) + " do not match FixedRows " +
                    std::to_string(FOwnFixedRows));
    // Every slot holds a cell, and each cell fills exactly its rectangle: a slot (a, r) holds
    // cell X only when X's rectangle covers it, and X's top-left slot holds X.
    const int Abs = static_cast<int>(FAbsoluteCols.size());
    // Each absolute column must hold exactly RowCount slots.
    for (int a = 0; a < Abs; ++a) {
        const std::vector<TCarrelonCell*>& Slots = FAbsoluteCols[a]->CellList();
        if (static_cast<int>(Slots.size()) != Rows)
            return Fail("absolute column " + std::to_string(a) + " has " +
                        std::to_string(Slots.size()) + " slots, RowCount " + std::to_string(Rows));
        for (int r = 0; r < Rows; ++r) {
            const TCarrelonCell* X = Slots[r];
            // Made only on failure: the check runs after every step of long sequences.
            auto At = [a, r](const char* What) {
                return std::string(What) + " at absolute column " + std::to_string(a) + ", row " +
                       std::to_string(r);
            };
            if (X == nullptr) return Fail(At("empty slot"));
            // A cell of this column alone needs no lookup.
            const TCarrelonCol* Here = FAbsoluteCols[a];
            if (X->Col != Here && !Seen.count(X->Col))
                return Fail(At("cell with an unknown start column"));
            const TCarrelonCol* End = X->GetEndColObject();
            if (End != Here && End != X->Col && !Seen.count(End))
                return Fail(At("cell with an unknown end column"));
            // The rectangle is measured in absolute columns, so it includes any hidden columns
            // lying between the start column and the end column.
            const int A0 = X->Col->FAbsoluteIndex;
            const int A1 = End->FAbsoluteIndex;
            const int R1 = X->ReadFEndRow();
            if (a < A0 || a > A1 || r < X->Row || r > R1)
                return Fail(At("cell outside its rectangle"));
            // The slot before in each direction either holds the same cell (inside) or not
            // (at the edge): together this makes every rectangle exactly filled.
            if (r > X->Row && Slots[r - 1] != X) return Fail(At("merged cell broken"));
            if (a > A0 && FAbsoluteCols[a - 1]->CellList()[r] != X)
                return Fail(At("merged cell broken"));
            // For a cell on rows 2..3, the slot in row 4 must not hold it; the next check does the
            // same for the column after A1.
            if (r == R1 && r + 1 < Rows && Slots[r + 1] == X)
                return Fail(At("cell reaches below its end row"));
            if (a == A1 && a + 1 < Abs && FAbsoluteCols[a + 1]->CellList()[r] == X)
                return Fail(At("cell reaches past its end column"));
            // A range never crosses the boundary between fixed and scrollable rows.
            if (X->Row < FOwnFixedRows && R1 >= FOwnFixedRows)
                return Fail(At("merged cell crosses the fixed rows"));
            // For example, with 1 absolute fixed column, a cell spanning absolute columns 0..1
            // fails this check.
            if (A0 < FAbsoluteFixedCols && A1 >= FAbsoluteFixedCols)
                return Fail(At("merged cell crosses the fixed columns"));
        }
    }
    // Only each selected cell's start column is checked against the grid's columns.
    if (FSelectedCells) {
        bool Stale = false;
        FSelectedCells->List().ForEach([&](TCarrelonCell* c) {
            if (!Seen.count(c->Col)) Stale = true;
        });
        if (Stale) return Fail("selected list holds a cell that is not in the grid");
    }
    (void)Out;
    return true;
}

}  // namespace carrelon
