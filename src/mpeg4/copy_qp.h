// MPEG-4 quarter-sample block copies (ISO/IEC 14496-2 7.6.2.1): the 8-tap half-sample filter over a
// reference area mirrored at its own edges, quarter positions as averages under the rounding control.
// The overlapped compensation calls these kernels for its quarter-sample predictions.
#pragma once

#include <array>

#include "common/kernel_table.h"
#include "me/copy.h"

namespace oxavc {
namespace qpel {

// A line a[0..n] continues past its ends as its own mirror, the end sample repeated:
// a[-1] = a[0], a[-3] = a[2], a[n + 1] = a[n], a[n + 3] = a[n - 2].
constexpr int mirror(int k, int n) { return k < 0 ? -1 - k : k > n ? 2 * n + 1 - k : k; }

// The taps (-1, 3, -6, 20, 20, -6, 3, -1) as four byte pairs over a[i - 3..i + 4], for pmaddubsw: no
// pair sum leaves i16 (20 * 255 * 2 at most), nor does the whole (23 * 510 at most).
constexpr int kTaps[4][2] = {{-1, 3}, {-6, 20}, {20, -6}, {3, -1}};

// Rows of a W-wide area as the horizontal filter sees them. Sixteen wide, a row is two registers,
// a[0..15] and a[1..16], one for each half of the output; eight wide, one register a[0..7], a[1..8].
// Each holds every sample its eight outputs need, so the mirror is a byte shuffle.
template <int W>
constexpr int byteOf(int chunk, int k) {
  if constexpr (W == 16) return chunk == 0 ? k : k - 1;
  else return k < 8 ? k : 15;
}

// pshufb masks: byte pair j of mask [chunk][pair] holds the two samples that tap pair `pair` takes
// for output 8 * chunk + j.
template <int W>
constexpr auto makeShuffles() {
  std::array<std::array<std::array<i8, 16>, 4>, W / 8> masks{};
  for (int chunk = 0; chunk < W / 8; ++chunk)
    for (int pair = 0; pair < 4; ++pair)
      for (int j = 0; j < 8; ++j)
        for (int half = 0; half < 2; ++half)
          masks[chunk][pair][2 * j + half] = i8(byteOf<W>(chunk, mirror(8 * chunk + j - 3 + 2 * pair + half, W)));
  return masks;
}
template <int W>
alignas(16) inline constexpr auto kShuffles = makeShuffles<W>();

// Two 8-byte rows laid side by side in one register, interleaved byte by byte: the pairs of a column.
alignas(16) inline constexpr i8 kInterleaveHalves[16] = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};

inline Vec constant(const void* bytes) { return _mm_load_si128(static_cast<const Vec*>(bytes)); }

// The constants of one kernel, loaded once, outside its loops.
template <int W, bool RoundDown>
struct Filter {
  Vec taps[4], shuffles[W / 8][4];
  Vec interleave = constant(kInterleaveHalves);
  // pmulhrsw by 1024 is (s + 16) >> 5, floor, exactly; rounding down subtracts one first.
  Vec scale = _mm_set1_epi16(1024), lowBit = _mm_set1_epi8(1), less = _mm_set1_epi16(RoundDown ? 1 : 0);

  Filter() {
    for (int pair = 0; pair < 4; ++pair) {
      taps[pair] = _mm_set1_epi16(pairOf8(kTaps[pair][0], kTaps[pair][1]));
      for (int chunk = 0; chunk < W / 8; ++chunk) shuffles[chunk][pair] = constant(kShuffles<W>[chunk][pair].data());
    }
  }

  // (a + b + 1 - r) >> 1: rounding down takes back the carry of pavgb where a + b is odd.
  [[gnu::always_inline]] Vec average(Vec a, Vec b) const {
    const Vec up = _mm_avg_epu8(a, b);
    if constexpr (!RoundDown) return up;
    else return _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), lowBit));
  }

  // (s + 16 - r) >> 5 of eight filter sums, as 16-bit lanes (not yet clipped).
  [[gnu::always_inline]] Vec round(Vec sum) const {
    if constexpr (RoundDown) sum = _mm_sub_epi16(sum, less);
    return _mm_mulhrs_epi16(sum, scale);
  }

  // Eight filter sums from four registers of byte pairs, one for each tap pair.
  [[gnu::always_inline]] Vec sum(Vec p0, Vec p1, Vec p2, Vec p3) const {
    const Vec outer = _mm_add_epi16(_mm_maddubs_epi16(p0, taps[0]), _mm_maddubs_epi16(p3, taps[3]));
    const Vec inner = _mm_add_epi16(_mm_maddubs_epi16(p1, taps[1]), _mm_maddubs_epi16(p2, taps[2]));
    return round(_mm_add_epi16(outer, inner));
  }

  // The half-sample values of one half of a row, from its register (see byteOf).
  [[gnu::always_inline]] Vec across(Vec row, int chunk) const {
    const Vec(&m)[4] = shuffles[chunk];
    return sum(_mm_shuffle_epi8(row, m[0]), _mm_shuffle_epi8(row, m[1]), _mm_shuffle_epi8(row, m[2]),
               _mm_shuffle_epi8(row, m[3]));
  }
};

// The horizontal stage of one register of rows: 16 wide one row, 8 wide two (y and the row after).
// Reads a[0..W] only where Fx is set, else a[0..W - 1].
template <int W, int Fx, bool RoundDown>
[[gnu::always_inline]] inline Vec horizontal(const Filter<W, RoundDown>& f, const u8* row, const u8* next) {
  if constexpr (W == 16) {
    const Vec left = load<16>(row);
    if constexpr (Fx == 0) return left;
    const Vec right = load<16>(row + 1);
    const Vec half = _mm_packus_epi16(f.across(left, 0), f.across(right, 1));
    if constexpr (Fx == 1) return f.average(half, left);
    else if constexpr (Fx == 3) return f.average(half, right);
    else return half;
  } else {
    if constexpr (Fx == 0) return _mm_unpacklo_epi64(load<8>(row), load<8>(next));
    const Vec first = _mm_unpacklo_epi64(load<8>(row), load<8>(row + 1));
    const Vec second = _mm_unpacklo_epi64(load<8>(next), load<8>(next + 1));
    const Vec half = _mm_packus_epi16(f.across(first, 0), f.across(second, 0));
    if constexpr (Fx == 1) return f.average(half, _mm_unpacklo_epi64(first, second));
    else if constexpr (Fx == 3) return f.average(half, _mm_unpackhi_epi64(first, second));
    else return half;
  }
}

// The W x H block at quarter-sample position (Fx, Fy) != (0, 0): reads (W + 1) x (H + 1) samples at
// most, the extra column only where Fx is set and the extra row only where Fy is set.
template <int W, int H, int Fx, int Fy, bool RoundDown>
void ownCopyQP_MPEG4(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep) {
  static_assert(W == 16 || W == 8);
  constexpr int kRows = 16 / W;  // rows in one register
  const Filter<W, RoundDown> f;
  const Rows<const u8> source{pSrc, srcStep};
  const Rows<u8> destination{pDst, dstStep};
  if constexpr (Fy == 0) {
#pragma GCC unroll 2
    for (int y = 0; y < H; y += kRows) storeRows<W, H>(destination, y, horizontal<W, Fx>(f, source[y], source[y + 1]));
  } else {
    // The horizontal stage of rows 0..H, W bytes a row, behind three rows of top mirror and ahead of
    // three of bottom mirror: row k of the area is at kMirror + k.
    constexpr int kMirror = 3;
    alignas(16) u8 stage[(H + 1 + 2 * kMirror) * W];
    const auto at = [&](int k) { return stage + (kMirror + k) * W; };
#pragma GCC unroll 1
    for (int y = 0; y < H; y += kRows) store<16>(at(y), horizontal<W, Fx>(f, source[y], source[y + 1]));
    store<W>(at(H), horizontal<W, Fx>(f, source[H], source[H]));
    for (int k = 1; k <= kMirror; ++k) {
      std::memcpy(at(-k), at(k - 1), W);
      std::memcpy(at(H + k), at(H + 1 - k), W);
    }
    // The vertical stage: rows y - 3..y + 4 of the stage as four pairs of rows, each register of pairs
    // interleaved column by column.
    // Sixteen wide, the rows are 16-byte aligned and each half of the columns is summed on its own, so
    // that no more than four registers of pairs are live.
    const auto row = [&](int k) {
      if constexpr (W == 16) return _mm_load_si128(reinterpret_cast<const Vec*>(at(k)));
      else return load<16>(at(k));
    };
    const auto pairs = [&](int y, int pair, auto interleave) {
      const int top = y - 3 + 2 * pair;
      if constexpr (W == 8) return _mm_shuffle_epi8(row(top), f.interleave);
      else return interleave(row(top), row(top + 1));
    };
    const auto down = [&](int y, auto interleave) {
      return f.sum(pairs(y, 0, interleave), pairs(y, 1, interleave), pairs(y, 2, interleave), pairs(y, 3, interleave));
    };
    const auto low = [](Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); };
    const auto high = [](Vec a, Vec b) { return _mm_unpackhi_epi8(a, b); };
#pragma GCC unroll 1
    for (int y = 0; y < H; y += kRows) {
      // Eight wide, the register holds output rows y and y + 1.
      Vec half =
          W == 8 ? _mm_packus_epi16(down(y, low), down(y + 1, low)) : _mm_packus_epi16(down(y, low), down(y, high));
      if constexpr (Fy == 1) half = f.average(half, load<16>(at(y)));
      else if constexpr (Fy == 3) half = f.average(half, load<16>(at(y + 1)));
      storeRows<W, H>(destination, y, half);
    }
  }
}

}  // namespace qpel

// Thirty-two slots by position (fx + 4 fy) * 2 + rounding; position 0 is the whole-sample copy.
template <int W, int H>
inline constexpr auto CopyQPKernels = kernelTable<32, [](int slot) { return slot; }>([]<int Slot>() {
  constexpr int kPosition = Slot >> 1, kFx = kPosition & 3, kFy = kPosition >> 2;
  if constexpr (kPosition == 0) return static_cast<CopyKernel*>(ownCopyHP_8u<W, H>);
  else return static_cast<CopyKernel*>(qpel::ownCopyQP_MPEG4<W, H, kFx, kFy, (Slot & 1) != 0>);
});

// The kernel for a QuarterPelAcc and a rounding control: only acc & 15 and rounding & 1 count.
template <int W, int H>
inline CopyKernel* copyQPKernel(i32 quarterPelAcc, i32 rounding) {
  return CopyQPKernels<W, H>[(quarterPelAcc & 15) * 2 + (rounding & 1)];
}

}  // namespace oxavc
