// TCarrelonPrivate::TExchangeState: the state of INI and text loads and the bitmap rendering: the
// flags they raise while they run and the largest text file read. Held by TCarrelonPrivate
// (grid/CarrelonPrivate.h) and reached as ExchangeState(); only the files of grid/exchange/ and
// exchange/ and the control's core include it, others call the routines it names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TExchangeState {
    explicit TExchangeState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TExchangeState(const TExchangeState&) = delete;
    TExchangeState& operator=(const TExchangeState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // Reads the whole file and splits it into lines for Load, then loads it; false without any
    // change when the editor stays open or the file cannot be read whole.
    bool LoadTextFile(const AnsiString& FileName,
                      std::vector<std::string_view> (*SplitLines)(std::string_view),
                      TTextLoad& Load);

    bool FIniLoading = false;
    Int64 FTextFileLimit = TCarrelonPrivate::DefaultTextFileLimit;
    // Set while SaveToBitmap paints: Paint then runs whatever the lock or a pending skip says.
    bool FRenderingBitmap = false;
    // The grid's selection while a rendering shows an empty one in its place.
    TCarrelonSelection* FStashedSelection = nullptr;
};

}  // namespace carrelon
