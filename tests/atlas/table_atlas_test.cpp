// The figures of the atlas for any table (table_atlas.h): small tables whose
// every combo is listed by hand (test_tables.h), each worked out both by the
// memo of
// states and by the other engines (the lengths by branch and bound, the
// exact count); both against the plain walk of every combo on random
// tables; counts past the memo's limit; the lower bound against the exact
// count; the memo's budget, and the game's table kept on the memo.
#include "atlas/table_atlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/count_text.h"
#include "support/test_tables.h"

namespace combo {
namespace {

// Off the stack: about 2 MiB and 100 KiB.
AtlasSearch gSearch;
ExactCountJob gJob;
CountWorkspace gWorkspace;
BoundsWorkspace gBounds;
TableAtlas gAtlas;

// The figures of a row, which must be exact: a length that is a range, or
// a count past 2^64, fails the test.
NextFigures figuresOf(const TableRow& row) {
  EXPECT_EQ(row.shortest.low, row.shortest.high) << "row " << row.first;
  EXPECT_EQ(row.longest.low, row.longest.high) << "row " << row.first;
  uint64_t combos = 0;
  EXPECT_TRUE(bigCountToUint64(row.combos, &combos)) << "row " << row.first;
  return {row.first,
          {combos, row.shortest.low, row.longest.low,
           std::vector<int32_t>(row.example, row.example + row.longest.low)}};
}

std::vector<NextFigures> rowsOf(const TableAtlas& atlas) {
  std::vector<NextFigures> rows;
  for (int32_t r = 0; r < atlas.rowCount; ++r) {
    rows.push_back(figuresOf(atlas.rows[r]));
  }
  return rows;
}

// How the figures are worked out.
enum class Method {
  kMemo,   // the memo of states, with every step it needs
  kOther,  // branch and bound for the lengths, the exact count
};

// Works out every figure of the question (table, moves) by method.
void figure(const LinkTable& table, const std::vector<int32_t>& moves,
            Method method) {
  ASSERT_TRUE(startTableAtlas(&gAtlas, table, moves.data(),
                              static_cast<int32_t>(moves.size())));
  planTableCounts(gAtlas, &gJob);
  if (method == Method::kMemo) {
    ASSERT_TRUE(atlasFromMemo(&gAtlas, &gSearch, INT64_MAX));
    ASSERT_TRUE(gAtlas.countsKnown);
    return;
  }
  // With no step to take the memo gives up at the first state with a link
  // open; a question that needs none (no link at all) it answers even so,
  // and the other engines answer it again.
  atlasFromMemo(&gAtlas, &gSearch, 0);
  findTableLengths(&gAtlas);
  BigCount counts[kMaxCountQueries];
  CountSums sums = {};
  for (int64_t unit = 0; unit < gJob.unitCount; ++unit) {
    addCountUnit(gJob, unit, evaluateCountUnit(gJob, unit, &gWorkspace), &sums);
  }
  for (int32_t q = 0; q < gJob.queryCount; ++q) {
    counts[q] = finishCount(gJob, sums, q);
  }
  setTableCounts(&gAtlas, counts);
}

// ---- Hand-worked tables (test_tables.h) ----------------------------------

// A question on a hand-worked table, the whole atlas (no moves) or the lines
// after a combo begun, and how its figures are worked out.
struct HandQuestion {
  std::string name;
  const std::vector<Link>* links;
  std::vector<int32_t> moves;
  std::vector<NextFigures> rows;
  Method method;
};

void PrintTo(const HandQuestion& q, std::ostream* os) { *os << q.name; }

class AtlasHandWorkedTest : public testing::TestWithParam<HandQuestion> {};

TEST_P(AtlasHandWorkedTest, GivesTheFiguresListedByHand) {
  const HandQuestion& q = GetParam();
  figure(tableOf(*q.links), q.moves, q.method);
  EXPECT_TRUE(gAtlas.lengthsKnown);
  EXPECT_TRUE(gAtlas.countsKnown);
  EXPECT_EQ(rowsOf(gAtlas), q.rows);
}

// The tables whose every starter with a link test_tables.h lists: the
// others stand alone.
struct WholeAtlas {
  const char* name;
  const std::vector<Link>* links;
};

const WholeAtlas kWholeAtlases[] = {
    {"NoLinks", &kNoLinks}, {"SelfLink", &kSelfLink},
    {"AirRing", &kAirRing}, {"SpinLoop", &kSpinLoop},
    {"Detour", &kDetour},   {"TwoGroups", &kTwoGroups},
    {"Ties", &kTies},       {"CompleteOnTwoKinds", &kCompleteOnTwo},
};

// Every whole atlas and every combo begun of test_tables.h, each worked out
// both ways.
std::vector<HandQuestion> handQuestions() {
  std::vector<HandQuestion> questions;
  for (Method method : {Method::kMemo, Method::kOther}) {
    const char* way = method == Method::kMemo ? "ByMemo" : "ByOthers";
    for (const WholeAtlas& whole : kWholeAtlases) {
      std::vector<NextFigures> rows;
      for (int32_t s = 1; s <= 8; ++s) {
        const ComboFigures* listed = handFigures(*whole.links, s);
        rows.push_back({s, listed != nullptr ? *listed : aloneFigures(s)});
      }
      questions.push_back(
          {std::string(whole.name) + way, whole.links, {}, rows, method});
    }
    for (const FollowUpCase& c : kHandFollowUps) {
      questions.push_back(
          {std::string(c.name) + way, c.links, c.moves, c.lines, method});
    }
  }
  return questions;
}

INSTANTIATE_TEST_SUITE_P(TableAtlas, AtlasHandWorkedTest,
                         testing::ValuesIn(handQuestions()),
                         testing::PrintToStringParamName());

// ---- Questions refused ---------------------------------------------------

struct RefusedCase {
  const char* name;
  std::vector<int32_t> moves;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, IsRefused) {
  const std::vector<int32_t>& moves = GetParam().moves;
  EXPECT_FALSE(startTableAtlas(&gAtlas, tableOf(kAirRing), moves.data(),
                               static_cast<int32_t>(moves.size())));
}

const RefusedCase kRefusedCases[] = {
    {"StarterZero", {0}},
    {"StarterNine", {9}},
    {"FollowUpZero", {1, 0}},
    {"FollowUpNine", {1, 9}},
    {"NoSuchLink", {1, 3}},
    {"LinkUsed", {1, 1, 1}},
    {"LinkUsedLater", {1, 2, 3, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(StartTableAtlas, RefusedTest,
                         testing::ValuesIn(kRefusedCases),
                         testing::PrintToStringParamName());

// ---- Against the plain walk ------------------------------------------------

// The plain walk's figures from starter over table as a row: its lengths
// and example after the moves `before` (the last of them the starter's
// move before it, closed in table).
NextFigures walkedRow(const LinkTable& table, int32_t starter,
                      const std::vector<int32_t>& before) {
  ComboFigures f = walkedFigures(table, starter);
  int32_t extra = static_cast<int32_t>(before.size());
  std::vector<int32_t> example = before;
  example.insert(example.end(), f.firstLongest.begin(), f.firstLongest.end());
  return {starter, {f.combos, f.shortest + extra, f.longest + extra, example}};
}

class RandomTableTest : public testing::TestWithParam<RandomTableCase> {};

TEST_P(RandomTableTest, BothWaysAgreeWithThePlainWalk) {
  LinkTable table = randomTable(GetParam().seed, GetParam().links);
  std::vector<NextFigures> walked;
  for (int32_t s = 1; s <= 8; ++s) walked.push_back(walkedRow(table, s, {}));
  for (Method method : {Method::kMemo, Method::kOther}) {
    figure(table, {}, method);
    EXPECT_EQ(rowsOf(gAtlas), walked);
  }
  // After each starter with a link, the rows of its next moves.
  for (int32_t s = 1; s <= 8; ++s) {
    std::vector<NextFigures> next;
    for (int32_t j = 1; j <= 8; ++j) {
      if (!isLinkOpen(table, s, j)) continue;
      LinkTable rest = table;
      closeLink(&rest, s, j);
      next.push_back(walkedRow(rest, j, {s}));
    }
    for (Method method : {Method::kMemo, Method::kOther}) {
      figure(table, {s}, method);
      EXPECT_EQ(rowsOf(gAtlas), next) << "after " << s;
    }
  }
}

std::vector<RandomTableCase> randomCases() {
  std::vector<RandomTableCase> cases;
  for (int32_t links : {6, 10, 14, 18}) {
    for (uint32_t seed : {1u, 2u, 3u}) cases.push_back({seed, links});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(TableAtlas, RandomTableTest,
                         testing::ValuesIn(randomCases()),
                         testing::PrintToStringParamName());

// ---- Counts past the memo's limit ----------------------------------------

// Every link among 1 to 6 gives each starter about 8.7e16 combos, past
// the memo's 2^47 - 1; the memo gives up long before (it would need
// billions of steps), and the lengths come from branch and bound, the
// counts from the exact count. The count after a starter is the sum of
// those of its next moves.
TEST(FigureTableAtlas, CountsPastTheMemosLimitByTheExactCount) {
  LinkTable table = completeTable(6);
  ASSERT_TRUE(startTableAtlas(&gAtlas, table, nullptr, 0));
  figureTableAtlas(&gAtlas, &gSearch, &gJob, &gWorkspace);
  EXPECT_FALSE(gAtlas.fromMemo);
  ASSERT_TRUE(gAtlas.countsKnown);
  // From 1: each of the 36 links once, back to 1 at the end.
  EXPECT_EQ(gAtlas.rows[0].longest.low, 37);
  EXPECT_EQ(gAtlas.rows[0].longest.high, 37);
  EXPECT_EQ(figuresOf(gAtlas.rows[7]), (NextFigures{8, aloneFigures(8)}));
  BigCount fromOne = gAtlas.rows[0].combos;
  EXPECT_GT(bigCountBits(fromOne), 47);
  const int32_t one[] = {1};
  ASSERT_TRUE(startTableAtlas(&gAtlas, table, one, 1));
  figureTableAtlas(&gAtlas, &gSearch, &gJob, &gWorkspace);
  ASSERT_TRUE(gAtlas.countsKnown);
  ASSERT_EQ(gAtlas.rowCount, 6);
  BigCount sum = {};
  for (int32_t r = 0; r < gAtlas.rowCount; ++r) {
    ASSERT_TRUE(addBigCount(&sum, gAtlas.rows[r].combos));
  }
  EXPECT_EQ(decimal(sum), decimal(fromOne));
}

// ---- The lower bound and the estimate ------------------------------------

struct BoundCase {
  const char* name;
  LinkTable table;
  std::vector<int32_t> moves;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class BoundTest : public testing::TestWithParam<BoundCase> {};

// Never above the exact count; the estimate at least 1, as every row has
// a combo.
TEST_P(BoundTest, TheLowerBoundIsNeverAboveTheCount) {
  const BoundCase& c = GetParam();
  ASSERT_TRUE(startTableAtlas(&gAtlas, c.table, c.moves.data(),
                              static_cast<int32_t>(c.moves.size())));
  figureTableAtlas(&gAtlas, &gSearch, &gJob, &gWorkspace);
  estimateTableCounts(&gAtlas, &gBounds);
  EXPECT_TRUE(gAtlas.boundsKnown);
  for (int32_t r = 0; r < gAtlas.rowCount; ++r) {
    const TableRow& row = gAtlas.rows[r];
    EXPECT_LE(compareBigCounts(row.combosAtLeast, row.combos), 0)
        << "row " << row.first << ": at least " << decimal(row.combosAtLeast)
        << " of " << decimal(row.combos);
    EXPECT_GE(bigCountBits(row.combosAtLeast), 1) << "row " << row.first;
    EXPECT_GE(row.combosEstimate, 1.0) << "row " << row.first;
  }
}

const BoundCase kBoundCases[] = {
    {"AirRing", tableOf(kAirRing), {}},
    {"TwoGroups", tableOf(kTwoGroups), {}},
    {"GameTable", gameTable(), {}},
    {"GameTableAfter876", gameTable(), {8, 7, 6}},
    {"CompleteOnFour", completeTable(4), {}},
    {"CompleteOnSixAfter1", completeTable(6), {1}},
    {"Random24", randomTable(5, 24), {}},
};

INSTANTIATE_TEST_SUITE_P(EstimateTableCounts, BoundTest,
                         testing::ValuesIn(kBoundCases),
                         testing::PrintToStringParamName());

// ---- The memo's budget ---------------------------------------------------

struct BudgetCase {
  const char* name;
  int64_t points;
  int64_t budget;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class BudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetTest, IsInProportionToThePointsWithinItsLimits) {
  ExactCountJob job = {};
  job.pointCount = GetParam().points;
  EXPECT_EQ(memoStepBudget(job), GetParam().budget);
}

const BudgetCase kBudgetCases[] = {
    {"NoPoint", 0, 262144},
    {"FewPoints", 1000, 262144},
    {"JustAtTheLeast", 32768, 262144},
    {"JustAboveTheLeast", 32769, 262152},
    {"Some", 100000, 800000},
    {"TheGamesTable", 524232, 4193856},
    {"JustAtTheMost", 524288, 4194304},
    {"JustAboveTheMost", 524289, 4194304},
    {"TheTableOfEveryLink", 83886080, 4194304},
};

INSTANTIATE_TEST_SUITE_P(MemoStepBudget, BudgetTest,
                         testing::ValuesIn(kBudgetCases),
                         testing::PrintToStringParamName());

// The game's table is the memo's within its budget, for the whole atlas
// and at every point of one or two moves, so that combo-atlas answers it
// at the memo's speed (a miss would still be right, only slower).
TEST(AtlasFromMemo, AnswersTheGamesTableWithinItsBudget) {
  LinkTable game = gameTable();
  std::vector<std::vector<int32_t>> questions = {{}};
  for (int32_t s = 1; s <= 8; ++s) {
    questions.push_back({s});
    for (int32_t j = 1; j <= 8; ++j) {
      if (isLinkOpen(game, s, j)) questions.push_back({s, j});
    }
  }
  for (const std::vector<int32_t>& moves : questions) {
    ASSERT_TRUE(startTableAtlas(&gAtlas, game, moves.data(),
                                static_cast<int32_t>(moves.size())));
    planTableCounts(gAtlas, &gJob);
    EXPECT_TRUE(atlasFromMemo(&gAtlas, &gSearch, memoStepBudget(gJob)))
        << moves.size() << " moves, the first "
        << (moves.empty() ? 0 : moves[0]);
    EXPECT_TRUE(gAtlas.countsKnown);
  }
}

}  // namespace
}  // namespace combo
