// H.264 encoding tools beside their models: the CAVLC and Exp-Golomb readers against readers that take
// one bit at a time, and members of families whose siblings the race times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "models/h264_cavlc.h"
#include "models/h264_coding.h"
#include "oxavc.h"

namespace h264coding {

using namespace model::cavlc;

// Maps a scan position to a raster index: position 2 is index 4, the first sample of the second
// row.
constexpr int32_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
constexpr int kBlocks = 256;

// Blocks of typical density coded one after another, for nC 0..1.
struct CavlcStream {
  std::vector<uint32_t> words;
  CavlcStream() {
    std::mt19937 random(7);
    BitWriter out;
    for (int b = 0; b < kBlocks; ++b) {
      int16_t raster[16] = {};
      // At most eight coefficients are drawn, and draws that meet on one position leave fewer. A
      // count of 0 gives an empty block.
      const int count = int(random() % 9);
      for (int k = 0; k < count; ++k) {
        // Three draws in four give magnitude 1, the rest 2 to 13.
        const int magnitude = random() % 4 ? 1 : int(random() % 12) + 2;
        // The range of positions cycles through 4, 7, 10 and 13 as k grows, which favours the low
        // frequencies and never reaches the last three positions.
        raster[kZigzag[random() % (4 + 3 * k % 12)]] = int16_t(random() % 2 ? magnitude : -magnitude);
      }
      uint8_t ones, signs, total, zeros, runs[16];
      int16_t levels[16];
      oxaiEncodeCoeffsCAVLC_H264_16s(raster, 0, kZigzag, 15, &ones, &signs, &total, &zeros, levels, runs);
      // The parts must follow in the order of the syntax: token, signs of the trailing ones,
      // remaining levels, total zeros, runs. An empty block is its token alone.
      out.put(tokenCode(0, total, ones));
      if (total == 0) continue;
      out.put(signs, ones);
      int suffixLength = total > 10 && ones < 3 ? 1 : 0;
      // The trailing ones are already coded by their signs. With fewer than three of them the
      // first remaining level cannot be 1 or -1, and the flag tells putLevel so. suffixLength
      // carries over from one level to the next.
      for (int k = 0; k < total - ones; ++k) putLevel(out, levels[k], suffixLength, k == 0 && ones < 3);
      if (total < 16) out.put(zerosCode(16, total, zeros));
      // Runs stop when no zeros are left, and the last coefficient's run is implied. With three
      // coefficients, 3 zeros and runs 1 and 2, it codes run 1 with 3 left, then run 2 with 2
      // left.
      for (int k = 0, left = zeros; k + 1 < total && left > 0; left -= runs[k], ++k) out.put(runCode(left, runs[k]));
    }
    words = out.words();
  }
};

void cavlcBlocks(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count, and the stream need be built only once.
  static const CavlcStream stream;
  Tables& t = tables();
  std::vector<int16_t> coefficients(16 * kBlocks);
  for (auto _ : state) {
    uint32_t* at = const_cast<uint32_t*>(stream.words.data());
    int32_t offset = 31;
    // The cursor is set once per iteration and passed by address to every call. The buffer has 16
    // places for each of the 256 blocks.
    int16_t* cursor = coefficients.data();
    int16_t count;
    for (int b = 0; b < kBlocks; ++b)
      oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &count, &cursor, 0, 16, t.tokenSet, t.zeroSets.at(16).data(),
                                       t.runSet.data(), kZigzag);
    benchmark::DoNotOptimize(coefficients.data());
  }
}
void cavlcBlocksModel(benchmark::State& state) {
  static const CavlcStream stream;
  std::vector<int16_t> coefficients(16 * kBlocks);
  for (auto _ : state) {
    // This reader counts from bit 0 where the entry starts at offset 31. Both begin with the first
    // bit of an equal stream.
    BitByBit in{stream.words.data(), 0};
    for (int b = 0; b < kBlocks; ++b) readBlock(in, 0, kZigzag, coefficients.data() + 16 * b);
    benchmark::DoNotOptimize(coefficients.data());
  }
}
BENCHMARK(cavlcBlocks);
BENCHMARK(cavlcBlocksModel);

struct GolombStream {
  std::vector<uint32_t> words;
  GolombStream() {
    std::mt19937 random(8);
    BitWriter out;
    for (int k = 0; k < 1024; ++k) {
      const int zeros = int(random() % 12);
      // Writes the zeros and the closing 1 in one go, and the suffix follows with as many bits as
      // there were zeros. Three zeros with suffix 101 make 0001101, which is 7 + 5 = 12.
      out.put(1, zeros + 1);
      out.put(uint32_t(random()) & ((1u << zeros) - 1), zeros);
    }
    words = out.words();
  }
};

void expGolombCodes(benchmark::State& state) {
  static const GolombStream stream;
  for (auto _ : state) {
    uint32_t* at = const_cast<uint32_t*>(stream.words.data());
    int32_t offset = 31, value = 0, sum = 0;
    // The largest code value is 4094, so the sum of 1024 of them stays far below the limit of 32
    // bits.
    for (int k = 0; k < 1024; ++k) oxaiDecodeExpGolombOne_H264_1u32s(&at, &offset, &value, 0), sum += value;
    benchmark::DoNotOptimize(sum);
  }
}
void expGolombCodesModel(benchmark::State& state) {
  static const GolombStream stream;
  for (auto _ : state) {
    BitByBit in{stream.words.data(), 0};
    uint32_t sum = 0;
    for (int k = 0; k < 1024; ++k) sum += expGolomb(in);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(expGolombCodes);
BENCHMARK(expGolombCodesModel);

// The 4:2:2 chroma edges of an 8-bit block, a family member that the race does not time.
struct ChromaBlock {
  std::vector<uint8_t> plane = std::vector<uint8_t>(24 * 32);
  uint8_t alpha[2] = {40, 30}, beta[2] = {12, 9}, tc0[16], bs[16];
  ChromaBlock() {
    std::mt19937 random(9);
    // A row of 24 samples holds the three steps of 6 exactly twice, so all rows carry the same
    // pattern. Across a horizontal edge only the noise of up to 3 remains, below the smallest
    // alpha and beta, so the samples do not switch the filter off at the start.
    for (std::size_t k = 0; k < plane.size(); ++k) plane[k] = uint8_t(100 + (k / 4 % 3) * 6 + random() % 4);
    // The first four strengths, those of the top edge, are 4. The others are 1 to 3.
    for (int k = 0; k < 16; ++k) tc0[k] = uint8_t(random() % 4), bs[k] = uint8_t(k < 4 ? 4 : 1 + random() % 3);
  }
};

void chroma422Edges(benchmark::State& state) {
  ChromaBlock b;
  // The block starts at row 4 and column 4, so the top edge has four rows above it to read and
  // change.
  const DeblockParams8u p{b.plane.data() + 4 * 24 + 4, 24, b.alpha, b.beta, b.tc0, b.bs};
  for (auto _ : state) {
    oxaiFilterDeblockingChroma422HorEdge_H264_8u_C1IR(&p);
    benchmark::ClobberMemory();
  }
}
void chroma422EdgesModel(benchmark::State& state) {
  ChromaBlock b;
  uint8_t* q0 = b.plane.data() + 4 * 24 + 4;
  for (auto _ : state) {
    for (int e = 0; e < 4; ++e) {
      // Only the top edge is strong. Each strength covers two of the eight columns, so column 5 of
      // edge 2 takes entry 4 * 2 + 5 / 2 = 10. The top edge uses the first alpha and beta, the
      // inner edges the second.
      const bool strong = b.bs[4 * e] == 4;
      model::edge(q0 + 4 * e * 24, 1, 24, 8, false, 255, [&](int i) {
        return model::LineRule{
            strong ? 1 : b.bs[4 * e + i / 2], strong, {b.alpha[e > 0], b.beta[e > 0], b.tc0[4 * e + i / 2]}};
      });
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(chroma422Edges);
BENCHMARK(chroma422EdgesModel);

// The 32-bit 4x4 quantiser of high bit depths.
void quantise32(benchmark::State& state) {
  int32_t block[16], out[16], count, last;
  // The inverse of kZigzag, from raster index to scan position: index 4 is position 2.
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  for (int k = 0; k < 16; ++k) block[k] = (k * 7919) % 4001 - 2000;
  for (auto _ : state) {
    oxaiQuantizeResidual4x4Fwd_H264_32s_C1(block, out, &count, &last, nullptr, scan, 40, 1);
    benchmark::DoNotOptimize(out);
  }
}
void quantise32Model(benchmark::State& state) {
  int32_t block[16], out[16];
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  for (int k = 0; k < 16; ++k) block[k] = (k * 7919) % 4001 - 2000;
  for (auto _ : state) {
    // For parameter 40 the shift is 15 + 6 = 21, the rounding offset 2097152 / 3 = 699050, and the
    // multiplier row 40 % 6 = 4.
    const int s = 15 + 40 / 6;
    int count = 0, last = 0;
    for (int k = 0; k < 16; ++k) {
      out[k] = int32_t(model::quantise(block[k], model::quantMF4x4(40 % 6, k), (1LL << s) / 3, s, false));
      // The loop runs in raster order, so the last position is the maximum scan position over the
      // nonzero levels, not that of the last one met. It stays 0 if all are zero.
      if (out[k]) ++count, last = std::max<int>(last, scan[k]);
    }
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(count + last);
  }
}
BENCHMARK(quantise32);
BENCHMARK(quantise32Model);

}  // namespace h264coding
