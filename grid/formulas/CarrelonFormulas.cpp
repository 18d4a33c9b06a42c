/*
 * Connects the grid to the formula engine, acting as the engine's source of cell contents, error
 * flags, seeds, random numbers and clock. It keeps the set of formula cells, a dependency map
 * built with the locale's decimal and list separators, and sets of stale and cyclic cells.
 * FormulaWritten and CellFreed keep these sets in step with edits and frees. CollectVisits,
 * CollectAffected and CollectConnected use the dependency map to work out which cells a
 * recalculation touches. Settled holds only while a signature of store changes, row and column
 * counts and the header flag still matches the one taken at MarkSettled.
 */
#include "grid/formulas/CarrelonFormulas.h"

#include <algorithm>
#include <unordered_set>

#include "grid/CarrelonPrivate.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Variant.h"

namespace carrelon {

namespace {
// A formula cell id is the cell's own address held as a const pointer; this turns it back into the
// cell.
TCarrelonCell* CellOf(TFormulaCellId Id) {
    return const_cast<TCarrelonCell*>(static_cast<const TCarrelonCell*>(Id));
}
}  // namespace

TCarrelonFormulas::TCarrelonFormulas(TCarrelon& Grid) : FGrid(Grid), FEngine(*this) {}

// Cell has FEditedCell's address while its edit is committed, so the engine's cached results
// survive its own write.
void TCarrelonFormulas::FormulaWritten(TCarrelonCell* Cell, bool HasFormula) {
    if (HasFormula) {
        FCells.insert(Cell);
        const TFormulaSeparators Now{DecimalSeparator, ListSeparator};
        // With other separators the whole map is out of date, and the next Dependencies call
        // rebuilds it for every cell, this one included.
        if (Now == FDependencySeparators)
            FDependencies.Set(Cell, *FEngine.Program(Cell->ReadFFormula()));
    } else {
        FDependencies.Forget(Cell);
        FStale.erase(Cell);
        FCyclic.erase(Cell);
        // FRemovals grows only for a cell that really held a formula; clearing a plain cell, or
        // clearing one twice, leaves it.
        if (FCells.erase(Cell) != 0) ++FRemovals;
    }
    // A kept result may belong to the old formula text or to a cell read as plain.
    if (Cell != FEditedCell) FEngine.Invalidate();
}

// The engine is told only about cells it could know, those still in FCells.
void TCarrelonFormulas::CellFreed(TCarrelonCell* Cell) {
    FDependencies.Forget(Cell);
    FStale.erase(Cell);
    FCyclic.erase(Cell);
    if (FCells.erase(Cell) != 0) {
        ++FRemovals;
        FEngine.Forget(Cell);
        FEngine.Invalidate();
    }
}

// One visit per grid slot covered by each formula cell except ExceptCell, skipping the heading row
// and column and clipping to the row and column counts. Example with headers (h = 1) and 10 rows:
// a cell on rows 0 to 2 and columns 0 to 1 gives rows 1 and 2 of column 1, two visits. Visits is
// cleared first and ends sorted by TVisit's ordering.
void TCarrelonFormulas::CollectVisits(std::vector<TVisit>& Visits, TCarrelonCell* ExceptCell,
                                      const std::vector<TCarrelonCell*>* Only) {
    Visits.clear();
    const int h = GetHeadingOffset();
    const int rows = FGrid.GetRowCount(), cols = FGrid.GetColCount();
    const auto visit = [&](TCarrelonCell* cell) {
        if (cell == ExceptCell) return;
        const int first = cell->GetStartCol();
        if (first < 0) return;  // every column of the cell is hidden
        const int last = cell->GetEndCol();
        const int endRow = std::min(cell->ReadFEndRow(), rows - 1);
        for (int r = std::max(cell->Row, h); r <= endRow; ++r)
            for (int k = std::max(first, h); k <= last && k < cols; ++k)
                Visits.push_back({r, k, cell});
    };
    if (Only == nullptr) {
        for (TCarrelonCell* cell : FCells)
            visit(cell);
    } else {
        // A listed cell may have lost its formula, or been freed, since it was listed.
        for (TCarrelonCell* cell : *Only)
            if (FCells.count(cell) != 0) visit(cell);
    }
    std::sort(Visits.begin(), Visits.end());
}

// Rebuilt lazily on the first call after a separator change, so a locale switch costs nothing
// until dependencies are asked for.
const TFormulaDependencies& TCarrelonFormulas::Dependencies() {
    // Formulas parse with the locale's separators: other separators, other references.
    const TFormulaSeparators Now{DecimalSeparator, ListSeparator};
    if (!(Now == FDependencySeparators)) {
        FDependencySeparators = Now;
        FDependencies.Clear();
        for (TCarrelonCell* cell : FCells)
            FDependencies.Set(cell, *FEngine.Program(cell->ReadFFormula()));
    }
    return FDependencies;
}

// Grid indices become the engine's 1-based coordinates as index - h + 1. With headers, absolute
// column 1 and row 1 give (1, 1); without them, column 0 and row 0 do. Readers are appended to
// Out, which the callers clear.
void TCarrelonFormulas::ReadersOfSlots(TCarrelonCell* Cell, std::vector<TFormulaCellId>& Out) {
    const TFormulaDependencies& deps = Dependencies();
    const int h = GetHeadingOffset();
    // Every slot of a cell: a formula in a merged cell is read through each of them.
    const int first = Cell->Col->GetAbsoluteNumber();
    const int last = Cell->GetEndColObject()->GetAbsoluteNumber();
    for (int a = first; a <= last; ++a)
        for (int r = Cell->Row; r <= Cell->ReadFEndRow(); ++r)
            deps.ReadersOf(std::int64_t{a} - h + 1, std::int64_t{r} - h + 1, Out);
}

// Worklist over readers of readers, seeded with Cell's readers, every volatile formula and every
// stale cell other than Cell. The seen set adds each cell once, so a cycle ends the walk. Affected
// is appended to, not cleared.
void TCarrelonFormulas::CollectAffected(TCarrelonCell* Cell,
                                        std::vector<TCarrelonCell*>& Affected) {
    const TFormulaDependencies& deps = Dependencies();
    std::unordered_set<TFormulaCellId> seen;
    std::vector<TCarrelonCell*> pending;
    std::vector<TFormulaCellId> readers;
    const auto add = [&](TFormulaCellId Id) {
        if (seen.insert(Id).second) pending.push_back(CellOf(Id));
    };
    const auto readersOf = [&](TCarrelonCell* C) {
        ReadersOfSlots(C, readers);
        for (TFormulaCellId id : readers)
            add(id);
        readers.clear();
    };
    readersOf(Cell);
    for (TFormulaCellId id : deps.Volatile())
        add(id);
    for (TCarrelonCell* c : FStale)
        if (c != Cell) add(c);
    // The stale cells are now queued for this recalculation, so their marks go; Cell's own mark is
    // kept.
    ForgetStale(Cell);
    while (!pending.empty()) {
        TCarrelonCell* x = pending.back();
        pending.pop_back();
        Affected.push_back(x);
        readersOf(x);
    }
}

// The empty check spares a scan of Cells when no cycle is known.
bool TCarrelonFormulas::MeetsCycles(TCarrelonCell* Cell,
                                    const std::vector<TCarrelonCell*>& Cells) const {
    if (FCyclic.empty()) return false;
    if (FCyclic.count(Cell) != 0) return true;
    return std::any_of(Cells.begin(), Cells.end(),
                       [this](TCarrelonCell* C) { return FCyclic.count(C) != 0; });
}

// Builds undirected links between each formula cell and the cells it reads, then floods from Cells
// and, when it holds a formula, from Cell. Cells ends as the whole connected group, without Cell.
void TCarrelonFormulas::CollectConnected(TCarrelonCell* Cell, std::vector<TCarrelonCell*>& Cells) {
    // What each formula cell reads, from who reads each formula cell: a range is matched
    // against the formula cells, never walked slot by slot.
    std::unordered_map<TCarrelonCell*, std::vector<TCarrelonCell*>> reads, readBy;
    std::vector<TFormulaCellId> readers;
    for (TCarrelonCell* y : FCells) {
        ReadersOfSlots(y, readers);
        for (TFormulaCellId id : readers) {
            TCarrelonCell* x = CellOf(id);
            reads[x].push_back(y);
            readBy[y].push_back(x);
        }
        readers.clear();
    }
    std::unordered_set<TCarrelonCell*> seen;
    std::vector<TCarrelonCell*> pending;
    const auto add = [&](TCarrelonCell* C) {
        if (seen.insert(C).second) pending.push_back(C);
    };
    for (TCarrelonCell* c : Cells)
        add(c);
    if (FCells.count(Cell) != 0) add(Cell);
    // The edited cell's readers are among Cells whether it holds a formula or not.
    Cells.clear();
    while (!pending.empty()) {
        TCarrelonCell* x = pending.back();
        pending.pop_back();
        // Cell is walked through, so its neighbours join, but it is left out of the result.
        if (x != Cell) Cells.push_back(x);
        for (const auto* edges : {&reads, &readBy}) {
            auto it = edges->find(x);
            if (it != edges->end())
                for (TCarrelonCell* y : it->second)
                    add(y);
        }
    }
}

// Empties FStale except for Except's mark, if it had one.
void TCarrelonFormulas::ForgetStale(TCarrelonCell* Except) {
    const bool keep = FStale.count(Except) != 0;
    FStale.clear();
    if (keep) FStale.insert(Except);
}

// Any edit to the store, a change in rows or absolute columns, or a header toggle changes the
// signature and ends Settled.
TCarrelonFormulas::TSignature TCarrelonFormulas::CurrentSignature() const {
    return {TCarrelonPrivate::Of(FGrid).FStore.Changes(), FGrid.GetRowCount(),
            FGrid.GetAbsoluteColCount(), FGrid.GetSpreadsheetHeaders() ? 1 : 0};
}

bool TCarrelonFormulas::Settled() const {
    return FSettled && CurrentSignature() == FSettledAt;
}

void TCarrelonFormulas::MarkSettled(bool Value) {
    FSettled = Value;
    if (Value) FSettledAt = CurrentSignature();
}

void TCarrelonFormulas::BeginSeeding(std::uint32_t Base) {
    FSeeding = true;
    FBase = Base;
}

// Puts back the state the caller saved before BeginSeeding, so seeding can nest.
void TCarrelonFormulas::EndSeeding(bool WasSeeding, std::uint32_t OldBase) {
    FSeeding = WasSeeding;
    FBase = OldBase;
}

// Row-major position plus FBase. Example: row 2, 5 columns, base 100, start column 3 gives 2*5 +
// 100 + 3 = 113.
std::uint32_t TCarrelonFormulas::SeedOf(const TCarrelonCell* Cell) const {
    // 32-bit wrap-around arithmetic.
    return static_cast<std::uint32_t>(Cell->Row) * static_cast<std::uint32_t>(FGrid.GetColCount()) +
           FBase + static_cast<std::uint32_t>(Cell->GetStartCol());
}

// The heading row and column take index 0 only when spreadsheet headers are on.
int TCarrelonFormulas::GetHeadingOffset() {
    return TCarrelonPrivate::Of(FGrid).FSpreadsheetHeaders ? 1 : 0;
}
int TCarrelonFormulas::GetAbsoluteColCount() {
    return static_cast<int>(TCarrelonPrivate::Of(FGrid).FAbsoluteCols.size());
}
int TCarrelonFormulas::GetRowCount() {
    return FGrid.GetRowCount();
}

// A formula cell reports its formula on every slot it covers, with IsHome left true. A plain
// merged cell reports its value only at its top-left slot; the other slots come back empty with
// IsHome false.
void TCarrelonFormulas::ReadSlot(int AbsCol, int Row, TFormulaSlot& Slot) {
    TCarrelonCell* cell = FGrid.GetAbsoluteCells(AbsCol, Row);
    Slot.Cell = cell;
    Slot.Formula.clear();
    Slot.IsHome = true;
    TFormulaCellValue& v = Slot.Value;
    v.Kind = TFormulaCellValue::cvEmpty;
    if (!cell) return;
    Slot.Formula = cell->ReadFFormula();
    if (!Slot.Formula.empty()) return;
    Slot.IsHome = cell->Row == Row && cell->Col->GetAbsoluteNumber() == AbsCol;
    if (!Slot.IsHome) return;
    const Variant value = cell->GetValue();
    switch (value.Type()) {
        case varEmpty:
            return;
        case varBoolean:
            v.Kind = TFormulaCellValue::cvBoolean;
            v.Number = value.AsBoolean() ? 1 : 0;
            return;
        case varString:
        case varOleStr:
        case varStrArg:
            v.Kind = TFormulaCellValue::cvText;
            v.Text = cell->GetText();
            return;
        case varDate:
            v.Kind = TFormulaCellValue::cvDate;
            v.Number = value.AsExtended();
            return;
        case varCurrency:
            v.Kind = TFormulaCellValue::cvCurrency;
            v.Number = value.AsExtended();
            return;
        default:
            // A value that cannot become a number is marked unconvertible instead of letting the
            // exception reach the engine.
            try {
                v.Number = value.AsExtended();
                v.Kind = TFormulaCellValue::cvNumber;
            } catch (const Exception&) {
                v.Kind = TFormulaCellValue::cvUnconvertible;
            }
    }
}

bool TCarrelonFormulas::GetCellError(TFormulaCellId Cell) {
    return CellOf(Cell)->ReadFError();
}

// FErrorChanges counts only real flips of the flag.
void TCarrelonFormulas::SetCellError(TFormulaCellId Cell, bool Error) {
    TCarrelonCell* cell = CellOf(Cell);
    if (cell->ReadFError() != Error) ++FErrorChanges;
    cell->WriteFError(Error);
}

// Per-cell seeds exist only between BeginSeeding and EndSeeding; otherwise false tells the engine
// to use its own seed.
bool TCarrelonFormulas::GetCellSeed(TFormulaCellId Cell, std::uint32_t& Seed) {
    if (!FSeeding) return false;
    Seed = SeedOf(CellOf(Cell));
    return true;
}

// The RTL's RandSeed is signed; both casts carry the same 32 bits across.
std::uint32_t TCarrelonFormulas::GetRandSeed() {
    return static_cast<std::uint32_t>(RandSeed);
}
void TCarrelonFormulas::SetRandSeed(std::uint32_t Seed) {
    RandSeed = static_cast<std::int32_t>(Seed);
}
Extended TCarrelonFormulas::GetNow() {
    return Now().Val;
}
Extended TCarrelonFormulas::GetToday() {
    return Date().Val;
}
Extended TCarrelonFormulas::GetRandom() {
    return Random();
}

}  // namespace carrelon
