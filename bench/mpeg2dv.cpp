// MPEG-1/2 and DV members without a peer in the race, beside bit-by-bit or scalar models: the block
// reader and writer, the segment decoder, the inverse scan and the DV dequantiser.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../src/mpeg2dv/dv_codes.h"
#include "models/mpeg2dv.h"
#include "mpeg2dv/mpeg2_codes.h"
#include "oxavc.h"

namespace mpeg2dv_bench {

using oxavc::model::bitsOf;

// A binary tree of a code set, walked one bit at a time: the bit-by-bit model of a table look-up.
struct Tree {
  struct Node {
    int next[2] = {-1, -1};
    int run = -1, level = 0;
  };
  std::vector<Node> nodes = std::vector<Node>(1);
  void add(const std::string& bits, int run, int level) {
    int at = 0;
    for (const char bit : bits) {
      const int b = bit - '0';
      if (nodes[std::size_t(at)].next[b] < 0) {
        nodes[std::size_t(at)].next[b] = int(nodes.size());
        nodes.emplace_back();
      }
      at = nodes[std::size_t(at)].next[b];
    }
    nodes[std::size_t(at)].run = run, nodes[std::size_t(at)].level = level;
  }
};

struct BitReader {
  const uint32_t* words;
  std::size_t at = 0;
  int bit() {
    const int b = int(words[at / 32] >> (31 - at % 32) & 1);
    ++at;
    return b;
  }
  int bits(int n) {
    int v = 0;
    for (int k = 0; k < n; ++k) v = v << 1 | bit();
    return v;
  }
};

// Blocks of an intra MPEG-2 stream: the DC size 0 code, some coefficients, the end of block.
struct Stream {
  std::vector<uint32_t> words;
  int blocks = 64;
  Stream() {
    std::mt19937 random(7);
    std::string bits;
    const oxavc::test::CoefficientCodes& codes = oxavc::test::tableB14();
    for (int b = 0; b < blocks; ++b) {
      bits += oxavc::test::dcSizeBits(0);
      for (int j = 0, c = 0; c < 12; ++c) {
        const int run = int(random() % 3);
        if ((j += run + 1) > 63) break;
        const int level = int(random() % 5) + 1;
        bits += codes.pair(run, random() % 2 ? level : -level);
      }
      bits += codes.endOfBlock;
    }
    words = oxavc::model::wordsOf(bits, 4);
  }
};

void reconstructIntraMpeg2(benchmark::State& state) {
  Stream s;
  oxavc::test::Table dc, ac;
  oxaiHuffmanTableInitAlloc_32s(oxavc::test::dcSizeList().data(), dc.address());
  oxaiHuffmanRunLevelTableInitAlloc_32s(oxavc::test::runLevelList(oxavc::test::tableB14(), {11, 6}).data(),
                                        ac.address());
  int32_t scan[64], last;
  int16_t weights[64], block[64], predictor;
  for (int k = 0; k < 64; ++k) scan[k] = k, weights[k] = 16;
  for (auto _ : state) {
    uint32_t* at = s.words.data();
    int32_t offset = 31;
    predictor = 0;
    for (int b = 0; b < s.blocks; ++b)
      oxaiReconstructDCTBlockIntra_MPEG2_32s(&at, &offset, dc.get(), ac.get(), scan, 8, weights, &predictor, 0, block,
                                             &last);
    benchmark::DoNotOptimize(block);
  }
}
void reconstructIntraMpeg2Model(benchmark::State& state) {
  Stream s;
  Tree tree;
  for (const auto& [pair, bits] : oxavc::test::tableB14().codes) tree.add(bits, pair.first, pair.second);
  tree.add(oxavc::test::kEscape, 255, 0);
  tree.add(oxavc::test::tableB14().endOfBlock, 254, 0);
  Tree sizes;
  for (int size = 0; size < 12; ++size) sizes.add(oxavc::test::dcSizeBits(size), size, 0);
  int16_t block[64];
  for (auto _ : state) {
    BitReader r{s.words.data()};
    for (int b = 0; b < s.blocks; ++b) {
      std::fill_n(block, 64, int16_t(0));
      int at = 0;
      while (sizes.nodes[std::size_t(at)].run < 0) at = sizes.nodes[std::size_t(at)].next[r.bit()];
      const int size = sizes.nodes[std::size_t(at)].run;
      block[0] = int16_t(size ? r.bits(size) : 0);
      for (int j = 0;;) {
        at = 0;
        while (tree.nodes[std::size_t(at)].run < 0) at = tree.nodes[std::size_t(at)].next[r.bit()];
        int run = tree.nodes[std::size_t(at)].run, level = tree.nodes[std::size_t(at)].level;
        if (run == 254) break;
        if (run == 255) run = r.bits(6), level = (r.bits(12) << 20) >> 20;
        j += run + 1;
        block[j] = oxavc::model::dequantiseMpeg2(level, 16, 8, true);
      }
    }
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(reconstructIntraMpeg2);
BENCHMARK(reconstructIntraMpeg2Model);

// Writing the same blocks: the library's writer against one that writes a bit at a time.
struct Blocks {
  std::vector<int16_t> values = std::vector<int16_t>(64 * 64);
  Blocks() {
    std::mt19937 random(9);
    for (int16_t& v : values) v = int16_t(random() % 4 ? 0 : int(random() % 9) - 4);
  }
};

void putIntraBlock(benchmark::State& state) {
  Blocks b;
  oxavc::test::Table table;
  oxaiCreateRLEncodeTable(oxavc::test::runLevelList(oxavc::test::tableB14(), {8}).data(), table.address());
  const std::vector<uint32_t> dcPairs = oxavc::test::dcSizePairs();
  int32_t scan[64];
  for (int k = 0; k < 64; ++k) scan[k] = k;
  std::vector<uint32_t> words(64 * 64);
  for (auto _ : state) {
    std::fill(words.begin(), words.end(), 0u);
    uint32_t* at = words.data();
    int32_t free = 32, predictor = 0;
    for (int k = 0; k < 64; ++k)
      oxaiPutIntraBlock(&at, &free, b.values.data() + 64 * k, &predictor, dcPairs.data(), table.get(), scan, 2, 2, 64);
    benchmark::DoNotOptimize(words.data());
  }
}
void putIntraBlockModel(benchmark::State& state) {
  Blocks b;
  const oxavc::test::CoefficientCodes& codes = oxavc::test::tableB14();
  std::vector<uint32_t> words(64 * 64);
  for (auto _ : state) {
    std::fill(words.begin(), words.end(), 0u);
    std::size_t at = 0;
    const auto put = [&](uint64_t value, int n) {
      for (int k = n - 1; k >= 0; --k, ++at) words[at / 32] |= uint32_t(value >> k & 1) << (31 - at % 32);
    };
    int predictor = 0;
    for (int k = 0; k < 64; ++k) {
      const int16_t* block = b.values.data() + 64 * k;
      const int difference = block[0] - predictor;
      predictor = block[0];
      int size = 0;
      while ((std::abs(difference) >> size) != 0) ++size;
      const std::string dcCode = oxavc::test::dcSizeBits(size);
      put(std::stoul(dcCode, nullptr, 2), int(dcCode.size()));
      if (size) put(uint64_t(difference > 0 ? difference : difference + (1 << size) - 1), size);
      for (int j = 1, run = 0; j < 64; ++j) {
        if (!block[j]) {
          ++run;
          continue;
        }
        const std::string& code = codes.pair(run, block[j]);
        for (const char bit : code) put(uint64_t(bit - '0'), 1);
        run = 0;
      }
      put(2, 2);
    }
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(putIntraBlock);
BENCHMARK(putIntraBlockModel);

// A segment of random bytes through the one-pass DV decoder, against pass 1 read bit by bit.
void dvSegmentOnePass(benchmark::State& state) {
  std::vector<uint8_t> segment(400);
  std::mt19937 random(11);
  for (uint8_t& byte : segment) byte = uint8_t(random());
  std::vector<int16_t> out(64 * 30);
  std::vector<uint32_t> params(30);
  for (auto _ : state) {
    oxaiHuffmanDecodeSegmentOnePass_DV_8u16s(segment.data(), nullptr, nullptr, out.data(), params.data(), 64);
    benchmark::DoNotOptimize(out.data());
  }
}
const uint8_t kZigzagOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Pass 1 read bit by bit: the code set as a tree (the 13-bit run codes and the escape included).
void dvSegmentOnePassModel(benchmark::State& state) {
  std::vector<uint8_t> segment(400);
  std::mt19937 random(11);
  for (uint8_t& byte : segment) byte = uint8_t(random());
  Tree tree;
  for (const oxavc::DvCodeRow& row : oxavc::kDvCodeRows)
    for (int i = 0; i < row.count; ++i) {
      const std::string base = bitsOf(row.first + uint64_t(i), row.baseLength);
      const int advance = row.pairs[i][0], amplitude = row.pairs[i][1];
      if (row.sign) {
        tree.add(base + "0", advance, 64 * amplitude), tree.add(base + "1", advance, -64 * amplitude);
      } else {
        tree.add(base, advance, 0);
      }
    }
  for (int r = 0; r < 64; ++r) tree.add("1111110" + bitsOf(uint64_t(r), 6), r + 1, 0);
  tree.add("1111111", 0, 0);  // the escape: its amplitude and sign follow
  const int offsets[6] = {4, 18, 32, 46, 60, 70}, sizes[6] = {14, 14, 14, 14, 10, 10};
  std::vector<int16_t> out(64 * 30);
  for (auto _ : state) {
    for (int b = 0; b < 30; ++b) {
      const uint8_t* area = segment.data() + 80 * (b / 6) + offsets[b % 6];
      const int end = 8 * sizes[b % 6];
      const auto bit = [&](int at) { return area[at / 8] >> (7 - at % 8) & 1; };
      int16_t* block = out.data() + 64 * b;
      block[0] = int16_t(int16_t(area[0] << 8 | (area[1] & 0x80)));
      for (int at = 12, k = 0;;) {
        int node = 0, start = at;
        while (at < end && tree.nodes[std::size_t(node)].run < 0) node = tree.nodes[std::size_t(node)].next[bit(at++)];
        if (tree.nodes[std::size_t(node)].run < 0) break;
        int advance = tree.nodes[std::size_t(node)].run, value = tree.nodes[std::size_t(node)].level;
        if (advance == 0) {  // escape
          if (start + 16 > end) break;
          int amplitude = 0;
          for (int n = 0; n < 8; ++n) amplitude = amplitude << 1 | bit(at++);
          advance = 1, value = bit(at++) ? -64 * amplitude : 64 * amplitude;
        }
        if (k + advance >= 64) break;
        k += advance;
        block[kZigzagOrder[k]] = int16_t(value);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(dvSegmentOnePass);
BENCHMARK(dvSegmentOnePassModel);

void scanInverse(benchmark::State& state) {
  Blocks b;
  int16_t out[64];
  for (auto _ : state)
    for (int k = 0; k < 64; ++k) {
      oxaiScanInv_16s_C1(b.values.data() + 64 * k, out, 63, 0);
      benchmark::DoNotOptimize(out);
    }
}
void scanInverseModel(benchmark::State& state) {
  Blocks b;
  int16_t out[64];
  for (auto _ : state)
    for (int k = 0; k < 64; ++k) {
      for (int i = 0; i < 64; ++i) out[kZigzagOrder[i]] = b.values[std::size_t(64 * k + i)];
      benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(scanInverse);
BENCHMARK(scanInverseModel);

void dvDequantiseWeighted(benchmark::State& state) {
  Blocks b;
  std::vector<uint16_t> steps(64, 3);
  std::vector<int16_t> weights(64, 20000);
  for (auto _ : state)
    for (int k = 0; k < 64; ++k)
      oxaiQuantWeightBlockInv_DV_16s_C1I(b.values.data() + 64 * k, steps.data(), weights.data());
  benchmark::DoNotOptimize(b.values.data());
}
void dvDequantiseWeightedModel(benchmark::State& state) {
  Blocks b;
  std::vector<uint16_t> steps(64, 3);
  std::vector<int16_t> weights(64, 20000);
  for (auto _ : state)
    for (int k = 0; k < 64; ++k)
      oxavc::model::dvDequantiseWeighted(b.values.data() + 64 * k, steps.data(), weights.data());
  benchmark::DoNotOptimize(b.values.data());
}
BENCHMARK(dvDequantiseWeighted);
BENCHMARK(dvDequantiseWeightedModel);

}  // namespace mpeg2dv_bench
