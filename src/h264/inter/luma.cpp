// Luma interpolation, H.264 clause 8.4.2.2.1: six-tap half samples b, h and j, and quarter samples that
// average two neighbours, for 8-bit and 16-bit samples; the whole-block, edge-row and block forms.
#include <algorithm>
#include <array>
#include <utility>

#include "frame/export.h"
#include "h264/inter/interp.h"
#include "h264/inter/spans.h"

namespace oxavc {
namespace {

// 8-bit samples. A strip of up to 8 columns is one register of eight 16-bit lanes a row; wider blocks
// are run as strips of 8. Nothing is kept on the stack: the rows that a vertical filter needs slide
// through six registers, so any height is served with the same fixed state.
namespace luma8 {

// The six taps as pairs of signed bytes for pmaddubsw: (1, -5), (20, 20), (-5, 1).
inline Vec tapsOuterLeft() { return _mm_set1_epi16(i16(0xFB01)); }
inline Vec tapsCentre() { return _mm_set1_epi16(0x1414); }
inline Vec tapsOuterRight() { return _mm_set1_epi16(0x01FB); }

// A row's columns -2 .. W + 2 are loaded as 8 bytes at -2 and 8 (or 4) bytes at +3 and joined in one
// register: column i - 2 lies at byte i below 8 and at byte i + 3 from 8 on.
constexpr int joinedByte(int i) { return i < 8 ? i : i + 3; }

struct alignas(16) ByteShuffle {
  u8 bytes[16];
};
// The byte pairs (i, i + 1), i = first + x, for the eight outputs x.
constexpr ByteShuffle pairShuffle(int first) {
  ByteShuffle shuffle{};
  for (int x = 0; x < 8; ++x) {
    shuffle.bytes[2 * x] = u8(joinedByte(x + first));
    shuffle.bytes[2 * x + 1] = u8(joinedByte(x + first + 1));
  }
  return shuffle;
}
inline constexpr ByteShuffle kPairShuffles[3] = {pairShuffle(0), pairShuffle(2), pairShuffle(4)};

inline Vec shuffleOf(int k) { return _mm_load_si128(reinterpret_cast<const Vec*>(kPairShuffles[k].bytes)); }

// b1 of the W (4 or 8) samples of a row, unrounded in 16-bit lanes: within -2550..10710.
template <int W>
inline Vec rowTaps(const u8* g) {
  const Vec v = _mm_unpacklo_epi64(load<8>(g - 2), load < W == 4 ? 4 : 8 > (g + 3));
  const Vec outerLeft = _mm_maddubs_epi16(_mm_shuffle_epi8(v, shuffleOf(0)), tapsOuterLeft());
  const Vec centre = _mm_maddubs_epi16(_mm_shuffle_epi8(v, shuffleOf(1)), tapsCentre());
  const Vec outerRight = _mm_maddubs_epi16(_mm_shuffle_epi8(v, shuffleOf(2)), tapsOuterRight());
  return _mm_add_epi16(_mm_add_epi16(outerLeft, centre), outerRight);
}

// h1 of six rows of bytes, the same taps on byte pairs of rows.
inline Vec columnTaps(Vec r0, Vec r1, Vec r2, Vec r3, Vec r4, Vec r5) {
  const Vec outerLeft = _mm_maddubs_epi16(_mm_unpacklo_epi8(r0, r1), tapsOuterLeft());
  const Vec centre = _mm_maddubs_epi16(_mm_unpacklo_epi8(r2, r3), tapsCentre());
  const Vec outerRight = _mm_maddubs_epi16(_mm_unpacklo_epi8(r4, r5), tapsOuterRight());
  return _mm_add_epi16(_mm_add_epi16(outerLeft, centre), outerRight);
}

// Clip((x + 16) >> 5) in the low bytes: pmulhrsw by 1024 is (x + 16) >> 5 and cannot overflow.
inline Vec halfSample(Vec taps) {
  const Vec rounded = _mm_mulhrs_epi16(taps, _mm_set1_epi16(1024));
  return _mm_packus_epi16(rounded, rounded);
}

// j = Clip((P - 5Q + 20R + 512) >> 10) of six rows of b1 as nested shifts in 16 bits, saturating:
// ((((P - Q) >> 2) - (Q - R)) >> 2) + R + 32, shifted by 6. Only the second subtraction can leave
// the 16-bit range, and then both the saturated and the exact value clip to the same end.
inline Vec centreSample(Vec w0, Vec w1, Vec w2, Vec w3, Vec w4, Vec w5) {
  const Vec p = _mm_adds_epi16(w0, w5), q = _mm_adds_epi16(w1, w4), r = _mm_adds_epi16(w2, w3);
  Vec t = _mm_srai_epi16(_mm_subs_epi16(p, q), 2);
  t = _mm_srai_epi16(_mm_subs_epi16(t, _mm_subs_epi16(q, r)), 2);
  t = _mm_srai_epi16(_mm_adds_epi16(t, _mm_adds_epi16(r, _mm_set1_epi16(32))), 6);
  return _mm_packus_epi16(t, t);
}

// One strip of W (4 or 8) columns at position (Dx, Dy): reads exactly the position's rectangle.
template <int W, int Dx, int Dy>
void strip(const u8* src, i64 srcStep, u8* dst, i64 dstStep, int height) {
  const auto row = [&](int y) { return src + y * srcStep; };
  const auto put = [&](int y, Vec samples) { store<W>(dst + y * dstStep, samples); };
  if constexpr (Dy == 0) {
    // a, b, c: b averaged with G or with the sample right of it.
#pragma GCC unroll 2
    for (int y = 0; y < height; ++y) {
      Vec b = halfSample(rowTaps<W>(row(y)));
      if constexpr (Dx != 2) b = _mm_avg_epu8(b, load<W>(row(y) + Dx / 2));
      put(y, b);
    }
  } else if constexpr (Dx == 0 || (Dx != 2 && Dy != 2)) {
    // d, h, n, and the diagonals e, g, p, r: h of column 0 (m of column 1 where Dx is 3) from a window
    // of six rows, averaged with G, the sample below it, or b of this row or the next.
    constexpr int kColumn = Dx == 3;
    Vec r0 = load<W>(row(-2) + kColumn), r1 = load<W>(row(-1) + kColumn), r2 = load<W>(row(0) + kColumn);
    Vec r3 = load<W>(row(1) + kColumn), r4 = load<W>(row(2) + kColumn);
#pragma GCC unroll 2
    for (int y = 0; y < height; ++y) {
      const Vec r5 = load<W>(row(y + 3) + kColumn);
      Vec h = halfSample(columnTaps(r0, r1, r2, r3, r4, r5));
      if constexpr (Dx == 0 && Dy == 1) h = _mm_avg_epu8(h, r2);
      if constexpr (Dx == 0 && Dy == 3) h = _mm_avg_epu8(h, r3);
      if constexpr (Dx != 0) h = _mm_avg_epu8(h, halfSample(rowTaps<W>(row(y + Dy / 2))));
      put(y, h);
      r0 = r1, r1 = r2, r2 = r3, r3 = r4, r4 = r5;
    }
  } else {
    // j, and f, q, i, k that average it with b, s, h or m: a window of six rows of b1.
    Vec w0 = rowTaps<W>(row(-2)), w1 = rowTaps<W>(row(-1)), w2 = rowTaps<W>(row(0));
    Vec w3 = rowTaps<W>(row(1)), w4 = rowTaps<W>(row(2));
#pragma GCC unroll 2
    for (int y = 0; y < height; ++y) {
      const Vec w5 = rowTaps<W>(row(y + 3));
      Vec j = centreSample(w0, w1, w2, w3, w4, w5);
      if constexpr (Dx == 2 && Dy == 1) j = _mm_avg_epu8(j, halfSample(w2));
      if constexpr (Dx == 2 && Dy == 3) j = _mm_avg_epu8(j, halfSample(w3));
      if constexpr (Dy == 2 && Dx != 2) {
        constexpr int kColumn = Dx == 3;
        const u8* g = row(y) + kColumn;
        const Vec h = halfSample(columnTaps(load<W>(g - 2 * srcStep), load<W>(g - srcStep), load<W>(g),
                                            load<W>(g + srcStep), load<W>(g + 2 * srcStep), load<W>(g + 3 * srcStep)));
        j = _mm_avg_epu8(j, h);
      }
      put(y, j);
      w0 = w1, w1 = w2, w2 = w3, w3 = w4, w4 = w5;
    }
  }
}

}  // namespace luma8

template <int W, int Dx, int Dy>
void ownInterpLuma_8u(const InterpKernelArgs* args) {
  constexpr int kStrip = std::min(W, 8);
  const u8* src = static_cast<const u8*>(args->pSrc);
  u8* dst = static_cast<u8*>(args->pDst);
  for (int x = 0; x < W; x += kStrip)
    luma8::strip<kStrip, Dx, Dy>(src + x, args->srcStep, dst + x, args->dstStep, args->height);
}

// Slot 16 c + 4 dy + dx, c = 0, 1, 2 for widths 4, 8, 16; slot 0 of a group is its copy.
template <int W, int Slot>
inline constexpr InterpKernel* kLumaKernel8u = ownInterpLuma_8u<W, Slot & 3, Slot / 4>;
template <int W>
inline constexpr InterpKernel* kLumaKernel8u<W, 0> = ownInterpCopy<W>;

template <int... Slot>
constexpr auto lumaTable8u(std::integer_sequence<int, Slot...>) {
  return std::array<InterpKernel*, 48>{kLumaKernel8u<(4 << (Slot / 16)), Slot % 16>...};
}
constexpr auto LumaInterpTable8u = lumaTable8u(std::make_integer_sequence<int, 48>());

// 16-bit samples: 32-bit sums from pmaddwd, which multiplies signed words, so every sample is biased by
// -32768; the six taps sum to 32, and the bias cancels against the -32768 that the saturating pack to
// signed words needs. Strips of 8 or 4 columns; the width is a run-time multiple of 4.
namespace luma16 {

inline Vec tapsOuterLeft() { return _mm_set1_epi32(i32(0xFFFB0001)); }  // (1, -5)
inline Vec tapsCentre() { return _mm_set1_epi32(0x00140014); }          // (20, 20)
inline Vec tapsOuterRight() { return _mm_set1_epi32(0x0001FFFB); }      // (-5, 1)
inline Vec bias() { return _mm_set1_epi16(i16(-32768)); }

template <int N>
inline Vec loadBiased(const u16* at) {
  return _mm_xor_si128(load<2 * N>(at), bias());
}

// Biased results (value - 32768) in 32-bit lanes to samples: saturated to 0..65535, then at most top.
inline Vec toSamples(Vec words, Vec top) {
  const Vec clipped = _mm_xor_si128(words, bias());
  return _mm_sub_epi16(clipped, _mm_subs_epu16(clipped, top));
}
inline Vec packPairs(Vec even, Vec odd, Vec top) {
  return toSamples(_mm_unpacklo_epi16(_mm_packs_epi32(even, even), _mm_packs_epi32(odd, odd)), top);
}

// b1 - 32 * 32768 of the row's columns: the even ones from pairs starting at -2, 0, 2 and the odd ones
// from pairs starting at -1, 1, 3.
struct RowTaps {
  Vec even, odd;
};
template <int N>
inline RowTaps rowTaps(const u16* g) {
  const auto taps = [&](const u16* at) {
    return _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(loadBiased<N>(at - 2), tapsOuterLeft()),
                                       _mm_madd_epi16(loadBiased<N>(at), tapsCentre())),
                         _mm_madd_epi16(loadBiased<N>(at + 2), tapsOuterRight()));
  };
  return {taps(g), taps(g + 1)};
}

inline Vec halfSample(RowTaps taps, Vec top) {
  const Vec sixteen = _mm_set1_epi32(16);
  return packPairs(_mm_srai_epi32(_mm_add_epi32(taps.even, sixteen), 5),
                   _mm_srai_epi32(_mm_add_epi32(taps.odd, sixteen), 5), top);
}

// The six taps down six rows of words, by pmaddwd of interleaved row pairs, plus Rounding and shifted
// right by Shift: columns 0..3 in `low`, and 4..7 in `high` where N is 8 (else `high` repeats `low`).
struct PairedTaps {
  Vec low, high;
};
template <int N, i32 Rounding, int Shift>
inline PairedTaps pairedTaps(Vec r0, Vec r1, Vec r2, Vec r3, Vec r4, Vec r5) {
  const auto taps = [&](auto unpack) {
    const Vec sum = _mm_add_epi32(
        _mm_add_epi32(_mm_madd_epi16(unpack(r0, r1), tapsOuterLeft()), _mm_madd_epi16(unpack(r2, r3), tapsCentre())),
        _mm_madd_epi16(unpack(r4, r5), tapsOuterRight()));
    return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(Rounding)), Shift);
  };
  const Vec low = taps([](Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); });
  return {low, N == 8 ? taps([](Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }) : low};
}

// h1 - 32 * 32768 of six biased rows, columns 0..3 and 4..7.
template <int N>
inline Vec verticalHalf(Vec r0, Vec r1, Vec r2, Vec r3, Vec r4, Vec r5, Vec top) {
  const PairedTaps h = pairedTaps<N, 16, 5>(r0, r1, r2, r3, r4, r5);
  return toSamples(_mm_packs_epi32(h.low, h.high), top);
}

// j1 - 32 * 32 * 32768 = P - 5Q + 20R of six biased b1 rows, exact in 32 bits.
inline Vec centreTaps(Vec w0, Vec w1, Vec w2, Vec w3, Vec w4, Vec w5) {
  const Vec p = _mm_add_epi32(w0, w5), q = _mm_add_epi32(w1, w4), r = _mm_add_epi32(w2, w3);
  const Vec t = _mm_sub_epi32(_mm_slli_epi32(r, 2), q);
  const Vec sum = _mm_add_epi32(p, _mm_add_epi32(t, _mm_slli_epi32(t, 2)));
  return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(512)), 10);
}

// Depths up to 10 bits: the six taps fit 16-bit lanes. b1 and h1 lie in -10230..42966 and are formed
// modulo 65536, plus the constant Lift.
template <i16 Lift = 0>
inline Vec narrowTaps(Vec m2, Vec m1, Vec z0, Vec p1, Vec p2, Vec p3) {
  const Vec centre = _mm_mullo_epi16(_mm_add_epi16(z0, p1), _mm_set1_epi16(20));
  const Vec inner = _mm_mullo_epi16(_mm_add_epi16(m1, p2), _mm_set1_epi16(5));
  const Vec outer = _mm_add_epi16(_mm_add_epi16(m2, p3), _mm_set1_epi16(Lift));
  return _mm_sub_epi16(_mm_add_epi16(outer, centre), inner);
}
template <int N, i16 Lift = 0>
inline Vec narrowRowTaps(const u16* g) {
  return narrowTaps<Lift>(load<2 * N>(g - 2), load<2 * N>(g - 1), load<2 * N>(g), load<2 * N>(g + 1),
                          load<2 * N>(g + 2), load<2 * N>(g + 3));
}
// b1 + 10256 is an unsigned word, whose logical shift by 5 is (b1 + 16) >> 5 plus 320; then clipped.
inline Vec narrowRound(Vec lifted, Vec top) {
  const Vec shifted = _mm_srli_epi16(lifted, 5);
  return _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(shifted, _mm_set1_epi16(320)), _mm_setzero_si128()), top);
}
inline Vec narrowHalf(Vec m2, Vec m1, Vec z0, Vec p1, Vec p2, Vec p3, Vec top) {
  return narrowRound(narrowTaps<10256>(m2, m1, z0, p1, p2, p3), top);
}
template <int N>
inline Vec narrowRowHalf(const u16* g, Vec top) {
  return narrowRound(narrowRowTaps<N, 10256>(g), top);
}

// The centre of narrow depths: b1 - 16384 lies in -26614..26582, a signed word, so the second six taps
// are pmaddwd of row pairs, exact in 32 bits; the bias takes 32 * 16384 from j1.
constexpr i16 kCentreLift = -16384;
template <int N>
inline Vec narrowCentre(Vec w0, Vec w1, Vec w2, Vec w3, Vec w4, Vec w5, Vec top) {
  const PairedTaps j = pairedTaps<N, 512 + 32 * 16384, 10>(w0, w1, w2, w3, w4, w5);
  return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(j.low, j.high), _mm_setzero_si128()), top);
}
// b of a centred b1 row: b1 + 10256 = (b1 - 16384) + 26640.
inline Vec narrowCentredHalf(Vec w, Vec top) { return narrowRound(_mm_add_epi16(w, _mm_set1_epi16(26640)), top); }

// Narrow: the depth is at most 10 bits, and every half sample is formed in 16-bit lanes.
template <int N, int Dx, int Dy, bool Narrow>
void strip(const u16* src, i64 srcStep, u16* dst, i64 dstStep, int height, Vec top) {
  const auto row = [&](int y) { return src + y * srcStep; };
  const auto put = [&](int y, Vec samples) { store<2 * N>(dst + y * dstStep, samples); };
  const auto rowHalf = [&](const u16* g) {
    if constexpr (Narrow) return narrowRowHalf<N>(g, top);
    else return halfSample(rowTaps<N>(g), top);
  };
  if constexpr (Dx == 0 && Dy == 0) {
    for (int y = 0; y < height; ++y) put(y, load<2 * N>(row(y)));
  } else if constexpr (Dy == 0) {
    for (int y = 0; y < height; ++y) {
      Vec b = rowHalf(row(y));
      if constexpr (Dx != 2) b = _mm_avg_epu16(b, load<2 * N>(row(y) + Dx / 2));
      put(y, b);
    }
  } else if constexpr (Dx == 0 || (Dx != 2 && Dy != 2)) {
    // The window holds the rows as they are (narrow) or biased for pmaddwd.
    constexpr int kColumn = Dx == 3;
    const auto fetch = [&](int y) {
      if constexpr (Narrow) return load<2 * N>(row(y) + kColumn);
      else return loadBiased<N>(row(y) + kColumn);
    };
    const auto plain = [&](Vec r) { return Narrow ? r : _mm_xor_si128(r, bias()); };
    Vec r0 = fetch(-2), r1 = fetch(-1), r2 = fetch(0), r3 = fetch(1), r4 = fetch(2);
    for (int y = 0; y < height; ++y) {
      const Vec r5 = fetch(y + 3);
      Vec h;
      if constexpr (Narrow) h = narrowHalf(r0, r1, r2, r3, r4, r5, top);
      else h = verticalHalf<N>(r0, r1, r2, r3, r4, r5, top);
      if constexpr (Dx == 0 && Dy == 1) h = _mm_avg_epu16(h, plain(r2));
      if constexpr (Dx == 0 && Dy == 3) h = _mm_avg_epu16(h, plain(r3));
      if constexpr (Dx != 0) h = _mm_avg_epu16(h, rowHalf(row(y + Dy / 2)));
      put(y, h);
      r0 = r1, r1 = r2, r2 = r3, r3 = r4, r4 = r5;
    }
  } else if constexpr (Narrow) {
    // j, and f, q, i, k: a window of six centred b1 rows in 16-bit lanes.
    const auto fetch = [&](int y) { return narrowRowTaps<N, kCentreLift>(row(y)); };
    Vec w0 = fetch(-2), w1 = fetch(-1), w2 = fetch(0), w3 = fetch(1), w4 = fetch(2);
    for (int y = 0; y < height; ++y) {
      const Vec w5 = fetch(y + 3);
      Vec j = narrowCentre<N>(w0, w1, w2, w3, w4, w5, top);
      if constexpr (Dx == 2 && Dy == 1) j = _mm_avg_epu16(j, narrowCentredHalf(w2, top));
      if constexpr (Dx == 2 && Dy == 3) j = _mm_avg_epu16(j, narrowCentredHalf(w3, top));
      if constexpr (Dy == 2 && Dx != 2) {
        constexpr int kColumn = Dx == 3;
        const u16* g = row(y) + kColumn;
        j = _mm_avg_epu16(
            j, narrowHalf(load<2 * N>(g - 2 * srcStep), load<2 * N>(g - srcStep), load<2 * N>(g),
                          load<2 * N>(g + srcStep), load<2 * N>(g + 2 * srcStep), load<2 * N>(g + 3 * srcStep), top));
      }
      put(y, j);
      w0 = w1, w1 = w2, w2 = w3, w3 = w4, w4 = w5;
    }
  } else {
    RowTaps w0 = rowTaps<N>(row(-2)), w1 = rowTaps<N>(row(-1)), w2 = rowTaps<N>(row(0));
    RowTaps w3 = rowTaps<N>(row(1)), w4 = rowTaps<N>(row(2));
    for (int y = 0; y < height; ++y) {
      const RowTaps w5 = rowTaps<N>(row(y + 3));
      Vec j = packPairs(centreTaps(w0.even, w1.even, w2.even, w3.even, w4.even, w5.even),
                        centreTaps(w0.odd, w1.odd, w2.odd, w3.odd, w4.odd, w5.odd), top);
      if constexpr (Dx == 2 && Dy == 1) j = _mm_avg_epu16(j, halfSample(w2, top));
      if constexpr (Dx == 2 && Dy == 3) j = _mm_avg_epu16(j, halfSample(w3, top));
      if constexpr (Dy == 2 && Dx != 2) {
        constexpr int kColumn = Dx == 3;
        const u16* g = row(y) + kColumn;
        j = _mm_avg_epu16(j, verticalHalf<N>(loadBiased<N>(g - 2 * srcStep), loadBiased<N>(g - srcStep),
                                             loadBiased<N>(g), loadBiased<N>(g + srcStep),
                                             loadBiased<N>(g + 2 * srcStep), loadBiased<N>(g + 3 * srcStep), top));
      }
      put(y, j);
      w0 = w1, w1 = w2, w2 = w3, w3 = w4, w4 = w5;
    }
  }
}

}  // namespace luma16

template <int Dx, int Dy>
void ownInterpLuma_16u(const InterpKernelArgs* args) {
  const u16* src = static_cast<const u16*>(args->pSrc);
  u16* dst = static_cast<u16*>(args->pDst);
  const u16 largest = topSample(args->bitDepth);
  const Vec top = _mm_set1_epi16(i16(largest));
  const auto run = [&]<bool Narrow>() {
    int x = 0;
    for (; x + 8 <= args->width; x += 8)
      luma16::strip<8, Dx, Dy, Narrow>(src + x, args->srcStep, dst + x, args->dstStep, args->height, top);
    if (x + 4 <= args->width)
      luma16::strip<4, Dx, Dy, Narrow>(src + x, args->srcStep, dst + x, args->dstStep, args->height, top);
  };
  if (largest <= 1023) run.template operator()<true>();
  else run.template operator()<false>();
}

template <int... Slot>
constexpr auto lumaTable16u(std::integer_sequence<int, Slot...>) {
  return std::array<InterpKernel*, 16>{ownInterpLuma_16u<Slot & 3, Slot / 4>...};
}
constexpr auto LumaInterpTable16u = lumaTable16u(std::make_integer_sequence<int, 16>());

// Entries.

// 0, 1, 2 for widths 4, 8, 16, else -1.
constexpr int lumaWidthClass(i32 width) { return width == 4 ? 0 : width == 8 ? 1 : width == 16 ? 2 : -1; }

template <class Sample>
InterpKernelArgs kernelArgs(const Sample* src, i64 srcStep, Sample* dst, i64 dstStep, AreaSize size) {
  InterpKernelArgs args;
  args.pSrc = src, args.srcStep = srcStep, args.pDst = dst, args.dstStep = dstStep;
  args.width = size.width, args.height = size.height;
  return args;
}

// The edge-row forms: the area's rows, from `lead` rows above the block, go to a buffer of `pitch`
// samples a row, each a copy of the source row that the rule names (Top: max(r, outPixels), Bottom:
// min(r, height - 1 - outPixels)). Columns start `left` samples before pSrc.
template <bool Top, class Sample, class Copy>
void rebuildRows(const Sample* src, i64 srcStep, Sample* buffer, i64 pitch, int lead, int left, int rows, int columns,
                 i32 outPixels, i32 height, Copy copy) {
  const i64 edge = Top ? i64(outPixels) : i64(height) - 1 - outPixels;
  for (int r = 0; r < rows; ++r) {
    const i64 area = r - lead;
    const i64 from = Top ? std::max(area, edge) : std::min(area, edge);
    copy(src + from * srcStep - left, buffer + r * pitch, columns);
  }
}

PrimStatus interpolateLuma8u(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 dx, i32 dy, AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (u32(dx | dy) > 3) return StatusArgNotAllowed;
  const int c = lumaWidthClass(roi.width);
  if (c < 0 || roi.height < 1 || roi.height % 4 != 0) return StatusSizeNotAllowed;
  const InterpKernelArgs args = kernelArgs(pSrc, srcStep, pDst, dstStep, roi);
  LumaInterpTable8u[16 * c + 4 * dy + dx](&args);
  return StatusOk;
}

template <bool Top>
PrimStatus interpolateLumaEdge8u(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 dx, i32 dy, i32 outPixels,
                                 AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (u32(dx | dy) > 3) return StatusArgNotAllowed;
  const int c = lumaWidthClass(roi.width);
  if (c < 0 || roi.height < 1 || roi.height % 4 != 0 || roi.height > 16) return StatusSizeNotAllowed;
  alignas(32) u8 buffer[21 * 32];
  const int lead = dy ? 2 : 0, left = dx ? 2 : 0;
  rebuildRows<Top>(pSrc, srcStep, buffer, 32, lead, left, roi.height + (dy ? 5 : 0), roi.width + (dx ? 5 : 0),
                   outPixels, roi.height, [](const u8* from, u8* to, int bytes) { copyRun(from, to, bytes); });
  const InterpKernelArgs args = kernelArgs<u8>(buffer + lead * 32 + left, 32, pDst, dstStep, roi);
  LumaInterpTable8u[16 * c + 4 * dy + dx](&args);
  return StatusOk;
}

// 16-bit entries: step test, fractions, then the sizes.
PrimStatus checkLuma16u(const InterpLumaParams_16u* p) {
  if (p == nullptr || anyNull(p->pSrc, p->pDst)) return StatusNullPointer;
  if (p->roi.width > p->srcStep || p->roi.width > p->dstStep) return StatusStepTooSmall;
  if (u32(p->dx) > 3 || u32(p->dy) > 3) return StatusArgNotAllowed;
  const auto served = [](i32 n) { return n == 4 || n == 8 || n == 16; };
  if (!served(p->roi.width) || !served(p->roi.height) || p->roi.width + p->roi.height == 20)
    return StatusSizeNotAllowed;
  return StatusOk;
}

PrimStatus interpolateLuma16u(const InterpLumaParams_16u* p) {
  if (const PrimStatus status = checkLuma16u(p); status != StatusOk) return status;
  InterpKernelArgs args = kernelArgs(p->pSrc, p->srcStep, p->pDst, p->dstStep, p->roi);
  args.bitDepth = p->bitDepth;
  LumaInterpTable16u[4 * p->dy + p->dx](&args);
  return StatusOk;
}

template <bool Top>
PrimStatus interpolateLumaEdge16u(const InterpLumaParams_16u* p, i32 outPixels) {
  if (const PrimStatus status = checkLuma16u(p); status != StatusOk) return status;
  alignas(64) u16 buffer[21 * 32];
  const int lead = p->dy ? 2 : 0, left = p->dx ? 2 : 0;
  rebuildRows<Top>(p->pSrc, p->srcStep, buffer, 32, lead, left, p->roi.height + (p->dy ? 5 : 0),
                   p->roi.width + (p->dx ? 5 : 0), outPixels, p->roi.height, [](const u16* from, u16* to, int samples) {
                     copyRun(reinterpret_cast<const u8*>(from), reinterpret_cast<u8*>(to), 2 * samples);
                   });
  InterpKernelArgs args = kernelArgs<u16>(buffer + lead * 32 + left, 32, p->pDst, p->dstStep, p->roi);
  args.bitDepth = p->bitDepth;
  LumaInterpTable16u[4 * p->dy + p->dx](&args);
  return StatusOk;
}

// The reference area of an 8-bit luma block (at most 21 x 21 samples) with the plane's edges replicated
// (H.264 clause 8.4.2.2), into a buffer of `pitch` bytes a row: area row j is plane row clip(y0 + j),
// from `base`, the window's first column. A row inside the plane horizontally is two loads of K bytes
// that may overlap; one that leaves it is its window of the plane's columns, loaded as In bytes at each
// end and spread by pshufb as in fillBorder, then stored as Out bytes at each end. Nothing outside the
// area is written, nothing outside the plane read.
struct LumaArea {
  const u8* base;
  i64 srcStep;
  u8* buffer;
  i64 pitch, width, height, y0, lastRow, window, shift;
};

template <int K>
void copyArea(const LumaArea& a) {
  const u8* const base = a.base;
  u8* const buffer = a.buffer;
  const i64 srcStep = a.srcStep, pitch = a.pitch, width = a.width, height = a.height, y0 = a.y0, last = a.lastRow;
  for (i64 j = 0; j < height; ++j) {
    const u8* from = base + clampTo<i64>(y0 + j, 0, last) * srcStep;
    u8* to = buffer + j * pitch;
    const Vec head = load<K>(from), tail = load<K>(from + width - K);
    store<K>(to, head), store<K>(to + width - K, tail);
  }
}

template <int In, int Out>
void spreadArea(const LumaArea& a) {
  const u8* const base = a.base;
  u8* const buffer = a.buffer;
  const i64 srcStep = a.srcStep, pitch = a.pitch, width = a.width, height = a.height, y0 = a.y0, last = a.lastRow;
  const i64 window = a.window;
  const auto masks = [&](i64 offset, Vec& fromHead, Vec& fromTail) {
    const Vec v = clipColumns(load<16>(kRamp + offset), a.shift, 0, window - 1);
    fromHead = _mm_or_si128(v, _mm_cmpgt_epi8(v, _mm_set1_epi8(In - 1)));
    fromTail = _mm_sub_epi8(v, _mm_set1_epi8(i8(window - In)));
  };
  Vec headFromHead, headFromTail, tailFromHead, tailFromTail;
  masks(0, headFromHead, headFromTail);
  masks(width - Out, tailFromHead, tailFromTail);
  for (i64 j = 0; j < height; ++j) {
    const u8* from = base + clampTo<i64>(y0 + j, 0, last) * srcStep;
    u8* to = buffer + j * pitch;
    const Vec head = load<In>(from), tail = load<In>(from + window - In);
    store<Out>(to, _mm_or_si128(_mm_shuffle_epi8(head, headFromHead), _mm_shuffle_epi8(tail, headFromTail)));
    store<Out>(to + width - Out,
               _mm_or_si128(_mm_shuffle_epi8(head, tailFromHead), _mm_shuffle_epi8(tail, tailFromTail)));
  }
}

// 0..4 for chunks of 1, 2, 4, 8 and 16 bytes: the largest that n (1..32) holds.
constexpr int chunkSlot(i64 n) { return n >= 16 ? 4 : n >= 8 ? 3 : n >= 4 ? 2 : n >= 2 ? 1 : 0; }
using AreaFill = void(const LumaArea&);
inline constexpr AreaFill* kCopyArea[5] = {copyArea<1>, copyArea<2>, copyArea<4>, copyArea<8>, copyArea<16>};
template <int... Slot>
constexpr std::array<AreaFill*, 25> spreadTable(std::integer_sequence<int, Slot...>) {
  return {spreadArea<1 << Slot / 5, 1 << Slot % 5>...};
}
inline constexpr auto kSpreadArea = spreadTable(std::make_integer_sequence<int, 25>());

void fillLumaArea8u(const InterpKernelArgs* args) {
  const i64 width = args->areaWidth, x0 = args->areaX, frameWidth = args->frameWidth;
  const i64 first = clampTo<i64>(x0, 0, frameWidth - 1), last = clampTo<i64>(x0 + width - 1, 0, frameWidth - 1);
  const i64 window = last - first + 1;
  // x0 - first is at most 0 when the start lies within one area of the plane; held to +-40 it gives the
  // same clipped columns for any start, and the biased sums stay within bytes.
  const LumaArea area = {static_cast<const u8*>(args->pSrc) + first,
                         args->srcStep,
                         static_cast<u8*>(args->pDst),
                         args->dstStep,
                         width,
                         args->areaHeight,
                         args->areaY,
                         i64(args->frameHeight) - 1,
                         window,
                         clampTo<i64>(x0 - first, -40, 40)};
  if (window == width) kCopyArea[chunkSlot(width)](area);
  else kSpreadArea[5 * chunkSlot(window) + chunkSlot(width)](area);
}

// The out-of-frame driver: the area, with the plane's edges replicated, goes to a buffer of a pitch of
// 16 or 32 samples; the kernel then runs there from the block's whole-sample position in the area.
template <class Sample, class Fill, class Table>
void lumaOutOfFrame(i32 flags, InterpKernelArgs* args, Fill fill, const Table& table) {
  alignas(64) Sample buffer[21 * 32];
  const i64 pitch = (i64(args->areaWidth) + 15) & ~i64(15);
  void* const dst = args->pDst;
  const i64 dstStep = args->dstStep;
  args->pDst = buffer, args->dstStep = pitch;
  fill(flags, args);
  args->pSrc = buffer + (args->kernelIndex & 12 ? 2 * pitch : 0) + (args->kernelIndex & 3 ? 2 : 0);
  args->srcStep = pitch, args->pDst = dst, args->dstStep = dstStep;
  table[args->kernelIndex](args);
}

// The block forms. A zero vector copies from blockPos; otherwise the area is tested against the plane
// in 64 bits and a block whose area leaves the plane goes through the driver.
template <class Params, class Sample>
PrimStatus lumaBlock(const Params* p, int kernelGroup, i32 bitDepth) {
  constexpr bool kWide = sizeof(Sample) == 2;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  const Sample* plane = p->pSrcPlane[0];
  InterpKernelArgs args = kernelArgs<Sample>(nullptr, p->srcStep, p->pDstPlane[0], p->dstStep, p->blockSize);
  args.bitDepth = bitDepth;
  // The constant table by reference: a lambda that returned it by value would copy it on every call.
  const auto& table = *[] {
    if constexpr (kWide) return &LumaInterpTable16u;
    else return &LumaInterpTable8u;
  }();
  if (p->mv.x == 0 && p->mv.y == 0) {
    args.pSrc = plane + i64(p->blockPos.y) * p->srcStep + p->blockPos.x;
    table[kernelGroup](&args);
    return StatusOk;
  }
  if (p->frameSize.width < 1 || p->frameSize.height < 1) return StatusSizeNotAllowed;
  const i32 dx = p->mv.x & 3, dy = p->mv.y & 3;
  const i64 x = i64(p->blockPos.x) + (p->mv.x >> 2), y = i64(p->blockPos.y) + (p->mv.y >> 2);
  const ReferenceArea area{x - (dx ? 2 : 0), y - (dy ? 2 : 0), width + (dx ? 5 : 0), height + (dy ? 5 : 0)};
  args.kernelIndex = kernelGroup + 4 * dy + dx;
  if (const i32 flags = area.flags(p->frameSize.width, p->frameSize.height); flags == 0) [[likely]] {
    args.pSrc = plane + y * p->srcStep + x;
    table[args.kernelIndex](&args);
  } else {
    area.storeIn(args, p->frameSize.width, p->frameSize.height);
    args.pSrc = plane;
    if constexpr (kWide)
      lumaOutOfFrame<u16>(
          flags, &args, [](i32, InterpKernelArgs* a) { fillBorder<u16, 2>(a); }, table);
    else
      lumaOutOfFrame<u8>(
          flags, &args, [](i32, InterpKernelArgs* a) { fillLumaArea8u(a); }, table);
  }
  return StatusOk;
}

PrimStatus lumaBlock8u(const InterpBlockParams_8u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pDstPlane[0])) return StatusNullPointer;
  const int c = lumaWidthClass(p->blockSize.width);
  const i32 height = p->blockSize.height;
  if (c < 0 || height < 4 || height > 16 || height % 4 != 0) return StatusSizeNotAllowed;
  return lumaBlock<InterpBlockParams_8u, u8>(p, 16 * c, 0);
}

PrimStatus lumaBlock16u(const InterpBlockParams_16u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pDstPlane[0])) return StatusNullPointer;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  if (width < 0 || width > 16 || width % 4 != 0 || height > 16 || height % 4 != 0) return StatusSizeNotAllowed;
  if (width == 0 || height <= 0) return StatusOk;
  return lumaBlock<InterpBlockParams_16u, u16>(p, 0, p->bitDepth);
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateLuma_H264_8u_C1R, interpolateLuma8u)
OXAVC_EXPORT(oxaiInterpolateLumaTop_H264_8u_C1R, interpolateLumaEdge8u<true>)
OXAVC_EXPORT(oxaiInterpolateLumaBottom_H264_8u_C1R, interpolateLumaEdge8u<false>)
OXAVC_EXPORT(oxaiInterpolateLuma_H264_16u_C1R, interpolateLuma16u)
OXAVC_EXPORT(oxaiInterpolateLumaTop_H264_16u_C1R, interpolateLumaEdge16u<true>)
OXAVC_EXPORT(oxaiInterpolateLumaBottom_H264_16u_C1R, interpolateLumaEdge16u<false>)
OXAVC_EXPORT(oxaiInterpolateLumaBlock_H264_8u_P1R, lumaBlock8u)
OXAVC_EXPORT(oxaiInterpolateLumaBlock_H264_16u_P1R, lumaBlock16u)

}  // namespace oxavc
