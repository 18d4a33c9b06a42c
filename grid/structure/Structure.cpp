// TCarrelon: inserting, deleting and moving rows and columns. Each public edit passes the editor
// gate, works inside the update lock, lets the column store move the cells, keeps the base
// grid's counts, sizes and current cell in step, and in spreadsheet mode rewrites every
// formula through one old-to-new mapping of the edit before it recalculates.
#include <algorithm>

#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/structure/StructureState.h"

namespace carrelon {

namespace {

// A1 numbers (index - H + 1) of an edit that shifts every index from First on by Delta.
TReferenceMap ShiftFrom(int H, int First, int Delta) {
    // Takes an A1 number n, whose index is n + H - 1, and moves it by Delta once that index
    // reaches First. For example, with H = 1, First = 3 and Delta = 1, number 3 becomes 4 and
    // number 2 stays 2.
    return [=](std::int64_t n) { return n + H - 1 >= First ? n + Delta : n; };
}

}  // namespace

// ---- shared steps -------------------------------------------------------------------------

void TCarrelonPrivate::TStructureState::MoveBaseRow(int From, int To, bool Keep) {
    if (From == To) return;
    const TGridCoord Current = q->FCurrent;
    const TGridCoord Anchor = q->FAnchor;
    // The flag is set for the whole base move and the guard restores its previous value, also when
    // the move raises.
    const bool Muted = d->FMuteRowHeightsChanged;
    d->FMuteRowHeightsChanged = true;
    TScopeExit Restore([&] { d->FMuteRowHeightsChanged = Muted; });
    q->TCustomGrid::MoveRow(From, To);
    // With Keep, the current cell and anchor stay at the same indexes instead of following the
    // moved row. DeleteRow asks for this when the current row is the one it deletes.
    if (Keep) {
        q->FCurrent = Current;
        q->FAnchor = Anchor;
    }
}

// Same as MoveBaseRow, but without touching the row-heights flag.
void TCarrelonPrivate::TStructureState::MoveBaseColumn(int From, int To, bool Keep) {
    if (From == To) return;
    const TGridCoord Current = q->FCurrent;
    const TGridCoord Anchor = q->FAnchor;
    q->TCustomGrid::MoveColumn(From, To);
    if (Keep) {
        q->FCurrent = Current;
        q->FAnchor = Anchor;
    }
}

void TCarrelonPrivate::TStructureState::LowerFixedRow() {
    const int OldBase = q->FFixedRows;
    --d->FOwnFixedRows;
    const int Rows = q->GetRowCount();
    // The base grid's fixed rows are held below the row count. For example, with 3 own fixed rows
    // left and 3 rows, the base gets 2.
    const int B = d->FOwnFixedRows < Rows ? d->FOwnFixedRows : Rows - 1;
    q->FFixedRows = B;
    // If the top row sat at the old fixed boundary, or now lies inside the fixed rows, it moves to
    // the first scrollable row.
    if (q->FTopLeft.Y == OldBase || q->FTopLeft.Y < B) q->FTopLeft.Y = B;
    if (d->FOwnFixedRows == 0) d->ClearSpreadsheetHeadersAtZero();
}

void TCarrelonPrivate::TStructureState::LowerFixedCol() {
    const int Old = q->FFixedCols;
    q->FFixedCols = Old - 1;
    // With no fixed columns left, the view starts at column 0 and the spreadsheet headers are
    // cleared.
    if (q->FFixedCols == 0) {
        q->FTopLeft.X = 0;
        d->ClearSpreadsheetHeadersAtZero();
    } else if (q->FTopLeft.X == Old) {
        q->FTopLeft.X = Old - 1;
    }
}

void TCarrelonPrivate::TStructureState::RenumberAfterEdit(const TReferenceMap& ColMap,
                                                          const TReferenceMap& RowMap) {
    // Outside spreadsheet mode the formulas are left as they are. Otherwise every formula is
    // rewritten first and then everything is recalculated.
    if (!d->FSpreadsheetEnabled) return;
    d->RenumberFormulas(ColMap, RowMap);
    q->Recalculate(nullptr);
}

void TCarrelonPrivate::EndStructuralEdit(bool Columns) {
    // Undoes one increment of FUpdateCount. A column edit repaints even when nested; scroll bars
    // and the editor are handled only when the outermost edit ends.
    const bool Outermost = --FUpdateCount == 0;
    if (Outermost || Columns) q->Invalidate();
    if (!Outermost) return;
    ShowScrollBarsLater();
    CheckAlwaysShowEditor();
}

// ---- workers ------------------------------------------------------------------------------

bool TCarrelonPrivate::DoInsertRow(int ARow, bool CreateCells) {
    // Both the count limit and the budget for columns times the new row count must hold before the
    // store is asked for the row.
    const bool Room = q->GetRowCount() < TCarrelon::MaxCount &&
                      WithinBudget(static_cast<long long>(FAbsoluteCols.size()),
                                   static_cast<long long>(q->GetRowCount()) + 1);
    if (!Room || !FStore.InsertRow(ARow, CreateCells)) {
        ShowOutOfMemory();
        return false;
    }
    return true;
}

void TCarrelonPrivate::DoDeleteRow(int ARow) {
    FStore.DeleteRow(ARow);
}

bool TCarrelonPrivate::InsertColumnObject(int ACol) {
    const bool Room =
        q->GetColCount() < TCarrelon::MaxCount &&
        WithinBudget(static_cast<long long>(FAbsoluteCols.size()) + 1, q->GetRowCount());
    if (!Room || FStore.InsertColumn(ACol) == nullptr) {
        ShowOutOfMemory();
        return false;
    }
    UpdateInheritedColCount(q->GetColCount() + 1);
    // The base grid grows by one column at its end, which is then moved to ACol so that its
    // columns line up with the store's.
    StructureState().MoveBaseColumn(q->GetColCount() - 1, ACol, false);
    CheckSelection();
    return true;
}

bool TCarrelonPrivate::DoMoveRow(int From, int To) {
    // Filled by the store with the cells it moved. It is sorted below so that membership can be
    // found by binary search.
    std::vector<TCarrelonCell*> Moved;
    if (!FStore.MoveRow(From, To, Moved)) {
        ShowOutOfMemory();
        return false;
    }
    StructureState().MoveBaseRow(From, To, false);
    CheckSelection();
    if (!FSpreadsheetEnabled) return true;
    // The row goes through an inserted row T and a deleted source row S: references to the
    // source row from other cells go where a deleted row's would, the moved cells keep naming
    // their own row.
    const int H = FSpreadsheetHeaders ? 1 : 0;
    // Trace with H = 0, From = 2, To = 5: T = 6, S = 2, Low = 2. Index 2 maps to 1, indexes 3 to 5
    // map to 2 to 4, and index 6 goes to 7 and back to 6.
    const int T = From < To ? To + 1 : To;
    const int S = From > To ? From + 1 : From;
    // Low is never below H + 1, so rows up to index H are never shifted down.
    const int Low = std::max(S, H + 1);
    auto Row = [=](std::int64_t i) {
        if (i >= T) ++i;
        if (i >= Low) --i;
        return i;
    };
    TReferenceMap RowMap = [=](std::int64_t n) { return Row(n + H - 1) - H + 1; };
    // The moved cells name their own old row by its new place, To. Every other number goes through
    // Row like the rest.
    TReferenceMap MovedRowMap = [=](std::int64_t n) {
        return n + H - 1 == From ? static_cast<std::int64_t>(To) - H + 1 : Row(n + H - 1) - H + 1;
    };
    std::sort(Moved.begin(), Moved.end());
    // The cells the predicate accepts, the moved ones, use MovedRowMap; all other cells use
    // RowMap.
    RenumberFormulas(
        nullptr, RowMap,
        [&](const TCarrelonCell* Cell) {
            return std::binary_search(Moved.begin(), Moved.end(), Cell);
        },
        nullptr, MovedRowMap);
    q->Recalculate(nullptr);
    return true;
}

bool TCarrelonPrivate::DoMoveColumn(int From, int To) {
    TCarrelonCol* F = FCols[From];
    // Absolute numbers are read before the store moves the column, while FCols still has its old
    // order.
    const int AF = F->GetAbsoluteNumber();
    const int AD = FCols[To]->GetAbsoluteNumber();
    if (!FStore.MoveColumn(From, To)) {
        ShowOutOfMemory();
        return false;
    }
    if (FSortColumn == From) FSortColumn = To;
    StructureState().MoveBaseColumn(From, To, false);
    CheckSelection();
    if (FSpreadsheetEnabled) {
        // The columns between close the gap; references from other cells to the moved column
        // stay where they point, its own cells' references to it follow it.
        const int H = FSpreadsheetHeaders ? 1 : 0;
        // Trace with H = 0, AF = 2, AD = 5: indexes 3 to 5 become 2 to 4, and index 2 stays put
        // for other cells.
        auto Col = [=](std::int64_t n) -> std::int64_t {
            const std::int64_t a = n + H - 1;
            if (AF < AD && a > AF && a <= AD) return n - 1;
            if (AD < AF && a >= AD && a < AF) return n + 1;
            return n;
        };
        TReferenceMap MovedMap = [=](std::int64_t n) {
            return n + H - 1 == AF ? static_cast<std::int64_t>(AD) - H + 1 : Col(n);
        };
        // F's own cells get MovedMap, so their references to index AF become AD.
        RenumberFormulas(Col, nullptr, F, MovedMap);
        q->Recalculate(nullptr);
    }
    return true;
}

// The control's virtual workers: the public edits call these, so a descendant's override
// takes effect.
bool TCarrelon::DoInsertRow(int ARow, bool CreateCells) {
    return d->DoInsertRow(ARow, CreateCells);
}

void TCarrelon::DoDeleteRow(int ARow) {
    d->DoDeleteRow(ARow);
}

bool TCarrelon::DoMoveRow(int FromIndex, int ToIndex) {
    return d->DoMoveRow(FromIndex, ToIndex);
}

bool TCarrelon::DoMoveColumn(int FromIndex, int ToIndex) {
    return d->DoMoveColumn(FromIndex, ToIndex);
}

bool TCarrelon::InsertColumnObject(int ACol) {
    return d->InsertColumnObject(ACol);
}

// ---- rows ---------------------------------------------------------------------------------

bool TCarrelon::InsertRow(int ARow) {
    // ARow must name an existing row. The store inserts before the update lock; on failure only
    // the editor is shown again.
    if (!d->FModel || ARow < 0 || ARow >= GetRowCount()) return false;
    if (d->CheckEditorMode()) return false;
    if (!DoInsertRow(ARow, true)) {
        d->CheckAlwaysShowEditor();
        return false;
    }
    return d->LockedEdit(false, [&] {
        d->UpdateInheritedRowCount(GetRowCount() + 1);
        d->SyncBaseFixedRows();
        // The base grid gets the new row at its end and moves it to ARow, so that base rows match
        // the store's order.
        d->StructureState().MoveBaseRow(GetRowCount() - 1, ARow, false);
        d->CheckSelection();
        // A row inserted among the fixed rows widens the fixed area by one.
        if (ARow < GetFixedRows()) SetFixedRows(GetFixedRows() + 1);
        d->StructureState().RenumberAfterEdit(nullptr, ShiftFrom(d->HeadingOffset(), ARow, 1));
        return true;
    });
}

bool TCarrelon::InsertRowEx(int ACount, int ARow, bool After) {
    if (!d->FModel || ARow < 0 || ARow >= GetRowCount()) return false;
    if (d->CheckEditorMode()) return false;
    // With After, the new row goes below ARow; otherwise it takes ARow's place.
    const int T = After ? ARow + 1 : ARow;
    if (!DoInsertRow(T, true)) {
        d->CheckAlwaysShowEditor();
        return false;
    }
    return d->LockedEdit(false, [&] {
        d->UpdateInheritedRowCount(GetRowCount() + 1);
        d->SyncBaseFixedRows();
        // The base grid's rows follow the model also without individual heights, so that the
        // current cell stays on its content as with InsertRow.
        d->StructureState().MoveBaseRow(GetRowCount() - 1, T, false);
        if (T < GetFixedRows()) SetFixedRows(GetFixedRows() + 1);
        // At most one merge per column. There is none when ACount is zero or less, or when the
        // last column's cell at T is already merged.
        const int Count = std::min(ACount, GetColCount());
        if (Count > 0 && !GetCells(Count - 1, T)->IsMerged()) {
            // Joins the new row to the reference row; formulas wait for the renumbering below.
            const bool Enabled = d->FSpreadsheetEnabled;
            // Spreadsheet mode is off during the merges and restored by the guard, also when a
            // merge raises.
            d->FSpreadsheetEnabled = false;
            TScopeExit Restore([&] { d->FSpreadsheetEnabled = Enabled; });
            for (int k = 0; k < Count && k < GetColCount() && ARow + 1 < GetRowCount(); ++k)
                MergeVert(k, ARow, ARow + 1, AnsiString());
        }
        d->CheckSelection();
        d->StructureState().RenumberAfterEdit(nullptr, ShiftFrom(d->HeadingOffset(), T, 1));
        return true;
    });
}

bool TCarrelon::DeleteRow(int ARow) {
    // The last remaining row is never deleted.
    if (!d->FModel || ARow < 0 || ARow >= GetRowCount() || GetRowCount() == 1) return false;
    if (d->CheckEditorMode()) return false;
    return d->LockedEdit(false, [&] {
        if (ARow < GetFixedRows()) d->StructureState().LowerFixedRow();
        const int Last = GetRowCount() - 1;
        // The row is moved to the base grid's end before the store drops it, so that shrinking the
        // count removes exactly that row.
        d->StructureState().MoveBaseRow(ARow, Last, GetRow() == ARow);
        DoDeleteRow(ARow);
        d->UpdateInheritedRowCount(Last);
        d->SyncBaseFixedRows();
        // For example, 5 rows give Last = 4; a current row 4 becomes 3.
        if (FCurrent.Y >= Last) FCurrent.Y = Last - 1;
        d->CheckSelection();
        const int H = d->HeadingOffset();
        // For example, with H = 1 and ARow = 3, numbers 3 and up drop by one. The deleted row's
        // references land on row 2 and row 4's on row 3.
        d->StructureState().RenumberAfterEdit(nullptr, ShiftFrom(H, std::max(ARow, H + 1), -1));
        return true;
    });
}

bool TCarrelon::MoveRow(int FromIndex, int ToIndex) {
    const int Rows = GetRowCount();
    if (!d->FModel || FromIndex < 0 || ToIndex < 0 || FromIndex >= Rows || ToIndex >= Rows ||
        FromIndex == ToIndex)
        return false;
    // A move never crosses the boundary between fixed and scrollable rows.
    if ((FromIndex < GetFixedRows()) != (ToIndex < GetFixedRows())) return false;
    if (d->CheckEditorMode()) return false;
    const bool Moved = d->LockedEdit(false, [&] { return DoMoveRow(FromIndex, ToIndex); });
    // The event fires only after a successful move, once the lock is released.
    if (Moved && OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
    return Moved;
}

// ---- columns ------------------------------------------------------------------------------

bool TCarrelon::InsertColumn(int ACol) {
    if (!d->FModel || ACol < 0 || ACol >= GetColCount()) return false;
    if (d->CheckEditorMode()) return false;
    // The absolute number is read before the insert shifts the columns.
    const int A = d->FCols[ACol]->GetAbsoluteNumber();
    return d->LockedEdit(true, [&] {
        if (!InsertColumnObject(ACol)) return false;
        if (ACol < GetFixedCols()) SetFixedCols(GetFixedCols() + 1);
        d->StructureState().RenumberAfterEdit(ShiftFrom(d->HeadingOffset(), A, 1), nullptr);
        return true;
    });
}

bool TCarrelon::DeleteColumn(int ACol) {
    const int Cols = GetColCount();
    if (!d->FModel || ACol < 0 || ACol >= Cols || Cols == 1) return false;
    if (d->CheckEditorMode()) return false;
    return d->LockedEdit(true, [&] {
        // Deleting a fixed column lowers both the base and the absolute fixed counts.
        if (ACol < GetFixedCols()) {
            d->StructureState().LowerFixedCol();
            --d->FAbsoluteFixedCols;
        } else if (ACol == Cols - 1 && GetFixedCols() + 1 == Cols) {
            SetFixedCols(GetFixedCols() - 1);
        }
        const int A = d->FCols[ACol]->GetAbsoluteNumber();
        d->FStore.DeleteColumn(ACol);
        // Here the store deletes first, then the base column is moved to the end and cut off by
        // the smaller count.
        d->StructureState().MoveBaseColumn(ACol, Cols - 1, GetCol() == ACol);
        d->UpdateInheritedColCount(Cols - 1);
        // Keeps the current column within the new count.
        if (FCurrent.X >= Cols - 1) FCurrent.X = Cols - 2;
        d->CheckSelection();
        const int H = d->HeadingOffset();
        d->StructureState().RenumberAfterEdit(ShiftFrom(H, std::max(A, H + 1), -1), nullptr);
        return true;
    });
}

bool TCarrelon::MoveColumn(int FromIndex, int ToIndex) {
    const int Cols = GetColCount();
    if (!d->FModel || FromIndex < 0 || ToIndex < 0 || FromIndex >= Cols || ToIndex >= Cols ||
        FromIndex == ToIndex)
        return false;
    // As with rows, a column stays on its side of the fixed boundary.
    if ((FromIndex < GetFixedCols()) != (ToIndex < GetFixedCols())) return false;
    if (d->CheckEditorMode()) return false;
    const bool Moved = d->LockedEdit(true, [&] { return DoMoveColumn(FromIndex, ToIndex); });
    if (Moved && OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
    return Moved;
}

}  // namespace carrelon
