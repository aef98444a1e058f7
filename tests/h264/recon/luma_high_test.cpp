// High bit depth luma macroblock reconstruction against the model, in guarded planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "h264/recon/picture.h"
#include "models/h264_recon.h"
#include "oxavc.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

using I64 = std::int64_t;

// The Half forms cover the same block kinds over 8 rows instead of 16.
enum class Form { Inter4x4, Inter8x8, Intra4x4, IntraHalf4x4, Intra8x8, IntraHalf8x8, Intra16x16 };
struct FormInfo {
  const char* name;
  Form form;
  // height is in sample rows and side is the width of one block. maskShift is the mask bit of
  // block 0: the 4x4 forms over 16 rows keep bit 0 for the DC block, so their block k is bit k +
  // 1.
  int height, blocks, side, maskShift;
  bool intra;
};
constexpr FormInfo kForms[] = {
    {"Inter4x4", Form::Inter4x4, 16, 16, 4, 1, false},    {"Inter8x8", Form::Inter8x8, 16, 4, 8, 0, false},
    {"Intra4x4", Form::Intra4x4, 16, 16, 4, 1, true},     {"IntraHalf4x4", Form::IntraHalf4x4, 8, 8, 4, 0, true},
    {"Intra8x8", Form::Intra8x8, 16, 4, 8, 0, true},      {"IntraHalf8x8", Form::IntraHalf8x8, 8, 2, 8, 0, true},
    {"Intra16x16", Form::Intra16x16, 16, 16, 4, 1, true},
};

// Builds a random picture and level stream, lets the model reconstruct the macroblock, then runs
// the library on a copy of the levels and compares status, cursor, samples and row gaps. Levels
// are packed as the library reads them: the 16 DC levels if present, then the coded blocks in
// order, with nothing stored for uncoded ones.
void runCase(const FormInfo& f, Random& random, const Layout& layout, int trial) {
  const int depth = std::array{9, 10, 12, 14, 8, 16}[std::size_t(trial % 6)];
  const int high = (1 << depth) - 1, mid = 1 << (depth - 1);
  // Some 8x8 trials carry one level beyond 16 bits, at a QP whose scaled values still fit 32 bits.
  const bool wideLevel = f.side == 8 && trial % 8 == 5;
  // QP 0 is forced every seventh trial because bypass takes effect only there. The top, 6 * depth
  // + 3, is the last valid QP for the depth: 63 at 10 bits.
  const int qp = trial % 7 == 0 ? 0 : random.between(0, wideLevel ? 35 : 6 * depth + 3);
  const bool bypass = random.between(0, 1), bypassed = bypass && qp == 0;
  const bool is16 = f.form == Form::Intra16x16;
  // A set bit marks a neighbour as unavailable: 1 is the left, 4 the row above, 16 the corner and
  // 32 the above right. Inter forms use none of them.
  const unsigned edges = f.intra ? unsigned(random.between(0, 63)) & 0x35 : 0;
  int modes[16];
  for (int& m : modes) m = is16 ? random.between(0, 3) : random.between(0, 8);
  // Each entry lists the neighbours its mode needs: mode 3 needs left, above and corner, 1 + 4 +
  // 16 = 21. A mode whose neighbour is unavailable becomes DC, which needs none; otherwise the
  // library would refuse the call.
  if (is16 && (std::array{4u, 1u, 0u, 21u}[std::size_t(modes[0])] & edges)) modes[0] = 2;
  int16_t scale[64];
  for (int k = 0; k < 64; ++k)
    scale[k] = int16_t(random.between(0, 1) ? (f.side == 8 ? model::flatLevelScale8x8(qp % 6, k)
                                                           : model::flatLevelScale4x4(qp % 6, k % 16))
                                            : random.between(8, 80) * 16);
  // The draw is cut to one bit per block before the shift, so no bit beyond the last block is ever
  // set.
  uint32_t mask = (uint32_t(random.between(0, 1 << 16)) & ((1u << f.blocks) - 1)) << f.maskShift;
  const bool hasDc = is16 && random.between(0, 3);
  if (is16 && trial % 4 == 1) mask = 0;  // the DC block alone, or nothing
  if (hasDc) mask |= 1;
  SCOPED_TRACE(::testing::Message() << f.name << ", trial " << trial << ", depth " << depth << ", QP " << qp
                                    << ", bypass " << bypass << ", edges " << edges << ", mask 0x" << std::hex << mask
                                    << ", " << describe(layout));

  model::Macroblock mb;
  mb.height = f.height;
  mb.edges = edges;
  // The row above exists in memory unless the above, corner and above right bits are all set, so a
  // form that reads it regardless leaves the picture.
  const bool rowAbove = f.intra && (edges & 0x34) != 0x34;
  Neighbourhood<uint16_t> picture(16, f.height, 1, 8, rowAbove, layout);
  picture.fill(random, trial % 3 == 0 ? Fill::Extremes : Fill::Uniform, depth);
  // The model gets the neighbours as well as the macroblock: one column to the left and eight
  // samples to the right, with the row above if there is one.
  for (int y = rowAbove ? -1 : 0; y < f.height; ++y)
    for (int x = -1; x < 24; ++x) mb.at(x, y) = picture.get(x, y);
  const std::vector<uint8_t> before = picture.bytes();

  const auto dequant = [&](int k, I64 c) {
    return f.side == 8 ? model::dequant8x8(c, scale[k], qp) : model::dequant4x4(c, scale[k], qp);
  };
  std::vector<int32_t> levels;
  I64 dc[16] = {};
  if (hasDc) {
    I64 c[16];
    // Redraws the DC levels, halving their range each time, until the scaled values stay within
    // 600 << (depth - 8). It ends because at 16 bits a level is at most 20 * 256 = 5120, so a
    // shrink of 13 divides by 8192 and leaves only zeros, which scale to zero.
    for (int shrink = 0;; ++shrink) {
      for (I64& v : c) v = (random.between(-20, 20) * (1 << (depth - 8))) / (1 << std::min(shrink, 20));
      // Bypass skips transform and scaling, so the levels are the DC values themselves.
      if (bypassed) {
        std::copy(c, c + 16, dc);
        break;
      }
      model::lumaDc(c, scale[0], qp, dc);
      if (std::all_of(dc, dc + 16, [&](I64 v) { return std::llabs(v) <= (600 << (depth - 8)); })) break;
    }
    for (I64 v : c) levels.push_back(int32_t(v));
  }
  // Offset of each coded block's levels in the packed stream. Uncoded blocks keep 0, which is
  // harmless because their levels are never read.
  std::vector<std::size_t> first(16, 0);
  for (int k = 0; k < f.blocks; ++k)
    if (mask >> (k + f.maskShift) & 1) {
      first[std::size_t(k)] = levels.size();
      for (int i = 0; i < f.side * f.side; ++i) {
        // About two thirds of the levels are zero. Position 0 of a 16x16 block is zero too, since
        // its DC comes from the DC block.
        I64 c = random.between(0, 2) || (is16 && i == 0) ? 0 : random.between(-40, 40) << (depth - 8);
        // Bypassed blocks get dense levels, position 0 included, which shows that a 16x16 form
        // ignores what is stored there. Other levels are halved until their scaled value is within
        // the bound, at worst down to 0.
        if (bypassed) c = random.between(-300, 300) << (depth - 8);
        else
          while (c && std::llabs(dequant(i, c)) > ((f.side == 8 ? 500 : 2000) << (depth - 8))) c /= 2;
        levels.push_back(int32_t(c));
      }
      // Only the first coded block starts at offset 0, as the 8x8 forms have no DC levels before
      // it. Index 9 is then position (1, 1) of that block.
      if (wideLevel && !bypassed && first[std::size_t(k)] == 0) levels[9] = random.between(0, 1) ? 70000 : -70000;
    }

  PrimStatus want = StatusOk;
  // Intra 16x16 is predicted once, before any residual is added. The smaller intra blocks are
  // predicted inside the loop, because each one may use samples that earlier blocks have just
  // reconstructed.
  if (is16) {
    int pred[16][16];
    model::predictWhole<16>(mb.around(0, 0), !(edges & 4), !(edges & 1), modes[0], pred, depth);
    mb.put(0, 0, pred);
  }
  for (int k = 0; k < f.blocks; ++k) {
    const int bx = f.side == 8 ? 8 * (k % 2) : model::blockX(k), by = f.side == 8 ? 8 * (k / 2) : model::blockY(k);
    const unsigned avail = mb.availability(bx, by, f.side);
    if (f.intra && f.side == 4 && !is16) {
      int pred[4][4];
      // The model still delivers a prediction when it reports a fallback, so reconstruction goes
      // on; a single such block decides the status expected for the whole call.
      if (model::predict4x4(mb.around(bx, by), avail, modes[k], pred, mid)) want = StatusIntraFallback;
      mb.put(bx, by, pred);
    } else if (f.intra && f.side == 8) {
      int pred[8][8];
      model::predict8x8(mb.around(bx, by), avail, modes[k], pred, mid);
      mb.put(bx, by, pred);
    }
    const bool coded = mask >> (k + f.maskShift) & 1;
    const int n = f.side * f.side;
    I64 d[64] = {}, r[64] = {};
    const int32_t* c = levels.data() + first[std::size_t(k)];
    for (int i = 0; coded && i < n; ++i) d[i] = bypassed ? c[i] : dequant(i, c[i]);
    if (is16) {
      // by is a multiple of 4, so by + bx / 4 is the raster index of the block: x 8, y 4 gives 4 +
      // 2 = 6.
      const I64 blockDc = dc[by + bx / 4];
      // With an empty mask there is nothing to add and r stays zero, leaving the bare prediction.
      if (!(mask & 0x1ffff)) {
      } else if (coded) {
        d[0] = blockDc;
        model::residual4x4(reinterpret_cast<I64(&)[16]>(d), bypassed, reinterpret_cast<I64(&)[16]>(r));
      } else if (bypassed) {
        // In bypass a lone DC value belongs to the top left sample only; it is not spread over the
        // block as in the transformed case below.
        r[0] = blockDc;
      } else {
        // Without AC the transform is flat, so each sample gets the same rounded value: a DC of 40
        // gives (40 + 32) >> 6 = 1.
        std::fill(r, r + 16, (blockDc + 32) >> 6);
      }
    } else if (coded && f.side == 4) {
      model::residual4x4(reinterpret_cast<I64(&)[16]>(d), bypassed, reinterpret_cast<I64(&)[16]>(r));
    } else if (coded) {
      if (bypassed) std::copy(d, d + 64, r);
      else {
        model::inverse8x8(reinterpret_cast<I64(&)[64]>(d), reinterpret_cast<I64(&)[64]>(r));
        // The 8x8 model transform stops before the final rounding shift, which is therefore done
        // here.
        for (I64& v : r) v = (v + 32) >> 6;
      }
    }
    mb.add(bx, by, f.side, r, high);
  }

  // The block is exactly as long as the level stream, so that reading a level too many leaves it;
  // the minimum of 4 bytes covers an empty stream.
  GuardedBlock memory(int(std::max<std::size_t>(4, 4 * levels.size())), 1, 0);
  if (!levels.empty()) std::memcpy(memory.origin(), levels.data(), 4 * levels.size());
  int32_t* const start = memory.as<int32_t>();
  int32_t* cursor = start;
  // The record counts its step in samples, the picture in bytes. Bypass is passed as 5 because a
  // nonzero value must count as set, not just 1, and it must have no effect when QP is above 0.
  const ReconstructHighParams_32s16u record{&cursor, picture.block(), picture.step() / 2, mask,
                                            qp,      scale,           bypass ? 5u : 0u,   depth};
  // 0xca sets the low eight bits that carry no neighbour, and the result must not depend on them.
  const unsigned flags = edges | 0xca;
  PrimStatus got = StatusOk;
  switch (f.form) {
    case Form::Inter4x4: got = oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(&record); break;
    case Form::Inter8x8: got = oxaiReconstructLumaInter8x8_H264High_32s16u_IP1R(&record); break;
    case Form::Intra4x4: got = oxaiReconstructLumaIntra4x4_H264High_32s16u_IP1R(&record, modes, flags); break;
    case Form::IntraHalf4x4:
      got = oxaiReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(&record, modes, int(flags));
      break;
    case Form::Intra8x8: got = oxaiReconstructLumaIntra8x8_H264High_32s16u_IP1R(&record, modes, flags); break;
    case Form::IntraHalf8x8:
      got = oxaiReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(&record, modes, int(flags));
      break;
    case Form::Intra16x16:
      got = oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(&record, uint32_t(modes[0]), flags);
      break;
  }
  EXPECT_EQ(got, want);
  // The cursor must end just past the last level, since the next macroblock's levels would follow
  // there.
  EXPECT_EQ(cursor - start, std::ptrdiff_t(levels.size()));
  // Only the 16 samples of each macroblock row are replaced in the snapshot, so a write to the
  // neighbouring samples shows up as a difference too.
  std::vector<uint8_t> expected = before;
  const int rowBytes = 2 * (1 + 16 + 8);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint16_t v = uint16_t(mb.at(x, y));
      std::memcpy(&expected[std::size_t((y + rowAbove) * rowBytes + 2 * (1 + x))], &v, 2);
    }
  EXPECT_TRUE(sameSamples(expected, picture.bytes(), rowBytes));
  EXPECT_TRUE(picture.gapsIntact());
}

TEST(LumaHighMacroblock, MatchesModel) {
  Random random(91);
  // Seven forms, two layouts and 50 trials share one random stream, so changing the number of
  // draws in any case alters all the cases after it.
  for (const FormInfo& f : kForms)
    // Steps count samples and are at least 1: even paddings, downwards, against either guard.
    for (const Layout& layout : {Layout{0, false, Edge::End}, Layout{6, false, Edge::Start}})
      for (int trial = 0; trial < 50; ++trial) runCase(f, random, layout, trial);
}

// Blocks whose scaled magnitudes sum to about 14537, where the transform's values can outgrow 16 bits
// (a lone value at (1, 1) grows by 2.25), and beyond, in patterns that drive the butterflies: every one
// gives the exact residual, in the plane and in the coefficient buffer.
TEST(LumaHighMacroblock, Large8x8SumsStayExact) {
  struct Pattern {
    const char* name;
    int first, count;  // raster positions first..first + count - 1
    bool (*negative)(int k);
  };
  const Pattern patterns[] = {
      {"DC", 0, 1, [](int) { return false; }},
      {"(1, 1), negative", 9, 1, [](int) { return true; }},
      {"(1, 1)", 9, 1, [](int) { return false; }},
      {"row 0, alternating", 0, 8, [](int k) { return (k & 1) != 0; }},
      {"all, positive", 0, 64, [](int) { return false; }},
      {"all, checkerboard", 0, 64, [](int k) { return ((k ^ k >> 3) & 1) != 0; }},
  };
  // QP' 36 and LevelScale 16: each scaled value is 16 times its level.
  constexpr int kDepth = 14, kHigh = (1 << kDepth) - 1, kQp = 36, kStep = 16;
  int16_t scale[64];
  std::fill(scale, scale + 64, int16_t(16));
  // The totals 908 and 909 lie on either side of the sum named above: 16 * 908 = 14528 and 16 *
  // 909 = 14544.
  for (const Pattern& pattern : patterns)
    for (const int total : {900, 908, 909, 1000, 2000}) {
      SCOPED_TRACE(::testing::Message() << pattern.name << ", levels summing to " << total);
      int32_t levels[64] = {};
      for (int i = 0; i < pattern.count; ++i) {
        // The remainder goes to the first positions so that the magnitudes add up to the total
        // exactly: 900 over 64 positions is 14 each, and 15 for the first four.
        const int k = pattern.first + i, magnitude = total / pattern.count + (i < total % pattern.count);
        levels[k] = pattern.negative(k) ? -magnitude : magnitude;
      }
      I64 d[64], r[64];
      for (int k = 0; k < 64; ++k) d[k] = model::dequant8x8(levels[k], 16, kQp);
      model::inverse8x8(d, r);
      std::vector<uint16_t> plane(16 * kStep, uint16_t(8192));
      int32_t coeffs[64];
      // The call replaces the levels with residuals, so it works on a copy.
      std::copy(levels, levels + 64, coeffs);
      int32_t* cursor = coeffs;
      const ReconstructHighParams_32s16u record{&cursor, plane.data(), kStep, 1, kQp, scale, 0, kDepth};
      ASSERT_EQ(oxaiReconstructLumaInter8x8_H264High_32s16u_IP1R(&record), StatusOk);
      for (int k = 0; k < 64; ++k) {
        const I64 residual = (r[k] + 32) >> 6;
        EXPECT_EQ(coeffs[k], residual) << "position " << k;
        // The inner clamp cannot change the outcome: from a sample in 0..kHigh, a residual beyond
        // either limit ends at 0 or kHigh anyway. It merely bounds the addend.
        const I64 want = std::clamp<I64>(8192 + std::clamp<I64>(residual, -kHigh, kHigh), 0, kHigh);
        EXPECT_EQ(plane[std::size_t(k / 8 * kStep + k % 8)], want) << "position " << k;
      }
    }
}

// Intra_16x16 and Intra_8x8: a coded block that has no AC after scaling (no AC level, or one that
// scales to 0) adds (d0 + 32) >> 6 and keeps its scaled values in the coefficient buffer; a block
// with AC keeps its residual there. At QP' 0, LevelScale 4 (4x4) and 16 (8x8) a level of 1 scales to 0.
TEST(LumaHighMacroblock, BlocksWithoutAcKeepTheirScaledValues) {
  constexpr int kDepth = 10, kStep = 24;
  struct Block {
    int position;  // of the one AC level (0: none)
    int level;
    bool hasAc;  // after scaling
  };
  // Level 1 scales to (4 + 8) >> 4 = 0 as 4x4 and (16 + 32) >> 6 = 0 as 8x8, so that block counts
  // as having no AC although a level is coded. Level 100 scales to 25 in both sizes.
  const Block blocks[] = {{0, 0, false}, {5, 1, false}, {1, 100, true}};
  int16_t scale[64];
  const int modes[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  for (const int side : {4, 8}) {
    SCOPED_TRACE(::testing::Message() << "blocks of " << side);
    const int n = side * side, ls = side == 4 ? 4 : 16;
    std::fill(scale, scale + 64, int16_t(ls));
    // 16x16: a DC block whose values all scale to 40; 8x8: a level 400 at position 0 of each block,
    // which scales to 100.
    std::vector<int32_t> levels;
    if (side == 4) {
      levels.assign(16, 0);
      // A lone DC level reaches all 16 blocks equally: (640 * 4 + 32) >> 6 = 40.
      levels[0] = 640;
    }
    // These give flat residuals of (40 + 32) >> 6 = 1 and (100 + 32) >> 6 = 2, so the first block
    // ends at 513 or 514.
    const I64 dc = side == 4 ? 40 : 100;
    for (const Block& b : blocks) {
      std::vector<int32_t> values(std::size_t(n), 0);
      if (side == 8) values[0] = 400;
      values[std::size_t(b.position)] += b.level;
      levels.insert(levels.end(), values.begin(), values.end());
    }
    std::vector<uint16_t> plane(17 * kStep, uint16_t(512));
    int32_t* const start = levels.data();
    int32_t* cursor = start;
    // The 4x4 mask is the DC bit plus three blocks, the 8x8 mask three blocks. The origin is one
    // row and one column into the plane, but the flags 0x35 declare every neighbour unavailable,
    // so DC prediction starts from 512, the middle of 10 bits.
    const ReconstructHighParams_32s16u record{
        &cursor, plane.data() + kStep + 1, kStep, side == 4 ? 0xfu : 0x7u, 0, scale, 0, kDepth};
    ASSERT_EQ(side == 4 ? oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(&record, 2, 0x35)
                        : oxaiReconstructLumaIntra8x8_H264High_32s16u_IP1R(&record, modes, 0x35),
              StatusOk);
    EXPECT_EQ(cursor, start + levels.size());
    const int32_t* out = start + (side == 4 ? 16 : 0);
    // The DC block is replaced in the buffer by its scaled values, 40 in each place.
    for (int k = 0; k < (side == 4 ? 16 : 0); ++k) EXPECT_EQ(start[k], dc) << "DC " << k;
    for (const Block& b : blocks) {
      SCOPED_TRACE(::testing::Message() << "level " << b.level << " at " << b.position);
      I64 d[64] = {}, r[64] = {};
      d[0] = dc;
      if (b.hasAc) d[b.position] = side == 4 ? model::dequant4x4(b.level, ls, 0) : model::dequant8x8(b.level, ls, 0);
      if (!b.hasAc) std::copy(d, d + n, r);
      else if (side == 4) model::inverse4x4(reinterpret_cast<I64(&)[16]>(d), reinterpret_cast<I64(&)[16]>(r));
      else {
        model::inverse8x8(d, r);
        for (I64& v : r) v = (v + 32) >> 6;
      }
      for (int k = 0; k < n; ++k) ASSERT_EQ(out[k], r[k]) << "position " << k;
      out += n;
    }
    // The first block, predicted as 512, receives (d0 + 32) >> 6 in every sample.
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) ASSERT_EQ(plane[std::size_t((y + 1) * kStep + 1 + x)], 512 + ((dc + 32) >> 6));
  }
  // Intra16x16 in bypass: the DC block stays, and a coded block takes its DC at position 0.
  std::vector<int32_t> levels(32, 3);
  // Sixteen distinct DC levels, followed by one coded block filled with 3, so that a value taken
  // from the wrong place is recognisable.
  for (int k = 0; k < 16; ++k) levels[std::size_t(k)] = 10 + k;
  std::vector<uint16_t> plane(17 * kStep, uint16_t(512));
  int32_t* cursor = levels.data();
  const ReconstructHighParams_32s16u record{&cursor, plane.data() + kStep + 1, kStep, 0x3, 0, scale, 1, kDepth};
  ASSERT_EQ(oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(&record, 2, 0x35), StatusOk);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(levels[std::size_t(k)], 10 + k);
  // The stored 3 at position 0 gives way to the first DC value; the other 15 levels are their own
  // residual in bypass.
  EXPECT_EQ(levels[16], 10);
  for (int k = 17; k < 32; ++k) EXPECT_EQ(levels[std::size_t(k)], 3);
}

// Levels beyond 16 bits leave the short products: the block is redone exactly, 4x4 and 8x8 alike.
TEST(LumaHighMacroblock, WideLevelsStayExact) {
  constexpr int kDepth = 14, kHigh = (1 << kDepth) - 1, kQp = 24, kStep = 16;
  int16_t scale[64];
  // Factors that vary by position reveal a scale applied at the wrong index.
  for (int k = 0; k < 64; ++k) scale[k] = int16_t(16 + k % 5);
  for (const int side : {4, 8})
    for (const int wide : {40000, -40000, 70000, -32769}) {
      SCOPED_TRACE(::testing::Message() << side << "x" << side << ", a level of " << wide);
      const int n = side * side;
      int32_t levels[64] = {};
      for (int i = 0; i < n; ++i) levels[i] = (i * 7) % 5 - 2;
      // Index side + 1 is position (1, 1) in either size. The value -32769 is the first one below
      // the 16-bit range.
      levels[side + 1] = wide;
      I64 d[64] = {}, r[64] = {};
      for (int i = 0; i < n; ++i)
        d[i] = side == 8 ? model::dequant8x8(levels[i], scale[i], kQp) : model::dequant4x4(levels[i], scale[i], kQp);
      if (side == 4) {
        model::residual4x4(reinterpret_cast<I64(&)[16]>(d), false, reinterpret_cast<I64(&)[16]>(r));
      } else {
        model::inverse8x8(d, r);
        for (I64& v : r) v = (v + 32) >> 6;
      }
      std::vector<uint16_t> plane(16 * kStep, uint16_t(8192));
      int32_t* cursor = levels;
      // Block 0 is bit 1 in the 4x4 mask and bit 0 in the 8x8 mask.
      const ReconstructHighParams_32s16u record{&cursor, plane.data(), kStep, side == 4 ? 2u : 1u,
                                                kQp,     scale,        0,     kDepth};
      ASSERT_EQ(side == 4 ? oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(&record)
                          : oxaiReconstructLumaInter8x8_H264High_32s16u_IP1R(&record),
                StatusOk);
      EXPECT_EQ(cursor - levels, n);
      // All 256 samples are checked, so that the uncoded rest of the macroblock must still be
      // 8192.
      for (int k = 0; k < 256; ++k) {
        const int y = k / 16, x = k % 16;
        const I64 want = x < side && y < side
                             ? std::clamp<I64>(8192 + std::clamp<I64>(r[y * side + x], -kHigh, kHigh), 0, kHigh)
                             : 8192;
        EXPECT_EQ(plane[std::size_t(y * kStep + x)], want) << "at " << x << ", " << y;
      }
    }
}

// One trial of the tests at the ends of the ranges: a bit depth, QP', LevelScale factors from
// extremeLevelScale and the largest level magnitude.
struct ExtremeTrial {
  // depth has to stay declared before high, because members are initialised in declaration order
  // and high is computed from depth.
  int depth, high, qp;
  int16_t ls[16];
  int most;
  ExtremeTrial(Random& random, int trial)
      : depth(std::array{9, 10, 12, 14}[std::size_t(trial % 4)]), high((1 << depth) - 1) {
    qp = random.between(0, 6 * depth + 3);
    extremeLevelScale(random, ls);
    // The largest of these magnitudes, 40000, lies beyond 16 bits, so both narrow and wide levels
    // occur.
    most = std::array{1, 30, 1000, 40000}[std::size_t(random.between(0, 3))];
  }
};

// Runs `body(random, trial, index)` on `count` trials, up to the first failure.
template <class Body>
void forEachExtremeTrial(std::uint32_t seed, int count, Body body) {
  Random random(seed);
  // An ASSERT inside the body returns only from the body, so the loop itself has to look for a
  // failure and stop.
  for (int index = 0; index < count && !::testing::Test::HasFailure(); ++index) {
    const ExtremeTrial trial(random, index);
    body(random, trial, index);
  }
}

// Inter 4x4 blocks, pairs and lone ones, at the ends of the factors' and the levels' ranges wherever
// the exact values fit 32 bits: the model's samples, and its residual in the coefficient buffer.
TEST(LumaHighMacroblock, Inter4x4AtExtremes) {
  constexpr int kStep = 16;
  forEachExtremeTrial(78, 20000, [&](Random& random, const ExtremeTrial& t, int trial) {
    const int depth = t.depth, high = t.high, qp = t.qp, most = t.most;
    const int16_t* const ls = t.ls;
    // Blocks 0 to 3, the upper left quadrant: two pairs, or a pair and a lone block.
    const uint32_t coded = uint32_t(random.between(1, 15));
    std::vector<int32_t> levels;
    std::vector<I64> residual;
    bool fits = true;
    for (int k = 0; k < 4; ++k) {
      if (!(coded >> k & 1)) continue;
      I64 d[16], r[16];
      for (int i = 0; i < 16; ++i) {
        levels.push_back(random.between(0, 2) ? 0 : random.between(-most, most));
        d[i] = model::dequant4x4(levels.back(), ls[i], qp);
        // The bound of 2^24 leaves room for the transform: summing 16 such values stays below
        // 2^28, well within 32 bits. Trials beyond it are dropped as a whole after the loop.
        fits = fits && std::llabs(d[i]) < (1 << 24);
      }
      model::residual4x4(d, false, r);
      residual.insert(residual.end(), r, r + 16);
    }
    if (!fits) return;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", depth " << depth << ", QP " << qp << ", blocks "
                                      << coded);
    std::vector<uint16_t> plane(8 * kStep), want;
    for (uint16_t& v : plane) v = uint16_t(random.between(0, high));
    want = plane;
    // k walks the block positions and n only the coded ones, because the residuals are packed
    // without gaps.
    for (int k = 0, n = 0; k < 4; ++k) {
      if (!(coded >> k & 1)) continue;
      for (int i = 0; i < 16; ++i) {
        // Maps sample i of block k to the plane: k 3, i 5 is row 4 + 1 and column 4 + 1, so index
        // 5 * 16 + 5 = 85.
        uint16_t& v = want[std::size_t((4 * (k / 2) + i / 4) * kStep + 4 * (k % 2) + i % 4)];
        v = uint16_t(std::clamp<I64>(v + std::clamp<I64>(residual[std::size_t(16 * n + i)], -high, high), 0, high));
      }
      ++n;
    }
    int32_t* cursor = levels.data();
    const ReconstructHighParams_32s16u record{&cursor, plane.data(), kStep, coded << 1, qp, ls, 0, depth};
    ASSERT_EQ(oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(&record), StatusOk);
    EXPECT_EQ(cursor - levels.data(), std::ptrdiff_t(levels.size()));
    EXPECT_EQ(plane, want);
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], residual[i]) << "at " << i;
  });
}

// Intra_16x16 at the same ends, with DC values from the whole 16-bit range and beyond: prediction mid
// (DC without neighbours), the model's samples, and in the coefficient buffer the residual of each
// block with AC after scaling and the scaled values of one without.
TEST(LumaHighMacroblock, Intra16x16AtExtremes) {
  constexpr int kStep = 16;
  forEachExtremeTrial(79, 10000, [&](Random& random, const ExtremeTrial& t, int trial) {
    const int depth = t.depth, high = t.high, qp = t.qp, most = t.most;
    const int16_t* const ls = t.ls;
    // Bit 0 is always set, so every trial has a DC block, even when no other block is coded.
    const uint32_t cbp = uint32_t(random.between(0, 0xffff)) << 1 | 1;
    I64 c[16], dc[16];
    for (I64& v : c) v = random.between(-most, most);
    model::lumaDc(c, ls[0], qp, dc);
    bool fits = std::all_of(dc, dc + 16, [](I64 v) { return std::llabs(v) < (1 << 24); });
    std::vector<int32_t> levels(c, c + 16), want(levels.size());
    std::copy(dc, dc + 16, want.begin());
    // The expected samples start at the mid value because DC prediction without neighbours gives
    // it; the plane gets random contents, which must not leak into the result.
    std::vector<uint16_t> plane(16 * kStep), samples(plane.size(), uint16_t(1 << (depth - 1)));
    for (uint16_t& v : plane) v = uint16_t(random.between(0, high));
    for (int k = 0; k < 16; ++k) {
      const int x = model::blockX(k), y = model::blockY(k);
      I64 d[16] = {}, r[16];
      const bool coded = cbp >> (k + 1) & 1;
      bool ac = false;
      for (int i = 1; coded && i < 16; ++i) {
        levels.push_back(random.between(0, 2) ? 0 : random.between(-most, most));
        d[i] = model::dequant4x4(levels.back(), ls[i], qp);
        fits = fits && std::llabs(d[i]) < (1 << 24);
        // AC is judged after scaling: a block whose levels all scale to 0 counts as having none.
        ac = ac || d[i] != 0;
      }
      // The 15 AC levels are already appended, so inserting before them makes this the first of
      // the block's 16. Its random value must not influence anything.
      if (coded) levels.insert(levels.end() - 15, random.between(-most, most));  // position 0, unused
      d[0] = dc[y + x / 4];
      model::residual4x4(d, false, r);
      // The transform result is expected only where AC remains; otherwise the buffer must hold the
      // DC value followed by zeros.
      if (coded) want.insert(want.end(), ac ? r : d, (ac ? r : d) + 16);
      // Uncoded blocks pass through here as well, since their DC value still changes the samples.
      for (int i = 0; i < 16; ++i) {
        uint16_t& v = samples[std::size_t((y + i / 4) * kStep + x + i % 4)];
        v = uint16_t(std::clamp<I64>(v + std::clamp<I64>(r[i], -high, high), 0, high));
      }
    }
    if (!fits) return;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", depth " << depth << ", QP " << qp << ", cbp " << cbp);
    int32_t* cursor = levels.data();
    const ReconstructHighParams_32s16u record{&cursor, plane.data(), kStep, cbp, qp, ls, 0, depth};
    ASSERT_EQ(oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(&record, 2, 0x35), StatusOk);
    EXPECT_EQ(cursor - levels.data(), std::ptrdiff_t(levels.size()));
    EXPECT_EQ(plane, samples);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(levels[i], want[i]) << "at " << i;
  });
}

// A refused call must neither move the cursor nor write a sample, which is checked after each case
// along with the status.
TEST(LumaHighMacroblock, Statuses) {
  alignas(16) uint16_t plane[32 * 18] = {};
  int32_t levels[256] = {};
  int32_t* cursor = levels;
  int16_t scale[64] = {};
  int modes[16] = {};
  int bad[16] = {};
  // The 4x4 modes end at 8, so 9 is the first value out of range.
  bad[0] = 9;
  const auto record = [&](int step, int qp, int depth) {
    // plane + 33 is row 1, column 1 at a step of 32, so the neighbours above and to the left lie
    // inside the array. The mask codes the DC bit and all 16 blocks.
    return ReconstructHighParams_32s16u{&cursor, plane + 33, step, 0x1ffff, qp, scale, 0, depth};
  };
  struct Case {
    const char* name;
    std::function<PrimStatus()> call;
    PrimStatus want;
  };
  const Case cases[] = {
      {"no record", [&] { return oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(nullptr); }, StatusNullPointer},
      {"step 0",
       [&] {
         auto r = record(0, 0, 10);
         return oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(&r);
       },
       StatusStepTooSmall},
      {"QP 64 at 10 bits",
       [&] {
         auto r = record(32, 64, 10);
         return oxaiReconstructLumaInter8x8_H264High_32s16u_IP1R(&r);
       },
       StatusParamOutOfBounds},
      {"QP -1",
       [&] {
         auto r = record(32, -1, 10);
         return oxaiReconstructLumaIntra8x8_H264High_32s16u_IP1R(&r, modes, 0);
       },
       StatusParamOutOfBounds},
      {"no modes",
       [&] {
         auto r = record(32, 0, 10);
         return oxaiReconstructLumaIntra4x4_H264High_32s16u_IP1R(&r, nullptr, 0);
       },
       StatusNullPointer},
      {"mode 9 first",
       [&] {
         auto r = record(32, 0, 10);
         return oxaiReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(&r, bad, 0);
       },
       StatusParamOutOfBounds},
      {"16x16 mode 4",
       [&] {
         auto r = record(32, 0, 10);
         return oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r, 4, 0);
       },
       StatusParamOutOfBounds},
      {"16x16 plane without corner",
       [&] {
         auto r = record(32, 0, 10);
         return oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r, 3, 16);
       },
       StatusIntraNeighbourMissing},
  };
  for (const Case& c : cases) {
    // The cursor is reset so that one case that moves it cannot make the following cases fail.
    cursor = levels;
    EXPECT_EQ(c.call(), c.want) << c.name;
    EXPECT_EQ(cursor, levels) << c.name;
    for (uint16_t v : plane) ASSERT_EQ(v, 0) << c.name;
  }
  // QP 63 is the last one accepted at 10 bits, next to the refused 64 above. Its 16 blocks take
  // exactly the 256 levels available.
  auto r = record(32, 63, 10);
  EXPECT_EQ(oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(&r), StatusOk);
}

}  // namespace
}  // namespace oxavc::test
