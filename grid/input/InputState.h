// TCarrelonPrivate::TInputState: the state of the mouse and the keyboard: a press until its
// release, the cells pushed, hinted or waiting for a row fit, and the selection move in progress.
// Held by TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as InputState(); only the files of
// grid/input/ and the control's core include it, others call the routines it names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TInputState {
    explicit TInputState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TInputState(const TInputState&) = delete;
    TInputState& operator=(const TInputState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // Steps of KeyDown after OnKeyDown: the editor keys, Space on a button, Enter's options, then
    // navigation to the target the key tables give, through the editor gate and DoFocusCell.
    void HandleKey(Word& Key, TShiftState Shift);
    // The view a page key scrolls to (-1: left to the move).
    struct TPageView {
        int LeftCol = -1;
        int TopRow = -1;
    };
    TPageView PagingView(Word Key, TShiftState Shift, TGridCoord T) const;
    // The target of a key with Ctrl, and without; clipboard keys act here and leave it.
    void CtrlKeyTarget(Word Key, TShiftState Shift, TGridCoord& T);
    void KeyTarget(Word Key, TShiftState Shift, TGridCoord& T);
    TGridCoord LeaveGridByTab(TGridCoord T);
    TGridCoord TabTarget(bool Forward);
    // The first column and row navigation may reach.
    int FirstNavigableCol() const;
    int FirstNavigableRow() const;
    // The current cell moves to (ACol, ARow): a button held down by Space elsewhere comes up.
    void CurrentCellLeaving(int ACol, int ARow);
    TCarrelonCell* CellAt(TGridCoord P) const;
    // The slot may become current (outside the fixed parts unless they are selectable).
    bool SelectableSlot(TGridCoord P) const;
    // A header for sorting: a cell ending in the last fixed row.
    bool IsSortHeader(const TCarrelonCell* Cell) const;
    bool RangeMayReach(TGridCoord P) const;
    void DoubleClickPress(TGridCoord P, int X, int Y);
    void SingleClickPress(TGridCoord P, TShiftState Shift, int X, int Y);
    void BeginFixedDrag(TGridCoord P, int X, int Y);
    void DeselectByClick(TGridCoord P, TCarrelonCell* Cell);
    void PushButton(TCarrelonCell* Cell);
    void SortToggle(TGridCoord P);
    // The release by the state the press left.
    void FinishPress(int X, int Y);
    void FinishRowSizing();
    void FinishColSizing();
    void FinishMoving(int X, int Y);
    // The press is over (released, abandoned or its capture lost).
    void AbandonPress();
    // CheckSelection, also listing in Dropped the cells it took out of the list.
    void CheckSelectionDropping(std::vector<TCarrelonCell*>* Dropped);
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show, bool ClearList);
    void MoveAnchor(const TGridCoord& NewAnchor);
    bool DoFocusCell(int ACol, int ARow, int NewLeftCol, int NewTopRow, bool MoveAnchor);
    bool InsideGrid(int ACol, int ARow) const;
    TGridCoord SelectionView() const;
    TGridCoord ClampSelectionCoord(TGridCoord P) const;
    bool MayStaySelected(const TCarrelonCell* Cell) const;
    void ListSelectionRect(bool InvalidateAdded);
    void UpdateListByStrips(const TGridRect& Old, const TGridRect& New, bool Repaint);
    void ScrollToFixedBandTarget(int ACol, int ARow);
    bool CanFocusCell(int ACol, int ARow);
    bool LockDrawing();
    void UnlockDrawing(bool Locked);

    // The button cell shown pushed by Space until the key comes up.
    TCarrelonCell* FSpacePushedCell = nullptr;
    // From a press to its release.
    bool FMouseButtonDown = false;
    // Written by the mouse press, read by the timed scroll.
    TDateTime FMouseDownTime = 0;
    bool FDragWait = false;
    TCarrelonCell* FHintCell = nullptr;
    TCarrelonCell* FPushedButtonCell = nullptr;
    TCarrelonCell* FPendingResizeCell = nullptr;
    // Set when SelectCell refused the move in progress.
    bool FSelectVetoed = false;
};

}  // namespace carrelon
