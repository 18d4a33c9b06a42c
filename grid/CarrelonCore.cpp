// TCarrelon: construction and destruction, the count and fixed-part setters, TopRow, LeftCol,
// Options and Loaded.
#include <algorithm>
#include <new>

#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/clipboard/ClipboardState.h"
#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/editing/EditControlState.h"
#include "grid/editing/EditorState.h"
#include "grid/exchange/ExchangeState.h"
#include "grid/formulas/CarrelonFormulas.h"
#include "grid/formulas/FormulaState.h"
#include "grid/input/InputState.h"
#include "grid/input/SizingState.h"
#include "grid/model/CarrelonTextRules.h"
#include "grid/painting/PaintState.h"
#include "grid/printing/PrintState.h"
#include "grid/structure/StructureState.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

namespace carrelon {

namespace {
// Base-grid option bits the control takes over (lines, thumb tracking) and the ones it keeps on
// (row and column sizing, tabs).
constexpr std::uint64_t kBaseOptionsKept = 0xBFF0;
constexpr std::uint64_t kBaseOptionsAdded = 0x08C0;
// Text height added to twice the text border and the grid line width to get the default row
// height. With the constructor's border of 2 and a line width of, say, 1, rows start at 2*2 + 1 +
// 13 = 18.
constexpr int kDefaultTextHeight = 13;
}  // namespace

// Each of the ten state objects is built with a pointer back to this private part and owned by a
// unique_ptr, so they live exactly as long as it does.
TCarrelonPrivate::TCarrelonPrivate(TCarrelon* AGrid)
    : q(AGrid),
      FEditorState(std::make_unique<TEditorState>(this)),
      FEditControlState(std::make_unique<TEditControlState>(this)),
      FInputState(std::make_unique<TInputState>(this)),
      FSizingState(std::make_unique<TSizingState>(this)),
      FClipboardState(std::make_unique<TClipboardState>(this)),
      FPaintState(std::make_unique<TPaintState>(this)),
      FPrintState(std::make_unique<TPrintState>(this)),
      FExchangeState(std::make_unique<TExchangeState>(this)),
      FStructureState(std::make_unique<TStructureState>(this)),
      FFormulaState(std::make_unique<TFormulaState>(this)) {}

TCarrelonPrivate::~TCarrelonPrivate() = default;

TCarrelon::TCarrelon(TComponent* AOwner)
    : TCustomGrid(AOwner), d(std::make_unique<TCarrelonPrivate>(this)) {
    // The control keeps its own fixed-row count, which starts equal to the base grid's. The two
    // differ only when every row is fixed; the base grid then holds one fewer (see
    // SyncBaseFixedRows).
    d->FOwnFixedRows = TCustomGrid::GetFixedRows();
    d->FSortIndicatorColor = GetFixedColor();
    SetDefaultDrawing(false);

    d->FFontShadow = std::make_unique<TFont>();
    d->FFontShadow->Assign(GetFont());
    // The fixed-column boundary is counted in absolute columns, hidden ones included. Before any
    // column is hidden it equals the visible fixed count.
    d->FAbsoluteFixedCols = GetFixedCols();
    d->FExportTag = "CarrelonTag";
    d->PrintState().FPrintMargins = std::make_unique<TCarrelonPrintMargins>();
    d->FWordWrap = true;
    d->FBorderForText = 2;

    d->FCarrelonOptions = TCarrelonOptions::FromInt(CarrelonDefaultOptions.Options);
    // Only the bits in kBaseOptionsKept survive from the base grid's defaults, and
    // kBaseOptionsAdded is ORed in. ApplyBaseOptions later overwrites the bits mirrored from the
    // control's own options.
    TCustomGrid::SetOptions(TGridOptions::FromInt(
        (TCustomGrid::GetOptions().ToInt() & kBaseOptionsKept) | kBaseOptionsAdded));

    d->FEditorOptions = TCarrelonEditorOptions::FromInt(CarrelonDefaultOptions.EditorOptions);
    d->FEditControlOptions =
        TCarrelonEditControlOptions::FromInt(CarrelonDefaultOptions.EditControlOptions);
    d->FSpreadsheetOptions =
        TCarrelonSpreadsheetOptions::FromInt(CarrelonDefaultOptions.SpreadsheetOptions);
    d->FPrintOptions = TCarrelonPrintOptions::FromInt(CarrelonDefaultOptions.PrintOptions);
    d->FGridLineColor = clSilver;
    d->FFixedGridLineColor = clBlack;
    d->FEditColor = TControl::GetColor();
    d->FEditFontColor = GetFont()->GetColor();
    d->FSelectionColor = clHighlight;
    d->FSelectionFontColor = clHighlightText;

    TCustomGrid::SetDefaultRowHeight(2 * d->FBorderForText + GetGridLineWidth() +
                                     kDefaultTextHeight);

    d->PrintState().FPrintHeader = std::make_unique<TCarrelonPrintHeaderFooter>();
    d->PrintState().FPrintFooter = std::make_unique<TCarrelonPrintHeaderFooter>();

    // In the designer no model is made, so every setter takes its base-grid branch. CreateModel
    // can throw std::bad_alloc, which then leaves this constructor.
    if (!d->Designing()) d->CreateModel();
}

bool TCarrelonPrivate::IniLoading() const {
    return ExchangeState().FIniLoading;
}

bool TCarrelonPrivate::RenderingBitmap() const {
    return ExchangeState().FRenderingBitmap;
}

bool TCarrelonPrivate::ExtentChanging() const {
    // True while a count change is under way by any of three routes: an open update count, a
    // paste, or the base-grid sync inside UpdateInheritedColCount and UpdateInheritedRowCount.
    return FUpdateCount != 0 || ClipboardState().FPasting || FSyncingCounts != 0;
}

void TCarrelonPrivate::CreateModel() {
    // The order matters: the run-time parts exist before FModel turns on, and the store is grown
    // to the current counts before the selection list is filled from it.
    q->FVirtualView = true;
    FCompareProc = CarrelonAnsiCompareStr;
    CreateRunTimeParts();
    FModel = true;
    // A refused growth is reported by throwing std::bad_alloc rather than by a return value.
    if (!FStore.Grow(q->GetColCount(), q->GetRowCount())) throw std::bad_alloc();
    FSelectedCells.reset(new TCarrelonSelection(q));
    RefillSelectedCells();
}

void TCarrelonPrivate::RefillSelectedCells() {
    // Rebuilds the flat list of selected cells from the base grid's selection rectangle. Nothing
    // is listed when there is no current row (Row < 0).
    if (!FSelectedCells) return;
    TSelectedCellList& L = FSelectedCells->List();
    L.Clear();
    if (q->GetRow() < 0) return;
    const TGridRect S = q->GetSelection();
    // Edges are clipped to 0 and to the counts. For example, Left -1 and Right 2 in a 3-column
    // grid give columns 0 to 2, added column by column.
    for (int c = std::max(S.Left, 0); c <= S.Right && c < q->GetColCount(); ++c)
        for (int r = std::max(S.Top, 0); r <= S.Bottom && r < q->GetRowCount(); ++r)
            L.Add(FCols[c]->CellList()[r]);
}

TCarrelon::~TCarrelon() {
    // Teardown order: mark destroying, release the hook and the edit control, free the in-place
    // editor, then the font copy and the print objects, and last the model if one was made.
    Destroying();
    d->ReleaseCloseQueryHook();
    d->ReleaseEditControl();
    // The editor goes while the grid's state it reports to still exists.
    delete d->EditorState().FInplaceEditor;
    d->EditorState().FInplaceEditor = nullptr;
    d->FFontShadow.reset();
    d->PrintState().FPrintMargins.reset();
    d->PrintState().FPrintHeader.reset();
    d->PrintState().FPrintFooter.reset();
    if (d->FModel) d->DestroyModel();
}

void TCarrelonPrivate::DestroyModel() {
    // The selection list is emptied before the store's cells go, so no entry is left pointing at a
    // freed cell.
    if (FSelectedCells) FSelectedCells->List().Clear();
    FStore.Clear();
    FSelectedCells.reset();
    FUncheckedImage.reset();
    FCheckedImage.reset();
    PrintState().FPrintOuterBorders.clear();
    // With FModel false, the setters take their base-grid branches again.
    FModel = false;
}

bool TCarrelonPrivate::Designing() const {
    return q->GetComponentState().Contains(csDesigning);
}

bool TCarrelonPrivate::Loading() const {
    return q->GetComponentState().Contains(csLoading);
}

AnsiString TCarrelon::GetAbout() const {
    return "v2.30.12";
}

// ---- base-grid counts ---------------------------------------------------------------------

void TCarrelonPrivate::UpdateInheritedColCount(int N) {
    // Anchor and top-left are saved before the base setter moves them, then restored clamped to
    // the new last column. For example, top-left column 7 with N = 5 becomes 4.
    const TGridCoord Anchor = q->FAnchor;
    const TGridCoord TopLeft = q->FTopLeft;
    // The base grid's count setters scroll; the application hears of no intermediate top-left,
    // and of the scroll bars once the change is complete.
    ++FSyncingCounts;
    // The guard decrements FSyncingCounts even if the base setter throws.
    TScopeExit Synced([this] { --FSyncingCounts; });
    WithoutHandler(q->OnTopLeftChanged, [&] { q->TCustomGrid::SetColCount(N); });
    q->FAnchor = {std::min(Anchor.X, N - 1), Anchor.Y};
    q->FTopLeft = {std::min(TopLeft.X, N - 1), TopLeft.Y};
}

void TCarrelonPrivate::UpdateInheritedRowCount(int N) {
    // Row counterpart of UpdateInheritedColCount; it clamps the Y coordinates instead.
    const TGridCoord Anchor = q->FAnchor;
    const TGridCoord TopLeft = q->FTopLeft;
    ++FSyncingCounts;
    TScopeExit Synced([this] { --FSyncingCounts; });
    WithoutHandler(q->OnTopLeftChanged, [&] { q->TCustomGrid::SetRowCount(N); });
    q->FAnchor = {Anchor.X, std::min(Anchor.Y, N - 1)};
    q->FTopLeft = {TopLeft.X, std::min(TopLeft.Y, N - 1)};
}

void TCarrelonPrivate::AssignInheritedColWidths(int Index, int Value) {
    q->TCustomGrid::SetColWidths(Index, Value);
}

// ---- count setters ------------------------------------------------------------------------

bool TCarrelonPrivate::BeginCountChange() {
    // No update count is taken when CheckEditorMode refuses. Only the outermost call turns redraw
    // off, so nested count changes repaint once.
    if (CheckEditorMode()) return false;
    if (++FUpdateCount == 1) SetRedraw(false);
    return true;
}

void TCarrelonPrivate::EndCountChange() {
    // Only the call that brings the count back to zero turns redraw on and repaints. It must pair
    // with a successful BeginCountChange.
    if (--FUpdateCount != 0) return;
    SetRedraw(true);
    // The whole client area repaints: after growth every new column must appear, not only the
    // last one.
    PaintState().FSkipErase = true;
    q->Invalidate();
    ShowScrollBarsLater();
    CheckAlwaysShowEditor();
}

void TCarrelon::SetColCount(int N) {
    // Counts are clamped to 1..MaxCount, so 0 or a negative value gives one column.
    N = std::clamp(N, 1, MaxCount);
    if (N == GetColCount()) return;
    // Without a model the base grid is resized directly, and the absolute fixed count follows the
    // visible one.
    if (!d->FModel) {
        TCustomGrid::SetColCount(N);
        d->Initialize();
        d->FAbsoluteFixedCols = GetFixedCols();
        return;
    }
    // Gate is false while loading or pasting. Then there is no editor check, no redraw switch and
    // no repaint here.
    const bool Gate = !d->Loading() && !d->ClipboardState().FPasting;
    if (Gate && !d->BeginCountChange()) return;
    // Fixed columns are cut first so that at least one scrollable column remains: 5 fixed with N =
    // 3 gives 2 fixed.
    if (GetFixedCols() >= N) SetFixedCols(N - 1);
    // Shrinking tells the base grid first, then drops store columns. Growing goes through
    // GrowModel, which may refuse and leave the count unchanged.
    if (N < GetColCount()) {
        d->UpdateInheritedColCount(N);
        d->FStore.ShrinkCols(N);
    } else {
        d->GrowModel(N, GetRowCount());
    }
    // While loading the grid reinitialises; outside a paste the selection is checked against the
    // new extent.
    if (d->Loading())
        d->Initialize();
    else if (!d->ClipboardState().FPasting)
        d->CheckSelection();
    if (Gate) d->EndCountChange();
}

void TCarrelonPrivate::SyncBaseFixedRows() {
    // The base grid cannot fix every row, so when the own count equals the row count it holds one
    // fewer: 3 own fixed rows in 3 rows gives 2. The top-left row is pushed down if it now lies
    // among the fixed rows.
    const int Rows = q->GetRowCount();
    int B = FOwnFixedRows < Rows ? FOwnFixedRows : Rows - 1;
    if (q->FFixedRows != B) {
        q->FFixedRows = B;
        if (q->FTopLeft.Y < B) q->FTopLeft.Y = B;
    }
}

void TCarrelon::SetRowCount(int N) {
    N = std::clamp(N, 1, MaxCount);
    if (N == GetRowCount()) return;
    if (!d->FModel) {
        TCustomGrid::SetRowCount(N);
        // Own fixed rows are capped at the new count. For example, 5 fixed with N = 3 gives 3 own
        // fixed rows and 2 in the base grid.
        if (d->FOwnFixedRows > GetRowCount()) d->FOwnFixedRows = GetRowCount();
        const int B = d->FOwnFixedRows < GetRowCount() ? d->FOwnFixedRows : GetRowCount() - 1;
        if (TCustomGrid::GetFixedRows() != B) TCustomGrid::SetFixedRows(B);
        d->Initialize();
        return;
    }
    const bool Gate = !d->Loading() && !d->ClipboardState().FPasting;
    if (Gate && !d->BeginCountChange()) return;
    // Unlike columns, all rows may be fixed, so the fixed count is lowered only to N, not N - 1.
    if (N < d->FOwnFixedRows) SetFixedRows(N);
    if (N > GetRowCount()) {
        d->GrowModel(GetColCount(), N);
    } else {
        d->UpdateInheritedRowCount(N);
        d->FStore.ShrinkRows(N);
    }
    // Runs after both branches, since the base grid's fixed rows may have to drop below the new
    // count.
    d->SyncBaseFixedRows();
    if (d->Loading())
        d->Initialize();
    else if (!d->ClipboardState().FPasting)
        d->CheckSelection();
    if (Gate) d->EndCountChange();
}

// Both count setters grow through here. The base grid takes the new counts first; when the
// budget or an allocation refuses the growth, it takes the old ones back.
bool TCarrelonPrivate::GrowModel(int Cols, int Rows) {
    const int OldCols = q->GetColCount();
    const int OldRows = q->GetRowCount();
    const int AddCols = Cols - OldCols;
    // The budget counts absolute columns, hidden included, plus those being added, widened to long
    // long so the sum cannot overflow int. For example, 10 absolute columns growing from 8 to 12
    // visible are checked as 14 by Rows.
    bool Grown = WithinBudget(FStore.AbsoluteCols().size() + static_cast<long long>(AddCols), Rows);
    if (Grown) {
        try {
            if (Cols != OldCols) UpdateInheritedColCount(Cols);
            if (Rows != OldRows) UpdateInheritedRowCount(Rows);
            // The store is given the number of columns to add but the total row count.
            Grown = FStore.Grow(AddCols, Rows);
        } catch (const std::bad_alloc&) {
            Grown = false;
        }
    }
    if (Grown) {
        // Rows OldRows through Rows - 1 are the new ones; when only columns grew, that range is
        // empty.
        RememberNewRows(OldRows, Rows - 1);
        return true;
    }
    // The base grid is rolled back only for the counts it actually took, and then the user is
    // told.
    if (q->GetColCount() != OldCols) UpdateInheritedColCount(OldCols);
    if (q->GetRowCount() != OldRows) UpdateInheritedRowCount(OldRows);
    ShowOutOfMemory();
    return false;
}

// ---- fixed rows and columns ---------------------------------------------------------------

// True when some absolute column's cell in row R started above it (a vertical merge reaching
// over the boundary between R - 1 and R).
bool TCarrelonPrivate::MergeCrossesRow(int R) const {
    // Absolute columns are scanned, so merges in hidden columns also count. R must be a valid
    // index into every column's cell list.
    for (TCarrelonCol* C : FAbsoluteCols) {
        TCarrelonCell* Cell = C->CellList()[R];
        if (Cell != nullptr && Cell->Row < R) return true;
    }
    return false;
}

int TCarrelonPrivate::FixedColumnBoundary(int N, int Wanted, bool Raising) const {
    // With hidden columns between visible columns N - 1 and N, the boundary may fall before,
    // among or after them: the wanted place is kept where it lies among them.
    const int Abs = static_cast<int>(FAbsoluteCols.size());
    // Low is one past the last fixed visible column's absolute number; High is the first
    // scrollable visible column's, or the absolute count. For example, visible columns at absolute
    // 0, 1, 4 with N = 2 give Low 2 and High 4, so hidden columns 2 and 3 may fall on either side.
    const int Low = N == 0 ? 0 : FCols[N - 1]->GetAbsoluteNumber() + 1;
    const int High = N < static_cast<int>(FCols.size()) ? FCols[N]->GetAbsoluteNumber() : Abs;
    int A = std::clamp(Wanted, Low, High);
    // A merge is never cut by the boundary: it moves on (raising) or back (lowering) until no
    // merge reaches over it.
    while (A > 0 && A < Abs && TCarrelonColumnStore::MergeReachesInto(FAbsoluteCols[A]))
        A += Raising ? 1 : -1;
    return A;
}

// Binary search over visible columns, which must be ordered by absolute number. The result is how
// many lie left of absolute position A: numbers 0, 1, 4 with A = 3 give 2.
int TCarrelonPrivate::VisibleColumnsBefore(int A) const {
    return static_cast<int>(
        std::partition_point(FCols.begin(), FCols.end(),
                             [A](const TCarrelonCol* C) { return C->GetAbsoluteNumber() < A; }) -
        FCols.begin());
}

void TCarrelon::SetFixedRows(int N) {
    const int Rows = GetRowCount();
    // N may reach the row count, since every row may be fixed; the base grid then holds Rows - 1.
    N = std::clamp(N, 0, Rows);
    if (N == d->FOwnFixedRows) return;
    if (!d->FModel) {
        d->FOwnFixedRows = N;
        const int B = N == Rows ? N - 1 : N;
        // When the base count is unchanged, only a repaint follows, or headings are switched off
        // through their setter if no fixed row is left.
        if (B == TCustomGrid::GetFixedRows()) {
            d->Initialize();
            if (!d->Loading()) {
                if (d->FSpreadsheetHeaders && N == 0)
                    SetSpreadsheetHeaders(false);
                else
                    Invalidate();
            }
        } else {
            TCustomGrid::SetFixedRows(B);
            d->Initialize();
            if (!d->Loading() && N == 0) d->FSpreadsheetHeaders = false;
        }
        return;
    }
    const bool Load = d->Loading();
    if (!Load) {
        if (d->CheckEditorMode()) return;
        ++d->FUpdateCount;
    }
    if (!Load) {
        // Raising moves the boundary down past any vertical merge it would split; lowering moves
        // it up. A merge over rows 2 to 4 with N = 3 becomes 5 when raising and 2 when lowering.
        if (N > d->FOwnFixedRows) {
            while (N < Rows && d->MergeCrossesRow(N))
                ++N;
        } else {
            while (N > 0 && d->MergeCrossesRow(N))
                --N;
        }
    }
    const int OldBase = TCustomGrid::GetFixedRows();
    d->FOwnFixedRows = N;
    const int B = N == Rows ? N - 1 : N;
    if (B != OldBase) {
        FFixedRows = B;
        // Top-left follows the boundary when it sat on the old one or would now lie inside the
        // fixed area. Otherwise the scroll position is kept.
        if (FTopLeft.Y < B || FTopLeft.Y == OldBase) FTopLeft.Y = B;
    }
    if (N == 0) d->ClearSpreadsheetHeadersAtZero();
    if (Load) {
        d->Initialize();
        return;
    }
    d->CheckSelection();
    // Only the outermost change repaints and updates the editor.
    if (--d->FUpdateCount == 0) {
        Invalidate();
        d->CheckAlwaysShowEditor();
    }
}

void TCarrelon::SetFixedCols(int N) {
    if (!d->FModel) {
        if (N == GetFixedCols()) return;
        TCustomGrid::SetFixedCols(N);
        d->Initialize();
        d->FAbsoluteFixedCols = GetFixedCols();
        if (GetFixedCols() == 0) d->FSpreadsheetHeaders = false;
        return;
    }
    const int Old = GetFixedCols();
    // Out-of-range values are ignored silently: at least one column must stay scrollable.
    if (N == Old || N < 0 || N > GetColCount() - 1) return;
    const bool Load = d->Loading();
    if (!Load) {
        if (d->CheckEditorMode()) return;
        ++d->FUpdateCount;
    }
    // The absolute boundary moves by the same step as the visible count. FixedColumnBoundary then
    // settles it among hidden columns and clear of merges, and N is recomputed from it.
    int A = d->FAbsoluteFixedCols + (N - Old);
    if (!Load) {
        A = d->FixedColumnBoundary(N, A, N > Old);
        N = d->VisibleColumnsBefore(A);
        if (N >= GetColCount()) {  // every column would be fixed: abandoned
            if (--d->FUpdateCount == 0) d->CheckAlwaysShowEditor();
            return;
        }
    }
    d->FAbsoluteFixedCols = A;
    if (N == 0) d->ClearSpreadsheetHeadersAtZero();
    const int OldLeft = FTopLeft.X;
    FFixedCols = N;
    // Going from 1 fixed to 3 with left column 1 gives left column 3; with left column 5 it stays
    // 5.
    FTopLeft.X = (Load || OldLeft == Old) ? N : std::max(OldLeft, N);
    if (Load) {
        d->Initialize();
        return;
    }
    d->CheckSelection();
    if (--d->FUpdateCount == 0) {
        Invalidate();
        d->CheckAlwaysShowEditor();
    }
}

// Headings need a fixed row and a fixed column. At run time they are switched off through
// their setter, which rewrites the formulas so that every reference keeps its cell; while
// loading the field is cleared as it stands.
void TCarrelonPrivate::ClearSpreadsheetHeadersAtZero() {
    if (!FSpreadsheetHeaders) return;
    if (Loading() || ExchangeState().FIniLoading)
        FSpreadsheetHeaders = false;
    else
        q->SetSpreadsheetHeaders(false);
}

int TCarrelon::GetTopRow() const {
    // With every row fixed there is no scrollable row, which is reported as -1.
    if (d->FOwnFixedRows == GetRowCount()) return -1;
    return TCustomGrid::GetTopRow();
}

void TCarrelon::SetTopRow(int Value) {
    if (d->FOwnFixedRows == GetRowCount()) return;
    // Values inside the fixed area or past the last row are ignored rather than clamped.
    if (Value < d->FOwnFixedRows || Value > GetRowCount() - 1) return;
    TCustomGrid::SetTopRow(Value);
}

void TCarrelon::SetLeftCol(int Value) {
    // As with rows, out-of-range values are ignored rather than clamped.
    if (Value < GetFixedCols() || Value >= GetColCount()) return;
    TCustomGrid::SetLeftCol(Value);
}

int TCarrelon::GetVisibleRowCount() const {
    if (d->FOwnFixedRows == GetRowCount()) return 0;
    return TCustomGrid::GetVisibleRowCount();
}

// ---- options ------------------------------------------------------------------------------

void TCarrelon::SetOptions(TCarrelonOptions V) {
    if (V == d->FCarrelonOptions) return;
    const bool Load = d->Loading();
    // Conflicting pairs are resolved only outside loading, so a streamed set is taken as it
    // stands.
    if (!Load) {
        if (d->FModel && d->CheckEditorMode()) return;
        const TCarrelonOptions Old = d->FCarrelonOptions;
        auto Added = [&](TCarrelonOption o) { return V.Contains(o) && !Old.Contains(o); };
        // A newly added option wins over its rival; otherwise moving wins. Adding
        // cloSelectFixedRows to a set holding cloColMoving drops cloColMoving, while any other
        // change keeping both drops cloSelectFixedRows.
        if (Added(cloSelectFixedRows))
            V.Exclude(cloColMoving);
        else if (V.Contains(cloColMoving))
            V.Exclude(cloSelectFixedRows);
        if (Added(cloSelectFixedCols))
            V.Exclude(cloRowMoving);
        else if (V.Contains(cloRowMoving))
            V.Exclude(cloSelectFixedCols);
        // Row select and always-show-editor exclude each other by the same rule.
        // Always-show-editor also forces editing on and range select off; row select turns editing
        // off.
        if (Added(cloRowSelect)) {
            V.Exclude(cloAlwaysShowEditor).Exclude(cloEditing);
        } else if (Added(cloAlwaysShowEditor)) {
            V.Exclude(cloRowSelect).Include(cloEditing).Exclude(cloRangeSelect);
        } else if (V.Contains(cloRowSelect)) {
            V.Exclude(cloAlwaysShowEditor).Exclude(cloEditing);
        } else if (V.Contains(cloAlwaysShowEditor)) {
            V.Include(cloEditing).Exclude(cloRangeSelect);
        }
    }
    d->FCarrelonOptions = V;
    d->ApplyBaseOptions(V);
    if (Load) {
        d->Initialize();
    } else if (!d->FModel) {
        d->Initialize();
        Invalidate();
    } else {
        d->CheckSelection();
        Invalidate();
        d->CheckAlwaysShowEditor();
    }
}

void TCarrelonPrivate::ApplyBaseOptions(TCarrelonOptions V) {
    // Seven option bits are mirrored into the base set, and the field is written directly rather
    // than through the base setter.
    TGridOptions B = q->TCustomGrid::GetOptions();
    auto Copy = [&](TGridOption g, TCarrelonOption c) {
        if (V.Contains(c))
            B.Include(g);
        else
            B.Exclude(g);
    };
    Copy(goRangeSelect, cloRangeSelect);
    Copy(goRowSelect, cloRowSelect);
    Copy(goColSizing, cloColSizing);
    Copy(goRowSizing, cloRowSizing);
    Copy(goColMoving, cloColMoving);
    Copy(goRowMoving, cloRowMoving);
    Copy(goThumbTracking, cloThumbTracking);
    // Focus drawing is passed on only when there is no model.
    if (!FModel) Copy(goDrawFocusSelected, cloDrawFocusSelected);
    q->FOptions = B;
}

// ---- sizes --------------------------------------------------------------------------------

void TCarrelon::SetColWidths(int Index, int Value) {
    // Widths go through the column object rather than straight to the base grid.
    GetCols(Index)->SetWidth(Value);
}

void TCarrelon::SetRowHeights(int Index, int H) {
    if (H < 0) H = 0;
    if (H == GetRowHeights(Index)) return;
    TCustomGrid::SetRowHeights(Index, H);
    const int D = GetDefaultRowHeight();
    // Continues only when the new height equals the default, a per-row array exists and every row
    // is at the default.
    if (H != D || d->ReadFRowHeights() == nullptr || !RowAxis().AllDefault()) return;
    // Every row is back at the default: setting the default again drops the per-row array.
    d->FMuteRowHeightsChanged = true;
    ++d->FUpdateCount;
    TCustomGrid::SetDefaultRowHeight(D);
    --d->FUpdateCount;
    d->FMuteRowHeightsChanged = false;
}

// ---- loading ------------------------------------------------------------------------------

void TCarrelon::Loaded() {
    TCustomGrid::Loaded();
    if (!d->FModel) return;
    // Widths streamed into the base grid are copied back into the column objects.
    for (int i = 0; i < GetColCount(); ++i)
        d->FCols[i]->WriteFWidth(TCustomGrid::GetColWidths(i));
    if (GetRow() == -1) return;
    // Runs only when the OnSelectCell handler was recorded as loaded and it refuses the current
    // cell.
    if (d->FLoadedEvents.Contains(leOnSelectCell) && !SelectCell(GetCol(), GetRow())) {
        // Walk forward until a cell accepts; at the last cell the walk stops and the current
        // cell stays where the base grid put it.
        const int First = d->FCarrelonOptions.Contains(cloSelectFixedCols)
                              ? (d->FSpreadsheetHeaders ? 1 : 0)
                              : GetFixedCols();
        int C = GetCol();
        int R = GetRow();
        for (;;) {
            if (C + 1 < GetColCount()) {
                ++C;
            } else if (R + 1 < GetRowCount()) {
                C = First;
                ++R;
            } else {
                break;
            }
            MoveColRow(C, R, true, true);
            // The walk ends as soon as the base grid accepts the move.
            if (GetCol() == C && GetRow() == R) break;
        }
        // The selection list is rebuilt because the current cell may have moved.
        d->RefillSelectedCells();
    }
    if (d->FLoadedEvents.Contains(leOnClick)) Click();
}

}  // namespace carrelon
