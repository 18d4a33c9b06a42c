/*
 * Lays the rich edit over the grid's current cell and decides which keys it keeps and which it
 * hands to the grid's editor state. KeyDown routes paste, Alt+Enter and navigation keys, asking
 * KeyBelongsToGrid about the caret position. KeyPress filters the characters that reach the text.
 * RequestSize resizes the current row through the grid's private part, then re-places the editor
 * from EditorRect. UpdateScrollBar and WMNCCalcSize add or drop WS_VSCROLL as the text outgrows
 * the editor. The flags in EditorState are shared with the grid and guard resizing against editor
 * placing, hiding and re-entry.
 */
#include "grid/editing/CarrelonInplaceEditor.h"

#include <algorithm>

#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/editing/EditorState.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinUser.h"
#include "platform/devices/Clipboard.h"

namespace carrelon {

// Parented to the grid but hidden, flat and without a tab stop, so it appears only when the grid
// places it for an edit.
TCarrelonInplaceEditor::TCarrelonInplaceEditor(TCarrelon* AGrid)
    : TCustomRichEdit(AGrid), FGrid(AGrid) {
    SetParent(AGrid);
    SetVisible(false);
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetBorderStyle(bsNone);
}

TCarrelonPrivate& TCarrelonInplaceEditor::GridPrivate() const {
    return TCarrelonPrivate::Of(FGrid);
}

// ---- keys ---------------------------------------------------------------------------------

bool TCarrelonInplaceEditor::KeyBelongsToGrid(Word Key, TShiftState Shift) const {
    const TCarrelonOptions Options = FGrid->GetOptions();
    const bool Excel = FGrid->GetSpreadsheetOptions().Contains(soExcelStyleNavigation);
    const bool None = Shift.Empty();
    const bool CtrlOnly = Shift == TShiftState{ssCtrl};
    // Selection start and length are compared with this length. For "abc" the length is 3, so
    // Right goes to the grid at SelStart 3 or with all three characters selected.
    const int Length = GetTextLength();
    switch (Key) {
        case VK_TAB:
            // Plain, Shift and Ctrl Tab all go to the grid; only Alt+Tab stays.
            return !Shift.Contains(ssAlt);
        case VK_RETURN:
            // Plain Enter leaves with cloEnterThrough or Excel-style navigation, Shift+Enter only
            // with Excel-style navigation; otherwise KeyPress may turn Enter into a line break.
            return (None && (Options.Contains(cloEnterThrough) || Excel)) ||
                   (Shift == TShiftState{ssShift} && Excel);
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        case VK_HOME: {
            // Ctrl+Home leaves the editor only when the editor is always shown and the caret is
            // already at the very start.
            if (!Options.Contains(cloAlwaysShowEditor) || !CtrlOnly) return false;
            const TPoint Caret = GetCaretPos();
            return Caret.X == 0 && Caret.Y == 0;
        }
        case VK_END:
            return Options.Contains(cloAlwaysShowEditor) && CtrlOnly && GetSelStart() == Length;
        case VK_LEFT: {
            const int SelLength = GetSelLength();
            // A partial selection that starts at 0 keeps Left, so that Left first collapses it.
            return None && GetSelStart() == 0 && (SelLength == 0 || SelLength == Length);
        }
        case VK_RIGHT:
            return None && (GetSelStart() == Length || GetSelLength() == Length);
        case VK_UP:
            return None && GetCaretPos().Y == 0;
        case VK_DOWN: {
            if (!None) return false;
            if (GetSelStart() == Length) return true;
            // A text that ends in a line break keeps Down on its empty last line. A text of
            // fewer than two characters has no character before its last. (A CR byte is never
            // part of a longer UTF-8 sequence, so the byte test is the character test.)
            const AnsiString Text = GetText();
            // For "ab\r\n", Text[2] is '\r', so Down stays in the editor even when the caret is on
            // the last line.
            const bool EndsInBreak = Text.size() >= 2 && Text[Text.size() - 2] == '\r';
            return GetCaretPos().Y == GetLineCount() - 1 && !EndsInBreak;
        }
        default:
            return false;
    }
}

void TCarrelonInplaceEditor::PassKeyToGrid(Word& Key, TShiftState Shift) {
    GridPrivate().EditorState().GridKeyDown(Key, Shift);
    // A zero key makes KeyDown return before the application's OnKeyDown and the rich edit see it.
    Key = 0;
}

void TCarrelonInplaceEditor::NotifyGridKeyDown(Word& Key, TShiftState Shift) {
    // The handler may change Key; a zero key stops the rich edit from handling it.
    if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, Key, Shift);
}

void TCarrelonInplaceEditor::KeyDown(Word& Key, TShiftState Shift) {
    const bool Paste = (Key == 'V' && Shift == TShiftState{ssCtrl}) ||
                       (Key == VK_INSERT && Shift == TShiftState{ssShift});
    if (Paste) {
        // The application hears of the paste key first; the rich edit's own paste never runs.
        const Word Asked = Key;
        NotifyGridKeyDown(Key, Shift);
        // A handler that zeroes Key cancels the paste.
        if (Key == Asked) {
            if (FGrid->GetEditorOptions().Contains(eoAllowPaste)) PasteFromClipboard();
            Key = 0;
        }
    } else if (Key == VK_RETURN && Shift == TShiftState{ssAlt}) {
        // Without multi-line cells, Alt+Enter falls through to the plain notification and the rich
        // edit.
        if (FGrid->GetOptions().Contains(cloMultiLineCells)) {
            NotifyGridKeyDown(Key, Shift);
            Key = 0;
            // The posted line feed (10) arrives later through KeyPress, which keeps it only for
            // multi-line cells. Returning here avoids notifying the application a second time.
            PostMessageA(GetHandle(), WM_CHAR, 10, 0);
            return;
        }
    } else if (KeyBelongsToGrid(Key, Shift)) {
        PassKeyToGrid(Key, Shift);
    }
    if (Key == 0) return;
    NotifyGridKeyDown(Key, Shift);
    if (Key != 0) TCustomRichEdit::KeyDown(Key, Shift);
}

void TCarrelonInplaceEditor::KeyPress(char32_t& Key) {
    TCarrelonPrivate& P = GridPrivate();
    // Character 9 is Tab, which never scrolls.
    if (Key != 9 && FGrid->GetRow() >= 0) {
        // The column the cell starts in comes into view.
        const int Start = FGrid->GetCells(FGrid->GetCol(), FGrid->GetRow())->GetStartCol();
        const int Left = FGrid->GetLeftCol();
        // A cell start left of the view and outside the fixed columns becomes the left column.
        // Otherwise LeftCol is max(Left, Start - visible count): Left 2, Start 10 and 5 visible
        // columns give 5.
        if (Start >= 0 && Start < Left && Start >= FGrid->GetFixedCols())
            FGrid->SetLeftCol(Start);
        else if (Start >= 0)
            FGrid->SetLeftCol(std::max(Left, Start - FGrid->GetVisibleColCount()));
    }
    // The grid's editor state sees every character before the filter below.
    P.EditorState().GridKeyPress(Key);
    const TCarrelonOptions Options = FGrid->GetOptions();
    const bool MultiLine = Options.Contains(cloMultiLineCells);
    switch (Key) {
        // Tab and Escape characters never reach the text.
        case 9:
        case 27:
            Key = 0;
            break;
        case 10:
            if (!MultiLine) Key = 0;
            break;
        case 13:
            // A line break by Enter needs multi-line cells and Enter kept in the cell.
            if (!MultiLine || Options.Contains(cloEnterThrough) ||
                FGrid->GetSpreadsheetOptions().Contains(soExcelStyleNavigation))
                Key = 0;
            break;
        default:
            break;
    }
    if (Key != 0) TCustomRichEdit::KeyPress(Key);
}

void TCarrelonInplaceEditor::KeyUp(Word& Key, TShiftState Shift) {
    GridPrivate().EditorState().GridKeyUp(Key, Shift);
}

// ---- size and scroll bar ------------------------------------------------------------------

bool TCarrelonInplaceEditor::ScrollBarWanted() const {
    const TScrollStyle Bars = GetScrollBars();
    // The bar is shown only for vertical scroll styles, and only when the text's height exceeds
    // the editor's.
    return FGrid->GetInplaceScrollBar() && (Bars == ssVertical || Bars == ssBoth) &&
           GetContentHeight() > GetHeight();
}

void TCarrelonInplaceEditor::UpdateScrollBar() {
    FVertScrollBarWanted = ScrollBarWanted();
    const bool Shown = (GetWindowStyle() & WS_VSCROLL) != 0;
    // SWP_FRAMECHANGED forces WM_NCCALCSIZE, where WMNCCalcSize applies the style.
    if (FVertScrollBarWanted != Shown && HandleAllocated())
        SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TCarrelonInplaceEditor::WMNCCalcSize(TMessage& Message) {
    // Decided afresh at every frame calculation: the bar shows exactly while the text is
    // taller than the editor.
    FVertScrollBarWanted = ScrollBarWanted();
    const std::int32_t Style = GetWindowStyle();
    const std::int32_t Wanted = FVertScrollBarWanted ? (Style | WS_VSCROLL) : (Style & ~WS_VSCROLL);
    // The style is set before the base call so that the frame calculation reserves or frees the
    // bar's width.
    if (Wanted != Style) SetWindowStyle(Wanted);
    TCustomRichEdit::WMNCCalcSize(Message);
}

void TCarrelonInplaceEditor::RequestSize(const TRect& Rect) {
    TCarrelonPrivate& P = GridPrivate();
    if (!HandleAllocated() || FGrid->GetRow() < 0) return;
    const HWND Handle = GetHandle();
    // Sizes reported during IME composition, while the editor is being hidden or placed, or while
    // it is invisible never resize the row.
    if (ImeComposing(Handle) || P.EditorState().FHidingEditor || !IsWindowVisible(Handle) ||
        P.EditorState().FPlacingEditor)
        return;
    const int NewHeight = Rect.Height();
    const int Height = GetHeight();
    const TCarrelonEditorOptions Options = FGrid->GetEditorOptions();
    const bool Increase = Options.Contains(eoAutoIncreaseRowHeight);
    const bool Decrease = Options.Contains(eoAutoDecreaseRowHeight);
    // Growth from 20 to 34 without eoAutoIncreaseRowHeight keeps the row as it is; only the scroll
    // bar is refreshed.
    if (NewHeight == Height || (NewHeight > Height && !Increase) ||
        (NewHeight < Height && !Decrease)) {
        UpdateScrollBar();
        return;
    }
    {
        P.EditorState().FEditorResizingRow = true;
        // The flag is cleared even if DoResizeRow throws.
        TScopeExit Done([&P] { P.EditorState().FEditorResizingRow = false; });
        P.DoResizeRow(FGrid->GetRow(), Increase, Decrease, NewHeight);
    }
    // The row resize may have closed the editor.
    if (!P.EditorState().FEditorShowing) return;
    const TRect R = P.EditorRect();
    // The width is kept; only height and position follow the new editor rectangle.
    if (R.Height() != GetHeight() || R.Left != GetLeft() || R.Top != GetTop())
        SetWindowPos(Handle, nullptr, R.Left, R.Top, GetWidth(), R.Height(),
                     SWP_SHOWWINDOW | SWP_NOREDRAW);
    UpdateScrollBar();
    // After shrinking, the text scrolls back by a line.
    if (NewHeight < FLastRequestHeight) Perform(EM_SCROLL, SB_LINEUP, 0);
    FLastRequestHeight = NewHeight;
}

// ---- messages -----------------------------------------------------------------------------

void TCarrelonInplaceEditor::WMGetDlgCode(TMessage& Message) {
    TCustomRichEdit::WMGetDlgCode(Message);
    // With cloTabs the dialog manager hands Tab to the editor, so KeyDown can route it.
    if (FGrid->GetOptions().Contains(cloTabs)) Message.Result |= DLGC_WANTTAB;
}

void TCarrelonInplaceEditor::CMRecreateWnd(TMessage& Message) {
    TCustomRichEdit::CMRecreateWnd(Message);
    // The new window is created at once rather than when first needed.
    HandleNeeded();
}

void TCarrelonInplaceEditor::CMCancelMode(TMessage& Message) {
    TCustomRichEdit::CMCancelMode(Message);
    const TControl* Sender = reinterpret_cast<const TControl*>(Message.LParam);
    // Only a cancel-mode message from the grid's own form ends the editor state's mode.
    if (Sender != nullptr && Sender == GetParentForm(FGrid))
        GridPrivate().EditorState().DoCancelMode();
}

void TCarrelonInplaceEditor::SelectionChange() {
    TCarrelonPrivate& P = GridPrivate();
    AnsiString Selected = GetSelText();
    // The event fires only when the selected text differs from the last one stored; the store
    // itself is updated on every change.
    if (FGrid->OnEditorSelectionChanged && Selected != P.EditorState().FLastEditorSelText)
        FGrid->OnEditorSelectionChanged(FGrid, Selected);
    P.EditorState().FLastEditorSelText = std::move(Selected);
}

void TCarrelonInplaceEditor::PasteFromClipboard() {
    // EM_PASTESPECIAL with CF_TEXT keeps formatting out; without a text format nothing happens.
    if (Clipboard()->HasFormat(CF_TEXT)) Perform(EM_PASTESPECIAL, CF_TEXT, 0);
}

// ---- drag and drop: the grid decides, at the same point in its own coordinates ------------

void TCarrelonInplaceEditor::DragOver(TObject* Source, int X, int Y, TDragState State,
                                      bool& Accept) {
    TPoint P{X, Y};
    if (HandleAllocated() && FGrid->HandleAllocated())
        MapWindowPoints(GetHandle(), FGrid->GetHandle(), &P, 1);
    GridPrivate().EditorState().GridDragOver(Source, P.X, P.Y, State, Accept);
}

void TCarrelonInplaceEditor::DragDrop(TObject* Source, int X, int Y) {
    TPoint P{X, Y};
    if (HandleAllocated() && FGrid->HandleAllocated())
        MapWindowPoints(GetHandle(), FGrid->GetHandle(), &P, 1);
    GridPrivate().EditorState().GridDragDrop(Source, P.X, P.Y);
}

}  // namespace carrelon
