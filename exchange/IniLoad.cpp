// The INI load: the gate, the store, phase 1 (decode and check, exchange/IniDecode.cpp), then
// under the lock the reset and phase 2, and the clean-up that every load ends with.
#include "exchange/IniLoad.h"

#include "exchange/CarrelonIniFile.h"
#include "grid/ScopeExit.h"
#include "grid/exchange/ExchangeState.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinUser.h"
#include "platform/graphics/Pictures.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/TempFiles.h"

namespace carrelon {

// The order carries dependencies: the counts must exist before columns and rows are indexed,
// ApplyGrid sets FWordWrap before ApplyColumns compares against it, the rows and unions come
// before any cell is filled, and the older cells go before ApplyCells so that later formula and
// value sections overwrite them for the same cell.
void TCarrelonIniLoader::Apply() {
    Reset();
    ApplyGrid();
    ApplyPrint();
    ApplyCounts();
    ApplyColumns();
    ApplyRows();
    if (S.Grid.Older) ApplyOlderCells();
    ApplyCells();
    HideColumns();
}

// Nothing of the grid's columns survives: every hidden column is shown so that the counts can
// drop it, then the last column is replaced by a new one.
void TCarrelonIniLoader::Reset() {
    // Each pass shows the first hidden column. A negative result ends the loop, so a column that
    // cannot be shown does not keep it spinning.
    while (G->GetHiddenColCount() >= 1)
        if (G->ShowHiddenColumn(0) < 0) break;
    G->SetColCount(1);
    G->SetRowCount(1);
    // ApplyColumns only ever clears tab stops (for columns listed in the TabStop section), so the
    // column kept here must start with its tab stop on.
    if (!G->GetTabStops(0)) G->SetTabStops(0, true);
}

void TCarrelonIniLoader::ApplyGrid() {
    const TIniGridStage& g = S.Grid;
    G->SetVisible(g.Visible);
    G->SetConstraints(g.Constraints);
    // Left and Top stay where they are; only the size comes from the text. The constraints are set
    // just before, so the new size is measured against the loaded limits rather than the old ones.
    G->SetBounds(G->GetLeft(), G->GetTop(), g.Width, g.Height);
    G->SetEnabled(g.Enabled);
    G->SetTabStop(g.TabStop);
    G->SetHint(g.Hint);
    G->SetShowHint(g.ShowHint);
    G->SetTag(static_cast<std::intptr_t>(g.Tag));
    G->SetCursor(g.Cursor);
    G->SetDragMode(g.DragMode);
    G->SetDragCursor(g.DragCursor);
    G->SetDragKind(g.DragKind);
    G->SetBorderStyle(g.BorderStyle);
    G->SetCtl3D(g.Ctl3D);
    G->SetScrollBars(g.ScrollBars);
    // The menu is cleared first, so the grid ends with no menu when the name is empty, there is no
    // parent form, or the component found by that name is not a TPopupMenu.
    G->SetPopupMenu(nullptr);
    if (!g.PopupMenu.empty())
        if (TCustomForm* Form = GetParentForm(G))
            if (auto* Menu = dynamic_cast<TPopupMenu*>(Form->FindComponent(g.PopupMenu)))
                G->SetPopupMenu(Menu);
    // The qualified calls reach the base grid's setters directly, not TCarrelon's own versions of
    // them.
    G->TCustomGrid::SetDefaultColWidth(g.DefaultColWidth);
    G->TCustomGrid::SetDefaultRowHeight(g.DefaultRowHeight);
    G->TCustomGrid::SetGridLineWidth(g.GridLineWidth);
    G->SetColor(g.Color);
    G->SetFixedColor(g.FixedColor);

    // The base grid's option word keeps its other bits (tabs among them).
    d.FCarrelonOptions = g.Options;
    d.ApplyBaseOptions(g.Options);

    // These settings are assigned to the private fields without going through setters;
    // d->Initialize, run by Finish at the end of every load, comes after them.
    d.FEditorOptions = g.EditorOptions;
    d.FEditControlOptions = g.EditControlOptions;
    d.FTabOptions = g.TabOptions;
    d.FPrintOptions = g.PrintOptions;
    d.FSpreadsheetOptions = g.SpreadsheetOptions;
    d.FLoadedEvents = g.LoadedEvents;
    d.FWordWrap = g.WordWrap;
    d.FHideSelection = g.HideSelection;
    d.FBorderForText = g.BorderForText;
    d.FEditColor = g.EditColor;
    d.FEditFontColor = g.EditFontColor;
    d.FSelectionColor = g.SelectionColor;
    d.FSelectionFontColor = g.SelectionFontColor;
    d.FGridLineColor = g.GridLineColor;
    d.FFixedGridLineColor = g.FixedGridLineColor;
    d.FExportTag = g.ExportTag;
    d.FSortDescending = g.SortDescending;
    d.FSortIndicator = g.SortIndicator;
    d.FSortOnDblClick = g.SortOnDblClick;
    d.FSortOnClick = g.SortOnClick;
    d.FInplaceScrollBar = g.InplaceScrollBar;
    d.FSpreadsheetHeaders = g.SpreadsheetHeaders;
    d.FSortColumn = g.SortColumn;
    d.FSortIndicatorColor = g.SortIndicatorColor;
    G->SetFont(g.Font.get());
    // The shadow is copied from the grid's font after SetFont, so it holds the font just loaded.
    d.FFontShadow->Assign(G->GetFont());
}

void TCarrelonIniLoader::ApplyPrint() {
    TCarrelonPrintMargins& M = *d.q->GetPrintMargins();
    // From zero, so that each margin is measured against its opposite as staged.
    M.SetLeft(0);
    M.SetTop(0);
    M.SetRight(0);
    M.SetBottom(0);
    M.SetLeft(S.Grid.Margins[0]);
    M.SetTop(S.Grid.Margins[1]);
    M.SetRight(S.Grid.Margins[2]);
    M.SetBottom(S.Grid.Margins[3]);
    TCarrelonPrintHeaderFooter* Parts[2] = {d.q->GetPrintHeader(), d.q->GetPrintFooter()};
    for (int i = 0; i < 2; ++i) {
        const TIniPrintStage& p = S.Grid.Print[i];
        // The distance starts from zero like the margins, so the staged value is set from a known
        // start.
        Parts[i]->SetDistance(0);
        Parts[i]->SetDistance(p.Distance);
        Parts[i]->SetFont(p.Font.get());
        Parts[i]->SetAlignment(p.Alignment);
        TStrings& Lines = *Parts[i]->GetLines();
        // Cleared first so that the staged lines replace the current ones instead of being added
        // to them.
        Lines.Clear();
        for (const AnsiString& line : p.Lines)
            Lines.Add(line);
    }
}

// A fresh first column, then the counts. Until the columns are hidden at the end, absolute and
// visible indexes are the same.
void TCarrelonIniLoader::ApplyCounts() {
    d.FStore.Clear();
    d.FColumnCounter = 0;
    // The store starts over with a single cell; if it cannot even grow to one, the load fails as
    // out of memory.
    if (!d.FStore.Grow(1, 1)) throw EOutOfMemory(SOutOfMemory);
    d.MeasuresChanged();
    G->SetColCount(S.Grid.ColCount);
    // A column count that did not take is reported as out of memory. The fixed columns are set
    // only afterwards, when the columns they refer to exist.
    if (G->GetColCount() != S.Grid.ColCount) throw EOutOfMemory(SOutOfMemory);
    G->SetFixedCols(S.Grid.FixedCols);
}

void TCarrelonIniLoader::ApplyColumns() {
    // d.FCols is indexed by visible position, which matches the absolute indexes of the text only
    // because every column is still shown.
    auto Col = [&](int Index) { return d.FCols[Index]; };
    // The column sections hold only columns that differ from a new one, so for these on-by-default
    // settings a listed column is one whose setting is off.
    for (int c : S.ColumnPresent[ickMovable])
        Col(c)->FMovable = false;
    for (int c : S.ColumnPresent[ickResizable])
        Col(c)->FResizable = false;
    for (int c : S.ColumnPresent[ickTabStop])
        Col(c)->FTabStop = false;
    for (const TIniColumnInt& v : S.ColumnValues[ickWidth]) {
        Col(v.Col)->WriteFWidth(v.Value);
        d.AssignInheritedColWidths(v.Col, v.Value);
    }
    for (const TIniColumnInt& v : S.ColumnValues[ickMinWidth])
        Col(v.Col)->FMinWidth = static_cast<Word>(v.Value);
    for (const TIniColumnInt& v : S.ColumnValues[ickMaxWidth])
        Col(v.Col)->FMaxWidth = static_cast<Word>(v.Value);
    for (const TIniColumnInt& v : S.ColumnValues[ickGridLineColor])
        Col(v.Col)->FGridLineColor = v.Value;
    for (const TIniColumnInt& v : S.ColumnValues[ickGridLineWidth])
        Col(v.Col)->WriteFGridLineWidth(static_cast<Byte>(v.Value));
    // fixed is 0 for the settings of the scrollable rows and 1 for those of the fixed rows, the
    // two halves of FAttr.
    for (int fixed = 0; fixed < 2; ++fixed) {
        auto Twin = [&](int Index) -> TCarrelonCol::Attributes& {
            return Col(Index)->FAttr[fixed];
        };
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkColor])
            Twin(v.Col).Color = v.Value;
        for (int c : S.TwinPresent[fixed][itkReadOnly])
            Twin(c).ReadOnly = true;
        for (int c : S.TwinPresent[fixed][itkCheckBox])
            Twin(c).CheckBox = true;
        for (int c : S.TwinPresent[fixed][itkCheckBoxChecked])
            Twin(c).CheckBoxChecked = true;
        // A check box and a button exclude each other: the check box wins.
        for (int c : S.TwinPresent[fixed][itkButton])
            Twin(c).Button = !Twin(c).CheckBox;
        // The save writes a WordWrap line only where the column differs from the grid, so a listed
        // column takes the opposite of the grid's FWordWrap, which ApplyGrid has already set.
        for (int c : S.TwinPresent[fixed][itkWordWrap])
            Twin(c).WordWrap = !d.FWordWrap;
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkMaxLength])
            Twin(v.Col).MaxLength = static_cast<Word>(v.Value);
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkTextAlignment])
            Twin(v.Col).TextAlignment = static_cast<TAlignment>(v.Value);
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkGraphicAlignment])
            Twin(v.Col).GraphicAlignment = static_cast<TAlignment>(v.Value);
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkTextLayout])
            Twin(v.Col).TextLayout = static_cast<TTextLayout>(v.Value);
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkGraphicLayout])
            Twin(v.Col).GraphicLayout = static_cast<TTextLayout>(v.Value);
        for (const TIniColumnInt& v : S.TwinValues[fixed][itkCheckBoxAlignment])
            Twin(v.Col).CheckBoxAlignment = static_cast<TAlignment>(v.Value);
    }
    // Column fonts: the grid font with the attributes the text gives.
    for (int fixed = 0; fixed < 2; ++fixed)
        for (const auto& [c, stage] : S.ColumnFonts[fixed]) {
            // The grid font set in ApplyGrid is the base, and stage.ApplyTo changes only the
            // attributes the text gives, matching the save, which writes only those that differ
            // from the grid font.
            TFont font;
            font.Assign(G->GetFont());
            stage.ApplyTo(font);
            if (fixed)
                Col(c)->SetFixedFont(&font);
            else
                Col(c)->SetFont(&font);
        }
    // Widths changed above, so the measures are recalculated once after all the columns are done.
    d.MeasuresChanged();
}

void TCarrelonIniLoader::ApplyRows() {
    G->SetRowCount(S.Grid.RowCount);
    // As with the columns, a row count that did not take counts as out of memory; fixed rows
    // follow the count they must fit in.
    if (G->GetRowCount() != S.Grid.RowCount) throw EOutOfMemory(SOutOfMemory);
    G->SetFixedRows(S.Grid.FixedRows);
    // Merges come after the row count so that every row they cover exists, and before any cell is
    // filled.
    for (const TIniCellPair& u : S.Unions)
        G->MergeRect({u.Col, u.Row, u.First, u.Second}, true, "", "");
    for (const TIniColumnInt& h : S.RowHeights)
        G->TCustomGrid::SetRowHeights(h.Col, h.Value);
}

void TCarrelonIniLoader::ApplyOlderCells() {
    for (const TIniOlderCell& o : S.OlderCells) {
        // An older cell's text is either a formula or a plain text value, as its Formula flag
        // says.
        if (o.Formula)
            Cell(o.Col, o.Row)->WriteFFormula(o.Text);
        else
            Cell(o.Col, o.Row)->StoreValue(Variant(o.Text));
    }
}

void TCarrelonIniLoader::ApplyCells() {
    const bool older = S.Grid.Older;
    // The save writes a formula or a value for a cell, never both, so these two loops do not
    // compete for the same cell.
    for (const TIniCellText& f : S.Texts[iccFormula])
        Cell(f.Col, f.Row)->WriteFFormula(f.Text);
    for (const TIniCellValue& v : S.Values)
        Cell(v.Col, v.Row)->StoreValue(v.Value);
    for (TIniCellGraphic& g : S.Graphics) {
        auto Picture = std::make_unique<TPicture>();
        Picture->SetGraphic(g.Graphic.get());
        Cell(g.Col, g.Row)->WriteFPicture(std::move(Picture));
    }
    // Colours arrive as colours: 0 is black, clDefault's value none of the cell's own.
    for (const TIniCellInt& v : S.Numbers[iccColor]) {
        TCarrelonCell* C = Cell(v.Col, v.Row);
        // In older texts, a colour equal to what the cell already reports is not written into the
        // cell's own field; newer texts always write it.
        if (!older || v.Value != C->GetColor()) C->WriteFColor(v.Value);
    }
    for (const TIniCellInt& v : S.Numbers[iccSelectedColor])
        Cell(v.Col, v.Row)->WriteFSelectedColor(v.Value);
    for (const TIniCellInt& v : S.Numbers[iccSelectedFontColor])
        Cell(v.Col, v.Row)->WriteFSelectedFontColor(v.Value);
    // Older texts keep ordinals and plain Booleans: one less than the stored forms.
    const int shift = older ? 1 : 0;
    auto Stored = [&](TIniCellKey Key, auto Write) {
        for (const TIniCellInt& v : S.Numbers[Key])
            Write(Cell(v.Col, v.Row), v.Value + shift);
    };
    using Align = TCellOwnEnum<TAlignment>;
    using Layout = TCellOwnEnum<TTextLayout>;
    Stored(iccTextAlignment,
           [](TCarrelonCell* C, int V) { C->WriteFTextAlignment(Align::FromStored(V)); });
    Stored(iccTextLayout,
           [](TCarrelonCell* C, int V) { C->WriteFTextLayout(Layout::FromStored(V)); });
    Stored(iccGraphicAlignment,
           [](TCarrelonCell* C, int V) { C->WriteFGraphicAlignment(Align::FromStored(V)); });
    Stored(iccGraphicLayout,
           [](TCarrelonCell* C, int V) { C->WriteFGraphicLayout(Layout::FromStored(V)); });
    Stored(iccMaxLength, [](TCarrelonCell* C, int V) {
        C->WriteFMaxLength(TCellOwnLength::FromStored(static_cast<Word>(V)));
    });
    Stored(iccReadOnly,
           [](TCarrelonCell* C, int V) { C->WriteFReadOnly(TCellTriState::FromStored(V)); });
    Stored(iccWordWrap,
           [](TCarrelonCell* C, int V) { C->WriteFWordWrap(TCellTriState::FromStored(V)); });
    if (older) {
        for (const TIniCellPair& b : S.OlderCheckBoxes) {
            TCarrelonCell* C = Cell(b.Col, b.Row);
            C->WriteFCheckBox(TCellTriState::Of(true));
            // The older alignment ordinal gets the same plus-one shift as the other stored forms;
            // First == 1 marks the box as checked.
            C->WriteFCheckBoxAlignment(Align::FromStored(static_cast<Byte>(b.Second + 1)));
            C->WriteFCheckBoxChecked(TCellTriState::Of(b.First == 1));
        }
    } else {
        for (const TIniCellInt& v : S.Numbers[iccCheckBox])
            Cell(v.Col, v.Row)->WriteFCheckBox(TCellTriState::FromStored(v.Value));
        for (const TIniCellInt& v : S.Numbers[iccCheckBoxChecked])
            Cell(v.Col, v.Row)->WriteFCheckBoxChecked(TCellTriState::FromStored(v.Value));
        for (const TIniCellInt& v : S.Numbers[iccCheckBoxAlignment])
            Cell(v.Col, v.Row)->WriteFCheckBoxAlignment(Align::FromStored(v.Value));
    }
    // Buttons come after every check-box source, older or newer, so the check state they are
    // tested against is final.
    for (const TIniCellInt& v : S.Numbers[iccButton]) {
        TCarrelonCell* C = Cell(v.Col, v.Row);
        C->WriteFButton(TCellTriState::FromStored(v.Value));
        // A check box and a button exclude each other: the check box wins.
        if (C->GetButton() && C->GetCheckBox()) {
            // The button is first reset to unassigned; if the cell still reports one after that,
            // it gets an explicit false.
            C->WriteFButton({});
            if (C->GetButton()) C->WriteFButton(TCellTriState::Of(false));
        }
    }
    // Fonts: each attribute set on the cell's own font, which then counts as in use.
    std::vector<TCarrelonCell*> fontCells;
    auto Font = [&](int Col, int Row) {
        TCarrelonCell* C = Cell(Col, Row);
        fontCells.push_back(C);
        return C->GetFont();
    };
    for (const TIniCellText& f : S.Texts[iccFontName])
        Font(f.Col, f.Row)->SetName(f.Text);
    for (const TIniCellInt& v : S.Numbers[iccFontPitch])
        Font(v.Col, v.Row)->SetPitch(static_cast<TFontPitch>(v.Value));
    for (const TIniCellInt& v : S.Numbers[iccFontCharset])
        Font(v.Col, v.Row)->SetCharset(static_cast<TFontCharset>(v.Value));
    for (const TIniCellInt& v : S.Numbers[iccFontSize])
        Font(v.Col, v.Row)->SetSize(v.Value);
    for (const TIniCellInt& v : S.Numbers[iccFontStyle])
        Font(v.Col, v.Row)->SetStyle(TFontStyles::FromInt(static_cast<std::uint32_t>(v.Value)));
    for (const TIniCellInt& v : S.Numbers[iccFontColor])
        Font(v.Col, v.Row)->SetColor(v.Value);
    for (TCarrelonCell* C : fontCells)
        C->WriteFFontUsed(true);
    for (const TIniCellText& h : S.Texts[iccHint])
        Cell(h.Col, h.Row)->WriteFHint(h.Text);
    // Borders[1] holds the outer borders and Borders[0] the inner ones. Each cell gets a new
    // border object of its own, then the colour and width the pair gives, the width narrowed to a
    // byte.
    for (const TIniCellPair& b : S.Borders[1]) {
        TCarrelonCell* C = Cell(b.Col, b.Row);
        C->WriteFOuterBorder(std::make_unique<TCarrelonCellOuterBorder>(C));
        C->ReadFOuterBorder()->SetColor(b.First);
        C->ReadFOuterBorder()->SetWidth(static_cast<Byte>(b.Second));
    }
    for (const TIniCellPair& b : S.Borders[0]) {
        TCarrelonCell* C = Cell(b.Col, b.Row);
        C->WriteFInnerBorder(std::make_unique<TCarrelonCellInnerBorder>(C));
        C->ReadFInnerBorder()->SetColor(b.First);
        C->ReadFInnerBorder()->SetWidth(static_cast<Byte>(b.Second));
    }
}

// The very last step: hidden columns go only after every cell of them was filled.
void TCarrelonIniLoader::HideColumns() {
    for (int a : S.ColumnPresent[ickVisible]) {
        // d.FAbsoluteCols is used because hiding one column shifts the visible indexes of the ones
        // after it, while the absolute indexes in the text stay fixed.
        TCarrelonCol* C = d.FAbsoluteCols[a];
        if (C->GetVisible()) C->SetVisible(false);
    }
}

// ---- the operations -----------------------------------------------------------------------

bool TCarrelon::LoadFromIniFile(const AnsiString& FileName) {
    // A missing file returns false without touching the grid.
    if (!FileExists(FileName)) return false;
    return DoLoadFromIniFile(FileName, nullptr);
}

bool TCarrelon::LoadFromIniStrings(TStrings* Strings) {
    if (Strings == nullptr) return false;
    return DoLoadFromIniFile("", Strings);
}

bool TCarrelon::DoLoadFromIniFile(const AnsiString& FileName, TStrings* Strings) {
    // When CheckEditorMode reports true, nothing is loaded and the result is false.
    if (d->CheckEditorMode()) return false;
    // Runs CheckAlwaysShowEditor on every exit from here on, including one by exception.
    TScopeExit Reopen([this] { d->CheckAlwaysShowEditor(); });
    // Phase 1: the whole text read and checked; an error leaves the grid as it was.
    TIniStage Stage;
    {
        // With a string list there is no file name; the list's lines are loaded into the store
        // instead, which is then put in sorted mode before decoding.
        TCarrelonIniFile Ini(Strings != nullptr ? AnsiString() : FileName);
        if (Strings != nullptr) Ini.SetStrings(*Strings);
        Ini.SetSorted(true);
        TCarrelonIniDecoder(this, Ini, Stage).Decode();
    }
    // When FModel is unset after decoding, nothing is applied and the result is false.
    if (!d->FModel) return false;

    // Phase 2, under the lock, with the loading flag on and spreadsheet mode off.
    ++d->FUpdateCount;
    bool Locked = false;
    // The parent is locked only when it already has a handle; Locked records whether the unlock in
    // Finish must run.
    if (TWinControl* P = GetParent(); P != nullptr && P->HandleAllocated())
        Locked = LockWindowUpdate(P->GetHandle());
    // The current spreadsheet flag is kept so that a failed apply can restore it instead of the
    // loaded one.
    const bool Spreadsheet = d->FSpreadsheetEnabled;
    d->FSpreadsheetEnabled = false;
    d->FSelectedCells->List().Clear();
    d->ExchangeState().FIniLoading = true;
    // The clean-up every load ends with; a failed one (only a failed allocation can fail
    // here) keeps what was applied and recalculates nothing.
    auto Finish = [&](bool SpreadsheetEnabled, bool Recalc) {
        d->ExchangeState().FIniLoading = false;
        d->Initialize();
        d->FSpreadsheetEnabled = SpreadsheetEnabled;
        // The unlock runs even if Recalculate throws, so the update count, the repaint and the
        // window lock are always restored.
        TScopeExit Unlock([&] {
            --d->FUpdateCount;
            Invalidate();
            if (Locked) LockWindowUpdate(nullptr);
        });
        if (SpreadsheetEnabled && Recalc) Recalculate(nullptr);
    };
    try {
        TCarrelonIniLoader(this, Stage).Apply();
    } catch (...) {
        // On failure the spreadsheet flag from before the load comes back, nothing is
        // recalculated, and the exception goes on to the caller.
        Finish(Spreadsheet, false);
        throw;
    }
    // On success the spreadsheet flag comes from the loaded text, and the grid is recalculated
    // when it is on.
    Finish(Stage.Grid.SpreadsheetEnabled, true);
    return true;
}

}  // namespace carrelon
