// 8-bit luma macroblock reconstruction against the model of 8.3 and 8.5, in guarded planes.
#include <gtest/gtest.h>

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

// Forms with Flat in their name call the entry points that take neither a LevelScale array nor a
// bypass flag, and the Half forms cover 16x8 samples. Each kForms row ties a value to its
// geometry, and runCase picks the library call by the value, so a new form needs both a row there
// and a case in that switch.
enum class Form {
  InterFlat,
  Inter4x4,
  Inter8x8,
  IntraFlat,
  IntraHalfFlat,
  IntraHalf4x4,
  Intra4x4,
  Intra8x8,
  IntraHalf8x8,
  Intra16x16Flat,
  Intra16x16
};
// Holds what differs between the forms so that runCase can treat them in one path. In each row 16
// x height equals blocks x side x side, for example 16 x 8 = 2 x 64 for the half macroblock of 8x8
// blocks.
struct FormInfo {
  const char* name;
  Form form;
  int height, blocks, side;  // rows, blocks, block side
  bool intra, flat;
  // A shift of 1 leaves bit 0 free of blocks; the 16x16 forms use that bit to announce their
  // separate DC levels.
  int maskShift;  // codedBlockMask bit of block k is k + maskShift
};
constexpr FormInfo kForms[] = {
    {"InterMB", Form::InterFlat, 16, 16, 4, false, true, 1},
    {"Inter4x4MB", Form::Inter4x4, 16, 16, 4, false, false, 1},
    {"Inter8x8MB", Form::Inter8x8, 16, 4, 8, false, false, 0},
    {"IntraMB", Form::IntraFlat, 16, 16, 4, true, true, 1},
    {"IntraHalfMB", Form::IntraHalfFlat, 8, 8, 4, true, true, 0},
    {"IntraHalf4x4MB", Form::IntraHalf4x4, 8, 8, 4, true, false, 0},
    {"Intra4x4MB", Form::Intra4x4, 16, 16, 4, true, false, 1},
    {"Intra8x8MB", Form::Intra8x8, 16, 4, 8, true, false, 0},
    {"IntraHalf8x8MB", Form::IntraHalf8x8, 8, 2, 8, true, false, 0},
    {"Intra16x16MB", Form::Intra16x16Flat, 16, 16, 4, true, true, 1},
    {"Intra_16x16MB", Form::Intra16x16, 16, 16, 4, true, false, 1},
};

// One random case. The 4x4 forms use only the first 16 scale factors and the 16x16 forms only
// modes[0]. The levels start with the 16 DC levels, if there are any, and go on with 16 or 64 for
// each coded block in block order.
struct Draw {
  int qp;
  bool bypass;
  uint32_t mask;
  unsigned edges;
  int modes[16];
  int16_t scale[64];
  std::vector<int16_t> levels;  // in the order the cursor reads them
};

// Gives the model's dequantised value of level c at raster position k. For flat forms the factor
// is normAdjust << (qp / 6), the division binding first: QP 28 at position 0 gives 16 << 4 = 256.
// The other forms go through the scale matrix.
I64 dequant(const FormInfo& f, const Draw& d, int k, I64 c) {
  if (f.flat) return c * (model::normAdjust4x4(d.qp % 6, k / 4, k % 4) << d.qp / 6);
  return f.side == 8 ? model::dequant8x8(c, d.scale[k], d.qp) : model::dequant4x4(c, d.scale[k], d.qp);
}

// Levels of one block whose dequantised values keep every 16-bit sum of the transform in range.
void drawBlock(Random& random, const FormInfo& f, const Draw& d, bool bypassed, std::vector<int16_t>& out,
               bool skipDc) {
  // A 4x4 transform grows a value at most 12.25 times and an 8x8 one 64 times, so 2000 x 12.25 =
  // 24500 and 500 x 64 = 32000 both stay below 32767.
  const int n = f.side * f.side, bound = f.side == 8 ? 500 : 2000;
  for (int k = 0; k < n; ++k) {
    // The || binds tighter than the conditional, so a nonzero draw from 0..2 gives a zero level
    // and blocks come out sparse.
    I64 c = random.between(0, 2) || (skipDc && k == 0) ? 0 : random.between(-40, 40);
    // Bypassed levels are residuals themselves and meet no transform, so they need no bound. The
    // others are halved until they fit; division truncates toward zero, so the loop ends at 0 at
    // the latest. At flat QP 28, position 0, a level of 40 goes 40, 20, 10, 5, because 5 x 256 =
    // 1280 is the first value within 2000.
    if (bypassed) c = random.between(-300, 300);
    else
      while (c && std::llabs(dequant(f, d, k, c)) > bound) c /= 2;
    out.push_back(int16_t(c));
  }
}

// Runs one macroblock through the library and the model; returns the library's status.
void runCase(const FormInfo& f, Random& random, const Layout& layout, int trial) {
  Draw d{};
  // Bypass takes effect only at QP 0, which a plain draw from 0..51 would seldom give; forcing it
  // on trials 0, 7, 14 and so on gives each form and layout six such trials.
  d.qp = trial % 7 == 0 ? 0 : random.between(0, 51);
  d.bypass = !f.flat && random.between(0, 1);
  const bool bypassed = d.bypass && d.qp == 0;
  // A set bit means a neighbour is missing: 1 is the left column, 4 the row above, 16 the corner
  // and 32 the samples above to the right. The mask 0x35 keeps just these four.
  d.edges = unsigned(random.between(0, 63)) & 0x35;
  for (int& m : d.modes)
    m = f.form == Form::Intra16x16Flat || f.form == Form::Intra16x16 ? random.between(0, 3) : random.between(0, 8);
  if (f.form == Form::Intra16x16Flat || f.form == Form::Intra16x16) {
    // Only modes whose neighbours are present.
    const unsigned needs[4] = {4, 1, 0, 21};
    // Mode 2 needs no neighbour, so it replaces a mode that would be refused. Plane prediction
    // needs 21 = 16 + 4 + 1, so with only the corner missing, 21 & 16 is nonzero and mode 3
    // becomes 2.
    if (needs[d.modes[0]] & d.edges) d.modes[0] = 2;
  }
  // Each factor chooses for itself between the flat value and a multiple of 16 from 128 to 1280,
  // so a matrix can mix both. The index k % 16 keeps the 4x4 lookup in range while all 64 entries
  // are filled.
  for (int k = 0; k < 64; ++k)
    d.scale[k] = int16_t(random.between(0, 1) ? (f.side == 8 ? model::flatLevelScale8x8(d.qp % 6, k)
                                                             : model::flatLevelScale4x4(d.qp % 6, k % 16))
                                              : random.between(8, 80) * 16);
  const uint32_t blockBits = (1u << f.blocks) - 1;
  // The draw includes 65536 itself, whose bit 16 is no block's; blockBits removes it before the
  // shift moves the bits to their places.
  d.mask = (uint32_t(random.between(0, 1 << 16)) & blockBits) << f.maskShift;
  // The DC levels are present whenever the draw from 0..3 is not 0, so macroblocks with coded
  // blocks but no DC occur too.
  const bool has16x16Dc = (f.form == Form::Intra16x16Flat || f.form == Form::Intra16x16) && random.between(0, 3);
  if (has16x16Dc) d.mask |= 1;
  d.mask |= uint32_t(random.between(0, 1)) << 28;  // ignored bits

  SCOPED_TRACE(::testing::Message() << f.name << ", trial " << trial << ", QP " << d.qp << ", bypass " << d.bypass
                                    << ", edges " << d.edges << ", mask 0x" << std::hex << d.mask << ", "
                                    << describe(layout));

  // The model's macroblock and the coefficients.
  model::Macroblock mb;
  mb.height = f.height;
  mb.edges = f.intra ? d.edges : 0;
  // 0x34 joins the three bits for samples above the block. Only when all three are missing is the
  // row left out of the plane, so that a library read of it faults. Inter forms have no such row
  // at all.
  const bool rowAbove = f.intra && (mb.edges & 0x34) != 0x34;
  // One column on the left and eight on the right: the upper right 8x8 block can use eight samples
  // beyond the macroblock's own width.
  Neighbourhood<uint8_t> picture(16, f.height, 1, 8, rowAbove, layout);
  picture.fill(random, trial % 3 == 0 ? Fill::Extremes : Fill::Uniform);
  // The model starts from the same samples as the library, the block's own included: for the inter
  // forms these are the prediction to which the residual is added.
  for (int y = rowAbove ? -1 : 0; y < f.height; ++y)
    for (int x = -1; x < 24; ++x) mb.at(x, y) = picture.get(x, y);
  const std::vector<uint8_t> before = picture.bytes();

  I64 dc[16] = {};
  if (has16x16Dc) {
    // DC levels whose dequantised values stay small.
    std::vector<int16_t> levels(16);
    // Each round halves the range of the levels. From shrink 5 on, 20 / 32 truncates to 0, all DC
    // values are 0 and the loop ends; the cap of 20 keeps the shift itself in range.
    for (int shrink = 0;; ++shrink) {
      I64 c[16];
      for (int k = 0; k < 16; ++k) c[k] = levels[k] = int16_t(random.between(-20, 20) / (1 << std::min(shrink, 20)));
      // With bypass the DC levels are used as they are, so they need no bound and the first draw
      // is kept.
      if (bypassed) {
        std::copy(c, c + 16, dc);
        break;
      }
      // lumaDc takes its factor in LevelScale units, hence 16 times normAdjust for the flat form.
      model::lumaDc(c, f.flat ? 16 * model::normAdjust4x4(d.qp % 6, 0, 0) : d.scale[0], d.qp, dc);
      if (std::all_of(dc, dc + 16, [](I64 v) { return std::llabs(v) <= 600; })) break;
    }
    // The DC levels must enter the stream before any block's levels, since the cursor meets them
    // first.
    d.levels.insert(d.levels.end(), levels.begin(), levels.end());
  }

  // Reconstruct in the model, block by block, drawing each coded block's levels.
  std::vector<std::size_t> firstLevel(16, 0);
  for (int k = 0; k < f.blocks; ++k)
    if (d.mask >> (k + f.maskShift) & 1) {
      // An offset rather than a pointer, because the vector may move while later blocks are
      // appended.
      firstLevel[std::size_t(k)] = d.levels.size();
      drawBlock(random, f, d, bypassed, d.levels, false);
    }
  PrimStatus want = StatusOk;
  // 16x16 prediction is made once from the outer neighbours, before any residual changes the
  // macroblock.
  if (f.form == Form::Intra16x16Flat || f.form == Form::Intra16x16) {
    int pred[16][16];
    model::predictWhole<16>(mb.around(0, 0), !(mb.edges & 4), !(mb.edges & 1), d.modes[0], pred);
    mb.put(0, 0, pred);
  }
  // Bits above the block bits, such as bit 28 set above, do not count as coded. For side 4, bit 0
  // counts too, so DC levels alone are enough.
  const bool anyCoded = (d.mask & (f.side == 8 ? 0xffffu : 0x1ffffu)) != 0;
  // Prediction and residual must alternate block by block, since a later intra block predicts from
  // the finished samples of earlier ones.
  for (int k = 0; k < f.blocks; ++k) {
    const int bx = f.side == 8 ? 8 * (k % 2) : model::blockX(k), by = f.side == 8 ? 8 * (k / 2) : model::blockY(k);
    const unsigned avail = mb.availability(bx, by, f.side);
    if (f.intra && f.side == 4 && f.form != Form::Intra16x16Flat && f.form != Form::Intra16x16) {
      int pred[4][4];
      // A fallback changes only the expected status: reconstruction goes on and the samples are
      // still compared. The 8x8 branch below sets no such status, so those forms are expected to
      // return StatusOk.
      if (model::predict4x4(mb.around(bx, by), avail, d.modes[k], pred)) want = StatusIntraFallback;
      mb.put(bx, by, pred);
    } else if (f.intra && f.side == 8) {
      int pred[8][8];
      model::predict8x8(mb.around(bx, by), avail, d.modes[k], pred);
      mb.put(bx, by, pred);
    }
    const bool coded = d.mask >> (k + f.maskShift) & 1;
    const int n = f.side * f.side;
    I64 values[64] = {}, r[64] = {};
    const int16_t* c = d.levels.data() + firstLevel[std::size_t(k)];
    // Levels of a block that is not coded are never read; its firstLevel is still 0 and would
    // point at another block's data.
    for (int i = 0; coded && i < n; ++i) values[i] = bypassed ? c[i] : dequant(f, d, i, c[i]);
    if (f.form == Form::Intra16x16Flat || f.form == Form::Intra16x16) {
      // by is already four times the block row, so the sum is a raster index: the block at x = 8,
      // y = 4 takes dc[4 + 2].
      const I64 blockDc = dc[by + bx / 4];
      if (!anyCoded) {
      } else if (bypassed) {
        // The separate DC replaces whatever level the block itself carries at position 0, in
        // bypass as well as in the transform.
        values[0] = blockDc;
        std::copy(values, values + 16, r);
        if (!coded) std::fill(r + 1, r + 16, 0);
      } else if (coded) {
        values[0] = blockDc;
        model::inverse4x4(reinterpret_cast<I64(&)[16]>(values), reinterpret_cast<I64(&)[16]>(r));
      } else {
        // With only a DC the transform is a constant: 600 gives (600 + 32) >> 6 = 9 in all 16
        // samples.
        std::fill(r, r + 16, (blockDc + 32) >> 6);
      }
    } else if (coded && f.side == 4) {
      model::residual4x4(reinterpret_cast<I64(&)[16]>(values), bypassed, reinterpret_cast<I64(&)[16]>(r));
    } else if (coded) {
      if (bypassed) std::copy(values, values + 64, r);
      else {
        model::inverse8x8(reinterpret_cast<I64(&)[64]>(values), reinterpret_cast<I64(&)[64]>(r));
        // inverse8x8 leaves the final rounding to its caller, whereas the results of inverse4x4
        // are added as they are.
        for (I64& v : r) v = (v + 32) >> 6;
      }
    }
    mb.add(bx, by, f.side, r);
  }

  // The library, with the coefficients ending at a guard page.
  GuardedBlock memory(int(std::max<std::size_t>(2, 2 * d.levels.size())), 1, 0);
  if (!d.levels.empty()) std::memcpy(memory.origin(), d.levels.data(), 2 * d.levels.size());
  int16_t* const first = memory.as<int16_t>();
  int16_t* cursor = first;
  // 0xca is the complement of 0x35, so each bit without meaning is set and must change nothing.
  const uint8_t edges = uint8_t(d.edges | 0xca);  // the other bits are ignored
  uint8_t* const p = picture.block();
  const int step = picture.step();
  PrimStatus got = StatusOk;
  switch (f.form) {
    case Form::InterFlat: got = oxaiReconstructLumaInterMB_H264_16s8u_C1R(&cursor, p, step, d.mask, d.qp); break;
    case Form::Inter4x4:
      got = oxaiReconstructLumaInter4x4MB_H264_16s8u_C1R(&cursor, p, step, d.mask, d.qp, d.scale, d.bypass);
      break;
    case Form::Inter8x8:
      got = oxaiReconstructLumaInter8x8MB_H264_16s8u_C1R(&cursor, p, step, d.mask, d.qp, d.scale, d.bypass);
      break;
    case Form::IntraFlat:
      got = oxaiReconstructLumaIntraMB_H264_16s8u_C1R(&cursor, p, step, d.modes, d.mask, d.qp, edges);
      break;
    case Form::IntraHalfFlat:
      got = oxaiReconstructLumaIntraHalfMB_H264_16s8u_C1R(&cursor, p, step, d.modes, d.mask, d.qp, edges);
      break;
    case Form::IntraHalf4x4:
      got = oxaiReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(&cursor, p, step, d.modes, d.mask, d.qp, edges, d.scale,
                                                             d.bypass);
      break;
    case Form::Intra4x4:
      got = oxaiReconstructLumaIntra4x4MB_H264_16s8u_C1R(&cursor, p, step, d.modes, d.mask, d.qp, edges, d.scale,
                                                         d.bypass);
      break;
    case Form::Intra8x8:
      got = oxaiReconstructLumaIntra8x8MB_H264_16s8u_C1R(&cursor, p, step, d.modes, d.mask, d.qp, edges, d.scale,
                                                         d.bypass);
      break;
    case Form::IntraHalf8x8:
      got = oxaiReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(&cursor, p, step, d.modes, d.mask, d.qp, edges, d.scale,
                                                             d.bypass);
      break;
    case Form::Intra16x16Flat:
      got = oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R(&cursor, p, step, d.modes[0], d.mask, d.qp, edges);
      break;
    case Form::Intra16x16:
      got = oxaiReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&cursor, p, step, uint32_t(d.modes[0]), d.mask,
                                                            uint32_t(d.qp), edges, d.scale, d.bypass);
      break;
  }
  EXPECT_EQ(got, want);
  const bool consumed = f.side == 8 || anyCoded || !(f.form == Form::Intra16x16Flat || f.form == Form::Intra16x16);
  // The cursor must advance by exactly the levels drawn: DC levels plus three coded 4x4 blocks
  // make 16 + 3 x 16 = 64.
  EXPECT_EQ(cursor - first, consumed ? std::ptrdiff_t(d.levels.size()) : 0);

  std::vector<uint8_t> expected = before;
  const int rowBytes = 1 + 16 + 8;
  // Only the 16 columns of the block take the model's samples; the neighbours keep their old
  // bytes, so a stray write into them shows up. rowAbove counts as 1 and skips the extra row.
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < 16; ++x) expected[std::size_t((y + rowAbove) * rowBytes + 1 + x)] = uint8_t(mb.at(x, y));
  EXPECT_TRUE(sameSamples(expected, picture.bytes(), rowBytes));
  EXPECT_TRUE(picture.gapsIntact());
}

TEST(LumaMacroblock, MatchesModel) {
  // One generator serves all forms and layouts, so adding or skipping a case changes the draws of
  // those after it.
  Random random(71);
  for (const FormInfo& f : kForms)
    for (const Layout& layout : kLayouts) {
      if (f.form == Form::IntraHalfFlat && layout.upwards) continue;  // this form takes positive steps only
      for (int trial = 0; trial < 40; ++trial) runCase(f, random, layout, trial);
    }
}

// 8x8 blocks whose values pass dequantisation unchanged (QP 36, LevelScale 1). Block 0's row sums
// leave 16 bits and saturate, so that its columns 0, 3, 4 and 7 reach 32767 and the others 0; block
// 1's values are large but their sums fit, and it matches the model.
TEST(LumaMacroblock, Inter8x8LargeSums) {
  uint8_t plane[16 * 16];
  std::memset(plane, 100, sizeof plane);
  // Two blocks of 64 levels follow each other. The two 32767 stand in columns 0 and 4 of row 0,
  // whose sum saturates and whose difference is 0.
  int16_t levels[128] = {32767, 0, 0, 0, 32767}, scale[64];
  levels[64] = 12000, levels[65] = -6000;
  std::fill(scale, scale + 64, int16_t(1));
  int16_t* cursor = levels;
  ASSERT_EQ(oxaiReconstructLumaInter8x8MB_H264_16s8u_C1R(&cursor, plane, 16, 3, 36, scale, 0), StatusOk);
  EXPECT_EQ(cursor, levels + 128);
  // The sums of block 1 peak at 12000 + 1.5 x 6000 = 21000, within 16 bits.
  I64 d[64] = {12000, -6000}, x[64];
  model::inverse8x8(d, x);
  for (int y = 0; y < 16; ++y)
    for (int k = 0; k < 16; ++k) {
      // Rows 8 to 15 belong to blocks 2 and 3, which mask 3 leaves uncoded. In block 0 the
      // residual 32767 >> 6 = 511 pushes 100 past 255.
      const int want = y >= 8  ? 100
                       : k < 8 ? (k % 4 == 0 || k % 4 == 3 ? 255 : 100)
                               : int(model::clip(100 + ((x[8 * y + k - 8] + 32) >> 6), 255));
      EXPECT_EQ(plane[16 * y + k], want) << y << ", " << k;
    }
}

// Refusals write nothing and leave the cursor; a bad mode met block by block keeps earlier blocks.
TEST(LumaMacroblock, Statuses) {
  alignas(16) uint8_t plane[26 * 18];
  const auto reset = [&] { std::memset(plane, 77, sizeof plane); };
  // Row 1, column 1 of a plane with a step of 26, so that neighbours exist above, to the left and
  // to the right, and a write just outside the block is seen.
  uint8_t* const p = plane + 27;
  int16_t levels[256] = {}, scale[64] = {};
  int16_t* cursor = levels;
  int16_t* empty = nullptr;
  int modes[16] = {};
  int bad[16] = {};
  // Only the last mode is bad, so a call that checked modes while reconstructing would already
  // have written 15 blocks. Passing bad + 8 puts the same mode last among the eight of a half
  // macroblock.
  bad[15] = 9;
  struct Case {
    const char* name;
    std::function<PrimStatus()> call;
    PrimStatus want;
  };
  // Where a call has two wrong arguments, the expected status fixes the order of the checks: the
  // half form with step 0 and QP 52 must report the step. Mask 0x20000 sets bit 17, past the last
  // block bit 16, so nothing is coded.
  const Case cases[] = {
      {"inter, no cursor", [&] { return oxaiReconstructLumaInterMB_H264_16s8u_C1R(nullptr, p, 26, 2, 0); },
       StatusNullPointer},
      {"inter, empty cursor", [&] { return oxaiReconstructLumaInterMB_H264_16s8u_C1R(&empty, p, 26, 2, 0); },
       StatusNullPointer},
      {"inter, QP -1", [&] { return oxaiReconstructLumaInterMB_H264_16s8u_C1R(&cursor, p, 26, 2, -1); },
       StatusParamOutOfBounds},
      {"inter 4x4, no scale",
       [&] { return oxaiReconstructLumaInter4x4MB_H264_16s8u_C1R(&cursor, p, 26, 2, 0, nullptr, 1); },
       StatusNullPointer},
      {"inter 4x4, QP 52",
       [&] { return oxaiReconstructLumaInter4x4MB_H264_16s8u_C1R(&cursor, p, 26, 2, 52, scale, 0); },
       StatusParamOutOfBounds},
      {"inter 4x4, nothing coded",
       [&] { return oxaiReconstructLumaInter4x4MB_H264_16s8u_C1R(&cursor, p, 26, 0x20000, 0, scale, 0); }, StatusOk},
      {"inter 8x8, QP 52",
       [&] { return oxaiReconstructLumaInter8x8MB_H264_16s8u_C1R(&cursor, p, 26, 1, 52, scale, 0); },
       StatusParamOutOfBounds},
      {"intra, no modes", [&] { return oxaiReconstructLumaIntraMB_H264_16s8u_C1R(&cursor, p, 26, nullptr, 2, 0, 0); },
       StatusNullPointer},
      {"intra, QP 52", [&] { return oxaiReconstructLumaIntraMB_H264_16s8u_C1R(&cursor, p, 26, modes, 2, 52, 0); },
       StatusParamOutOfBounds},
      {"intra, mode 9 at block 15",
       [&] { return oxaiReconstructLumaIntraMB_H264_16s8u_C1R(&cursor, p, 26, bad, 2, 0, 0); }, StatusParamOutOfBounds},
      {"intra half 4x4, mode 9",
       [&] { return oxaiReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(&cursor, p, 26, bad + 8, 1, 0, 0, scale, 0); },
       StatusParamOutOfBounds},
      {"intra half, step 0",
       [&] { return oxaiReconstructLumaIntraHalfMB_H264_16s8u_C1R(&cursor, p, 0, modes, 1, 52, 0); },
       StatusStepTooSmall},
      {"intra half, QP 52",
       [&] { return oxaiReconstructLumaIntraHalfMB_H264_16s8u_C1R(&cursor, p, 26, modes, 1, 52, 0); },
       StatusParamOutOfBounds},
      {"intra half 4x4, QP 52",
       [&] { return oxaiReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(&cursor, p, 26, modes, 1, 52, 0, scale, 0); },
       StatusParamOutOfBounds},
      {"intra 4x4, QP -1",
       [&] { return oxaiReconstructLumaIntra4x4MB_H264_16s8u_C1R(&cursor, p, 26, modes, 2, -1, 0, scale, 0); },
       StatusParamOutOfBounds},
      {"intra 4x4, no scale",
       [&] { return oxaiReconstructLumaIntra4x4MB_H264_16s8u_C1R(&cursor, p, 26, modes, 2, 0, 0, nullptr, 0); },
       StatusNullPointer},
      {"intra 8x8, QP 52",
       [&] { return oxaiReconstructLumaIntra8x8MB_H264_16s8u_C1R(&cursor, p, 26, modes, 1, 52, 0, scale, 0); },
       StatusParamOutOfBounds},
      {"16x16, QP 52", [&] { return oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R(&cursor, p, 26, 2, 1, 52, 0); },
       StatusParamOutOfBounds},
      {"16x16, mode 4", [&] { return oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R(&cursor, p, 26, 4, 1, 0, 0); },
       StatusParamOutOfBounds},
      {"16x16, plane without corner",
       [&] { return oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R(&cursor, p, 26, 3, 1, 0, 16); },
       StatusIntraNeighbourMissing},
      {"16x16, vertical without top",
       [&] { return oxaiReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&cursor, p, 26, 0, 1, 0, 4, scale, 0); },
       StatusIntraNeighbourMissing},
      {"16x16, horizontal without left",
       [&] { return oxaiReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&cursor, p, 26, 1, 1, 0, 1, scale, 0); },
       StatusIntraNeighbourMissing},
      {"16x16 scaled, QP 52",
       [&] { return oxaiReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&cursor, p, 26, 2, 1, 52, 0, scale, 0); },
       StatusParamOutOfBounds},
  };
  for (const Case& c : cases) {
    reset();
    cursor = levels;
    EXPECT_EQ(c.call(), c.want) << c.name;
    EXPECT_EQ(cursor, levels) << c.name;
    for (uint8_t v : plane) ASSERT_EQ(v, 77) << c.name;
  }
  // Block by block: blocks 0..2 predicted (DC of 77s), block 3 and the cursor untouched.
  for (auto call : {oxaiReconstructLumaIntraHalfMB_H264_16s8u_C1R}) {
    reset();
    cursor = levels;
    // Mask 0xff codes all blocks, so blocks 0 to 2 use up levels, all of them zero, before mode 9
    // is met. The caller's cursor must still be where it was.
    int half[8] = {2, 2, 2, 9, 2, 2, 2, 2};
    plane[27 + 26 * 5 + 5] = 1;  // inside block 3, which must stay as it was
    EXPECT_EQ(call(&cursor, p, 26, half, 0xff, 0, 0), StatusParamOutOfBounds);
    EXPECT_EQ(cursor, levels);
    EXPECT_EQ(plane[27 + 26 * 5 + 5], 1);
  }
  reset();
  cursor = levels;
  int eight[4] = {2, 2, 9, 2};
  // Block 2 of the 8x8 blocks covers rows 8 to 15 on the left; this is its row 1, column 0.
  plane[27 + 26 * 9] = 1;  // inside block 2
  EXPECT_EQ(oxaiReconstructLumaIntra8x8MB_H264_16s8u_C1R(&cursor, p, 26, eight, 0xf, 0, 0, scale, 0),
            StatusParamOutOfBounds);
  EXPECT_EQ(cursor, levels);
  EXPECT_EQ(plane[27 + 26 * 9], 1);
}

}  // namespace
}  // namespace oxavc::test
