// The big integer of the counts: decimal writing at the edges of its groups
// of digits and of its limbs (count_text.h), arithmetic that must refuse to
// wrap, and the Chinese remainder theorem, up to a number that needs every
// prime. The expected numbers are written out by hand (powers of two and
// products of the primes, worked out elsewhere).
#include "count/big_count.h"

#include <gtest/gtest.h>

#include <string>

#include "count/exact_count.h"
#include "support/count_text.h"

namespace combo {
namespace {

// Formats value into a buffer of kBigCountTextSize bytes and returns the text up to its first NUL,
// so a returned length that disagrees with the terminated text fails the calling test.
std::string text(const BigCount& value) {
  char buffer[kBigCountTextSize];
  int32_t length = formatBigCount(value, buffer);
  EXPECT_EQ(length, static_cast<int32_t>(std::string(buffer).size()));
  return buffer;
}

// Each parameter from kCountTexts pairs a value with the decimal digits it must print as, at the
// group and limb edges.
class DecimalTest : public testing::TestWithParam<CountText> {};

TEST_P(DecimalTest, WritesEveryDigitAndNoLeadingZero) {
  EXPECT_EQ(text(GetParam().value), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(FormatBigCount, DecimalTest,
                         testing::ValuesIn(kCountTexts),
                         testing::PrintToStringParamName());

TEST(FormatBigCount, LargestHasAllItsDigits) {
  char buffer[kBigCountTextSize];
  // allOnes() has all 256 bits set (see BigCountBits below), so it is the largest value and must
  // need the full kBigCountDigits.
  EXPECT_EQ(formatBigCount(allOnes(), buffer), kBigCountDigits);
}

TEST(AddBigCount, CarriesAcrossLimbs) {
  // 2^64 - 1 plus 1: the carry runs through both full limbs into a third, giving 2^64.
  BigCount sum = fromLimbs({0xFFFFFFFFu, 0xFFFFFFFFu});
  ASSERT_TRUE(addBigCount(&sum, bigCountOf(1)));
  EXPECT_EQ(sum, fromLimbs({0, 0, 1}));
}

TEST(AddBigCount, RefusesToWrapAndLeavesTheSum) {
  BigCount sum = allOnes();
  // allOnes() + 1 would wrap to zero, so the add must fail without writing any partial sum.
  EXPECT_FALSE(addBigCount(&sum, bigCountOf(1)));
  EXPECT_EQ(sum, allOnes());
}

TEST(MultiplyAddBigCount, ReachesTheTopLimb) {
  BigCount value = fromLimbs({0, 0, 0, 0, 0, 0, 0, 1});  // 2^224
  // 2^224 * 2^31 = 2^255 sets only the top bit of the top limb; the added 7 lands in limb 0.
  ASSERT_TRUE(multiplyAddBigCount(&value, 0x80000000u, 7));
  EXPECT_EQ(value, fromLimbs({7, 0, 0, 0, 0, 0, 0, 0x80000000u}));
}

TEST(MultiplyAddBigCount, RefusesToWrapAndLeavesTheValue) {
  BigCount value = fromLimbs({0, 0, 0, 0, 0, 0, 0, 0x80000000u});  // 2^255
  // 2^255 * 2 = 2^256 is one past the range.
  EXPECT_FALSE(multiplyAddBigCount(&value, 2, 0));
  EXPECT_EQ(value, fromLimbs({0, 0, 0, 0, 0, 0, 0, 0x80000000u}));
  value = allOnes();
  // With factor 1, only the added 1 overflows.
  EXPECT_FALSE(multiplyAddBigCount(&value, 1, 1));
}

TEST(MultiplyBigCounts, MultipliesAcrossLimbs) {
  BigCount value = fromLimbs({0, 0, 1});  // 2^64
  // 2^64 * (2^64 + 3) = 2^128 + 3 * 2^64, so 3 moves to limb 2 and 1 to limb 4.
  ASSERT_TRUE(multiplyBigCounts(&value, fromLimbs({3, 0, 1})));
  EXPECT_EQ(value, fromLimbs({0, 0, 3, 0, 1}));  // 2^128 + 3 * 2^64
}

TEST(MultiplyBigCounts, RefusesToWrapAndLeavesTheValue) {
  BigCount value = fromLimbs({0, 0, 0, 0, 1});  // 2^128
  // 2^128 * 2^128 = 2^256 overflows; the failed product must leave value untouched.
  EXPECT_FALSE(multiplyBigCounts(&value, fromLimbs({0, 0, 0, 0, 1})));
  EXPECT_EQ(value, fromLimbs({0, 0, 0, 0, 1}));
}

TEST(CompareBigCounts, OrdersByTheHighestLimbThatDiffers) {
  EXPECT_EQ(compareBigCounts(fromLimbs({1, 0, 5}), fromLimbs({2, 0, 5})), -1);
  EXPECT_EQ(compareBigCounts(fromLimbs({2, 0, 5}), fromLimbs({1, 0, 5})), 1);
  // Limbs are listed low to high: {9, 9} is below 2^64, which is {0, 0, 1}.
  EXPECT_EQ(compareBigCounts(fromLimbs({9, 9}), fromLimbs({0, 0, 1})), -1);
  EXPECT_EQ(compareBigCounts(fromLimbs({9, 9}), fromLimbs({9, 9})), 0);
  EXPECT_EQ(compareBigCounts({}, {}), 0);
}

TEST(BigCountModulo, GivesTheRemainder) {
  // 2^64 = 18446744073709551616, so the remainder mod 10 is its last digit.
  EXPECT_EQ(bigCountModulo(fromLimbs({0, 0, 1}), 10), 6u);  // 2^64 ends in 6
  EXPECT_EQ(bigCountModulo(fromLimbs({0, 0, 1}), 1), 0u);
  // Divides the largest value by a 31-bit modulus; the remainder is written out by hand.
  EXPECT_EQ(bigCountModulo(allOnes(), 2147482681u), 581497955u);
  EXPECT_EQ(bigCountModulo({}, 7), 0u);
}

TEST(BigCountBits, CountsUpToTheHighestSetBit) {
  EXPECT_EQ(bigCountBits({}), 0);
  // Bit length, not set-bit count: 2^64 has one bit set but needs 65.
  EXPECT_EQ(bigCountBits(fromLimbs({1})), 1);
  EXPECT_EQ(bigCountBits(fromLimbs({0xFFFFFFFFu, 0xFFFFFFFFu})), 64);
  EXPECT_EQ(bigCountBits(fromLimbs({0, 0, 1})), 65);
  EXPECT_EQ(bigCountBits(allOnes()), 256);
}

TEST(BigCountToUint64, FitsUpTo2To64Minus1) {
  uint64_t out = 0;
  // 2^64 - 1 is the largest value that fits; 2^64 and 2^224 must both be refused.
  EXPECT_TRUE(bigCountToUint64(fromLimbs({0xFFFFFFFFu, 0xFFFFFFFFu}), &out));
  EXPECT_EQ(out, UINT64_MAX);
  EXPECT_FALSE(bigCountToUint64(fromLimbs({0, 0, 1}), &out));
  EXPECT_FALSE(bigCountToUint64(fromLimbs({0, 0, 0, 0, 0, 0, 0, 1}), &out));
}

TEST(BigCountToDouble, KeepsPowersOfTwo) {
  // Powers of two convert to double exactly, so exact equality holds.
  EXPECT_EQ(bigCountToDouble(fromLimbs({0, 0, 1})), 18446744073709551616.0);
  EXPECT_EQ(bigCountToDouble({}), 0.0);
}

// --- The Chinese remainder theorem -----------------------------------------

TEST(BigCountFromResidues, SolvesSunzisProblem) {
  // x = 2 mod 3, 3 mod 5, 2 mod 7: 23.
  const uint32_t residues[] = {2, 3, 2};
  // 23 = 21 + 2 = 20 + 3 = 21 + 2, matching each residue in turn.
  const uint32_t moduli[] = {3, 5, 7};
  BigCount x;
  ASSERT_TRUE(bigCountFromResidues(residues, moduli, 3, &x));
  EXPECT_EQ(x, bigCountOf(23));
}

TEST(BigCountFromResidues, OneModulusIsTheResidue) {
  // With one modulus, the residue (already below it) is the answer.
  const uint32_t residue[] = {5};
  const uint32_t modulus[] = {7};
  BigCount x;
  ASSERT_TRUE(bigCountFromResidues(residue, modulus, 1, &x));
  EXPECT_EQ(x, bigCountOf(5));
}

TEST(BigCountFromResidues, ANumberThatNeedsEveryPrime) {
  // 2^150 + 12345: above the product of four of the primes (below 2^124).
  const uint32_t residues[] = {456478830u, 328538848u, 831515128u, 804803986u,
                               1934256637u};
  // The five residues must match the count of primes, one residue per prime.
  static_assert(kCountPrimeCount == 5, "one residue for each prime");
  BigCount x;
  ASSERT_TRUE(bigCountFromResidues(residues, kCountPrimes, 5, &x));
  // 150 = 4 * 32 + 22, so 2^150 is bit 22 of limb 4, and 12345 stays in limb 0.
  EXPECT_EQ(x, fromLimbs({12345, 0, 0, 0, 1u << 22}));
}

TEST(BigCountFromResidues, TheLargestNumberBelowTheProductOfThePrimes) {
  uint32_t residues[kCountPrimeCount];
  for (int32_t i = 0; i < kCountPrimeCount; ++i) {
    // x = -1 mod every prime means x is the product of the primes less 1, the largest number they
    // can tell apart.
    residues[i] = kCountPrimes[i] - 1;
  }
  BigCount x;
  ASSERT_TRUE(bigCountFromResidues(residues, kCountPrimes, 5, &x));
  EXPECT_EQ(text(x), "45671198072754599196285029443070922729883305600");
}

TEST(BigCountFromResidues, RefusesANumberBeyond256Bits) {
  // Nine primes near 2^31: their product less 1 needs 279 bits.
  const uint32_t moduli[] = {2147482681u, 2147480161u, 2147478481u,
                             2147472601u, 2147470081u, 2147466721u,
                             2147463361u, 2147459161u, 2147453281u};
  uint32_t residues[9];
  for (int32_t i = 0; i < 9; ++i) residues[i] = moduli[i] - 1;
  BigCount x = bigCountOf(77);
  // The failed reconstruction must leave x at its marker value 77.
  EXPECT_FALSE(bigCountFromResidues(residues, moduli, 9, &x));
  EXPECT_EQ(x, bigCountOf(77));
  // The same primes with small residues give a small number.
  for (int32_t i = 0; i < 9; ++i) residues[i] = 4;
  ASSERT_TRUE(bigCountFromResidues(residues, moduli, 9, &x));
  // 4 is below every modulus, so it is its own residue mod each one.
  EXPECT_EQ(x, bigCountOf(4));
}

}  // namespace
}  // namespace combo
