// AVS intra mode decision: the modes are the first minimum of a brute-force search with the model,
// the levels and the reconstruction are the model's, and the decoder's reconstruction of what it
// puts out gives the identical picture.
#include <gtest/gtest.h>

#include <cstdlib>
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

// A reconstructed picture area with the macroblock at (1, 1): the row above with its up-right run,
// the left column with its down-left run and the corner, as the reconstruction test lays them.
constexpr int kWidth = 33, kRows = 17;

struct Outcome {
  std::vector<uint8_t> picture;
  std::vector<int16_t> levels;  // of the coded blocks
  uint32_t modes[4] = {}, cbp = 0;
};

uint32_t sad(const uint8_t* a, long aStep, const uint8_t* b, long bStep) {
  uint32_t s = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) s += uint32_t(std::abs(a[y * aStep + x] - b[y * bStep + x]));
  return s;
}

// The decision done with the model: for each block, every mode on a copy, the first least SAD kept.
// `blocks` are the (source, destination offset, flags) of each block in order; chroma blocks are
// decided together.
Outcome decideWithModel(std::vector<uint8_t> picture, const std::vector<const uint8_t*>& sources, long srcStep,
                        const std::vector<int>& offsets, const std::vector<uint32_t>& flags, bool chroma, int qp) {
  Outcome out;
  const int groups = chroma ? 1 : 4, perGroup = chroma ? 2 : 1, modes = chroma ? 4 : 5;
  for (int g = 0; g < groups; ++g) {
    uint32_t best = ~0u, chosen = chroma ? 0 : 2;
    for (int m = 0; m < modes; ++m) {
      std::vector<uint8_t> trial = picture;
      uint32_t total = 0;
      bool ok = true;
      for (int b = 0; b < perGroup; ++b) {
        const int k = g * perGroup + b;
        ok &= model::avs::predict(trial.data() + offsets[size_t(k)], kWidth, m, flags[size_t(k)], chroma);
        total += sad(sources[size_t(k)], srcStep, trial.data() + offsets[size_t(k)], kWidth);
      }
      if (ok && total < best) best = total, chosen = uint32_t(m);
    }
    out.modes[g] = chosen;
    for (int b = 0; b < perGroup; ++b) {
      const int k = g * perGroup + b;
      uint8_t* block = picture.data() + offsets[size_t(k)];
      model::avs::predict(block, kWidth, int(chosen), flags[size_t(k)], chroma);
      int16_t residual[64], levels[64];
      for (int i = 0; i < 64; ++i)
        residual[i] = int16_t(sources[size_t(k)][i / 8 * srcStep + i % 8] - block[i / 8 * kWidth + i % 8]);
      const unsigned count = model::avs::transformQuant(residual, levels, qp, true);
      if (count == 0) continue;
      out.cbp |= 1u << k;
      out.levels.insert(out.levels.end(), levels, levels + 64);
      model::avs::reconstructBlock(levels, block, kWidth, count, qp);
    }
  }
  out.picture = std::move(picture);
  return out;
}

// 1 + the highest zigzag position of a nonzero level: the count of a decoded block.
uint32_t zigzagCount(const int16_t* levels) {
  uint32_t count = 0;
  for (int k = 0; k < 64; ++k)
    if (levels[model::avs::kZigzag[k]] != 0) count = uint32_t(k) + 1;
  return count;
}

// Checks the call's coded bits, levels, coefficient pointer and picture against the model's, and
// returns the counts that a decoder's coefficient reader reports for the coded blocks.
std::vector<uint32_t> expectOutcome(const Outcome& want, uint32_t cbp, const int16_t* start, const int16_t* coeff,
                                    const GuardedBlock& picture, int blocks) {
  EXPECT_EQ(cbp, want.cbp);
  EXPECT_EQ(coeff - start, std::ptrdiff_t(want.levels.size()));
  EXPECT_EQ(std::vector<int16_t>(start, start + want.levels.size()), want.levels);
  EXPECT_TRUE(sameSamples(want.picture, picture.bytes(), kWidth));
  std::vector<uint32_t> counts(static_cast<size_t>(blocks));
  for (int k = 0, next = 0; k < blocks; ++k)
    if (cbp >> k & 1) counts[size_t(k)] = zigzagCount(start + 64 * next++);
  return counts;
}

constexpr uint32_t kLumaFlagSets[] = {0, 1, 4, 5, 32, 33, 36, 37, 64, 101};

TEST(AvsModeDecision, LumaMatchesBruteForceAndDecoder) {
  Random random(51);
  int run = 0;
  for (uint32_t flags : kLumaFlagSets)
    for (int trial = 0; trial < 8; ++trial, ++run) {
      const Layout& layout = kDownwards[run % 4];
      const uint32_t qp = uint32_t(trial < 2 ? random.between(0, 20) : random.between(0, 63));
      SCOPED_TRACE(::testing::Message() << "flags " << flags << " QP " << qp << " " << describe(layout));
      GuardedBlock picture = blockFor(layout, kWidth, kRows), source = blockFor(layout, 16, 16);
      random.fill<uint8_t>(picture, trial % 2 ? Fill::Smooth : Fill::Uniform);
      random.fill<uint8_t>(source, trial % 3 ? Fill::Smooth : Fill::Extremes);
      const std::vector<uint8_t> before = picture.bytes();
      std::vector<const uint8_t*> sources;
      std::vector<int> offsets;
      std::vector<uint32_t> blockFlags;
      for (int k = 0; k < 4; ++k) {
        sources.push_back(source.row((k >> 1) * 8) + (k & 1) * 8);
        offsets.push_back(((k >> 1) * 8 + 1) * kWidth + 1 + (k & 1) * 8);
        blockFlags.push_back(model::avs::lumaBlockFlags(flags, k));
      }
      const Outcome want = decideWithModel(before, sources, source.step(), offsets, blockFlags, false, int(qp));

      GuardedBlock buffer(512, 1, 512);
      int16_t* const start = buffer.as<int16_t>();
      int16_t* coeff = start;
      uint32_t modes[4], cbp = 99;
      ASSERT_EQ(oxaiDisassembleLumaIntra_AVS_16s8u_C1R(source.origin(), source.step(), picture.row(1) + 1,
                                                       picture.step(), &coeff, modes, &cbp, qp, flags),
                StatusOk);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(modes[k], want.modes[k]) << "block " << k;
      const std::vector<uint32_t> counts = expectOutcome(want, cbp, start, coeff, picture, 4);

      // The decoder, from the same neighbours, rebuilds the identical macroblock.
      GuardedBlock decoded = blockFor(layout, kWidth, kRows);
      decoded.setBytes(before);
      int16_t* levels = start;
      ASSERT_EQ(oxaiReconstructLumaIntra_AVS_16s8u_C1R(&levels, decoded.row(1) + 1, decoded.step(), modes,
                                                       counts.data(), uint8_t(cbp), qp, flags),
                StatusOk);
      EXPECT_EQ(levels, coeff);
      EXPECT_TRUE(sameSamples(picture.bytes(), decoded.bytes(), kWidth));
    }
}

TEST(AvsModeDecision, ChromaMatchesBruteForceAndDecoder) {
  Random random(61);
  int run = 0;
  for (uint32_t flags : {0u, 1u, 4u, 5u, 32u, 37u})
    for (int trial = 0; trial < 8; ++trial, ++run) {
      const Layout& layout = kDownwards[run % 4];
      const uint32_t qp = uint32_t(random.between(0, 51));
      SCOPED_TRACE(::testing::Message() << "flags " << flags << " QP " << qp << " " << describe(layout));
      // U and V side by side in one area: U at (1, 1), V at (1, 17); each reads only its own edges.
      GuardedBlock picture = blockFor(layout, kWidth, 9), source = blockFor(layout, 16, 8);
      random.fill<uint8_t>(picture, trial % 2 ? Fill::Smooth : Fill::Uniform);
      random.fill<uint8_t>(source, trial % 3 ? Fill::Smooth : Fill::Extremes);
      const std::vector<uint8_t> before = picture.bytes();
      const std::vector<const uint8_t*> sources = {source.origin(), source.origin() + 8};
      const std::vector<int> offsets = {kWidth + 1, kWidth + 17};
      const std::vector<uint32_t> blockFlags = {flags | 64, flags | 64};
      const Outcome want = decideWithModel(before, sources, source.step(), offsets, blockFlags, true, int(qp));

      GuardedBlock buffer(256, 1, 256);
      int16_t* const start = buffer.as<int16_t>();
      int16_t* coeff = start;
      uint32_t mode = 99, cbp = 99;
      const uint8_t* const src[2] = {source.origin(), source.origin() + 8};
      uint8_t* const dst[2] = {picture.row(1) + 1, picture.row(1) + 17};
      ASSERT_EQ(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(src, source.step(), dst, picture.step(), &coeff, &mode,
                                                            &cbp, qp, flags),
                StatusOk);
      EXPECT_EQ(mode, want.modes[0]);
      const std::vector<uint32_t> counts = expectOutcome(want, cbp, start, coeff, picture, 2);
      GuardedBlock decoded = blockFor(layout, kWidth, 9);
      decoded.setBytes(before);
      int16_t* levels = start;
      ASSERT_EQ(oxaiReconstructChromaIntra_AVS_16s8u_C1R(&levels, decoded.row(1) + 1, decoded.row(1) + 17,
                                                         decoded.step(), mode, counts.data(), uint8_t(cbp), qp, flags),
                StatusOk);
      EXPECT_EQ(levels, coeff);
      EXPECT_TRUE(sameSamples(picture.bytes(), decoded.bytes(), kWidth));
    }
}

// Flat neighbours equal to a flat source: every available mode predicts exactly, so the lowest wins
// and nothing is coded; in a picture's first macroblock only DC (128) is available.
TEST(AvsModeDecision, TiesAndFirstMacroblock) {
  const struct {
    uint32_t flags;
    uint8_t value;
    uint32_t luma[4], chroma, cbp;
  } cases[] = {{0, 90, {0, 0, 0, 0}, 0, 0}, {0x65, 128, {2, 1, 0, 0}, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags);
    std::vector<uint8_t> area(kWidth * kRows, c.value), source(256, c.value);
    int16_t buffer[256];
    int16_t* coeff = buffer;
    uint32_t modes[4], mode, cbp;
    ASSERT_EQ(oxaiDisassembleLumaIntra_AVS_16s8u_C1R(source.data(), 16, area.data() + kWidth + 1, kWidth, &coeff, modes,
                                                     &cbp, 30, c.flags),
              StatusOk);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(modes[k], c.luma[k]) << k;
    EXPECT_EQ(cbp, c.cbp);
    EXPECT_EQ(coeff, buffer);
    const uint8_t* const src[2] = {source.data(), source.data() + 8};
    uint8_t* const dst[2] = {area.data() + kWidth + 1, area.data() + kWidth + 9};
    ASSERT_EQ(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(src, 16, dst, kWidth, &coeff, &mode, &cbp, 30, c.flags),
              StatusOk);
    EXPECT_EQ(mode, c.chroma);
    EXPECT_EQ(cbp, c.cbp);
    EXPECT_EQ(coeff, buffer);
  }
}

// U's source equals its prediction, V's does not: V alone is coded, its levels at the caller's
// pointer, which advances by one block.
TEST(AvsModeDecision, ChromaWithOnlyVCoded) {
  std::vector<uint8_t> area(kWidth * 9, 90), source(128, 90);
  Random random(3);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) source[size_t(16 * y + x)] = uint8_t(random.between(0, 255));
  int16_t buffer[128];
  int16_t* coeff = buffer;
  uint32_t mode, cbp;
  const uint8_t* const src[2] = {source.data(), source.data() + 8};
  uint8_t* const dst[2] = {area.data() + kWidth + 1, area.data() + kWidth + 13};
  ASSERT_EQ(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(src, 16, dst, kWidth, &coeff, &mode, &cbp, 20, 0), StatusOk);
  EXPECT_EQ(mode, 0u);
  EXPECT_EQ(cbp, 2u);
  EXPECT_EQ(coeff, buffer + 64);
  std::vector<int16_t> residual(64), want(64);
  for (int i = 0; i < 64; ++i) residual[size_t(i)] = int16_t(source[size_t(16 * (i / 8) + 8 + i % 8)] - 90);
  model::avs::transformQuant(residual.data(), want.data(), 20, true);
  EXPECT_EQ(std::vector<int16_t>(buffer, buffer + 64), want);
}

// Refusals in the stated order: nothing is written (destination, buffer and outputs are read-only).
TEST(AvsModeDecision, RefusesAndWritesNothing) {
  GuardedBlock picture(kWidth, kRows, kWidth), buffer(512, 1, 512), outputs(32, 1, 32);
  picture.setReadOnly(true);
  buffer.setReadOnly(true);
  outputs.setReadOnly(true);
  const uint8_t source[256] = {};
  uint8_t* dst = picture.row(1) + 1;
  int16_t* coeff = buffer.as<int16_t>();
  int16_t* nullCoeff = nullptr;
  uint32_t* modes = outputs.as<uint32_t>();
  uint32_t* cbp = modes + 4;
  const struct {
    const char* what;
    const uint8_t* src;
    uint8_t* dst;
    int16_t** coeff;
    uint32_t *modes, *cbp;
    uint32_t qp;
    PrimStatus status;
  } cases[] = {{"source", nullptr, dst, &coeff, modes, cbp, 64, StatusNullPointer},
               {"destination", source, nullptr, &coeff, modes, cbp, 64, StatusNullPointer},
               {"coefficient address", source, dst, nullptr, modes, cbp, 64, StatusNullPointer},
               {"coefficient pointer", source, dst, &nullCoeff, modes, cbp, 64, StatusNullPointer},
               {"modes", source, dst, &coeff, nullptr, cbp, 64, StatusNullPointer},
               {"coded bits", source, dst, &coeff, modes, nullptr, 64, StatusNullPointer},
               {"QP", source, dst, &coeff, modes, cbp, 64, StatusParamOutOfBounds}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(oxaiDisassembleLumaIntra_AVS_16s8u_C1R(c.src, 16, c.dst, kWidth, c.coeff, c.modes, c.cbp, c.qp, 0),
              c.status);
    const uint8_t* const src[2] = {c.src, source};
    const uint8_t* const srcV[2] = {source, c.src};
    uint8_t* const dstU[2] = {c.dst, dst};
    uint8_t* const dstV[2] = {dst, c.dst};
    for (const auto* s : {src, srcV})
      for (auto* d : {dstU, dstV})
        EXPECT_EQ(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(s, 16, d, kWidth, c.coeff, c.modes, c.cbp, 52, 0),
                  c.status);
    EXPECT_EQ(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(nullptr, 16, dstU, kWidth, &coeff, modes, cbp, 0, 0),
              StatusNullPointer);
    EXPECT_EQ(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(src, 16, nullptr, kWidth, &coeff, modes, cbp, 0, 0),
              StatusNullPointer);
  }
  EXPECT_EQ(coeff, buffer.as<int16_t>());
}

}  // namespace
}  // namespace oxavc::test
