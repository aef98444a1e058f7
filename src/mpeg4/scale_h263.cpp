// H.263 scaling by two: the reduced-resolution update of residual blocks (ITU-T H.263 Annex Q.6) and
// the halving and doubling of whole planes with 2x2 averages and the bilinear 9-3-3-1 weights.
#include <algorithm>
#include <array>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// 2x2 sums of a 16x16 residual, (s + 2) >> 2: phaddw adds the pairs of a row sum and wraps, as the
// 16-bit arithmetic of the standard does.
PrimStatus downsampleFour16x16(const i16* pSrc, i32 srcStep, i16* pDst, i32 dstStep) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  const Rows<const i16> source{pSrc, srcStep};
  const Rows<i16> destination{pDst, dstStep};
  const Vec two = _mm_set1_epi16(2);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    const i16 *upper = source[2 * i], *lower = source[2 * i + 1];
    const Vec left = _mm_add_epi16(load<16>(upper), load<16>(lower));
    const Vec right = _mm_add_epi16(load<16>(upper + 8), load<16>(lower + 8));
    store<16>(destination[i], _mm_srai_epi16(_mm_add_epi16(_mm_hadd_epi16(left, right), two), 2));
  }
  return StatusOk;
}

// The Annex Q upsampling of an 8x8 residual. Output sample (2i + a, 2j + b) is (9 A + 3 B + 3 C + D + 8)
// / 16 over its source sample A and the neighbours toward it; a neighbour outside the block is
// replaced by the nearest inside, which turns the sum into 4 (3 A + B + 2) on the edges, exactly the
// edge rule. Only the corners, which must be A, are set apart. Division truncates toward zero.
// pshufb masks of a source row for pmaddwd: the pairs (A, B) of output columns 4k..4k + 3.
constexpr auto makeUpsamplePairs() {
  std::array<std::array<i8, 16>, 4> masks{};
  for (int column = 0; column < 16; ++column) {
    const int j = column / 2, neighbour = std::clamp(column % 2 ? j + 1 : j - 1, 0, 7);
    for (int byte = 0; byte < 2; ++byte) {
      masks[column / 4][4 * (column % 4) + byte] = i8(2 * j + byte);
      masks[column / 4][4 * (column % 4) + 2 + byte] = i8(2 * neighbour + byte);
    }
  }
  return masks;
}
alignas(16) constexpr auto kUpsamplePairs = makeUpsamplePairs();

// Truncating division of 32-bit sums by 16: negative sums gain 15 first.
inline Vec divide16(Vec sum) {
  return _mm_srai_epi32(_mm_add_epi32(sum, _mm_srli_epi32(_mm_srai_epi32(sum, 31), 28)), 4);
}

PrimStatus upsampleFour8x8(const i16* pSrc, i32 srcStep, i16* pDst, i32 dstStep) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  const Rows<const i16> source{pSrc, srcStep};
  const Rows<i16> destination{pDst, dstStep};
  const Vec nineThree = _mm_set1_epi32(pairOf16(9, 3)), threeOne = _mm_set1_epi32(pairOf16(3, 1));
  const Vec eight = _mm_set1_epi32(8);
  // Each half of the output columns down the block, carrying the pairs of three source rows.
  for (int half = 0; half < 2; ++half) {
    const Vec first = _mm_load_si128(reinterpret_cast<const Vec*>(kUpsamplePairs[2 * half].data()));
    const Vec second = _mm_load_si128(reinterpret_cast<const Vec*>(kUpsamplePairs[2 * half + 1].data()));
    struct Pairs {
      Vec low, high;
    };
    const auto pairs = [&](int i) {
      const Vec row = load<16>(source[i]);
      return Pairs{_mm_shuffle_epi8(row, first), _mm_shuffle_epi8(row, second)};
    };
    const auto put = [&](int y, Pairs own, Pairs neighbour) {
      const auto sum = [&](Vec a, Vec b) {
        return divide16(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(a, nineThree), _mm_madd_epi16(b, threeOne)), eight));
      };
      Vec out = _mm_packs_epi32(sum(own.low, neighbour.low), sum(own.high, neighbour.high));
      if (y == 0 || y == 15) {
        // Rows need not be aligned: the corner samples come from the row's register.
        const Vec row = load<16>(source[y / 2]);
        out = half == 0 ? _mm_insert_epi16(out, _mm_extract_epi16(row, 0), 0)
                        : _mm_insert_epi16(out, _mm_extract_epi16(row, 7), 7);
      }
      store<16>(destination[y] + 8 * half, out);
    };
    Pairs above = pairs(0), here = above;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      const Pairs below = i < 7 ? pairs(i + 1) : here;
      put(2 * i, here, above);
      put(2 * i + 1, here, below);
      above = here, here = below;
    }
  }
  return StatusOk;
}

// Halving of a plane: (sum of 2x2 + 1 + rounding) >> 2, pmaddubsw by ones adding the pairs of a row.
// Rounding up, pmulhrsw by 8192 is (s + 2) >> 2 in one step; rounding down, pavgw with 0 is (s + 1) >> 1.
template <int Outputs, bool RoundUp>
[[gnu::always_inline]] inline void halve(const u8* upper, const u8* lower, u8* to, Vec ones, Vec scale) {
  const auto sums = [&](int at) {
    constexpr int kBytes = 2 * Outputs < 16 ? 2 * Outputs : 16;
    const Vec sum = _mm_add_epi16(_mm_maddubs_epi16(load<kBytes>(upper + at), ones),
                                  _mm_maddubs_epi16(load<kBytes>(lower + at), ones));
    if constexpr (RoundUp) return _mm_mulhrs_epi16(sum, scale);
    else return _mm_srli_epi16(_mm_avg_epu16(sum, _mm_setzero_si128()), 1);
  };
  if constexpr (Outputs == 16) store<16>(to, _mm_packus_epi16(sums(0), sums(16)));
  else store<Outputs>(to, _mm_packus_epi16(sums(0), sums(0)));
}

template <bool RoundUp>
void halvePlane(Rows<const u8> source, int w, int h, Rows<u8> destination) {
  const Vec ones = _mm_set1_epi8(1), scale = _mm_set1_epi16(8192);
  for (int i = 0; i < h; ++i) {
    const u8 *upper = source[2 * i], *lower = source[2 * i + 1];
    u8* to = destination[i];
    const auto piece = [&]<int Outputs>(int j) {
      halve<Outputs, RoundUp>(upper + 2 * j, lower + 2 * j, to + j, ones, scale);
    };
    int j = 0;
#pragma GCC unroll 2
    for (; j + 16 <= w; j += 16) piece.template operator()<16>(j);
    // The rest again sixteen at once where the row is as wide, else piece by piece.
    if (j < w && w >= 16) {
      piece.template operator()<16>(w - 16);
      continue;
    }
    if (w & 8) piece.template operator()<8>(j), j += 8;
    if (w & 4) piece.template operator()<4>(j), j += 4;
    if (w & 2) piece.template operator()<2>(j), j += 2;
    if (w & 1) piece.template operator()<1>(j);
  }
}

PrimStatus downsampleFour(const u8* pSrc, i32 srcStep, AreaSize srcSize, u8* pDst, i32 dstStep, i32 rounding) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (srcSize.width < 1 || srcSize.height < 1) return StatusSizeNotAllowed;
  // An odd last row is left out, as an odd last column is.
  const int w = srcSize.width / 2, h = srcSize.height / 2;
  if (rounding & 1) halvePlane<true>({pSrc, srcStep}, w, h, {pDst, dstStep});
  else halvePlane<false>({pSrc, srcStep}, w, h, {pDst, dstStep});
  return StatusOk;
}

// Doubling of a plane, separable and exact in 16 bits: each source row's horizontal values
// H(2j + b) = 3 S(j) + S(j + dx) (at most 1020), then output rows (3 H(i) + H(i + dy) + 7 + rounding)
// >> 4 (at most 4088). It works down columns of eight source samples, carrying three rows of H; the
// last column starts eight from the end, overlapping the one before it. Outside the plane a sample is
// the nearest one (Replicate) or the fill value.
struct Doubling {
  Rows<const u8> source;
  Rows<u8> destination;
  int w, h, fill;
  Vec weights = _mm_set1_epi16(pairOf8(3, 1)), bias;
};

// Samples 0..N - 1 of a source row from column j (N 8, or 4 and 6 for the narrowest planes).
template <int N>
[[gnu::always_inline]] inline Vec loadSamples(const u8* at) {
  if constexpr (N == 8) return load<8>(at);
  else if constexpr (N == 4) return load<4>(at);
  else return _mm_unpacklo_epi32(load<4>(at), load<2>(at + 4));
}

template <int N>
[[gnu::always_inline]] inline void storeDoubled(u8* at, Vec value) {
  if constexpr (N == 8) store<16>(at, value);
  else if constexpr (N == 4) store<8>(at, value);
  else store<8>(at, value), store<4>(at + 8, _mm_srli_si128(value, 8));
}

// One column of N source samples at j (First: j is 0, Last: j + N is w) down the whole plane.
template <int N, bool First, bool Last, bool Replicate>
void doubleColumn(const Doubling& d, int j) {
  const auto edge = [&](const u8* row, int at) { return Vec(_mm_cvtsi32_si128(Replicate ? row[at] : d.fill)); };
  // The horizontal values of source row i: outputs 2j.. as two registers of eight.
  const auto across = [&](int i, Vec& low, Vec& high) {
    const u8* row = d.source[i];
    const Vec c = loadSamples<N>(row + j);
    Vec left, right;
    if constexpr (First) left = _mm_or_si128(_mm_slli_epi64(c, 8), edge(row, 0));
    else left = load<8>(row + j - 1);
    if constexpr (Last) right = _mm_or_si128(_mm_srli_epi64(c, 8), _mm_slli_epi64(edge(row, d.w - 1), 8 * (N - 1)));
    else right = load<8>(row + j + 1);
    const Vec withLeft = _mm_unpacklo_epi8(c, left), withRight = _mm_unpacklo_epi8(c, right);
    low = _mm_maddubs_epi16(_mm_unpacklo_epi16(withLeft, withRight), d.weights);
    high = _mm_maddubs_epi16(_mm_unpackhi_epi16(withLeft, withRight), d.weights);
  };
  const Vec outside = _mm_set1_epi16(i16(4 * d.fill));
  const auto put = [&](int y, Vec lowThree, Vec highThree, Vec low, Vec high) {
    const Vec first = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lowThree, low), d.bias), 4);
    const Vec second = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(highThree, high), d.bias), 4);
    storeDoubled<N>(d.destination[y] + 2 * j, _mm_packus_epi16(first, second));
  };
  Vec hereLow, hereHigh;
  across(0, hereLow, hereHigh);
  Vec aboveLow = Replicate ? hereLow : outside, aboveHigh = Replicate ? hereHigh : outside;
  for (int i = 0; i < d.h; ++i) {
    Vec belowLow = Replicate ? hereLow : outside, belowHigh = Replicate ? hereHigh : outside;
    if (i + 1 < d.h) across(i + 1, belowLow, belowHigh);
    const Vec threeLow = _mm_add_epi16(_mm_add_epi16(hereLow, hereLow), hereLow);
    const Vec threeHigh = _mm_add_epi16(_mm_add_epi16(hereHigh, hereHigh), hereHigh);
    put(2 * i, threeLow, threeHigh, aboveLow, aboveHigh);
    put(2 * i + 1, threeLow, threeHigh, belowLow, belowHigh);
    aboveLow = hereLow, aboveHigh = hereHigh, hereLow = belowLow, hereHigh = belowHigh;
  }
}

template <bool Replicate>
void doublePlane(const Doubling& d) {
  if (d.w == 4) return doubleColumn<4, true, true, Replicate>(d, 0);
  if (d.w == 6) return doubleColumn<6, true, true, Replicate>(d, 0);
  if (d.w == 8) return doubleColumn<8, true, true, Replicate>(d, 0);
  doubleColumn<8, true, false, Replicate>(d, 0);
  for (int j = 8; j + 8 < d.w; j += 8) doubleColumn<8, false, false, Replicate>(d, j);
  doubleColumn<8, false, true, Replicate>(d, d.w - 8);
}

PrimStatus upsampleFour(const u8* pSrc, i32 srcStep, AreaSize srcSize, u8* pDst, i32 dstStep, i32 rounding, i32 fill) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  const int w = srcSize.width, h = srcSize.height;
  if (w < 4 || h < 4 || (w & 1) || (h & 1)) return StatusSizeNotAllowed;
  const Doubling d{.source = {pSrc, srcStep},
                   .destination = {pDst, dstStep},
                   .w = w,
                   .h = h,
                   .fill = std::min(fill, 255),
                   .bias = _mm_set1_epi16(i16(7 + (rounding & 1)))};
  if (fill < 0) doublePlane<true>(d);
  else doublePlane<false>(d);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDownsampleFour16x16_H263_16s_C1R, downsampleFour16x16)
OXAVC_EXPORT(oxaiUpsampleFour8x8_H263_16s_C1R, upsampleFour8x8)
OXAVC_EXPORT(oxaiDownsampleFour_H263_8u_C1R, downsampleFour)
OXAVC_EXPORT(oxaiUpsampleFour_H263_8u_C1R, upsampleFour)

}  // namespace oxavc
