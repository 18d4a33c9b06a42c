// TCarrelonPrivate::TPaintState: the state of painting and repaint control: the paint pass, the
// skips of erasing and painting, the redraw switch and the scroll-bar notification due. Held by
// TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as PaintState(); only the files of
// grid/painting/ and the control's core include it, others call the routines it names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

// Clip exclusions already made in the current paint pass, so each is made once.
struct TCarrelonPrivate::TPaintPass {
    TRect Excluded[3];
};

struct TCarrelonPrivate::TPaintState {
    explicit TPaintState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TPaintState(const TPaintState&) = delete;
    TPaintState& operator=(const TPaintState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    void FitRowsAfterLock();
    // Widths of the line below a cell and of the line right of its end column, 0 where the
    // options draw none.
    int HorzLineWidth(bool Fixed) const;
    int VertLineWidth(bool Fixed, const TCarrelonCol* EndColumn) const;
    // Height of Text in the cell's columns with its font and wrapping, text borders included;
    // 0 for no text, -1 when the cell's columns have no width.
    int MeasureCellText(const TCarrelonCell* Cell, AnsiString Text);
    // The text the open editor holds (the cell's text while none is open).
    AnsiString EditorCurrentText() const;
    // The row height that TextHeight("A"), BorderForText and the line width make.
    int CalcDefaultRowHeight();
    void DrawCellDesignTime(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    void DrawCellRunTime(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    void DrawSortIndicator(const TRect& Rect);
    void ExcludeFixedBands(int ACol, int ARow);
    bool IsHeadingSlot(int ACol, int ARow) const;
    TColor FixedLineColor(bool Heading) const;
    bool PaintInterrupted() const;
    // Runs the base grid's paint pass; a pass a handler interrupted is followed by a new one.
    void PaintPass();
    void ApplyLineColourRule();
    void ApplyFixedLineContrast(TColor Value);
    void PushFontColour(TColor Colour);
    void PushFontAttribute(const TFont& Font, int Attribute);
    void DropOwnFonts();
    void ResetCellColours(bool Selected);

    // OnShowScrollBars is due: the bars changed while the grid's extent was changing.
    bool FScrollBarsPending = false;
    bool FRedrawOff = false;  // the lock switched redraw off and must switch it on again
    bool FSkipErase = false;
    bool FSkipNextPaint = false;
    std::int32_t FLastWindowStyle = 0;
    TCarrelonPrivate::TPaintPass FPaintPass;
    // The column store's changes when the paint pass began: a handler that changed the grid
    // since ends the pass.
    std::uint64_t FPaintStoreChanges = 0;
};

}  // namespace carrelon
