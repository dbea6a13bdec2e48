// The figures of some complete combos, as the tests and benchmarks write
// them out: how many, the fewest and the most moves in one, and the first
// of the longest (the first in ascending order of move numbers, compared
// move by move), from a starter or after a combo begun.

#ifndef COMBO_SUPPORT_COMBO_FIGURES_H_
#define COMBO_SUPPORT_COMBO_FIGURES_H_

#include <cstdint>
#include <ostream>
#include <vector>

namespace combo {

// The figures of some complete combos, the first longest whole.
struct ComboFigures {
  uint64_t combos;
  int32_t shortest;
  int32_t longest;
  std::vector<int32_t> firstLongest;
};

inline bool operator==(const ComboFigures& a, const ComboFigures& b) {
  return a.combos == b.combos && a.shortest == b.shortest &&
         a.longest == b.longest && a.firstLongest == b.firstLongest;
}

inline void PrintTo(const ComboFigures& f, std::ostream* os) {
  *os << "{" << f.combos << " combos, " << f.shortest << " to " << f.longest
      << " moves, first longest";
  for (int32_t move : f.firstLongest) *os << " " << move;
  *os << "}";
}

// One line of the figures after a combo begun: a next move, and the
// figures of the complete combos that go on with it, their lengths and
// example those of the whole combo.
struct NextFigures {
  int32_t next;
  ComboFigures figures;
};

inline bool operator==(const NextFigures& a, const NextFigures& b) {
  return a.next == b.next && a.figures == b.figures;
}

inline void PrintTo(const NextFigures& line, std::ostream* os) {
  *os << "next " << line.next << " ";
  PrintTo(line.figures, os);
}

}  // namespace combo

#endif  // COMBO_SUPPORT_COMBO_FIGURES_H_
