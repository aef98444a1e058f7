// VC-1 tools beside their models. The race times the rows that have a peer; these are the families
// without one: forward transforms, inverse quantisation and range mapping.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/vc1.h"
#include "oxavc.h"

namespace vc1bench {

// Sixteen blocks of residuals or levels, 8 coefficients a row.
struct Blocks {
  std::vector<int16_t> values = std::vector<int16_t>(16 * 64);
  explicit Blocks(int range) {
    // The values run from -range to range: with range 255, entry 14 gives 518 % 511 - 255 = -248.
    // 37 shares no factor with 511 or 13, the two moduli used here, so that many entries in a row
    // take each value once.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = int16_t(int(i * 37 % (2 * range + 1)) - range);
  }
};

void forwardTransform8x8(benchmark::State& state) {
  Blocks b(255);
  std::vector<int16_t> out(64);
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      // Steps are in bytes: 16 is one row of eight int16_t. Each block overwrites the result of
      // the one before.
      oxaiTransform8x8Fwd_VC1_16s_C1R(b.values.data() + 64 * i, 16, out.data(), 16);
      benchmark::DoNotOptimize(out.data());
    }
}
void forwardTransform8x8Model(benchmark::State& state) {
  Blocks b(255);
  // The model writes int coefficients, so its output buffer differs in type from the library's.
  int out[64];
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      model::vc1::forwardTransform(b.values.data() + 64 * i, 16, 8, 8, out);
      benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(forwardTransform8x8);
BENCHMARK(forwardTransform8x8Model);

void forwardTransform4x4(benchmark::State& state) {
  Blocks b(255);
  std::vector<int16_t> out(16);
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      // The source still advances by whole 8x8 blocks with a row step of 16 bytes, so this
      // transforms the top left 4x4 corner of each. The output is packed, four int16_t or 8 bytes
      // a row.
      oxaiTransform4x4Fwd_VC1_16s_C1R(b.values.data() + 64 * i, 16, out.data(), 8);
      benchmark::DoNotOptimize(out.data());
    }
}
void forwardTransform4x4Model(benchmark::State& state) {
  Blocks b(255);
  int out[16];
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      model::vc1::forwardTransform(b.values.data() + 64 * i, 16, 4, 4, out);
      benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(forwardTransform4x4);
BENCHMARK(forwardTransform4x4Model);

void inverseQuantisation(benchmark::State& state) {
  // Small levels from -6 to 6, so that one entry in 13 is zero and the zero case is exercised too.
  Blocks b(6);
  std::vector<int16_t> out(64);
  AreaSize nonZero;
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      // The call also reports the extent of the nonzero coefficients, which is why the model below
      // has to track it. The quantiser argument 9 must match the model's for the two timings to
      // compare.
      oxaiQuantInvInterNonuniform_VC1_16s_C1R(b.values.data() + 64 * i, 16, out.data(), 16, 9, {8, 8}, &nonZero);
      benchmark::DoNotOptimize(nonZero);
    }
}
// The model reconstructs each coefficient and tracks the extent as a decoder would.
void inverseQuantisationModel(benchmark::State& state) {
  Blocks b(6);
  std::vector<int16_t> out(64);
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      int width = 0, height = 0;
      for (int k = 0; k < 64; ++k) {
        const int value = model::vc1::dequantise(b.values[std::size_t(64 * i + k)], 9, false);
        out[std::size_t(k)] = int16_t(value);
        // The extent is one past the last nonzero column and row. A nonzero value at k = 19 lies
        // in column 3 of row 2 and raises width to at least 4 and height to at least 3; a block of
        // zeros leaves both at 0.
        if (value) width = std::max(width, k % 8 + 1), height = std::max(height, k / 8 + 1);
      }
      benchmark::DoNotOptimize(width);
      benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(inverseQuantisation);
BENCHMARK(inverseQuantisationModel);

void rangeMapping(benchmark::State& state) {
  std::vector<uint8_t> plane(64 * 32);
  // 7 is odd, so each run of 256 samples takes every byte value once, and the 2048 samples hold
  // each value eight times.
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i * 7);
  for (auto _ : state) {
    // Source and destination are the same plane, so each iteration maps the output of the previous
    // one. The model also works in place and so goes through the same kind of sequence.
    oxaiRangeMapping_VC1_8u_C1R(plane.data(), 64, plane.data(), 64, {64, 32}, 5);
    benchmark::ClobberMemory();
  }
}
void rangeMappingModel(benchmark::State& state) {
  std::vector<uint8_t> plane(64 * 32);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i * 7);
  for (auto _ : state) {
    for (uint8_t& sample : plane) sample = uint8_t(model::vc1::rangeMap(sample, 5));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(rangeMapping);
BENCHMARK(rangeMappingModel);

}  // namespace vc1bench
