// VC-1 quarter-sample interpolation (SMPTE 421M 8.3.6.5): the bicubic and bilinear kernels, their
// tables, and the checked dispatch that the quarter-sample entries and the block interpolation with
// intensity compensation share. Whole- and half-sample bilinear positions are the block copies.
#pragma once

#include <array>
#include <utility>

#include "me/copy.h"

namespace oxavc {

// Every interpolation kernel: source at the block's whole-sample position, its step, destination, its
// step, rounding control. Tests nothing; writes exactly its block.
using InterpKernel = void(const u8*, i32, u8*, i32, i32);

namespace vc1 {

// Bicubic taps of the fractions 1, 2 and 3 on the samples at -1, 0, +1 and +2.
inline constexpr int kBicubicTaps[4][4] = {{0, 0, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
constexpr int bicubicShift(int fraction) { return fraction == 2 ? 4 : 6; }

template <int F>
inline Vec tapBytes(int pair) {
  return _mm_set1_epi16(pairOf8(kBicubicTaps[F][2 * pair], kBicubicTaps[F][2 * pair + 1]));
}
template <int F>
inline Vec tapWords(int pair) {
  return _mm_set1_epi32(pairOf16(kBicubicTaps[F][2 * pair], kBicubicTaps[F][2 * pair + 1]));
}

// Samples -1..9 of a row as two overlapping 8-byte loads: lanes 0..7 hold -1..6 and lanes 8..15 hold
// 2..9, so nothing past the filter's reach is read.
inline Vec bicubicWindow(const u8* at) { return _mm_unpacklo_epi64(load<8>(at - 1), load<8>(at + 2)); }

// The byte pairs (S(x-1), S(x)) and (S(x+1), S(x+2)) of outputs x = 0..7 from a window.
inline Vec pairsBefore(Vec window) {
  return _mm_shuffle_epi8(window, _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 13));
}
inline Vec pairsAfter(Vec window) {
  return _mm_shuffle_epi8(window, _mm_setr_epi8(2, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15));
}

// Four-tap sums of eight samples from two byte-pair vectors; pmaddubsw cannot saturate, since no sum of
// two taps times 255 leaves -2040..18105.
template <int F>
inline Vec fourTaps(Vec before, Vec after) {
  return _mm_add_epi16(_mm_maddubs_epi16(before, tapBytes<F>(0)), _mm_maddubs_epi16(after, tapBytes<F>(1)));
}

// Horizontal only: clamp((sum + 2^(s-1) - rc) >> s).
template <int W, int H, int F>
void ownBicubicHor_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 rc) {
  constexpr int kShift = bicubicShift(F);
  const Vec rounding = _mm_set1_epi16(wrap16((1 << (kShift - 1)) - rc));
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
  for (int y = 0; y < H; ++y)
#pragma GCC unroll 2
    for (int x = 0; x < W; x += 8) {
      const Vec window = bicubicWindow(from[y] + x);
      const Vec sum =
          _mm_srai_epi16(_mm_add_epi16(fourTaps<F>(pairsBefore(window), pairsAfter(window)), rounding), kShift);
      store<8>(to[y] + x, _mm_packus_epi16(sum, sum));
    }
}

// Vertical four-tap sums of 16 byte lanes of rows y-1..y+2, as two vectors of eight words.
template <int F>
inline void verticalTaps(const Vec (&rows)[4], Vec& low, Vec& high) {
  low = fourTaps<F>(_mm_unpacklo_epi8(rows[0], rows[1]), _mm_unpacklo_epi8(rows[2], rows[3]));
  high = fourTaps<F>(_mm_unpackhi_epi8(rows[0], rows[1]), _mm_unpackhi_epi8(rows[2], rows[3]));
}

// Vertical only: clamp((sum + 2^(s-1) - 1 + rc) >> s). An 8-wide block filters two rows at once.
template <int W, int H, int F>
void ownBicubicVer_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 rc) {
  constexpr int kShift = bicubicShift(F);
  const Vec rounding = _mm_set1_epi16(wrap16((1 << (kShift - 1)) - 1 + rc));
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
  const auto finish = [&](Vec sum) { return _mm_srai_epi16(_mm_add_epi16(sum, rounding), kShift); };
  if constexpr (W == 8) {
    // Lanes 0..7 filter row y and lanes 8..15 row y + 1.
    const auto twoRows = [&](int y) { return _mm_unpacklo_epi64(load<8>(from[y]), load<8>(from[y + 1])); };
    Vec rows[4] = {twoRows(-1), twoRows(0), twoRows(1), twoRows(2)};
    for (int y = 0; y < H; y += 2) {
      Vec low, high;
      verticalTaps<F>(rows, low, high);
      const Vec bytes = _mm_packus_epi16(finish(low), finish(high));
      store<8>(to[y], bytes);
      store<8>(to[y + 1], _mm_srli_si128(bytes, 8));
      if (y + 2 < H) rows[0] = rows[2], rows[1] = rows[3], rows[2] = twoRows(y + 3), rows[3] = twoRows(y + 4);
    }
  } else {
    Vec rows[4] = {load<16>(from[-1]), load<16>(from[0]), load<16>(from[1]), load<16>(from[2])};
    for (int y = 0; y < H; ++y) {
      Vec low, high;
      verticalTaps<F>(rows, low, high);
      store<16>(to[y], _mm_packus_epi16(finish(low), finish(high)));
      if (y + 1 < H) rows[0] = rows[1], rows[1] = rows[2], rows[2] = rows[3], rows[3] = load<16>(from[y + 3]);
    }
  }
}

// 2-D: the vertical pass first, V = (sum + 2^(s-1) - 1 + rc) >> s with s = 1, 3 or 5 by the odd
// fractions, unclamped in words (V stays within -255..2295); then the horizontal pass in 32-bit lanes
// of pmaddwd (sums reach about 41,800), clamp((sum + 64 - rc) >> 7). Each 8-wide half keeps its four
// source windows in registers down the block.
template <int W, int H, int Fx, int Fy>
void ownBicubic_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 rc) {
  constexpr int kShift = 1 + 2 * ((Fx & 1) + (Fy & 1));
  const Vec first = _mm_set1_epi16(wrap16((1 << (kShift - 1)) - 1 + rc));
  const Vec second = _mm_set1_epi32(64 - rc);
  // Word pairs (V(x-1), V(x)) and (V(x+1), V(x+2)) for x = 0..3 from the low window (V(-1..6)) and
  // for x = 4..7 from the high window (V(2..9)).
  const Vec lowBefore = _mm_setr_epi8(0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9);
  const Vec lowAfter = _mm_setr_epi8(4, 5, 6, 7, 6, 7, 8, 9, 8, 9, 10, 11, 10, 11, 12, 13);
  const Vec highBefore = _mm_setr_epi8(2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9, 8, 9, 10, 11);
  const Vec highAfter = _mm_setr_epi8(6, 7, 8, 9, 8, 9, 10, 11, 10, 11, 12, 13, 12, 13, 14, 15);
  const auto horizontal = [&](Vec v, Vec before, Vec after) {
    const Vec sum = _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v, before), tapWords<Fx>(0)),
                                  _mm_madd_epi16(_mm_shuffle_epi8(v, after), tapWords<Fx>(1)));
    return _mm_srai_epi32(_mm_add_epi32(sum, second), 7);
  };
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
#pragma GCC unroll 1
  for (int x = 0; x < W; x += 8) {
    Vec rows[4] = {bicubicWindow(from[-1] + x), bicubicWindow(from[0] + x), bicubicWindow(from[1] + x),
                   bicubicWindow(from[2] + x)};
    for (int y = 0; y < H; ++y) {
      Vec low, high;
      verticalTaps<Fy>(rows, low, high);
      low = _mm_srai_epi16(_mm_add_epi16(low, first), kShift);
      high = _mm_srai_epi16(_mm_add_epi16(high, first), kShift);
      const Vec words = _mm_packs_epi32(horizontal(low, lowBefore, lowAfter), horizontal(high, highBefore, highAfter));
      store<8>(to[y] + x, _mm_packus_epi16(words, words));
      if (y + 1 < H) rows[0] = rows[1], rows[1] = rows[2], rows[2] = rows[3], rows[3] = bicubicWindow(from[y + 3] + x);
    }
  }
}

// The whole-sample position of either filter: a copy, whatever the rounding.
template <int W, int H, HalfPel P = HalfPel{}, int Pitch = 1>
void ownCopyVC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32) {
  ownCopyHP_8u<W, H, P, Pitch>(source, sourceStep, destination, destinationStep);
}

// Bicubic kernels by dx + 4 dy.
template <int W, int H, int Position>
constexpr InterpKernel* bicubicKernel() {
  constexpr int kDx = Position & 3, kDy = Position >> 2;
  if constexpr (kDx == 0 && kDy == 0) return ownCopyVC1<W, H>;
  else if constexpr (kDy == 0) return ownBicubicHor_VC1<W, H, kDx>;
  else if constexpr (kDx == 0) return ownBicubicVer_VC1<W, H, kDy>;
  else return ownBicubic_VC1<W, H, kDx, kDy>;
}
template <int W, int H>
inline constexpr auto kBicubicKernels = []<int... P>(std::integer_sequence<int, P...>) {
  return std::array<InterpKernel*, 16>{bicubicKernel<W, H, P>()...};
}
(std::make_integer_sequence<int, 16>{});

// Bilinear quarter-sample positions (at least one fraction odd): with a, b the sample and its right
// neighbour (Pitch bytes on) and c, d those of the next row, P = ((4-fx)(4-fy)a + fx(4-fy)b +
// (4-fx)fy c + fx fy d + 8 - R) >> 4, R the rounding control's low bit, one kernel for each. One
// direction reduces exactly to ((4-f)a + f b + 2 - R) >> 2; two directions weigh the byte pairs (a, b)
// and (c, d) with pmaddubsw (sums at most 4080), each row's pairs serving twice. With R = 0 the rounded
// shift is one pmulhrsw: (x * 2^(15-s) + 2^14) >> 15 is (x + 2^(s-1)) >> s. Rows of 8 bytes or fewer
// are packed two to a register.
template <int Bytes, int H, int Pitch, int Fx, int Fy, int R>
void ownBilinearQP_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32) {
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
  constexpr int kShift = Fx && Fy ? 4 : 2;
  const auto finish = [](Vec sum) {
    if constexpr (R == 0) return _mm_mulhrs_epi16(sum, _mm_set1_epi16(i16(1 << (15 - kShift))));
    else return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(i16((1 << (kShift - 1)) - 1))), kShift);
  };
  // Byte pairs of a row: (a, b) across, or with Fx = 0, (a, c) down, for the low eight bytes and, in
  // 16-byte rows, the high eight.
  const auto pairs = [&](int y, Vec& low, Vec& high) {
    const Vec a = load<Bytes>(from[y]), b = Fx ? load<Bytes>(from[y] + Pitch) : load<Bytes>(from[y + 1]);
    low = _mm_unpacklo_epi8(a, b);
    if constexpr (Bytes == 16) high = _mm_unpackhi_epi8(a, b);
  };
  constexpr int kFirst = 4 - (Fx + Fy);  // one direction: one fraction is 0
  const Vec upper =
      _mm_set1_epi16(pairOf8(Fx && Fy ? (4 - Fx) * (4 - Fy) : kFirst, Fx && Fy ? Fx * (4 - Fy) : 4 - kFirst));
  const Vec lower = _mm_set1_epi16(pairOf8((4 - Fx) * Fy, Fx * Fy));
  Vec aboveLow{}, aboveHigh{};
  if constexpr (Fx && Fy) pairs(0, aboveLow, aboveHigh);
  // The weighted sums of output row y, in order of y.
  const auto sums = [&](int y, Vec& low, Vec& high) {
    Vec pairLow, pairHigh{};
    pairs(Fx && Fy ? y + 1 : y, pairLow, pairHigh);
    if constexpr (Fx && Fy) {
      low = _mm_add_epi16(_mm_maddubs_epi16(aboveLow, upper), _mm_maddubs_epi16(pairLow, lower));
      if constexpr (Bytes == 16)
        high = _mm_add_epi16(_mm_maddubs_epi16(aboveHigh, upper), _mm_maddubs_epi16(pairHigh, lower));
      aboveLow = pairLow, aboveHigh = pairHigh;
    } else {
      low = _mm_maddubs_epi16(pairLow, upper);
      if constexpr (Bytes == 16) high = _mm_maddubs_epi16(pairHigh, upper);
    }
  };
  if constexpr (Bytes == 16) {
    for (int y = 0; y < H; ++y) {
      Vec low, high;
      sums(y, low, high);
      store<16>(to[y], _mm_packus_epi16(finish(low), finish(high)));
    }
  } else {
    for (int y = 0; y < H; y += 2) {
      Vec first, second, unused;
      sums(y, first, unused);
      sums(y + 1, second, unused);
      // Bytes 0..7 hold row y, bytes 8..15 row y + 1 (for 4-byte rows, their low halves).
      const Vec both = Bytes == 8 ? _mm_packus_epi16(finish(first), finish(second))
                                  : _mm_unpacklo_epi64(_mm_packus_epi16(finish(first), finish(first)),
                                                       _mm_packus_epi16(finish(second), finish(second)));
      store<Bytes>(to[y], both);
      store<Bytes>(to[y + 1], _mm_srli_si128(both, 8));
    }
  }
}

// Bilinear kernels by 2 (fx + 4 fy) + r: both fractions even are the copies and half-sample kernels
// (HalfPel rounding down is r = 1), the rest the quarter-sample kernels of each r.
template <int Bytes, int H, int Pitch, int Slot>
constexpr InterpKernel* bilinearKernel() {
  constexpr int kFx = (Slot >> 1) & 3, kFy = Slot >> 3, kRound = Slot & 1;
  if constexpr (kFx % 2 == 0 && kFy % 2 == 0)
    return ownCopyVC1<Bytes, H, HalfPel{kFx / 2, kFy / 2, kRound == 1 && (kFx || kFy)}, Pitch>;
  else return ownBilinearQP_VC1<Bytes, H, Pitch, kFx, kFy, kRound>;
}
template <int Bytes, int H, int Pitch>
inline constexpr auto kBilinearKernels = []<int... S>(std::integer_sequence<int, S...>) {
  return std::array<InterpKernel*, 32>{bilinearKernel<Bytes, H, Pitch, S>()...};
}
(std::make_integer_sequence<int, 32>{});

}  // namespace vc1

// The kernel of a block size and position, or null where the filter does not serve the size: callers
// refuse those before anything is read or written.
inline InterpKernel* bicubicKernelFor(AreaSize size, i32 dx, i32 dy, i32) {
  const std::size_t position = std::size_t(dx & 3) + 4 * std::size_t(dy & 3);
  if (size.width == 8 && size.height == 8) return vc1::kBicubicKernels<8, 8>[position];
  if (size.width == 16 && size.height == 8) return vc1::kBicubicKernels<16, 8>[position];
  if (size.width == 16 && size.height == 16) return vc1::kBicubicKernels<16, 16>[position];
  return nullptr;
}

// Pitch 2: widths count interleaved pairs, 4x4, 8x4 and 8x8 of them. The rounding control's low bit
// chooses among the half-sample kernels; the quarter-sample ones take it as their argument.
template <int Pitch>
inline InterpKernel* bilinearKernelFor(AreaSize size, i32 dx, i32 dy, i32 roundControl) {
  const std::size_t slot = 2 * (std::size_t(dx & 3) + 4 * std::size_t(dy & 3)) + std::size_t(roundControl & 1);
  const auto is = [&](int width, int height) { return size.width == width && size.height == height; };
  if (is(4, 4)) return vc1::kBilinearKernels<4 * Pitch, 4, Pitch>[slot];
  if (is(8, 4)) return vc1::kBilinearKernels<8 * Pitch, 4, Pitch>[slot];
  if (is(8, 8)) return vc1::kBilinearKernels<8 * Pitch, 8, Pitch>[slot];
  if (Pitch == 1 && is(16, 16)) return vc1::kBilinearKernels<16, 16, 1>[slot];
  return nullptr;
}

}  // namespace oxavc
