// Input around the editor: a typed character that opens it, the editor's change notification,
// the keys, characters and drags it hands back to the grid, and its context menu.
#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/editing/EditControlState.h"
#include "grid/editing/EditorState.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinUser.h"

namespace carrelon {

// ---- characters and changes ---------------------------------------------------------------

void TCarrelonPrivate::ShowEditorChar(char32_t Ch) {
    // OpenEditor reads this flag to start from an empty text instead of the cell's; the guard
    // clears it whether the opening succeeds, is refused or throws, so a later opening by other
    // means keeps the cell's text.
    EditorState().FClearOnOpen = FEditorOptions.Contains(eoClearOnChar);
    {
        // The request serves this opening only, refused or not.
        TScopeExit Once([this] { EditorState().FClearOnOpen = false; });
        q->SetEditorMode(true);
    }
    // A refused opening drops the character.
    if (!EditorState().FEditorShowing) return;
    if (ImeComposing(q->GetHandle())) PostMessageA(q->GetHandle(), WM_IME_ENDCOMPOSITION, 0, 0);
    // The character goes to the application's control when one is open, else to the in-place
    // editor, through the message queue, so it arrives there as a typed key.
    TWinControl* Target = EditControlState().FEditControl != nullptr
                              ? EditControlState().FEditControl
                              : EditorState().FInplaceEditor;
    PostMessageA(Target->GetHandle(), WM_CHAR, static_cast<std::intptr_t>(Ch), 0);
}

void TCarrelon::WMChar(TMessage& Message) {
    if (d->FModel && !d->Designing()) {
        const char32_t Ch = static_cast<char32_t>(Message.WParam);
        // Ch >= 32 keeps control characters such as backspace (8), tab (9) and enter (13) from
        // opening the editor.
        if (GetRow() != -1 && d->FCarrelonOptions.Contains(cloEditing) && Ch >= 32 &&
            d->FEditorOptions.Contains(eoShowOnChar) && !d->EditorState().FEditorShowing &&
            TCarrelonPrivate::TEditorState::CellTakesEditor(GetCells(GetCol(), GetRow()))) {
            d->ShowEditorChar(Ch);
            return;
        }
        // A character the grid receives while an editor shows is passed on to it, together with
        // the start of an IME composition the grid holds.
        if (d->EditorState().FEditorShowing) {
            TWinControl* Target = d->EditControlState().FEditControl != nullptr
                                      ? d->EditControlState().FEditControl
                                      : d->EditorState().FInplaceEditor;
            PostMessageA(Target->GetHandle(), WM_CHAR, Message.WParam, 0);
            if (ImeComposing(GetHandle()))
                PostMessageA(Target->GetHandle(), WM_IME_STARTCOMPOSITION, 0, 0);
            return;
        }
    }
    // Everything else, design time and a grid without a model included, goes to the base grid.
    TCustomGrid::WMChar(Message);
}

// Any other WM_COMMAND ends here without reaching TCustomGrid; an EN_CHANGE from the visible
// in-place editor passes its current text to SetEditText and so to OnSetEditText.
void TCarrelon::WMCommand(TMessage& Message) {
    // Only the in-place editor's change notifications matter, while it shows.
    TCarrelonInplaceEditor* E = d->EditorState().FInplaceEditor;
    if (E == nullptr || !E->HandleAllocated() || HiWordSigned(Message.WParam) != EN_CHANGE ||
        reinterpret_cast<HWND>(Message.LParam) != E->GetHandle() ||
        !IsWindowVisible(E->GetHandle()))
        return;
    SetEditText(GetCol(), GetRow(), E->GetText());
}

// ---- what the editor hands back -----------------------------------------------------------

void TCarrelonPrivate::TEditorState::GridKeyDown(Word& Key, TShiftState Shift) {
    // The in-place editor hands its keys to the grid's handlers; Key is by reference, so a change
    // a handler makes reaches the caller.
    q->KeyDown(Key, Shift);
}

void TCarrelonPrivate::TEditorState::GridKeyPress(char32_t& Key) {
    q->KeyPress(Key);
}

void TCarrelonPrivate::TEditorState::GridKeyUp(Word& Key, TShiftState Shift) {
    q->KeyUp(Key, Shift);
}

void TCarrelonPrivate::TEditorState::GridDragOver(TObject* Source, int X, int Y, TDragState State,
                                                  bool& Accept) {
    q->DragOver(Source, X, Y, State, Accept);
}

void TCarrelonPrivate::TEditorState::GridDragDrop(TObject* Source, int X, int Y) {
    q->DragDrop(Source, X, Y);
}

// Items are matched by their position in the menu: moving an item changes which action it runs,
// and indexes 1, 6 and any past 7 do nothing.
void TCarrelonPrivate::EditorPopupHandler(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    TCarrelonInplaceEditor* E = EditorState().FInplaceEditor;
    if (Item == nullptr || E == nullptr) return;
    switch (Item->GetMenuIndex()) {
        case 0:
            E->Undo();
            break;
        case 2:
            E->CutToClipboard();
            break;
        case 3:
            E->CopyToClipboard();
            break;
        case 4:
            E->PasteFromClipboard();
            break;
        case 5:
            E->ClearSelection();
            break;
        case 7:
            E->SelectAll();
            break;
        default:
            break;
    }
}

void TCarrelon::ShowEditorChar(char32_t Ch) {
    d->ShowEditorChar(Ch);
}

void TCarrelon::EditorPopupHandler(TObject* Sender) {
    d->EditorPopupHandler(Sender);
}

}  // namespace carrelon
