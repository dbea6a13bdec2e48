// The figures of the game's table, in one place for every C++ test and
// benchmark: for each starter the complete combos that begin with it (how
// many, the fewest and the most moves in one, the first of the longest),
// and the lines after the combo begun 8, 7, 6.
//
// Where they come from: the plain walk of every combo one by one
// (reference_walk.h, which bench/atlas/plain_dfs.cpp runs as a program of
// its own), which shares no code with the engines of combo-atlas. The
// lengths agree with what play shows. The shortest combos end where a move
// has nothing left: 7 once 7->6 is used, so the shortest are 7,6,7 and
// x,7,6,7 for x = 1, 4, 5, 8; 2 and 3 need a step to 1 first (2,1,7,6,7),
// and 6 must leave the loop 6,7,6 and come back to 7 by another way
// (6,7,6,2,1,7). The longest use 21 of the 31 links.
//
// The same figures are printed in README.md and doc/combo-atlas.1, and
// written in tests/programs/atlas/atlas.out for the process tests.

#ifndef COMBO_SUPPORT_GAME_FIGURES_H_
#define COMBO_SUPPORT_GAME_FIGURES_H_

#include <cstdint>
#include <iterator>
#include <vector>

#include "game/link_table.h"
#include "support/combo_figures.h"

namespace combo {

// The figures from starter k are kGameStarters[k - 1].
inline const ComboFigures kGameStarters[] = {
    {8199578, 4, 22, {1, 2, 1, 3, 1, 4, 2, 2, 3, 2, 5,
                      3, 5, 4, 5, 8, 6, 2, 6, 6, 7, 6}},
    {3403277, 5, 21, {2, 1, 2, 2, 3, 1, 4, 3, 2, 5, 3,
                      5, 4, 5, 8, 6, 2, 6, 6, 7, 6}},
    {3896474, 5, 21, {3, 1, 2, 1, 4, 2, 2, 3, 2, 5, 3,
                      5, 4, 5, 8, 6, 2, 6, 6, 7, 6}},
    {10135517, 4, 22, {4, 2, 1, 2, 2, 3, 1, 4, 3, 2, 5,
                       3, 5, 4, 5, 8, 6, 2, 6, 6, 7, 6}},
    {7527980, 4, 22, {5, 2, 1, 2, 2, 3, 1, 4, 3, 2, 5,
                      3, 5, 4, 5, 8, 6, 2, 6, 6, 7, 6}},
    {496338, 6, 20, {6, 2, 1, 2, 2, 3, 1, 4, 3, 2,
                     5, 3, 5, 4, 5, 2, 6, 6, 7, 6}},
    {217504, 3, 20, {7, 6, 2, 1, 2, 2, 3, 1, 4, 3,
                     2, 5, 3, 5, 4, 5, 2, 6, 6, 7}},
    {616962, 4, 21, {8, 6, 2, 1, 2, 2, 3, 1, 4, 3, 2,
                     5, 3, 5, 4, 5, 2, 6, 6, 7, 6}},
};
static_assert(std::size(kGameStarters) == kMoveKinds, "one for each starter");

// The figures from starter. REQUIRES: 1 <= starter <= 8.
inline const ComboFigures& gameStarter(int32_t starter) {
  return kGameStarters[starter - 1];
}

// After the combo begun 8, 7, 6 (README.md's example), one line for each
// next move: 2, 6 and 7. Their combos add up to those that begin 8, 7, 6:
// 193284.
inline const std::vector<int32_t> kGameBegun = {8, 7, 6};
inline const NextFigures kGameAfterBegun[] = {
    {2, {121889, 6, 21, {8, 7, 6, 2, 1, 2, 2, 3, 1, 4, 3,
                         2, 5, 3, 5, 4, 5, 2, 6, 6, 7}}},
    {6, {71394, 5, 21, {8, 7, 6, 6, 2, 1, 2, 2, 3, 1, 4,
                        3, 2, 5, 3, 5, 4, 5, 2, 6, 7}}},
    {7, {1, 4, 4, {8, 7, 6, 7}}},
};

}  // namespace combo

#endif  // COMBO_SUPPORT_GAME_FIGURES_H_
