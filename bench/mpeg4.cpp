// H.261 and H.263 coefficient coders beside their bit-at-a-time models. No race peer times these.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "models/mpeg4_coeffs.h"
#include "oxavc.h"

namespace mpeg4 {

// Inter blocks of a plausible spread: a few low-frequency levels, some runs, an occasional escape.
struct H261Blocks {
  static constexpr int kBlocks = 32;
  std::vector<std::array<int16_t, 64>> blocks = std::vector<std::array<int16_t, 64>>(kBlocks);
  std::vector<int> counts = std::vector<int>(kBlocks);
  std::vector<uint8_t> stream = std::vector<uint8_t>(kBlocks * 170 + 8);
  H261Blocks() {
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int b = 0; b < kBlocks; ++b) {
      for (int i = 0; i < 64; ++i) {
        const uint32_t r = next() % 100;
        const int limit = 40 - i / 2;
        if (int(r) < limit) blocks[b][i] = int16_t(int(next() % (r < 3 ? 60 : 4) + 1) * (next() & 1 ? 1 : -1));
      }
      for (int16_t c : blocks[b]) counts[b] += c != 0;
      if (!counts[b]) blocks[b][0] = 1, counts[b] = 1;
    }
    uint8_t* position = stream.data();
    int32_t offset = 0;
    for (int b = 0; b < kBlocks; ++b)
      oxaiEncodeCoeffsInter_H261_16s1u(blocks[b].data(), &position, &offset, counts[b], -1);
  }
};

void decodeH261(benchmark::State& state) {
  H261Blocks p;
  int16_t block[64];
  for (auto _ : state) {
    uint8_t* position = p.stream.data();
    int32_t offset = 0, last;
    for (int b = 0; b < H261Blocks::kBlocks; ++b)
      oxaiDecodeCoeffsInter_H261_1u16s(&position, &offset, block, &last, -1);
    benchmark::DoNotOptimize(block);
  }
}
void decodeH261Model(benchmark::State& state) {
  H261Blocks p;
  uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  for (auto _ : state) {
    long bit = 0;
    for (int b = 0; b < H261Blocks::kBlocks; ++b) {
      const oxavc::model::Decoded d =
          oxavc::model::decodeH261(p.stream.data() + bit / 8, int(bit % 8), false, raster, 0);
      bit = bit / 8 * 8 + d.endBit;
      benchmark::DoNotOptimize(d);
    }
  }
}
BENCHMARK(decodeH261);
BENCHMARK(decodeH261Model);

void encodeH261(benchmark::State& state) {
  H261Blocks p;
  for (auto _ : state) {
    uint8_t* position = p.stream.data();
    int32_t offset = 0;
    for (int b = 0; b < H261Blocks::kBlocks; ++b)
      oxaiEncodeCoeffsInter_H261_16s1u(p.blocks[b].data(), &position, &offset, p.counts[b], -1);
    benchmark::ClobberMemory();
  }
}
void encodeH261Model(benchmark::State& state) {
  H261Blocks p;
  uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  for (auto _ : state) {
    oxavc::model::BitWriter all;
    for (int b = 0; b < H261Blocks::kBlocks; ++b) {
      const oxavc::model::BitWriter w = oxavc::model::encodeH261(p.blocks[b].data(), p.counts[b], false, raster);
      all.bits.insert(all.bits.end(), w.bits.begin(), w.bits.end());
    }
    const std::vector<uint8_t> bytes = all.bytes(0, 0);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(encodeH261);
BENCHMARK(encodeH261Model);

// The same blocks as H.263 inter blocks.
struct H263Blocks : H261Blocks {
  H263Blocks() {
    uint8_t* position = stream.data();
    int32_t offset = 0;
    for (int b = 0; b < kBlocks; ++b)
      oxaiEncodeCoeffsInter_H263_16s1u(blocks[b].data(), &position, &offset, counts[b], 0, 7);
  }
};

void decodeH263(benchmark::State& state) {
  H263Blocks p;
  int16_t block[64];
  for (auto _ : state) {
    uint8_t* position = p.stream.data();
    int32_t offset = 0, last;
    for (int b = 0; b < H263Blocks::kBlocks; ++b)
      oxaiDecodeCoeffsInter_H263_1u16s(&position, &offset, block, &last, 0, 7);
    benchmark::DoNotOptimize(block);
  }
}
void decodeH263Model(benchmark::State& state) {
  H263Blocks p;
  uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  for (auto _ : state) {
    long bit = 0;
    for (int b = 0; b < H263Blocks::kBlocks; ++b) {
      const oxavc::model::Decoded d = oxavc::model::decodeH263(p.stream.data() + bit / 8, int(bit % 8), false, false, 0,
                                                               raster, 0, oxavc::model::H263Store::Plain);
      bit = bit / 8 * 8 + d.endBit;
      benchmark::DoNotOptimize(d);
    }
  }
}
BENCHMARK(decodeH263);
BENCHMARK(decodeH263Model);

void encodeH263(benchmark::State& state) {
  H263Blocks p;
  for (auto _ : state) {
    uint8_t* position = p.stream.data();
    int32_t offset = 0;
    for (int b = 0; b < H263Blocks::kBlocks; ++b)
      oxaiEncodeCoeffsInter_H263_16s1u(p.blocks[b].data(), &position, &offset, p.counts[b], 0, 7);
    benchmark::ClobberMemory();
  }
}
void encodeH263Model(benchmark::State& state) {
  H263Blocks p;
  uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  for (auto _ : state) {
    oxavc::model::BitWriter all;
    for (int b = 0; b < H263Blocks::kBlocks; ++b) {
      const oxavc::model::BitWriter w =
          oxavc::model::encodeH263(p.blocks[b].data(), p.counts[b], false, false, 0, raster);
      all.bits.insert(all.bits.end(), w.bits.begin(), w.bits.end());
    }
    const std::vector<uint8_t> bytes = all.bytes(0, 0);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(encodeH263);
BENCHMARK(encodeH263Model);

}  // namespace mpeg4
