// The link tables that the tests share, each written once here: the game's
// table (and its text, as the link chart reads), tables built from a list of
// links or by a rule, tables picked by fixed pseudo-random sequences, and
// small tables whose every complete combo is listed here by hand.
//
// For the small tables the figures of their combos are worked out here from
// those lists, once for every test: how many complete combos, the fewest and
// the most moves in one, and the first of the longest (the first in
// ascending order of move numbers, compared move by move), from a starter
// (kHandStarters) and after a combo begun (kHandFollowUps). The tests of the
// exact count, the longest and shortest combos, the search of the atlas and
// the table atlas each check what they work out against these.
//
// Test code: the programs never include it. The game's own figures are in
// game_figures.h.

#ifndef COMBO_SUPPORT_TEST_TABLES_H_
#define COMBO_SUPPORT_TEST_TABLES_H_

#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "game/link_table.h"
#include "support/combo_figures.h"
#include "support/reference_walk.h"

namespace combo {

using Link = std::pair<int32_t, int32_t>;  // {from, to}

// --- Tables built from links or by a rule ----------------------------------

// The table with exactly these links open.
inline LinkTable tableOf(const std::vector<Link>& links) {
  LinkTable table = {};
  for (const Link& link : links) {
    table.rows[link.first - 1].entries[link.second] = link.second;
  }
  return table;
}

inline LinkTable gameTable() {
  LinkTable table;
  resetLinks(&table);
  return table;
}

// The game's table as combo-atlas --print-table writes it and a person
// reads it off doc/dialogue.md's link chart, row by row.
inline constexpr char kGameTableText[] =
    "1: 2 3 4 6 7\n"
    "2: 1 2 3 5 6\n"
    "3: 1 2 5\n"
    "4: 2 3 5 6 7 8\n"
    "5: 2 3 4 6 7 8\n"
    "6: 2 6 7\n"
    "7: 6\n"
    "8: 6 7\n";

// Whether row k of kGameTableText lists the kind j: the chart as typed by
// hand, for tests that compare the game's table with it, never with
// itself. REQUIRES: 1 <= k <= 8.
inline bool chartLinks(int32_t k, int32_t j) {
  const char* row = kGameTableText;
  for (int32_t r = 1; r < k; ++r) row = std::strchr(row, '\n') + 1;
  for (const char* c = row + 2; *c != '\n'; ++c) {
    if (*c == '0' + j) return true;
  }
  return false;
}

// Every link among the moves 1 to kinds, self-links included.
inline std::vector<Link> everyLinkAmong(int32_t kinds) {
  std::vector<Link> links;
  for (int32_t k = 1; k <= kinds; ++k) {
    for (int32_t j = 1; j <= kinds; ++j) links.push_back({k, j});
  }
  return links;
}

inline LinkTable completeTable(int32_t kinds) {
  return tableOf(everyLinkAmong(kinds));
}

// The game's table without the links that fail keep(from, to).
template <typename Keep>
LinkTable gameTableWhere(Keep keep) {
  LinkTable table = gameTable();
  for (int32_t k = 1; k <= 8; ++k) {
    for (int32_t j = 1; j <= 8; ++j) {
      if (!keep(k, j)) table.rows[k - 1].entries[j] = 0;
    }
  }
  return table;
}

// Only the air moves, 1 to 4, and the game's links among them.
inline LinkTable airGroupOnly() {
  return gameTableWhere([](int32_t k, int32_t j) { return k <= 4 && j <= 4; });
}

// Every link among 1 to 6, and 1->7, 7->2, 7->7, 3->7, 7->4, 7->8: just
// over 2^64 combos from 1, and cheap to count.
inline LinkTable denseTable() {
  std::vector<Link> links = everyLinkAmong(6);
  links.insert(links.end(), {{1, 7}, {7, 2}, {7, 7}, {3, 7}, {7, 4}, {7, 8}});
  return tableOf(links);
}

// 32 links: row k links to every j >= k, up to row 6, which keeps only 6
// and 7. The last link, 6->7, is the 32nd in row order.
inline LinkTable thirtyTwoLinks() {
  std::vector<Link> links;
  for (int32_t k = 1; k <= 6; ++k) {
    for (int32_t j = k; j <= (k == 6 ? 7 : 8); ++j) links.push_back({k, j});
  }
  return tableOf(links);
}

// --- Tables picked at random -----------------------------------------------

// `count` distinct links picked by a fixed pseudo-random sequence.
// REQUIRES: 0 <= count <= 64.
inline LinkTable randomTable(uint32_t seed, int32_t count) {
  LinkTable table = {};
  for (int32_t placed = 0; placed < count;) {
    seed = seed * 1664525u + 1013904223u;
    int32_t from = static_cast<int32_t>(seed >> 29) + 1;
    int32_t to = static_cast<int32_t>((seed >> 26) & 7u) + 1;
    if (table.rows[from - 1].entries[to] != 0) continue;
    table.rows[from - 1].entries[to] = to;
    ++placed;
  }
  return table;
}

// A case of a test over random tables: the table of `links` links that
// randomTable picks from seed. It names its test "Links{links}Seed{seed}".
struct RandomTableCase {
  uint32_t seed;
  int32_t links;
};

inline void PrintTo(const RandomTableCase& c, std::ostream* os) {
  *os << "Links" << c.links << "Seed" << c.seed;
}

// A table of up to maxLinks links picked by another fixed pseudo-random
// sequence (a linear congruential generator), self-links included: how
// many, as well as which, varies with the seed.
inline LinkTable randomTableUpTo(uint32_t seed, int32_t maxLinks) {
  uint32_t state = seed;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  int32_t count = static_cast<int32_t>(next() % (maxLinks + 1));
  LinkTable table = {};
  for (int32_t i = 0; i < count; ++i) {
    int32_t k = static_cast<int32_t>(next() % 8) + 1;
    int32_t j = static_cast<int32_t>(next() % 8) + 1;
    table.rows[k - 1].entries[j] = j;
  }
  return table;
}

// Some of the game's links, picked by a fixed pseudo-random sequence:
// keepPer16 in 16 of them on average.
inline LinkTable gameTableSample(uint32_t seed, uint32_t keepPer16) {
  return gameTableWhere([&seed, keepPer16](int32_t, int32_t) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 28) < keepPer16;
  });
}

// --- Small tables, every combo listed by hand -------------------------------

// No link at all: every starter alone is a combo of one move.
inline const std::vector<Link> kNoLinks = {};
// One self-link: 3,3 from 3; every other starter stands alone.
inline const std::vector<Link> kSelfLink = {{3, 3}};
// A ring through all eight moves: one combo, round once, from each.
//   from 1: 1,2,3,4,5,6,7,8,1   from 5: 5,6,7,8,1,2,3,4,5
inline const std::vector<Link> kRingOfEight = {{1, 2}, {2, 3}, {3, 4}, {4, 5},
                                               {5, 6}, {6, 7}, {7, 8}, {8, 1}};
// A ring of three, one way round: 1,2,3,1 from 1.
inline const std::vector<Link> kRingOfThree = {{1, 2}, {2, 3}, {3, 1}};
// The ring of tests/programs/transcripts/tables/ring.table: the three air
// moves, and the air float once more to itself.
//   from 1: 1,1,2,3,1  1,2,3,1,1
//   from 2: 2,3,1,1,2  2,3,1,2
//   from 3: 3,1,1,2,3  3,1,2,3
inline const std::vector<Link> kAirRing = {{1, 1}, {1, 2}, {2, 3}, {3, 1}};
// A spin loop: 1->2, 2->1, 2->2, 2->3.
//   from 1: 1,2,1  1,2,2,1  1,2,2,3  1,2,3
//   from 2: 2,1,2,2,3  2,1,2,3  2,2,1,2,3  2,2,3  2,3
// Two longest combos from 2 tie; 2,1,... comes before 2,2,... .
inline const std::vector<Link> kSpinLoop = {{1, 2}, {2, 1}, {2, 2}, {2, 3}};
// A detour: 1->2, 1->3, 3->4, 4->1. The smallest follow-up of 1, 2, ends
// the combo at once; the longest combo has to go round by 3 first.
//   from 1: 1,2  1,3,4,1,2
//   from 3: 3,4,1,2  3,4,1,3
//   from 4: 4,1,2  4,1,3,4
inline const std::vector<Link> kDetour = {{1, 2}, {1, 3}, {3, 4}, {4, 1}};
// Two groups joined one way: 1<->2 and 3<->4, and 2->3.
//   from 1: 1,2,1  1,2,3,4,3     from 2: 2,1,2,3,4,3  2,3,4,3
//   from 3: 3,4,3                from 4: 4,3,4
inline const std::vector<Link> kTwoGroups = {
    {1, 2}, {2, 1}, {3, 4}, {4, 3}, {2, 3}};
// A table made to have ties: from 2, three ways (3, 4, 5), of which 3 ends
// at once and 4 and 5 both lead to 6, and from 6 two ways to end (7, 8).
// So the longest combos through 2 tie twice over.
//   from 1: 1,2,3  1,2,4,6,7  1,2,4,6,8  1,2,5,6,7  1,2,5,6,8
inline const std::vector<Link> kTies = {{1, 2}, {2, 3}, {2, 4}, {2, 5},
                                        {4, 6}, {5, 6}, {6, 7}, {6, 8}};
// The one link among 1 alone, its self-link: 1,1 from 1.
inline const std::vector<Link> kCompleteOnOne = everyLinkAmong(1);
// Every link among 1 and 2, self-links included.
//   from 1: 1,1,2,1  1,1,2,2,1  1,2,1,1  1,2,2,1,1
//   from 2: 2,1,1,2,2  2,1,2,2  2,2,1,1,2  2,2,1,2
inline const std::vector<Link> kCompleteOnTwo = everyLinkAmong(2);
// Every link among 1 to 3: 186 combos from each move, counted by a plain
// enumeration outside the program. Every move enters as often as it leaves,
// so a combo can use all 9 links, ending where it began: from 1,
// 1,1,2,1,3 must then go on by 3->2, not 3->1, which ends it. The shortest
// must end at its starter, having entered it 3 times: 1,1,2,1,3,1.
inline const std::vector<Link> kCompleteOnThree = everyLinkAmong(3);
// A hub: 2 to every other move and back. From 2, every order of the seven
// spokes, each combo 2,s,2,s',...,2 of 15 moves: 7! = 5040. From another
// move, say 1: 1,2, then spokes 3 to 8, some of them in some order, and 2,1
// last: sum over k of 6!/(6-k)! = 1957, of 3 (1,2,1) to 15 moves.
// (Move 2 has links from all seven others: its weight has eight roots.)
inline const std::vector<Link> kHub = {{2, 1}, {2, 3}, {2, 4}, {2, 5}, {2, 6},
                                       {2, 7}, {2, 8}, {1, 2}, {3, 2}, {4, 2},
                                       {5, 2}, {6, 2}, {7, 2}, {8, 2}};
// Every link among 1 to 6 (links 0 to 35 in row order), then a loop of 7
// and 8 whose links are 36 to 38: only a set of links wider than 32 bits
// keeps them apart.
//   from 7: 7,8,7  7,8,8,7        from 8: 8,7,8,8  8,8,7,8
inline const std::vector<Link> kHighLinks = [] {
  std::vector<Link> links = everyLinkAmong(6);
  links.insert(links.end(), {{7, 8}, {8, 7}, {8, 8}});
  return links;
}();

// A starter alone, with no link to follow it: a combo of one move.
inline ComboFigures aloneFigures(int32_t starter) {
  return {1, 1, 1, {starter}};
}

// The figures of every complete combo from one starter of a table, worked
// out from the combos listed above.
struct StarterCase {
  const char* name;  // the test case's
  const std::vector<Link>* links;
  int32_t starter;
  ComboFigures figures;
};

inline void PrintTo(const StarterCase& c, std::ostream* os) { *os << c.name; }

// For kNoLinks, kSelfLink, kAirRing, kSpinLoop, kDetour, kTwoGroups, kTies
// and kCompleteOnTwo every starter with a link is here: a starter not listed
// for them stands alone.
inline const StarterCase kHandStarters[] = {
    {"EmptyTable", &kNoLinks, 5, {1, 1, 1, {5}}},
    {"SelfLinkFromItsMove", &kSelfLink, 3, {1, 2, 2, {3, 3}}},
    {"SelfLinkFromAMoveBelow", &kSelfLink, 1, {1, 1, 1, {1}}},
    {"SelfLinkFromAMoveAbove", &kSelfLink, 4, {1, 1, 1, {4}}},
    {"RingOfEightFrom1",
     &kRingOfEight,
     1,
     {1, 9, 9, {1, 2, 3, 4, 5, 6, 7, 8, 1}}},
    {"RingOfEightFrom5",
     &kRingOfEight,
     5,
     {1, 9, 9, {5, 6, 7, 8, 1, 2, 3, 4, 5}}},
    {"RingOfEightFrom8",
     &kRingOfEight,
     8,
     {1, 9, 9, {8, 1, 2, 3, 4, 5, 6, 7, 8}}},
    {"AirRingFrom1", &kAirRing, 1, {2, 5, 5, {1, 1, 2, 3, 1}}},
    {"AirRingFrom2", &kAirRing, 2, {2, 4, 5, {2, 3, 1, 1, 2}}},
    {"AirRingFrom3", &kAirRing, 3, {2, 4, 5, {3, 1, 1, 2, 3}}},
    {"SpinLoopFrom1", &kSpinLoop, 1, {4, 3, 4, {1, 2, 2, 1}}},
    {"SpinLoopFrom2TieInOrder", &kSpinLoop, 2, {5, 2, 5, {2, 1, 2, 2, 3}}},
    {"SpinLoopFrom3NoLinkIsOneCombo", &kSpinLoop, 3, {1, 1, 1, {3}}},
    {"SpinLoopFrom8NoLinkIsOneCombo", &kSpinLoop, 8, {1, 1, 1, {8}}},
    {"DetourFrom1NotGreedy", &kDetour, 1, {2, 2, 5, {1, 3, 4, 1, 2}}},
    {"DetourFrom3TieAtTheLastMove", &kDetour, 3, {2, 4, 4, {3, 4, 1, 2}}},
    {"DetourFrom4", &kDetour, 4, {2, 3, 4, {4, 1, 3, 4}}},
    {"TwoGroupsFrom1CrossesOver", &kTwoGroups, 1, {2, 3, 5, {1, 2, 3, 4, 3}}},
    {"TwoGroupsFrom2GoesRoundFirst",
     &kTwoGroups,
     2,
     {2, 4, 6, {2, 1, 2, 3, 4, 3}}},
    {"TwoGroupsFrom3", &kTwoGroups, 3, {1, 3, 3, {3, 4, 3}}},
    {"TwoGroupsFrom4CannotGoBack", &kTwoGroups, 4, {1, 3, 3, {4, 3, 4}}},
    {"TiesFrom1", &kTies, 1, {5, 3, 5, {1, 2, 4, 6, 7}}},
    {"TiesFrom2", &kTies, 2, {5, 2, 4, {2, 4, 6, 7}}},
    {"TiesFrom4", &kTies, 4, {2, 3, 3, {4, 6, 7}}},
    {"TiesFrom5", &kTies, 5, {2, 3, 3, {5, 6, 7}}},
    {"TiesFrom6", &kTies, 6, {2, 2, 2, {6, 7}}},
    {"CompleteOnOneKind", &kCompleteOnOne, 1, {1, 2, 2, {1, 1}}},
    // 1,1,2,1 and 1,2,1,1 end at once; 1,1,2,2,1 comes before 1,2,2,1,1.
    {"CompleteOnTwoKindsFrom1", &kCompleteOnTwo, 1, {4, 4, 5, {1, 1, 2, 2, 1}}},
    {"CompleteOnTwoKindsFrom2", &kCompleteOnTwo, 2, {4, 4, 5, {2, 1, 1, 2, 2}}},
    {"CompleteOnThreeKindsFrom1",
     &kCompleteOnThree,
     1,
     {186, 6, 10, {1, 1, 2, 1, 3, 2, 2, 3, 3, 1}}},
    {"CompleteOnThreeKindsFrom2",
     &kCompleteOnThree,
     2,
     {186, 6, 10, {2, 1, 1, 2, 2, 3, 1, 3, 3, 2}}},
    {"HubFromItsCentre",
     &kHub,
     2,
     {5040, 15, 15, {2, 1, 2, 3, 2, 4, 2, 5, 2, 6, 2, 7, 2, 8, 2}}},
    {"HubFromASpoke",
     &kHub,
     1,
     {1957, 3, 15, {1, 2, 3, 2, 4, 2, 5, 2, 6, 2, 7, 2, 8, 2, 1}}},
    {"HubFromAnotherSpoke",
     &kHub,
     8,
     {1957, 3, 15, {8, 2, 1, 2, 3, 2, 4, 2, 5, 2, 6, 2, 7, 2, 8}}},
    {"LinksPastBit32From7", &kHighLinks, 7, {2, 3, 4, {7, 8, 8, 7}}},
    {"LinksPastBit32From8", &kHighLinks, 8, {2, 4, 4, {8, 7, 8, 8}}},
};

// The figures of starter on links as kHandStarters lists them, or nullptr
// if it does not.
inline const ComboFigures* handFigures(const std::vector<Link>& links,
                                       int32_t starter) {
  for (const StarterCase& c : kHandStarters) {
    if (c.links == &links && c.starter == starter) return &c.figures;
  }
  return nullptr;
}

// The lines after a combo begun, one for each next move in ascending
// order; none after a complete combo.
struct FollowUpCase {
  const char* name;  // the test case's
  const std::vector<Link>* links;
  std::vector<int32_t> moves;
  std::vector<NextFigures> lines;
};

inline void PrintTo(const FollowUpCase& c, std::ostream* os) { *os << c.name; }

inline const FollowUpCase kHandFollowUps[] = {
    {"NoLinksStarterAlone", &kNoLinks, {5}, {}},
    {"SelfLinkAfterItsMove", &kSelfLink, {3}, {{3, {1, 2, 2, {3, 3}}}}},
    {"SelfLinkUsed", &kSelfLink, {3, 3}, {}},
    {"AirRingAfter1",
     &kAirRing,
     {1},
     {{1, {1, 5, 5, {1, 1, 2, 3, 1}}}, {2, {1, 5, 5, {1, 2, 3, 1, 1}}}}},
    {"AirRingAfter231",
     &kAirRing,
     {2, 3, 1},
     {{1, {1, 5, 5, {2, 3, 1, 1, 2}}}, {2, {1, 4, 4, {2, 3, 1, 2}}}}},
    {"TwoGroupsAfter12",
     &kTwoGroups,
     {1, 2},
     {{1, {1, 3, 3, {1, 2, 1}}}, {3, {1, 5, 5, {1, 2, 3, 4, 3}}}}},
    {"CompleteOnTwoKindsAfter1",
     &kCompleteOnTwo,
     {1},
     {{1, {2, 4, 5, {1, 1, 2, 2, 1}}}, {2, {2, 4, 5, {1, 2, 2, 1, 1}}}}},
    {"CompleteOnTwoKindsAfter21",
     &kCompleteOnTwo,
     {2, 1},
     {{1, {1, 5, 5, {2, 1, 1, 2, 2}}}, {2, {1, 4, 4, {2, 1, 2, 2}}}}},
    {"TiesAfterStarter", &kTies, {1}, {{2, {5, 3, 5, {1, 2, 4, 6, 7}}}}},
    {"TiesTwiceOverEachRow",
     &kTies,
     {1, 2},
     {{3, {1, 3, 3, {1, 2, 3}}},
      {4, {2, 5, 5, {1, 2, 4, 6, 7}}},
      {5, {2, 5, 5, {1, 2, 5, 6, 7}}}}},
    {"TiesAtTheLastMove",
     &kTies,
     {1, 2, 5, 6},
     {{7, {1, 5, 5, {1, 2, 5, 6, 7}}}, {8, {1, 5, 5, {1, 2, 5, 6, 8}}}}},
    {"TiesFromAnotherStarter",
     &kTies,
     {2},
     {{3, {1, 2, 2, {2, 3}}},
      {4, {2, 4, 4, {2, 4, 6, 7}}},
      {5, {2, 4, 4, {2, 5, 6, 7}}}}},
    {"TiesCompleteCombo", &kTies, {1, 2, 4, 6, 8}, {}},
    // From 2,1 only 1->2 is open, then 2->2 and 2->3; from 2,2 the way back
    // to 2 goes by 1.
    {"SpinLoopFrom2",
     &kSpinLoop,
     {2},
     {{1, {2, 4, 5, {2, 1, 2, 2, 3}}},
      {2, {2, 3, 5, {2, 2, 1, 2, 3}}},
      {3, {1, 2, 2, {2, 3}}}}},
    // 1->2 is used, so 1,2,1 ends; 1,2,2,1 and 1,2,2,3 tie.
    {"SpinLoopAfterTheReverseLink",
     &kSpinLoop,
     {1, 2},
     {{1, {1, 3, 3, {1, 2, 1}}},
      {2, {2, 4, 4, {1, 2, 2, 1}}},
      {3, {1, 3, 3, {1, 2, 3}}}}},
    {"DetourSmallestEndsAtOnce",
     &kDetour,
     {1},
     {{2, {1, 2, 2, {1, 2}}}, {3, {1, 5, 5, {1, 3, 4, 1, 2}}}}},
    {"DetourBackAtTheStarter",
     &kDetour,
     {1, 3, 4, 1},
     {{2, {1, 5, 5, {1, 3, 4, 1, 2}}}}},
};

// --- The plain walk's figures ------------------------------------------------

inline ComboFigures figuresOf(const WalkFigures& walked) {
  return {
      walked.combos, walked.shortest, walked.longest,
      std::vector<int32_t>(walked.example, walked.example + walked.longest)};
}

// The figures of every complete combo from starter on table, by the plain
// walk of every combo one by one (reference_walk.h).
// REQUIRES: 1 <= starter <= 8; not called from two threads at once.
inline ComboFigures walkedFigures(const LinkTable& table, int32_t starter) {
  static ReferenceWalk walk;  // about 20 KiB: off the stack
  startReferenceWalk(&walk, table);
  return figuresOf(walkFromStarter(&walk, starter));
}

}  // namespace combo

#endif  // COMBO_SUPPORT_TEST_TABLES_H_
