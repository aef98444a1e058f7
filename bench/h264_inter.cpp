// H.264 inter prediction beside its models: the members that no peer of the race times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/h264_inter.h"
#include "oxavc.h"

namespace h264_inter_bench {
namespace {

constexpr int kStep = 64;

struct Planes {
  // Initialisers run in the order of declaration, so a must come before the planes that copy it.
  // The destination planes stay zero until a benchmark writes them.
  std::vector<uint8_t> a = std::vector<uint8_t>(kStep * 40), b = a, dst = a;
  std::vector<uint16_t> a16 = std::vector<uint16_t>(kStep * 40), b16 = a16, dst16 = a16;
  Planes() {
    for (int i = 0; i < kStep * 40; ++i) {
      a[i] = uint8_t(i * 7 + i / 64), b[i] = uint8_t(i * 5 + 3);
      // The 16-bit samples are at most 255 * 4 + 1 = 1021, inside the 10-bit range that the calls
      // below state.
      a16[i] = uint16_t(a[i] * 4 + 1), b16[i] = uint16_t(b[i] * 4);
    }
  }
};

template <class T>
model::Samples samples(const T* base) {
  // The lambda copies the pointer but not the samples, so the plane must outlive it. Coordinates
  // are not checked: negative ones work only when base lies far enough inside the plane.
  return [=](int64_t x, int64_t y) { return int(base[y * kStep + x]); };
}

void weightedAverage(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    // The weights 40 and 24 add up to 64, the divisor of shift 6. The destination is also the
    // second input, so each iteration starts from the result of the one before.
    oxaiWeightedAverage_H264_8u_C1IR(p.a.data(), p.dst.data(), kStep, 40, 24, 6, 3, {16, 16});
    benchmark::ClobberMemory();
  }
}
void weightedAverageModel(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        uint8_t& d = p.dst[y * kStep + x];
        // The 32 is half of 2^6, the rounding term, and 255 the largest 8-bit sample.
        d = uint8_t(model::weigh(p.a[y * kStep + x], 40, d, 24, 32, 6, 3, 255));
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(weightedAverage);
BENCHMARK(weightedAverageModel);

void uniDirWeightPairs(benchmark::State& state) {
  Planes p;
  // The two reference pointers are null because this entry weights the destination in place.
  const BidirParams_8u params = {nullptr, 0, nullptr, 0, p.dst.data(), kStep, 8, 8};
  const WeightParams_C2 weight = {5, {40, 20}, {3, -4}};
  for (auto _ : state) {
    oxaiUniDirWeightBlock_H264_8u_C2R(&params, &weight);
    benchmark::ClobberMemory();
  }
}
void uniDirWeightPairsModel(benchmark::State& state) {
  Planes p;
  const int weights[2] = {40, 20}, offsets[2] = {3, -4};
  for (auto _ : state) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        uint8_t& d = p.dst[y * kStep + x];
        // A width of 8 pairs is 16 samples here. Even samples take weight 40 and offset 3, odd
        // ones weight 20 and offset -4.
        d = uint8_t(model::uni(d, 5, weights[x & 1], offsets[x & 1], 255));
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(uniDirWeightPairs);
BENCHMARK(uniDirWeightPairsModel);

void unidirWeight16(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    oxaiUnidirWeight_H264_16u_IP2P1R(p.dst16.data(), kStep, 5, 40, 12, {16, 16}, 10);
    benchmark::ClobberMemory();
  }
}
void unidirWeight16Model(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        uint16_t& d = p.dst16[y * kStep + x];
        // The limit 1023 is the largest sample of the 10 bits given to the entry.
        d = uint16_t(model::uni(d, 5, 40, 12, 1023));
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(unidirWeight16);
BENCHMARK(unidirWeight16Model);

void implicit16(benchmark::State& state) {
  Planes p;
  const BidirParams_16u params = {p.a16.data(), kStep, p.b16.data(), kStep, p.dst16.data(), kStep, 16, 16, 10};
  for (auto _ : state) {
    // The two weights add up to 64, as implicit weights do. The sources are apart from the
    // destination, so each iteration does the same work.
    oxaiBidirWeightImplicit_H264_16u_P2P1R(&params, 21, 43);
    benchmark::ClobberMemory();
  }
}
void implicit16Model(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        p.dst16[y * kStep + x] = uint16_t(model::implicitBi(p.a16[y * kStep + x], p.b16[y * kStep + x], 21, 43, 1023));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(implicit16);
BENCHMARK(implicit16Model);

// Chroma: 16-bit samples, and interleaved pairs to two planes; eighth positions 3, 5.
void chroma16(benchmark::State& state) {
  Planes p;
  // At eighths 3 and 5 the four neighbours weigh 15, 9, 25 and 15, which add up to 64. A block of
  // 8x8 thus reads a ninth row and column.
  const InterpChromaParams_16u params = {p.a16.data() + kStep + 1, kStep, p.dst16.data(), kStep, 3, 5, {8, 8}};
  for (auto _ : state) {
    oxaiInterpolateChroma_H264_16u_C1R(&params);
    benchmark::ClobberMemory();
  }
}
void chroma16Model(benchmark::State& state) {
  Planes p;
  const model::Samples g = samples(p.a16.data() + kStep + 1);
  for (auto _ : state) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) p.dst16[y * kStep + x] = uint16_t(model::chroma(g, x, y, 3, 5));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(chroma16);
BENCHMARK(chroma16Model);

void chromaPairsToPlanes(benchmark::State& state) {
  Planes p;
  for (auto _ : state) {
    // The source offset is even within the row, so it begins with the first sample of a pair. The
    // two output planes share their rows, 16 samples apart.
    oxaiInterpolateChroma_H264_8u_C2P2R(p.a.data() + kStep + 2, kStep, p.dst.data(), p.dst.data() + 16, kStep, 3, 5,
                                        {8, 8});
    benchmark::ClobberMemory();
  }
}
void chromaPairsToPlanesModel(benchmark::State& state) {
  Planes p;
  const uint8_t* pairs = p.a.data() + kStep + 2;
  for (auto _ : state) {
    for (int c = 0; c < 2; ++c) {
      // Component c of pair x is at 2 * x + c, so the right neighbour is two bytes on and the
      // components never mix.
      const model::Samples g = [=](int64_t x, int64_t y) { return int(pairs[y * kStep + 2 * x + c]); };
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.dst[y * kStep + 16 * c + x] = uint8_t(model::chroma(g, x, y, 3, 5));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(chromaPairsToPlanes);
BENCHMARK(chromaPairsToPlanesModel);

// The Bottom edge-row form of 16-bit luma at the centre position.
void lumaBottom16(benchmark::State& state) {
  Planes p;
  // The six-tap filter reads two samples before and three after a position in each direction, so
  // the source starts three rows and columns inside the plane.
  const InterpLumaParams_16u params = {p.a16.data() + 3 * kStep + 3, kStep, p.dst16.data(), kStep, 2, 2, {16, 16}, 10};
  for (auto _ : state) {
    oxaiInterpolateLumaBottom_H264_16u_C1R(&params, 3);
    benchmark::ClobberMemory();
  }
}
void lumaBottom16Model(benchmark::State& state) {
  Planes p;
  const model::Samples plane = samples(p.a16.data() + 3 * kStep + 3);
  // Rows below 12 repeat row 12, which is 16 - 1 - 3 and matches the 3 given to the entry. The
  // filter for row 15 asks for rows up to 18 and gets row 12 for all beyond it. Rows above the
  // block are read as they are.
  const model::Samples g = [&](int64_t x, int64_t y) { return plane(x, std::min<int64_t>(y, 12)); };
  for (auto _ : state) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) p.dst16[y * kStep + x] = uint16_t(model::luma(g, x, y, 2, 2, 1023));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(lumaBottom16);
BENCHMARK(lumaBottom16Model);

}  // namespace
}  // namespace h264_inter_bench
