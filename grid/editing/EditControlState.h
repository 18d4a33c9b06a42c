// TCarrelonPrivate::TEditControlState: the state of an application-supplied edit control while it
// edits: the control, its own window procedure and the texts it was filled with. Held by
// TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as EditControlState(); only the files of
// grid/editing/ and the control's core include it, others call the routines it names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TEditControlState {
    explicit TEditControlState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TEditControlState(const TEditControlState&) = delete;
    TEditControlState& operator=(const TEditControlState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // Application-supplied edit controls (grid/editing/EditControl*.cpp). Opening: prepares, fills,
    // places, shows and hooks FEditControl over the editor rectangle R with the working text;
    // the view scrolls once, to TopRow ScrollTo or further when the control needs it. A control
    // that could not take the focus there is refused and no editor opens.
    void ShowEditControl(const AnsiString& Text, const TRect& R, int ScrollTo);
    // Closing: validates, reads back and commits; false when the control stays open.
    bool CloseEditControl();
    void SetEditControlFontColor(TColor Value);
    // The control's text into it by its class, after OnGetEditControlText; and its text out by
    // its class (OnGetEditControlResult not included).
    void SetEditControlText(AnsiString& Value);
    AnsiString EditControlText() const;
    // The window procedure installed on the control while it edits, and its steps.
    void EditControlWndProc(TMessage& Message);
    void EditControlKeyDown(TMessage& Message);
    void EditControlChildKey(TMessage& Message);
    void EditControlExit(TMessage& Message);
    // The key is the grid's: answered 1 and posted to the grid's window as WM_KEYDOWN.
    void PostKeyToGrid(TMessage& Message, std::intptr_t KeyData);
    void HookEditControl();
    void UnhookEditControl();
    // The offset of the grid's client area inside its window (its border).
    int EditControlBorder() const;
    // Keeps the open control on its cell after the grid moved or resized (AdjustEditControl),
    // and after a scroll.
    void AdjustEditControl();
    void PlaceEditControlAfterScroll();
    // The open control is being freed: the edit is cancelled and the control forgotten.
    void EditControlFreed();

    // The control's own window procedure while the hook is installed.
    TWndMethod FSavedEditControlWndProc;
    // The working text the control was filled with, and its text out right after the filling:
    // a close that reads the same text out again commits the working text (a control that
    // cannot hold the cell's text would otherwise rewrite it).
    AnsiString FEditControlFilledText;
    AnsiString FEditControlFilledResult;
    TWinControl* FEditControl = nullptr;  // not owned
    bool FClosingEditControl = false;
};

}  // namespace carrelon
