// Block metrics without a peer in the race, beside their models; and strips against the whole-block
// SADs they replace.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"

namespace me_metrics {
namespace {

constexpr int kStep = 96;

template <class T>
struct Planes {
  std::vector<T> source = std::vector<T>(64 * kStep), reference = std::vector<T>(64 * kStep);
  Planes() {
    for (int i = 0; i < 64 * kStep; ++i) source[i] = T(i * 7 + i / 64), reference[i] = T(i * 5 + 3);
  }
  static constexpr int step() { return kStep * int(sizeof(T)); }
};

// 32 positions of a strip of 4x4, 8x8 or 16x16 blocks, the reference at the alignment of the argument.
void strip(benchmark::State& state) {
  Planes<uint8_t> p;
  const int width = int(state.range(0)), offset = int(state.range(1));
  alignas(16) uint16_t sums[32];
  const auto form = width == 4   ? oxaiSAD4x4xN_8u16u_C1R
                    : width == 8 ? oxaiSAD8x8xN_8u16u_C1R
                                 : oxaiSAD16x16xN_8u16u_C1R;
  for (auto _ : state) {
    form(p.source.data(), kStep, p.reference.data() + offset, kStep, sums, 32);
    benchmark::DoNotOptimize(sums);
  }
}
void stripByBlocks(benchmark::State& state) {
  Planes<uint8_t> p;
  const int width = int(state.range(0)), offset = int(state.range(1));
  int32_t sums[32];
  const auto block = width == 4 ? oxaiSAD4x4_8u32s : nullptr;
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i) {
      const uint8_t* const at = p.reference.data() + offset + i;
      if (width == 4) block(p.source.data(), kStep, at, kStep, &sums[i]);
      else if (width == 8) oxaiSAD8x8_8u32s_C1R(p.source.data(), kStep, at, kStep, &sums[i], 0);
      else oxaiSAD16x16_8u32s(p.source.data(), kStep, at, kStep, &sums[i], 0);
    }
    benchmark::DoNotOptimize(sums);
  }
}
void stripModel(benchmark::State& state) {
  Planes<uint8_t> p;
  const int width = int(state.range(0)), offset = int(state.range(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(model::strip(p.source.data(), kStep, p.reference.data() + offset, kStep, width, 32));
}
void stripArguments(benchmark::internal::Benchmark* b) {
  for (int width : {4, 8, 16})
    for (int offset = 0; offset < 16; ++offset) b->Args({width, offset});
}
BENCHMARK(strip)->Apply(stripArguments);
BENCHMARK(stripByBlocks)->Apply(stripArguments);
BENCHMARK(stripModel)->Args({16, 0})->Args({4, 0});

void blocks4x4(benchmark::State& state) {
  Planes<uint8_t> p;
  uint16_t sums[16];
  for (auto _ : state) {
    oxaiSAD16x16Blocks4x4_8u16u(p.source.data(), kStep, p.reference.data() + 3, kStep, sums);
    benchmark::DoNotOptimize(sums);
  }
}
void blocks4x4Words(benchmark::State& state) {
  Planes<uint16_t> p;
  uint32_t sums[16];
  for (auto _ : state) {
    oxaiSAD16x16Blocks4x4_16u32u_C1R(p.source.data(), p.step(), p.reference.data() + 3, p.step(), sums);
    benchmark::DoNotOptimize(sums);
  }
}
void blocks4x4Model(benchmark::State& state) {
  Planes<uint8_t> p;
  for (auto _ : state)
    benchmark::DoNotOptimize(model::subBlockSads(p.source.data(), kStep, p.reference.data() + 3, kStep, 4));
}
BENCHMARK(blocks4x4);
BENCHMARK(blocks4x4Words);
BENCHMARK(blocks4x4Model);

void sqrDiffTwoReferences(benchmark::State& state) {
  Planes<uint8_t> p;
  int32_t result;
  for (auto _ : state) {
    oxaiSqrDiff16x16B_8u32s(p.source.data(), kStep, p.reference.data() + 1, kStep, mcHalfHV, p.reference.data() + 40,
                            kStep, mcHalfH, &result);
    benchmark::DoNotOptimize(result);
  }
}
void sqrDiffTwoReferencesModel(benchmark::State& state) {
  Planes<uint8_t> p;
  for (auto _ : state)
    benchmark::DoNotOptimize(model::ssdTwoReferences(p.source.data(), kStep, p.reference.data() + 1, kStep, mcHalfHV,
                                                     p.reference.data() + 40, kStep, mcHalfH));
}
BENCHMARK(sqrDiffTwoReferences);
BENCHMARK(sqrDiffTwoReferencesModel);

void varMeanDiff(benchmark::State& state) {
  Planes<uint8_t> p;
  const int32_t sums[4] = {9000, 8000, 7000, 6000};
  int32_t variances[4], means[4];
  for (auto _ : state) {
    oxaiVarMeanDiff16x16_8u32s_C1R(p.source.data(), kStep, p.reference.data() + 5, kStep, sums, variances, means,
                                   int32_t(state.range(0)));
    benchmark::DoNotOptimize(variances);
    benchmark::DoNotOptimize(means);
  }
}
void varMeanDiffModel(benchmark::State& state) {
  Planes<uint8_t> p;
  const int32_t sums[4] = {9000, 8000, 7000, 6000};
  int32_t variances[4], means[4];
  for (auto _ : state) {
    model::varMeanDiff(p.source.data(), kStep, p.reference.data() + 5, kStep, sums, 16, int(state.range(0)), true,
                       variances, means);
    benchmark::DoNotOptimize(variances);
  }
}
BENCHMARK(varMeanDiff)->Arg(0)->Arg(12);
BENCHMARK(varMeanDiffModel)->Arg(0)->Arg(12);

// The 16-bit 8x8 transform at 12 bits, past its word path.
void sat8x8dWide(benchmark::State& state) {
  Planes<uint16_t> p;
  for (auto& v : p.source) v = uint16_t(v & 4095);
  int32_t result;
  for (auto _ : state) {
    oxaiSAT8x8D_16u32s_C1R(p.source.data(), p.step(), p.reference.data(), p.step(), &result);
    benchmark::DoNotOptimize(result);
  }
}
void sat8x8dWideModel(benchmark::State& state) {
  Planes<uint16_t> p;
  for (auto& v : p.source) v = uint16_t(v & 4095);
  for (auto _ : state)
    benchmark::DoNotOptimize(model::sat8x8d(p.source.data(), p.step(), p.reference.data(), p.step()));
}
BENCHMARK(sat8x8dWide);
BENCHMARK(sat8x8dWideModel);

// Statistics of one block of 16-bit values with two results.
template <class Call>
void twoResults(benchmark::State& state, Call call) {
  Planes<int16_t> p;
  int32_t first, second;
  for (auto _ : state) {
    call(p.source.data(), p.step(), first, second);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
  }
}
void frameFieldWords(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& frame, int32_t& field) {
    oxaiFrameFieldSAD16x16_16s32s_C1R(s, step, &frame, &field);
  });
}
void frameFieldWordsModel(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& frame, int32_t& field) {
    model::frameField(s, step, frame, field);
  });
}
void varSumWords(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& variance, int32_t& sum) {
    oxaiVarSum8x8_16s32s_C1R(s, step, &variance, &sum);
  });
}
void varSumWordsModel(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& variance, int32_t& sum) {
    model::varianceSum8x8(s, step, variance, sum);
  });
}
BENCHMARK(frameFieldWords);
BENCHMARK(frameFieldWordsModel);
BENCHMARK(varSumWords);
BENCHMARK(varSumWordsModel);

}  // namespace
}  // namespace me_metrics
