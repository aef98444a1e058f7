// Motion-estimation blocks beside their models: the copies and whole-block SADs, the metrics, and the
// block operations. The race times the rows that have a peer; these are the family members without one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/me.h"
#include "models/me_blocks.h"
#include "models/me_metrics.h"
#include "oxavc.h"

namespace {

struct Planes {
  std::vector<uint8_t> source = std::vector<uint8_t>(64 * 64), reference = std::vector<uint8_t>(64 * 64);
  Planes() {
    for (int i = 0; i < 64 * 64; ++i) source[i] = uint8_t(i * 7 + i / 64), reference[i] = uint8_t(i * 5 + 3);
  }
};

void copy8x4HalfSample(benchmark::State& state) {
  Planes p;
  const int acc = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) oxaiCopy8x4HP_8u_C1R(p.reference.data() + i, 64, p.source.data() + 4 * i, 64, acc, 1);
    benchmark::ClobberMemory();
  }
}
void copy8x4HalfSampleModel(benchmark::State& state) {
  Planes p;
  const int acc = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) model::copyHP(p.reference.data() + i, 64, p.source.data() + 4 * i, 64, 8, 4, acc, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(copy8x4HalfSample)->DenseRange(0, 3);
BENCHMARK(copy8x4HalfSampleModel)->DenseRange(0, 3);

void sad8x8TwoChannels(benchmark::State& state) {
  Planes p;
  const int type = int(state.range(0));
  int32_t sums[2];
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      oxaiSAD8x8_8u32s_C2R(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, &sums[0], &sums[1], type);
      benchmark::DoNotOptimize(sums);
    }
}
void sad8x8TwoChannelsModel(benchmark::State& state) {
  Planes p;
  const int type = int(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      int32_t sums[2] = {model::sad(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, 8, 8, type, 0, 2),
                         model::sad(p.source.data() + 2 * i, 64, p.reference.data() + i, 64, 8, 8, type, 1, 2)};
      benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(sad8x8TwoChannels)->DenseRange(0, 12, 4);
BENCHMARK(sad8x8TwoChannelsModel)->DenseRange(0, 12, 4);

void sad8x16(benchmark::State& state) {
  Planes p;
  int32_t sad;
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      oxaiSAD8x16_8u32s_C1R(p.source.data() + i, 64, p.reference.data() + 3 * i, 64, &sad);
      benchmark::DoNotOptimize(sad);
    }
}
void sad8x16Model(benchmark::State& state) {
  Planes p;
  for (auto _ : state)
    for (int i = 0; i < 16; ++i) {
      int32_t sad = model::sad(p.source.data() + i, 64, p.reference.data() + 3 * i, 64, 8, 16, 0);
      benchmark::DoNotOptimize(sad);
    }
}
BENCHMARK(sad8x16);
BENCHMARK(sad8x16Model);

}  // namespace

namespace me_metrics {
namespace {

constexpr int kStep = 96;

template <class T>
struct Planes {
  std::vector<T> source = std::vector<T>(64 * kStep), reference = std::vector<T>(64 * kStep);
  Planes() {
    for (int i = 0; i < 64 * kStep; ++i) source[i] = T(i * 7 + i / 64), reference[i] = T(i * 5 + 3);
  }
  static constexpr int step() { return kStep * int(sizeof(T)); }
};

// 32 positions of a strip of 4x4, 8x8 or 16x16 blocks, the reference at the alignment of the argument.
void strip(benchmark::State& state) {
  Planes<uint8_t> p;
  const int width = int(state.range(0)), offset = int(state.range(1));
  alignas(16) uint16_t sums[32];
  const auto form = width == 4   ? oxaiSAD4x4xN_8u16u_C1R
                    : width == 8 ? oxaiSAD8x8xN_8u16u_C1R
                                 : oxaiSAD16x16xN_8u16u_C1R;
  for (auto _ : state) {
    form(p.source.data(), kStep, p.reference.data() + offset, kStep, sums, 32);
    benchmark::DoNotOptimize(sums);
  }
}
void stripByBlocks(benchmark::State& state) {
  Planes<uint8_t> p;
  const int width = int(state.range(0)), offset = int(state.range(1));
  int32_t sums[32];
  const auto block = width == 4 ? oxaiSAD4x4_8u32s : nullptr;
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i) {
      const uint8_t* const at = p.reference.data() + offset + i;
      if (width == 4) block(p.source.data(), kStep, at, kStep, &sums[i]);
      else if (width == 8) oxaiSAD8x8_8u32s_C1R(p.source.data(), kStep, at, kStep, &sums[i], 0);
      else oxaiSAD16x16_8u32s(p.source.data(), kStep, at, kStep, &sums[i], 0);
    }
    benchmark::DoNotOptimize(sums);
  }
}
void stripModel(benchmark::State& state) {
  Planes<uint8_t> p;
  const int width = int(state.range(0)), offset = int(state.range(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(model::strip(p.source.data(), kStep, p.reference.data() + offset, kStep, width, 32));
}
void stripArguments(benchmark::internal::Benchmark* b) {
  for (int width : {4, 8, 16})
    for (int offset = 0; offset < 16; ++offset) b->Args({width, offset});
}
BENCHMARK(strip)->Apply(stripArguments);
BENCHMARK(stripByBlocks)->Apply(stripArguments);
BENCHMARK(stripModel)->Args({16, 0})->Args({4, 0});

void blocks4x4(benchmark::State& state) {
  Planes<uint8_t> p;
  uint16_t sums[16];
  for (auto _ : state) {
    oxaiSAD16x16Blocks4x4_8u16u(p.source.data(), kStep, p.reference.data() + 3, kStep, sums);
    benchmark::DoNotOptimize(sums);
  }
}
void blocks4x4Words(benchmark::State& state) {
  Planes<uint16_t> p;
  uint32_t sums[16];
  for (auto _ : state) {
    oxaiSAD16x16Blocks4x4_16u32u_C1R(p.source.data(), p.step(), p.reference.data() + 3, p.step(), sums);
    benchmark::DoNotOptimize(sums);
  }
}
void blocks4x4Model(benchmark::State& state) {
  Planes<uint8_t> p;
  for (auto _ : state)
    benchmark::DoNotOptimize(model::subBlockSads(p.source.data(), kStep, p.reference.data() + 3, kStep, 4));
}
BENCHMARK(blocks4x4);
BENCHMARK(blocks4x4Words);
BENCHMARK(blocks4x4Model);

void sqrDiffTwoReferences(benchmark::State& state) {
  Planes<uint8_t> p;
  int32_t result;
  for (auto _ : state) {
    oxaiSqrDiff16x16B_8u32s(p.source.data(), kStep, p.reference.data() + 1, kStep, mcHalfHV, p.reference.data() + 40,
                            kStep, mcHalfH, &result);
    benchmark::DoNotOptimize(result);
  }
}
void sqrDiffTwoReferencesModel(benchmark::State& state) {
  Planes<uint8_t> p;
  for (auto _ : state)
    benchmark::DoNotOptimize(model::ssdTwoReferences(p.source.data(), kStep, p.reference.data() + 1, kStep, mcHalfHV,
                                                     p.reference.data() + 40, kStep, mcHalfH));
}
BENCHMARK(sqrDiffTwoReferences);
BENCHMARK(sqrDiffTwoReferencesModel);

void varMeanDiff(benchmark::State& state) {
  Planes<uint8_t> p;
  const int32_t sums[4] = {9000, 8000, 7000, 6000};
  int32_t variances[4], means[4];
  for (auto _ : state) {
    oxaiVarMeanDiff16x16_8u32s_C1R(p.source.data(), kStep, p.reference.data() + 5, kStep, sums, variances, means,
                                   int32_t(state.range(0)));
    benchmark::DoNotOptimize(variances);
    benchmark::DoNotOptimize(means);
  }
}
void varMeanDiffModel(benchmark::State& state) {
  Planes<uint8_t> p;
  const int32_t sums[4] = {9000, 8000, 7000, 6000};
  int32_t variances[4], means[4];
  for (auto _ : state) {
    model::varMeanDiff(p.source.data(), kStep, p.reference.data() + 5, kStep, sums, 16, int(state.range(0)), true,
                       variances, means);
    benchmark::DoNotOptimize(variances);
  }
}
BENCHMARK(varMeanDiff)->Arg(0)->Arg(12);
BENCHMARK(varMeanDiffModel)->Arg(0)->Arg(12);

// The 16-bit 8x8 transform at 12 bits, past its word path.
void sat8x8dWide(benchmark::State& state) {
  Planes<uint16_t> p;
  for (auto& v : p.source) v = uint16_t(v & 4095);
  int32_t result;
  for (auto _ : state) {
    oxaiSAT8x8D_16u32s_C1R(p.source.data(), p.step(), p.reference.data(), p.step(), &result);
    benchmark::DoNotOptimize(result);
  }
}
void sat8x8dWideModel(benchmark::State& state) {
  Planes<uint16_t> p;
  for (auto& v : p.source) v = uint16_t(v & 4095);
  for (auto _ : state)
    benchmark::DoNotOptimize(model::sat8x8d(p.source.data(), p.step(), p.reference.data(), p.step()));
}
BENCHMARK(sat8x8dWide);
BENCHMARK(sat8x8dWideModel);

// Statistics of one block of 16-bit values with two results.
template <class Call>
void twoResults(benchmark::State& state, Call call) {
  Planes<int16_t> p;
  int32_t first, second;
  for (auto _ : state) {
    call(p.source.data(), p.step(), first, second);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
  }
}
void frameFieldWords(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& frame, int32_t& field) {
    oxaiFrameFieldSAD16x16_16s32s_C1R(s, step, &frame, &field);
  });
}
void frameFieldWordsModel(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& frame, int32_t& field) {
    model::frameField(s, step, frame, field);
  });
}
void varSumWords(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& variance, int32_t& sum) {
    oxaiVarSum8x8_16s32s_C1R(s, step, &variance, &sum);
  });
}
void varSumWordsModel(benchmark::State& state) {
  twoResults(state, [](const int16_t* s, int step, int32_t& variance, int32_t& sum) {
    model::varianceSum8x8(s, step, variance, sum);
  });
}
BENCHMARK(frameFieldWords);
BENCHMARK(frameFieldWordsModel);
BENCHMARK(varSumWords);
BENCHMARK(varSumWordsModel);

}  // namespace
}  // namespace me_metrics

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
