// H.263 quantisation and inverse quantisation: every coefficient of -2048..2047 at every QP against the
// formulas, worked examples, the groups an inverse quantisation rewrites, and statuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "models/mpeg4_quant.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using model::QuantH263;

// A row of flags that quantise turns into a call: intra picks the export, modQuant goes to both,
// and advanced reaches the intra export alone.
struct Quantiser {
  const char* name;
  bool intra, advanced, modQuant;
};
// Examples picks rows by position (0 and 1 inter, 2 intra, 4 advanced intra), so reordering them
// changes what its cases test.
constexpr Quantiser kQuantisers[] = {{"inter", false, false, false},        {"inter MQ", false, false, true},
                                     {"intra", true, false, false},         {"intra MQ", true, false, true},
                                     {"advanced intra", true, true, false}, {"advanced intra MQ", true, true, true}};

PrimStatus quantise(const Quantiser& q, int16_t* block, int qp, int32_t* count) {
  return q.intra ? oxaiQuantIntra_H263_16s_C1I(block, qp, count, q.advanced, q.modQuant)
                 : oxaiQuantInter_H263_16s_C1I(block, qp, count, q.modQuant);
}

// 64 blocks hold each value of -2048..2047 once, in guarded blocks at either edge; the DC of an intra
// block follows the DC rule, and the count is checked for each block.
TEST(QuantH263, AllCoefficientsMatchFormulas) {
  for (const Quantiser& q : kQuantisers)
    for (int qp = 1; qp <= 31; ++qp) {
      SCOPED_TRACE(::testing::Message() << q.name << " QP " << qp);
      const QuantH263 rule = !q.intra ? QuantH263::Inter : q.advanced ? QuantH263::AdvancedIntra : QuantH263::IntraAC;
      // Tells the model when to limit levels. At QP 7, 2047 gives (2047 - 3) / 14 = 146 and is
      // held to 127, while at QP 8 the inter rule reaches only (2047 - 4) / 16 = 127. The advanced
      // rule rounds up, (2047 + 4) / 16 = 128, so it limits at QP 8 and above too.
      const bool limit = !q.modQuant && (q.advanced || qp < 8);
      for (int b = 0; b < 64; ++b) {
        GuardedBlock block(128, 1, 128, b % 2 ? Edge::Start : Edge::End);
        int16_t* c = block.as<int16_t>();
        model::fillSpan(c, b);
        // Quantising works in place, so the model needs a copy of the input taken before the call.
        int16_t source[64];
        std::memcpy(source, c, sizeof source);
        // No block can have -5 levels, so a call that leaves count alone, or adds to it, fails the
        // comparison below.
        int32_t count = -5;
        ASSERT_EQ(quantise(q, c, qp, &count), StatusOk);
        int expectedCount = 0;
        for (int i = 0; i < 64; ++i) {
          const int expected = q.intra && !q.advanced && i == 0 ? model::intraDCLevelH263(source[0])
                                                                : model::quantiseH263(source[i], qp, rule, limit);
          ASSERT_EQ(c[i], expected) << "coefficient " << source[i];
          expectedCount += expected != 0;
        }
        ASSERT_EQ(count, expectedCount);
      }
    }
}

TEST(QuantH263, Examples) {
  // Inter levels follow (|c| - QP / 2) / (2 * QP): 300 at QP 2 gives 299 / 4 = 74. Two rows pin
  // results that plain truncation would miss: 1130 at QP 31 is 1115 / 62 = 17.98 with 18 expected,
  // and -32768 at QP 2 is 8191.75 with -8192 expected.
  const struct {
    Quantiser q;
    int qp, c, level;
  } cases[] = {
      {kQuantisers[0], 2, 300, 74},       {kQuantisers[0], 2, -3, 0},     {kQuantisers[0], 31, 1130, 18},
      {kQuantisers[0], 7, 2047, 127},     {kQuantisers[1], 7, 2047, 146}, {kQuantisers[0], 8, 2047, 127},
      {kQuantisers[0], 1, -5, -2},        {kQuantisers[0], 1, 1, 0},      {kQuantisers[2], 10, -39, -1},
      {kQuantisers[4], 10, 15, 1},        {kQuantisers[4], 10, 12, 0},    {kQuantisers[4], 8, 2047, 127},
      {kQuantisers[1], 2, -32768, -8192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.q.name << " QP " << c.qp << " coefficient " << c.c);
    int16_t block[64] = {};
    // Index 5 is not the DC, so the intra rows meet the AC rule.
    block[5] = int16_t(c.c);
    int32_t count = 0;
    ASSERT_EQ(quantise(c.q, block, c.qp, &count), StatusOk);
    EXPECT_EQ(block[5], c.level);
  }
  // The intra DC: 1020 gives 128, 0..3 give 1 and 2036 and above 254; a DC alone counts 1.
  for (const auto& [dc, level] : {std::pair{1020, 128}, {0, 1}, {3, 1}, {2036, 254}, {2044, 254}, {-100, 1}}) {
    // The DC level is (dc + 4) / 8 held to 1..254: 2036 gives 2040 / 8 = 255, lowered to 254, and
    // 3 gives 0, raised to 1. That is why even a DC of 0 counts as one level.
    int16_t block[64] = {int16_t(dc)};
    int32_t count = 0;
    ASSERT_EQ(oxaiQuantIntra_H263_16s_C1I(block, 5, &count, 0, 0), StatusOk);
    EXPECT_EQ(block[0], level) << "DC " << dc;
    EXPECT_EQ(count, 1);
  }
}

struct Dequantiser {
  const char* name;
  bool intra, advanced, modQuant;
};
constexpr Dequantiser kDequantisers[] = {
    {"inter", false, false, false},  {"inter MQ", false, false, true},      {"intra", true, false, false},
    {"intra MQ", true, false, true}, {"advanced intra", true, true, false}, {"advanced intra MQ", true, true, true}};

PrimStatus dequantise(const Dequantiser& d, int16_t* block, int last, int qp) {
  return d.intra ? oxaiQuantInvIntra_H263_16s_C1I(block, last, qp, d.advanced, d.modQuant)
                 : oxaiQuantInvInter_H263_16s_C1I(block, last, qp, d.modQuant);
}

// Every level of -2048..2047 (and the extremes) at every QP, and every last index: the groups up to
// the last index are rewritten, the others stay.
TEST(QuantInvH263, MatchesFormulas) {
  Random random(121);
  for (const Dequantiser& d : kDequantisers)
    for (int qp = 1; qp <= 31; ++qp)
      for (int b = 0; b < 66; ++b) {
        // As 7 and 64 share no factor, the first 64 blocks visit each last index once at a given
        // QP. The two extra blocks take 0 and 200, an index past the block that the call must
        // accept.
        const int last = b < 64 ? (b * 7 + qp) % 64 : b == 64 ? 0 : 200;
        SCOPED_TRACE(::testing::Message() << d.name << " QP " << qp << " last " << last);
        GuardedBlock block(128, 1, 128, b % 2 ? Edge::Start : Edge::End);
        int16_t* c = block.as<int16_t>();
        // Block b starts at level -2048 + 64 * b; the two extra blocks are mostly zeros with
        // levels from the whole 16-bit range, so overflow is met as well.
        for (int i = 0; i < 64; ++i)
          c[i] =
              b < 64 ? int16_t(-2048 + 64 * b + i) : int16_t(random.between(0, 3) ? 0 : random.between(-32768, 32767));
        int16_t source[64];
        std::memcpy(source, c, sizeof source);
        ASSERT_EQ(dequantise(d, c, last, qp), StatusOk);
        // Rounds up to whole groups of eight: last 0 gives 8, last 8 gives 16, and 200 is first
        // cut to 63 and gives 64.
        const int end = 8 * (std::min(last, 63) / 8) + 8;
        for (int i = 0; i < 64; ++i) {
          int16_t expected = source[i];
          if (d.advanced) {
            // The product keeps its low 16 bits instead of saturating: 2047 at QP 31 is 126914,
            // which becomes -4158.
            if (i < end) expected = int16_t(uint16_t(source[i] * 2 * qp));
          } else if (d.intra && i == 0) {
            // The plain intra DC is multiplied by 8 whatever the QP and last index.
            expected = int16_t(uint16_t(8 * source[0]));
          } else if (i < end && (!d.intra || last > 0)) {
            // In a plain intra block, last index 0 means DC only, so indexes 1 to 7 stay even
            // though end is 8.
            expected = model::dequantiseH263Lane(source[i], qp, !d.modQuant);
          }
          ASSERT_EQ(c[i], expected) << "index " << i << ", level " << source[i];
        }
      }
}

TEST(QuantInvH263, Examples) {
  // An odd QP gives QP * (2 * level + 1), as 5 * 5 = 25; an even one takes off 1 more, as 4 * 3 -
  // 1 = 11. At QP 31 level 127 reaches 7905, cut to 2047 without modQuant. The advanced rule is 2
  // * QP * level and has no such cut: 7874.
  const struct {
    Dequantiser d;
    int qp, level, value;
  } cases[] = {{kDequantisers[0], 4, 1, 11},      {kDequantisers[0], 4, -1, -11},     {kDequantisers[0], 4, 3, 27},
               {kDequantisers[0], 5, 2, 25},      {kDequantisers[0], 5, -2, -25},     {kDequantisers[0], 31, 127, 2047},
               {kDequantisers[1], 31, 127, 7905}, {kDequantisers[1], 30, 546, 32767}, {kDequantisers[4], 10, -3, -60},
               {kDequantisers[4], 31, 127, 7874}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.d.name << " QP " << c.qp << " level " << c.level);
    int16_t block[64] = {};
    block[3] = int16_t(c.level);
    ASSERT_EQ(dequantise(c.d, block, 3, c.qp), StatusOk);
    EXPECT_EQ(block[3], c.value);
  }
  int16_t block[64] = {100, 5};
  ASSERT_EQ(oxaiQuantInvIntra_H263_16s_C1I(block, 0, 3, 0, 0), StatusOk);
  EXPECT_EQ(block[0], 800);
  EXPECT_EQ(block[1], 5);
}

// Refusals write nothing.
TEST(QuantH263, Statuses) {
  int32_t count = 77;
  int16_t block[64];
  std::memset(block, 0x3C, sizeof block);
  const auto untouched = [&] {
    for (int16_t v : block)
      if (v != 0x3C3C) return false;
    return count == 77;
  };
  for (const Quantiser& q : kQuantisers) {
    SCOPED_TRACE(q.name);
    EXPECT_EQ(quantise(q, nullptr, 4, &count), StatusNullPointer);
    EXPECT_EQ(quantise(q, block, 4, nullptr), StatusNullPointer);
    EXPECT_EQ(quantise(q, block, 0, &count), StatusBadQuantiser);
    EXPECT_EQ(quantise(q, block, 32, &count), StatusBadQuantiser);
    EXPECT_TRUE(untouched());
  }
  for (const Dequantiser& d : kDequantisers) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(dequantise(d, nullptr, 3, 4), StatusNullPointer);
    // Both arguments are bad here, which fixes the order of the checks: the QP comes before the
    // last index.
    EXPECT_EQ(dequantise(d, block, -1, 0), StatusBadQuantiser);
    EXPECT_EQ(dequantise(d, block, 3, 32), StatusBadQuantiser);
    EXPECT_EQ(dequantise(d, block, -1, 1), StatusParamOutOfBounds);
    EXPECT_TRUE(untouched());
  }
}

}  // namespace
}  // namespace oxavc::test
