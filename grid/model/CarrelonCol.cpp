// TCarrelonCol: placement, width, lines, colours, fonts and the twin attribute setters.
#include "grid/model/CarrelonCol.h"

#include <algorithm>

#include "grid/CarrelonPrivate.h"
#include "grid/model/CarrelonTextRules.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"

namespace carrelon {

TCarrelonCol::Attributes::Attributes() : Color(clDefault) {}
TCarrelonCol::Attributes::~Attributes() = default;

// Takes the grid's next column counter value as this column's creation number. The grid's default
// width is clamped to 0..65535 to fit the Word field.
TCarrelonCol::TCarrelonCol(TCarrelon* AGrid)
    : FGrid(AGrid),
      FCreationNumber(TCarrelonPrivate::Of(AGrid).FColumnCounter++),
      FGridLineColor(clDefault),
      FWidth(static_cast<Word>(std::clamp(AGrid->GetDefaultColWidth(), 0, 65535))) {
    // FAttr is indexed by the Fixed flag: [0] for scrollable rows, [1] for fixed rows. Both start
    // with the grid's word-wrap setting.
    FAttr[0].WordWrap = FAttr[1].WordWrap = AGrid->GetWordWrap();
}

TCarrelonCol::~TCarrelonCol() = default;

TCarrelonPrivate& TCarrelonCol::GridPrivate() const {
    return TCarrelonPrivate::Of(FGrid);
}

// ---- placement ----------------------------------------------------------------------------

int TCarrelonCol::GetCol() const {
    // Reindex runs first, so the cached index is current when it is read; the next two getters do
    // the same.
    GridPrivate().FStore.Reindex();
    return FVisibleIndex;
}

int TCarrelonCol::GetAbsoluteNumber() const {
    GridPrivate().FStore.Reindex();
    return FAbsoluteIndex;
}

int TCarrelonCol::GetHiddenNumber() const {
    GridPrivate().FStore.Reindex();
    return FHiddenIndex;
}

TCarrelonCell* TCarrelonCol::GetCells(int i) const {
    // An index outside 0..CellCount()-1 goes to CarrelonListIndexError before FCells is read.
    if (i < 0 || i >= CellCount()) CarrelonListIndexError(i);
    return FCells[i];
}

AnsiString TCarrelonCol::GetA1Name() const {
    // With spreadsheet headers, absolute column 0 is the header and has no name, and numbering
    // shifts by one. Absolute 1 then gives CarrelonColumnLetters(1), the same as absolute 0 gives
    // without headers.
    const int H = GridPrivate().FSpreadsheetHeaders ? 1 : 0;
    const int Abs = GetAbsoluteNumber();
    if (H == 1 && Abs == 0) return {};
    return CarrelonColumnLetters(static_cast<long long>(Abs) - H + 1);
}

TCarrelonCompareProc TCarrelonCol::GetCompareProc() const {
    // An unset column procedure falls back to the grid's.
    return FCompareProc ? FCompareProc : FGrid->GetCompareProc();
}

// ---- visibility ---------------------------------------------------------------------------

bool TCarrelonCol::Hide() {
    // An already hidden column reports success without calling the grid.
    if (!FVisible) return true;
    return FGrid->HideColumn(GetCol());
}

int TCarrelonCol::Show() {
    // A visible column returns its current index; a hidden one asks the grid to show it by its
    // hidden number and returns the grid's result.
    if (FVisible) return GetCol();
    return FGrid->ShowHiddenColumn(GetHiddenNumber());
}

void TCarrelonCol::SetVisible(bool V) {
    if (V == FVisible) return;
    if (V)
        Show();
    else
        Hide();
}

// ---- width --------------------------------------------------------------------------------

void TCarrelonCol::SetWidth(int W) {
    // Clamped to the Word range, then raised to FMinWidth and lowered to FMaxWidth, where a max of
    // 0 means no limit. For example, 500 with min 20 and max 300 becomes 300.
    W = std::clamp(W, 0, 65535);
    if (W < FMinWidth) W = FMinWidth;
    if (FMaxWidth != 0 && W > FMaxWidth) W = FMaxWidth;
    if (W == FWidth) return;
    const int Old = FWidth;
    FWidth = static_cast<Word>(W);
    // A hidden column only stores the width; the grid is not updated and no event is raised.
    if (!FVisible) return;
    const int Index = GetCol();
    // The grid gets the new width at this visible index before OnColumnWidthChanged receives the
    // old and new values.
    GridPrivate().AssignInheritedColWidths(Index, W);
    if (FGrid->OnColumnWidthChanged) FGrid->OnColumnWidthChanged(FGrid, Index, Old, W);
}

void TCarrelonCol::SetMinWidth(int W) {
    if (W < 0 || W > 65535 || W == FMinWidth) return;
    // A minimum above a set maximum is refused, not clamped.
    if (FMaxWidth != 0 && FMaxWidth < W) return;
    FMinWidth = static_cast<Word>(W);
    // Goes through SetWidth, so the width limits, grid update and event all apply.
    if (FWidth < W) SetWidth(W);
}

void TCarrelonCol::SetMaxWidth(int W) {
    if (W < 0 || W > 65535 || W == FMaxWidth) return;
    // A nonzero maximum below the minimum is refused; 0 removes the limit.
    if (W != 0 && W < FMinWidth) return;
    FMaxWidth = static_cast<Word>(W);
    if (W != 0 && W < FWidth) SetWidth(W);
}

void TCarrelonCol::WriteFWidth(int W) {
    // Stores the clamped width directly, with no min/max check, no grid update and no event.
    FWidth = static_cast<Word>(std::clamp(W, 0, 65535));
}

// ---- lines and colours --------------------------------------------------------------------

TColor TCarrelonCol::GetGridLineColor() const {
    // A column's own colour wins over the inherited one. Otherwise the choice uses the visible
    // index, so an index outside 0..FixedCols-1, negative included, gets the normal grid-line
    // colour.
    if (FGridLineColor != clDefault) return FGridLineColor;
    const int v = GetCol();
    const TCarrelonPrivate& P = GridPrivate();
    return v >= 0 && v < FGrid->GetFixedCols() ? P.FFixedGridLineColor : P.FGridLineColor;
}

void TCarrelonCol::SetGridLineColor(TColor C) {
    if (C == FGridLineColor) return;
    FGridLineColor = C;
    Invalidate();
}

int TCarrelonCol::GetGridLineWidth() const {
    // 255 in FGridLineWidth means the grid's width is used.
    return FGridLineWidth != 255 ? FGridLineWidth : FGrid->GetGridLineWidth();
}

void TCarrelonCol::SetGridLineWidth(int W) {
    // 255 is the stored "inherit" marker, so own widths are 0..254.
    if (W < 0 || W > 254 || W == GetGridLineWidth()) return;
    // A line may not be wider than the column minus the text border on both sides. For example,
    // width 64 with border 2 allows at most 60.
    if (FWidth - 2 * FGrid->GetBorderForText() < W) return;
    GridPrivate().MeasuresChanged();
    FGridLineWidth = static_cast<Byte>(W);
    Invalidate();
}

TColor TCarrelonCol::GetColor() const {
    if (FAttr[0].Color != clDefault) return FAttr[0].Color;
    // Unlike the grid-line colour, this decides fixed versus scrollable by absolute number against
    // FAbsoluteFixedCols.
    return GetAbsoluteNumber() < GridPrivate().FAbsoluteFixedCols ? FGrid->GetFixedColor()
                                                                  : FGrid->GetColor();
}

TColor TCarrelonCol::GetFixedColor() const {
    return FAttr[1].Color != clDefault ? FAttr[1].Color : FGrid->GetFixedColor();
}

// ---- twin setters -------------------------------------------------------------------------

void TCarrelonCol::TwinRows(bool Fixed, int& First, int& Last) const {
    // The fixed twin covers rows 0..FR-1, skipping row 0 when spreadsheet headers are on; the
    // scrollable twin covers FR..CellCount()-1. FR is capped at CellCount(), so with 3 own fixed
    // rows and 2 cells the fixed range is 0..1 and the scrollable range 2..1 is empty.
    const int FR = std::min(GridPrivate().FOwnFixedRows, CellCount());
    if (Fixed) {
        First = GridPrivate().FSpreadsheetHeaders ? 1 : 0;
        Last = FR - 1;
    } else {
        First = FR;
        Last = CellCount() - 1;
    }
}

template <typename F>
void TCarrelonCol::ForEachTwinCell(bool Fixed, F&& Fn) {
    int First, Last;
    TwinRows(Fixed, First, Last);
    // Null slots are skipped; the callback gets the cell and its row.
    for (int r = First; r <= Last; ++r)
        if (FCells[r] != nullptr) Fn(FCells[r], r);
}

bool TCarrelonCol::CurrentCellInTwin(bool Fixed) const {
    const int Row = FGrid->GetRow();
    // False when there is no current row, the column is hidden, or the current column is another
    // one.
    if (Row < 0 || !FVisible || FGrid->GetCol() != GetCol()) return false;
    int First, Last;
    TwinRows(Fixed, First, Last);
    return Row >= First && Row <= Last;
}

void TCarrelonCol::EditorReaction(bool Fixed, bool CloseEditor) {
    if (!CurrentCellInTwin(Fixed)) return;
    // True closes the editor; false lets the grid's always-show-editor check run.
    if (CloseEditor)
        FGrid->SetEditorMode(false);
    else
        GridPrivate().CheckAlwaysShowEditor();
}

void TCarrelonCol::DoSetColor(bool Fixed, TColor Value) {
    FAttr[Fixed].Color = Value;
    // Each cell in the twin drops its own colour, so all of them take the new column value.
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFColor(clDefault); });
    Invalidate();
}

void TCarrelonCol::DoSetTextAlignment(bool Fixed, TAlignment Value) {
    FAttr[Fixed].TextAlignment = Value;
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFTextAlignment({}); });
    Invalidate();
}

void TCarrelonCol::DoSetGraphicAlignment(bool Fixed, TAlignment Value) {
    FAttr[Fixed].GraphicAlignment = Value;
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFGraphicAlignment({}); });
    Invalidate();
}

void TCarrelonCol::DoSetTextGraphicLayout(bool Text, bool Fixed, TTextLayout Value) {
    GridPrivate().MeasuresChanged();
    const TCarrelonOptions O = FGrid->GetOptions();
    // Remeasuring is considered only for a visible column outside an update block, with an
    // automatic row-height option on.
    const bool MayRemeasure =
        FVisible && GridPrivate().FUpdateCount == 0 &&
        (O.Contains(cloAutoIncreaseRowHeights) || O.Contains(cloAutoDecreaseRowHeights));
    bool Due = false;
    if (MayRemeasure)
        ForEachTwinCell(Fixed, [&](TCarrelonCell* c, int) {
            // Due is set when a cell with a graphic had an effective layout different from the new
            // value. It is read before the change, because afterwards every cell inherits the new
            // value.
            if (Due || c->GetGraphic() == nullptr) return;
            Due = (Text ? c->GetTextLayout() : c->GetGraphicLayout()) != Value;
        });
    (Text ? FAttr[Fixed].TextLayout : FAttr[Fixed].GraphicLayout) = Value;
    ForEachTwinCell(Fixed, [Text](TCarrelonCell* c, int) {
        if (Text)
            c->WriteFTextLayout({});
        else
            c->WriteFGraphicLayout({});
    });
    // A due remeasure runs through the grid's disable/enable pair; if the lock is not taken or
    // nothing is due, the column is only repainted.
    if (Due && GridPrivate().TryDisableControls()) {
        FGrid->EnableControls();
    } else {
        Invalidate();
    }
}

void TCarrelonCol::DoSetWordWrap(bool Fixed, bool Value) {
    GridPrivate().MeasuresChanged();
    FAttr[Fixed].WordWrap = Value;
    bool Differed = false;
    ForEachTwinCell(Fixed, [&](TCarrelonCell* c, int) {
        const TCellTriState Own = c->ReadFWordWrap();
        // Only a cell whose own wrap disagreed with the new value changes its effective wrap, so
        // only then is the disable/enable pair run.
        if (Own.IsSet() && Own.Value() != Value) Differed = true;
        c->WriteFWordWrap({});
    });
    if (FVisible && Differed && GridPrivate().TryDisableControls()) FGrid->EnableControls();
}

void TCarrelonCol::DoSetMaxLength(bool Fixed, int Value) {
    // 0..65535 is stored as is, filling the whole Word.
    if (Value < 0 || Value > 65535) return;
    FAttr[Fixed].MaxLength = static_cast<Word>(Value);
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFMaxLength({}); });
}

void TCarrelonCol::DoSetReadOnly(bool Fixed, bool Value) {
    FAttr[Fixed].ReadOnly = Value;
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFReadOnly({}); });
    // Setting read-only to true closes an editor open in the twin.
    EditorReaction(Fixed, Value);
}

void TCarrelonCol::DoSetButtonCheckbox(bool Button, bool Fixed, bool Value) {
    GridPrivate().MeasuresChanged();
    Attributes& A = FAttr[Fixed];
    (Button ? A.Button : A.CheckBox) = Value;
    // Button and check box exclude each other: switching one on clears the other, but switching
    // one off leaves the other alone.
    if (Value) (Button ? A.CheckBox : A.Button) = false;
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) {
        c->WriteFButton({});
        // Both of the cells' own overrides are cleared, so each cell follows the new column pair.
        c->WriteFCheckBox({});
    });
    EditorReaction(Fixed, Value);
    Invalidate();
}

void TCarrelonCol::DoSetCheckBoxAlignment(bool Fixed, TAlignment Value) {
    FAttr[Fixed].CheckBoxAlignment = Value;
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFCheckBoxAlignment({}); });
    // Alignment only shows when the twin has check boxes, so otherwise no repaint is needed.
    if (FVisible && FAttr[Fixed].CheckBox) Invalidate();
}

void TCarrelonCol::DoSetCheckBoxChecked(bool Fixed, bool Value) {
    const bool Notify = FVisible && static_cast<bool>(FGrid->OnCheckBoxChanged);
    // Effective states before the change, one per slot of the twin's rows.
    std::vector<char> Before;
    // Collected in the slot order ForEachTwinCell uses below, so Before[i] belongs to the i-th
    // non-null slot.
    if (Notify)
        ForEachTwinCell(Fixed,
                        [&](TCarrelonCell* c, int) { Before.push_back(c->GetCheckBoxChecked()); });
    FAttr[Fixed].CheckBoxChecked = Value;
    ForEachTwinCell(Fixed, [](TCarrelonCell* c, int) { c->WriteFCheckBoxChecked({}); });
    if (Notify) {
        const int Index = GetCol();
        std::size_t i = 0;
        TCarrelonCell* Previous = nullptr;
        ForEachTwinCell(Fixed, [&](TCarrelonCell* c, int r) {
            // A vertically merged cell reports once, at its first slot in the range.
            const bool Was = Before[i++] != 0;
            // The event receives the visible index and the row of that first slot.
            if (c != Previous && c->GetCheckBoxChecked() != Was)
                FGrid->OnCheckBoxChanged(FGrid, Index, r, c->GetCheckBoxChecked());
            Previous = c;
        });
    }
    if (FAttr[Fixed].CheckBox) Invalidate();
}

// ---- fonts --------------------------------------------------------------------------------

TFont* TCarrelonCol::CalcFont() const {
    // Reads without creating a column font, unlike GetFont.
    return FAttr[0].Font ? FAttr[0].Font.get() : FGrid->GetFont();
}

TFont* TCarrelonCol::CalcFixedFont() const {
    return FAttr[1].Font ? FAttr[1].Font.get() : FGrid->GetFont();
}

void TCarrelonCol::BindFont(bool Fixed) {
    // Edits made to the column font run DoFontChanged for the matching twin.
    FAttr[Fixed].Font->OnChange = [this, Fixed](TObject*) { DoFontChanged(Fixed); };
}

TFont* TCarrelonCol::DoGetFont(bool Fixed) {
    Attributes& A = FAttr[Fixed];
    // Created on first request as a copy of the grid's font.
    if (!A.Font) {
        A.Font = std::make_unique<TFont>();
        A.Font->Assign(FGrid->GetFont());
        BindFont(Fixed);
    }
    if (!A.FontShadow) A.FontShadow = std::make_unique<TFont>();
    // The shadow is refreshed on every request, so DoFontChanged compares the font against its
    // state when it was last handed out.
    A.FontShadow->Assign(A.Font.get());
    return A.Font.get();
}

TFont* TCarrelonCol::GetFont() {
    return DoGetFont(false);
}

TFont* TCarrelonCol::GetFixedFont() {
    return DoGetFont(true);
}

void TCarrelonCol::DoSetFont(bool Fixed, const TFont* F) {
    GridPrivate().MeasuresChanged();
    Attributes& A = FAttr[Fixed];
    A.FontSet = true;
    const bool Locked = GridPrivate().TryDisableControls();
    // Unlike TwinRows, the fixed range starts at row 0 even with spreadsheet headers.
    int First = Fixed ? 0 : std::min(GridPrivate().FOwnFixedRows, CellCount());
    int Last = Fixed ? std::min(GridPrivate().FOwnFixedRows, CellCount()) - 1 : CellCount() - 1;
    for (int r = First; r <= Last; ++r) {
        TCarrelonCell* c = FCells[r];
        // A cell with its own font drops it and its FontUsed flag, so it follows the column font.
        if (c != nullptr && c->ReadFFont() != nullptr) {
            c->WriteFFont(nullptr);
            c->WriteFFontUsed(false);
        }
    }
    if (!A.Font) A.Font = std::make_unique<TFont>();
    // Detached during Assign, so any change notification from it does not reach DoFontChanged;
    // BindFont restores it afterwards.
    A.Font->OnChange = nullptr;
    if (F != nullptr) A.Font->Assign(F);
    BindFont(Fixed);
    if (!A.FontShadow) A.FontShadow = std::make_unique<TFont>();
    A.FontShadow->Assign(A.Font.get());
    if (Locked) FGrid->EnableControls();
}

void TCarrelonCol::DoFontChanged(bool Fixed) {
    GridPrivate().MeasuresChanged();
    Attributes& A = FAttr[Fixed];
    A.FontSet = true;
    TFont* Font = A.Font.get();
    TFont* Shadow = A.FontShadow.get();
    const bool ColorSame = Shadow == nullptr || Shadow->GetColor() == Font->GetColor();
    // When only the colour changed, a repaint is enough; any other change goes through the grid's
    // disable/enable pair.
    const bool Locked = FVisible && ColorSame && GridPrivate().TryDisableControls();
    int First = Fixed ? 0 : std::min(GridPrivate().FOwnFixedRows, CellCount());
    int Last = Fixed ? std::min(GridPrivate().FOwnFixedRows, CellCount()) - 1 : CellCount() - 1;
    if (Shadow != nullptr) {
        for (int r = First; r <= Last; ++r) {
            TCarrelonCell* c = FCells[r];
            if (c == nullptr || !c->FontUsed()) continue;
            // Passes the shadow (before), the column font (after) and each own-font cell's font to
            // CarrelonCopyFirstFontDifference.
            CarrelonCopyFirstFontDifference(*Shadow, *Font, *c->ReadFFont());
        }
    }
    if (FVisible) {
        if (!ColorSame)
            Invalidate();
        else if (Locked)
            FGrid->EnableControls();
    }
    if (!A.FontShadow) A.FontShadow = std::make_unique<TFont>();
    // The shadow is updated last, so the next change is measured against this state.
    A.FontShadow->Assign(Font);
}

// ---- repaint ------------------------------------------------------------------------------

void TCarrelonCol::Invalidate() {
    // Nothing happens for a hidden column or while the grid cannot repaint.
    if (!FVisible || !GridPrivate().CanRepaint()) return;
    const int Index = GetCol();
    // A column beyond the last visible index is not on screen and is skipped.
    if (Index > FGrid->GetLeftCol() + FGrid->GetVisibleColCount()) return;
    FGrid->InvalidateCol(Index);
    // Cells merged across several visible columns repaint whole.
    auto RepaintMerged = [&](int r) {
        TCarrelonCell* c = FCells[r];
        if (c != nullptr && c->GetStartCol() != c->GetEndCol()) c->Invalidate();
    };
    const int FR = std::min(GridPrivate().FOwnFixedRows, CellCount());
    // Fixed rows are checked in full; scrollable rows only from TopRow through TopRow +
    // VisibleRowCount, capped at the last cell.
    for (int r = 0; r < FR; ++r)
        RepaintMerged(r);
    const int Top = FGrid->GetTopRow();
    // A negative top row leaves no scrollable rows to check.
    if (Top < 0) return;
    const int Bottom = std::min(Top + FGrid->GetVisibleRowCount(), CellCount() - 1);
    for (int r = Top; r <= Bottom; ++r)
        RepaintMerged(r);
}

}  // namespace carrelon
