// Fitting column widths to the widest content of the column.
#include <algorithm>
#include <utility>
#include <vector>

#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/input/SizingState.h"
#include "platform/graphics/DrawText.h"
#include "platform/graphics/Pictures.h"

namespace carrelon {

// Sets the canvas to the cell's own font and asks DrawTextA with DT_CALCRECT for the text's extent
// without drawing it, starting from an empty rectangle; the result is that rectangle's width in
// pixels.
int TCarrelonPrivate::TSizingState::MeasureTextWidth(const TCarrelonCell* Cell,
                                                     const AnsiString& Text) {
    TCanvas* C = q->GetCanvas();
    C->SetFont(Cell->CalcFont());
    TRect R{0, 0, 0, 0};
    DrawTextA(C->GetHandle(), Text, R, DT_NOPREFIX | DT_CALCRECT | DT_NOCLIP);
    return R.Right - R.Left;
}

// Finds W, the widest content of column ACol less the text border on both sides, then sets the
// width to W plus those borders, and the grid line when vertical lines are shown.
void TCarrelonPrivate::TSizingState::DoAutoSizeColumn(int ACol, bool ByUser) {
    if (ACol < 0 || ACol >= q->GetColCount()) return;
    const int Border = q->GetBorderForText();
    int W = 0;
    for (int r = 0; r < q->GetRowCount(); ++r) {
        const TCarrelonCell* Cell = q->GetCells(ACol, r);
        // Lower slots of a vertical merge offer what its top slot offered.
        if (Cell->Row < r) continue;
        const int Start = Cell->GetStartCol();
        const int End = Cell->GetEndCol();
        const AnsiString Text = Cell->GetText();
        if (!Text.empty()) {
            int w = MeasureTextWidth(Cell, Text);
            // For a horizontal merge, only what the other spanned columns do not already supply
            // counts: text 150 wide over columns 2 and 3, with column 3 at 60, asks 90 of column
            // 2.
            if (w > W) {
                if (Start == End) {
                    W = w;
                } else {
                    for (int k = Start; k <= End; ++k)
                        if (k != ACol) w -= q->GetColWidths(k);
                    W = std::max(W, w);
                }
            }
        }
        // Pictures and check box images count only for cells within this one column.
        if (Start == End) {
            if (const TGraphic* G = Cell->GetGraphic()) W = std::max(W, G->GetWidth() - 2 * Border);
            if (Cell->GetCheckBox() && d->FCheckedImage)
                W = std::max(W, d->FCheckedImage->GetWidth() - 2 * Border);
        }
    }
    // A column with no text, picture or check box keeps its width.
    if (W <= 0) return;

    TCarrelonCol* Column = q->GetCols(ACol);
    int NewWidth = W + 2 * Border;
    if (q->GetOptions().Contains(cloVertLine) || q->GetOptions().Contains(cloFixedVertLine))
        NewWidth += Column->GetGridLineWidth();
    if (ByUser)
        ResizeColumnByUser(ACol, NewWidth, 0);
    else
        Column->SetWidth(NewWidth);
}

// A width the user gave a column (a drag of its boundary, a double click on it) within the
// column's limits: the column and the base grid take it and OnColumnResized tells the old and
// the new width. Widths below Least are ignored.
bool TCarrelonPrivate::TSizingState::ResizeColumnByUser(int ACol, int NewWidth, int Least) {
    TCarrelonCol* Column = q->GetCols(ACol);
    // A maximum of 0 sets no upper limit. The minimum then raises the width, and the result is
    // held within 0 to 65535: with a maximum of 200 and a minimum of 20, a width of 250 becomes
    // 200.
    if (Column->GetMaxWidth() != 0) NewWidth = std::min(NewWidth, Column->GetMaxWidth());
    NewWidth = std::clamp(std::max(NewWidth, Column->GetMinWidth()), 0, 65535);
    // False, and no event, when the width is below Least or equals the current one.
    if (NewWidth < Least || NewWidth == q->GetColWidths(ACol)) return false;
    const int OldSize = Column->GetWidth();
    Column->WriteFWidth(NewWidth);
    d->AssignInheritedColWidths(ACol, NewWidth);
    if (q->OnColumnResized) q->OnColumnResized(q, ACol, OldSize, NewWidth);
    return true;
}

// True only when the column's width changed; the editor is offered again on every exit after the
// first check.
bool TCarrelon::AutoSizeColumn(int ACol) {
    if (ACol < 0 || ACol >= GetColCount() || d->CheckEditorMode()) return false;
    TScopeExit ShowEditor([this] { d->CheckAlwaysShowEditor(); });
    const int Old = GetCols(ACol)->GetWidth();
    d->SizingState().DoAutoSizeColumn(ACol, false);
    return GetCols(ACol)->GetWidth() != Old;
}

bool TCarrelonPrivate::TSizingState::AutoSizeColumnList(const std::vector<int>& Indexes) {
    TScopeExit ShowEditor([this] { d->CheckAlwaysShowEditor(); });
    // Width events wait until the grid has repainted, one per changed column.
    std::vector<std::pair<TCarrelonCol*, int>> Changed;
    {
        // The width handler is taken off while the columns are sized and put back before the
        // events below are sent.
        auto Saved = std::move(q->OnColumnWidthChanged);
        q->OnColumnWidthChanged = nullptr;
        TScopeExit Reattach([&] { q->OnColumnWidthChanged = std::move(Saved); });
        {
            // The update count stays raised while the columns are sized, and one repaint of the
            // whole grid follows.
            ++d->FUpdateCount;
            TScopeExit Lower([this] { --d->FUpdateCount; });
            for (int c : Indexes) {
                if (c < 0 || c >= q->GetColCount()) continue;
                TCarrelonCol* Column = q->GetCols(c);
                const int Old = Column->GetWidth();
                DoAutoSizeColumn(c, false);
                if (Column->GetWidth() != Old) Changed.emplace_back(Column, Old);
            }
        }
        if (!Changed.empty()) q->Invalidate();
    }
    // A handler may free or hide columns: the others are still told.
    const std::uint64_t Before = d->FStore.Changes();
    for (const auto& [Column, Old] : Changed) {
        // Once the store has changed, a column pointer is used only while it is still among the
        // grid's columns, so no freed column is touched.
        if (d->FStore.Changes() != Before &&
            std::find(d->FAbsoluteCols.begin(), d->FAbsoluteCols.end(), Column) ==
                d->FAbsoluteCols.end())
            continue;
        // A column whose GetCol is negative gets no event.
        if (q->OnColumnWidthChanged && Column->GetCol() >= 0)
            q->OnColumnWidthChanged(q, Column->GetCol(), Old, Column->GetWidth());
    }
    return !Changed.empty();
}

bool TCarrelon::AutoSizeColumns() {
    if (d->CheckEditorMode()) return false;
    // Every column index from 0 up, so every column is sized and reported together.
    std::vector<int> All(static_cast<std::size_t>(GetColCount()));
    for (int c = 0; c < GetColCount(); ++c)
        All[static_cast<std::size_t>(c)] = c;
    return d->SizingState().AutoSizeColumnList(All);
}

bool TCarrelon::AutoSizeColumnsEx(const std::vector<int>& Cols) {
    // An empty list sizes nothing; out-of-range indexes are skipped when the list is sized.
    if (Cols.empty() || d->CheckEditorMode()) return false;
    return d->SizingState().AutoSizeColumnList(Cols);
}

}  // namespace carrelon
