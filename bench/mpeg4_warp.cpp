// The MPEG-4 sprite operations that no race peer times, beside their scalar models: the global motion
// vector of a macroblock and the brightness change of a plane.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/mpeg4_warp.h"
#include "oxavc.h"

namespace mpeg4_warp {

// A gentle three-point warp of a 720 x 576 VOP, and the macroblocks of one row.
struct Warp {
  alignas(16) uint8_t record[384];
  int32_t du[3] = {7, 3, -2}, dv[3] = {-5, 1, 4};
  AreaRect vop{0, 0, 720, 576};
  oxavc::model::WarpModel model;
  Warp() {
    oxaiWarpInit_MPEG4(record, du, dv, 3, 2, 3, 0, 1, 4, &vop, &vop);
    model = oxavc::model::buildWarp(du, dv, 3, 2, 3, 0, 1, 4, {0, 0, 720, 576}, {0, 0, 720, 576});
  }
};

void globalMV(benchmark::State& state) {
  Warp w;
  for (auto _ : state)
    for (int x = 0; x < 720; x += 16) {
      MvPair16 mv;
      oxaiCalcGlobalMV_MPEG4(x, 64, &mv, w.record);
      benchmark::DoNotOptimize(mv);
    }
}
void globalMVModel(benchmark::State& state) {
  Warp w;
  for (auto _ : state)
    for (int x = 0; x < 720; x += 16) {
      int16_t mvx, mvy;
      oxavc::model::globalVector(w.model, x, 64, mvx, mvy);
      benchmark::DoNotOptimize(mvx);
      benchmark::DoNotOptimize(mvy);
    }
}
BENCHMARK(globalMV);
BENCHMARK(globalMVModel);

// A 720 x 64 strip, brightened by 30 per cent.
constexpr int kWidth = 720, kHeight = 64;

std::vector<uint8_t> strip() {
  std::vector<uint8_t> plane(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) plane[i] = uint8_t(i * 37 >> 3);
  return plane;
}

void brightness(benchmark::State& state) {
  std::vector<uint8_t> plane = strip();
  for (auto _ : state) {
    oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.data(), kWidth, kWidth, kHeight, 30);
    benchmark::DoNotOptimize(plane.data());
  }
}
void brightnessModel(benchmark::State& state) {
  std::vector<uint8_t> plane = strip();
  for (auto _ : state) {
    for (uint8_t& p : plane) p = oxavc::model::brighten(p, 30);
    benchmark::DoNotOptimize(plane.data());
  }
}
BENCHMARK(brightness);
BENCHMARK(brightnessModel);

}  // namespace mpeg4_warp
