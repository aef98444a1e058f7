// AVS macroblock reconstruction against the scalar model: inverse kernels by count, intra modes by
// edge flags, the coefficient stream, statuses and the footprint in guarded planes.
#include <gtest/gtest.h>

#include <vector>

#include "models/avs_intra.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The steps are positive distances: padded and unpadded rows against either guard page.
constexpr Layout kDownwards[] = {
    {0, false, Edge::End}, {3, false, Edge::Start}, {17, false, Edge::End}, {0, false, Edge::Start}};

using model::avs::Block;

// Levels with `count` zigzag positions used, small as a stream gives them or of any 16-bit size.
Block randomLevels(Random& random, unsigned count, bool extreme) {
  Block b{};
  for (unsigned k = 0; k < count && k < 64; ++k)
    if (k + 1 == count || random.between(0, 2) == 0)
      b[size_t(model::avs::kZigzag[k])] =
          int16_t(extreme ? random.between(-32768, 32767) : random.between(-40, 40) / (1 + int(k) / 4));
  return b;
}

// Worked values: a DC-only block at QP 0, counts that ignore coefficients outside their kernel, and
// sums beyond 16 bits whose exact result fits (prediction 0 or 200).
TEST(AvsReconstruct, WorkedBlocks) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int16_t>> levels;  // raster index, level
    uint32_t count, qp;
    uint8_t prediction, sample0;  // sample (0, 0) after the call
  } cases[] = {{"dc 1 at QP 0 adds nothing", {{0, 1}}, 1, 0, 200, 200},
               {"dc 8 at QP 0 adds 1", {{0, 8}}, 1, 0, 200, 201},
               {"count 1 ignores AC", {{0, 8}, {1, 2000}}, 1, 0, 200, 201},
               {"count 5 ignores column 4", {{0, 8}, {4, 2000}}, 5, 0, 200, 201},
               {"count 10 ignores row 4", {{0, 8}, {32, 2000}}, 10, 0, 200, 201},
               {"count 11 reads row 4", {{0, 8}, {32, 2000}}, 11, 0, 200, 255},
               {"count 0 runs the full kernel", {{0, 8}, {32, 2000}}, 0, 0, 200, 255},
               {"full kernel, exact sum of row 0", {{1, 14}, {3, -3}, {5, 2}, {7, -1}}, 64, 56, 0, 246},
               {"4x4 kernel, exact sum of column 0", {{8, 13}, {24, -2}}, 5, 56, 0, 224},
               {"clamped below", {{0, -2000}}, 1, 8, 200, 0},
               {"clamped above", {{0, 2000}}, 64, 8, 200, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedBlock plane(16, 16, 16);
    std::fill_n(plane.origin(), 256, c.prediction);
    Block levels{};
    for (auto [at, v] : c.levels) levels[size_t(at)] = v;
    int16_t* stream = levels.data();
    const uint32_t counts[4] = {c.count};
    ASSERT_EQ(oxaiReconstructLumaInter_AVS_16s8u_C1R(&stream, plane.origin(), 16, counts, 1, c.qp), StatusOk);
    EXPECT_EQ(stream, levels.data() + 64);
    EXPECT_EQ(plane.origin()[0], c.sample0);
  }
}

// Luma and chroma inter: every coded pattern's blocks against the model, with the stream advancing by
// the coded blocks only, on padded and negative steps.
TEST(AvsReconstruct, InterMatchesModel) {
  Random random(11);
  for (bool chroma : {false, true})
    for (int cbp = 0; cbp < 16; ++cbp)
      for (const Layout& layout : kDownwards) {
        const bool extreme = cbp % 3 == 0;
        const uint32_t qp = uint32_t(random.between(0, chroma ? 51 : 63));
        SCOPED_TRACE(::testing::Message() << (chroma ? "chroma" : "luma") << " cbp " << cbp << " qp " << qp << " "
                                          << describe(layout) << (extreme ? " extreme" : ""));
        // Chroma: U in columns 0..7, V in 8..15 of one plane, two blocks each.
        GuardedBlock plane = blockFor(layout, 16, 16);
        random.fill<uint8_t>(plane, Fill::Uniform);
        std::vector<uint8_t> want = plane.bytes();
        uint32_t counts[4];
        std::vector<int16_t> stream;
        for (int k = 0; k < 4; ++k) {
          counts[k] = uint32_t(random.between(0, 64));
          if (!(cbp >> k & 1)) continue;
          const Block b = randomLevels(random, counts[k] ? counts[k] : 64, extreme);
          stream.insert(stream.end(), b.begin(), b.end());
          const int x = chroma ? (k & 1) * 8 : (k & 1) * 8, y = (k >> 1) * 8;
          model::avs::reconstructBlock(b.data(), want.data() + y * 16 + x, 16, counts[k], int(qp));
        }
        stream.resize(stream.size() + 1);
        int16_t* levels = stream.data();
        const PrimStatus status =
            chroma ? oxaiReconstructChromaInter_AVS_16s8u_C1R(&levels, plane.origin(), plane.origin() + 8, plane.step(),
                                                              counts, uint8_t(cbp | 0xf0), qp)
                   : oxaiReconstructLumaInter_AVS_16s8u_C1R(&levels, plane.origin(), plane.step(), counts,
                                                            uint8_t(cbp | 0xf0), qp);
        ASSERT_EQ(status, StatusOk);
        EXPECT_EQ(levels - stream.data(), 64 * __builtin_popcount(unsigned(cbp)));
        EXPECT_TRUE(sameSamples(want, plane.bytes(), 16));
        EXPECT_TRUE(plane.gapsIntact());
      }
}

// A plane with the macroblock at (1, 1) of a 1 + 24 sample wide, 1 + 16 row area: the row above with
// the up-right run, the left column with the down-left run, the corner.
struct IntraPlane {
  static constexpr int kWidth = 25, kRows = 17;
  GuardedBlock plane;
  explicit IntraPlane(const Layout& layout) : plane(blockFor(layout, kWidth, kRows)) {}
  uint8_t* macroblock() const { return plane.row(1) + 1; }
};

// The model's prediction of one intra block and, if coded, its residual from random levels that are
// appended to the stream; false when the mode lacks an edge.
bool modelBlock(Random& random, uint8_t* block, int mode, uint32_t flags, bool chroma, bool coded, uint32_t count,
                int qp, std::vector<int16_t>& stream) {
  const bool predicted = model::avs::predict(block, IntraPlane::kWidth, mode, flags, chroma);
  if (coded) {
    const Block b = randomLevels(random, count, false);
    stream.insert(stream.end(), b.begin(), b.end());
    model::avs::reconstructBlock(b.data(), block, IntraPlane::kWidth, count, qp);
  }
  return predicted;
}

// Every luma mode of every block under every combination of edge flags, against the model; modes
// that need a missing edge report it and leave their block to the residual alone.
TEST(AvsReconstruct, LumaIntraMatchesModel) {
  Random random(21);
  int run = 0;
  for (uint32_t flags = 0; flags < 128; ++flags) {
    if (flags & 0x1a) continue;  // only bits 0, 2, 5 and 6 mean anything
    for (int trial = 0; trial < 6; ++trial, ++run) {
      const Layout& layout = kDownwards[run % 4];
      uint32_t modes[4], counts[4];
      for (int k = 0; k < 4; ++k) modes[k] = uint32_t(random.between(0, 7)) | (trial == 5 ? 0x10u : 0u);
      const int cbp = random.between(0, 15);
      const uint32_t qp = uint32_t(random.between(0, 63));
      SCOPED_TRACE(::testing::Message() << "flags " << flags << " modes " << modes[0] << modes[1] << modes[2]
                                        << modes[3] << " cbp " << cbp << " " << describe(layout));
      IntraPlane p(layout);
      random.fill<uint8_t>(p.plane, trial % 2 ? Fill::Extremes : Fill::Smooth);
      std::vector<uint8_t> want = p.plane.bytes();
      std::vector<int16_t> stream;
      bool complete = true;
      // The model on the bytes, whose step is the width.
      uint8_t* mb = want.data() + IntraPlane::kWidth + 1;
      for (int k = 0; k < 4; ++k) {
        uint8_t* block = mb + (k >> 1) * 8 * IntraPlane::kWidth + (k & 1) * 8;
        counts[k] = uint32_t(random.between(1, 64));
        complete &= modelBlock(random, block, int(modes[k]), model::avs::lumaBlockFlags(flags, k), false, cbp >> k & 1,
                               counts[k], int(qp), stream);
      }
      stream.resize(stream.size() + 1);
      int16_t* levels = stream.data();
      EXPECT_EQ(oxaiReconstructLumaIntra_AVS_16s8u_C1R(&levels, p.macroblock(), p.plane.step(), modes, counts,
                                                       uint8_t(cbp), qp, flags | 0xff00),
                complete ? StatusOk : StatusIntraNeighbourMissing);
      EXPECT_EQ(levels - stream.data(), 64 * __builtin_popcount(unsigned(cbp)));
      EXPECT_TRUE(sameSamples(want, p.plane.bytes(), IntraPlane::kWidth));
    }
  }
}

// Every chroma mode under every combination of the flags that chroma reads.
TEST(AvsReconstruct, ChromaIntraMatchesModel) {
  Random random(31);
  int run = 0;
  for (uint32_t flags : {0u, 1u, 4u, 5u, 32u, 33u, 36u, 37u, 64u})
    for (uint32_t mode = 0; mode < 8; ++mode, ++run) {
      const Layout& layout = kDownwards[run % 4];
      const int cbp = random.between(0, 3);
      const uint32_t qp = uint32_t(random.between(0, 51));
      SCOPED_TRACE(::testing::Message() << "flags " << flags << " mode " << mode << " cbp " << cbp << " "
                                        << describe(layout));
      IntraPlane u(layout), v(layout);
      random.fill<uint8_t>(u.plane, run % 2 ? Fill::Extremes : Fill::Smooth);
      random.fill<uint8_t>(v.plane, Fill::Uniform);
      // U and V share the step: the V plane is the same layout.
      std::vector<uint8_t> wantU = u.plane.bytes(), wantV = v.plane.bytes();
      std::vector<int16_t> stream;
      uint32_t counts[2];
      bool complete = true;
      std::vector<uint8_t>* wants[2] = {&wantU, &wantV};
      for (int k = 0; k < 2; ++k) {
        counts[k] = uint32_t(random.between(1, 64));
        complete &= modelBlock(random, wants[k]->data() + IntraPlane::kWidth + 1, int(mode), flags | 64, true,
                               cbp >> k & 1, counts[k], int(qp), stream);
      }
      stream.resize(stream.size() + 1);
      int16_t* levels = stream.data();
      EXPECT_EQ(oxaiReconstructChromaIntra_AVS_16s8u_C1R(&levels, u.macroblock(), v.macroblock(), u.plane.step(), mode,
                                                         counts, uint8_t(cbp | 0xfc), qp, flags),
                complete ? StatusOk : StatusIntraNeighbourMissing);
      EXPECT_EQ(levels - stream.data(), 64 * __builtin_popcount(unsigned(cbp)));
      EXPECT_TRUE(sameSamples(wantU, u.plane.bytes(), IntraPlane::kWidth));
      EXPECT_TRUE(sameSamples(wantV, v.plane.bytes(), IntraPlane::kWidth));
    }
}

// A macroblock in the picture's top-left corner reads nothing above or left of it: the plane starts
// at the macroblock, next to a guard page.
TEST(AvsReconstruct, CornerMacroblockReadsNoNeighbour) {
  GuardedBlock plane(16, 16, 16, Edge::Start);
  Random random(5);
  random.fill<uint8_t>(plane, Fill::Uniform);
  for (uint32_t mode = 0; mode < 8; ++mode) {
    int16_t none[1];
    int16_t* levels = none;
    const uint32_t modes[4] = {mode, mode, mode, mode};
    EXPECT_EQ(oxaiReconstructLumaIntra_AVS_16s8u_C1R(&levels, plane.origin(), plane.step(), modes, nullptr, 0, 0, 0x65),
              mode == 2 || mode >= 5 ? StatusOk : StatusIntraNeighbourMissing)
        << mode;
    EXPECT_EQ(oxaiReconstructChromaIntra_AVS_16s8u_C1R(&levels, plane.origin(), plane.origin() + 8, plane.step(), mode,
                                                       nullptr, 0, 0, 0x25),
              mode % 4 == 0 ? StatusOk : StatusIntraNeighbourMissing)
        << mode;
    EXPECT_EQ(levels, none);
  }
}

// Refusals write nothing (the plane is read-only) and leave the coefficient pointer. A status of 1
// marks a form that the case does not apply to.
TEST(AvsReconstruct, RefusesAndWritesNothing) {
  GuardedBlock plane(16, 16, 16);
  plane.setReadOnly(true);
  uint8_t* p = plane.origin();
  int16_t levels[64] = {};
  int16_t* stream = levels;
  int16_t* nullStream = nullptr;
  const uint32_t counts[4] = {1, 1, 1, 1}, modes[4] = {};
  constexpr PrimStatus kNotApplicable = 1;
  const struct {
    const char* what;
    int16_t** ppSrc;
    uint8_t* samples;
    const uint32_t* counts;
    const uint32_t* modes;
    uint8_t cbp;
    uint32_t qp;
    PrimStatus lumaInter, lumaIntra, chroma;
  } cases[] = {
      {"null stream address", nullptr, p, counts, modes, 1, 0, StatusNullPointer, StatusNullPointer, StatusNullPointer},
      {"null samples", &stream, nullptr, counts, modes, 1, 0, StatusNullPointer, StatusNullPointer, StatusNullPointer},
      {"null stream", &nullStream, p, counts, modes, 1, 0, StatusNullPointer, StatusNullPointer, StatusNullPointer},
      {"null counts, block 1 coded", &stream, p, nullptr, modes, 2, 0, StatusNullPointer, StatusNullPointer,
       StatusNullPointer},
      {"null modes", &stream, p, counts, nullptr, 1, 99, kNotApplicable, StatusNullPointer, kNotApplicable},
      {"QP 52", &stream, p, counts, modes, 1, 52, kNotApplicable, kNotApplicable, StatusParamOutOfBounds},
      {"QP 64", &stream, p, counts, modes, 1, 64, StatusParamOutOfBounds, StatusParamOutOfBounds,
       StatusParamOutOfBounds},
      {"QP 2^31", &stream, p, counts, modes, 1, 0x80000000u, StatusParamOutOfBounds, StatusParamOutOfBounds,
       StatusParamOutOfBounds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lumaInter != kNotApplicable) {
      EXPECT_EQ(oxaiReconstructLumaInter_AVS_16s8u_C1R(c.ppSrc, c.samples, 16, c.counts, c.cbp, c.qp), c.lumaInter);
    }
    if (c.lumaIntra != kNotApplicable) {
      EXPECT_EQ(oxaiReconstructLumaIntra_AVS_16s8u_C1R(c.ppSrc, c.samples, 16, c.modes, c.counts, c.cbp, c.qp, 0x65),
                c.lumaIntra);
    }
    if (c.chroma != kNotApplicable) {
      EXPECT_EQ(oxaiReconstructChromaInter_AVS_16s8u_C1R(c.ppSrc, c.samples, p, 16, c.counts, c.cbp, c.qp), c.chroma);
      EXPECT_EQ(oxaiReconstructChromaInter_AVS_16s8u_C1R(c.ppSrc, p, c.samples, 16, c.counts, c.cbp, c.qp), c.chroma);
      EXPECT_EQ(oxaiReconstructChromaIntra_AVS_16s8u_C1R(c.ppSrc, c.samples, p, 16, 0, c.counts, c.cbp, c.qp, 0x65),
                c.chroma);
      EXPECT_EQ(oxaiReconstructChromaIntra_AVS_16s8u_C1R(c.ppSrc, p, c.samples, 16, 0, c.counts, c.cbp, c.qp, 0x65),
                c.chroma);
    }
    EXPECT_EQ(stream, levels);
  }
}

}  // namespace
}  // namespace oxavc::test
