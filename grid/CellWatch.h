// TCellWatch: keeps track of a cell while application handlers run, which may free it.
#pragma once

#include <cstddef>
#include <vector>

namespace carrelon {

class TCarrelonCell;

// Watches a cell while application handlers run: Alive() turns false when the cell is freed.
class TCellWatch {
public:
    TCellWatch(std::vector<TCarrelonCell*>& List, TCarrelonCell* Cell)
        : FList(List), FIndex(List.size()) {
        List.push_back(Cell);
    }
    ~TCellWatch() { FList.resize(FIndex); }
    TCellWatch(const TCellWatch&) = delete;
    TCellWatch& operator=(const TCellWatch&) = delete;
    bool Alive() const { return FList[FIndex] != nullptr; }

private:
    std::vector<TCarrelonCell*>& FList;
    std::size_t FIndex;
};

}  // namespace carrelon
