// Motion compensation beside its model: the interleaved-chroma and U/V-plane forms that the race does
// not time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/mc.h"
#include "oxavc.h"

namespace mc {

constexpr int kStep = 64;

// The picture lies 1 KiB past the reference, so that no store aliases a load 4 KiB away.
struct Planes {
  std::vector<uint8_t> memory = std::vector<uint8_t>(2 * 64 * kStep + 1024);
  // These pointers refer to memory, which has to be declared first. A copied Planes would still
  // point into the original's buffer.
  uint8_t *reference = memory.data(), *picture = memory.data() + 64 * kStep + 1024;
  std::vector<int16_t> residual = std::vector<int16_t>(16 * 16);
  Planes() {
    for (int i = 0; i < 64 * kStep; ++i) reference[i] = uint8_t(i * 7 + i / 64);
    for (int i = 0; i < 256; ++i) residual[i] = int16_t((i * 37) % 601 - 300);
  }
  // Starts lie on rows 0, 5, 10 and 15 and at columns 0 to 42 in steps of 6, so the alignment
  // varies. Index 7 is row 15, column 42, where 16 bytes and a neighbouring pair still fit in the
  // row. Index 16, asked for as i + 1, is block 0 again.
  const uint8_t* block(int i) const { return reference + (i % 4) * 5 * kStep + (i % 8) * 6; }
  // There are four distinct targets, and each is written four times a round. Index 1 is row 16,
  // column 16.
  uint8_t* target(int i) { return picture + (i % 4) * 16 * kStep + (i % 2) * 16; }
};

// Sixteen blocks a round, each at the argument's type for both references.
template <class Call>
void blocks(benchmark::State& state, Call&& call) {
  // The argument is read and the planes filled before the loop, so only the sixteen calls are
  // timed.
  Planes p;
  const int type = int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) call(p, i, type);
    benchmark::ClobberMemory();
  }
}

void interleaved16x4B(benchmark::State& state) {
  blocks(state, [](Planes& p, int i, int type) {
    // The second reference is the next block, so the two differ in place and alignment. The
    // residual step of 32 bytes is the 16 values per row in the model.
    oxaiMC16x4B_8u_C1(p.block(i), kStep, type, p.block(i + 1), kStep, type, p.residual.data(), 32, p.target(i), kStep,
                      0);
  });
}
void interleaved16x4BModel(benchmark::State& state) {
  blocks(state, [](Planes& p, int i, int type) {
    const model::Reference f{p.block(i), kStep, type}, b{p.block(i + 1), kStep, type};
    // The size is in bytes: 16 across, 4 rows, with 2 interleaved components, so a horizontal
    // neighbour is two bytes away.
    model::mc(
        16, 4, 2, model::Rounding::LowBit, f, &b, [&](int x, int y) { return p.residual[16 * y + x]; }, p.target(i),
        kStep, 0);
  });
}
BENCHMARK(interleaved16x4B)->DenseRange(0, 12, 4);
BENCHMARK(interleaved16x4BModel)->DenseRange(0, 12, 4);

void planes8x4(benchmark::State& state) {
  blocks(state, [](Planes& p, int i, int type) {
    // The two residual planes lie 64 values apart with 8 values, or 16 bytes, to a row, while the
    // prediction and the result are interleaved.
    oxaiMC8x4_16s8u_P2C2R(p.block(i), kStep, p.residual.data(), p.residual.data() + 64, 16, p.target(i), kStep, type,
                          1);
  });
}
void planes8x4Model(benchmark::State& state) {
  blocks(state, [](Planes& p, int i, int type) {
    const model::Reference f{p.block(i), kStep, type};
    // The residual lookup splits the interleaved x: at x = 5, y = 2 it takes 16 + 2 + 64 = 82, the
    // third value of row 2 in the second plane.
    model::mc(
        16, 4, 2, model::Rounding::PlanesRule, f, nullptr,
        [&](int x, int y) { return p.residual[8 * y + x / 2 + (x % 2) * 64]; }, p.target(i), kStep, 1);
  });
}
// Runs types 0, 4, 8 and 12, the same on the model's side, so that each pair of results can be
// compared.
BENCHMARK(planes8x4)->DenseRange(0, 12, 4);
BENCHMARK(planes8x4Model)->DenseRange(0, 12, 4);

void planes8x4B(benchmark::State& state) {
  blocks(state, [](Planes& p, int i, int type) {
    // Both references use the same type, and the residual is laid out as in planes8x4.
    oxaiMC8x4B_16s8u_P2C2R(p.block(i), kStep, type, p.block(i + 1), kStep, type, p.residual.data(),
                           p.residual.data() + 64, 16, p.target(i), kStep, 0);
  });
}
void planes8x4BModel(benchmark::State& state) {
  blocks(state, [](Planes& p, int i, int type) {
    const model::Reference f{p.block(i), kStep, type}, b{p.block(i + 1), kStep, type};
    // Passing the second reference makes the model average two predictions, where planes8x4Model
    // passes a null pointer for one.
    model::mc(
        16, 4, 2, model::Rounding::PlanesRule, f, &b,
        [&](int x, int y) { return p.residual[8 * y + x / 2 + (x % 2) * 64]; }, p.target(i), kStep, 0);
  });
}
BENCHMARK(planes8x4B)->DenseRange(0, 12, 4);
BENCHMARK(planes8x4BModel)->DenseRange(0, 12, 4);

}  // namespace mc
