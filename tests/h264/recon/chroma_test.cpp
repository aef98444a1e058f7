// 8-bit 4:2:0 chroma macroblock reconstruction against the model, two-plane and interleaved.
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

// One entry point under test, with a call that gives it a signature shared by the whole table. The
// flags tell runCase how to draw arguments and what to expect: interleaved puts both components in
// one plane, scaled means separate Cb and Cr QPs, level scale tables and a bypass flag, and split
// means a second edge argument for the lower half.
struct Form {
  const char* name;
  bool interleaved, intra, scaled, split;
  std::function<PrimStatus(int16_t**, uint8_t*, uint8_t*, int, unsigned mode, uint32_t mask, int qpu, int qpv,
                           unsigned edges, unsigned lower, const int16_t* lsu, const int16_t* lsv, bool bypass)>
      call;
};

// Each lambda drops the arguments its function does not take, so a flag that disagrees with its
// lambda would make the model use a value the function never received. Interleaved entries ignore
// the v pointer. Inter4x4MB_C2R passes bypass as 7 rather than 1, so any nonzero value has to
// count as set.
const Form kForms[] = {
    {"Inter4x4MB_P2R", false, false, true, false,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned, uint32_t m, int qu, int qv, unsigned, unsigned,
        const int16_t* lu, const int16_t* lv,
        bool b) { return oxaiReconstructChromaInter4x4MB_H264_16s8u_P2R(c, u, v, s, m, qu, qv, lu, lv, b); }},
    {"Inter4x4MB_C2R", true, false, true, false,
     [](int16_t** c, uint8_t* u, uint8_t*, int s, unsigned, uint32_t m, int qu, int qv, unsigned, unsigned,
        const int16_t* lu, const int16_t* lv,
        bool b) { return oxaiReconstructChromaInter4x4MB_H264_16s8u_C2R(c, u, s, m, qu, qv, lu, lv, b ? 7 : 0); }},
    {"InterMB_P2R", false, false, false, false,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned, uint32_t m, int qu, int, unsigned, unsigned,
        const int16_t*, const int16_t*,
        bool) { return oxaiReconstructChromaInterMB_H264_16s8u_P2R(c, u, v, s, m, qu); }},
    {"InterMB_C2R", true, false, false, false,
     [](int16_t** c, uint8_t* u, uint8_t*, int s, unsigned, uint32_t m, int qu, int, unsigned, unsigned, const int16_t*,
        const int16_t*, bool) { return oxaiReconstructChromaInterMB_H264_16s8u_C2R(c, u, s, m, qu); }},
    {"Intra4x4MB_P2R", false, true, true, false,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned mode, uint32_t m, int qu, int qv, unsigned e, unsigned,
        const int16_t* lu, const int16_t* lv, bool b) {
       // The two-plane intra forms take the edges as uint8_t and the interleaved ones as int,
       // hence the differing casts.
       return oxaiReconstructChromaIntra4x4MB_H264_16s8u_P2R(c, u, v, s, mode, m, qu, qv, uint8_t(e), lu, lv, b);
     }},
    {"Intra4x4MB_C2R", true, true, true, false,
     [](int16_t** c, uint8_t* u, uint8_t*, int s, unsigned mode, uint32_t m, int qu, int qv, unsigned e, unsigned,
        const int16_t* lu, const int16_t* lv, bool b) {
       return oxaiReconstructChromaIntra4x4MB_H264_16s8u_C2R(c, u, s, mode, m, qu, qv, int(e), lu, lv, b);
     }},
    {"IntraMB_P2R", false, true, false, false,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned mode, uint32_t m, int qu, int, unsigned e, unsigned,
        const int16_t*, const int16_t*,
        bool) { return oxaiReconstructChromaIntraMB_H264_16s8u_P2R(c, u, v, s, mode, m, qu, uint8_t(e)); }},
    {"IntraMB_C2R", true, true, false, false,
     [](int16_t** c, uint8_t* u, uint8_t*, int s, unsigned mode, uint32_t m, int qu, int, unsigned e, unsigned,
        const int16_t*, const int16_t*,
        bool) { return oxaiReconstructChromaIntraMB_H264_16s8u_C2R(c, u, s, mode, m, qu, int(e)); }},
    {"IntraHalfs4x4MB_P2R", false, true, true, true,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned mode, uint32_t m, int qu, int qv, unsigned e, unsigned l,
        const int16_t* lu, const int16_t* lv, bool b) {
       return oxaiReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(c, u, v, s, mode, m, qu, qv, uint8_t(e), uint8_t(l),
                                                                  lu, lv, b);
     }},
    {"IntraHalves4x4MB_P2R", false, true, true, true,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned mode, uint32_t m, int qu, int qv, unsigned e, unsigned l,
        const int16_t* lu, const int16_t* lv, bool b) {
       // The Halfs and Halves spellings are separate entry points with the same arguments, and
       // both are held to the same model.
       return oxaiReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(c, u, v, s, mode, m, qu, qv, uint8_t(e), uint8_t(l),
                                                                   lu, lv, b);
     }},
    {"IntraHalfsMB_P2R", false, true, false, true,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned mode, uint32_t m, int qu, int, unsigned e, unsigned l,
        const int16_t*, const int16_t*, bool) {
       return oxaiReconstructChromaIntraHalfsMB_H264_16s8u_P2R(c, u, v, s, mode, m, qu, uint8_t(e), uint8_t(l));
     }},
    {"IntraHalvesMB_P2R", false, true, false, true,
     [](int16_t** c, uint8_t* u, uint8_t* v, int s, unsigned mode, uint32_t m, int qu, int, unsigned e, unsigned l,
        const int16_t*, const int16_t*, bool) {
       return oxaiReconstructChromaIntraHalvesMB_H264_16s8u_P2R(c, u, v, s, mode, m, qu, uint8_t(e), uint8_t(l));
     }},
    {"IntraHalvesMB_C2R", true, true, false, true,
     [](int16_t** c, uint8_t* u, uint8_t*, int s, unsigned mode, uint32_t m, int qu, int, unsigned e, unsigned l,
        const int16_t*, const int16_t*,
        bool) { return oxaiReconstructChromaIntraHalvesMB_H264_16s8u_C2R(c, u, s, mode, m, qu, int(e), int(l)); }},
};

// Runs one random case: draws the arguments, builds the expected samples and the level stream
// together, then calls the form and compares status, cursor and every stored byte. All draws come
// from the one generator, so adding, removing or reordering a draw changes every case after it.
void runCase(const Form& f, Random& random, const Layout& layout, int trial) {
  // QP 0 is forced on every fifth trial because bypass only takes effect there; random draws from
  // 0 to 39 would seldom reach it.
  const int qp[2] = {trial % 5 == 0 ? 0 : random.between(0, 39), 0};
  // Forms without scale tables take a single QP, so Cr must reuse Cb's. Otherwise Cr gets its own,
  // forced to 0 on every third trial; on trials 0, 15 and 30 both are 0, while on trial 3 only Cr
  // is certain to be.
  int qps[2] = {qp[0], f.scaled ? (trial % 3 == 0 ? 0 : random.between(0, 39)) : qp[0]};
  const bool bypass = f.scaled && random.between(0, 1);
  // Bits 17 and 18 flag the Cb and Cr DC, bits 19 to 22 the Cb blocks and 23 to 26 the Cr blocks.
  // Bit 30 is set at random but the model never looks at it, so it must not change the result.
  const uint32_t mask = uint32_t(random.between(0, (1 << 10) - 1)) << 17 | uint32_t(random.between(0, 1)) << 30;
  // A set bit marks a missing neighbour: 1 is the left column, 4 the row above, 16 the corner. In
  // split forms the lower half's left column has its own flag, drawn independently.
  const unsigned edges = unsigned(random.between(0, 31)) & 0x15,
                 lower = f.split ? unsigned(random.between(0, 1)) : edges;
  const unsigned mode = f.intra ? unsigned(random.between(0, 3)) : 0;
  int16_t ls[2][16];
  // Each entry is either the flat value for this QP or a random multiple of 16 from 160 to 960, so
  // the tables are uneven and differ between components; reading the wrong entry or the wrong
  // table shows up in the samples.
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 16; ++i)
      ls[k][i] = int16_t(random.between(0, 1) ? model::flatLevelScale4x4(qps[k] % 6, i) : random.between(10, 60) * 16);
  SCOPED_TRACE(::testing::Message() << f.name << ", trial " << trial << ", QP " << qps[0] << "/" << qps[1]
                                    << ", bypass " << bypass << ", mode " << mode << ", edges " << edges << "/" << lower
                                    << ", mask 0x" << std::hex << mask << ", " << describe(layout));

  // The row above is left out only when both it and the corner are flagged missing (0x14), and for
  // inter forms, which have no use for it. If just one of the two is present, the row has to
  // exist.
  const bool rowAbove = f.intra && (edges & 0x14) != 0x14;
  const int pitch = f.interleaved ? 2 : 1;
  // An interleaved row holds 16 bytes with two to the left, one for each component. The separate
  // Cr block is built even then; it is not passed to the call and must come back unchanged.
  Neighbourhood<uint8_t> cb(8 * pitch, 8, pitch, 0, rowAbove, layout), cr(8, 8, 1, 0, rowAbove, layout);
  cb.fill(random, Fill::Uniform);
  cr.fill(random, Fill::Uniform);
  // Reads component k at block coordinates in either layout; x = -1 is the left neighbour.
  // Interleaved, that is offset -2 for Cb and -1 for Cr.
  const auto sample = [&](int k, int x, int y) {
    return f.interleaved ? int(cb.get(2 * x + k, y)) : int(k ? cr.get(x, y) : cb.get(x, y));
  };
  const std::vector<uint8_t> beforeCb = cb.bytes(), beforeCr = cr.bytes();

  // The model: prediction, then each component's residual.
  I64 out[2][8][8];
  PrimStatus want = StatusOk;
  // For inter forms the samples already in the buffer are the prediction, so the model starts from
  // them; intra forms overwrite this below.
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[k][y][x] = sample(k, x, y);
  if (f.intra) {
    // Neighbours each mode cannot do without, in the bits of edges: none for DC, left for
    // horizontal, above for vertical, and all three (16 + 4 + 1 = 21) for plane. Split forms
    // refuse horizontal and plane even when every neighbour is present.
    const unsigned needs[4] = {0, 1, 4, 21};
    if ((f.split && (mode == 1 || mode == 3)) || (needs[mode] & edges)) want = StatusIntraNeighbourMissing;
    else
      for (int k = 0; k < 2; ++k) {
        int pred[8][8];
        // Chroma numbers its modes DC, horizontal, vertical, plane, while predictWhole takes the
        // 16x16 luma order of vertical, horizontal, DC, plane; only 0 and 2 trade places.
        const int wholeMode = mode == 0 ? 2 : mode == 2 ? 0 : int(mode);
        // The edge bits say what is missing but the model wants what is available, hence the
        // negations. The last argument is the lower half's left availability, or -1 when the form
        // is not split.
        model::predictWhole<8>([&](int x, int y) { return sample(k, x, y); }, !(edges & 4), !(edges & 1), wholeMode,
                               pred, 8, f.split ? int(!(lower & 1)) : -1);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) out[k][y][x] = pred[y][x];
      }
  }
  // Filled in exactly the order the function reads. It stays empty when the call should be
  // refused, which makes the expected cursor movement zero.
  std::vector<int16_t> levels;
  if (want == StatusOk) {
    I64 dc[2][4] = {};
    for (int k = 0; k < 2; ++k)
      if (mask >> (17 + k) & 1) {
        const bool bypassed = bypass && qps[k] == 0;
        I64 c[4];
        const int scale = f.scaled ? ls[k][0] : model::flatLevelScale4x4(qps[k] % 6, 0);
        // Redraws the four DC levels with a growing divisor until each dequantised DC is below 600
        // in magnitude. It ends by shrink 6 at the latest, where dividing at most 40 by 64 gives
        // all zeros. Saturating DCs are left to LargestDcIsWhite.
        for (int shrink = 0;; ++shrink) {
          for (I64& v : c) v = random.between(-40, 40) / (1 << std::min(shrink, 20));
          // Bypassed levels are the residual itself, so they skip the DC transform and scaling and
          // need no limit.
          if (bypassed) {
            std::copy(c, c + 4, dc[k]);
            break;
          }
          model::chromaDc420(c, scale, qps[k], dc[k]);
          if (std::all_of(dc[k], dc[k] + 4, [](I64 v) { return std::llabs(v) < 600; })) break;
        }
        for (I64 v : c) levels.push_back(int16_t(v));
      }
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b) {
        const bool coded = mask >> (19 + 4 * k + b) & 1, bypassed = bypass && qps[k] == 0;
        I64 d[16] = {}, r[16] = {};
        if (coded) {
          for (int i = 0; i < 16; ++i) {
            I64 c = random.between(0, 2) ? 0 : random.between(-30, 30);
            // Bypassed levels span -300 to 300 unscaled, enough to drive samples into the clip at
            // both ends. Other levels are zero two times in three, and are halved until their
            // dequantised value is within 2000.
            if (bypassed) c = random.between(-300, 300);
            else
              while (c && std::llabs(model::dequant4x4(c, f.scaled ? ls[k][i] : model::flatLevelScale4x4(qps[k] % 6, i),
                                                       qps[k])) > 2000)
                c /= 2;
            levels.push_back(int16_t(c));
            d[i] = bypassed
                       ? c
                       : model::dequant4x4(c, f.scaled ? ls[k][i] : model::flatLevelScale4x4(qps[k] % 6, i), qps[k]);
          }
          // A coded block carries 16 levels, position 0 included, but that first one is read and
          // discarded: the DC comes from the component's DC group, or is zero when its mask bit is
          // clear.
          d[0] = dc[k][b];
          model::residual4x4(d, bypassed, r);
        } else if (bypassed) {
          // Without a transform the DC is a residual for the top-left sample alone and does not
          // spread over the block.
          r[0] = dc[k][b];
        } else {
          // With only a DC, the inverse transform gives the same rounded value everywhere: 100
          // becomes 132 >> 6 = 2, and -100 becomes -68 >> 6 = -2.
          std::fill(r, r + 16, (dc[k][b] + 32) >> 6);
        }
        const int x0 = 4 * (b & 1), y0 = 4 * (b >> 1);
        for (int i = 0; i < 16; ++i)
          out[k][y0 + i / 4][x0 + i % 4] = model::clip(out[k][y0 + i / 4][x0 + i % 4] + r[i], 255);
      }
    // Levels are read Cb DC, Cr DC, then Cb blocks, then Cr blocks: already in that order.
  }

  // Sized to the levels exactly, so reading one too many leaves the block. The minimum of two
  // bytes keeps a real cursor for cases that have no levels.
  GuardedBlock memory(int(std::max<std::size_t>(2, 2 * levels.size())), 1, 0);
  if (!levels.empty()) std::memcpy(memory.origin(), levels.data(), 2 * levels.size());
  int16_t* const first = memory.as<int16_t>();
  int16_t* cursor = first;
  // Extra bits are set in both edge arguments, 0xe0 and 0xe, outside those the model uses; the
  // function has to ignore them.
  EXPECT_EQ(f.call(&cursor, cb.block(), f.interleaved ? nullptr : cr.block(), cb.step(), mode, mask, qps[0], qps[1],
                   edges | 0xe0, lower | 0xe, ls[0], ls[1], bypass),
            want);
  EXPECT_EQ(cursor - first, std::ptrdiff_t(levels.size()));
  // Starting from the bytes before the call means the left column, the row above and, on refusal,
  // the whole block are expected unchanged.
  std::vector<uint8_t> wantCb = beforeCb, wantCr = beforeCr;
  const int cbRow = pitch + 8 * pitch;
  for (int y = 0; y < 8 && want == StatusOk; ++y)
    for (int x = 0; x < 8; ++x) {
      if (f.interleaved) {
        // The stored rows include the neighbours, so indices skip them. With a row above, Cb's
        // first sample is at 18 + 2 = 20 here, and at 9 + 1 = 10 in the two-plane case.
        for (int k = 0; k < 2; ++k)
          wantCb[std::size_t((y + rowAbove) * cbRow + pitch + 2 * x + k)] = uint8_t(out[k][y][x]);
      } else {
        wantCb[std::size_t((y + rowAbove) * 9 + 1 + x)] = uint8_t(out[0][y][x]);
        wantCr[std::size_t((y + rowAbove) * 9 + 1 + x)] = uint8_t(out[1][y][x]);
      }
    }
  EXPECT_TRUE(sameSamples(wantCb, cb.bytes(), cbRow));
  EXPECT_TRUE(sameSamples(wantCr, cr.bytes(), 9));
  EXPECT_TRUE(cb.gapsIntact() && cr.gapsIntact());
}

TEST(ChromaMacroblock, MatchesModel) {
  // A fixed seed makes every run draw the same cases, so the trial in a failure trace can be
  // reproduced.
  Random random(81);
  for (const Form& f : kForms)
    for (const Layout& layout : kLayouts) {
      if (layout.upwards && f.interleaved && !f.scaled) continue;  // these forms take positive steps only
      for (int trial = 0; trial < 40; ++trial) runCase(f, random, layout, trial);
    }
}

// A DC that saturates at 32767 is white (at -32768 black) in a coded block and in the uncoded one beside
// it, and where no block has levels of its own, in both layouts: nothing wraps on the way to the samples.
TEST(ChromaMacroblock, LargestDcIsWhite) {
  struct Case {
    int16_t dc;
    uint32_t mask;  // Cb's DC set, and Cb block 0 with no AC levels where bit 19 is set
    // Levels consumed: 4 for the DC group, plus 16 when block 0 is coded, even though they are all
    // zero.
    std::ptrdiff_t read;
    uint8_t sample;
  };
  const Case cases[] = {{1000, 1u << 17 | 1u << 19, 20, 255},
                        {1000, 1u << 17, 4, 255},
                        {-1000, 1u << 17 | 1u << 19, 20, 0},
                        {-1000, 1u << 17, 4, 0}};
  for (const Case& c : cases)
    for (const bool interleaved : {false, true}) {
      SCOPED_TRACE(testing::Message() << (interleaved ? "C2R" : "P2R") << ", DC " << c.dc << ", mask " << c.mask);
      std::vector<uint8_t> cb(16 * 8, 100), cr(8 * 8, 100);
      // The lone DC level reaches all four blocks: 1000 * 60 << 5 >> 5 = 60000, which saturates to
      // 32767 and adds (32767 + 32) >> 6 = 512 to 100, clipped to 255. Wrapped to 16 bits it would
      // be -5536 and darken the samples to 14.
      int16_t levels[20] = {c.dc};
      int16_t ls[16];
      std::fill(ls, ls + 16, int16_t(60));
      int16_t* cursor = levels;
      const PrimStatus status = interleaved ? oxaiReconstructChromaInter4x4MB_H264_16s8u_C2R(&cursor, cb.data(), 16,
                                                                                             c.mask, 30, 30, ls, ls, 0)
                                            : oxaiReconstructChromaInter4x4MB_H264_16s8u_P2R(
                                                  &cursor, cb.data(), cr.data(), 8, c.mask, 30, 30, ls, ls, 0);
      EXPECT_EQ(status, StatusOk);
      EXPECT_EQ(cursor - levels, c.read);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          EXPECT_EQ(cb[std::size_t(interleaved ? 16 * y + 2 * x : 8 * y + x)], c.sample) << x << ", " << y;
          if (interleaved) {
            // Cr has no bits in the mask, so its half of each pair keeps the initial 100.
            EXPECT_EQ(cb[std::size_t(16 * y + 2 * x + 1)], 100) << x << ", " << y;
          }
        }
      EXPECT_TRUE(std::all_of(cr.begin(), cr.end(), [](uint8_t v) { return v == 100; }));
    }
}

TEST(ChromaMacroblock, Statuses) {
  // One row above and one column to the left surround an 8x8 block, which puts its origin at 9 + 1
  // = 10. Only refused calls belong in this table: an interleaved block at step 18 does not fit
  // here, and the full mask would read 8 + 8 * 16 = 136 levels.
  uint8_t u[9 * 9], v[9 * 9];
  int16_t levels[64] = {}, ls[16] = {};
  int16_t* cursor = levels;
  int16_t* empty = nullptr;
  struct Case {
    const char* name;
    std::function<PrimStatus()> call;
    PrimStatus want;
  };
  // Bits 17 to 26: both DC groups and all eight blocks.
  const uint32_t all = 0x7fe0000;
  // Where a call has two bad arguments, the expected status fixes the order of the checks: "intra
  // C2, QP 40" also passes step 0, so the QP has to be tested before the step.
  const Case cases[] = {
      {"inter, empty cursor",
       [&] { return oxaiReconstructChromaInterMB_H264_16s8u_P2R(&empty, u + 10, v + 10, 9, all, 0); },
       StatusNullPointer},
      {"inter, QP 40", [&] { return oxaiReconstructChromaInterMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, all, 40); },
       StatusParamOutOfBounds},
      {"inter C2, step 0", [&] { return oxaiReconstructChromaInterMB_H264_16s8u_C2R(&cursor, u + 10, 0, all, 0); },
       StatusStepTooSmall},
      {"inter 4x4, no Cr scale",
       [&] {
         return oxaiReconstructChromaInter4x4MB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, all, 0, 0, ls, nullptr, 0);
       },
       StatusNullPointer},
      {"inter 4x4 C2, QPV -1",
       [&] { return oxaiReconstructChromaInter4x4MB_H264_16s8u_C2R(&cursor, u + 10, 18, all, 0, -1, ls, ls, 0); },
       StatusParamOutOfBounds},
      {"intra 4x4, no Cr plane",
       [&] {
         return oxaiReconstructChromaIntra4x4MB_H264_16s8u_P2R(&cursor, u + 10, nullptr, 9, 0, all, 0, 0, 0, ls, ls, 0);
       },
       StatusNullPointer},
      {"intra, mode 4",
       [&] { return oxaiReconstructChromaIntraMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, 4, all, 0, 0); },
       StatusParamOutOfBounds},
      {"intra, plane without corner",
       [&] { return oxaiReconstructChromaIntraMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, 3, all, 0, 16); },
       StatusIntraNeighbourMissing},
      {"intra C2, QP 40",
       [&] { return oxaiReconstructChromaIntraMB_H264_16s8u_C2R(&cursor, u + 10, 0, 0, all, 40, 0); },
       StatusParamOutOfBounds},
      {"intra C2, step 0",
       [&] { return oxaiReconstructChromaIntraMB_H264_16s8u_C2R(&cursor, u + 10, 0, 0, all, 0, 0); },
       StatusStepTooSmall},
      {"split, horizontal",
       [&] { return oxaiReconstructChromaIntraHalvesMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, 1, all, 0, 0, 0); },
       StatusIntraNeighbourMissing},
      {"split, vertical without top",
       [&] { return oxaiReconstructChromaIntraHalfsMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, 2, all, 0, 4, 0); },
       StatusIntraNeighbourMissing},
      {"split, QP 45",
       [&] { return oxaiReconstructChromaIntraHalvesMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, 0, all, 45, 0, 0); },
       StatusParamOutOfBounds},
      {"split 4x4, scale before cursor",
       [&] {
         return oxaiReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(&empty, u + 10, v + 10, 9, 0, all, 0, 0, 0, 0,
                                                                    nullptr, ls, 0);
       },
       StatusNullPointer},
      {"split C2, mode 3",
       [&] { return oxaiReconstructChromaIntraHalvesMB_H264_16s8u_C2R(&cursor, u + 10, 18, 3, all, 0, 0, 0); },
       StatusIntraNeighbourMissing},
      {"inter C2, QP 40", [&] { return oxaiReconstructChromaInterMB_H264_16s8u_C2R(&cursor, u + 10, 18, all, 40); },
       StatusParamOutOfBounds},
      {"intra, QP 40",
       [&] { return oxaiReconstructChromaIntraMB_H264_16s8u_P2R(&cursor, u + 10, v + 10, 9, 0, all, 40, 0); },
       StatusParamOutOfBounds},
      {"split C2, QP 40",
       [&] { return oxaiReconstructChromaIntraHalvesMB_H264_16s8u_C2R(&cursor, u + 10, 18, 0, all, 40, 0, 0); },
       StatusParamOutOfBounds},
  };
  for (const Case& c : cases) {
    std::memset(u, 7, sizeof u);
    std::memset(v, 7, sizeof v);
    // The lambdas capture the cursor by reference, so resetting it here gives each case a fresh
    // start.
    cursor = levels;
    EXPECT_EQ(c.call(), c.want) << c.name;
    // A refused call must consume no levels and, as the loop below checks, write no samples.
    EXPECT_EQ(cursor, levels) << c.name;
    for (int i = 0; i < 81; ++i) ASSERT_TRUE(u[i] == 7 && v[i] == 7) << c.name;
  }
}

}  // namespace
}  // namespace oxavc::test
