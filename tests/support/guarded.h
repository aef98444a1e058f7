// Blocks and planes that start or end at an inaccessible page, so that a read or write one byte
// outside them faults, with poisoned gaps between the rows that a test checks after the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace oxavc::test {

// Which end of the block touches the guard page.
enum class Edge { Start, End };

// Whole pages with an inaccessible page on each side.
class GuardedPages {
 public:
  explicit GuardedPages(std::size_t bytes);
  ~GuardedPages();
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  std::uint8_t* begin() const { return begin_; }
  std::uint8_t* end() const { return begin_ + usable_; }
  // Makes the usable pages read-only (a write faults) or writable again.
  void setReadOnly(bool readOnly);

 private:
  std::uint8_t* mapping_ = nullptr;
  std::uint8_t* begin_ = nullptr;
  std::size_t usable_ = 0, total_ = 0;
};

// The byte that fills every gap and the bytes around a destination block.
inline constexpr std::uint8_t kPoison = 0xA5;

// Rows of rowBytes bytes, step bytes apart (negative: row 0 is the highest in memory), laid so that the
// first or the last byte in memory is next to a guard page.
class GuardedBlock {
 public:
  GuardedBlock(int rowBytes, int rows, int step, Edge edge = Edge::End);

  std::uint8_t* origin() const { return origin_; }  // row 0
  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(origin_);
  }
  std::uint8_t* row(int y) const { return origin_ + std::ptrdiff_t(y) * step_; }
  int step() const { return step_; }
  int rowBytes() const { return rowBytes_; }
  int rows() const { return rows_; }

  // Poisons the whole span, gaps included.
  void poison();
  // While read-only, any write to the block faults: shows that a call writes nothing.
  void setReadOnly(bool readOnly) { pages_.setReadOnly(readOnly); }
  // True where no byte outside the rows differs from the poison.
  bool gapsIntact() const;
  // The rows' bytes, row after row, without the gaps.
  std::vector<std::uint8_t> bytes() const;
  void setBytes(const std::vector<std::uint8_t>& bytes);

 private:
  GuardedPages pages_;
  std::uint8_t* low_;  // lowest byte of the span
  std::uint8_t* origin_;
  int rowBytes_, rows_, step_;
  std::size_t span_;
};

// Seeded fills: uniform noise, extremes only (each sample 0 or the top), or a smooth picture.
enum class Fill { Uniform, Extremes, Smooth };

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  // A sample of `bits` bits in the fill's manner; x and y place it for the smooth fill.
  std::uint32_t sample(Fill fill, int bits, int x = 0, int y = 0);
  template <class T>
  void fill(T* samples, std::size_t count, Fill kind, int bits = 8 * sizeof(T)) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = T(sample(kind, bits, int(i % 64), int(i / 64)));
  }
  // Fills every row of a block, as samples of sizeof(T) bytes.
  template <class T>
  void fill(const GuardedBlock& block, Fill kind, int bits = 8 * sizeof(T)) {
    for (int y = 0; y < block.rows(); ++y)
      for (int x = 0; x < block.rowBytes() / int(sizeof(T)); ++x) {
        const T value = T(sample(kind, bits, x, y));
        std::memcpy(block.row(y) + x * sizeof(T), &value, sizeof(T));
      }
  }

 private:
  std::mt19937 engine_;
  int base_ = 128;
};

inline constexpr Fill kAllFills[] = {Fill::Uniform, Fill::Extremes, Fill::Smooth};
const char* nameOf(Fill fill);

// The layouts that block tests run through: padded and negative steps, against either guard.
struct Layout {
  int padding;   // bytes between rows
  bool upwards;  // negative step
  Edge edge;
};
inline constexpr Layout kLayouts[] = {
    {0, false, Edge::End}, {3, false, Edge::Start}, {17, true, Edge::End}, {0, true, Edge::Start}};
std::string describe(const Layout& layout);

// A block for a layout: rowBytes wide, `rows` rows.
inline GuardedBlock blockFor(const Layout& layout, int rowBytes, int rows) {
  const int step = rowBytes + layout.padding;
  return GuardedBlock(rowBytes, rows, layout.upwards ? -step : step, layout.edge);
}

}  // namespace oxavc::test
