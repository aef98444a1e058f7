// Chroma reconstruction from records (4:2:0 of high bit depths, 4:2:2) against the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

enum class Kind { Inter, Intra, Half };
struct Form {
  const char* name;
  bool wide;   // 32s16u
  int height;  // 8: 4:2:0, 16: 4:2:2
  Kind kind;
};
constexpr Form kForms[] = {
    {"Inter420 32s16u", true, 8, Kind::Inter},  {"Intra420 32s16u", true, 8, Kind::Intra},
    {"Half420 32s16u", true, 8, Kind::Half},    {"Inter422 16s8u", false, 16, Kind::Inter},
    {"Intra422 16s8u", false, 16, Kind::Intra}, {"Half422 16s8u", false, 16, Kind::Half},
    {"Inter422 32s16u", true, 16, Kind::Inter}, {"Intra422 32s16u", true, 16, Kind::Intra},
    {"Half422 32s16u", true, 16, Kind::Half},
};

template <class Sample>
void runCase(const Form& f, Random& random, int trial) {
  using Level = std::conditional_t<sizeof(Sample) == 2, int32_t, int16_t>;
  const int depth = sizeof(Sample) == 1 ? 8 : std::array{9, 10, 12, 14, 16}[std::size_t(trial % 5)];
  const int high = (1 << depth) - 1, mid = 1 << (depth - 1);
  const int qpMax = f.wide ? 6 * depth - 9 : 39;
  int qp[2] = {trial % 5 == 0 ? 0 : random.between(0, qpMax), trial % 3 == 0 ? 0 : random.between(0, qpMax)};
  const bool bypass = random.between(0, 1);
  const int blocks = f.height / 2;
  uint32_t cbp[2];
  for (uint32_t& c : cbp) c = uint32_t(random.between(0, (1 << (blocks + 1)) - 1));
  const unsigned edges = unsigned(random.between(0, 31)) & 0x15,
                 lower = f.kind == Kind::Half ? unsigned(random.between(0, 1)) : edges;
  const unsigned mode = f.kind == Kind::Inter ? 0 : unsigned(random.between(0, 3));
  int16_t ls[2][16];
  uint32_t dcScale[2];
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 16; ++i)
      ls[k][i] = int16_t(random.between(0, 1) ? model::flatLevelScale4x4(qp[k] % 6, i) : random.between(10, 60) * 16);
    dcScale[k] = uint32_t(model::flatLevelScale4x4((qp[k] + 3) % 6, 0));
  }
  SCOPED_TRACE(::testing::Message() << f.name << ", trial " << trial << ", depth " << depth << ", QP " << qp[0] << "/"
                                    << qp[1] << ", bypass " << bypass << ", mode " << mode << ", edges " << edges << "/"
                                    << lower << ", cbp " << cbp[0] << "/" << cbp[1]);

  const bool rowAbove = f.kind != Kind::Inter && (edges & 0x14) != 0x14;
  const Layout layout{2 * (trial % 2), false, trial % 3 ? Edge::End : Edge::Start};
  Neighbourhood<Sample> planes[2] = {Neighbourhood<Sample>(8, f.height, 1, 0, rowAbove, layout),
                                     Neighbourhood<Sample>(8, f.height, 1, 0, rowAbove, layout)};
  for (auto& p : planes) p.fill(random, Fill::Uniform, depth);
  const std::vector<uint8_t> before[2] = {planes[0].bytes(), planes[1].bytes()};

  I64 out[2][16][8];
  PrimStatus want = StatusOk;
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < 8; ++x) out[k][y][x] = planes[k].get(x, y);
  if (f.kind != Kind::Inter) {
    const unsigned needs[4] = {0, 1, 4, 21};
    const bool served = f.kind == Kind::Half ? (mode == 0 || (f.height == 8 && mode == 2)) : true;
    if (!served || (needs[mode] & edges)) want = StatusIntraNeighbourMissing;
    for (int k = 0; k < 2 && want == StatusOk; ++k) {
      const auto p = [&](int x, int y) { return int(planes[k].get(x, y)); };
      const int whole = mode == 0 ? 2 : mode == 2 ? 0 : int(mode);
      const int lowerLeft = f.kind == Kind::Half ? int(!(lower & 1)) : -1;
      if (f.height == 8) {
        int pred[8][8];
        model::predictWhole<8>(p, !(edges & 4), !(edges & 1), whole, pred, depth, lowerLeft);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) out[k][y][x] = pred[y][x];
      } else {
        // 8x16 (8.3.4 for ChromaArrayType 2): DC by quarters, plane with yCF = 4.
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 8; ++x) {
            I64 v;
            if (whole == 0) v = p(x, -1);
            else if (whole == 1) v = p(-1, y);
            else if (whole == 2) {
              const int xo = x & ~3, yo = y & ~3;
              const bool top = !(edges & 4),
                         left = yo < 8 ? !(edges & 1) : (lowerLeft < 0 ? !(edges & 1) : lowerLeft != 0);
              int st = 0, sl = 0;
              for (int i = 0; i < 4; ++i) st += top ? p(xo + i, -1) : 0, sl += left ? p(-1, yo + i) : 0;
              const bool both = top && left;
              if (both && ((xo == 0 && yo == 0) || (xo > 0 && yo > 0))) v = (st + sl + 4) >> 3;
              else if (both && xo > 0) v = (st + 2) >> 2;
              else if (both) v = (sl + 2) >> 2;
              else if (top) v = (st + 2) >> 2;
              else if (left) v = (sl + 2) >> 2;
              else v = mid;
            } else {
              int h = 0, vv = 0;
              for (int i = 0; i < 4; ++i) h += (i + 1) * (p(4 + i, -1) - p(2 - i, -1));
              for (int i = 0; i < 8; ++i) vv += (i + 1) * (p(-1, 8 + i) - p(-1, 6 - i));
              const int a = 16 * (p(-1, 15) + p(7, -1)), b = (34 * h + 32) >> 6, c = (5 * vv + 32) >> 6;
              v = model::clip((a + b * (x - 3) + c * (y - 7) + 16) >> 5, high);
            }
            out[k][y][x] = v;
          }
      }
    }
  }
  std::vector<Level> values;
  if (want == StatusOk) {
    I64 dc[2][8] = {};
    for (int k = 0; k < 2; ++k)
      if (cbp[k] & 1) {
        const bool bypassed = bypass && qp[k] == 0;
        I64 c[8];
        for (int shrink = 0;; ++shrink) {
          for (I64& v : c) v = random.between(-30, 30) * (1 << (depth - 8)) / (1 << std::min(shrink, 20));
          if (bypassed) {
            std::copy(c, c + 8, dc[k]);
            break;
          }
          if (f.height == 8)
            model::chromaDc420(reinterpret_cast<I64(&)[4]>(c), ls[k][0], qp[k], reinterpret_cast<I64(&)[4]>(dc[k]));
          else model::chromaDc422(c, int(dcScale[k]), qp[k], dc[k]);
          if (std::all_of(dc[k], dc[k] + blocks, [&](I64 v) { return std::llabs(v) < (600 << (depth - 8)); })) break;
        }
        for (int i = 0; i < blocks; ++i) values.push_back(Level(c[i]));
      }
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < blocks; ++b) {
        const bool coded = cbp[k] >> (b + 1) & 1, bypassed = bypass && qp[k] == 0;
        I64 d[16] = {}, r[16] = {};
        if (coded) {
          for (int i = 0; i < 16; ++i) {
            I64 c = random.between(0, 2) ? 0 : random.between(-30, 30) * (1 << (depth - 8));
            if (bypassed) c = random.between(-300, 300);
            else
              while (c && std::llabs(model::dequant4x4(c, ls[k][i], qp[k])) > (2000 << (depth - 8))) c /= 2;
            values.push_back(Level(c));
            d[i] = bypassed ? c : model::dequant4x4(c, ls[k][i], qp[k]);
          }
          d[0] = dc[k][b];
          model::residual4x4(d, bypassed, r);
        } else if (bypassed) {
          r[0] = dc[k][b];
        } else {
          std::fill(r, r + 16, (dc[k][b] + 32) >> 6);
        }
        const int x0 = 4 * (b & 1), y0 = 4 * (b >> 1);
        for (int i = 0; i < 16; ++i)
          out[k][y0 + i / 4][x0 + i % 4] = model::clip(out[k][y0 + i / 4][x0 + i % 4] + r[i], high);
      }
  }

  GuardedBlock memory(int(std::max<std::size_t>(4, sizeof(Level) * values.size())), 1, 0);
  if (!values.empty()) std::memcpy(memory.origin(), values.data(), sizeof(Level) * values.size());
  Level* const start = memory.as<Level>();
  Level* cursor = start;  // one cursor for both records
  PrimStatus got;
  if constexpr (sizeof(Sample) == 2) {
    ReconstructHighParams_32s16u records[2] = {
        {&cursor, planes[0].block(), planes[0].step() / 2, cbp[0], qp[0], ls[0], bypass ? 1u : 0u, depth},
        {&cursor, planes[1].block(), planes[1].step() / 2, cbp[1], qp[1], ls[1], bypass ? 1u : 0u, 3}};
    ReconstructHighParams_32s16u* const list[2] = {&records[0], &records[1]};
    if (f.height == 8)
      got = f.kind == Kind::Inter ? oxaiReconstructChromaInter4x4_H264High_32s16u_IP2R(list)
            : f.kind == Kind::Intra
                ? oxaiReconstructChromaIntra4x4_H264High_32s16u_IP2R(list, mode, edges | 0xe0)
                : oxaiReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(list, mode, edges | 0xe0, lower | 0xe);
    else
      got = f.kind == Kind::Inter ? oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(list, dcScale[0], dcScale[1])
            : f.kind == Kind::Intra ? oxaiReconstructChroma422Intra4x4_H264High_32s16u_IP2R(list, mode, edges | 0xe0,
                                                                                            dcScale[0], dcScale[1])
                                    : oxaiReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(
                                          list, mode, edges | 0xe0, lower | 0xe, dcScale[0], dcScale[1]);
  } else {
    ReconstructHighParams_16s8u records[2] = {
        {&cursor, planes[0].block(), planes[0].step(), cbp[0], qp[0], ls[0], bypass ? 1u : 0u},
        {&cursor, planes[1].block(), planes[1].step(), cbp[1], qp[1], ls[1], bypass ? 1u : 0u}};
    ReconstructHighParams_16s8u* const list[2] = {&records[0], &records[1]};
    got = f.kind == Kind::Inter ? oxaiReconstructChroma422Inter4x4_H264High_16s8u_IP2R(list, dcScale[0], dcScale[1])
          : f.kind == Kind::Intra
              ? oxaiReconstructChroma422Intra4x4_H264High_16s8u_IP2R(list, mode, edges | 0xe0, dcScale[0], dcScale[1])
              : oxaiReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(list, mode, edges | 0xe0, lower | 0xe,
                                                                         dcScale[0], dcScale[1]);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(cursor - start, std::ptrdiff_t(values.size()));
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> expected = before[k];
    const int rowBytes = 9 * int(sizeof(Sample));
    for (int y = 0; y < f.height && want == StatusOk; ++y)
      for (int x = 0; x < 8; ++x) {
        const Sample v = Sample(out[k][y][x]);
        std::memcpy(&expected[std::size_t((y + rowAbove) * rowBytes + int(sizeof(Sample)) * (1 + x))], &v,
                    sizeof(Sample));
      }
    EXPECT_TRUE(sameSamples(expected, planes[k].bytes(), rowBytes)) << "component " << k;
    EXPECT_TRUE(planes[k].gapsIntact());
  }
}

TEST(ChromaRecords, MatchesModel) {
  Random random(101);
  for (const Form& f : kForms)
    for (int trial = 0; trial < 120; ++trial) {
      if (f.wide) runCase<uint16_t>(f, random, trial);
      else runCase<uint8_t>(f, random, trial);
    }
}

TEST(ChromaRecords, Statuses) {
  uint16_t plane[16 * 20] = {};
  int32_t levels[256] = {};
  int32_t* cursor = levels;
  int16_t ls[16] = {};
  ReconstructHighParams_32s16u cb{&cursor, plane + 17, 16, 31, 0, ls, 0, 10}, cr = cb;
  ReconstructHighParams_32s16u* list[2] = {&cb, &cr};
  EXPECT_EQ(oxaiReconstructChromaInter4x4_H264High_32s16u_IP2R(nullptr), StatusNullPointer);
  cr.srcDstStep = 0;
  EXPECT_EQ(oxaiReconstructChromaInter4x4_H264High_32s16u_IP2R(list), StatusStepTooSmall);
  EXPECT_EQ(oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(list, 16, 16), StatusOk);  // no step test
  cursor = levels;
  std::fill(plane, plane + 16 * 20, uint16_t(0));
  cr.srcDstStep = 16;
  cb.QP = 52;
  EXPECT_EQ(oxaiReconstructChromaIntra4x4_H264High_32s16u_IP2R(list, 0, 0), StatusParamOutOfBounds);
  cb.QP = 51;
  cr.bitDepth = 8;  // only the Cb record's depth counts
  cr.QP = 51;
  cb.cbp = cr.cbp = 0;
  EXPECT_EQ(oxaiReconstructChromaIntra4x4_H264High_32s16u_IP2R(list, 4, 0), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiReconstructChromaIntra4x4_H264High_32s16u_IP2R(list, 3, 16), StatusIntraNeighbourMissing);
  EXPECT_EQ(oxaiReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(list, 1, 0, 0), StatusIntraNeighbourMissing);
  EXPECT_EQ(oxaiReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(list, 2, 0, 0, 16, 16),
            StatusIntraNeighbourMissing);
  EXPECT_EQ(cursor, levels);
  for (uint16_t v : plane) ASSERT_EQ(v, 0);
  EXPECT_EQ(oxaiReconstructChroma422Intra4x4_H264High_32s16u_IP2R(list, 0, 21, 16, 16), StatusOk);
  EXPECT_EQ(plane[17], 512);
  // The 4:2:2 forms bound QP'c by the Cb record's depth too.
  cursor = levels;
  cr.QP = 52;
  EXPECT_EQ(oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(list, 16, 16), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiReconstructChroma422Intra4x4_H264High_32s16u_IP2R(list, 0, 21, 16, 16), StatusParamOutOfBounds);
  EXPECT_EQ(cursor, levels);
  EXPECT_EQ(plane[17], 512);
  // A depth far outside 8..14, whose bound 6 bitDepth - 9 wraps to 2^31 - 1, admits the largest QP'c:
  // the DC rule's qP,DC = QP'c + 3 must not overflow. Zero levels scale to zero at any shift.
  cb.bitDepth = 1789569708;
  cb.QP = cr.QP = INT32_MAX;
  cb.cbp = 1;
  EXPECT_EQ(oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(list, 16, 16), StatusOk);
  EXPECT_EQ(cursor, levels + 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(levels[k], 0);
  EXPECT_EQ(plane[17], 512);
}

// Cb alone (Cr uncoded) through the 32-bit inter entry of 4:2:0 (height 8) or 4:2:2 (16), against the
// model: `levels` holds the DC levels where `cbp` has bit 0, then the 16 of each block coded in `cbp`
// (bit b + 1), `dc` the DC values (0 without a set). The model's residual, limited to the samples'
// range, is added to a copy of the 8-wide plane; the DC set is replaced by its values and each coded
// block by its residual.
void expectInterCb(int height, std::vector<int32_t> levels, const I64* dc, uint32_t cbp, int qp, const int16_t* ls,
                   uint32_t dcScale, int depth, const uint16_t* samples) {
  const int blocks = height / 2, high = (1 << depth) - 1;
  uint16_t plane[16 * 8], expected[16 * 8], other[16 * 8] = {};
  std::copy(samples, samples + 8 * height, plane);
  std::copy(samples, samples + 8 * height, expected);
  std::vector<int32_t> written = levels;
  std::size_t at = 0;
  if (cbp & 1)
    for (; at < std::size_t(blocks); ++at) written[at] = int32_t(dc[at]);
  for (int b = 0; b < blocks; ++b) {
    const bool coded = cbp >> (b + 1) & 1;
    I64 d[16] = {}, r[16];
    for (int i = 0; coded && i < 16; ++i) d[i] = model::dequant4x4(levels[at + std::size_t(i)], ls[i], qp);
    d[0] = dc[b];
    model::residual4x4(d, false, r);
    for (int i = 0; coded && i < 16; ++i) written[at++] = int32_t(r[i]);
    for (int i = 0; i < 16; ++i) {
      uint16_t& v = expected[(4 * (b >> 1) + i / 4) * 8 + 4 * (b & 1) + i % 4];
      v = uint16_t(model::clip(v + std::clamp<I64>(r[i], -high, high), high));
    }
  }
  int32_t* cursor = levels.data();
  ReconstructHighParams_32s16u cb{&cursor, plane, 8, cbp, qp, ls, 0, depth};
  ReconstructHighParams_32s16u cr{&cursor, other, 8, 0, qp, ls, 0, depth};
  ReconstructHighParams_32s16u* const list[2] = {&cb, &cr};
  ASSERT_EQ(height == 8 ? oxaiReconstructChromaInter4x4_H264High_32s16u_IP2R(list)
                        : oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(list, dcScale, dcScale),
            StatusOk);
  EXPECT_EQ(cursor - levels.data(), std::ptrdiff_t(levels.size()));
  EXPECT_EQ(std::memcmp(plane, expected, sizeof(uint16_t) * std::size_t(8 * height)), 0);
  EXPECT_EQ(levels, written);
}

// 32-bit levels whose scaled values crowd the 16-bit range: each block's magnitudes sum to about 32767
// (the most for which the transform stays within 16 bits), spread over one to four positions, some
// levels beyond 16 bits (at factors of zero, too), factors of either sign and every rule of the
// scaling; the samples and the residual written over the levels match the exact model.
TEST(ChromaRecords, WideLevelsNearSixteenBits) {
  Random random(23);
  for (int trial = 0; trial < 400; ++trial) {
    const int depth = trial % 2 ? 10 : 12, high = (1 << depth) - 1;
    const int qp = std::array{2, 20, 24, 31, 40, 47}[std::size_t(trial % 6)];
    int16_t ls[16];
    // Some factors negative, and -8192, which scales to -32768 at QP 40.
    for (int16_t& v : ls)
      v = int16_t(random.between(0, 5) ? random.between(16, 90) * (random.between(0, 3) ? 1 : -1)
                                       : std::array{0, -8192}[std::size_t(random.between(0, 1))]);
    int32_t levels[8 * 16] = {};
    for (int b = 0; b < 8; ++b) {
      const int count = random.between(1, 4), total = random.between(31000, 34000);
      for (int n = 0; n < count; ++n) {
        const int i = random.between(1, 15);
        const int64_t unit = std::max<int64_t>(1, std::llabs(model::dequant4x4(1, ls[i], qp)));
        // Levels beyond 16 bits only at small factors, whose products stay within 32 bits.
        const int64_t magnitude =
            random.between(0, 15) || unit > 1000 ? total / count / unit : random.between(32768, 99999);
        levels[16 * b + i] = int32_t(random.between(0, 1) ? magnitude : -magnitude);
      }
    }
    uint16_t samples[16 * 8];
    for (uint16_t& v : samples) v = uint16_t(random.between(0, high));
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    const I64 noDc[8] = {};
    expectInterCb(16, std::vector<int32_t>(levels, levels + 8 * 16), noDc, 0x1fe, qp, ls, 16, depth, samples);
  }
}

// The DC values of a set of DC levels c (4 or 8), as the entries form them.
void modelDc(int height, const int16_t* ls, uint32_t dcScale, int qp, I64 (&c)[8], I64 (&dc)[8]) {
  if (height == 8) model::chromaDc420(reinterpret_cast<I64(&)[4]>(c), ls[0], qp, reinterpret_cast<I64(&)[4]>(dc));
  else model::chromaDc422(c, int(dcScale), qp, dc);
}

// DC values at the edge of 16 bits and beyond it, in blocks with levels and without: a DC that a
// 16-bit path would hold saturated must not pass for one within its range.
TEST(ChromaRecords, DcValuesBeyondSixteenBits) {
  uint16_t samples[16 * 8];
  for (int i = 0; i < 16 * 8; ++i) samples[i] = uint16_t(i * 7 % 1024);
  int16_t ls[16];
  std::fill_n(ls, 16, int16_t(16));
  for (const int height : {8, 16})
    for (const int dcLevel : {255, 256, 511, 512, 625, -256, -512, -513}) {
      SCOPED_TRACE(::testing::Message() << "height " << height << ", DC level " << dcLevel);
      // Flat factors of 16: each DC is 128 or 64 times its level, f = +-dcLevel.
      const int blocks = height / 2, qp = height == 8 ? 48 : 45;
      std::vector<int32_t> levels(std::size_t(blocks + 16 * blocks), 0);
      levels[0] = dcLevel;
      for (int b = 1; b < blocks; b += 3) levels[std::size_t(blocks + 16 * b + 5)] = 1;  // some blocks with AC
      I64 c[8] = {dcLevel}, dc[8];
      modelDc(height, ls, 16, qp, c, dc);
      expectInterCb(height, levels, dc, (2u << blocks) - 1, qp, ls, 16, 10, samples);
    }
}

// The 8-bit 4:2:2 form wraps its scaled levels and both passes in 16 bits and forms the last stage
// (h + 32) >> 6 exactly; wild levels of every size, from small to saturated, show both.
TEST(ChromaRecords, Wrap422Narrow) {
  const auto w = [](I64 v) { return I64(int16_t(uint16_t(uint64_t(v)))); };
  Random random(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int qp = random.between(0, 39), most = 1 << random.between(4, 15);
    int16_t ls[16], levels[8 * 16];
    for (int16_t& v : ls) v = int16_t(random.between(16, 255));
    for (int16_t& v : levels) v = int16_t(random.between(-most, std::min(most, 32767)));
    uint8_t plane[16 * 8];
    for (uint8_t& v : plane) v = uint8_t(random.between(0, 255));
    uint8_t expected[16 * 8];
    int16_t residuals[8 * 16];
    for (int b = 0; b < 8; ++b) {
      I64 d[16], f[16];
      for (int i = 0; i < 16; ++i) {
        const I64 p = I64(levels[16 * b + i]) * ls[i];
        d[i] = qp < 24 ? w((p + (1 << (3 - qp / 6))) >> (4 - qp / 6)) : w(p << (qp / 6 - 4));
      }
      d[0] = 0;  // no DC set
      for (int i = 0; i < 4; ++i) {
        const I64* x = d + 4 * i;
        const I64 e0 = x[0] + x[2], e1 = x[0] - x[2], e2 = (x[1] >> 1) - x[3], e3 = x[1] + (x[3] >> 1);
        f[4 * i] = w(e0 + e3), f[4 * i + 1] = w(e1 + e2), f[4 * i + 2] = w(e1 - e2), f[4 * i + 3] = w(e0 - e3);
      }
      for (int j = 0; j < 4; ++j) {
        const I64 e0 = w(f[j] + f[8 + j]), e1 = w(f[j] - f[8 + j]);
        const I64 e2 = w((f[4 + j] >> 1) - f[12 + j]), e3 = w(f[4 + j] + (f[12 + j] >> 1));
        const I64 h[4] = {e0 + e3, e1 + e2, e1 - e2, e0 - e3};
        for (int i = 0; i < 4; ++i) {
          const I64 r = (h[i] + 32) >> 6;
          residuals[16 * b + 4 * i + j] = int16_t(r);
          const int at = (4 * (b >> 1) + i) * 8 + 4 * (b & 1) + j;
          expected[at] = uint8_t(model::clip(plane[at] + r, 255));
        }
      }
    }
    int16_t* cursor = levels;
    ReconstructHighParams_16s8u cb{&cursor, plane, 8, 0x1fe, qp, ls, 0}, cr{&cursor, plane, 8, 0, qp, ls, 0};
    ReconstructHighParams_16s8u* const list[2] = {&cb, &cr};
    ASSERT_EQ(oxaiReconstructChroma422Inter4x4_H264High_16s8u_IP2R(list, 16, 16), StatusOk);
    EXPECT_EQ(cursor, levels + 8 * 16);
    EXPECT_EQ(std::memcmp(plane, expected, sizeof plane), 0) << "trial " << trial;
    EXPECT_EQ(std::memcmp(levels, residuals, sizeof levels), 0) << "trial " << trial;
  }
}

// The 8-bit 4:2:2 DC set wraps its transform in 16 bits and keeps the low 16 bits of each 32-bit
// scaled value, for wild levels and factors of every width: those of 15 bits are scaled in 16-bit
// lanes, the others in 32-bit ones.
TEST(ChromaRecords, Dc422NarrowWraps) {
  const auto w = [](I64 v) { return I64(int16_t(uint16_t(uint64_t(v)))); };
  constexpr uint32_t kScales[] = {1, 511, 32767, 32768, 40000, 65535, 65836, 0x80000123u};
  Random random(11);
  for (int trial = 0; trial < 160; ++trial) {
    const uint32_t scale = kScales[trial % 8];
    const int qp = random.between(0, 39), q = qp + 3;
    int16_t levels[16], want[16];  // Cb's DC set, then Cr's
    for (int16_t& v : levels) v = int16_t(random.between(-32768, 32767));
    for (int k = 0; k < 2; ++k) {
      const int16_t* c = levels + 8 * k;
      for (int j = 0; j < 2; ++j) {
        I64 x[4];
        for (int r = 0; r < 4; ++r) x[r] = w(j ? c[2 * r] - c[2 * r + 1] : c[2 * r] + c[2 * r + 1]);
        const I64 e[4] = {w(x[0] + x[1]), w(x[0] - x[1]), w(x[2] + x[3]), w(x[2] - x[3])};
        const I64 f[4] = {w(e[0] + e[2]), w(e[0] - e[2]), w(e[1] - e[3]), w(e[1] + e[3])};
        for (int i = 0; i < 4; ++i) {
          const uint32_t p = uint32_t(f[i]) * scale;
          const uint32_t v = q >= 36 ? p << (q / 6 - 6) : uint32_t(int32_t(p + (1u << (5 - q / 6))) >> (6 - q / 6));
          want[8 * k + 2 * i + j] = int16_t(uint16_t(v));
        }
      }
    }
    const int16_t ls[16] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
    uint8_t planes[2][16 * 8] = {};
    int16_t* cursor = levels;
    ReconstructHighParams_16s8u cb{&cursor, planes[0], 8, 1, qp, ls, 0}, cr{&cursor, planes[1], 8, 1, qp, ls, 0};
    ReconstructHighParams_16s8u* const list[2] = {&cb, &cr};
    ASSERT_EQ(oxaiReconstructChroma422Inter4x4_H264High_16s8u_IP2R(list, scale, scale), StatusOk);
    EXPECT_EQ(cursor, levels + 16);
    EXPECT_EQ(std::memcmp(levels, want, sizeof want), 0) << "trial " << trial << ", scale " << scale << ", QP " << qp;
  }
}

// A level scale of -16384, shifted once at QP 30, is the 16-bit factor -32768, which has no 16-bit
// magnitude: beside a factor of 16384 its product with level 1 must not cancel that of level 2 in a
// bound, which would let the pair through a 16-bit transform that the values outgrow.
TEST(ChromaRecords, FactorOfMinus32768) {
  uint16_t samples[8 * 8];
  for (int i = 0; i < 8 * 8; ++i) samples[i] = uint16_t(i * 7 % 1024);
  int16_t ls[16];
  std::fill_n(ls, 16, int16_t(16));
  ls[4] = 8192, ls[5] = -16384;
  std::vector<int32_t> levels(4 + 16 * 4, 0);
  levels[4 + 4] = 2, levels[4 + 5] = 1;  // row 1 of block 0
  const I64 dc[8] = {};
  expectInterCb(8, levels, dc, 0x1f, 30, ls, 0, 10, samples);
}

// Level scales over the whole 16-bit range, with the powers of two at its ends, and levels of every size
// to beyond 16 bits, wherever the exact values fit 32 bits: the 16-bit paths must refuse what they
// cannot hold.
TEST(ChromaRecords, ExtremeScalesAndLevels) {
  Random random(77);
  for (int trial = 0; trial < 20000 && !::testing::Test::HasFailure(); ++trial) {
    const int height = trial % 2 ? 16 : 8, blocks = height / 2;
    const int depth = std::array{9, 10, 12, 14}[std::size_t(trial / 2 % 4)];
    const int qp = random.between(0, 6 * depth - 9);
    int16_t ls[16];
    extremeLevelScale(random, ls);
    const uint32_t dcScale = uint32_t(random.between(0, 3) ? random.between(0, 32767) : random.between(0, 1 << 20));
    const int most = std::array{1, 30, 1000, 40000}[std::size_t(random.between(0, 3))];
    I64 c[8], dc[8] = {};
    for (I64& v : c) v = random.between(-most, most);
    modelDc(height, ls, dcScale, qp, c, dc);
    std::vector<int32_t> levels(c, c + blocks);
    bool fits = std::all_of(dc, dc + blocks, [](I64 v) { return std::llabs(v) < (1 << 24); });
    const uint32_t cbp = uint32_t(random.between(0, (2 << blocks) - 1)) | 1;
    for (int b = 0; b < blocks; ++b)
      for (int i = 0; cbp >> (b + 1) & 1 && i < 16; ++i) {
        levels.push_back(random.between(0, 2) ? 0 : random.between(-most, most));
        fits = fits && std::llabs(model::dequant4x4(levels.back(), ls[i], qp)) < (1 << 24);
      }
    if (!fits) continue;
    uint16_t samples[16 * 8];
    for (uint16_t& v : samples) v = uint16_t(random.between(0, (1 << depth) - 1));
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", height " << height << ", depth " << depth << ", QP "
                                      << qp << ", cbp " << cbp);
    expectInterCb(height, levels, dc, cbp, qp, ls, dcScale, depth, samples);
  }
}

}  // namespace
}  // namespace oxavc::test
