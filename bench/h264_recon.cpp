// H.264 reconstruction members without a race peer, beside their models.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "models/h264_recon.h"
#include "oxavc.h"

namespace h264_recon_bench {

using I64 = std::int64_t;

// Levels of 16 blocks and their prediction. The entries work on their levels in place, so each call,
// and each model beside it, first copies a block's levels to a work array.
struct Blocks {
  int16_t levels16[16][64];
  int32_t levels32[16][64];
  int16_t scale[64];
  uint8_t pred8[64 * 64];
  uint16_t pred16[64 * 64];
  Blocks() {
    // The levels run from -4 to 4 and are the same in both widths, so the 16-bit and 32-bit
    // entries work on equal values.
    for (int b = 0; b < 16; ++b)
      for (int k = 0; k < 64; ++k) levels16[b][k] = int16_t((k * 7 + b * 3) % 9 - 4), levels32[b][k] = levels16[b][k];
    // The scales are 16 times 10 to 16, so they lie between 160 and 256.
    for (int k = 0; k < 64; ++k) scale[k] = int16_t(16 * (10 + k % 7));
    for (int i = 0; i < 64 * 64; ++i) pred8[i] = uint8_t(i * 13), pred16[i] = uint16_t((i * 13) & 1023);
  }
};

// Runs `call(b, i)` on each of the 16 blocks per iteration.
template <class Call>
void eachBlock(benchmark::State& state, Call call) {
  Blocks b;
  // The escaped address, together with ClobberMemory after each call, keeps the stores into the
  // blocks from being dropped.
  benchmark::DoNotOptimize(&b);
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      call(b, i);
      benchmark::ClobberMemory();
    }
}

void addPred4x4(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int16_t work[16];
    // Copies only the first 16 of the block's 64 levels, the size of the work array.
    std::memcpy(work, b.levels16[i], sizeof work);
    // The prediction is in rows 0 to 3 and the result 1024 samples, or 16 rows, further down, so
    // no call overwrites a prediction. Block 15 starts at column 60 and just fits in the 64.
    oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(b.pred8 + 4 * i, 64, work, nullptr, b.pred8 + 4 * i + 1024, 64, 28, 1,
                                                  b.scale);
  });
}
void addPred4x4Model(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int16_t work[16];
    std::memcpy(work, b.levels16[i], sizeof work);
    // Makes the compiler treat the copy as used and changed, so the model pays for it as the entry
    // does.
    benchmark::DoNotOptimize(work);
    I64 d[16], r[16];
    for (int k = 0; k < 16; ++k) d[k] = model::dequant4x4(work[k], b.scale[k], 28);
    model::inverse4x4(d, r);
    // Index k becomes row k / 4 and column k % 4: k = 6 lies 64 + 2 samples from the block's
    // corner. The sum is clipped before the cast, which would otherwise wrap it.
    for (int k = 0; k < 16; ++k)
      b.pred8[4 * i + 1024 + k / 4 * 64 + k % 4] =
          uint8_t(model::clip(b.pred8[4 * i + k / 4 * 64 + k % 4] + r[k], 255));
  });
}
BENCHMARK(addPred4x4);
BENCHMARK(addPred4x4Model);

void addPred4x4High(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int32_t work[16];
    std::memcpy(work, b.levels32[i], sizeof work);
    // The steps are in bytes, so 128 stands for the 64 samples that the model uses. The pointers
    // are typed and move by samples, and 1024 is 16 rows again.
    oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(b.pred16 + 4 * i, 128, work, nullptr, b.pred16 + 4 * i + 1024, 128,
                                                  40, 1, 10, b.scale);
  });
}
void addPred4x4HighModel(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int32_t work[16];
    std::memcpy(work, b.levels32[i], sizeof work);
    benchmark::DoNotOptimize(work);
    I64 d[16], r[16];
    for (int k = 0; k < 16; ++k) d[k] = model::dequant4x4(work[k], b.scale[k], 40);
    model::inverse4x4(d, r);
    for (int k = 0; k < 16; ++k)
      b.pred16[4 * i + 1024 + k / 4 * 64 + k % 4] =
          uint16_t(model::clip(b.pred16[4 * i + k / 4 * 64 + k % 4] + r[k], 1023));
  });
}
BENCHMARK(addPred4x4High);
BENCHMARK(addPred4x4HighModel);

void dequant8x8High(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int32_t work[64];
    std::memcpy(work, b.levels32[i], sizeof work);
    // The entry takes 3 where the model takes parameter 18, since 18 / 6 = 3 with no remainder.
    oxaiQuantInvLuma8x8_H264_32s_C1I(work, 3, b.scale);
    benchmark::DoNotOptimize(work);
  });
}
void dequant8x8HighModel(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int32_t work[64];
    std::memcpy(work, b.levels32[i], sizeof work);
    benchmark::DoNotOptimize(work);
    for (int k = 0; k < 64; ++k) work[k] = int32_t(model::dequant8x8(work[k], b.scale[k], 18));
    benchmark::DoNotOptimize(work);
  });
}
BENCHMARK(dequant8x8High);
BENCHMARK(dequant8x8HighModel);

void addPred8x8High(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int32_t work[64];
    std::memcpy(work, b.levels32[i], sizeof work);
    // Blocks 8 to 15 start at sample 64 and beyond, one row below blocks 0 to 7, and overlap them.
    // Predictions reach row 8 at most and results begin at row 16, so the two still stay apart.
    oxaiTransformInvAddPredLuma8x8_H264_32s16u_C1R(b.pred16 + 8 * i, 128, work, b.pred16 + 8 * i + 1024, 128, 10);
  });
}
void addPred8x8HighModel(benchmark::State& state) {
  eachBlock(state, [](Blocks& b, int i) {
    int32_t work[64];
    std::memcpy(work, b.levels32[i], sizeof work);
    benchmark::DoNotOptimize(work);
    I64 d[64], x[64];
    // The levels go into the transform as they are, since this entry does no dequantisation.
    for (int k = 0; k < 64; ++k) d[k] = work[k];
    model::inverse8x8(d, x);
    for (int k = 0; k < 64; ++k)
      b.pred16[8 * i + 1024 + k / 8 * 64 + k % 8] =
          uint16_t(model::clip(b.pred16[8 * i + k / 8 * 64 + k % 8] + ((x[k] + 32) >> 6), 1023));
  });
}
BENCHMARK(addPred8x8High);
BENCHMARK(addPred8x8HighModel);

// Copies levels 16 bytes at a time: the stores of a string move would hold up the loads that follow.
void copyLevels(const std::vector<int32_t>& from, std::vector<int32_t>& to) {
  // Each step moves four levels, so the size must be a multiple of 4, and the target must be at
  // least as long. The callers use 272 levels, or 68 steps.
  for (std::size_t i = 0; i < from.size(); i += 4) {
    std::memcpy(&to[i], &from[i], 16);
    benchmark::ClobberMemory();  // no string move
  }
}

// One 4:2:2 macroblock of 16-bit samples: both components with DC sets and every AC block. The entry
// writes its levels, so each iteration, on both sides, starts from a fresh copy of them.
void chroma422High(benchmark::State& state) {
  Blocks b;
  benchmark::DoNotOptimize(&b);
  // Each of the two components has 8 DC levels and eight blocks of 16, in all 2 * 136 = 272.
  std::vector<int32_t> levels(2 * (8 + 8 * 16));
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = int32_t(i % 5) - 2;
  std::vector<int32_t> work(levels.size());
  for (auto _ : state) {
    copyLevels(levels, work);
    int32_t* cursor = work.data();
    // Both records hold the address of the same cursor, so the two components draw from one run of
    // levels. Each iteration sets it back to the start of the fresh copy.
    ReconstructHighParams_32s16u cb{&cursor, b.pred16, 64, 0x1ff, 40, b.scale, 0, 10}, cr = cb;
    // The second component lies 32 samples to the right in the same plane, and all else is shared
    // with the first.
    cr.pSrcDst = b.pred16 + 32;
    ReconstructHighParams_32s16u* const records[2] = {&cb, &cr};
    oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(records, 176, 176);
    benchmark::ClobberMemory();
  }
}
void chroma422HighModel(benchmark::State& state) {
  Blocks b;
  benchmark::DoNotOptimize(&b);
  std::vector<int32_t> levels(2 * (8 + 8 * 16));
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = int32_t(i % 5) - 2;
  std::vector<int32_t> work(levels.size());
  for (auto _ : state) {
    copyLevels(levels, work);
    const int32_t* cursor = work.data();
    I64 dc[2][8];
    for (int k = 0; k < 2; ++k) {
      I64 c[8];
      // The DC sets of both components come first in the levels, before any block, so they must be
      // read in a pass of their own.
      for (I64& v : c) v = *cursor++;
      model::chromaDc422(c, 176, 40, dc[k]);
    }
    for (int k = 0; k < 2; ++k)
      for (int blk = 0; blk < 8; ++blk) {
        I64 d[16], r[16];
        for (int i = 0; i < 16; ++i) d[i] = model::dequant4x4(*cursor++, b.scale[i], 40);
        // Each block holds 16 levels including its first. That one is read to keep the cursor in
        // step, then replaced by the DC value already computed.
        d[0] = dc[k][blk];
        model::inverse4x4(d, r);
        // The eight blocks stand two across and four down: block 5 is at column 4 and row 8.
        uint16_t* block = b.pred16 + 32 * k + 4 * (blk & 1) + 4 * (blk >> 1) * 64;
        // The picture is prediction and result at once, so residuals add up over the iterations
        // and the clip holds the samples to 10 bits.
        for (int i = 0; i < 16; ++i)
          block[i / 4 * 64 + i % 4] = uint16_t(model::clip(block[i / 4 * 64 + i % 4] + r[i], 1023));
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(chroma422High);
BENCHMARK(chroma422HighModel);

}  // namespace h264_recon_bench
