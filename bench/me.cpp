// Motion-estimation blocks beside their models. The race times the rows that have a peer; these are
// the family members without one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/me.h"
#include "oxavc.h"

namespace {

struct Planes {
  std::vector<uint8_t> source = std::vector<uint8_t>(64 * 64), reference = std::vector<uint8_t>(64 * 64);
  Planes() {
    for (int i = 0; i < 64 * 64; ++i) source[i] = uint8_t(i * 7 + i / 64), reference[i] = uint8_t(i * 5 + 3);
  }
};

void copy8x4HalfSample(benchmark::State& state) {
  Planes p;
  const int acc = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) oxaiCopy8x4HP_8u_C1R(p.reference.data() + i, 64, p.source.data() + 4 * i, 64, acc, 1);
    benchmark::ClobberMemory();
  }
}
void copy8x4HalfSampleModel(benchmark::State& state) {
  Planes p;
  const int acc = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) model::copyHP(p.reference.data() + i, 64, p.source.data() + 4 * i, 64, 8, 4, acc, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(copy8x4HalfSample)->DenseRange(0, 3);
BENCHMARK(copy8x4HalfSampleModel)->DenseRange(0, 3);

void sad8x8TwoChannels(benchmark::State& state) {
  Planes p;
  const int type = int(state.range(0));
  int32_t sums[2];
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      oxaiSAD8x8_8u32s_C2R(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, &sums[0], &sums[1], type);
      benchmark::DoNotOptimize(sums);
    }
}
void sad8x8TwoChannelsModel(benchmark::State& state) {
  Planes p;
  const int type = int(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      int32_t sums[2] = {model::sad(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, 8, 8, type, 0, 2),
                         model::sad(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, 8, 8, type, 1, 2)};
      benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(sad8x8TwoChannels)->DenseRange(0, 12, 4);
BENCHMARK(sad8x8TwoChannelsModel)->DenseRange(0, 12, 4);

void sad8x16(benchmark::State& state) {
  Planes p;
  int32_t sad;
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      oxaiSAD8x16_8u32s_C1R(p.source.data() + i, 64, p.reference.data() + 3 * i, 64, &sad);
      benchmark::DoNotOptimize(sad);
    }
}
void sad8x16Model(benchmark::State& state) {
  Planes p;
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      int32_t sad = model::sad(p.source.data() + i, 64, p.reference.data() + 3 * i, 64, 8, 16, 0);
      benchmark::DoNotOptimize(sad);
    }
}
BENCHMARK(sad8x16);
BENCHMARK(sad8x16Model);

}  // namespace
