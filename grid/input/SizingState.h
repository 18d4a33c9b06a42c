// TCarrelonPrivate::TSizingState: the state of row and column fitting: what measuring learnt of
// rows and columns, valid while its epoch holds. Held by TCarrelonPrivate (grid/CarrelonPrivate.h)
// and reached as SizingState(); only the files of grid/input/ and the control's core include it,
// others call the routines it names.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/CarrelonPrivate.h"

namespace carrelon {

// What fitting learnt of a row whose cells each lie within it: the need of its tallest
// cells, how many cells at least have that need (0: nothing known), and the column of the
// tallest cell while exactly one is known to be that tall (else -1). Valid while Epoch
// equals FMeasureEpoch.
struct TCarrelonPrivate::TRowNeed {
    int Need = 0;
    int Count = 0;
    int MaxCol = -1;
    std::uint32_t Epoch = 0;
};

// The grid-wide inputs of measuring that the grid's own setters change.
struct TCarrelonPrivate::TMeasureInputs {
    int DefaultRowHeight = 0, GridLineWidth = 0, BorderForText = 0;
    int FixedRows = 0, FixedCols = 0;
    std::uint64_t Options = 0;
    std::intptr_t Font = 0;
    std::uint64_t Store = 0;  // the column store's changes
    bool WordWrap = false;
    bool operator==(const TMeasureInputs&) const = default;
};

// The tallest need among a row's cells as they are counted.
struct TCarrelonPrivate::TTallest {
    int Need = 0, Count = 0, MaxCol = -1;
    void Add(int Height, int Col) {
        if (Height > Need) {
            Need = Height;
            Count = 1;
            MaxCol = Col;
        } else if (Height == Need) {
            ++Count;
        }
    }
    TRowNeed Known(std::uint32_t Epoch) const {
        return {Need, Count, Count == 1 ? MaxCol : -1, Epoch};
    }
};

// What a cell without own attributes needs in a column below the fixed rows, by the
// column's absolute number: for an empty text and for one line, with what tells a text of
// one line (the font's measures, the text width and wrapping; no measures when only
// measuring tells). Valid while Epoch equals FMeasureEpoch.
struct TCarrelonPrivate::TColumnNeed {
    std::uint32_t Epoch = 0;
    int Empty = 0, Line = 0;
    const TFontMeasures* Measures = nullptr;
    int Width = 0;
    bool Wrap = false;
    bool Button = false;  // the column's cells show buttons
};

struct TCarrelonPrivate::TSizingState {
    explicit TSizingState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TSizingState(const TSizingState&) = delete;
    TSizingState& operator=(const TSizingState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    std::pair<int, int> RowFitRange(int ARow) const;
    void DoAutoSizeColumn(int ACol, bool ByUser);
    bool ResizeColumnByUser(int ACol, int NewWidth, int Least);
    int MeasureTextWidth(const TCarrelonCell* Cell, const AnsiString& Text);
    bool AutoSizeColumnList(const std::vector<int>& Indexes);
    // The size a sizing drag gives at its current position.
    int CalcSizedColWidth() const;
    int CalcSizedRowHeight() const;
    TRowNeed* KnownRowNeed(int ARow);
    void RememberRowNeed(int ARow, const TTallest& Tallest);
    // The need of a cell lying within its row; a button clears Remember.
    int NeedWithinRow(TCarrelonCell* Cell, int EditorHeight, bool& Remember);
    // The need of a row none of whose cells reaches into another row, remembered; -1 for
    // other rows and while the editor is open.
    int SingleRowNeed(int ARow);
    // The cell's need from its column's, without measuring; -1 when it must be measured.
    int QuickCellNeed(const TCarrelonCell* Cell);

    std::vector<TCarrelonPrivate::TRowNeed> FRowNeeds;
    std::vector<TCarrelonPrivate::TColumnNeed> FColumnNeeds;
    std::uint32_t FMeasureEpoch = 1;
    TCarrelonPrivate::TMeasureInputs FMeasureInputs;
    // The direction of the last height change made by row fitting.
    bool FRowShrinking = false;
};

}  // namespace carrelon
