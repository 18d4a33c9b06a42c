// The text of an application-supplied edit control: how the cell's text goes into it and comes
// back out, by the control's class, and the date and time readings the date controls need.
#include <algorithm>

#include "grid/CarrelonPrivate.h"
#include "grid/editing/EditControlRoutines.h"
#include "grid/editing/EditControlState.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinUser.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/WinGdi.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Strings.h"

namespace carrelon {

// ---- dates and times ----------------------------------------------------------------------

TDateTime TextToDate(const AnsiString& S) {
    // Empty text is today at once; otherwise the locale's own reading is tried first and wins when
    // it succeeds.
    if (S.empty()) return Date();
    TDateTime Result;
    if (TryStrToDate(S, Result)) return Result;
    // The fallback works on a copy, and long month names are replaced before short ones, so a long
    // name that begins with the short one becomes a whole number: with "January" and "Jan", "5
    // January 2020" turns into "5 1 2020", not "5 1uary 2020".
    AnsiString T = S;
    for (int m = 0; m < 12; ++m)
        if (!LongMonthNames[m].empty())
            T = StringReplace(T, LongMonthNames[m], IntToStr(m + 1), {rfReplaceAll});
    for (int m = 0; m < 12; ++m)
        if (!ShortMonthNames[m].empty())
            T = StringReplace(T, ShortMonthNames[m], IntToStr(m + 1), {rfReplaceAll});
    // Every character that is neither a digit nor the separator becomes the separator, and the
    // loop below trims them: with '/' as separator, "5. 1. 2020" becomes "5//1//2020", then
    // "5/1/2020"; erasing from the end leaves the indexes still to visit unchanged.
    const char Sep = DateSeparator;
    for (char& C : T)
        if ((C < '0' || C > '9') && C != Sep) C = Sep;
    // Leading, trailing and repeated separators go, scanning from the end.
    for (std::size_t i = T.size(); i-- > 0;)
        if (T[i] == Sep && (i == 0 || i == T.size() - 1 || T[i - 1] == Sep)) T.erase(i, 1);
    if (TryStrToDate(T, Result)) return Result;
    return Date();
}

TDateTime TextToTime(const AnsiString& S) {
    TDateTime Result;
    if (S.empty() || !TryStrToTime(S, Result)) return TDateTime(0.0);
    return Result;
}

// ---- least heights ------------------------------------------------------------------------

namespace {
// tmHeight of the screen's default font and of the control's font.
struct TFontHeights {
    int System = 0;
    int Control = 0;
};

// One screen device context serves both readings and is released before returning; the first
// GetTextMetrics must run before the control's font is set on it.
TFontHeights MeasureFontHeights(const TWinControl* Control) {
    TFontHeights H;
    HDC DC = GetDC(nullptr);
    TEXTMETRIC M;
    GetTextMetrics(DC, &M);
    H.System = M.tmHeight;
    DC->SetFont(Control->GetFont());
    GetTextMetrics(DC, &M);
    H.Control = M.tmHeight;
    ReleaseDC(nullptr, DC);
    return H;
}
}  // namespace

int ComboEditHeight(const TWinControl* Control) {
    // For a 16-pixel font and SM_CYEDGE of 2: 16 + 2 * 2 + 4 = 24.
    return MeasureFontHeights(Control).Control + 2 * GetSystemMetrics(SM_CYEDGE) + 4;
}

int SpinEditHeight(const TWinControl* Control) {
    const TFontHeights H = MeasureFontHeights(Control);
    // A quarter of the smaller height, by integer division, pads the text: for a control font of
    // 16, a default font of 13 and SM_CYBORDER of 1, 16 + 13 / 4 + 4 + 2 = 25.
    return H.Control + std::min(H.System, H.Control) / 4 + 4 * GetSystemMetrics(SM_CYBORDER) + 2;
}

// ---- text in and out ----------------------------------------------------------------------

namespace {
// Any index outside the list, including -1 for no selection, reads as an empty string.
AnsiString ItemOrEmpty(const TStrings* Items, int Index) {
    return Index >= 0 && Index < Items->GetCount() ? Items->GetStrings(Index) : AnsiString();
}
}  // namespace

// Value is by reference so OnGetEditControlText can change what goes in; the branches are tried in
// order and the first class that matches takes the text, so mask edits are tested before plain
// edits.
void TCarrelonPrivate::TEditControlState::SetEditControlText(AnsiString& Value) {
    TWinControl* C = FEditControl;
    if (C == nullptr) return;
    // Buttons, group boxes and panels keep their captions unless the application asks; a radio
    // group, though a group box, takes its item from the text.
    const bool Caption = dynamic_cast<TButtonControl*>(C) != nullptr ||
                         dynamic_cast<TCustomPanel*>(C) != nullptr ||
                         (dynamic_cast<TCustomGroupBox*>(C) != nullptr &&
                          dynamic_cast<TCustomRadioGroup*>(C) == nullptr);
    bool DoSetText = !Caption;
    if (q->OnGetEditControlText)
        q->OnGetEditControlText(q, q->GetCol(), q->GetRow(), C, Value, DoSetText);
    // The handler may have freed or replaced the control.
    if (!DoSetText || FEditControl != C) return;

    if (dynamic_cast<TCustomMaskEdit*>(C) != nullptr) {
        C->SetText(Value);
    } else if (auto* G = dynamic_cast<TCustomRadioGroup*>(C)) {
        // A text not among the items gives index -1, so no item is chosen.
        G->SetItemIndex(G->GetItems()->IndexOf(Value));
    } else if (dynamic_cast<TCustomEdit*>(C) != nullptr) {
        C->SetText("");
        C->SetText(Value);
    } else if (auto* B = dynamic_cast<TCustomComboBox*>(C)) {
        B->SetText(Value);
        // When the combo reads back something else, the matching item, or none, is selected
        // instead.
        if (B->GetText() != Value) B->SetItemIndex(B->GetItems()->IndexOf(Value));
    } else if (auto* P = dynamic_cast<TDateTimePicker*>(C)) {
        P->SetText(Value);
        // Text the picker did not take is parsed: a time picker gets TextToTime, so unreadable
        // text means midnight; any other kind gets TextToDate, so it means today.
        if (P->GetText() != Value) {
            if (P->GetKind() == dtkTime)
                P->SetTime(TextToTime(Value));
            else
                P->SetDate(TextToDate(Value));
        }
    } else if (auto* X = dynamic_cast<TCustomComboBoxEx*>(C)) {
        X->SetText(Value);
        X->SetItemIndex(X->GetItems()->IndexOf(Value));
    } else if (auto* L = dynamic_cast<TCustomListBox*>(C)) {
        L->SetText(Value);
        if (L->GetText() == Value) L->SetItemIndex(L->GetItems()->IndexOf(Value));
    } else if (auto* M = dynamic_cast<TMonthCalendar*>(C)) {
        M->SetText(Value);
        if (M->GetText() == Value) M->SetDate(TextToDate(Value));
    } else if (auto* T = dynamic_cast<TTrackBar*>(C)) {
        T->SetText(Value);
        // Text that is not a whole number puts the bar at its minimum.
        if (T->GetText() == Value) T->SetPosition(StrToIntDef(Value, T->GetMin()));
    } else {
        C->SetText(Value);
    }
}

// List-like controls give back their selected item rather than their text, a month calendar its
// date through DateToStr and a track bar its position in decimal.
AnsiString TCarrelonPrivate::TEditControlState::EditControlText() const {
    const TWinControl* C = FEditControl;
    if (C == nullptr) return {};
    if (auto* G = dynamic_cast<const TCustomRadioGroup*>(C))
        return ItemOrEmpty(G->GetItems(), G->GetItemIndex());
    if (dynamic_cast<const TCustomEdit*>(C) != nullptr ||
        dynamic_cast<const TCustomComboBox*>(C) != nullptr ||
        dynamic_cast<const TDateTimePicker*>(C) != nullptr)
        return C->GetText();
    if (auto* X = dynamic_cast<const TCustomComboBoxEx*>(C))
        return ItemOrEmpty(X->GetItems(), X->GetItemIndex());
    if (auto* L = dynamic_cast<const TCustomListBox*>(C))
        return ItemOrEmpty(L->GetItems(), L->GetItemIndex());
    if (auto* M = dynamic_cast<const TMonthCalendar*>(C)) return DateToStr(M->GetDate());
    if (auto* T = dynamic_cast<const TTrackBar*>(C)) return IntToStr(T->GetPosition());
    return C->GetText();
}

}  // namespace carrelon
