// TCarrelonPrivate: the state the control's files share and the control's internal routines.
// Not part of the interface: only the control's own files include this header (grid/,
// printing/ and exchange/ sources; tests only through tests/support/CarrelonTestAccess.h).
//
// How to add to it:
// - State: a field of the part of its concern (grid/<concern>/<Name>State.h: the editor, the
//   edit control, mouse and keyboard, sizing, clipboard, painting, printing, INI and text
//   flags), or of the core below when every concern reads it, named as the design names it
//   (FEditorShowing, FPasting, ...), with its initial value there; the constructor sets only
//   values that depend on the grid. Options and appearance are in grid/CarrelonSettings.h. The
//   control's members read it as d->EditorState().FName (core fields as d->FName). Another concern
//   asks through a named routine here instead.
// - A routine that only its concern's folder calls is a member of that concern's part, next to
//   its state; inside it the private part is d (d->ResizeRow(...)) and the control q.
// - An internal routine: a member declared in its block here and defined in the file of its
//   responsibility (printing and exchange routines in printing/ and exchange/). Inside these
//   members the control is q (q->GetColCount()); the base grid's protected state and methods
//   are reached through q as well (q->FAnchor, q->MoveColRow(...)), since this class is the
//   control's friend.
// - Columns, cells and the selection keep their internals private and list this class and
//   TCarrelon as friends. Cells and columns are made and freed only by the column store
//   (grid/model/ColumnStore.h), which also makes every change of the column lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formulas/ReferenceRewrite.h"
#include "grid/Carrelon.h"
#include "grid/CarrelonSettings.h"
#include "grid/ScopeExit.h"
#include "grid/model/ColumnStore.h"
#include "platform/controls/Controls.h"
#include "platform/rtl/DateTime.h"

namespace carrelon {

class TBitmap;
class TCarrelonClipboardCell;
class TCarrelonClipboardCells;
class TComponent;
class TCanvas;
class TCarrelonFormulas;
class TCarrelonInplaceEditor;
class TCustomForm;
class TFont;
class TGraphic;
class TPopupMenu;

class TCarrelonPrivate : public TCarrelonSettings {
public:
    explicit TCarrelonPrivate(TCarrelon* AGrid);
    ~TCarrelonPrivate();
    TCarrelonPrivate(const TCarrelonPrivate&) = delete;
    TCarrelonPrivate& operator=(const TCarrelonPrivate&) = delete;

    // The private part of a grid.
    static TCarrelonPrivate& Of(const TCarrelon* Grid) { return *Grid->d; }
    static TCarrelonPrivate& Of(const TCarrelon& Grid) { return *Grid.d; }

    TCarrelon* const q;

    // ==== State parts ===========================================================================
    // Each concern's state is a part declared in its folder (grid/<concern>/<Name>State.h) and
    // made with this object. A file includes the parts it uses; others ask through the routines
    // below.
    struct TEditorState;
    struct TEditControlState;
    struct TInputState;
    struct TSizingState;
    struct TClipboardState;
    struct TPaintState;
    struct TPrintState;
    struct TExchangeState;
    struct TStructureState;
    struct TFormulaState;
    TEditorState& EditorState() const { return *FEditorState; }
    TEditControlState& EditControlState() const { return *FEditControlState; }
    TInputState& InputState() const { return *FInputState; }
    TSizingState& SizingState() const { return *FSizingState; }
    TClipboardState& ClipboardState() const { return *FClipboardState; }
    TPaintState& PaintState() const { return *FPaintState; }
    TPrintState& PrintState() const { return *FPrintState; }
    TExchangeState& ExchangeState() const { return *FExchangeState; }
    TStructureState& StructureState() const { return *FStructureState; }
    TFormulaState& FormulaState() const { return *FFormulaState; }
    // The grid's formula state, made on first use (grid/formulas/CarrelonFormulas.h).
    TCarrelonFormulas& Formulas();

    // The parts (see State parts above).
    const std::unique_ptr<TEditorState> FEditorState;
    const std::unique_ptr<TEditControlState> FEditControlState;
    const std::unique_ptr<TInputState> FInputState;
    const std::unique_ptr<TSizingState> FSizingState;
    const std::unique_ptr<TClipboardState> FClipboardState;
    const std::unique_ptr<TPaintState> FPaintState;
    const std::unique_ptr<TPrintState> FPrintState;
    const std::unique_ptr<TExchangeState> FExchangeState;
    const std::unique_ptr<TStructureState> FStructureState;
    const std::unique_ptr<TFormulaState> FFormulaState;

    // ==== What one concern asks of another's state ==============================================
    // The editor is open (the in-place editor or an application-supplied control); the in-place
    // editor (nil before the run-time parts exist); the application's control while it edits
    // (grid/editing/).
    bool EditorShowing() const;
    TCarrelonInplaceEditor* InplaceEditor() const;
    TWinControl* EditControl() const;
    // Escape: closes the open editor, discarding the edit.
    void CancelEditor();
    // A mouse button is down, from its press to its release; the cell whose hint shows; Cell's
    // row is fitted when the press is released (grid/input/Mouse.cpp).
    bool MouseButtonDown() const;
    TCarrelonCell* HintCell() const;
    void FitRowOnRelease(TCarrelonCell* Cell);
    // The last height change of row fitting made a row shorter (grid/input/RowFitting.cpp).
    bool RowShrinking() const;
    // A paste is in progress (grid/clipboard/Paste.cpp).
    bool Pasting() const;
    // The next background erase is skipped (grid/painting/Repaint.cpp).
    void SkipNextErase();
    // An INI load, and a rendering into a bitmap, is in progress (grid/CarrelonCore.cpp).
    bool IniLoading() const;
    bool RenderingBitmap() const;

    // ==== Life cycle (grid/CarrelonCore.cpp) ====================================================
    bool Designing() const;
    bool Loading() const;
    void CreateModel();
    void DestroyModel();
    // Run-time parts other than the model: the check-box images.
    void CreateRunTimeParts();
    void ShowOutOfMemory();
    // True when the model exists (not in the form designer).
    bool FModel = false;
    int FColumnCounter = 0;  // the next column's creation number
    long long FCellBudget = TCarrelon::DefaultCellBudget;

    // ==== Columns and counts (grid/CarrelonCore.cpp, grid/model/CarrelonModel.cpp) ===============
    // Owns the columns and cells; every change of the lists goes through it.
    TCarrelonColumnStore FStore{q};
    // The store's lists, read-only.
    const std::vector<TCarrelonCol*>& FCols = FStore.Cols();  // visible, index = base-grid column
    const std::vector<TCarrelonCol*>& FAbsoluteCols = FStore.AbsoluteCols();  // all, in order
    const std::vector<TCarrelonCol*>& FHiddenCols = FStore.HiddenCols();      // hidden, in order
    // Brings the model and the base grid to Cols visible columns and Rows rows, both at least
    // the present counts. On growth beyond the cell budget or a failed allocation "Out of
    // memory" is shown and nothing changes; false then.
    bool GrowModel(int Cols, int Rows);
    // Tells the grid that a cell object is being freed, so it keeps no pointer to it.
    void CellFreed(TCarrelonCell* Cell);
    // Enters the lock of a count setter: the editor gate, then one level up with redraw off at
    // the outermost level. False when the editor refuses to close.
    bool BeginCountChange();
    void EndCountChange();
    void SyncBaseFixedRows();
    // Headings need a fixed row and a fixed column: switched off when either count reaches 0.
    void ClearSpreadsheetHeadersAtZero();
    // True when Cols x Rows slots stay within the cell budget.
    bool WithinBudget(long long Cols, long long Rows) const { return Cols * Rows <= FCellBudget; }
    // True when a vertical merge reaches over the boundary above row R.
    bool MergeCrossesRow(int R) const;
    // The absolute column before which the fixed columns end when N visible columns are to be
    // fixed, starting from Wanted and moved on (Raising) or back until no merge reaches over it.
    int FixedColumnBoundary(int N, int Wanted, bool Raising) const;
    // The visible columns whose absolute number is below A.
    int VisibleColumnsBefore(int A) const;
    // Checks the model's invariants; on failure returns false and, when Why is given, says
    // what is wrong.
    bool CheckModelInvariants(std::string* Why = nullptr) const;
    int FOwnFixedRows = 0;       // FixedRows; may equal RowCount
    int FAbsoluteFixedCols = 0;  // fixed columns counted among all columns

    // ==== Structural edits (grid/structure/Structure.cpp) ========================================
    // The bodies of the control's virtual workers (DoInsertRow, ...); the public edits reach
    // them only through those. Their callers test the arguments. The first two report "Out of
    // memory" and change nothing when they cannot allocate.
    bool DoInsertRow(int ARow, bool CreateCells);
    void DoDeleteRow(int ARow);
    // The moves take the base grid's rows or columns and the selection along right after the
    // cells moved, before the formulas are rewritten and recalculated (whose handlers may
    // change the grid).
    bool DoMoveRow(int From, int To);
    bool DoMoveColumn(int From, int To);
    bool InsertColumnObject(int ACol);
    // Leaves the lock of a structural edit: repaints (column edits always, row edits at the
    // outermost level) and reopens the editor at the outermost level.
    void EndStructuralEdit(bool Columns);
    // Runs the body of a structural edit one level up in the update lock; the edit ends (the
    // lock goes down, the repaint and the editor follow) however the body ends, also when a
    // handler raised in it. The body's result.
    template <typename F>
    auto LockedEdit(bool Columns, F&& Body) {
        ++FUpdateCount;
        decltype(Body()) Result{};
        RunThenRestore([&] { Result = Body(); }, [&] { EndStructuralEdit(Columns); });
        return Result;
    }

    // ==== Merging and sorting (grid/structure/Merge.cpp, Sort.cpp) ===============================
    // Splits a merged cell past the editor gate, without reopening the editor: the selection,
    // row fitting or repaint and recalculation follow. False ("Out of memory" shown) when the
    // cells for its slots cannot be had.
    bool SplitCell(TCarrelonCell* Cell);

    // ==== Base-grid state ========================================================================
    TGridCoord ReadFAnchor() const;
    void WriteFAnchor(TGridCoord Value);
    TGridCoord ReadFCurrent() const;
    void WriteFCurrent(TGridCoord Value);
    TGridCoord ReadFTopLeft() const;
    void WriteFTopLeft(TGridCoord Value);
    // The per-row height array; nil while every row has the default height.
    const std::vector<int>* ReadFRowHeights() const;
    // Sets the base grid's column width directly, bypassing the column object.
    void AssignInheritedColWidths(int Index, int Value);
    // Set the base grid's count with OnTopLeftChanged detached; the anchor and top-left keep
    // their coordinates, clamped to the new count.
    void UpdateInheritedColCount(int N);
    void UpdateInheritedRowCount(int N);

    // ==== Options and appearance =================================================================
    // Rebuilds the base grid's option word from its present value: the seven bits that follow
    // the control's options (range select, row select, sizing, moving, thumb tracking) come from
    // V, at design time the focus-selected bit too; the others (tabs among them) stay. Stored
    // without the base grid's setter.
    void ApplyBaseOptions(TCarrelonOptions V);
    // The options and appearance themselves: TCarrelonSettings (grid/CarrelonSettings.h).
    // A copy of the grid font after the previous font change.
    std::unique_ptr<TFont> FFontShadow;

    // ==== Editor (grid/editing/EditorGate.cpp, EditorPlacement.cpp, EditorMessages.cpp) ==========
    // The gate of every operation that changes what the editor shows: closes an open editor
    // with commit; true when it stays open (the application refused to leave the cell), and the
    // caller then abandons its work. The control's CheckEditorMode, CheckAlwaysShowEditor,
    // IsActiveControl, HideEditor, InvalidateEditor, ShowEditorChar and EditorPopupHandler
    // forward to these.
    bool CheckEditorMode();
    // Reopens the editor after such an operation where cloAlwaysShowEditor asks for it.
    void CheckAlwaysShowEditor();
    // Applies the current-cell reaction of a cell's CheckBox or Button change: Close closes the
    // editor, otherwise the always-show-editor rule applies; true when the editor opened or
    // closed.
    bool EditorReaction(bool Close);
    // Whether the grid is its form's active control (without a form: holds the focus).
    bool IsActiveControl() const;
    // The editor's rectangle over the current cell. When the cell's bottom lies below the
    // client area, TopRow moves down once, straight to the first row that lets it fit (never
    // past the cell's top row); what still does not fit is cut at the client's bottom. With
    // ScrollTo, TopRow is left to the caller: *ScrollTo is the top row to take (TopRow when
    // none), and the rectangle is where the cell will be then.
    TRect EditorRect(int* ScrollTo = nullptr);
    void HideEditor();
    // Repaints the editor and the part of the grid under it.
    void InvalidateEditor();
    void ShowEditorChar(char32_t Ch);
    void EditorPopupHandler(TObject* Sender);
    void CloseQuery(TObject* Sender, bool& CanClose);
    // Puts the form's own close-query handler back (the grid goes).
    void ReleaseCloseQueryHook();
    // The grid goes while a control is hooked: unhooked, its own state restored, hidden.
    void ReleaseEditControl();

    // ==== Clipboard keys (grid/clipboard/ClipboardKeys.cpp) ======================================
    // Ctrl+C / Ctrl+Ins, Ctrl+X / Shift+Del, Ctrl+V / Shift+Ins, and Del.
    void CopySelectionToClipboard();
    void CutSelectionToClipboard();
    void PasteCellsFromClipboard();
    void ClearSelectionByKey();

    // ==== Clipboard (grid/clipboard/Clipboard.cpp, Paste.cpp) ====================================
    // The TAB / CR LF text of the cells: the block over their top-left slots.
    AnsiString ClipboardTextOf(const std::vector<TCarrelonCell*>& Cells);
    // Every listed cell pastes itself (a single clipboard cell, or plain text); true when the
    // list held cells and every one succeeded.
    bool PasteIntoListedCells();
    // Cells a paste works on while application handlers run; a cell freed meanwhile is nulled
    // here, so the paste skips it (see TCellWatch).
    std::vector<TCarrelonCell*> FWatchedCells;

    // ==== Selection (grid/input/SelectionMoves.cpp) ==============================================
    // Puts the current cell on the first selectable cell and refills the selected list.
    void Initialize();
    // Clamps the current cell and anchor and rebuilds or prunes the selected list.
    void CheckSelection();
    // Empties the selected list and fills it with the cells of the base selection rectangle,
    // column by column.
    void RefillSelectedCells();
    int HeadingOffset() const;
    bool TargetOutsideFixed(int ACol, int ARow) const;
    void ValidateClient();
    void RepaintAfterScroll();
    std::unique_ptr<TCarrelonSelection> FSelectedCells;

    // ==== Sizing (grid/input/RowFitting.cpp, ColumnFitting.cpp, SizingDrag.cpp) ==================
    struct TRowFitScratch;
    // Fits the row to its contents when the options ask for it; true when its height changed.
    bool ResizeRow(int ARow);
    // ResizeRow of the cell's row after a change confined to that cell (its text, value or own
    // attributes): the same result, measuring only that cell when the row's tallest content is
    // known.
    bool ResizeRowForCell(TCarrelonCell* Cell);
    bool DoResizeRow(int ARow, bool Increase, bool Decrease, int EditorHeight);
    // Fits every row (each vertical-merge chain once); true when a height changed.
    bool FitAllRows(bool Increase, bool Decrease);
    bool FitRowRange(int First, int Last, bool Increase, bool Decrease, int EditorHeight,
                     TRowFitScratch& S);
    // True when a sizing boundary lies under the client point.
    bool Sizing(int X, int Y);
    struct TRowNeed;
    struct TMeasureInputs;
    // Everything measured so far may be stale: column widths, fonts, wrapping, merges or the
    // rows' cells changed. Code that moves cells between rows (sort) calls it too.
    void MeasuresChanged();
    // One cell of the row changed in a way its next fit will not be told of.
    void RowContentChanged(int ARow);
    struct TTallest;
    bool ApplyRowNeed(int ARow, int NewHeight, bool Increase, bool Decrease);
    // Rows First..Last were just made, each cell empty: their needs are remembered as the
    // first one's, so that the first edit of each measures only its own cell.
    void RememberNewRows(int First, int Last);
    struct TColumnNeed;
    // While set, the base grid's row-heights notification is not acted on.
    bool FMuteRowHeightsChanged = false;

    // ==== Update lock and repaint (grid/painting/Repaint.cpp) ====================================
    // Enters the lock; true when this call raised the depth (only then may it leave it).
    bool TryDisableControls();
    // True when a cell or column may issue a repaint now.
    bool CanRepaint() const;
    void SetRedraw(bool On);
    int FUpdateCount = 0;
    // Set while the base grid's counts follow the model's, which may change the scroll bars.
    int FSyncingCounts = 0;
    bool ExtentChanging() const;
    // Fires a due OnShowScrollBars once no change of the extent is in progress.
    void ShowScrollBarsLater();

    // ==== Painting (grid/painting/Paint*.cpp) ====================================================
    // Client x of a column's left edge and y of a row's top edge; a slot scrolled out towards
    // the start lies before the fixed boundary (possibly negative).
    int GetX(int Index) const;
    int GetY(int Index) const;
    // The on-screen rectangle of a (merged) cell without its line strips; empty when every
    // column of the cell is hidden.
    TRect CalcCellRect(const TCarrelonCell* Cell) const;
    // The width and DrawTextA flags measuring the cell's text uses; false when the cell's
    // columns have no width.
    bool TextBox(const TCarrelonCell* Cell, int& Width, unsigned& Flags);
    // One slot being painted at run time (grid/painting/PaintCell.cpp).
    struct TCellPaint;
    struct TPaintPass;
    // The check-box images (run time only).
    std::unique_ptr<TBitmap> FUncheckedImage;
    std::unique_ptr<TBitmap> FCheckedImage;

    // ==== Formulas (grid/formulas/FormulaBridge.cpp) =============================================
    // Evaluates the cell's formula into its value; true when the value changed.
    bool AnalyzeExpression(TCarrelonCell* Cell);
    // The recalculation that follows an edit of one cell (grid/EditRecalculation.h).
    class TEditRecalculation;
    // The text of a spreadsheet heading slot (letters in row 0, numbers in column 0), else "".
    AnsiString SpreadsheetHeadingText(int ACol, int ARow) const;
    // Rewrites the references of every formula (all absolute columns, a merged cell once)
    // through mappings of A1 column and row numbers; an empty mapping keeps that part. Cells
    // whose start column is MovedCol use MovedColMap for columns instead. Raw writes: no
    // recalculation, no events.
    void RenumberFormulas(const TReferenceMap& ColMap, const TReferenceMap& RowMap,
                          const TCarrelonCol* MovedCol = nullptr,
                          const TReferenceMap& MovedColMap = nullptr);
    // The same, where the cells Moved answers true for take MovedColMap and MovedRowMap.
    void RenumberFormulas(const TReferenceMap& ColMap, const TReferenceMap& RowMap,
                          const std::function<bool(const TCarrelonCell*)>& Moved,
                          const TReferenceMap& MovedColMap, const TReferenceMap& MovedRowMap);
    // Keep the registry of formula cells: the cell calls the first when its formula is
    // written, CellFreed the second.
    void FormulaWritten(TCarrelonCell* Cell, bool HasFormula);
    void FormulaCellFreed(TCarrelonCell* Cell);
    void InvalidateSpreadsheetHeadings();

    // ==== Plain text and bitmap (exchange/TextFormats.cpp, exchange/BitmapRendering.cpp) ======
    // A text staged for a load: its lines, how a line splits into fields, how a field becomes
    // a cell's text, and the row rule.
    struct TTextLoad;
    // Fills the data area from a staged text inside the update lock with spreadsheet mode off.
    // Refused before the grid changes (false) when the counts the text needs pass the clamp or
    // the cell budget, or the grid cannot grow; false also when a handler shrank the grid so
    // that some field found no cell.
    bool LoadText(const TTextLoad& Load);
    // The largest file a text load reads.
    static constexpr Int64 DefaultTextFileLimit = Int64{1} << 30;
};

}  // namespace carrelon
