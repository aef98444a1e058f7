// The MPEG-4 post-filters and the H.263 picture scaling that no race peer times, beside their models.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "models/deblock_mpeg4.h"
#include "models/dering_mpeg4.h"
#include "models/resample_h263.h"
#include "oxavc.h"

namespace mpeg4_filters {

// A decoded-looking 64x64 plane: 8x8 blocks of levels a few steps apart, flat or with mild noise, so
// that edges fall in both deblocking modes.
struct Plane {
  static constexpr int kSide = 64;
  // work only takes its size here; allEdges copies the samples in from source.
  std::vector<uint8_t> source = std::vector<uint8_t>(kSide * kSide), work = source;
  Plane() {
    uint32_t seed = 4321;
    for (int i = 0; i < kSide * kSide; ++i) {
      // Neighbouring tiles never share an index: modulo 9, a step right adds 7 and a step down
      // adds 4.
      const int x = i % kSide, y = i / kSide, block = (x / 8 * 7 + y / 8 * 13) % 9;
      seed = seed * 1103515245 + 12345;
      // Indices 3 and 6 give levels of 135 and 210, the others 60..84, so some edges are steep and
      // others shallow. The noise is the top bit of the seed, 0..1, in odd tiles and its top three
      // bits, 0..7, in even ones. The largest sample is 210 + 7 = 217, so nothing wraps.
      source[i] = uint8_t(60 + block * (block % 3 ? 3 : 25) + int(seed >> (block % 2 ? 31 : 29)));
    }
  }
  uint8_t* at(int x, int y) { return work.data() + y * kSide + x; }
};

// Every inner vertical, then every inner horizontal 8-sample edge of the plane.
template <class Edge>
void allEdges(Plane& p, Edge edge) {
  // Filtering is in place, so each run starts from a fresh copy; without it later runs would
  // filter edges already smoothed.
  std::memcpy(p.work.data(), p.source.data(), p.work.size());
  for (int y = 0; y < Plane::kSide; y += 8)
    for (int x = 8; x < Plane::kSide; x += 8) edge(p.at(x, y), true);
  // Works on the output of the vertical pass, so swapping the two loops would change the samples
  // being filtered.
  for (int y = 8; y < Plane::kSide; y += 8)
    for (int x = 0; x < Plane::kSide; x += 8) edge(p.at(x, y), false);
  benchmark::DoNotOptimize(p.work.data());
}

constexpr int kQP = 8, kTHR1 = 2, kTHR2 = 6;

void deblockMPEG4(benchmark::State& state) {
  Plane p;
  for (auto _ : state)
    allEdges(p, [](uint8_t* edge, bool vertical) {
      vertical ? oxaiFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(edge, Plane::kSide, kQP, kTHR1, kTHR2)
               : oxaiFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(edge, Plane::kSide, kQP, kTHR1, kTHR2);
    });
}
void deblockMPEG4Model(benchmark::State& state) {
  Plane p;
  for (auto _ : state)
    allEdges(p, [](uint8_t* edge, bool vertical) {
      // across steps from sample to sample through the edge, along from one line to the next: 1
      // and 64 for a vertical edge, 64 and 1 for a horizontal one.
      const int across = vertical ? 1 : Plane::kSide, along = vertical ? Plane::kSide : 1;
      for (int l = 0; l < 8; ++l) {
        uint8_t line[10];
        for (int k = 0; k < 10; ++k) line[k] = edge[l * along + (k - 5) * across];
        oxavc::model::deblockMpeg4(line, kQP, kTHR1, kTHR2);
        // The line holds offsets -5..4 from the edge, line[5] being the first sample past it. Only
        // -4..3 are written back; the two end samples are just input to the filter.
        for (int k = 1; k < 9; ++k) edge[l * along + (k - 5) * across] = line[k];
      }
    });
}
BENCHMARK(deblockMPEG4);
BENCHMARK(deblockMPEG4Model);

// The deringing thresholds of the plane's four macroblocks (its lower half standing in for chroma),
// then every inner block of the plane smoothed against its threshold.
template <class Thresholds, class Smooth>
void dering(Plane& p, Thresholds thresholds, Smooth smooth) {
  int32_t t[4][6];
  for (int m = 0; m < 4; ++m)
    thresholds(p.source.data() + m % 2 * 16, p.source.data() + 32 * Plane::kSide + m * 8, t[m]);
  uint8_t out[8 * 8];
  // The outer ring of blocks is left out, which leaves 36, so a smoother that reads around its
  // block stays inside the plane. source is only read and out is separate, so no fresh copy is
  // needed per run.
  for (int y = 8; y < 56; y += 8)
    for (int x = 8; x < 56; x += 8) {
      // The modulo repeats a 2x2 macroblock layout across the plane. For x = 40, y = 24 the
      // macroblock is 1 * 2 + 0 = 2 and the block within it 1 * 2 + 1 = 3, so the threshold is
      // t[2][3].
      smooth(p.source.data() + y * Plane::kSide + x, out,
             t[(y / 16 % 2) * 2 + x / 16 % 2][(y / 8 % 2) * 2 + x / 8 % 2]);
      benchmark::DoNotOptimize(out);
    }
  benchmark::DoNotOptimize(t);
}

void deringMPEG4(benchmark::State& state) {
  Plane p;
  for (auto _ : state)
    dering(
        p,
        [](const uint8_t* y, const uint8_t* c, int32_t* t) {
          // The second chroma block lies 8 rows below the first in the same plane, so all three
          // strides are equal.
          oxaiFilterDeringingThreshold_MPEG4_8u_P3R(y, Plane::kSide, c, Plane::kSide, c + 8 * Plane::kSide,
                                                    Plane::kSide, t);
        },
        [](const uint8_t* src, uint8_t* out, int32_t t) {
          oxaiFilterDeringingSmooth8x8_MPEG4_8u_C1R(src, Plane::kSide, out, 8, kQP, t);
        });
}
void deringMPEG4Model(benchmark::State& state) {
  Plane p;
  for (auto _ : state)
    dering(
        p,
        [](const uint8_t* y, const uint8_t* c, int32_t* t) {
          oxavc::model::deringThresholds(y, Plane::kSide, c, Plane::kSide, c + 8 * Plane::kSide, Plane::kSide, t);
        },
        [](const uint8_t* src, uint8_t* out, int32_t t) {
          oxavc::model::deringSmooth(src, Plane::kSide, out, 8, kQP, t);
        });
}
BENCHMARK(deringMPEG4);
BENCHMARK(deringMPEG4Model);

// A CIF reference resampled to QCIF with a slight zoom and shear, fill mode 0, 1/16 accuracy.
struct Pictures {
  static constexpr int kW = 352, kH = 288, kOutW = 176, kOutH = 144;
  std::vector<uint8_t> y = std::vector<uint8_t>(kW * kH), cb = std::vector<uint8_t>(kW * kH / 4), cr = cb;
  std::vector<uint8_t> outY = std::vector<uint8_t>(kOutW * kOutH), outCb = std::vector<uint8_t>(kOutW * kOutH / 4),
                       outCr = outCb;
  const int16_t params[8] = {3, -5, 7, 2, -4, 6, 1, -3};
  const int32_t colour[3] = {16, 128, 128};
  Pictures() {
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i * 7 % 251);
    for (std::size_t i = 0; i < cb.size(); ++i) cb[i] = uint8_t(i * 3 % 241), cr[i] = uint8_t(i * 5 % 239);
  }
};

void resampleH263(benchmark::State& state) {
  Pictures p;
  for (auto _ : state) {
    oxaiResample_H263_8u_P3R(p.y.data(), p.kW, {p.kW, p.kH}, p.cb.data(), p.kW / 2, p.cr.data(), p.kW / 2,
                             p.outY.data(), p.kOutW, {p.kOutW, p.kOutH}, p.outCb.data(), p.kOutW / 2, p.outCr.data(),
                             p.kOutW / 2, p.params, 1, 1, 0, p.colour);
    benchmark::DoNotOptimize(p.outY.data());
  }
}
void resampleH263Model(benchmark::State& state) {
  Pictures p;
  // Built once, since it only points into p, whose vectors must keep their storage while the loop
  // runs. The last fields repeat p.colour; change both together.
  const oxavc::model::ResamplePlane planes[3] = {
      {p.y.data(), p.kW, p.kW, p.kH, p.outY.data(), p.kOutW, 16},
      {p.cb.data(), p.kW / 2, p.kW / 2, p.kH / 2, p.outCb.data(), p.kOutW / 2, 128},
      {p.cr.data(), p.kW / 2, p.kW / 2, p.kH / 2, p.outCr.data(), p.kOutW / 2, 128}};
  for (auto _ : state) {
    oxavc::model::resampleH263(planes, p.kOutW, p.kOutH, p.params, 1, 1);
    benchmark::DoNotOptimize(p.outY.data());
  }
}
BENCHMARK(resampleH263);
BENCHMARK(resampleH263Model);

}  // namespace mpeg4_filters
