// The picture conversions beside their models, on 1920x1080, every turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/resize.h"
#include "oxavc.h"

namespace resize {

constexpr int kWidth = 1920, kHeight = 1080;

struct Pictures {
  // Two bytes a pixel: 3840 bytes a row, 4,147,200 in all.
  std::vector<uint8_t> packed = std::vector<uint8_t>(2 * kWidth * kHeight);
  std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(kWidth * kHeight), std::vector<uint8_t>(kWidth* kHeight / 4),
                                    std::vector<uint8_t>(kWidth* kHeight / 4)};
  // Zoom 2 leaves 960x540 pixels, a quarter of the source's count, and a quarter turn keeps that
  // count.
  std::vector<uint16_t> rgb = std::vector<uint16_t>(kWidth * kHeight / 4);
  Pictures() {
    // i * 7 alone repeats every 256 bytes, and a row is 15 times 256 bytes long, so all rows would
    // be equal. The i / 4096 term shifts the pattern as it goes down the picture.
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = uint8_t(i * 7 + i / 4096);
  }
  // Steps of the 4:2:0 planes for a turn.
  int lumaStep(int rotation) const { return rotation == 1 || rotation == 2 ? kHeight : kWidth; }
};

void to420(benchmark::State& state) {
  Pictures p;
  // Rotations 1 and 2 swap the sides, so an output row is then 1080 samples long and a chroma row
  // 540. The planes keep their sizes, because the sample count stays the same.
  const int rotation = int(state.range(0)), step = p.lumaStep(rotation);
  uint8_t* const dst[3] = {p.planes[0].data(), p.planes[1].data(), p.planes[2].data()};
  const int32_t steps[3] = {step, step / 2, step / 2};
  for (auto _ : state) {
    oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(p.packed.data(), 2 * kWidth, {kWidth, kHeight}, dst, steps, rotation);
    benchmark::ClobberMemory();
  }
}
void to420Model(benchmark::State& state) {
  Pictures p;
  const int rotation = int(state.range(0)), step = p.lumaStep(rotation);
  uint8_t* const dst[3] = {p.planes[0].data(), p.planes[1].data(), p.planes[2].data()};
  const int steps[3] = {step, step / 2, step / 2};
  const uint8_t* packed = p.packed.data();
  for (auto _ : state) {
    // The three readers unpack the 4:2:2 bytes in the order Cb Y Cr Y. The luma reader's x counts
    // pixels, while the chroma readers' x counts pairs: pixel 3 has its luma at byte 7, and its
    // pair 1 has Cb at byte 4 and Cr at byte 6.
    model::to420([&](int x, int y) { return packed[2 * kWidth * y + 2 * x + 1]; },
                 [&](int x, int y) { return packed[2 * kWidth * y + 4 * x]; },
                 [&](int x, int y) { return packed[2 * kWidth * y + 4 * x + 2]; }, kWidth, kHeight, dst, steps,
                 rotation);
    benchmark::ClobberMemory();
  }
}
// The argument is the rotation, read back through state.range(0).
BENCHMARK(to420)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(to420Model)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Zoom 2, sampling 2, RGB565.
void shrink(benchmark::State& state) {
  Pictures p;
  // This step is in bytes: an upright row has 960 pixels of two bytes, which is 1920 or kWidth,
  // and a turned row has 540, which is 1080 or kHeight.
  const int rotation = int(state.range(0)), step = (rotation == 1 || rotation == 2 ? kHeight : kWidth);
  for (auto _ : state) {
    oxaiResizeCCRotate_8u_C2R(p.packed.data(), 2 * kWidth, {kWidth, kHeight}, p.rgb.data(), step, 2, 2, 0, rotation);
    benchmark::ClobberMemory();
  }
}
void shrinkModel(benchmark::State& state) {
  Pictures p;
  const int rotation = int(state.range(0)), step = (rotation == 1 || rotation == 2 ? kHeight : kWidth);
  for (auto _ : state) {
    model::resize(p.packed.data(), 2 * kWidth, kWidth, kHeight, p.rgb.data(), step, 2, 2, 0, rotation);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(shrink)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(shrinkModel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace resize
