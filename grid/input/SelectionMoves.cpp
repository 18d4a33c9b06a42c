// The current cell, the anchor and the list of selected cells: moving them, keeping them
// consistent with the options, and the selection events.
#include <algorithm>
#include <vector>

#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/input/InputState.h"
#include "platform/controls/WinUser.h"
#include "platform/rtl/DateTime.h"

namespace carrelon {

namespace {
// Drag scrolling waits this long after the mouse press, measured against the press time stored as
// a day fraction, before it moves the anchor.
constexpr double kDragDelay = 5.787037037037037e-6;  // half a second, in days
}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

TGridCoord TCarrelonPrivate::TInputState::SelectionView() const {
    // Callers read the top-left visible cell before and after a move; a difference means the move
    // scrolled, and they then repaint the whole grid instead of single cells.
    return d->ReadFTopLeft();
}

// When spreadsheet headers take row 0 and column 0, this is the lowest column and row that
// SetSelection and CanFocusCell accept, so a header cell is never a target.
int TCarrelonPrivate::HeadingOffset() const {
    return q->GetSpreadsheetHeaders() ? 1 : 0;
}

// Passed to the base move as its Show flag, so the base grid scrolls only toward targets in both a
// scrollable column and a scrollable row.
bool TCarrelonPrivate::TargetOutsideFixed(int ACol, int ARow) const {
    return ACol >= q->TCustomGrid::GetFixedCols() && ARow >= q->TCustomGrid::GetFixedRows();
}

// Returns whether the lock was taken, so UnlockDrawing releases it only then; without a window
// handle nothing is locked.
bool TCarrelonPrivate::TInputState::LockDrawing() {
    return q->HandleAllocated() && LockWindowUpdate(q->GetHandle());
}

void TCarrelonPrivate::TInputState::UnlockDrawing(bool Locked) {
    if (Locked) LockWindowUpdate(nullptr);
}

// Marks the whole client area valid, dropping the paint requests the base grid queued during the
// move; callers then invalidate just the cells whose highlight changed.
void TCarrelonPrivate::ValidateClient() {
    if (q->HandleAllocated()) ValidateRect(q->GetHandle(), nullptr);
}

// Used when the view moved: single-cell invalidation would leave the shifted content stale, so
// everything is invalidated.
void TCarrelonPrivate::RepaintAfterScroll() {
    SkipNextErase();
    q->Invalidate();
}

// Appends every cell of the base selection rectangle, columns outer and rows inner; a merged
// cell is listed once. Invalidate: repaint each newly listed cell.
void TCarrelonPrivate::TInputState::ListSelectionRect(bool InvalidateAdded) {
    const TGridRect R = q->TCustomGrid::GetSelection();
    TSelectedCellList& L = d->FSelectedCells->List();
    // Counted in 64 bits so that a huge rectangle, for example 100000 by 100000 slots, cannot
    // overflow; the reserve is capped at 2^26 entries.
    const long long Slots = (R.Right - R.Left + 1LL) * (R.Bottom - R.Top + 1LL);
    if (Slots > 0) L.Reserve(static_cast<std::size_t>(std::min(Slots, 1LL << 26)));
    for (int c = R.Left; c <= R.Right; ++c)
        for (int r = R.Top; r <= R.Bottom; ++r) {
            TCarrelonCell* Cell = q->GetCells(c, r);
            // Add is true only for a cell not yet listed, so a merged cell covering several slots
            // is repainted once.
            if (L.Add(Cell) && InvalidateAdded) Cell->Invalidate();
        }
}

// ---------------------------------------------------------------------------------------------
// Initialize and CheckSelection

void TCarrelonPrivate::Initialize() {
    // Starts at the first scrollable cell, or at the heading offset on an axis whose fixed cells
    // are selectable.
    TGridCoord Start{q->GetFixedCols(), q->GetFixedRows()};
    if (q->GetOptions().Contains(cloSelectFixedCols)) Start.X = HeadingOffset();
    if (q->GetOptions().Contains(cloSelectFixedRows)) Start.Y = HeadingOffset();
    // Example: FixedRows 1 and RowCount 1 without cloSelectFixedRows leaves no row to select, so
    // there is no current cell.
    if (q->GetFixedRows() == q->GetRowCount() && !q->GetOptions().Contains(cloSelectFixedRows))
        Start = {-1, -1};
    // The headings may be all the grid holds: then no cell starts the selection.
    if (Start.X >= q->GetColCount() || Start.Y >= q->GetRowCount()) Start = {-1, -1};
    WriteFCurrent(Start);
    TGridCoord Anchor = Start;
    // With row select the anchor sits in the last column, so the rectangle between current and
    // anchor spans the whole row.
    if (q->GetOptions().Contains(cloRowSelect) && Anchor.X != -1) Anchor.X = q->GetColCount() - 1;
    WriteFAnchor(Anchor);
    // In design mode, or before the list exists, only the coordinates are set.
    if (Designing() || !FSelectedCells) return;
    FSelectedCells->List().Clear();
    if (q->GetRow() == -1) return;
    // Current and anchor share a row here, so the rectangle is one row and only its top row is
    // listed.
    const TGridRect R = q->TCustomGrid::GetSelection();
    for (int c = R.Left; c <= R.Right; ++c)
        FSelectedCells->List().Add(q->GetCells(c, R.Top));
}

// Clamps one coordinate by the rules shared by the current cell and the anchor.
TGridCoord TCarrelonPrivate::TInputState::ClampSelectionCoord(TGridCoord P) const {
    // Clamps down to the last column and row. Example: ColCount 5 and X 9 give X 4; a row above
    // the fixed rows moves to the first scrollable row, or gives {-1,-1} when every row is fixed.
    const TCarrelonOptions O = q->GetOptions();
    P.X = std::min(P.X, q->GetColCount() - 1);
    P.Y = std::min(P.Y, q->GetRowCount() - 1);
    if (P.X < q->GetFixedCols() && !O.Contains(cloSelectFixedCols)) P.X = q->GetFixedCols();
    if (P.Y < q->GetFixedRows() && !O.Contains(cloSelectFixedRows)) {
        if (q->GetFixedRows() == q->GetRowCount()) return {-1, -1};
        P.Y = q->GetFixedRows();
    }
    return P;
}

// True when a cell may stay listed under cloMultiSelect.
bool TCarrelonPrivate::TInputState::MayStaySelected(const TCarrelonCell* Cell) const {
    const TCarrelonOptions O = q->GetOptions();
    // GetStartCol gives -1 for a cell whose columns are all hidden; such a cell never stays.
    const int Start = Cell->GetStartCol();
    if (Start == -1) return false;
    if (Cell->Row < q->GetFixedRows() && !O.Contains(cloSelectFixedRows)) return false;
    if (Start < q->GetFixedCols() && !O.Contains(cloSelectFixedCols)) return false;
    // Header cells are never kept in a multi-cell list.
    if (q->GetSpreadsheetHeaders() && (Cell->Row == 0 || Start == 0)) return false;
    return true;
}

void TCarrelonPrivate::CheckSelection() {
    // No caller here needs the dropped cells, so none are collected.
    InputState().CheckSelectionDropping(nullptr);
}

void TCarrelonPrivate::TInputState::CheckSelectionDropping(std::vector<TCarrelonCell*>* Dropped) {
    // Skipped while settings load or before the list exists; without a current cell the whole
    // selection is rebuilt by Initialize.
    if (d->IniLoading() || !d->FSelectedCells) return;
    if (d->ReadFCurrent().X == -1) {
        d->Initialize();
        return;
    }
    const TCarrelonOptions O = q->GetOptions();
    TGridCoord Cur = ClampSelectionCoord(d->ReadFCurrent());
    // Row select pins the current cell to the first scrollable column and the anchor to the last,
    // so the rectangle always covers full rows.
    if (O.Contains(cloRowSelect) && Cur.X != -1) Cur.X = q->GetFixedCols();
    d->WriteFCurrent(Cur);
    TGridCoord Anchor = ClampSelectionCoord(d->ReadFAnchor());
    // Without range select the anchor collapses onto the current cell.
    if (!O.Contains(cloRangeSelect)) Anchor = Cur;
    if (O.Contains(cloRowSelect) && Anchor.X != -1) Anchor.X = q->GetColCount() - 1;
    d->WriteFAnchor(Anchor);

    TSelectedCellList& L = d->FSelectedCells->List();
    L.MarkChanged();  // extents of listed cells may have changed with the grid
    std::vector<TCarrelonCell*> Before;
    // The list is copied only when the caller wants the dropped cells.
    if (Dropped != nullptr) Before = L.Snapshot();

    if (q->GetRow() == -1) {
        L.Clear();
    } else if (!O.Contains(cloMultiSelect)) {
        L.Clear();
        ListSelectionRect(false);
    } else {
        // Cells the options no longer allow are pruned first; then the current cell is added.
        L.RemoveIf([&](TCarrelonCell* c) { return !MayStaySelected(c); });
        if (!O.Contains(cloRowSelect)) {
            L.Add(q->GetCells(q->GetCol(), q->GetRow()));
        } else {
            const TGridRect R = q->TCustomGrid::GetSelection();
            std::vector<int> Rows;
            // A listed cell below the rectangle is recorded by its first row, one above it by its
            // last row; each recorded row is then refilled across every scrollable column, so
            // every listed row stays complete.
            L.ForEach([&](TCarrelonCell* c) {
                if (c->Row > R.Bottom) Rows.push_back(c->Row);
                if (c->GetEndRow() < R.Top) Rows.push_back(c->GetEndRow());
            });
            for (int r = R.Top; r <= R.Bottom; ++r)
                Rows.push_back(r);
            for (int r : Rows)
                for (int c = q->GetFixedCols(); c < q->GetColCount(); ++c)
                    L.Add(q->GetCells(c, r));
        }
    }
    // Dropped gets every cell of the snapshot that is no longer listed.
    if (Dropped != nullptr)
        for (TCarrelonCell* c : Before)
            if (!L.Contains(c)) Dropped->push_back(c);
}

// ---------------------------------------------------------------------------------------------
// Moves

bool TCarrelon::SetSelection(int ALeft, int ATop, int ARight, int ABottom) {
    const int H = d->HeadingOffset();
    // Inverted rectangles and those reaching into headers or past the grid are refused before the
    // editor is touched.
    if (ALeft < H || ARight >= GetColCount() || ATop < H || ABottom >= GetRowCount() ||
        ARight < ALeft || ABottom < ATop)
        return false;
    if (d->CheckEditorMode()) return false;
    // From here on every return shows the editor again when the options keep it always shown.
    TScopeExit ShowEditor([this] { d->CheckAlwaysShowEditor(); });
    TCustomGrid::SetSelection(TGridRect{ALeft, ATop, ARight, ABottom});
    // Discards the base grid's partial repaint; the whole grid is invalidated once the list is
    // rebuilt.
    if (GetVisible()) d->ValidateClient();
    {
        // The rectangle is a range even without range selection, and replaces a multi-cell list.
        const TCarrelonOptions Saved = GetOptions();
        // The options are restored even if CheckSelection throws.
        TScopeExit Restore([&] { d->FCarrelonOptions = Saved; });
        // Range select keeps the anchor where SetSelection put it, and without multi-select
        // CheckSelection rebuilds the list as exactly the rectangle.
        d->FCarrelonOptions = (Saved - cloMultiSelect) + cloRangeSelect;
        d->CheckSelection();
    }
    if (GetVisible()) Invalidate();
    return true;
}

bool TCarrelonPrivate::TInputState::InsideGrid(int ACol, int ARow) const {
    return ACol >= 0 && ARow >= 0 && ACol < q->GetColCount() && ARow < q->GetRowCount();
}

void TCarrelonPrivate::TInputState::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show,
                                                bool ClearList) {
    if (!InsideGrid(ACol, ARow) || !d->FSelectedCells) return;
    // Pending paints are flushed first, so the window lock does not swallow them.
    q->Update();
    const bool Locked = LockDrawing();
    const TGridCoord View = SelectionView();
    const bool RowSelect = q->GetOptions().Contains(cloRowSelect);
    // The old current cell is remembered only when the list is kept, to remove its current-cell
    // look after the move.
    TCarrelonCell* OldCurrent = nullptr;
    if (!ClearList && !RowSelect && q->GetRow() != -1)
        OldCurrent = q->GetCells(q->GetCol(), q->GetRow());

    // SelectCell sets this when it refuses the target during the base move.
    FSelectVetoed = false;
    {
        // The raised count marks the base move as in progress; the scope exit lowers it even if
        // the move throws.
        ++d->FUpdateCount;
        TScopeExit Lower([this] { --d->FUpdateCount; });
        q->TCustomGrid::MoveColRow(ACol, ARow, MoveAnchor, Show);
    }
    UnlockDrawing(Locked);
    d->ValidateClient();
    // A refused move leaves current cell, anchor and list as they were.
    if (FSelectVetoed) return;

    const bool SameView = SelectionView() == View;
    if (ClearList) {
        // The old list's cells are repainted only when the view stayed; after a scroll the full
        // repaint covers them.
        if (SameView) d->FSelectedCells->Invalidate();
        d->FSelectedCells->List().Clear();
    } else if (OldCurrent != nullptr) {
        OldCurrent->Invalidate();
    }
    if (q->GetRow() != -1) {
        if (RowSelect) {
            // Row select lists the whole rectangle again; Add skips cells already listed.
            ListSelectionRect(SameView);
        } else {
            TCarrelonCell* Cell = q->GetCells(q->GetCol(), q->GetRow());
            if (d->FSelectedCells->List().Add(Cell) && SameView) Cell->Invalidate();
        }
    }
    if (!SameView) d->RepaintAfterScroll();
}

void TCarrelonPrivate::TInputState::MoveAnchor(const TGridCoord& NewAnchor) {
    if (!InsideGrid(NewAnchor.X, NewAnchor.Y) || !d->FSelectedCells) return;
    if (!q->GetOptions().Contains(cloRangeSelect)) {
        // Without range select, moving the anchor means moving the current cell and clearing the
        // list; the view scrolls only for a scrollable target.
        MoveCurrent(NewAnchor.X, NewAnchor.Y, true, d->TargetOutsideFixed(NewAnchor.X, NewAnchor.Y),
                    true);
        return;
    }
    bool CanSelect = true;
    if (q->OnSelectRange) q->OnSelectRange(q, NewAnchor.X, NewAnchor.Y, CanSelect);
    if (!CanSelect) return;

    // Paints the handler caused are flushed before the old rectangle and the view are recorded.
    q->Update();
    // The handler, or one of the painting, may have shrunk the grid past the target.
    if (!InsideGrid(NewAnchor.X, NewAnchor.Y)) return;
    const TGridRect Old = q->TCustomGrid::GetSelection();
    const TGridCoord View = SelectionView();
    if (!d->TargetOutsideFixed(NewAnchor.X, NewAnchor.Y)) {
        TGridCoord A = NewAnchor;
        // A target in a fixed band gets the anchor written directly, with no scrolling.
        if (q->GetOptions().Contains(cloRowSelect)) A.X = q->GetColCount() - 1;
        d->WriteFAnchor(A);
    } else {
        // One column short of the target; the base grid's own step to the right then lands on
        // it with its anchor rules and scrolls it into view.
        d->WriteFAnchor(TGridCoord{NewAnchor.X - 1, NewAnchor.Y});
        const bool Locked = LockDrawing();
        {
            ++d->FUpdateCount;
            TScopeExit Lower([this] { --d->FUpdateCount; });
            q->TCustomGrid::TimedScroll(TScrollDirections{sdRight});
        }
        UnlockDrawing(Locked);
        d->ValidateClient();
    }
    const TGridRect New = q->TCustomGrid::GetSelection();
    const bool SameView = SelectionView() == View;
    // Only the strips between the two rectangles are added or removed, not the whole list.
    UpdateListByStrips(Old, New, SameView);
    if (!SameView) d->RepaintAfterScroll();
}

namespace {
long long Area(long long Width, long long Height) {
    // A zero or negative extent, as for disjoint rectangles or a strip that does not exist, gives
    // no slots.
    return Width > 0 && Height > 0 ? Width * Height : 0;
}
bool Overlaps(int First, int Last, int From, int To) {
    // Closed ranges: rows 2..4 and 4..6 overlap.
    return First <= To && Last >= From;
}
// Reserving beyond this is left to the list's own growth.
constexpr long long kReserveCap = 1LL << 26;
}  // namespace

// Brings the list from rectangle Old to rectangle New by the strips that entered or left it. A
// merged cell leaves only when its last slot on the shrinking side leaves the rectangle.
void TCarrelonPrivate::TInputState::UpdateListByStrips(const TGridRect& Old, const TGridRect& New,
                                                       bool Repaint) {
    TSelectedCellList& L = d->FSelectedCells->List();
    // In 64 bits, so products of large extents do not overflow.
    const long long NewW = New.Right - New.Left + 1, NewH = New.Bottom - New.Top + 1;
    const long long OldW = Old.Right - Old.Left + 1, OldH = Old.Bottom - Old.Top + 1;
    // Slots of New outside Old: at most that many cells enter.
    const long long Common =
        Area(std::min(Old.Right, New.Right) - std::max(Old.Left, New.Left) + 1LL,
             std::min(Old.Bottom, New.Bottom) - std::max(Old.Top, New.Top) + 1LL);
    // Example: Old 2..4 by 2..4 (9 slots) and New 2..5 by 2..4 (12 slots) share 9, so 3 enter.
    const long long Entering = NewW * NewH - Common;
    if (Entering > 0) L.Reserve(static_cast<std::size_t>(std::min(Entering, kReserveCap)));

    // Cells enter in batches, in strip order, so the list can fetch their buckets ahead.
    std::vector<TCarrelonCell*> Batch, Added;
    Batch.reserve(1024);
    const auto Flush = [&] {
        // AddRun reports newly listed cells in Added only when they must be repainted.
        L.AddRun(Batch.data(), Batch.size(), Repaint ? &Added : nullptr);
        Batch.clear();
    };
    const auto Add = [&](int c, int r) {
        Batch.push_back(q->GetCells(c, r));
        if (Batch.size() == 1024) Flush();
    };
    // Right, bottom, left and top strips in turn; a corner slot lies in two strips and is batched
    // twice.
    for (int c = Old.Right + 1; c <= New.Right; ++c)
        for (int r = New.Top; r <= New.Bottom; ++r)
            Add(c, r);
    for (int r = Old.Bottom + 1; r <= New.Bottom; ++r)
        for (int c = New.Left; c <= New.Right; ++c)
            Add(c, r);
    for (int c = Old.Left - 1; c >= New.Left; --c)
        for (int r = New.Top; r <= New.Bottom; ++r)
            Add(c, r);
    for (int r = Old.Top - 1; r >= New.Top; --r)
        for (int c = New.Left; c <= New.Right; ++c)
            Add(c, r);
    Flush();
    for (TCarrelonCell* Cell : Added)
        Cell->Invalidate();

    // Example: Old columns 2..5 shrinking to New 2..4 over 3 rows gives Area(1, 3), so 3 slots
    // leave.
    const long long Leaving = Area(Old.Right - New.Right, OldH) +
                              Area(Old.Bottom - New.Bottom, OldW) +
                              Area(New.Left - Old.Left, OldH) + Area(New.Top - Old.Top, OldW);
    if (Leaving == 0) return;
    std::vector<TCarrelonCell*> Dropped;
    // Example: with 10000 listed cells and 5000 slots leaving, one pass over the list costs less
    // than 5000 lookups.
    if (Leaving > 4096 && Leaving * 4 > L.Count()) {
        // Most of the list leaves: one pass over the list with the strip rules as a test on
        // each cell's extent, instead of a lookup per slot.
        L.RemoveIf([&](TCarrelonCell* Cell) {
            const int s = Cell->GetStartCol();
            // A cell whose columns are all hidden is kept by this pass.
            if (s < 0) return false;
            const int e = Cell->GetEndCol(), r0 = Cell->Row, r1 = Cell->GetEndRow();
            const bool InOldRows = Overlaps(r0, r1, Old.Top, Old.Bottom);
            const bool InOldCols = Overlaps(s, e, Old.Left, Old.Right);
            // Each rule matches its strip loop below: a cell leaves by its start column on the
            // right, its first row at the bottom, its end column on the left and its end row at
            // the top.
            const bool Leaves = (s > New.Right && s <= Old.Right && InOldRows) ||
                                (r0 > New.Bottom && r0 <= Old.Bottom && InOldCols) ||
                                (e < New.Left && e >= Old.Left && InOldRows) ||
                                (r1 < New.Top && r1 >= Old.Top && InOldCols);
            if (Leaves && Repaint) Dropped.push_back(Cell);
            return Leaves;
        });
    } else {
        const auto Drop = [&](TCarrelonCell* Cell) {
            if (L.Remove(Cell) && Repaint) Dropped.push_back(Cell);
        };
        for (int c = New.Right + 1; c <= Old.Right; ++c)
            for (int r = Old.Top; r <= Old.Bottom; ++r) {
                TCarrelonCell* Cell = q->GetCells(c, r);
                // A merged cell is dropped only at its start column, so one straddling New.Right
                // stays listed.
                if (Cell->GetStartCol() == c) Drop(Cell);
            }
        for (int r = New.Bottom + 1; r <= Old.Bottom; ++r)
            for (int c = Old.Left; c <= Old.Right; ++c) {
                TCarrelonCell* Cell = q->GetCells(c, r);
                if (Cell->Row == r) Drop(Cell);
            }
        for (int c = Old.Left; c <= New.Left - 1; ++c)
            for (int r = Old.Top; r <= Old.Bottom; ++r) {
                TCarrelonCell* Cell = q->GetCells(c, r);
                if (Cell->GetEndCol() == c) Drop(Cell);
            }
        for (int r = Old.Top; r <= New.Top - 1; ++r)
            for (int c = Old.Left; c <= Old.Right; ++c) {
                TCarrelonCell* Cell = q->GetCells(c, r);
                if (Cell->GetEndRow() == r) Drop(Cell);
            }
    }
    for (TCarrelonCell* Cell : Dropped)
        Cell->Invalidate();
}

bool TCarrelon::SelectCell(int ACol, int ARow) {
    if (d->CheckEditorMode()) {
        // The flag makes MoveCurrent leave current cell, anchor and list as they were.
        d->InputState().FSelectVetoed = true;
        return false;
    }
    bool CanSelect = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
    // A handler that took the slot away (shrank the grid) refuses the move as well.
    if (!CanSelect || ACol >= GetColCount() || ARow >= GetRowCount()) {
        d->InputState().FSelectVetoed = true;
        // Resetting the grid state stops the base grid from extending a drag selection.
        FGridState = gsNormal;  // an ongoing drag selection ends
        return false;
    }
    d->InputState().CurrentCellLeaving(ACol, ARow);
    return true;
}

// Scrolls by hand to a target in a fixed band of a scrollable row or column, which the base
// move leaves alone.
void TCarrelonPrivate::TInputState::ScrollToFixedBandTarget(int ACol, int ARow) {
    if (ACol >= q->GetFixedCols() && ARow < q->GetFixedRows()) {
        if (q->GetTopRow() == -1) return;
        int t = q->GetTopRow();
        while (t > ARow && t > q->GetFixedRows())
            --t;
        const int Vis = q->GetVisibleRowCount();
        if (t + Vis - 1 < ARow) t = ARow - Vis + 1;
        q->SetTopRow(t);
    } else if (ACol < q->GetFixedCols() && ARow >= q->GetFixedRows()) {
        int t = q->GetLeftCol();
        while (t > ACol && t > q->GetFixedCols())
            --t;
        const int Vis = q->GetVisibleColCount();
        if (t + Vis - 1 < ACol) t = ACol - Vis + 1;
        q->SetLeftCol(t);
    }
}

bool TCarrelonPrivate::TInputState::DoFocusCell(int ACol, int ARow, int NewLeftCol, int NewTopRow,
                                                bool MoveAnchor) {
    if (!InsideGrid(ACol, ARow) || !d->FSelectedCells) return false;
    // Extending a range, with the anchor kept, asks the range handler first; a refusal moves
    // nothing.
    if (!MoveAnchor && q->OnSelectRange) {
        bool CanSelect = true;
        q->OnSelectRange(q, ACol, ARow, CanSelect);
        if (!CanSelect) return false;
    }
    bool Locked = false;
    // Only the outermost call flushes and locks drawing; nested calls leave the repaint to it.
    if (q->HandleAllocated() && d->FUpdateCount == 0) {
        q->Update();
        Locked = LockDrawing();
    }
    ++d->FUpdateCount;
    const TGridCoord View = SelectionView();
    bool Result = false;
    {
        // The last call out unlocks and discards queued paints, even when the move throws.
        TScopeExit Lower([&] {
            if (--d->FUpdateCount == 0) {
                UnlockDrawing(Locked);
                d->ValidateClient();
            }
        });
        if (NewLeftCol != -1) q->SetLeftCol(NewLeftCol);
        if (NewTopRow != -1) q->SetTopRow(NewTopRow);
        // Fixed-band scrolling is done only when the caller gives no scroll positions of its own.
        if (NewLeftCol == -1 && NewTopRow == -1) ScrollToFixedBandTarget(ACol, ARow);
        q->TCustomGrid::MoveColRow(ACol, ARow, MoveAnchor, d->TargetOutsideFixed(ACol, ARow));
        // Success means the current cell landed exactly on the target; a handler may have refused
        // or redirected it.
        Result = q->GetCol() == ACol && q->GetRow() == ARow;
    }
    const bool SameView = SelectionView() == View;
    if (!Result) {
        // A refused move may still have scrolled: show the new view.
        if (d->FUpdateCount == 0 && !SameView) d->RepaintAfterScroll();
        return false;
    }
    // In the same view the old list is repainted before clearing and the new one after, so both
    // lose or gain their highlight.
    if (d->FUpdateCount == 0 && SameView) d->FSelectedCells->Invalidate();
    d->FSelectedCells->List().Clear();
    ListSelectionRect(false);
    if (d->FUpdateCount == 0) {
        if (SameView)
            d->FSelectedCells->Invalidate();
        else
            d->RepaintAfterScroll();
    }
    // Click fires only for a successful move.
    q->Click();
    return true;
}

void TCarrelon::SetCol(int Value) {
    // Ignored with no current cell, out of range, or when the column is unchanged.
    if (GetRow() == -1 || Value < 0 || Value >= GetColCount() || Value == GetCol()) return;
    if (d->CheckEditorMode()) return;
    d->InputState().DoFocusCell(Value, GetRow(), -1, -1, true);
    d->CheckAlwaysShowEditor();
}

void TCarrelon::SetRow(int Value) {
    if (GetRow() == -1 || Value < 0 || Value >= GetRowCount() || Value == GetRow()) return;
    if (d->CheckEditorMode()) return;
    d->InputState().DoFocusCell(GetCol(), Value, -1, -1, true);
    d->CheckAlwaysShowEditor();
}

bool TCarrelonPrivate::TInputState::CanFocusCell(int ACol, int ARow) {
    // Editor mode is checked last, only for a target that passed every other test.
    if (ACol == q->GetCol() && ARow == q->GetRow()) return false;
    const int H = d->HeadingOffset();
    if (ACol < H || ACol >= q->GetColCount() || ARow < H || ARow >= q->GetRowCount()) return false;
    if (ACol < q->GetFixedCols() && !q->GetOptions().Contains(cloSelectFixedCols)) return false;
    if (ARow < q->GetFixedRows() && !q->GetOptions().Contains(cloSelectFixedRows)) return false;
    return !d->CheckEditorMode();
}

bool TCarrelon::FocusCell(int ACol, int ARow) {
    if (!d->InputState().CanFocusCell(ACol, ARow)) return false;
    TScopeExit ShowEditor([this] { d->CheckAlwaysShowEditor(); });
    return d->InputState().DoFocusCell(ACol, ARow, -1, -1, true);
}

bool TCarrelon::FocusCellEx(int ACol, int ARow) {
    if (!d->InputState().CanFocusCell(ACol, ARow)) return false;
    // Unlike FocusCell, the list is kept and then repaired by CheckSelectionDropping; in the same
    // view only cells that changed are repainted.
    TCarrelonCell* OldCell = GetRow() != -1 ? GetCells(GetCol(), GetRow()) : nullptr;
    bool Locked = false;
    if (d->FUpdateCount == 0) {
        Update();
        Locked = d->InputState().LockDrawing();
    }
    ++d->FUpdateCount;
    const TGridCoord View = d->InputState().SelectionView();
    {
        TScopeExit Lower([&] {
            if (--d->FUpdateCount == 0) {
                d->InputState().UnlockDrawing(Locked);
                d->ValidateClient();
            }
        });
        d->InputState().ScrollToFixedBandTarget(ACol, ARow);
        TCustomGrid::MoveColRow(ACol, ARow, true, d->TargetOutsideFixed(ACol, ARow));
    }
    TCarrelonCell* NewCell = GetRow() != -1 ? GetCells(GetCol(), GetRow()) : nullptr;
    std::vector<TCarrelonCell*> Dropped;
    d->InputState().CheckSelectionDropping(&Dropped);
    if (d->FUpdateCount == 0) {
        if (d->InputState().SelectionView() != View) {
            d->RepaintAfterScroll();
        } else {
            // Cells the check took out of the list lose their highlight too.
            for (TCarrelonCell* c : Dropped)
                c->Invalidate();
            if (NewCell != OldCell) {
                if (OldCell != nullptr) OldCell->Invalidate();
                if (NewCell != nullptr) NewCell->Invalidate();
            }
        }
    }
    Click();
    d->CheckAlwaysShowEditor();
    // True only if the current cell reached the target.
    return GetCol() == ACol && GetRow() == ARow;
}

void TCarrelon::TimedScroll(TScrollDirections Direction) {
    // Ignored during the delay after the mouse press; after it, the drag no longer waits.
    if (Now() - d->InputState().FMouseDownTime < kDragDelay) return;
    d->InputState().FDragWait = false;
    TGridCoord A = d->ReadFAnchor();
    const TGridCoord Old = A;
    // Steps the anchor one cell per direction, within the scrollable cells. Example: {3,5} with
    // sdRight and sdDown in a 10 by 10 grid gives {4,6}.
    if (Direction.Contains(sdLeft) && A.X > GetFixedCols()) --A.X;
    if (Direction.Contains(sdRight) && A.X < GetColCount() - 1) ++A.X;
    if (Direction.Contains(sdUp) && A.Y > GetFixedRows()) --A.Y;
    if (Direction.Contains(sdDown) && A.Y < GetRowCount() - 1) ++A.Y;
    // At an edge the anchor does not change, and no move or event follows.
    if (A != Old) d->InputState().MoveAnchor(A);
}

}  // namespace carrelon
