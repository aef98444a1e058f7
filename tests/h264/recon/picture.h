// A block in a guarded plane with its neighbours around it: `left` samples to the left, `right` to
// the right and, unless the row above must not exist, one row above. Without the row above, the
// block's first row touches the guard page, so a read of the row above faults.
#pragma once

#include <cstring>
#include <vector>

#include "support/guarded.h"

namespace oxavc::test {

template <class T>
class Neighbourhood {
 public:
  Neighbourhood(int width, int height, int left, int right, bool withTop, const Layout& layout)
      : left_(left),
        top_(withTop ? 1 : 0),
        memory_(makeBlock(int(sizeof(T)) * (left + width + right), height + top_, layout, withTop)) {}

  T* block() const { return reinterpret_cast<T*>(memory_.row(top_)) + left_; }
  int step() const { return memory_.step(); }
  // Sample (x, y) relative to the block; y = -1 is the row above.
  T get(int x, int y) const {
    T v;
    std::memcpy(&v, memory_.row(y + top_) + (x + left_) * int(sizeof(T)), sizeof(T));
    return v;
  }
  void set(int x, int y, T v) { std::memcpy(memory_.row(y + top_) + (x + left_) * int(sizeof(T)), &v, sizeof(T)); }
  void fill(Random& random, Fill kind, int bits = 8 * sizeof(T)) { random.fill<T>(memory_, kind, bits); }
  std::vector<std::uint8_t> bytes() const { return memory_.bytes(); }
  bool gapsIntact() const { return memory_.gapsIntact(); }

 private:
  static GuardedBlock makeBlock(int rowBytes, int rows, const Layout& layout, bool withTop) {
    const int step = rowBytes + layout.padding;
    // Row 0 is the lowest in memory with a positive step and the highest with a negative one; the row
    // above it lies beyond the guard on the side that row 0 touches.
    const Edge edge = withTop ? layout.edge : layout.upwards ? Edge::End : Edge::Start;
    return GuardedBlock(rowBytes, rows, layout.upwards ? -step : step, edge);
  }

  int left_, top_;
  GuardedBlock memory_;
};

// 16 LevelScale factors at the ends of their 16-bit range: anywhere in it, or mixed powers of two at
// both ends (-32768 among them), zeros and moderate values.
inline void extremeLevelScale(Random& random, std::int16_t (&ls)[16]) {
  const bool anywhere = random.between(0, 2) == 0;
  for (std::int16_t& v : ls) {
    const int pick = random.between(0, 3);
    v = std::int16_t(anywhere    ? random.between(-32768, 32767)
                     : pick == 0 ? -32768 >> random.between(0, 6)
                     : pick == 1 ? 32767 >> random.between(0, 6)
                     : pick == 2 ? 0
                                 : random.between(-4000, 4000));
  }
}

}  // namespace oxavc::test
