// Deinterlacers and denoisers without a peer in the race, on 1920x1080 pictures, beside their models.
#include <benchmark/benchmark.h>

#include <vector>

#include "models/deinterlace.h"
#include "oxavc.h"

namespace deinterlace_bench {

constexpr int kWidth = 1920, kHeight = 1080;

struct Frames {
  std::vector<uint8_t> planes[3], out = std::vector<uint8_t>(kWidth * kHeight);
  Frames() {
    for (int n = 0; n < 3; ++n) {
      planes[n].resize(kWidth * kHeight);
      // The gradient reaches 274 + 215 at the far corner and wraps in 8 bits. Plane n differs from
      // plane 0 by n, and only at every thirteenth sample, so the three pictures are nearly still.
      for (int i = 0; i < kWidth * kHeight; ++i)
        planes[n][i] = uint8_t((i % kWidth) / 7 + (i / kWidth) / 5 + n * (i % 13 == 0));
    }
  }
  // The returned array is a member, so it is valid only as long as the Frames object lives.
  const uint8_t* const* pointers() {
    all[0] = planes[0].data(), all[1] = planes[1].data(), all[2] = planes[2].data();
    return all;
  }
  const uint8_t* all[3];
};

void adaptive(benchmark::State& state) {
  Frames f;
  // The state is allocated and freed outside the loop, so only the filter itself is timed.
  DenoiseAdaptiveState* adaptiveState = nullptr;
  oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&adaptiveState, AreaSize{kWidth, kHeight}, AreaSize{1, 1});
  const AreaRect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    // The benchmark's argument, 0 or 3, goes to the entry and to the model in the same place,
    // after the 8.
    oxaiFilterDenoiseAdaptive_8u_C1R(f.pointers(), kWidth, f.out.data(), kWidth, AreaSize{kWidth, kHeight}, &all,
                                     AreaSize{1, 1}, 8, int(state.range(0)), adaptiveState);
    benchmark::ClobberMemory();
  }
  oxaiFilterDenoiseAdaptiveFree_8u_C1(adaptiveState);
}
void adaptiveModel(benchmark::State& state) {
  Frames f;
  for (auto _ : state) {
    model::denoiseAdaptive(f.pointers(), kWidth, f.out.data(), kWidth, kWidth, kHeight, 0, 0, kWidth, kHeight, 1, 1, 8,
                           int(state.range(0)));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(adaptive)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(adaptiveModel)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void blendTwoChannels(benchmark::State& state) {
  Frames f;
  int32_t thresholds[2] = {5, 20};
  double weights[2] = {0, 1};
  // The caller supplies the storage for the blend state. It is on the stack and must outlive the
  // loop, and no free call follows.
  alignas(16) uint8_t memory[1056];
  DeinterlaceBlendState* blend = nullptr;
  oxaiDeinterlaceBlendInit_8u_C2(AreaSize{3, 3}, thresholds, weights, &blend, memory);
  for (auto _ : state) {
    // A width of 960 two-channel pixels is 1920 bytes, a full row of each plane.
    oxaiDeinterlaceBlend_8u_C2(f.planes[0].data(), kWidth, f.planes[1].data(), kWidth, f.planes[2].data(), kWidth,
                               f.out.data(), kWidth, AreaSize{kWidth / 2, kHeight}, 0, 0, 1, blend);
    benchmark::ClobberMemory();
  }
}
void blendTwoChannelsModel(benchmark::State& state) {
  Frames f;
  int table[256];
  // The weight table comes from the same thresholds, 5 and 20, and weights, 0 and 1, as the
  // entry's state. Like that state it is made before the timing starts.
  model::blendWeights(5, 20, 0, 1, table);
  for (auto _ : state) {
    model::blend({f.planes[0].data(), f.planes[1].data(), f.planes[2].data(), kWidth, kWidth, kWidth}, f.out.data(),
                 kWidth, kWidth / 2, kHeight, 2, true, 0, true, table);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(blendTwoChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(blendTwoChannelsModel)->Unit(benchmark::kMillisecond);

}  // namespace deinterlace_bench
