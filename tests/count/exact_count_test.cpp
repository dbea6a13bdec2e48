// The exact count: on small tables worked out by hand (test_tables.h), on
// random tables against a plain enumeration of every combo, on the game's
// table against its figures (game_figures.h), and beyond
// 2^64 on dense tables, where only consistency can tell: the count from a
// move is the sum of the counts from each next move, an extra prime agrees,
// and the proven lower bound stays below. Then the units of work: they
// cover every point once, and their order does not matter.
#include "count/exact_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count/count_bounds.h"
#include "game/count_links.h"
#include "support/count_text.h"
#include "support/game_figures.h"
#include "support/test_tables.h"

namespace combo {
namespace {

static CountWorkspace gWorkspace;  // 96 KiB: off the stack

// Every unit of job evaluated in order and added up.
CountSums sumEveryUnit(const ExactCountJob& job) {
  CountSums sums = {};
  for (int64_t unit = 0; unit < job.unitCount; ++unit) {
    addCountUnit(job, unit, evaluateCountUnit(job, unit, &gWorkspace), &sums);
  }
  return sums;
}

// --- Tables worked out by hand --------------------------------------------

class HandWorkedTest : public testing::TestWithParam<StarterCase> {};

TEST_P(HandWorkedTest, GivesTheCountWorkedOutByHand) {
  const StarterCase& c = GetParam();
  EXPECT_EQ(decimal(countCombos(tableOf(*c.links), c.starter)),
            std::to_string(c.figures.combos));
}

INSTANTIATE_TEST_SUITE_P(CountCombos, HandWorkedTest,
                         testing::ValuesIn(kHandStarters),
                         testing::PrintToStringParamName());

// --- Against a plain enumeration ------------------------------------------

class RandomTableTest : public testing::TestWithParam<RandomTableCase> {};

TEST_P(RandomTableTest, AgreesWithAPlainEnumerationFromEveryStarter) {
  LinkTable table = randomTable(GetParam().seed, GetParam().links);
  ExactCountJob job;
  planStarterCounts(table, &job);
  CountSums sums = sumEveryUnit(job);
  for (int32_t starter = 1; starter <= 8; ++starter) {
    SCOPED_TRACE("starter " + std::to_string(starter));
    EXPECT_EQ(decimal(finishCount(job, sums, starter - 1)),
              std::to_string(walkedFigures(table, starter).combos));
  }
}

INSTANTIATE_TEST_SUITE_P(CountCombos, RandomTableTest,
                         testing::ValuesIn(std::vector<RandomTableCase>{
                             {1, 4},
                             {2, 8},
                             {3, 10},
                             {4, 12},
                             {5, 12},
                             {6, 14},
                             {7, 14},
                             {8, 16},
                             {9, 16},
                             {10, 17},
                             {11, 18},
                             {12, 18},
                             {13, 19},
                             {14, 20},
                             {15, 20}}),
                         testing::PrintToStringParamName());

// Dense corners: every link among a few moves, with the other moves
// linked in or not.
TEST(CountCombos, AgreesWithAPlainEnumerationOnDenseCorners) {
  std::vector<LinkTable> tables = {completeTable(3), completeTable(4)};
  tables.push_back(tableOf({{1, 1},
                            {1, 2},
                            {2, 1},
                            {2, 2},
                            {2, 3},
                            {3, 3},
                            {3, 1},
                            {1, 4},
                            {4, 4},
                            {4, 2},
                            {3, 5},
                            {5, 5}}));
  for (size_t i = 0; i < tables.size(); ++i) {
    for (int32_t starter = 1; starter <= 5; ++starter) {
      SCOPED_TRACE("table " + std::to_string(i) + ", starter " +
                   std::to_string(starter));
      EXPECT_EQ(decimal(countCombos(tables[i], starter)),
                std::to_string(walkedFigures(tables[i], starter).combos));
    }
  }
}

// --- The game's table ------------------------------------------------------

TEST(CountCombos, TheGamesTableFromEveryStarter) {
  ExactCountJob job;
  planStarterCounts(gameTable(), &job);
  CountSums sums = sumEveryUnit(job);
  for (int32_t starter = 1; starter <= 8; ++starter) {
    EXPECT_EQ(decimal(finishCount(job, sums, starter - 1)),
              std::to_string(gameStarter(starter).combos))
        << "starter " << starter;
  }
}

// Links leaving moves that the starter cannot reach change nothing.
TEST(CountCombos, IgnoresLinksOutOfReach) {
  LinkTable table = tableOf(kTwoGroups);
  LinkTable more = table;
  for (Link link : std::vector<Link>{{5, 6}, {6, 5}, {6, 6}, {5, 1}, {7, 3}}) {
    more.rows[link.first - 1].entries[link.second] = link.second;
  }
  for (int32_t starter : {3, 4, 2}) {
    EXPECT_EQ(decimal(countCombos(more, starter)),
              std::to_string(handFigures(kTwoGroups, starter)->combos))
        << "starter " << starter;
  }
}

// The combo begun 8, 7, 6 on the game's table, as README.md shows it: the
// counts for each next move 2, 6 and 7.
TEST(PlanFollowUpCounts, TheCombosAfter876) {
  LinkTable open = gameTable();
  open.rows[8 - 1].entries[7] = 0;
  open.rows[7 - 1].entries[6] = 0;
  ExactCountJob job;
  planFollowUpCounts(open, 6, &job);
  ASSERT_EQ(job.queryCount, 3);
  CountSums sums = sumEveryUnit(job);
  for (int32_t q = 0; q < 3; ++q) {
    const NextFigures& line = kGameAfterBegun[q];
    EXPECT_EQ(job.plans[q].starter, line.next);
    EXPECT_EQ(decimal(finishCount(job, sums, q)),
              std::to_string(line.figures.combos))
        << "next " << line.next;
  }
}

TEST(PlanFollowUpCounts, ACompleteComboHasNoQuery) {
  LinkTable open = tableOf({{1, 2}, {3, 1}});
  ExactCountJob job;
  planFollowUpCounts(open, 2, &job);
  EXPECT_EQ(job.queryCount, 0);
  EXPECT_EQ(job.unitCount, 0);
}

// --- Beyond 2^64 ------------------------------------------------------------

// The count from a starter is the sum, over its links, of the counts from
// the next move on the table without that link.
void expectSumOfNextMoves(const LinkTable& table, int32_t starter,
                          BigCount* count) {
  *count = countCombos(table, starter);
  BigCount sum = {};
  for (int32_t next = 1; next <= 8; ++next) {
    if (table.rows[starter - 1].entries[next] == 0) continue;
    LinkTable rest = table;
    rest.rows[starter - 1].entries[next] = 0;
    ASSERT_TRUE(addBigCount(&sum, countCombos(rest, next)));
  }
  EXPECT_EQ(decimal(sum), decimal(*count));
}

TEST(CountCombos, BeyondTwoTo64IsTheSumOfTheNextMoves) {
  const BigCount twoTo64 = {{0, 0, 1}};
  BigCount count;
  expectSumOfNextMoves(denseTable(), 1, &count);
  EXPECT_GT(compareBigCounts(count, twoTo64), 0) << decimal(count);
  static BoundsWorkspace workspace;
  ComboBounds bounds =
      estimateCombos(denseTable(), 1, 2000, kBoundSeed, &workspace);
  EXPECT_LE(compareBigCounts(bounds.lowerBound, count), 0);
}

// Each move linked to the next four round the ring: 5^7 points, more than
// one unit holds, for each prime. Its count from 1, cut into units, is the
// sum of those from each next move.
TEST(CountCombos, ACountOfSeveralUnitsIsTheSumOfTheNextMoves) {
  LinkTable table = {};
  for (int32_t k = 1; k <= 8; ++k) {
    for (int32_t step = 1; step <= 4; ++step) {
      int32_t j = (k - 1 + step) % 8 + 1;
      table.rows[k - 1].entries[j] = j;
    }
  }
  CountQuery query = {table, 1};
  ExactCountJob job;
  planExactCount(&query, 1, &job);
  EXPECT_GE(job.plans[0].unitsPerPrime, 2);
  BigCount count;
  expectSumOfNextMoves(table, 1, &count);
}

// One prime more than the bound needs gives the same count: a prime whose
// sums were wrong would change it.
TEST(CountCombos, AnExtraPrimeAgrees) {
  for (LinkTable table : {denseTable(), gameTable()}) {
    CountQuery query = {table, 1};
    ExactCountJob job;
    planExactCount(&query, 1, &job);
    CountPlan& plan = job.plans[0];
    ASSERT_LT(plan.primes, kCountPrimeCount);
    BigCount planned = finishCount(job, sumEveryUnit(job), 0);
    ++plan.primes;
    job.unitCount += plan.unitsPerPrime;
    EXPECT_EQ(decimal(finishCount(job, sumEveryUnit(job), 0)),
              decimal(planned));
  }
}

// --- Planning and units -----------------------------------------------------

TEST(PlanExactCount, UsesThePrimesTheBoundNeeds) {
  ExactCountJob job;
  planStarterCounts(gameTable(), &job);
  // Below 1.05e15 < 2^62: two primes.
  EXPECT_EQ(job.plans[0].primes, 2);
  planStarterCounts(completeTable(8), &job);
  EXPECT_EQ(job.plans[0].primes, 5);        // below 2^134
  EXPECT_EQ(job.plans[0].points, 2097152);  // 8^7
  planStarterCounts(tableOf(kNoLinks), &job);
  EXPECT_EQ(job.plans[0].primes, 1);
  EXPECT_EQ(job.plans[0].points, 1);
  EXPECT_EQ(job.unitCount, 8);
}

// Every point of every count and prime once, in order, in units of at most
// kCountUnitPoints points.
TEST(DescribeCountUnit, CoversEveryPointOnce) {
  for (LinkTable table : {gameTable(), completeTable(8), randomTable(3, 40)}) {
    ExactCountJob job;
    planStarterCounts(table, &job);
    int64_t next[kMaxCountQueries][kCountPrimeCount] = {};
    int64_t points = 0;
    for (int64_t unit = 0; unit < job.unitCount; ++unit) {
      CountUnit u = describeCountUnit(job, unit);
      ASSERT_GE(u.query, 0);
      ASSERT_LT(u.query, job.queryCount);
      ASSERT_LT(u.prime, job.plans[u.query].primes);
      EXPECT_EQ(u.firstPoint, next[u.query][u.prime]) << "unit " << unit;
      EXPECT_GT(u.pointCount, 0);
      EXPECT_LE(u.pointCount, kCountUnitPoints);
      next[u.query][u.prime] = u.firstPoint + u.pointCount;
      points += u.pointCount;
    }
    for (int32_t q = 0; q < job.queryCount; ++q) {
      for (int32_t i = 0; i < job.plans[q].primes; ++i) {
        EXPECT_EQ(next[q][i], job.plans[q].points);
      }
    }
    EXPECT_EQ(points, job.pointCount);
  }
}

// Units summed backwards, in separate sums merged later, give the same.
TEST(EvaluateCountUnit, OrderAndGroupingDoNotMatter) {
  CountQuery queries[] = {{denseTable(), 2}, {gameTable(), 4}};
  ExactCountJob job;
  planExactCount(queries, 2, &job);
  CountSums even = {}, odd = {}, total = {};
  for (int64_t unit = job.unitCount - 1; unit >= 0; --unit) {
    addCountUnit(job, unit, evaluateCountUnit(job, unit, &gWorkspace),
                 unit % 2 == 0 ? &even : &odd);
  }
  mergeCountSums(job, even, &total);
  mergeCountSums(job, odd, &total);
  EXPECT_EQ(decimal(finishCount(job, total, 0)),
            decimal(countCombos(denseTable(), 2)));
  EXPECT_EQ(decimal(finishCount(job, total, 1)),
            std::to_string(gameStarter(4).combos));
}

}  // namespace
}  // namespace combo
