// TCarrelonPrivate::TEditorState: the state of the in-place editor: whether it shows, what it
// opened with, the steps of a close in progress, and the focus and close-query hooks that keep an
// uncommitted edit. Held by TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as EditorState();
// only the files of grid/editing/ and the control's core include it, others call the routines it
// names.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TEditorState {
    explicit TEditorState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TEditorState(const TEditorState&) = delete;
    TEditorState& operator=(const TEditorState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // The first index t in (From, Last] whose start lies at least Lift beyond From's: making it
    // the first scrollable index moves the content by Lift or more.
    static int FirstIndexLifting(const TGridAxis& Axis, int From, int Last, std::int64_t Lift);
    // Not read-only, not a check box, not a button.
    static bool CellTakesEditor(const TCarrelonCell* Cell);
    // Opening and closing behind SetEditorMode.
    void OpenEditor();
    void CloseEditor();
    void CloseInplaceEditor();
    // Stores an edited text in the current cell: a formula in spreadsheet mode, else the text.
    void CommitEdit(TCarrelonCell* Cell, const AnsiString& Text);
    // The end of every close once the editor is hidden: the commit and the row's fit (left to
    // the mouse release with DeferRowFit), or the rows' heights of the opening back; then
    // OnCellExit.
    void EndEdit(TCarrelonCell* Cell, const AnsiString& Text, bool Commit, int Col, int Row,
                 bool DeferRowFit);
    // The in-place editor follows the current cell after a scroll.
    void PlaceEditorAfterScroll();
    // Keys and drags the editor hands on to the grid's own handling.
    void GridKeyDown(Word& Key, TShiftState Shift);
    void GridKeyPress(char32_t& Key);
    void GridKeyUp(Word& Key, TShiftState Shift);
    void GridDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void GridDragDrop(TObject* Source, int X, int Y);
    // A cancel-mode request of the parent form: the editor gate. When the edit stays open, the
    // form's next close is refused (CloseQuery takes the place of its OnCloseQuery once).
    void DoCancelMode();

    // Set while the editor (or an application-supplied control) is open.
    bool FEditorShowing = false;
    // Owned as components by the control, made at run time only.
    TCarrelonInplaceEditor* FInplaceEditor = nullptr;
    TPopupMenu* FEditorPopupMenu = nullptr;
    // The cell's text as the editor received it ("=" and the formula for a formula cell, empty
    // for a cell in formula error), and the heights of the cell's rows at the opening.
    AnsiString FEditOldText;
    int FEditOldRowHeight = 0;
    std::vector<int> FEditOldRowHeights;
    int FEditOldFirstRow = 0;
    // The close in progress discards the edit (Escape).
    bool FCancelEdit = false;
    // The next opening starts with an empty text (a typed character replaces the content).
    bool FClearOnOpen = false;
    // The editor's selected text when it was last reported.
    AnsiString FLastEditorSelText;
    bool FHidingEditor = false;
    bool FPlacingEditor = false;
    bool FEditorResizingRow = false;
    // Set while a close asks the application: a nested close returns at once and the gate
    // answers True, so an operation started from the handler is refused.
    bool FClosingEditor = false;
    // The cell a commit is storing into; cleared when the cell is freed meanwhile.
    TCarrelonCell* FCommitCell = nullptr;
    // Set while DoExit puts the focus back on the grid.
    bool FRefocusing = false;
    // The form whose OnCloseQuery the cancel-mode hook replaced, and its own handler.
    TCustomForm* FCloseQueryForm = nullptr;
    std::function<void(TObject* Sender, bool& CanClose)> FSavedCloseQuery;
};

}  // namespace carrelon
