// The fixed filter kernels: one-row passes for 3x3 and 5x5 masks with fixed weights (box, binomial,
// Gauss, Prewitt, Sobel, Scharr, Laplace, high-pass, sharpen), for 8-bit, 16-bit and single-precision
// samples, one to four interleaved channels.
//
// A filter over a plane is two passes per destination row, which a front end strings together: a
// column kernel combines the rows of the window into one row of column values (the sum row), and a
// row kernel combines those values, one pixel apart, into the destination row; the high-pass and
// sharpen row kernels also read the centre row of the source. The 5x5 Laplace and Gauss masks, which
// do not separate, first give each source row its dot products with the three distinct mask rows,
// and a sum kernel then adds one from each row of the window. Every kernel reads and writes exactly
// the elements of its count (n of 0 or less writes nothing), tests nothing and allocates nothing; the
// front end supplies the border and the rows.
//
// The kernels are templates over the sample types, the layout, the weights and the finish of the
// result; each family of members is one of them. The library's own operations use none of them.
#pragma once

#include <array>
#include <bit>
#include <utility>

#include "deinterlace/kernels/lanes.h"

namespace oxavc {
namespace fixed {

using lanes::forElements;

// Channel layouts: the channels of a pixel, and whether the fourth (alpha) keeps its destination value.
template <int Channels, bool KeepAlpha = false>
struct Layout {
  static constexpr int kChannels = Channels;
  static constexpr bool kKeepAlpha = KeepAlpha;
};
using C1 = Layout<1>;
using C3 = Layout<3>;
using C4 = Layout<4>;
using AC4 = Layout<4, true>;

// Weights, the first for the topmost row or the leftmost element.
template <int... W>
struct Taps {
  static constexpr std::array<int, sizeof...(W)> kWeights{W...};
  static constexpr std::size_t kFirst = [] {
    std::size_t k = 0;
    while (kWeights[k] == 0) ++k;
    return k;
  }();
};

// The weighted sum of the terms term(k), in order; a term of weight 0 is never formed (its row is
// never read), and negative weights are subtracted, so that a sum whose first weight is negative starts
// from 0 - x (+0 for a zero sum in the default rounding mode).
template <class T, std::size_t... K, class Term>
auto weightedSum(Term&& term, std::index_sequence<K...>) {
  using V = decltype(term(std::integral_constant<std::size_t, 0>{}));
  V sum{};
  (
      [&] {
        constexpr int w = T::kWeights[K];
        if constexpr (w != 0) {
          constexpr int magnitude = w < 0 ? -w : w;
          V x = term(std::integral_constant<std::size_t, K>{});
          if constexpr (magnitude != 1) x = x * magnitude;
          if constexpr (K == T::kFirst) sum = w > 0 ? x : V{} - x;
          else sum = w > 0 ? sum + x : sum - x;
        }
      }(),
      ...);
  return sum;
}
template <class T, class Term>
auto weightedSum(Term&& term) {
  return weightedSum<T>(term, std::make_index_sequence<T::kWeights.size()>());
}

// Stores the lanes of elements i.. at d, the alpha elements of a layout that keeps them unchanged.
template <class Lay, class L, class Dst, class V>
void storeResult(Dst* d, i32 i, V v) {
  if constexpr (Lay::kKeepAlpha) v = L::select(L::alphaMask(i), L::load(d + i), v);
  L::store(d + i, v);
}

// ---- Finishes: the conversion of an exact (or single-precision) sum to the destination type.

// Clamped to the destination's range.
template <class Dst>
struct Clamp {
  template <class L, class V>
  static V of(V v) {
    return lanes::clampLanes<L>(v, lanes::kLowest<Dst>, lanes::kHighest<Dst>);
  }
};
// Kept as it is: the low 16 bits of a 16-bit destination (wrap-around), or a floating-point value.
struct Keep {
  template <class L, class V>
  static V of(V v) {
    return v;
  }
};
// An offset carried by the column sums removed, divided by 2^K rounded to nearest (a half to the
// even value) and clamped.
template <class Dst, int K, i32 Offset = 0>
struct HalfEvenShift {
  template <class L, class V>
  static V of(V v) {
    return Clamp<Dst>::template of<L>(lanes::roundHalfEvenShift<K>(v - Offset));
  }
};
// Divided by D rounded to nearest, floor((S + D / 2) / D), then clamped: sums of 0..65535 D, or with
// a signed destination of -32768 D..32767 D (moved by a multiple of D onto the unsigned range).
template <class Dst, int D>
struct Quotient {
  static constexpr i32 kBias = std::is_signed_v<Dst> ? 32768 : 0;
  template <class L, class V>
  static V of(V v) {
    return Clamp<Dst>::template of<L>(lanes::roundedQuotient<D, L>(v + kBias * D) - kBias);
  }
};
// Times a single-precision scale (bits), then for an integer destination rounded by the current mode
// and clamped; Offset is removed first.
template <class Dst, u32 ScaleBits, i32 Offset = 0>
struct Scale {
  static constexpr float kScale = std::bit_cast<float>(ScaleBits);
  template <class L, class V>
  static auto of(V v) {
    if constexpr (lanes::kFloat<Dst>) {
      return v * kScale;
    } else {
      return Clamp<Dst>::template of<L>(L::roundToInt(L::toFloat(v - Offset) * kScale));
    }
  }
};
inline constexpr u32 kNinth = 0x3DE38E39, kTwentyFifth = 0x3D23D70A, kSixteenth = 0x3D800000, kEighth = 0x3E000000,
                     kReciprocal571 = 0x3AE58B8B;

// ---- Three-row passes.

// The offset of a 16-bit sample in a 32-bit three-row column sum: each weighted sample is taken as
// its bits with the sign flipped (sample + 32768), so the sums of the box and binomial weights are
// never negative; differences cancel it.
template <class Src, class Sum>
inline constexpr i32 kColumnOffset = std::is_same_v<Src, i16>&& std::is_same_v<Sum, i32> ? 32768 : 0;

// sum[i] = weighted sum of rows 0, 1, 2 at element i (row k at src + k * step bytes). Single-precision
// sum rows are completed with +0.0 up to a multiple of four values.
template <class Src, class Sum, class T>
void ownColumn3x3(const Src* src, Sum* sum, i32 n, i32 step) {
  const Rows<const Src> rows{src, step};
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    L::store(sum + i, weightedSum<T>([&](auto k) {
               const auto x = L::load(rows[std::ptrdiff_t(k)] + i);
               if constexpr (kColumnOffset<Src, Sum> != 0) return x + kColumnOffset<Src, Sum>;
               else return x;
             }));
  });
  if constexpr (lanes::kFloat<Sum>)
    for (i32 i = n; i > 0 && i % 4 != 0; ++i) sum[i] = 0.0f;
}

// dst[i] = finish(weighted sum of sum[i + k ch], k = 0, 1, ...): the row pass of the three-sum and
// five-sum row kernels, and with one channel the 5-tap source row pass of a separable 5x5 filter.
template <class Sum, class Dst, class Lay, class T, class Finish>
void ownRowTaps(const Sum* sum, Dst* dst, i32 n) {
  constexpr int ch = Lay::kChannels;
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    const auto s = weightedSum<T>([&](auto k) { return L::load(sum + i + ch * i32(k)); });
    storeResult<Lay, L>(dst, i, Finish::template of<L>(s));
  });
}

// dst[i] = finish(W c[i] + Offset - (sum[i] + sum[i + ch] + sum[i + 2 ch])), with c the centre row:
// the window sum of box column sums subtracted from W times the centre (high-pass W = 9, sharpen 17).
template <class Src, class Sum, class Dst, class Lay, int W, class Finish>
void ownRowCentre3x3(const Src* centre, const Sum* sum, Dst* dst, i32 n) {
  constexpr int ch = Lay::kChannels;
  constexpr i32 offset = 9 * kColumnOffset<Src, Sum>;  // the offsets of the window's nine samples
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    const auto window = weightedSum<Taps<1, 1, 1>>([&](auto k) { return L::load(sum + i + ch * i32(k)); });
    storeResult<Lay, L>(dst, i, Finish::template of<L>(L::load(centre + i) * W - window + offset));
  });
}

// ---- Five-row and five-tap passes.

// sum[i] = rows 0..4 at element i; the running column sums of the 5x5 box (no offset).
template <class Src, class Sum>
void ownColumnInit5x5(const Src* src, Sum* sum, i32 n, i32 step) {
  const Rows<const Src> rows{src, step};
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    L::store(sum + i, weightedSum<Taps<1, 1, 1, 1, 1>>([&](auto k) { return L::load(rows[std::ptrdiff_t(k)] + i); }));
  });
}

// sum[i] = (sum[i] - row 0) + row 5: the window moves down one row.
template <class Src, class Sum>
void ownColumnUpdate5x5(const Src* src, Sum* sum, i32 n, i32 step) {
  const Rows<const Src> rows{src, step};
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    L::store(sum + i, (L::load(sum + i) - L::load(rows[0] + i)) + L::load(rows[5] + i));
  });
}

// dst[i] = weighted sum of r0[i] .. r4[i], wrapping to 16 bits or in single precision: the vertical
// pass of a separable 5x5 filter; rows of weight 0 are not read.
template <class T, class Buf, class Finish = Keep>
void ownColumnRows5x5(const Buf* r0, const Buf* r1, const Buf* r2, const Buf* r3, const Buf* r4, Buf* dst, i32 n) {
  const std::array<const Buf*, 5> rows{r0, r1, r2, r3, r4};
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    L::store(dst + i, Finish::template of<L>(weightedSum<T>([&](auto k) { return L::load(rows[k] + i); })));
  });
}

// The three distinct rows of the symmetric 5x5 masks, as weights of p = s[i] + s[i + 4 ch],
// q = s[i + ch] + s[i + 3 ch] and c = s[i + 2 ch].
struct Laplace5x5 {
  using Outer = Taps<-1, -3, -4>;
  using Next = Taps<-3, 0, 6>;
  using Centre = Taps<-4, 6, 20>;
};
struct Gauss5x5 {
  using Outer = Taps<2, 7, 12>;
  using Next = Taps<7, 31, 52>;
  using Centre = Taps<12, 52, 127>;
};

// o0, o1, o2 [i] = the dot products of the source row around element i + 2 ch with the mask's outer,
// next and centre rows.
template <class Src, class Out, class Lay, class Mask>
void ownThreeOutputRow5x5(const Src* src, Out* o0, Out* o1, Out* o2, i32 n) {
  constexpr int ch = Lay::kChannels;
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    const std::array<decltype(L::load(src)), 3> pqc{L::load(src + i) + L::load(src + i + 4 * ch),
                                                    L::load(src + i + ch) + L::load(src + i + 3 * ch),
                                                    L::load(src + i + 2 * ch)};
    const auto term = [&](auto k) { return pqc[k]; };
    L::store(o0 + i, weightedSum<typename Mask::Outer>(term));
    L::store(o1 + i, weightedSum<typename Mask::Next>(term));
    L::store(o2 + i, weightedSum<typename Mask::Centre>(term));
  });
}

// dst[i] = finish(r0[i] + r1[i] + r2[i] + r3[i] + r4[i]): the window sum of a symmetric 5x5 mask
// from the three-output rows (r0 and r4 outer rows, r1 and r3 next rows, r2 the centre row).
template <class In, class Dst, class Lay, class Finish>
void ownSumRows5x5(const In* r0, const In* r1, const In* r2, const In* r3, const In* r4, Dst* dst, i32 n) {
  const std::array<const In*, 5> rows{r0, r1, r2, r3, r4};
  forElements(n, [&](auto lanes, i32 i) {
    using L = decltype(lanes);
    const auto s = weightedSum<Taps<1, 1, 1, 1, 1>>([&](auto k) { return L::load(rows[k] + i); });
    storeResult<Lay, L>(dst, i, Finish::template of<L>(s));
  });
}

// dst[i] = clamp(25 c[i] - (S[i] + S[i + ch] + ... + S[i + 4 ch])), S the running 5x5 column sums:
// 24 times the centre less the other 24 samples. Single-precision four-channel rows keep the window
// sum of whole pixels running along the row: the pixel entering is added, the result formed, then
// the pixel leaving subtracted.
template <class Src, class Sum, class Dst, class Lay>
void ownHighPassRow5x5(const Src* centre, const Sum* sum, Dst* dst, i32 n) {
  constexpr int ch = Lay::kChannels;
  if constexpr (lanes::kFloat<Src> && ch == 4) {
    using L = lanes::Lanes<4>;
    if (n < 4) return;
    auto window = ((L::load(sum) + L::load(sum + 4)) + L::load(sum + 8)) + L::load(sum + 12);
    for (i32 i = 0; i + 4 <= n; i += 4) {
      window = window + L::load(sum + i + 16);
      storeResult<Lay, L>(dst, i, L::load(centre + i) * 25.0f - window);
      window = window - L::load(sum + i);
    }
  } else {
    forElements(n, [&](auto lanes, i32 i) {
      using L = decltype(lanes);
      const auto window = weightedSum<Taps<1, 1, 1, 1, 1>>([&](auto k) { return L::load(sum + i + ch * i32(k)); });
      const auto v = L::load(centre + i) * 25 - window;
      if constexpr (lanes::kFloat<Dst>) storeResult<Lay, L>(dst, i, v);
      else storeResult<Lay, L>(dst, i, Clamp<Dst>::template of<L>(v));
    });
  }
}

// ---- Single-pass 16-bit unsigned smoothing.

// The masks of the single-pass kernels with the finish of their sums.
struct Gauss3x3Mask {
  static constexpr int kRadius = 1;
  static constexpr int weight(int dy, int dx) { return (2 - (dy < 0 ? -dy : dy)) * (2 - (dx < 0 ? -dx : dx)); }
  using Finish = HalfEvenShift<u16, 4>;
};
struct Gauss5x5Mask {
  static constexpr int kRadius = 2;
  static constexpr int weight(int dy, int dx) {
    constexpr int rows[3][3] = {{127, 52, 12}, {52, 31, 7}, {12, 7, 2}};
    return rows[dy < 0 ? -dy : dy][dx < 0 ? -dx : dx];
  }
  using Finish = Quotient<u16, 571>;
};
template <int Radius>
struct BoxMask {
  static constexpr int kRadius = Radius;
  static constexpr int weight(int, int) { return 1; }
  using Finish = Quotient<u16, (2 * Radius + 1) * (2 * Radius + 1)>;
};

// Every pixel of a width x height rectangle of 16-bit unsigned samples from the mask's window around
// it (the caller supplies the border), steps in bytes.
template <class Mask, class Lay>
void ownSmooth16u(const u16* src, i32 srcStep, u16* dst, i32 dstStep, i32 width, i32 height) {
  constexpr int r = Mask::kRadius, ch = Lay::kChannels;
  const Rows<const u16> in{src, srcStep};
  const Rows<u16> out{dst, dstStep};
  for (i32 y = 0; y < height; ++y) {
    forElements(ch * width, [&](auto lanes, i32 i) {
      using L = decltype(lanes);
      auto s = L::splat(0);
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) s = s + L::load(in[y + dy] + i + ch * dx) * Mask::weight(dy, dx);
      storeResult<Lay, L>(out[y], i, Mask::Finish::template of<L>(s));
    });
  }
}

}  // namespace fixed
}  // namespace oxavc
