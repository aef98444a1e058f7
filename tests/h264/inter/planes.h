// What the inter-prediction tests share: sample access by position, blocks as sample vectors, and
// reference pictures seen with clamped positions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "models/h264_inter.h"
#include "support/guarded.h"

namespace oxavc::test {

// Sample (x, y) of samples of type T whose rows are `step` bytes apart.
template <class T>
T sampleAt(const void* base, int64_t step, int64_t x, int64_t y) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + y * step + x * int64_t(sizeof(T)), sizeof(T));
  return value;
}

template <class T>
std::vector<T> samplesOf(const GuardedBlock& block) {
  const std::vector<uint8_t> bytes = block.bytes();
  std::vector<T> samples(bytes.size() / sizeof(T));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(T));
  return samples;
}

// A plane's samples as the model reads them, every `pitch`-th sample from `first` (2 and 0 or 1 for a
// component of interleaved chroma), positions clamped to a width x height picture when `clamped`.
template <class T>
model::Samples picture(const void* origin, int64_t step, int64_t width, int64_t height, bool clamped, int pitch = 1,
                       int first = 0) {
  return [=](int64_t x, int64_t y) {
    if (clamped) x = std::clamp<int64_t>(x, 0, width - 1), y = std::clamp<int64_t>(y, 0, height - 1);
    return int(sampleAt<T>(origin, step, x * pitch + first, y));
  };
}

// The layout that a destination takes beside a source's layout.
inline const Layout& otherLayout(const Layout& layout, int shift = 1) {
  return kLayouts[(&layout - kLayouts + shift) % 4];
}

// The same layout with its padding rounded to whole 16-bit samples, for record steps that count them.
inline Layout evenLayout(const Layout& layout) { return {layout.padding & ~1, layout.upwards, layout.edge}; }

}  // namespace oxavc::test
