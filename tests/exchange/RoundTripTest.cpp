// Random grids, the same for every run, through every format that carries them: what was
// saved, copied or written comes back with every property the format carries.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/GridFixture.h"
#include "tests/support/GridRoundTrip.h"
#include "tests/support/IniTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace carrelon;
using namespace carrelon::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, whether GCC's macro or Clang's __has_feature reports it, the loop runs
// 40 seeds instead of 100.
constexpr int kGrids = 40;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kGrids = 40;
#else
constexpr int kGrids = 100;
#endif
#else
constexpr int kGrids = 100;
#endif

class RoundTripTest : public GridFixture {
protected:
    // Each grid is parented to the fixture's form and given a 300 by 200 size. The caller owns it
    // and hands it to Drop once the seed is done.
    TCarrelon* Fresh() {
        auto* G = new TCarrelon(Form.get());
        G->SetParent(Form.get());
        G->SetBounds(0, 0, 300, 200);
        return G;
    }
    // Grids made for one seed go with it.
    void Drop(TCarrelon* G) { delete G; }
};

TEST_F(RoundTripTest, EveryFormatGivesBackWhatItCarries) {
    TTempFolder folder;
    for (int seed = 1; seed <= kGrids; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed gets its own TSeededChoices, so a failure reported under "seed N" replays the
        // same grid and the same picks.
        TSeededChoices choose(static_cast<std::uint64_t>(seed));
        TCarrelon* source = Fresh();
        FillRandomGrid(source, choose);
        std::string why;
        ASSERT_TRUE(TCarrelonTestAccess::CheckModelInvariants(source, &why)) << why;

        TCarrelon* pasted = Fresh();
        // This check draws from the same choose as the hidden-column pick below, so moving it
        // changes which column a given seed hides.
        EXPECT_EQ(ClipboardCellsDifference(source, pasted, choose), "");
        TCarrelon* typed = Fresh();
        EXPECT_EQ(ClipboardTextDifference(source, typed), "");
        std::vector<TCarrelon*> made;
        // The factory records every grid it makes in made, so the loop can delete them with the
        // others.
        EXPECT_EQ(TextFormatsDifference(
                      source, [&] { return made.emplace_back(Fresh()); }, folder.Path),
                  "");

        // The INI text also carries hidden columns.
        if (choose.Pick(3) == 0 && source->GetColCount() > 2)
            source->GetCols(1 + choose.Pick(source->GetColCount() - 1))->SetVisible(false);
        // The column is hidden only after the clipboard and text checks, so only the INI checks
        // see it.
        const std::string text = SavedText(source);
        EXPECT_EQ(IniFormDifference(source, text), "");
        TCarrelon* loaded = Fresh();
        ASSERT_TRUE(LoadText(loaded, text));
        EXPECT_EQ(IniDifference(source, loaded), "");
        // Saving the loaded grid must give back the same text, byte for byte.
        EXPECT_EQ(SavedText(loaded), text);
        for (TCarrelon* G : {source, pasted, typed, loaded})
            Drop(G);
        for (TCarrelon* G : made)
            Drop(G);
        // The loop stops at the first failing seed, after that seed's grids are deleted, so the
        // trace names that one seed.
        if (HasFailure()) break;
    }
}

}  // namespace
