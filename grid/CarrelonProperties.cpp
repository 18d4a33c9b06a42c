// TCarrelon: the properties that only store or read a value.
#include "grid/CarrelonPrivate.h"
#include "grid/printing/PrintState.h"
#include "platform/rtl/Strings.h"

namespace carrelon {

// The private part's own fixed-row count, not the base grid's; unlike the base grid's count, it
// may equal RowCount.
int TCarrelon::GetFixedRows() const {
    return d->FOwnFixedRows;
}
// Counts every column, hidden ones included, from the store's list of all columns.
int TCarrelon::GetAbsoluteColCount() const {
    return static_cast<int>(d->FAbsoluteCols.size());
}
int TCarrelon::GetHiddenColCount() const {
    return static_cast<int>(d->FHiddenCols.size());
}
long long TCarrelon::GetCellBudget() const {
    return d->FCellBudget;
}
// Stores the limit as given. It is checked by WithinBudget when the model grows, as Cols x Rows <=
// budget: with a budget of 1000, 10 columns x 100 rows fits and 10 x 101 does not.
void TCarrelon::SetCellBudget(long long Value) {
    d->FCellBudget = Value;
}
TCarrelonSelection* TCarrelon::GetSelectedCells() const {
    // The selection object stays owned by the private part's unique_ptr; the caller gets a
    // borrowed pointer and must not free it.
    return d->FSelectedCells.get();
}

TCarrelonOptions TCarrelon::GetOptions() const {
    return d->FCarrelonOptions;
}
TCarrelonEditorOptions TCarrelon::GetEditorOptions() const {
    return d->FEditorOptions;
}
TCarrelonEditControlOptions TCarrelon::GetEditControlOptions() const {
    return d->FEditControlOptions;
}
void TCarrelon::SetEditControlOptions(TCarrelonEditControlOptions Value) {
    // Only stores the set: nothing is reapplied or repainted here.
    d->FEditControlOptions = Value;
}
TCarrelonTabOptions TCarrelon::GetTabOptions() const {
    return d->FTabOptions;
}
void TCarrelon::SetTabOptions(TCarrelonTabOptions Value) {
    d->FTabOptions = Value;
}
TCarrelonLoadedEvents TCarrelon::GetLoadedEvents() const {
    return d->FLoadedEvents;
}
void TCarrelon::SetLoadedEvents(TCarrelonLoadedEvents Value) {
    d->FLoadedEvents = Value;
}
bool TCarrelon::GetWordWrap() const {
    return d->FWordWrap;
}
bool TCarrelon::GetHideSelection() const {
    return d->FHideSelection;
}
void TCarrelon::SetHideSelection(bool Value) {
    // Only stores the flag; no repaint is issued from here.
    d->FHideSelection = Value;
}
bool TCarrelon::GetInplaceScrollBar() const {
    return d->FInplaceScrollBar;
}

TColor TCarrelon::GetGridLineColor() const {
    return d->FGridLineColor;
}
TColor TCarrelon::GetFixedGridLineColor() const {
    return d->FFixedGridLineColor;
}
TColor TCarrelon::GetSelectionColor() const {
    return d->FSelectionColor;
}
TColor TCarrelon::GetSelectionFontColor() const {
    return d->FSelectionFontColor;
}
TColor TCarrelon::GetEditColor() const {
    return d->FEditColor;
}
TColor TCarrelon::GetEditFontColor() const {
    return d->FEditFontColor;
}
int TCarrelon::GetBorderForText() const {
    return d->FBorderForText;
}

int TCarrelon::GetSortColumn() const {
    return d->FSortColumn;
}
bool TCarrelon::GetSortDescending() const {
    return d->FSortDescending;
}
bool TCarrelon::GetSortOnClick() const {
    return d->FSortOnClick;
}
bool TCarrelon::GetSortOnDblClick() const {
    return d->FSortOnDblClick;
}
bool TCarrelon::GetSortIndicator() const {
    return d->FSortIndicator;
}
TColor TCarrelon::GetSortIndicatorColor() const {
    return d->FSortIndicatorColor;
}
TCarrelonCompareProc TCarrelon::GetCompareProc() const {
    return d->FCompareProc;
}

bool TCarrelon::GetSpreadsheetEnabled() const {
    return d->FSpreadsheetEnabled;
}
bool TCarrelon::GetSpreadsheetHeaders() const {
    return d->FSpreadsheetHeaders;
}
TCarrelonSpreadsheetOptions TCarrelon::GetSpreadsheetOptions() const {
    return d->FSpreadsheetOptions;
}

TCarrelonPrintOptions TCarrelon::GetPrintOptions() const {
    return d->FPrintOptions;
}
void TCarrelon::SetPrintOptions(TCarrelonPrintOptions Value) {
    d->FPrintOptions = Value;
}
TCarrelonPrintMargins* TCarrelon::GetPrintMargins() const {
    // Margins, header and footer live in the print state part, which owns them; these getters hand
    // out borrowed pointers.
    return d->PrintState().FPrintMargins.get();
}
TCarrelonPrintHeaderFooter* TCarrelon::GetPrintHeader() const {
    return d->PrintState().FPrintHeader.get();
}
TCarrelonPrintHeaderFooter* TCarrelon::GetPrintFooter() const {
    return d->PrintState().FPrintFooter.get();
}
AnsiString TCarrelon::GetExportTag() const {
    return d->FExportTag;
}
void TCarrelon::SetExportTag(const AnsiString& Value) {
    // A blank placeholder would turn every saved or exported line break into nothing; a
    // control character inside it (a TAB, a line break) would split what it is written into,
    // so such characters are dropped.
    AnsiString Tag;
    // Bytes below a space and DEL are dropped. The cast keeps bytes from 0x80 up, so a tag in a
    // multi-byte encoding survives: "\t<br>\r\n" becomes "<br>".
    for (char c : Value)
        if (static_cast<unsigned char>(c) >= ' ' && c != '\x7F') Tag += c;
    // Trimming comes after filtering, so spaces that were next to dropped control characters are
    // removed too.
    Tag = Trim(Tag);
    // A tag that filters down to nothing leaves the previous tag unchanged: "  \t " is ignored,
    // not stored as "".
    if (!Tag.empty()) d->FExportTag = std::move(Tag);
}

// ---- base-grid state ----------------------------------------------------------------------

TGridCoord TCarrelonPrivate::ReadFAnchor() const {
    // Reads the base grid's protected field through q, which this class may do as the control's
    // friend.
    return q->FAnchor;
}
void TCarrelonPrivate::WriteFAnchor(TGridCoord Value) {
    // Assigns the field itself, not through the base grid's move routines; any clamping, scrolling
    // or repaint is up to the caller.
    q->FAnchor = Value;
}
TGridCoord TCarrelonPrivate::ReadFCurrent() const {
    return q->FCurrent;
}
void TCarrelonPrivate::WriteFCurrent(TGridCoord Value) {
    q->FCurrent = Value;
}
TGridCoord TCarrelonPrivate::ReadFTopLeft() const {
    return q->FTopLeft;
}
void TCarrelonPrivate::WriteFTopLeft(TGridCoord Value) {
    q->FTopLeft = Value;
}
const std::vector<int>* TCarrelonPrivate::ReadFRowHeights() const {
    // Returns a pointer to the base grid's own array, not a copy; test it for nil before reading.
    return q->RowHeightsArray();
}

}  // namespace carrelon
