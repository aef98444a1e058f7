// MPEG-4 texture coefficient coders beside their bit-at-a-time models: the variable-length and the reversible
// code (range(0) 1), decoded forwards and, for the reversible code, backwards.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "models/mpeg4_tcoef.h"
#include "oxavc.h"

namespace mpeg4_coeffs {

// Inter blocks of a plausible spread, a few low-frequency levels, some runs and an occasional escape, coded one
// after the other in scan order after a block of one coefficient, which the backward reader stops at.
struct Blocks {
  static constexpr int kBlocks = 32;
  // Index 0 is the block the backward reader stops at; the measured blocks are 1 to 32.
  std::vector<std::array<int16_t, 64>> blocks = std::vector<std::array<int16_t, 64>>(kBlocks + 1);
  std::vector<int> counts = std::vector<int>(kBlocks + 1);
  std::vector<uint8_t> stream = std::vector<uint8_t>((kBlocks + 1) * 240 + 8);
  uint8_t raster[64];
  bool reversible;
  long firstBit = 0;  // where the blocks after the first begin
  long last = 0;      // the bit after the last block

  // The order matters: block 0 is coded alone so that firstBit can be taken from where it ends,
  // then encodeAll codes the rest from there and sets last.
  explicit Blocks(bool rvlc) : reversible(rvlc) {
    uint32_t seed = 4321;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    blocks[0][0] = 1;
    for (int b = 1; b <= kBlocks; ++b)
      for (int i = 0; i < 64; ++i) {
        const uint32_t r = next() % 100;
        if (int(r) < 40 - i / 2) blocks[b][i] = int16_t(int(next() % (r < 3 ? 60 : 4) + 1) * (next() & 1 ? 1 : -1));
      }
    for (int b = 0; b <= kBlocks; ++b) {
      for (int16_t c : blocks[b]) counts[b] += c != 0;
      if (!counts[b]) blocks[b][0] = 1, counts[b] = 1;
    }
    for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
    uint8_t* position = stream.data();
    int32_t offset = 0;
    oxaiEncodeCoeffsInter_MPEG4_16s1u(blocks[0].data(), &position, &offset, counts[0], reversible, -1);
    firstBit = (position - stream.data()) * 8 + offset;
    encodeAll();
  }

  // Restarts at firstBit, so block 0 stays in front and each run writes the same 32 blocks over
  // themselves.
  void encodeAll() {
    uint8_t* position = stream.data() + firstBit / 8;
    int32_t offset = int32_t(firstBit % 8);
    for (int b = 1; b <= kBlocks; ++b)
      oxaiEncodeCoeffsInter_MPEG4_16s1u(blocks[b].data(), &position, &offset, counts[b], reversible, -1);
    // Position and offset become one absolute bit number: 100 bytes in with offset 3 gives 803.
    last = (position - stream.data()) * 8 + offset;
  }

  void decodeAll() {
    uint8_t* position = stream.data() + firstBit / 8;
    int32_t offset = int32_t(firstBit % 8), index;
    int16_t block[64];
    for (int b = 0; b < kBlocks; ++b)
      oxaiDecodeCoeffsInter_MPEG4_1u16s(&position, &offset, block, &index, reversible, 7);
    benchmark::DoNotOptimize(block);
  }
  // Starts at the final bit of the last block and works towards the front. For last = 803 that is
  // bit 802, so byte 100 and offset 2. The stream must hold the reversible code.
  void decodeBackAll() {
    uint8_t* position = stream.data() + (last - 1) / 8;
    int32_t offset = int32_t((last - 1) % 8), index;
    int16_t block[64];
    for (int b = 0; b < kBlocks; ++b) oxaiDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&position, &offset, block, &index);
    benchmark::DoNotOptimize(block);
  }
  void modelDecodeAll() {
    long bit = firstBit;
    for (int b = 0; b < kBlocks; ++b) {
      const oxavc::model::Decoded d =
          oxavc::model::decodeMPEG4(stream.data() + bit / 8, int(bit % 8), false, reversible, -1, raster);
      // endBit is relative to the byte passed in, so the whole bytes before it are added back.
      bit = bit / 8 * 8 + d.endBit;
      benchmark::DoNotOptimize(d);
    }
  }
  void modelDecodeBackAll() {
    long sign = last - 1;
    for (int b = 0; b < kBlocks; ++b) {
      const oxavc::model::Decoded d = oxavc::model::decodeBackwardMPEG4(stream.data(), sign, false, -1, 0);
      // The model gets the start of the stream and an absolute position here, so endBit is already
      // absolute and needs no byte base, unlike in modelDecodeAll.
      sign = d.endBit;
      benchmark::DoNotOptimize(d);
    }
  }
  void modelEncodeAll() {
    oxavc::model::BitWriter all;
    // Block 0 is left out, as in encodeAll, so both code the same 32 blocks.
    for (int b = 1; b <= kBlocks; ++b) {
      const oxavc::model::BitWriter w =
          oxavc::model::encodeMPEG4(blocks[b].data(), counts[b], false, reversible, 0, raster);
      all.bits.insert(all.bits.end(), w.bits.begin(), w.bits.end());
    }
    const std::vector<uint8_t> bytes = all.bytes(0, 0);
    benchmark::DoNotOptimize(bytes.data());
  }
};

void decode(benchmark::State& state) {
  // The code is fixed before the loop. Stream and reader must agree on it, so decodeAll passes the
  // same reversible flag the constructor encoded with.
  Blocks p(state.range(0) != 0);
  for (auto _ : state) p.decodeAll();
}
void decodeModel(benchmark::State& state) {
  Blocks p(state.range(0) != 0);
  for (auto _ : state) p.modelDecodeAll();
}
void decodeBack(benchmark::State& state) {
  // Set to true rather than taken from a range, since only the reversible code can be read
  // backwards; hence the backward benchmarks are registered without DenseRange.
  Blocks p(true);
  for (auto _ : state) p.decodeBackAll();
}
void decodeBackModel(benchmark::State& state) {
  Blocks p(true);
  for (auto _ : state) p.modelDecodeBackAll();
}
void encode(benchmark::State& state) {
  Blocks p(state.range(0) != 0);
  for (auto _ : state) p.encodeAll();
}
void encodeModel(benchmark::State& state) {
  Blocks p(state.range(0) != 0);
  for (auto _ : state) p.modelEncodeAll();
}

BENCHMARK(decode)->Name("decodeMPEG4")->DenseRange(0, 1);
BENCHMARK(decodeModel)->Name("decodeMPEG4Model")->DenseRange(0, 1);
BENCHMARK(decodeBack)->Name("decodeBackMPEG4");
BENCHMARK(decodeBackModel)->Name("decodeBackMPEG4Model");
BENCHMARK(encode)->Name("encodeMPEG4")->DenseRange(0, 1);
BENCHMARK(encodeModel)->Name("encodeMPEG4Model")->DenseRange(0, 1);

}  // namespace mpeg4_coeffs
