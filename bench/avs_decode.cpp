// AVS coefficient decoding, which no race row times, beside a decoder that reads one bit at a time
// from the same precomputed tables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "models/avs_coefficients.h"
#include "oxavc.h"

namespace avs_decode_bench {

using model::avscoef::Kind;

// Blocks of a stream at a usual rate: a few low-frequency levels, a long tail of ones.
struct Stream {
  std::vector<uint32_t> words;
  int blocks = 256;
  // The fixed seed makes each Stream of one Kind hold the same codes, so decodeBlocks and
  // decodeBlocksModel work on equal input.
  explicit Stream(Kind kind) {
    std::mt19937 random(3);
    model::avscoef::BitWriter writer;
    for (int b = 0; b < blocks; ++b) {
      int16_t block[64] = {};
      // From 4 to 23 coefficients are drawn, but a later draw can land on an earlier position and
      // replace it, so a block may hold fewer. No magnitude is 0, so no block is empty.
      const int coded = 4 + int(random() % 20);
      for (int i = 0; i < coded; ++i) {
        const int at = int(random() % (i < 4 ? 10 : 40)), magnitude = i < 3 ? 1 + int(random() % 12) : 1;
        block[model::avscoef::scanOrder(false)[std::size_t(at)]] = int16_t(random() % 2 ? magnitude : -magnitude);
      }
      model::avscoef::encode(kind, block, false, writer);
    }
    writer.words.push_back(0);
    words = writer.words;
  }
};

// The tables of the bit-at-a-time decoder: per context, the symbols, escape bases and orders.
struct Plain {
  struct Context {
    int run[59], level[59], base[64], k;
    long bound;
  };
  std::vector<Context> contexts;
  int escapeOrder;
  explicit Plain(Kind kind) {
    const model::avscoef::Code& code = model::avscoef::code(kind);
    escapeOrder = code.escapeOrder;
    for (int c = 0; c < int(code.contexts.size()); ++c) {
      Context context{};
      for (int n = 0; n < 59; ++n)
        context.run[n] = code.contexts[c].entries[n].run, context.level[n] = code.contexts[c].entries[n].level;
      // A run above the context's largest has no reference level. Base 1 then turns an escape
      // value of 0 into level 1.
      for (int r = 0; r < 64; ++r) context.base[r] = r > code.largestRun(c) ? 1 : code.referenceLevel(c, r);
      context.k = code.contexts[c].k, context.bound = code.contexts[c].bound;
      contexts.push_back(context);
    }
  }
  // Takes the first context whose bound holds the magnitude, so the contexts must stand in
  // ascending order of bound. A magnitude above every bound gets the last one.
  int contextOf(long magnitude) const {
    for (int c = 0; c < int(contexts.size()); ++c)
      if (magnitude <= contexts[c].bound) return c;
    return int(contexts.size()) - 1;
  }
};

void decodePlain(const Plain& plain, model::avscoef::BitReader& bits, const int* scan, int16_t* block) {
  const auto readCode = [&](int k) {
    int zeros = 0;
    while (bits.next() == 0) ++zeros;
    uint32_t value = 1;
    for (int i = 0; i < zeros + k; ++i) value = value << 1 | uint32_t(bits.next());
    // An Exp-Golomb code of order k. With k = 1 the bits 0 1 0 1 give one zero, then two more bits
    // after the 1, so value is 5 and the result 5 - 2 = 3.
    return value - (uint32_t(1) << k);
  };
  // Each symbol moves p on by at least one and is kept only if it ends at or below 63, so 64
  // places suffice.
  int levels[64], starts[64], symbols = 0, context = 0;
  long p = 0;
  for (;;) {
    const Plain::Context& c = plain.contexts[std::size_t(context)];
    const uint32_t number = readCode(c.k);
    long run, level;
    if (number < 59) {
      run = c.run[number], level = c.level[number];
      if (p + run > 63) break;
    } else {
      // The escape's level is read before the run is tested, so the reader has passed both codes
      // even when this symbol ends the block. The test also keeps the index into base below 64.
      const uint32_t value = readCode(plain.escapeOrder);
      // Two numbers share each run, the odd one negative: 59 is run 0 with a negative level, 60
      // run 0 positive, 61 run 1 negative.
      run = long((number - 59) / 2);
      if (p + run > 63) break;
      level = long(value) + c.base[run];
      if (number % 2) level = -level;
    }
    levels[symbols] = int(level), starts[symbols++] = int(p);
    p += run + 1;
    if (std::labs(level) > c.bound) context = plain.contextOf(std::labs(level));
  }
  std::fill_n(block, 64, int16_t(0));
  // Symbols come from the highest frequency down, and only the final p tells where the first one
  // lies. Run 2 with level 1, then run 0 with level 5, give starts 0 and 3 and p = 4, so 1 goes to
  // scan position 3 and 5 to position 0.
  for (int i = 0; i < symbols; ++i) block[scan[p - 1 - starts[i]]] = int16_t(levels[i]);
}

template <Kind K>
void decodeBlocks(benchmark::State& state) {
  Stream s(K);
  using Decoder = PrimStatus(uint32_t**, int32_t*, uint32_t*, int16_t*, uint32_t);
  Decoder* const decode = K == model::avscoef::IntraLuma   ? oxaiDecodeLumaBlockIntra_AVS_1u16s
                          : K == model::avscoef::InterLuma ? oxaiDecodeLumaBlockInter_AVS_1u16s
                                                           : oxaiDecodeChromaBlock_AVS_1u16s;
  alignas(16) int16_t block[64];
  uint32_t count;
  for (auto _ : state) {
    // Position and offset are passed by address and carry on from block to block, so they go back
    // to the start only once per iteration.
    uint32_t* at = s.words.data();
    int32_t offset = 31;
    for (int b = 0; b < s.blocks; ++b) decode(&at, &offset, &count, block, 0);
    benchmark::DoNotOptimize(block);
  }
}

template <Kind K>
void decodeBlocksModel(benchmark::State& state) {
  Stream s(K);
  const Plain plain(K);
  const std::vector<int> scan = model::avscoef::scanOrder(false);
  int16_t block[64];
  for (auto _ : state) {
    model::avscoef::BitReader bits{s.words.data(), 31};
    for (int b = 0; b < s.blocks; ++b) decodePlain(plain, bits, scan.data(), block);
    benchmark::DoNotOptimize(block);
  }
}

BENCHMARK(decodeBlocks<model::avscoef::IntraLuma>);
BENCHMARK(decodeBlocksModel<model::avscoef::IntraLuma>);
BENCHMARK(decodeBlocks<model::avscoef::InterLuma>);
BENCHMARK(decodeBlocksModel<model::avscoef::InterLuma>);
BENCHMARK(decodeBlocks<model::avscoef::Chroma>);
BENCHMARK(decodeBlocksModel<model::avscoef::Chroma>);

}  // namespace avs_decode_bench
