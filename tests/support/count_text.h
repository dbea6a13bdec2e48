// Counts in decimal, for tests that compare the counts of combos with
// figures written out by hand (a failure then shows both numbers), and a
// table of counts at the edges of the decimal groups and of the 32-bit
// limbs, with their digits written out by hand (powers of two and products
// of the primes, worked out elsewhere), for each writer of counts.

#ifndef COMBO_SUPPORT_COUNT_TEXT_H_
#define COMBO_SUPPORT_COUNT_TEXT_H_

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

#include "count/big_count.h"

namespace combo {

inline std::string decimal(const BigCount& value) {
  char text[kBigCountTextSize];
  formatBigCount(value, text);
  return text;
}

// A BigCount from its limbs, least significant first.
inline BigCount fromLimbs(std::initializer_list<uint32_t> list) {
  BigCount value = {};
  int32_t i = 0;
  for (uint32_t limb : list) value.limbs[i++] = limb;
  return value;
}

// The largest BigCount, 2^256 - 1.
inline BigCount allOnes() {
  BigCount value;
  for (uint32_t& limb : value.limbs) limb = 0xFFFFFFFFu;
  return value;
}

// A count and its digits.
struct CountText {
  const char* name;  // the test case's
  BigCount value;
  const char* digits;
};

inline void PrintTo(const CountText& c, std::ostream* os) { *os << c.name; }

inline const CountText kCountTexts[] = {
    {"Zero", {}, "0"},
    {"One", fromLimbs({1}), "1"},
    {"OneDigit", fromLimbs({7}), "7"},
    {"Ten", fromLimbs({10}), "10"},
    {"NineDigits", fromLimbs({123456789}), "123456789"},
    {"NineNines", fromLimbs({999999999}), "999999999"},
    {"TenDigitsAGroupAndOne", fromLimbs({1000000000}), "1000000000"},
    {"LargestLimb", fromLimbs({0xFFFFFFFFu}), "4294967295"},
    {"TwoTo32", fromLimbs({0, 1}), "4294967296"},
    {"TenTo18TwoFullGroupsOfZeros", fromLimbs({0xA7640000u, 0x0DE0B6B3u}),
     "1000000000000000000"},
    {"NineteenNines", fromLimbs({0x89E7FFFFu, 0x8AC72304u}),
     "9999999999999999999"},
    {"TenTo19", fromLimbs({0x89E80000u, 0x8AC72304u}), "10000000000000000000"},
    {"TwoTo64Minus1", fromLimbs({0xFFFFFFFFu, 0xFFFFFFFFu}),
     "18446744073709551615"},
    {"TwoTo64", fromLimbs({0, 0, 1}), "18446744073709551616"},
    {"TwoTo128", fromLimbs({0, 0, 0, 0, 1}),
     "340282366920938463463374607431768211456"},
    {"Largest", allOnes(),
     "115792089237316195423570985008687907853269984665640564039457584007913"
     "129639935"},
};

}  // namespace combo

#endif  // COMBO_SUPPORT_COUNT_TEXT_H_
