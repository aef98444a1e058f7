// VC-1 quarter-sample interpolation (SMPTE 421M 8.3.6.5): the bicubic kernels and their tables, the
// bilinear kernels, and the checked dispatch that the quarter-sample entries and the block
// interpolation with intensity compensation share. Bilinear blocks of 16x16 take the block copies at
// whole and half positions; smaller blocks have one kernel for every position.
#pragma once

#include <array>
#include <utility>

#include "me/copy.h"

namespace oxavc {

// Every interpolation kernel: source at the block's whole-sample position, its step, destination, its
// step, and the rounding control (bicubic) or the slot of position and rounding (bilinear). Tests
// nothing; writes exactly its block and returns StatusOk, so that an entry ends in a jump to it.
using InterpKernel = PrimStatus(const u8*, i32, u8*, i32, i32);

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
PrimStatus ownBicubicHor_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 rc) {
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
  return StatusOk;
}

// Vertical four-tap sums of 16 byte lanes of rows y-1..y+2, as two vectors of eight words.
template <int F>
inline void verticalTaps(const Vec (&rows)[4], Vec& low, Vec& high) {
  low = fourTaps<F>(_mm_unpacklo_epi8(rows[0], rows[1]), _mm_unpacklo_epi8(rows[2], rows[3]));
  high = fourTaps<F>(_mm_unpackhi_epi8(rows[0], rows[1]), _mm_unpackhi_epi8(rows[2], rows[3]));
}

// Vertical only: clamp((sum + 2^(s-1) - 1 + rc) >> s). An 8-wide block filters two rows at once.
template <int W, int H, int F>
PrimStatus ownBicubicVer_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 rc) {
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
  return StatusOk;
}

// 2-D: the vertical pass first, V = (sum + 2^(s-1) - 1 + rc) >> s with s = 1, 3 or 5 by the odd
// fractions, unclamped in words (V stays within -255..2295); then the horizontal pass in 32-bit lanes
// of pmaddwd (sums reach about 41,800), clamp((sum + 64 - rc) >> 7). Each 8-wide half keeps its four
// source windows in registers down the block.
template <int W, int H, int Fx, int Fy>
PrimStatus ownBicubic_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 rc) {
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
  return StatusOk;
}

// The whole-sample position of either filter: a copy, whatever the rounding.
template <int W, int H, HalfPel P = HalfPel{}, int Pitch = 1>
PrimStatus ownCopyVC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32) {
  ownCopyHP_8u<W, H, P, Pitch>(source, sourceStep, destination, destinationStep);
  return StatusOk;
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

// Bilinear weights by position dx + 4 dy, for pmaddubsw on byte pairs: (4-fx)(4-fy) and fx(4-fy) on
// the pairs (a, b) of a row, (4-fx)fy and fx fy on the pairs (c, d) of the row below, and where fx is
// 0, 4(4-fy) and 4fy on the pairs (a, c) down a column.
struct alignas(16) BilinearWeights {
  i16 upper[8], lower[8], down[8];
};
inline constexpr auto kBilinearWeights = [] {
  std::array<BilinearWeights, 16> table{};
  for (int position = 0; position < 16; ++position) {
    const int fx = position & 3, fy = position >> 2;
    for (int k = 0; k < 8; ++k) {
      table[std::size_t(position)].upper[k] = pairOf8((4 - fx) * (4 - fy), fx * (4 - fy));
      table[std::size_t(position)].lower[k] = pairOf8((4 - fx) * fy, fx * fy);
      table[std::size_t(position)].down[k] = pairOf8(4 * (4 - fy), 4 * fy);
    }
  }
  return table;
}();

// The bilinear positions but the whole one, with the rounding R as a template argument; see
// ownBilinear_VC1. Window rows are read in their stored 16-byte chunks, the right neighbours shifted
// out of them.
template <int Bytes, int H, int Pitch, bool Window, int R>
[[gnu::always_inline]] inline PrimStatus bilinearPositions(Rows<const u8> from, Rows<u8> to, int position) {
  constexpr int kLoadBytes = Bytes + (16 - Bytes) * Window;  // a window's rows as they were stored
  const auto samples = [&](int y) { return load<kLoadBytes>(from[y]); };
  const auto neighbours = [&](int y, Vec here) {
    if constexpr (!Window) return load<Bytes>(from[y] + Pitch);
    else if constexpr (Bytes == 16) return _mm_alignr_epi8(load<16>(from[y] + 16), here, Pitch);
    else return _mm_srli_si128(here, Pitch);
  };
  const BilinearWeights& weights = kBilinearWeights[std::size_t(position)];
  const auto weightsOf = [](const i16(&pairs)[8]) { return _mm_load_si128(reinterpret_cast<const Vec*>(pairs)); };
  // With R = 0 the rounded shift is one pmulhrsw: (x * 2^11 + 2^14) >> 15 is (x + 8) >> 4.
  const auto finish = [](Vec sum) {
    if constexpr (R == 0) return _mm_mulhrs_epi16(sum, _mm_set1_epi16(1 << 11));
    else return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(7)), 4);
  };
  // The weighed words of one register of results: the low and high halves of a 16-byte row, rows y
  // and y + 1 of 8 bytes, or both 4-byte rows in the first.
  struct Sums {
    Vec first, second;
  };
  constexpr int kRows = kRowsPerVec<Bytes, H>;
  const auto put = [&](int y, Sums sums) {
    const Vec first = finish(sums.first);
    storeRows<Bytes, H>(to, y, _mm_packus_epi16(first, Bytes == 4 ? first : finish(sums.second)));
  };
  // The byte pairs (x, y) of two rows of samples, in the same units.
  const auto pairs = [](Vec x, Vec y) {
    return Sums{_mm_unpacklo_epi8(x, y), Bytes == 16 ? _mm_unpackhi_epi8(x, y) : Vec{}};
  };
  const auto weigh = [](Sums pair, Vec w) {
    return Sums{_mm_maddubs_epi16(pair.first, w), Bytes != 4 ? _mm_maddubs_epi16(pair.second, w) : Vec{}};
  };
  const auto add = [](Sums a, Sums b) {
    return Sums{_mm_add_epi16(a.first, b.first), Bytes != 4 ? _mm_add_epi16(a.second, b.second) : Vec{}};
  };
  // The pairs (a, b) across row y; for rows of 8 bytes or fewer, of one row only, in the first.
  const auto across = [&](int y) {
    const Vec here = samples(y);
    return pairs(here, neighbours(y, here));
  };
  // Two results of rows y and y + 1 (8-byte rows) in one, from the words of each.
  const auto join = [](Sums upper, Sums lower) {
    return Bytes == 4 ? Sums{_mm_unpacklo_epi64(upper.first, lower.first), Vec{}} : Sums{upper.first, lower.first};
  };
  if ((position >> 2) == 0) {
    const Vec w = weightsOf(weights.upper);
    for (int y = 0; y < H; y += kRows) {
      if constexpr (Bytes == 16) put(y, weigh(across(y), w));
      else put(y, weigh(join(across(y), across(y + 1)), w));
    }
  } else if ((position & 3) == 0) {
    const Vec w = weightsOf(weights.down);
    Vec above = samples(0);
    for (int y = 0; y < H; y += kRows) {
      const Vec middle = samples(y + 1);
      if constexpr (Bytes == 16) {
        put(y, weigh(pairs(above, middle), w));
        above = middle;
      } else {
        const Vec next = samples(y + 2);
        if constexpr (Bytes == 8)
          put(y, Sums{weigh(pairs(above, middle), w).first, weigh(pairs(middle, next), w).first});
        else put(y, weigh(pairs(_mm_unpacklo_epi32(above, middle), _mm_unpacklo_epi32(middle, next)), w));
        above = next;
      }
    }
  } else {
    const Vec upper = weightsOf(weights.upper), lower = weightsOf(weights.lower);
    Sums above = across(0);
    for (int y = 0; y < H; y += kRows) {
      const Sums middle = across(y + 1);
      if constexpr (Bytes == 16) {
        put(y, add(weigh(above, upper), weigh(middle, lower)));
        above = middle;
      } else {
        const Sums next = across(y + 2);
        put(y, add(weigh(join(above, middle), upper), weigh(join(middle, next), lower)));
        above = next;
      }
    }
  }
  return StatusOk;
}

// Every bilinear position of a block in one kernel, its weights taken at run time from its slot,
// 2 (fx + 4 fy) + R: P = ((4-fx)(4-fy)a + fx(4-fy)b + (4-fx)fy c + fx fy d + 8 - R) >> 4, with a, b the
// sample and its right neighbour (Pitch bytes on) and c, d those of the next row, R the rounding
// control's low bit. The whole and half positions are exact in it too: 16a + 8 - R gives a, and the
// halves give the rounded-up and rounded-down averages. The kernel branches on the rounding and on
// which fractions are 0 (a copy, across, down, or both ways), so that each reads only what it weighs;
// runs and patterns of positions are then predicted, where calls through a table of kernels are not.
// Byte pairs are weighed by pmaddubsw (sums at most 4080). In two directions each row's pairs serve
// twice, weighed as the upper and as the lower row. Results go out a register at a time: one 16-byte
// row, or two rows of 8 or 4 bytes. Window says that the source is a working block whose rows were
// just stored in whole 16-byte chunks: its rows are then read in those chunks, loads that the stores
// can forward to.
template <int Bytes, int H, int Pitch, bool Window = false>
PrimStatus ownBilinear_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 slot) {
  const int position = slot >> 1;
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
  if (position == 0) {
    for (int y = 0; y < H; ++y) store<Bytes>(to[y], load<Bytes>(from[y]));
    return StatusOk;
  }
  if (slot & 1) return bilinearPositions<Bytes, H, Pitch, Window, 1>(from, to, position);
  return bilinearPositions<Bytes, H, Pitch, Window, 0>(from, to, position);
}

// Bilinear 16x16 blocks: the whole and half positions are the block copies (HalfPel rounding down is
// R = 1), the rest the kernel of every position. Direct branches choose among them, which runs and
// patterns of positions train, where an indirect call through a table of them mispredicts more often.
inline PrimStatus ownBilinear16x16_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep,
                                       i32 slot) {
  const int fx = (slot >> 1) & 3, fy = slot >> 3;
  if (((fx | fy) & 1) != 0) return ownBilinear_VC1<16, 16, 1>(source, sourceStep, destination, destinationStep, slot);
  const auto copy = [&]<int Dx, int Dy>() {
    if (slot & 1) return ownCopyVC1<16, 16, HalfPel{Dx, Dy, true}>(source, sourceStep, destination, destinationStep, 0);
    return ownCopyVC1<16, 16, HalfPel{Dx, Dy, false}>(source, sourceStep, destination, destinationStep, 0);
  };
  if (fy == 0) {
    if (fx == 0) return ownCopyVC1<16, 16>(source, sourceStep, destination, destinationStep, 0);
    return copy.template operator()<1, 0>();
  }
  return fx == 0 ? copy.template operator()<0, 1>() : copy.template operator()<1, 1>();
}

}  // namespace vc1

// A chosen kernel and its last argument: the rounding control for the bicubic kernels, the slot for
// the bilinear ones. Where the window around a block is copied first, the window kernel filters it.
struct InterpCall {
  InterpKernel* kernel;
  i32 argument;
  InterpKernel* window;  // the same filter for a working block of whole 16-byte chunks
};

// A kernel that serves the working block as well.
constexpr InterpCall same(InterpKernel* kernel, i32 argument) { return {kernel, argument, kernel}; }

// A block size as one number, so that each size a filter serves is one comparison.
constexpr u64 sizeKey(AreaSize size) { return u64(u32(size.width)) << 32 | u32(size.height); }
constexpr u64 sizeKey(i32 width, i32 height) { return sizeKey(AreaSize{width, height}); }

// The kernel of a block size and position, null where the filter does not serve the size: callers
// refuse those before anything is read or written.
inline InterpCall bicubicKernelFor(AreaSize size, i32 dx, i32 dy, i32 roundControl) {
  const std::size_t position = std::size_t(dx & 3) + 4 * std::size_t(dy & 3);
  switch (sizeKey(size)) {
    case sizeKey(8, 8): return same(vc1::kBicubicKernels<8, 8>[position], roundControl);
    case sizeKey(16, 8): return same(vc1::kBicubicKernels<16, 8>[position], roundControl);
    case sizeKey(16, 16): return same(vc1::kBicubicKernels<16, 16>[position], roundControl);
    default: return {};
  }
}

// Pitch 2: widths count interleaved pairs, 4x4, 8x4 and 8x8 of them. Every size but 16x16 has one
// kernel for all positions and roundings, which takes the slot 2 (fx + 4 fy) + R as its argument.
template <int Pitch>
inline InterpCall bilinearKernelFor(AreaSize size, i32 dx, i32 dy, i32 roundControl) {
  const i32 slot = 2 * ((dx & 3) + 4 * (dy & 3)) + (roundControl & 1);
  switch (sizeKey(size)) {
    case sizeKey(4, 4):
      return {vc1::ownBilinear_VC1<4 * Pitch, 4, Pitch>, slot, vc1::ownBilinear_VC1<4 * Pitch, 4, Pitch, true>};
    case sizeKey(8, 4):
      return {vc1::ownBilinear_VC1<8 * Pitch, 4, Pitch>, slot, vc1::ownBilinear_VC1<8 * Pitch, 4, Pitch, true>};
    case sizeKey(8, 8):
      return {vc1::ownBilinear_VC1<8 * Pitch, 8, Pitch>, slot, vc1::ownBilinear_VC1<8 * Pitch, 8, Pitch, true>};
    case sizeKey(16, 16): return same(Pitch == 1 ? vc1::ownBilinear16x16_VC1 : nullptr, slot);
    default: return {};
  }
}

}  // namespace oxavc
