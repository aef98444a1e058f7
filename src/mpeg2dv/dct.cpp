// The 8x8 DCT pair of MPEG-1/2 and JPEG normalisation on two interleaved channels: the forward
// transform of an 8x8 block of byte pairs into two coefficient blocks, and the inverse transform (or
// a DC fill) of two coefficient blocks into one block of byte pairs.
//
// Both transforms are separable and fixed-point. The column pass works on eight columns at once, one
// row per register, in 16-bit arithmetic built on tan(pi/16), tan(pi/8), tan(3 pi/16) and cos(pi/4);
// the row pass multiplies each row by one of four scaled-cosine matrices with pmaddwd into 32-bit sums.
// mul(a, K) is the high half of a * K: pmulhw, or for K above 32767, pmulhw by K - 65536 plus a.
#include <array>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// 65536 tan(pi/16), tan(pi/8), tan(3 pi/16), cos(pi/4) and 32768 cos(pi/4), rounded.
constexpr i32 kTan1 = 13036, kTan2 = 27146, kTan3 = 43790, kCos4 = 46341, kHalfCos4 = 23170;

template <i32 K>
inline Vec mul(Vec a) {
  if constexpr (K > 32767) return _mm_add_epi16(_mm_mulhi_epi16(a, _mm_set1_epi16(i16(K - 65536))), a);
  else return _mm_mulhi_epi16(a, _mm_set1_epi16(i16(K)));
}

inline Vec adds(Vec a, Vec b) { return _mm_adds_epi16(a, b); }
inline Vec subs(Vec a, Vec b) { return _mm_subs_epi16(a, b); }
inline Vec orOne(Vec a) { return _mm_or_si128(a, _mm_set1_epi16(1)); }

// The row matrices W_k[j][n] = round(M_k b_j(n)), M_0 = 16384 and M_k = 16384 sqrt(2) cos(k pi / 16),
// b_0 = 1 and b_j(n) = sqrt(2) cos((2n + 1) j pi / 16): the sign of the cosine times the magnitude for
// the m with |cos((2n + 1) j pi / 16)| = cos(m pi / 16), column 0 serving j = 0 and m = 4.
constexpr i16 kMagnitudes[4][8] = {{16384, 22725, 21407, 19266, 0, 12873, 8867, 4520},
                                   {22725, 31521, 29692, 26722, 0, 17855, 12299, 6270},
                                   {21407, 29692, 27969, 25172, 0, 16819, 11585, 5906},
                                   {19266, 26722, 25172, 22654, 0, 15137, 10426, 5315}};

constexpr i16 rowWeight(int k, int j, int n) {
  if (j == 0) return kMagnitudes[k][0];
  int t = (2 * n + 1) * j % 32;
  if (t > 16) t = 32 - t;
  const int m = t > 8 ? 16 - t : t;
  const i16 magnitude = kMagnitudes[k][m == 4 ? 0 : m];
  return t > 8 ? i16(-magnitude) : magnitude;
}

// The row type of row u: rows 0 and 4 take W_0, 1 and 7 W_1, 2 and 6 W_2, 3 and 5 W_3.
constexpr int kRowType[8] = {0, 1, 2, 3, 0, 3, 2, 1};

// pmaddwd factors of the row passes, eight words each.
using Factors = std::array<i16, 8>;
struct RowFactors {
  // Forward: frequencies (j, j + 2) over positions 0..3, for j = 0, 4 (even) and 1, 5 (odd).
  Factors forward[4];
  // Inverse: positions (n, n + 1) over frequencies 0, 2, 4, 6 (even) or 1, 3, 5, 7 (odd), n = 0, 2.
  Factors inverse[4];
};

constexpr std::array<RowFactors, 4> kRowFactors = [] {
  std::array<RowFactors, 4> all{};
  for (int k = 0; k < 4; ++k) {
    RowFactors& f = all[std::size_t(k)];
    const int firsts[4] = {0, 4, 1, 5};
    for (int g = 0; g < 4; ++g)
      for (std::size_t i = 0; i < 4; ++i) {
        f.forward[g][i] = rowWeight(k, firsts[g], int(i));
        f.forward[g][4 + i] = rowWeight(k, firsts[g] + 2, int(i));
      }
    for (int g = 0; g < 4; ++g) {
      const int odd = g / 2, n = g % 2 * 2;
      for (std::size_t i = 0; i < 4; ++i) {
        f.inverse[g][i] = rowWeight(k, 2 * int(i) + odd, n);
        f.inverse[g][4 + i] = rowWeight(k, 2 * int(i) + odd, n + 1);
      }
    }
  }
  return all;
}();

inline Vec factorsOf(const Factors& f) { return _mm_loadu_si128(reinterpret_cast<const Vec*>(f.data())); }

// The inverse row pass's rounding term of each coefficient row.
constexpr i32 kInverseRounding[8] = {65536, 2901, 2260, 1704, 1024, 455, 512, 373};

inline Vec shuffleWords(Vec v, const u8 (&order)[16]) {
  return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const Vec*>(order)));
}
alignas(16) constexpr u8 kReverseWords[16] = {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1};
alignas(16) constexpr u8 kEvenOddOrder[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
alignas(16) constexpr u8 kEvenWords[16] = {0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13};
alignas(16) constexpr u8 kOddWords[16] = {2, 3, 6, 7, 10, 11, 14, 15, 2, 3, 6, 7, 10, 11, 14, 15};
alignas(16) constexpr u8 kFirstHalfThenReversed[16] = {0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 12, 13, 10, 11, 8, 9};

// Forward transform of eight rows of samples (0..255 in 16-bit lanes) into 64 coefficients.
void forwardKernel(const Vec (&x)[8], i16* coefficients) {
  const Vec t0 = adds(x[0], x[7]), t7 = subs(x[0], x[7]), t1 = adds(x[1], x[6]), t6 = subs(x[1], x[6]);
  const Vec t2 = adds(x[2], x[5]), t5 = subs(x[2], x[5]), t3 = adds(x[3], x[4]), t4 = subs(x[3], x[4]);
  const Vec tp03 = _mm_slli_epi16(adds(t0, t3), 3), tm03 = _mm_slli_epi16(subs(t0, t3), 3);
  const Vec tp12 = adds(_mm_slli_epi16(t1, 3), _mm_slli_epi16(t2, 3));
  const Vec tm12 = subs(_mm_slli_epi16(t1, 3), _mm_slli_epi16(t2, 3));
  Vec y[8];
  y[0] = adds(tp03, tp12), y[4] = subs(tp03, tp12);
  y[2] = orOne(adds(tm03, mul<kTan2>(tm12))), y[6] = orOne(subs(mul<kTan2>(tm03), tm12));
  const Vec tp65 = orOne(mul<kHalfCos4>(adds(_mm_slli_epi16(t6, 4), _mm_slli_epi16(t5, 4))));
  const Vec tm65 = mul<kHalfCos4>(subs(_mm_slli_epi16(t6, 4), _mm_slli_epi16(t5, 4)));
  const Vec tp465 = adds(_mm_slli_epi16(t4, 3), tm65), tm465 = subs(_mm_slli_epi16(t4, 3), tm65);
  const Vec tp765 = adds(_mm_slli_epi16(t7, 3), tp65), tm765 = subs(_mm_slli_epi16(t7, 3), tp65);
  y[1] = orOne(adds(tp765, mul<kTan1>(tp465))), y[7] = subs(mul<kTan1>(tp765), tp465);
  y[3] = subs(tm765, mul<kTan3>(tm465)), y[5] = adds(mul<kTan3>(tm765), tm465);

  const Vec round = _mm_set1_epi32(1 << 19);
  for (int u = 0; u < 8; ++u) {
    const RowFactors& w = kRowFactors[std::size_t(kRowType[u])];
    const Vec reversed = shuffleWords(y[u], kReverseWords);
    const Vec s = adds(y[u], reversed), d = subs(y[u], reversed);
    const Vec ss = _mm_unpacklo_epi64(s, s), dd = _mm_unpacklo_epi64(d, d);
    const Vec even =
        _mm_hadd_epi32(_mm_madd_epi16(ss, factorsOf(w.forward[0])), _mm_madd_epi16(ss, factorsOf(w.forward[1])));
    const Vec odd =
        _mm_hadd_epi32(_mm_madd_epi16(dd, factorsOf(w.forward[2])), _mm_madd_epi16(dd, factorsOf(w.forward[3])));
    const Vec f =
        _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(even, round), 20), _mm_srai_epi32(_mm_add_epi32(odd, round), 20));
    store<16>(coefficients + 8 * u, shuffleWords(f, kEvenOddOrder));
  }
}

// Inverse transform of 64 coefficients into eight rows of samples packed to bytes: rows 2k and 2k + 1
// in the halves of register k.
[[gnu::always_inline]] inline void inverseKernel(const i16* coefficients, Vec (&samples)[4]) {
  Vec r[8];
  for (int u = 0; u < 8; ++u) {
    const RowFactors& w = kRowFactors[std::size_t(kRowType[u])];
    const Vec x = load<16>(coefficients + 8 * u);
    const Vec xe = shuffleWords(x, kEvenWords), xo = shuffleWords(x, kOddWords);
    const Vec even = _mm_add_epi32(
        _mm_hadd_epi32(_mm_madd_epi16(xe, factorsOf(w.inverse[0])), _mm_madd_epi16(xe, factorsOf(w.inverse[1]))),
        _mm_set1_epi32(kInverseRounding[u]));
    const Vec odd =
        _mm_hadd_epi32(_mm_madd_epi16(xo, factorsOf(w.inverse[2])), _mm_madd_epi16(xo, factorsOf(w.inverse[3])));
    const Vec halves =
        _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(even, odd), 11), _mm_srai_epi32(_mm_sub_epi32(even, odd), 11));
    r[u] = shuffleWords(halves, kFirstHalfThenReversed);
  }
  const Vec a = adds(r[3], mul<kTan3>(r[5])), b = subs(r[5], mul<kTan3>(r[3]));
  const Vec c = subs(mul<kTan1>(r[1]), r[7]), d = adds(r[1], mul<kTan1>(r[7]));
  const Vec o0 = adds(d, a), o3 = adds(c, b), f = subs(d, a), g = subs(c, b);
  const Vec o1 = mul<kCos4>(adds(f, g)), o2 = mul<kCos4>(subs(f, g));
  const Vec h = adds(r[2], mul<kTan2>(r[6])), l = subs(mul<kTan2>(r[2]), r[6]);
  const Vec p = adds(r[0], r[4]), q = subs(r[0], r[4]);
  const Vec e0 = adds(p, h), e3 = subs(p, h), e1 = adds(q, l), e2 = subs(q, l);
  const Vec z[8] = {adds(e0, o0), adds(e1, o1), adds(e2, o2), adds(e3, o3),
                    subs(e3, o3), subs(e2, o2), subs(e1, o1), subs(e0, o0)};
  for (int k = 0; k < 4; ++k)
    samples[k] = _mm_packus_epi16(_mm_srai_epi16(z[2 * k], 6), _mm_srai_epi16(z[2 * k + 1], 6));
}

// Even bytes of a row to its low half, odd bytes to its high half.
alignas(16) constexpr u8 kSplitBytes[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};

PrimStatus forwardPair(const u8* source, i32 step, i16* first, i16* second) {
  if (anyNull(source, first, second)) return StatusNullPointer;
  const Rows in{source, step};
  const Vec split = _mm_load_si128(reinterpret_cast<const Vec*>(kSplitBytes));
  Vec a[8], b[8];
  for (int r = 0; r < 8; ++r) {
    const Vec row = _mm_shuffle_epi8(load<16>(in[r]), split);
    a[r] = _mm_unpacklo_epi8(row, _mm_setzero_si128());
    b[r] = _mm_unpackhi_epi8(row, _mm_setzero_si128());
  }
  forwardKernel(a, first);
  forwardKernel(b, second);
  return StatusOk;
}

// A channel filled from its DC alone: clamp(F >> 3, 0, 255).
inline void fillChannel(const i16* coefficients, Vec (&samples)[4]) {
  const Vec v = _mm_set1_epi16(i16(coefficients[0] >> 3));
  for (Vec& row : samples) row = _mm_packus_epi16(v, v);
}

// Bit 1 of the flags fills the first channel from its DC, bit 0 the second.
PrimStatus inverseOrSetPair(const i16* first, const i16* second, u8* destination, i32 step, i32 flags) {
  if (anyNull(first, second, destination)) return StatusNullPointer;
  const Rows out{destination, step};
  Vec a[4];
  if (flags & 2) fillChannel(first, a);
  else inverseKernel(first, a);
  // Each path of the second channel stores its own registers.
  const auto storeBoth = [&](const Vec(&b)[4]) {
    for (int k = 0; k < 4; ++k) {
      store<16>(out[2 * k], _mm_unpacklo_epi8(a[k], b[k]));
      store<16>(out[2 * k + 1], _mm_unpackhi_epi8(a[k], b[k]));
    }
  };
  Vec b[4];
  if (flags & 1) {
    fillChannel(second, b);
    storeBoth(b);
  } else {
    inverseKernel(second, b);
    storeBoth(b);
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDCT8x8Fwd_8u16s_C2P2, forwardPair)
OXAVC_EXPORT(oxaiDCT8x8InvOrSet_16s8u_P2C2, inverseOrSetPair)

}  // namespace oxavc
