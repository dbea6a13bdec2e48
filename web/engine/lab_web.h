// The table lab's side of the engine: the atlas of any table of the eight
// move kinds, worked out in steps short enough for a page (one row at a
// time, one unit of the exact count at a time), and the table file read
// and written as combo-atlas --table reads and --print-table writes it.
// web/engine/lab_web.cpp holds its exports; the dialogue's side (combo_web.cpp)
// asks it for figures where the memo of states gives up on a dense table.
//
// A table travels between the page and the engine as 64 bits in two 32-bit
// halves: bit (k - 1) * 8 + (j - 1) set for a link from move k to move j,
// the low half holding rows 1 to 4. The atlas and the table file reach the
// page in two plain structs, WebLab and WebTableText, declared here so that
// combo_web.cpp lists their fields for the page with the others
// (webLayout).

#ifndef COMBO_ENGINE_LAB_WEB_H_
#define COMBO_ENGINE_LAB_WEB_H_

#include <cstdint>

#include "atlas/atlas_search.h"
#include "atlas/table_atlas.h"
#include "count/big_count.h"
#include "game/link_table.h"

namespace combo {

// A decimal count and its NUL, with room to keep the struct aligned.
constexpr int32_t kWebCountText = 80;
static_assert(kWebCountText >= kBigCountTextSize, "a count fits");

// The figures of one starter of the table (TableRow), as the page draws
// them. Lengths are exact where low == high, proven ranges otherwise.
struct WebLabRow {
  int32_t first;  // the starter
  int32_t shortestLow;
  int32_t shortestHigh;
  int32_t longestLow;
  int32_t longestHigh;
  int32_t example[kMaxAtlasMoves];  // the first longest: [0..longestLow)
  double estimate;                  // of the count
  char atLeast[kWebCountText];      // a proven lower bound on the count
  char combos[kWebCountText];       // the exact count, "" until known
};

// The atlas of the table being edited, as far as it is known (webLabStart
// gives its address; the lab's calls fill it).
struct WebLab {
  int32_t rowCount;
  int32_t rowsDone;     // rows whose lengths and bounds are known
  int32_t countsKnown;  // 1 once webLabFinish has run
  int32_t unitCount;    // the units of the exact count
  double pointCount;    // and their evaluation points: the work
  WebLabRow rows[kMoveKinds];
};

// A table file read or written (webTableText, webReadTable,
// webWriteTable).
struct WebTableText {
  char* text;  // the file's bytes
  int32_t textRoom;
  char* name;  // the file's name, for a refusal
  int32_t nameRoom;
  const char* message;  // why the last read refused the file
  uint32_t low;         // the table it read (tableOfBits)
  uint32_t high;
};

// The table whose links are the bits low (rows 1 to 4) and high (rows 5
// to 8).
LinkTable tableOfBits(uint32_t low, uint32_t high);
// The bits of table, low half first, as tableOfBits reads them.
uint64_t bitsOfTable(const LinkTable& table);

// The figures for the moves that can follow the combo moves[0..count) on
// table, as the memo gives them but from the engines that take any table:
// exact lengths (or the longest found, where branch and bound ran out of
// budget), and for the counts an estimate, estimates[i] for out->rows[i]
// (a count may pass 2^64: out->rows[i].combos is 0). The moves before the
// point number count. Returns false, with out->count 0, if the combo cannot
// be played on table.
// REQUIRES: 1 <= count <= kMaxComboMoves; estimates has room for 8.
bool followUpsByBounds(const LinkTable& table, const int32_t* moves,
                       int32_t count, FollowUpSummaries* out,
                       double* estimates);

// The first of the longest combos on table from starter, or of all the
// longest when starter is 0, with its lengths by branch and bound, and,
// unless estimate is null, in *estimate the estimated count of the combos
// from starter (1 for 0). Its combos field is 0.
StarterSummary starterByBounds(const LinkTable& table, int32_t starter,
                               double* estimate);

// The first of the longest combos on table from starter, or of all the
// longest when starter is 0, from the lab's atlas of starters, without
// working anything out: returns false where that atlas is not of table, or
// not every row of it is known yet (webLabRow). Its combos field is 0.
bool starterFromLab(const LinkTable& table, int32_t starter,
                    StarterSummary* out);

}  // namespace combo

#endif  // COMBO_ENGINE_LAB_WEB_H_
