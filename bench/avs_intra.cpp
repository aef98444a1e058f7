// AVS encoder tools without a race peer, beside their models: the forward transform with
// quantisation and the luma and chroma intra mode decisions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/avs_intra.h"
#include "oxavc.h"

namespace avs_intra_bench {

constexpr int kStep = 160;

// Sixteen macroblocks of source and reconstructed picture, smooth with some noise, and 16 blocks of
// residuals of 8-bit samples.
struct Pictures {
  // The 4x4 grid of macroblocks covers rows and columns 1 to 64 of 160x80 samples, which leaves
  // neighbours on all four sides inside the buffers.
  std::vector<uint8_t> source = std::vector<uint8_t>(kStep * 80), picture = std::vector<uint8_t>(kStep * 80);
  // Each macroblock has its own 256 levels, room for the four 8x8 blocks of its luma.
  int16_t residuals[16][64], levels[16][256];
  Pictures() {
    for (int i = 0; i < kStep * 80; ++i) {
      const int x = i % kStep, y = i / kStep;
      // The sum stays within 128 to 189, and the picture's within 120 to 179, so neither wraps in
      // 8 bits.
      source[size_t(i)] = uint8_t(128 + (x * 3 + y * 2) % 50 + (i * 7919 % 13));
      picture[size_t(i)] = uint8_t(120 + (x * 2 + y * 3) % 60);
    }
    for (int b = 0; b < 16; ++b)
      for (int k = 0; k < 64; ++k) residuals[b][k] = int16_t((k * 37 + b * 11) % 61 - 30);
  }
  // Macroblock i of a 4x4 grid, one sample in from the picture's corner.
  static int at(int i) { return (1 + i / 4 * 16) * kStep + 1 + i % 4 * 16; }
};

template <class Call>
void each(benchmark::State& state, Call call) {
  // Built once, outside the timed loop. Whatever a call writes into the picture stays there for
  // the calls and iterations after it.
  Pictures p;
  // Once the address has escaped, ClobberMemory below forces the stores of each call to be made,
  // even where nothing reads them.
  benchmark::DoNotOptimize(&p);
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      call(p, i);
      benchmark::ClobberMemory();
    }
}

void transformQuant(benchmark::State& state) {
  each(state, [](Pictures& p, int i) {
    uint32_t count;
    // The quantiser parameter runs from 20 to 35 over the sixteen blocks, as in the model.
    oxaiTransformQuant8x8Fwd_AVS_16s_C1(p.residuals[i], p.levels[i], &count, uint32_t(20 + i), 1);
    benchmark::DoNotOptimize(count);
  });
}
void transformQuantModel(benchmark::State& state) {
  each(state, [](Pictures& p, int i) {
    benchmark::DoNotOptimize(model::avs::transformQuant(p.residuals[i], p.levels[i], 20 + i, true));
  });
}
BENCHMARK(transformQuant);
BENCHMARK(transformQuantModel);

void disassembleLuma(benchmark::State& state) {
  each(state, [](Pictures& p, int i) {
    // The entry gets the address of this local pointer, so each call starts again at the
    // macroblock's own levels.
    int16_t* coeff = p.levels[i];
    uint32_t modes[4], cbp;
    oxaiDisassembleLumaIntra_AVS_16s8u_C1R(p.source.data() + Pictures::at(i), kStep, p.picture.data() + Pictures::at(i),
                                           kStep, &coeff, modes, &cbp, 28, 0);
  });
}
void disassembleLumaModel(benchmark::State& state) {
  each(state, [](Pictures& p, int i) {
    unsigned modes[4];
    benchmark::DoNotOptimize(model::avs::decideLuma(p.source.data() + Pictures::at(i), kStep,
                                                    p.picture.data() + Pictures::at(i), kStep, p.levels[i], modes, 28,
                                                    0));
  });
}
BENCHMARK(disassembleLuma);
BENCHMARK(disassembleLumaModel);

void disassembleChroma(benchmark::State& state) {
  each(state, [](Pictures& p, int i) {
    int16_t* coeff = p.levels[i];
    uint32_t mode, cbp;
    const int at = Pictures::at(i);
    // Both chroma blocks lie in one plane, the second 8 rows below the first, so the pair takes
    // the left half of the macroblock's 16x16 area.
    const uint8_t* const src[2] = {p.source.data() + at, p.source.data() + at + 8 * kStep};
    uint8_t* const dst[2] = {p.picture.data() + at, p.picture.data() + at + 8 * kStep};
    oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(src, kStep, dst, kStep, &coeff, &mode, &cbp, 28, 0);
  });
}
// The model's chroma decision: four modes on both blocks, then both residuals coded.
void disassembleChromaModel(benchmark::State& state) {
  each(state, [](Pictures& p, int i) {
    const int at = Pictures::at(i);
    const uint8_t* src[2] = {p.source.data() + at, p.source.data() + at + 8 * kStep};
    uint8_t* dst[2] = {p.picture.data() + at, p.picture.data() + at + 8 * kStep};
    // The largest unsigned value lets mode 0 win the first comparison. The strict comparison
    // further down keeps the lower mode on a tie.
    unsigned best = ~0u, chosen = 0;
    for (int m = 0; m < 4; ++m) {
      unsigned sad = 0;
      for (int c = 0; c < 2; ++c) {
        // The prediction is written straight into the picture, each mode over the one before.
        model::avs::predict(dst[c], kStep, m, 64, true);
        for (int k = 0; k < 64; ++k)
          sad += unsigned(std::abs(src[c][k / 8 * kStep + k % 8] - dst[c][k / 8 * kStep + k % 8]));
      }
      if (sad < best) best = sad, chosen = unsigned(m);
    }
    int16_t* levels = p.levels[i];
    for (int c = 0; c < 2; ++c) {
      // The search leaves the prediction of mode 3 in the picture, so the chosen mode has to be
      // predicted again before the residual is taken.
      model::avs::predict(dst[c], kStep, int(chosen), 64, true);
      int16_t residual[64];
      for (int k = 0; k < 64; ++k) residual[k] = int16_t(src[c][k / 8 * kStep + k % 8] - dst[c][k / 8 * kStep + k % 8]);
      const unsigned count = model::avs::transformQuant(residual, levels, 28, true);
      // A block without levels keeps its bare prediction and does not advance the pointer, so the
      // next block reuses its 64 places. The levels of coded blocks therefore lie without gaps.
      if (count) model::avs::reconstructBlock(levels, dst[c], kStep, count, 28), levels += 64;
    }
    benchmark::DoNotOptimize(levels);
  });
}
BENCHMARK(disassembleChroma);
BENCHMARK(disassembleChromaModel);

}  // namespace avs_intra_bench
