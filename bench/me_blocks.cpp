// Motion-estimation block operations without a peer in the race, beside their models.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"

namespace me_blocks {
namespace {

// Planes of 64 x 64 bytes (or words) with some structure, and a coefficient block that is half zeros.
struct Planes {
  std::vector<uint8_t> source = std::vector<uint8_t>(64 * 64), reference = std::vector<uint8_t>(64 * 64);
  std::vector<uint16_t> words = std::vector<uint16_t>(64 * 64), wordReference = std::vector<uint16_t>(64 * 64);
  std::vector<int16_t> coefficients = std::vector<int16_t>(64), out = std::vector<int16_t>(16 * 16 * 2);
  Planes() {
    for (int i = 0; i < 64 * 64; ++i) {
      source[i] = uint8_t(i * 7 + i / 64), reference[i] = uint8_t(i * 5 + 3);
      words[i] = uint16_t(i * 977), wordReference[i] = uint16_t(i * 331 + 17);
    }
    for (int i = 0; i < 64; ++i) coefficients[i] = int16_t(i % 2 ? 0 : i * 311 - 9000);
  }
};

// Each pair runs 16 calls at moving positions, ours and the model's.
template <class Ours, class Model>
void pair(const char* name, Ours ours, Model model) {
  benchmark::RegisterBenchmark((std::string(name)).c_str(), [=](benchmark::State& state) {
    Planes p;
    for (auto _ : state)
      for (int i = 0; i < 16; ++i) benchmark::DoNotOptimize(ours(p, i));
  });
  benchmark::RegisterBenchmark((std::string(name) + "Model").c_str(), [=](benchmark::State& state) {
    Planes p;
    for (auto _ : state)
      for (int i = 0; i < 16; ++i) benchmark::DoNotOptimize(model(p, i));
  });
}

const int registered = [] {
  pair(
      "countZeros",
      [](Planes& p, int) {
        int32_t n;
        oxaiCountZeros8x8_16s_C1(p.coefficients.data(), &n);
        return n;
      },
      [](Planes& p, int) { return model::countZeros(p.coefficients.data()); });
  pair(
      "meanAbsDev16x16",
      [](Planes& p, int i) {
        int32_t r;
        oxaiMeanAbsDev16x16_8u32s_C1R(p.source.data() + 3 * i, 64, &r);
        return r;
      },
      [](Planes& p, int i) { return model::meanAbsDev(p.source.data() + 3 * i, 64, 16); });
  pair(
      "sumsDiff16x16",
      [](Planes& p, int i) {
        int16_t sums[16];
        oxaiSumsDiff16x16Blocks4x4_8u16s_C1(p.source.data() + i, 64, p.reference.data() + 2 * i, 64, sums,
                                            p.out.data());
        return sums[0];
      },
      [](Planes& p, int i) {
        int16_t sums[16];
        model::sumsDiff(p.source.data() + i, 64, p.reference.data() + 2 * i, 64, 16, sums, p.out.data());
        return sums[0];
      });
  pair(
      "sumsDiff16x16_16u",
      [](Planes& p, int i) {
        int32_t sums[16];
        oxaiSumsDiff16x16Blocks4x4_16u32s_C1R(p.words.data() + i, 128, p.wordReference.data() + 2 * i, 128, sums,
                                              p.out.data());
        return sums[0];
      },
      [](Planes& p, int i) {
        int32_t sums[16];
        model::sumsDiff(p.words.data() + i, 128, p.wordReference.data() + 2 * i, 128, 16, sums, p.out.data());
        return sums[0];
      });
  pair(
      "sumsDiff8x8TwoChannels",
      [](Planes& p, int i) {
        int16_t sums[2][4];
        oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(p.source.data() + 2 * i, 64, p.reference.data() + i, 64,
                                            p.reference.data() + 32 + i, 64, sums[0], p.out.data(), sums[1],
                                            p.out.data() + 64);
        return sums[0][0] + sums[1][0];
      },
      [](Planes& p, int i) {
        int16_t sums[2][4];
        model::sumsDiff(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, 8, sums[0], p.out.data(), 2, 0);
        model::sumsDiff(p.source.data() + 2 * i, 64, p.reference.data() + 32 + i, 64, 8, sums[1], p.out.data() + 64, 2,
                        1);
        return sums[0][0] + sums[1][0];
      });
  pair(
      "edgesDetect16x16",
      [](Planes& p, int i) {
        uint8_t f;
        oxaiEdgesDetect16x16_8u_C1R(p.source.data() + i, 64, 40, 100, &f);
        return f;
      },
      [](Planes& p, int i) { return model::edgePositions(p.source.data() + i, 64, 40) > 100; });
  pair(
      "edgesDetect16x16_16u",
      [](Planes& p, int i) {
        uint32_t f;
        oxaiEdgesDetect16x16_16u_C1R(p.words.data() + i, 128, 4000, 100, &f);
        return f;
      },
      [](Planes& p, int i) { return model::edgePositions(p.words.data() + i, 128, 4000) > 100; });
  pair(
      "getDiff8x8TwoChannels",
      [](Planes& p, int i) {
        return oxaiGetDiff8x8_8u16s_C2P2(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, p.out.data(), 16,
                                         p.out.data() + 64, 16, 4 * (i % 4), i / 8 % 2);
      },
      [](Planes& p, int i) {
        int16_t* const planes[2] = {p.out.data(), p.out.data() + 64};
        const int steps[2] = {16, 16};
        model::getDiff(p.source.data() + 2 * i, 64, {p.reference.data() + i, 64, 4 * (i % 4)}, nullptr, planes, steps,
                       nullptr, 0, 16, 8, 2, i / 8 % 2);
        return 0;
      });
  pair(
      "sub8x8_16u",
      [](Planes& p, int i) {
        return oxaiSub8x8_16u16s_C1R(p.words.data() + i, 128, p.wordReference.data() + 3 * i, 128, p.out.data(), 16);
      },
      [](Planes& p, int i) {
        return model::sub(p.words.data() + i, 128, p.wordReference.data() + 3 * i, 128, p.out.data(), 16, 8, 8);
      });
  return 0;
}();

}  // namespace
}  // namespace me_blocks
