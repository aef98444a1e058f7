// H.261 and H.263 coefficient coders beside their bit-at-a-time models, and the quantisers that no
// race peer times beside theirs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "models/mpeg4_coeffs.h"
#include "models/mpeg4_filters.h"
#include "models/mpeg4_quant.h"
#include "oxavc.h"

namespace mpeg4 {

using oxavc::model::BitWriter;
using oxavc::model::Decoded;

// Inter blocks of a plausible spread: a few low-frequency levels, some runs, an occasional escape,
// coded in scan order one after the other.
struct Blocks {
  static constexpr int kBlocks = 32;
  std::vector<std::array<int16_t, 64>> blocks = std::vector<std::array<int16_t, 64>>(kBlocks);
  std::vector<int> counts = std::vector<int>(kBlocks);
  std::vector<uint8_t> stream = std::vector<uint8_t>(kBlocks * 270 + 8);
  uint8_t raster[64];

  // Blocks and counts must be complete before encodeAll runs at the end, since the decoding
  // benchmarks read the stream it leaves. The fixed seed gives each benchmark of a build the same
  // blocks.
  template <class Encode>
  explicit Blocks(Encode encode) {
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int b = 0; b < kBlocks; ++b) {
      for (int i = 0; i < 64; ++i) {
        const uint32_t r = next() % 100;
        // The chance of a level falls from 40% at i = 0 to 9% at i = 63, where the bound is 40 -
        // 31. An r below 3 passes at every position and widens the magnitude from 1..4 to 1..60,
        // which is where the rare large levels come from.
        if (int(r) < 40 - i / 2) blocks[b][i] = int16_t(int(next() % (r < 3 ? 60 : 4) + 1) * (next() & 1 ? 1 : -1));
      }
      for (int16_t c : blocks[b]) counts[b] += c != 0;
      // A block that drew no level gets a single 1, so the encoders are never handed a count of
      // zero.
      if (!counts[b]) blocks[b][0] = 1, counts[b] = 1;
    }
    // Identity scan for the models, as the levels are already stored in scan order.
    for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
    encodeAll(encode);
  }
  template <class Encode>
  void encodeAll(Encode encode) {
    // Position and offset start afresh on each call but carry over from block to block within it,
    // so each block begins at the bit where the one before ended, and repeated runs write over the
    // same bytes.
    uint8_t* position = stream.data();
    int32_t offset = 0;
    for (int b = 0; b < kBlocks; ++b) encode(blocks[b].data(), &position, &offset, counts[b]);
  }
  template <class Decode>
  void decodeAll(Decode decode) {
    uint8_t* position = stream.data();
    int32_t offset = 0, last;
    int16_t block[64];
    for (int b = 0; b < kBlocks; ++b) decode(&position, &offset, block, &last);
    benchmark::DoNotOptimize(block);
  }
  template <class Decode>
  void modelDecodeAll(Decode decode) {
    long bit = 0;
    for (int b = 0; b < kBlocks; ++b) {
      const Decoded d = decode(stream.data() + bit / 8, int(bit % 8));
      // endBit counts from the byte handed to the model, not from the start of the stream, so it
      // is added to bit rounded down to a whole byte. With bit = 29 the model gets byte 3 and bit
      // 5; an endBit of 20 then gives 24 + 20 = 44.
      bit = bit / 8 * 8 + d.endBit;
      benchmark::DoNotOptimize(d);
    }
  }
  template <class Encode>
  void modelEncodeAll(Encode encode) {
    BitWriter all;
    for (int b = 0; b < kBlocks; ++b) {
      const BitWriter w = encode(blocks[b].data(), counts[b]);
      // Joined as bits and packed once at the end, since a block need not end on a byte boundary.
      all.bits.insert(all.bits.end(), w.bits.begin(), w.bits.end());
    }
    const std::vector<uint8_t> bytes = all.bytes(0, 0);
    benchmark::DoNotOptimize(bytes.data());
  }
};

// A named object at namespace scope, because encode<> takes it as a reference template argument,
// which needs static storage duration.
const auto kEncodeH261 = [](const int16_t* c, uint8_t** p, int32_t* o, int n) {
  oxaiEncodeCoeffsInter_H261_16s1u(c, p, o, n, -1);
};
const auto kEncodeH263 = [](const int16_t* c, uint8_t** p, int32_t* o, int n) {
  oxaiEncodeCoeffsInter_H263_16s1u(c, p, o, n, 0, 7);
};

void decodeH261(benchmark::State& state) {
  Blocks p(kEncodeH261);
  // The stream was coded while p was built, so the loop times decoding alone.
  for (auto _ : state)
    p.decodeAll(
        [](uint8_t** s, int32_t* o, int16_t* c, int32_t* l) { oxaiDecodeCoeffsInter_H261_1u16s(s, o, c, l, -1); });
}
void decodeH261Model(benchmark::State& state) {
  Blocks p(kEncodeH261);
  for (auto _ : state)
    p.modelDecodeAll([&](const uint8_t* s, int bit) { return oxavc::model::decodeH261(s, bit, false, p.raster, 0); });
}
template <const auto& Encode>
void encode(benchmark::State& state) {
  Blocks p(Encode);
  for (auto _ : state) p.encodeAll(Encode);
}
void encodeH261Model(benchmark::State& state) {
  Blocks p(kEncodeH261);
  for (auto _ : state)
    p.modelEncodeAll([&](const int16_t* c, int n) { return oxavc::model::encodeH261(c, n, false, p.raster); });
}

void decodeH263(benchmark::State& state) {
  Blocks p(kEncodeH263);
  for (auto _ : state)
    p.decodeAll(
        [](uint8_t** s, int32_t* o, int16_t* c, int32_t* l) { oxaiDecodeCoeffsInter_H263_1u16s(s, o, c, l, 0, 7); });
}
void decodeH263Model(benchmark::State& state) {
  Blocks p(kEncodeH263);
  for (auto _ : state)
    p.modelDecodeAll([&](const uint8_t* s, int bit) {
      return oxavc::model::decodeH263(s, bit, false, false, 0, p.raster, 0, oxavc::model::H263Store::Plain);
    });
}
void encodeH263Model(benchmark::State& state) {
  Blocks p(kEncodeH263);
  for (auto _ : state)
    p.modelEncodeAll(
        [&](const int16_t* c, int n) { return oxavc::model::encodeH263(c, n, false, false, 0, p.raster); });
}

BENCHMARK(decodeH261);
BENCHMARK(decodeH261Model);
// Named explicitly, so that the report shows encodeH261 next to encodeH261Model rather than the
// template instance.
BENCHMARK(encode<kEncodeH261>)->Name("encodeH261");
BENCHMARK(encodeH261Model);
BENCHMARK(decodeH263);
BENCHMARK(decodeH263Model);
BENCHMARK(encode<kEncodeH263>)->Name("encodeH263");
BENCHMARK(encodeH263Model);

// Intra blocks of transform coefficients, quantised by the advanced intra rule (range(0) 1) or the
// plain one.
struct Spectra {
  static constexpr int kBlocks = 32;
  int16_t source[kBlocks][64], work[kBlocks][64];
  Spectra() {
    uint32_t seed = 99;
    // The shift by 20 leaves 12 bits, 0..4095. Dividing both that and the offset of 2048 by 1 + k
    // narrows the range with k: -2048..2047 at k = 0, -256..255 at k = 7, -32..31 at k = 63.
    for (auto& block : source)
      for (int k = 0; k < 64; ++k)
        block[k] = int16_t(int((seed = seed * 1103515245 + 12345) >> 20) % 4096 / (1 + k) - 2048 / (1 + k));
  }
};

void quantIntraH263(benchmark::State& state) {
  Spectra p;
  int32_t count;
  for (auto _ : state) {
    // Quantising is in place, so the coefficients are restored each time; otherwise later
    // iterations would quantise levels already quantised. The model pays for the same copy, which
    // keeps the two times comparable.
    std::memcpy(p.work, p.source, sizeof p.work);
    for (auto& block : p.work) oxaiQuantIntra_H263_16s_C1I(block, 9, &count, int(state.range(0)), 0);
    benchmark::DoNotOptimize(count);
  }
}
void quantIntraH263Model(benchmark::State& state) {
  Spectra p;
  const auto rule = state.range(0) ? oxavc::model::QuantH263::AdvancedIntra : oxavc::model::QuantH263::IntraAC;
  int count = 0;
  for (auto _ : state) {
    std::memcpy(p.work, p.source, sizeof p.work);
    for (auto& block : p.work) {
      count = 0;
      // The assignment stores the narrowed level and yields it for the test against zero, so count
      // covers what was stored.
      for (int16_t& c : block) count += (c = int16_t(oxavc::model::quantiseH263(c, 9, rule, state.range(0) != 0))) != 0;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(quantIntraH263)->DenseRange(0, 1);
BENCHMARK(quantIntraH263Model)->DenseRange(0, 1);

// MPEG-4 matrix quantisation of inter blocks at bit depth range(0).
void quantInterMPEG4(benchmark::State& state) {
  Spectra p;
  uint8_t weights[64];
  for (int i = 0; i < 64; ++i) weights[i] = uint8_t(16 + i);
  alignas(16) uint8_t record[428];
  // The record is prepared once, outside the timed loop, and must be filled before the first
  // quantiser call. The bit depth enters only here, while the model takes it for each coefficient.
  oxaiQuantInterInit_MPEG4(weights, record, int(state.range(0)));
  int32_t count;
  for (auto _ : state) {
    std::memcpy(p.work, p.source, sizeof p.work);
    for (auto& block : p.work) oxaiQuantInter_MPEG4_16s_C1I(block, record, 9, &count);
    benchmark::DoNotOptimize(count);
  }
}
void quantInterMPEG4Model(benchmark::State& state) {
  Spectra p;
  int count = 0;
  for (auto _ : state) {
    std::memcpy(p.work, p.source, sizeof p.work);
    for (auto& block : p.work) {
      count = 0;
      // The weight 16 + i repeats the table of quantInterMPEG4; change both together.
      for (int i = 0; i < 64; ++i)
        count +=
            (block[i] = int16_t(oxavc::model::quantiseMPEG4(block[i], 16 + i, 9, int(state.range(0)), false))) != 0;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(quantInterMPEG4)->Arg(8)->Arg(10);
BENCHMARK(quantInterMPEG4Model)->Arg(8)->Arg(10);

// H.263 edge filters across the vertical edges of a 64x64 plane: range(0) 0 block boundary, 1
// deblocking without a strength limit.
struct Plane {
  std::vector<uint8_t> samples = std::vector<uint8_t>(64 * 64);
  Plane() {
    // Columns step by 20 every 8 samples under a ripple of 0..6, so the largest sample is at most
    // 140 + 6 = 146. As 64 % 7 is 1, the ripple shifts by one sample from row to row.
    for (int i = 0; i < 64 * 64; ++i) samples[i] = uint8_t((i % 64) / 8 * 20 + i % 7);
  }
};

void edgesH263(benchmark::State& state) {
  Plane p;
  for (auto _ : state) {
    // Each call covers 16 rows, hence the step in y. x starts at 8 because column 0 has no samples
    // to its left.
    for (int y = 0; y < 64; y += 16)
      for (int x = 8; x < 64; x += 8)
        state.range(0) ? oxaiFilterDeblocking16x16VerEdge_H263_8u_C1IR(p.samples.data() + y * 64 + x, 64)
                       : oxaiFilterBlockBoundaryVerEdge_H263_8u_C1IR(p.samples.data() + y * 64 + x, 64);
    benchmark::ClobberMemory();
  }
}
void edgesH263Model(benchmark::State& state) {
  Plane p;
  for (auto _ : state) {
    for (int y = 0; y < 64; ++y)
      for (int x = 8; x < 64; x += 8) {
        uint8_t* s = p.samples.data() + y * 64 + x;
        // One row per call: the deblocking rule takes two samples on each side of the edge, the
        // block boundary rule one.
        state.range(0) ? oxavc::model::deblockH263(s[-2], s[-1], s[0], s[1], 0)
                       : oxavc::model::blockBoundaryH263(s[-1], s[0]);
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(edgesH263)->DenseRange(0, 1);
BENCHMARK(edgesH263Model)->DenseRange(0, 1);

}  // namespace mpeg4
