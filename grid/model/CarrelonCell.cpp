// TCarrelonCell: value, text and formula, effective attributes, fonts, picture, borders and the
// extents of a merged range.
#include "grid/model/CarrelonCell.h"

#include "grid/CarrelonPrivate.h"
#include "grid/EditRecalculation.h"
#include "grid/model/CarrelonCellPool.h"
#include "grid/model/CarrelonTextRules.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

namespace carrelon {

// Rarely used entries live in the separately allocated properties record, so the cell itself stays
// small. This check fails the build when a field added to the cell pushes it past 40 bytes.
static_assert(sizeof(TCarrelonCell) <= 40, "a cell must stay within 40 bytes");

// Cells come from the shared cell pool, not the general heap. Delete hands each block back to the
// same pool with its size, and LiveCount reports the pool's own count.
void* TCarrelonCell::operator new(std::size_t Size) {
    return CarrelonCellPool().Allocate(Size);
}

void TCarrelonCell::operator delete(void* P, std::size_t Size) noexcept {
    CarrelonCellPool().Free(P, Size);
}

long long TCarrelonCell::LiveCount() {
    return CarrelonCellPool().Live();
}

TCarrelonCell::TCarrelonCell(TCarrelonCol* ACol, int ARow) : Col(ACol), Row(ARow) {}

// The grid is told before anything is torn down. A shared font that may outlive the cell stops
// calling back into it. The attached object is deleted only when the grid has cloFreeCellObjects
// set.
TCarrelonCell::~TCarrelonCell() {
    TCarrelon* G = GetGrid();
    if (G != nullptr) TCarrelonPrivate::Of(G).CellFreed(this);
    if (FProperties) {
        if (FProperties->FFont) FProperties->FFont->OnChange = nullptr;
        if (FProperties->FObject != nullptr && G != nullptr &&
            G->GetOptions().Contains(cloFreeCellObjects))
            delete FProperties->FObject;
    }
}

TCarrelon* TCarrelonCell::GetGrid() const {
    return Col != nullptr ? Col->GetGrid() : nullptr;
}

// Unlike GetGrid, this assumes the cell has a column and a grid. Callers that may run without one
// check GetGrid first.
TCarrelonPrivate& TCarrelonCell::GridPrivate() const {
    return TCarrelonPrivate::Of(Col->GetGrid());
}

bool TCarrelonCell::InFixedRows() const {
    // This uses the grid's own count of fixed rows. The answer chooses between the column's
    // fixed-row getters and fonts and its normal ones throughout this file.
    return Row < GridPrivate().FOwnFixedRows;
}

// ---- record -------------------------------------------------------------------------------

void TCarrelonCell::CreateProperties() {
    // The properties record exists only while some entry differs from its default. CheckProperties
    // drops it again once IsDefault holds, so a plain cell holds just a null pointer.
    if (!FProperties) FProperties = std::make_unique<TCarrelonCellProperties>();
}

void TCarrelonCell::CheckProperties() {
    if (FProperties && FProperties->IsDefault()) FProperties.reset();
}

// Writing the default value never creates the record, and writing it into an existing record may
// free the record. Any other value creates the record first. For example, an empty hint on a cell
// without a record returns at once.
template <typename T>
void TCarrelonCell::WriteEntry(T TCarrelonCellProperties::*Field, T Value) {
    if (Value == T{}) {
        if (!FProperties) return;
        (*FProperties).*Field = Value;
        CheckProperties();
        return;
    }
    CreateProperties();
    (*FProperties).*Field = Value;
}

AnsiString TCarrelonCell::ReadFFormula() const {
    return FProperties ? FProperties->FFormula : AnsiString();
}
void TCarrelonCell::WriteFFormula(const AnsiString& V) {
    WriteEntry(&TCarrelonCellProperties::FFormula, V);
    // The grid learns whether the cell now has a formula, after the entry is stored.
    if (GetGrid() != nullptr) GridPrivate().FormulaWritten(this, !V.empty());
}
AnsiString TCarrelonCell::ReadFHint() const {
    return FProperties ? FProperties->FHint : AnsiString();
}
void TCarrelonCell::WriteFHint(const AnsiString& V) {
    WriteEntry(&TCarrelonCellProperties::FHint, V);
}
TFont* TCarrelonCell::ReadFFont() const {
    return FProperties ? FProperties->FFont.get() : nullptr;
}
void TCarrelonCell::WriteFFont(std::shared_ptr<TFont> F) {
    // The row's fit knowledge is dropped before anything else, even when the same font is written
    // again. A null font clears the entry and may free the record.
    if (GetGrid() != nullptr) GridPrivate().RowContentChanged(Row);
    if (FProperties && FProperties->FFont && FProperties->FFont != F)
        FProperties->FFont->OnChange = nullptr;  // a font handed out earlier no longer reports here
    if (!F) {
        if (!FProperties) return;
        FProperties->FFont.reset();
        CheckProperties();
        return;
    }
    CreateProperties();
    FProperties->FFont = std::move(F);
}
TPicture* TCarrelonCell::ReadFPicture() const {
    return FProperties ? FProperties->FPicture.get() : nullptr;
}
void TCarrelonCell::WriteFPicture(std::unique_ptr<TPicture> P) {
    // The row forgets its fit because a picture changes the height the cell needs. Border writes
    // below do not do this.
    if (GetGrid() != nullptr) GridPrivate().RowContentChanged(Row);
    if (!P) {
        if (!FProperties) return;
        FProperties->FPicture.reset();
        CheckProperties();
        return;
    }
    CreateProperties();
    FProperties->FPicture = std::move(P);
}
TCarrelonCellInnerBorder* TCarrelonCell::ReadFInnerBorder() const {
    return FProperties ? FProperties->FInnerBorder.get() : nullptr;
}
TCarrelonCellOuterBorder* TCarrelonCell::ReadFOuterBorder() const {
    return FProperties ? FProperties->FOuterBorder.get() : nullptr;
}
void TCarrelonCell::WriteFInnerBorder(std::unique_ptr<TCarrelonCellInnerBorder> B) {
    if (!B) {
        if (!FProperties) return;
        FProperties->FInnerBorder.reset();
        CheckProperties();
        return;
    }
    CreateProperties();
    FProperties->FInnerBorder = std::move(B);
}
void TCarrelonCell::WriteFOuterBorder(std::unique_ptr<TCarrelonCellOuterBorder> B) {
    if (!B) {
        if (!FProperties) return;
        FProperties->FOuterBorder.reset();
        CheckProperties();
        return;
    }
    CreateProperties();
    FProperties->FOuterBorder = std::move(B);
}
TObject* TCarrelonCell::ReadFObject() const {
    return FProperties ? FProperties->FObject : nullptr;
}
// Only the pointer is stored. The destructor deletes the object only under cloFreeCellObjects.
void TCarrelonCell::WriteFObject(TObject* O) {
    WriteEntry(&TCarrelonCellProperties::FObject, O);
}
TCarrelonCol* TCarrelonCell::ReadFEndCol() const {
    return FProperties ? FProperties->FEndCol : nullptr;
}
void TCarrelonCell::WriteFEndCol(TCarrelonCol* C) {
    // Any write invalidates the grid's measures. An end column equal to the cell's own column is
    // stored as null, so an unmerged cell needs no record for it.
    if (GetGrid() != nullptr) GridPrivate().MeasuresChanged();
    WriteEntry(&TCarrelonCellProperties::FEndCol, C == Col ? nullptr : C);
}
int TCarrelonCell::ReadFEndRow() const {
    // The end row is stored one higher, with 0 meaning the cell's own row, so the entry's default
    // stands for an unmerged cell. For example, a cell on row 4 merged to row 6 stores 7 and reads
    // back 7 - 1 = 6. Writing 4 stores 0.
    if (!FProperties || FProperties->FEndRow == 0) return Row;
    return FProperties->FEndRow - 1;
}
void TCarrelonCell::WriteFEndRow(int EndRow) {
    if (GetGrid() != nullptr) GridPrivate().MeasuresChanged();
    WriteEntry(&TCarrelonCellProperties::FEndRow, EndRow == Row ? 0 : EndRow + 1);
}
TColor TCarrelonCell::ReadFColor() const {
    // Colours are kept wrapped in TCellOwnColor. A cell without a record reads clDefault.
    return FProperties ? FProperties->FColor.Value() : clDefault;
}
void TCarrelonCell::WriteFColor(TColor V) {
    WriteEntry(&TCarrelonCellProperties::FColor, TCellOwnColor::Of(V));
}
TColor TCarrelonCell::ReadFSelectedColor() const {
    return FProperties ? FProperties->FSelectedColor.Value() : clDefault;
}
void TCarrelonCell::WriteFSelectedColor(TColor V) {
    WriteEntry(&TCarrelonCellProperties::FSelectedColor, TCellOwnColor::Of(V));
}
TColor TCarrelonCell::ReadFSelectedFontColor() const {
    return FProperties ? FProperties->FSelectedFontColor.Value() : clDefault;
}
void TCarrelonCell::WriteFSelectedFontColor(TColor V) {
    WriteEntry(&TCarrelonCellProperties::FSelectedFontColor, TCellOwnColor::Of(V));
}

// Entries marked Measured change the height the cell needs: the row forgets what fitting knew.
#define CARRELON_RAW_SMALL(Type, Name, Measured)                                    \
    Type TCarrelonCell::ReadF##Name() const {                                       \
        return FProperties ? FProperties->F##Name : Type{};                         \
    }                                                                               \
    void TCarrelonCell::WriteF##Name(Type V) {                                      \
        WriteEntry(&TCarrelonCellProperties::F##Name, V);                           \
        if (Measured && GetGrid() != nullptr) GridPrivate().RowContentChanged(Row); \
    }
// Only WordWrap, Button, TextLayout and GraphicLayout pass true, since they change how tall the
// content is. Writes of the other entries leave the row's fit alone.
CARRELON_RAW_SMALL(TCellOwnLength, MaxLength, false)
CARRELON_RAW_SMALL(TCellTriState, ReadOnly, false)
CARRELON_RAW_SMALL(TCellTriState, WordWrap, true)
CARRELON_RAW_SMALL(TCellTriState, CheckBox, false)
CARRELON_RAW_SMALL(TCellTriState, CheckBoxChecked, false)
CARRELON_RAW_SMALL(TCellTriState, Button, true)
CARRELON_RAW_SMALL(TCellOwnEnum<TAlignment>, CheckBoxAlignment, false)
CARRELON_RAW_SMALL(TCellOwnEnum<TAlignment>, TextAlignment, false)
CARRELON_RAW_SMALL(TCellOwnEnum<TAlignment>, GraphicAlignment, false)
CARRELON_RAW_SMALL(TCellOwnEnum<TTextLayout>, TextLayout, true)
CARRELON_RAW_SMALL(TCellOwnEnum<TTextLayout>, GraphicLayout, true)
CARRELON_RAW_SMALL(bool, FontUsed, false)
CARRELON_RAW_SMALL(bool, ButtonPushed, false)
CARRELON_RAW_SMALL(bool, Error, false)
#undef CARRELON_RAW_SMALL

// ---- extents ------------------------------------------------------------------------------

TCarrelonCol* TCarrelonCell::GetEndColObject() const {
    TCarrelonCol* E = ReadFEndCol();
    return E != nullptr ? E : Col;
}

bool TCarrelonCell::IsMerged() const {
    // A range is merged when it ends in another column or another row.
    return ReadFEndCol() != nullptr || ReadFEndRow() != Row;
}

// A merged range may begin in hidden columns. The absolute columns are walked from the cell's own
// toward the end, and the first with an index of at least 0 gives the start, or -1 when all are
// hidden. For example, absolute columns 3..5 with column 3 hidden and column 4 shown at index 2
// give 2.
int TCarrelonCell::GetStartCol() const {
    if (!FProperties) return Col->GetCol();  // not merged
    TCarrelonCol* End = GetEndColObject();
    if (End == Col) return Col->GetCol();
    TCarrelon* G = GetGrid();
    const int First = Col->GetAbsoluteNumber();
    const int Last = End->GetAbsoluteNumber();
    for (int a = First; a <= Last; ++a) {
        const int v = G->GetAbsoluteCols(a)->GetCol();
        if (v >= 0) return v;
    }
    return -1;
}

// This is the mirror of GetStartCol: the walk goes from the range's last absolute column back to
// its first, so hidden trailing columns are skipped.
int TCarrelonCell::GetEndCol() const {
    TCarrelonCol* End = GetEndColObject();
    if (End == Col) return Col->GetCol();
    TCarrelon* G = GetGrid();
    const int First = Col->GetAbsoluteNumber();
    const int Last = End->GetAbsoluteNumber();
    for (int a = Last; a >= First; --a) {
        const int v = G->GetAbsoluteCols(a)->GetCol();
        if (v >= 0) return v;
    }
    return -1;
}

bool TCarrelonCell::GetVisible() const {
    return GetStartCol() >= 0;
}

// A cell counts as fixed when its range ends within the fixed rows or its last column lies within
// the fixed absolute columns. A range reaching past both is not fixed.
bool TCarrelonCell::GetFixed() const {
    const TCarrelonPrivate& P = GridPrivate();
    return ReadFEndRow() < P.FOwnFixedRows ||
           GetEndColObject()->GetAbsoluteNumber() < P.FAbsoluteFixedCols;
}

bool TCarrelonCell::GetSelected() const {
    const TCarrelonSelection* S = GridPrivate().FSelectedCells.get();
    return S != nullptr && S->Contains(this);
}

// Colours, fonts and other attributes don't count here. Only a value, a formula or a graphic make
// the cell non-empty.
bool TCarrelonCell::IsEmpty() const {
    if (!FValue.IsUnassigned()) return false;
    if (!ReadFFormula().empty()) return false;
    return GetGraphic() == nullptr;
}

bool TCarrelonCell::IsCurrentCell() const {
    return GetGrid()->IsCurrentCell(this);
}

AnsiString TCarrelonCell::GetA1Name() const {
    // With spreadsheet headers on, row 0 and absolute column 0 are the headings and have no name,
    // and numbering shifts by one. So absolute column 1, row 1 with headers names the same as
    // absolute column 0, row 0 without them.
    TCarrelon* G = GetGrid();
    const int H = G->GetSpreadsheetHeaders() ? 1 : 0;
    const int Abs = Col->GetAbsoluteNumber();
    if (H == 1 && (Row == 0 || Abs == 0)) return {};
    return CarrelonColumnLetters(static_cast<long long>(Abs) - H + 1) +
           std::to_string(static_cast<long long>(Row) - H + 1);
}

// ---- repaint ------------------------------------------------------------------------------

void TCarrelonCell::Invalidate() {
    TCarrelon* G = GetGrid();
    if (!GridPrivate().CanRepaint()) return;
    const int First = GetStartCol();
    if (First < 0) return;
    const int Last = GetEndCol();
    const int EndRow = ReadFEndRow();
    const TCarrelonPrivate& P = GridPrivate();
    const bool Highlight =
        P.FSpreadsheetHeaders && P.FSpreadsheetOptions.Contains(soExcelStyleHeadingHighlight);
    for (int k = First; k <= Last; ++k)
        for (int r = Row; r <= EndRow; ++r) {
            G->InvalidateCell(k, r);
            if (Highlight) {
                if (r > 0) G->InvalidateCell(k, 0);
                if (k > 0) G->InvalidateCell(0, r);
            }
        }
}

void TCarrelonCell::Remeasure() {
    TCarrelonPrivate& P = GridPrivate();
    // Inside an update lock the row is only marked, to be refitted when the lock ends. Outside it,
    // hidden cells stop here.
    if (P.FUpdateCount != 0) P.RowContentChanged(Row);
    if (P.FUpdateCount != 0 || !GetVisible()) return;
    // A handler of the row's fit may free the cell.
    TCellWatch Self(P.FWatchedCells, this);
    // The cell repaints itself only when the refit did not happen (ResizeRowForCell returns false)
    // and the cell still exists.
    if (!P.ResizeRowForCell(this) && Self.Alive()) Invalidate();
}

void TCarrelonCell::StoreValue(const Variant& V) {
    // Stores without events, recalculation or refit. Only the row's fit knowledge is dropped.
    FValue.Assign(V);
    GridPrivate().RowContentChanged(Row);
}

// ---- value, text, formula -----------------------------------------------------------------

AnsiString TCarrelonCell::GetText() const {
    if (FValue.IsString()) return FValue.StringValue();
    if (FValue.IsUnassigned()) return {};
    return CarrelonValueText(FValue.Get());
}

void TCarrelonCell::SetText(const AnsiString& S) {
    TCarrelon* G = GetGrid();
    // Most texts are stored as they are: no copy is made for them.
    AnsiString Normalised;
    const bool Normal = CarrelonCellTextIsNormal(S);
    if (!Normal) Normalised = CarrelonNormaliseCellText(S);
    const AnsiString& T = Normal ? S : Normalised;
    const bool HasFormula = FProperties && !FProperties->FFormula.empty();
    // Without a formula an unchanged value ends here. With a formula the write always goes on,
    // because setting text replaces the formula.
    if (!HasFormula) {
        if (T.empty() && FValue.IsUnassigned()) return;
        if (FValue.EqualsString(S)) return;
    }
    // The recalculation guard is set up before the value changes. Run is called only when
    // spreadsheet mode is on.
    TCarrelonPrivate::TEditRecalculation Recalc(GridPrivate(), this);
    const bool Notify = static_cast<bool>(G->OnCellTextChanged);
    AnsiString Old;
    // The old text is built only when a handler is there to receive it.
    if (Notify) Old = GetText();
    if (HasFormula) WriteFFormula({});
    if (T.empty())
        FValue.Clear();
    else
        FValue.AssignText(T);
    TCarrelonPrivate& P = TCarrelonPrivate::Of(G);
    // Hidden cells skip both the event and the refit, but still recalculate below.
    if (GetVisible()) {
        if (Notify) {
            AnsiString New = GetText();
            TCellWatch Self(P.FWatchedCells, this);
            if (Old != New) G->OnCellTextChanged(G, GetStartCol(), Row, Old, New);
            // The handler freed the cell: only the recalculation is left to do.
            if (!Self.Alive() || !GetVisible()) {
                if (P.FSpreadsheetEnabled) Recalc.Run();
                return;
            }
        }
        // Under an update lock the row is marked for a later refit instead of being refitted now.
        if (P.FUpdateCount != 0) {
            P.RowContentChanged(Row);
        } else {
            TCellWatch Self(P.FWatchedCells, this);
            if (!P.ResizeRowForCell(this) && Self.Alive()) Invalidate();
        }
    }
    if (P.FSpreadsheetEnabled) Recalc.Run();
}

void TCarrelonCell::SetValue(const Variant& V) {
    // String variants go through SetText, so they are normalised and compared the same way.
    if (CarrelonIsStringVariant(V)) {
        SetText(CarrelonVariantString(V));
        return;
    }
    const bool HasFormula = !ReadFFormula().empty();
    if (!HasFormula && CarrelonSameVariant(FValue.Get(), V)) return;
    Variant Old = FValue.Get();
    FValue.Assign(V);
    // A value whose text conversion throws is rejected: the old value is put back and nothing else
    // happens, so the stored value stays one GetText can show.
    if (FValue.TextMayFail()) {
        try {
            (void)GetText();
        } catch (const std::exception&) {
            FValue.Assign(Old);
            return;
        }
    }
    TCarrelonPrivate& P = GridPrivate();
    TCarrelonPrivate::TEditRecalculation Recalc(P, this);
    if (HasFormula) WriteFFormula({});
    Remeasure();  // the cell may be gone after it
    if (P.FSpreadsheetEnabled) Recalc.Run();
}

void TCarrelonCell::SetFormula(const AnsiString& F) {
    // The formula is uppercased and trimmed before the comparison, so writing the same formula
    // with other case or spacing changes nothing.
    const AnsiString T = CarrelonTrim(CarrelonUpperCase(F));
    if (T == ReadFFormula()) return;
    TCarrelonPrivate& P = GridPrivate();
    TCarrelonPrivate::TEditRecalculation Recalc(P, this);
    WriteFFormula(T);
    // Handlers of the evaluation and of the row's fit may free the cell.
    if (P.FSpreadsheetEnabled) {
        if (!T.empty()) {
            P.AnalyzeExpression(this);
        } else {
            FValue.Clear();
            Remeasure();
        }
        Recalc.Run();
    } else {
        FValue.Clear();
        Remeasure();
    }
}

bool TCarrelonCell::Recalculate() {
    return GridPrivate().AnalyzeExpression(this);
}

// ---- effective attributes -----------------------------------------------------------------

namespace {

using TCellProps = TCarrelonCellProperties;
// Each entry names the cell's own stored field and the column getters for cells below and within
// the fixed rows. Effective and StoreOwn work only from these.
constexpr TCellInheritedAttribute<TCellOwnColor, TColor> kColor{
    &TCellProps::FColor, &TCarrelonCol::GetColor, &TCarrelonCol::GetFixedColor};
constexpr TCellInheritedAttribute<TCellOwnLength, int> kMaxLength{
    &TCellProps::FMaxLength, &TCarrelonCol::GetMaxLength, &TCarrelonCol::GetFixedMaxLength};
constexpr TCellInheritedAttribute<TCellTriState, bool> kReadOnly{
    &TCellProps::FReadOnly, &TCarrelonCol::GetReadOnly, &TCarrelonCol::GetFixedReadOnly};
constexpr TCellInheritedAttribute<TCellTriState, bool> kWordWrap{
    &TCellProps::FWordWrap, &TCarrelonCol::GetWordWrap, &TCarrelonCol::GetFixedWordWrap};
constexpr TCellInheritedAttribute<TCellOwnEnum<TAlignment>, TAlignment> kTextAlignment{
    &TCellProps::FTextAlignment, &TCarrelonCol::GetTextAlignment,
    &TCarrelonCol::GetFixedTextAlignment};
constexpr TCellInheritedAttribute<TCellOwnEnum<TTextLayout>, TTextLayout> kTextLayout{
    &TCellProps::FTextLayout, &TCarrelonCol::GetTextLayout, &TCarrelonCol::GetFixedTextLayout};
constexpr TCellInheritedAttribute<TCellOwnEnum<TAlignment>, TAlignment> kGraphicAlignment{
    &TCellProps::FGraphicAlignment, &TCarrelonCol::GetGraphicAlignment,
    &TCarrelonCol::GetFixedGraphicAlignment};
constexpr TCellInheritedAttribute<TCellOwnEnum<TTextLayout>, TTextLayout> kGraphicLayout{
    &TCellProps::FGraphicLayout, &TCarrelonCol::GetGraphicLayout,
    &TCarrelonCol::GetFixedGraphicLayout};
constexpr TCellInheritedAttribute<TCellTriState, bool> kCheckBox{
    &TCellProps::FCheckBox, &TCarrelonCol::GetCheckBox, &TCarrelonCol::GetFixedCheckBox};
constexpr TCellInheritedAttribute<TCellTriState, bool> kButton{
    &TCellProps::FButton, &TCarrelonCol::GetButton, &TCarrelonCol::GetFixedButton};
constexpr TCellInheritedAttribute<TCellTriState, bool> kCheckBoxChecked{
    &TCellProps::FCheckBoxChecked, &TCarrelonCol::GetCheckBoxChecked,
    &TCarrelonCol::GetFixedCheckBoxChecked};
constexpr TCellInheritedAttribute<TCellOwnEnum<TAlignment>, TAlignment> kCheckBoxAlignment{
    &TCellProps::FCheckBoxAlignment, &TCarrelonCol::GetCheckBoxAlignment,
    &TCarrelonCol::GetFixedCheckBoxAlignment};

}  // namespace

// An own value wins when it is set. Otherwise the column answers, through its fixed-row getter for
// cells in the grid's fixed rows.
template <typename Own, typename T>
T TCarrelonCell::Effective(const TCellInheritedAttribute<Own, T>& A) const {
    if (FProperties) {
        const Own Value = (*FProperties).*A.Field;
        if (Value.IsSet()) return Value.Value();
    }
    return (Col->*(InFixedRows() ? A.Fixed : A.Scrollable))();
}

// An own value is stored only when it differs from the effective one, so giving a cell what its
// column already gives leaves no record. The result tells callers whether to repaint or refit. A
// value stored earlier stays own even if the column later changes to match it.
template <typename Own, typename T>
bool TCarrelonCell::StoreOwn(const TCellInheritedAttribute<Own, T>& A, T Value) {
    if (Value == Effective(A)) return false;
    WriteEntry(A.Field, Own::Of(Value));
    return true;
}

bool TCarrelonCell::InHeadingRow() const {
    // The heading row exists only with spreadsheet headers on, and only as row 0 within the fixed
    // rows.
    return Row == 0 && InFixedRows() && GridPrivate().FSpreadsheetHeaders;
}

TColor TCarrelonCell::GetColor() const {
    return Effective(kColor);
}

void TCarrelonCell::SetColor(TColor Value) {
    if (StoreOwn(kColor, Value)) Invalidate();
}

// The selected colours fall back to the grid's and are stored even when unchanged.
TColor TCarrelonCell::GetSelectedColor() const {
    const TColor Own = ReadFSelectedColor();
    return Own != clDefault ? Own : GridPrivate().FSelectionColor;
}

void TCarrelonCell::SetSelectedColor(TColor Value) {
    // The value is written even when unchanged. A repaint follows only for a selected cell, since
    // only selected cells show this colour.
    WriteFSelectedColor(Value);
    if (GetSelected()) Invalidate();
}

TColor TCarrelonCell::GetSelectedFontColor() const {
    const TColor Own = ReadFSelectedFontColor();
    return Own != clDefault ? Own : GridPrivate().FSelectionFontColor;
}

void TCarrelonCell::SetSelectedFontColor(TColor Value) {
    WriteFSelectedFontColor(Value);
    if (GetSelected()) Invalidate();
}

int TCarrelonCell::GetMaxLength() const {
    return Effective(kMaxLength);
}

void TCarrelonCell::SetMaxLength(int Value) {
    // Only 0 through Max+1 are accepted. Any other value is dropped without effect.
    if (Value < 0 || Value > TCellOwnLength::Max + 1) return;
    // 65535 is the stored form's inherit marker: the cell takes its column's limit again.
    if (Value == TCellOwnLength::Max + 1)
        WriteEntry(kMaxLength.Field, TCellOwnLength());
    else
        StoreOwn(kMaxLength, Value);
}

bool TCarrelonCell::GetReadOnly() const {
    return Effective(kReadOnly);
}

void TCarrelonCell::SetReadOnly(bool Value) {
    // Only a real change to the current cell touches the editor: making it read-only closes the
    // editor, and clearing it lets the always-show option reopen it.
    if (!StoreOwn(kReadOnly, Value) || !IsCurrentCell()) return;
    if (Value)
        GetGrid()->SetEditorMode(false);
    else
        GridPrivate().CheckAlwaysShowEditor();
}

bool TCarrelonCell::GetWordWrap() const {
    return Effective(kWordWrap);
}

void TCarrelonCell::SetWordWrap(bool Value) {
    // Wrapping changes the height the text needs, so the row is refitted. Alignment below only
    // moves text within the cell and needs just a repaint.
    if (StoreOwn(kWordWrap, Value)) Remeasure();
}

TAlignment TCarrelonCell::GetTextAlignment() const {
    return Effective(kTextAlignment);
}

void TCarrelonCell::SetTextAlignment(TAlignment Value) {
    if (StoreOwn(kTextAlignment, Value)) Invalidate();
}

TTextLayout TCarrelonCell::GetTextLayout() const {
    return Effective(kTextLayout);
}

void TCarrelonCell::SetTextLayout(TTextLayout Value) {
    if (StoreOwn(kTextLayout, Value)) Remeasure();
}

TAlignment TCarrelonCell::GetGraphicAlignment() const {
    return Effective(kGraphicAlignment);
}

void TCarrelonCell::SetGraphicAlignment(TAlignment Value) {
    // Graphic alignment and layout matter only when a graphic is shown, so no repaint or refit
    // happens without one.
    if (StoreOwn(kGraphicAlignment, Value) && GetGraphic() != nullptr) Invalidate();
}

TTextLayout TCarrelonCell::GetGraphicLayout() const {
    return Effective(kGraphicLayout);
}

void TCarrelonCell::SetGraphicLayout(TTextLayout Value) {
    if (StoreOwn(kGraphicLayout, Value) && GetGraphic() != nullptr) Remeasure();
}

bool TCarrelonCell::GetCheckBox() const {
    // In the spreadsheet heading row a check box appears only when the cell sets one itself. The
    // column's setting is not inherited there, and the same holds for buttons below.
    if (!ReadFCheckBox().IsSet() && InHeadingRow()) return false;
    return Effective(kCheckBox);
}

bool TCarrelonCell::GetButton() const {
    if (!ReadFButton().IsSet() && InHeadingRow()) return false;
    return Effective(kButton);
}

// SetCheckBox and SetButton are one rule with the roles swapped: turning one on turns the other
// off, storing an explicit False when the column would still make it True.
void TCarrelonCell::SetCheckBox(bool Value) {
    if (Value == GetCheckBox()) return;
    WriteFCheckBox(TCellTriState::Of(Value));
    if (Value && GetButton()) {
        // The own entry is cleared first so the column's value can show through. Only when that
        // still yields True is an explicit False stored. For example, in a column with buttons
        // clearing still gives True, so False is stored.
        WriteFButton({});
        if (GetButton()) WriteFButton(TCellTriState::Of(false));
    }
    // When EditorReaction reports true for the current cell, no repaint follows here.
    if (IsCurrentCell() && GridPrivate().EditorReaction(Value)) return;
    Invalidate();
}

void TCarrelonCell::SetButton(bool Value) {
    if (Value == GetButton()) return;
    WriteFButton(TCellTriState::Of(Value));
    if (Value && GetCheckBox()) {
        WriteFCheckBox({});
        if (GetCheckBox()) WriteFCheckBox(TCellTriState::Of(false));
    }
    if (IsCurrentCell() && GridPrivate().EditorReaction(Value)) return;
    Invalidate();
}

bool TCarrelonCell::GetCheckBoxChecked() const {
    return Effective(kCheckBoxChecked);
}

void TCarrelonCell::SetCheckBoxChecked(bool Value) {
    // The event fires for every real change, even with no check box shown. The column passed is
    // the cell's first visible one.
    if (!StoreOwn(kCheckBoxChecked, Value)) return;
    if (GetCheckBox()) Invalidate();
    TCarrelon* G = GetGrid();
    if (G->OnCheckBoxChanged) G->OnCheckBoxChanged(G, GetStartCol(), Row, Value);
}

TAlignment TCarrelonCell::GetCheckBoxAlignment() const {
    return Effective(kCheckBoxAlignment);
}

void TCarrelonCell::SetCheckBoxAlignment(TAlignment Value) {
    if (StoreOwn(kCheckBoxAlignment, Value) && GetCheckBox()) Invalidate();
}

// ---- fonts --------------------------------------------------------------------------------

TFont* TCarrelonCell::CalcFont() const {
    if (TFont* Own = ReadFFont()) return Own;
    return InFixedRows() ? Col->CalcFixedFont() : Col->CalcFont();
}

// This needs an own font. The handler captures this cell, which is why WriteFFont and the
// destructor clear OnChange when the font is let go.
void TCarrelonCell::BindFont() {
    FProperties->FFont->OnChange = [this](TObject*) { FontChanged(); };
}

// An own font is created as a copy of the effective one, so edits through the returned font affect
// only this cell and report through FontChanged. It is not marked used, so FontUsed drops it if it
// is never changed.
std::shared_ptr<TFont> TCarrelonCell::GetFont() {
    if (!ReadFFont()) {
        auto F = std::make_shared<TFont>();
        F->Assign(CalcFont());
        WriteFFont(F);
        BindFont();
    }
    return FProperties->FFont;
}

void TCarrelonCell::FontChanged() {
    WriteFFontUsed(true);
    TCarrelonPrivate& P = GridPrivate();
    P.RowContentChanged(Row);
    // Outside an update lock the row is refitted now, and the cell repaints itself when ResizeRow
    // reports no refit.
    if (P.FUpdateCount == 0 && !P.ResizeRow(Row)) Invalidate();
}

void TCarrelonCell::SetFont(const TFont* F) {
    if (!ReadFFont()) WriteFFont(std::make_shared<TFont>());
    TFont* Own = FProperties->FFont.get();
    // OnChange is detached during Assign so the copy does not trigger FontChanged. One Remeasure
    // follows instead. A null F keeps the current own font but still marks it used.
    Own->OnChange = nullptr;
    if (F != nullptr) Own->Assign(F);
    BindFont();
    WriteFFontUsed(true);
    Remeasure();
}

// A font handed out by GetFont but never changed is dropped here, and the cell returns to its
// inherited font.
bool TCarrelonCell::FontUsed() {
    if (!ReadFFont()) return false;
    if (ReadFFontUsed()) return true;
    WriteFFont(nullptr);
    return false;
}

// ---- picture ------------------------------------------------------------------------------

TGraphic* TCarrelonCell::GetGraphic() const {
    TPicture* P = ReadFPicture();
    return P != nullptr ? P->GetGraphic() : nullptr;
}

void TCarrelonCell::SetGraphic(TGraphic* G) {
    TCarrelon* Grid = GetGrid();
    if (G == nullptr) {
        // Removing a picture that isn't there does nothing. Otherwise the picture goes and the row
        // is refitted.
        if (!ReadFPicture()) return;
        WriteFPicture(nullptr);
        Remeasure();
        return;
    }
    if (!ReadFPicture()) WriteFPicture(std::make_unique<TPicture>());
    ReadFPicture()->SetGraphic(G);
    // With stretched images the picture is scaled into the cell, so no widening or refit is
    // needed, only a repaint.
    if (Grid->GetOptions().Contains(cloStretchImages)) {
        Invalidate();
        return;
    }
    // The picture must fit the visible width of the cell's columns; a too-wide one widens the
    // first visible column of the cell (a hidden start column would widen invisibly).
    const int First = Col->GetAbsoluteNumber();
    TCarrelonCol* End = GetEndColObject();
    const int Last = End->GetAbsoluteNumber();
    long long W = 0;
    // Only visible columns count toward the width. For example, two visible columns of 64 with a
    // vertical line width of 1 give W = 127.
    for (int a = First; a <= Last; ++a) {
        TCarrelonCol* C = Grid->GetAbsoluteCols(a);
        if (C->GetVisible()) W += C->GetWidth();
    }
    const int Start = GetStartCol();
    // The cell is fixed for this check when it lies in the fixed rows or starts in a fixed column,
    // which picks the fixed or normal vertical line option.
    const bool FixedCell = InFixedRows() || Start < Grid->GetFixedCols();
    if (Grid->GetOptions().Contains(FixedCell ? cloFixedVertLine : cloVertLine))
        W -= End->GetGridLineWidth();
    const long long PW = ReadFPicture()->GetWidth();
    // The missing width is added to the first visible column, capped at 65535. For example, a
    // 150-wide picture with W = 127 widens it by 23.
    if (PW > W && Start >= 0) {
        TCarrelonCol* Widen = Grid->GetCols(Start);
        Widen->SetWidth(static_cast<int>(std::min<long long>(Widen->GetWidth() + (PW - W), 65535)));
    }
    Remeasure();
}

// ---- borders ------------------------------------------------------------------------------

TCarrelonCellInnerBorder* TCarrelonCell::GetInnerBorder() {
    // Borders are created on first access, which also creates the record. A cell whose borders
    // were never asked for keeps none.
    if (!ReadFInnerBorder()) WriteFInnerBorder(std::make_unique<TCarrelonCellInnerBorder>(this));
    return ReadFInnerBorder();
}

TCarrelonCellOuterBorder* TCarrelonCell::GetOuterBorder() {
    // The outer border repaints the neighbours too when it changes, unlike the inner one.
    if (!ReadFOuterBorder()) WriteFOuterBorder(std::make_unique<TCarrelonCellOuterBorder>(this));
    return ReadFOuterBorder();
}

}  // namespace carrelon
