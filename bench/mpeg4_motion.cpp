// The MPEG-4 and H.263 motion and scaling functions that no race peer times, beside their models:
// overlapped compensation, PB-frame backward prediction and the scaling by two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/mpeg4_motion.h"
#include "oxavc.h"

namespace mpeg4_motion {

namespace model = oxavc::model;

// A reference plane with the block well inside, and vectors that differ from the block's own.
struct Scene {
  static constexpr int kStep = 64;
  std::vector<uint8_t> plane = std::vector<uint8_t>(kStep * kStep);
  uint8_t out[16 * 16];
  const uint8_t* at = plane.data() + 24 * kStep + 24;
  MvPair16 v[5] = {{3, -2}, {-5, 1}, {6, 7}, {3, -2}, {-1, -9}};
  Scene() {
    uint32_t seed = 99;
    for (uint8_t& p : plane) p = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
  }
};

using Obmc = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, const MvPair16*, const MvPair16*, const MvPair16*,
                        const MvPair16*, const MvPair16*, int32_t);

template <Obmc* F>
void obmc(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    F(s.at, Scene::kStep, s.out, 16, &s.v[0], &s.v[1], &s.v[2], &s.v[3], &s.v[4], 0);
    benchmark::DoNotOptimize(s.out);
  }
}

template <int N, bool Quarter>
void obmcModel(benchmark::State& state) {
  Scene s;
  model::Vector v[5];
  for (int k = 0; k < 5; ++k) v[k] = {s.v[k].x, s.v[k].y};
  for (auto _ : state) {
    model::obmc(s.at, Scene::kStep, s.out, 16, N, v, Quarter, 0);
    benchmark::DoNotOptimize(s.out);
  }
}

BENCHMARK(obmc<oxaiOBMC16x16HP_MPEG4_8u_C1R>)->Name("obmc16x16HP");
BENCHMARK(obmcModel<16, false>)->Name("obmc16x16HPModel");
BENCHMARK(obmc<oxaiOBMC8x8QP_MPEG4_8u_C1R>)->Name("obmc8x8QP");
BENCHMARK(obmcModel<8, true>)->Name("obmc8x8QPModel");

// A 16x16 macroblock's B prediction at each half-sample position.
void addBackPredPB(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    oxaiAddBackPredPB_H263_8u_C1R(s.at, Scene::kStep, {16, 16}, s.out, 16, int32_t(state.range(0)));
    benchmark::DoNotOptimize(s.out);
  }
}
void addBackPredPBModel(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    model::addBackPredPB(s.at, Scene::kStep, 16, 16, s.out, 16, int(state.range(0)));
    benchmark::DoNotOptimize(s.out);
  }
}
BENCHMARK(addBackPredPB)->DenseRange(0, 3);
BENCHMARK(addBackPredPBModel)->DenseRange(0, 3);

// Residual blocks of the reduced-resolution update.
struct Residuals {
  int16_t large[256], small[64];
  Residuals() {
    for (int i = 0; i < 256; ++i) large[i] = int16_t((i * 37) % 511 - 255);
    for (int i = 0; i < 64; ++i) small[i] = int16_t((i * 53) % 511 - 255);
  }
};

// One block call, the export or the model, from the large block to the small (Down) or back.
template <bool Down, class Scale>
void residual(benchmark::State& state, Scale scale) {
  Residuals r;
  for (auto _ : state) {
    if (Down) scale(r.large, 32, r.small, 16);
    else scale(r.small, 16, r.large, 32);
    benchmark::DoNotOptimize(r.large);
    benchmark::DoNotOptimize(r.small);
  }
}
template <class Scale>
void down(benchmark::State& state, Scale scale) {
  residual<true>(state, scale);
}
template <class Scale>
void up(benchmark::State& state, Scale scale) {
  residual<false>(state, scale);
}
BENCHMARK_CAPTURE(down, downsampleFour16x16, oxaiDownsampleFour16x16_H263_16s_C1R);
BENCHMARK_CAPTURE(down, downsampleFour16x16Model, model::downsampleFour16x16);
BENCHMARK_CAPTURE(up, upsampleFour8x8, oxaiUpsampleFour8x8_H263_16s_C1R);
BENCHMARK_CAPTURE(up, upsampleFour8x8Model, model::upsampleFour8x8);

// A QCIF plane doubled to CIF, replicating the edges (0) or with a fill value (1).
struct Planes {
  static constexpr int kW = 176, kH = 144;
  std::vector<uint8_t> source = std::vector<uint8_t>(kW * kH), out = std::vector<uint8_t>(4 * kW * kH);
  Planes() {
    for (int i = 0; i < kW * kH; ++i) source[i] = uint8_t(i * 7 + i / kW);
  }
};
void upsampleFour(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    oxaiUpsampleFour_H263_8u_C1R(p.source.data(), Planes::kW, {Planes::kW, Planes::kH}, p.out.data(), 2 * Planes::kW, 1,
                                 state.range(0) ? 16 : -1);
    benchmark::DoNotOptimize(p.out.data());
  }
}
void upsampleFourModel(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    model::upsampleFour(p.source.data(), Planes::kW, Planes::kW, Planes::kH, p.out.data(), 2 * Planes::kW, 1,
                        state.range(0) ? 16 : -1);
    benchmark::DoNotOptimize(p.out.data());
  }
}
BENCHMARK(upsampleFour)->DenseRange(0, 1);
BENCHMARK(upsampleFourModel)->DenseRange(0, 1);

}  // namespace mpeg4_motion
