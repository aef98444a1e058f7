// H.264 forward transforms and quantisers of an encoder: the 4x4 and 8x8 core transforms, the DC
// Hadamard transforms, the quantisation rule level = sign(c) ((|c| scale + f) >> s) with the count of
// non-zero levels and the last scan position, and the scale levels of scaling lists (H.264 8.5.9).
#include <algorithm>
#include <array>

#include "common/h264_quant.h"
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Arithmetic

// Lanes 4..7 of a register, lanes 0..3 cleared: by a mask, not a shuffle, as the butterflies below
// are bound by the shuffle ports.
inline Vec upperHalf(Vec v) { return _mm_and_si128(v, _mm_set_epi32(-1, -1, 0, 0)); }

// The lane arithmetic of the butterflies: wrapping or saturating sums, and the doubling of the 4x4
// core transform, which the 16-bit forms form in different ways. doubleUpper(v) doubles the upper
// half only, subDoubleUpper(x, y) is x - y below and x - 2y above, each in the policy's arithmetic.
struct Wrap16 {
  static Vec add(Vec a, Vec b) { return _mm_add_epi16(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
  static Vec shift(Vec a, int n) { return _mm_srai_epi16(a, n); }
  // pmullw by 1 below and 2 above: one instruction in place of a mask and a sum.
  static Vec doubleUpper(Vec v) { return _mm_mullo_epi16(v, _mm_setr_epi16(1, 1, 1, 1, 2, 2, 2, 2)); }
  static Vec subDoubleUpper(Vec x, Vec y) { return _mm_sub_epi16(x, doubleUpper(y)); }
};
// Saturating sums; the doublings wrap.
struct SatSums16 : Wrap16 {
  static Vec add(Vec a, Vec b) { return _mm_adds_epi16(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm_subs_epi16(a, b); }
  static Vec subDoubleUpper(Vec x, Vec y) { return _mm_subs_epi16(x, doubleUpper(y)); }
};
// Saturating everywhere: 2u as u + u and u - 2v as (u - v) - v, each step saturated.
struct Sat16 : SatSums16 {
  static Vec doubleUpper(Vec v) { return _mm_adds_epi16(v, upperHalf(v)); }
  static Vec subDoubleUpper(Vec x, Vec y) { return _mm_subs_epi16(_mm_subs_epi16(x, y), upperHalf(y)); }
};
// For sums known to stay within 16 bits: the Exact16 lanes of the inverse transforms
// (common/h264_transform.h), wrapping adds and saturating subtracts, in this file's lane interface.
struct Exact16 : Wrap16 {
  static Vec sub(Vec a, Vec b) { return SatSums16::sub(a, b); }
};
struct Wrap32 {
  static Vec add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
  static Vec twice(Vec u) { return _mm_slli_epi32(u, 1); }
  static Vec minusTwice(Vec u, Vec v) { return _mm_sub_epi32(u, _mm_slli_epi32(v, 1)); }
  static Vec shift(Vec a, int n) { return _mm_srai_epi32(a, n); }
};

// The 4x4 core butterfly on four lanes-parallel inputs: rows (1, 1, 1, 1), (2, 1, -1, -2),
// (1, -1, -1, 1), (1, -2, 2, -1).
template <class A>
inline void core4(Vec (&x)[4]) {
  const Vec s = A::add(x[0], x[3]), t = A::add(x[1], x[2]), u = A::sub(x[0], x[3]), v = A::sub(x[1], x[2]);
  x[0] = A::add(s, t);
  x[1] = A::add(A::twice(u), v);
  x[2] = A::sub(s, t);
  x[3] = A::minusTwice(u, v);
}

// The 4x4 Hadamard of the luma DC block (rows (1, 1, 1, 1), (1, 1, -1, -1), (1, -1, -1, 1), (1, -1, 1, -1)).
template <class A>
inline void hadamard4(Vec (&x)[4]) {
  const Vec e0 = A::add(x[0], x[1]), e1 = A::add(x[2], x[3]), d0 = A::sub(x[0], x[1]), d1 = A::sub(x[2], x[3]);
  x[0] = A::add(e0, e1);
  x[1] = A::sub(e0, e1);
  x[2] = A::sub(d0, d1);
  x[3] = A::add(d0, d1);
}

// The 8-point forward butterfly of the 8x8 transform (the counterpart of H.264 8.5.13); every sum in
// the policy's arithmetic, shifts arithmetic.
// core8Folded takes the first sums and differences, c[i] + c[7 - i] in a[i] and c[i] - c[7 - i] in
// a[4 + i], and leaves the outputs in c.
template <class A>
inline void core8Folded(const Vec (&a)[8], Vec (&c)[8]) {
  const Vec a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6], a7 = a[7];
  const Vec b0 = A::add(a0, a3), b1 = A::add(a1, a2), b2 = A::sub(a0, a3), b3 = A::sub(a1, a2);
  const Vec b4 = A::add(A::add(a5, a6), A::add(A::shift(a4, 1), a4));
  const Vec b5 = A::sub(A::sub(a4, a7), A::add(A::shift(a6, 1), a6));
  const Vec b6 = A::sub(A::add(a4, a7), A::add(A::shift(a5, 1), a5));
  const Vec b7 = A::add(A::sub(a5, a6), A::add(A::shift(a7, 1), a7));
  c[0] = A::add(b0, b1);
  c[1] = A::add(b4, A::shift(b7, 2));
  c[2] = A::add(b2, A::shift(b3, 1));
  c[3] = A::add(b5, A::shift(b6, 2));
  c[4] = A::sub(b0, b1);
  c[5] = A::sub(b6, A::shift(b5, 2));
  c[6] = A::sub(A::shift(b2, 1), b3);
  c[7] = A::sub(A::shift(b4, 2), b7);
}
template <class A>
inline void core8(Vec (&c)[8]) {
  Vec a[8];
  for (int i = 0; i < 4; ++i) a[i] = A::add(c[i], c[7 - i]), a[4 + i] = A::sub(c[i], c[7 - i]);
  core8Folded<A>(a, c);
}

// Four rows of four 16-bit lanes (the low halves) into four columns.
inline void transpose4x4_16(Vec (&r)[4]) {
  const Vec a = _mm_unpacklo_epi16(r[0], r[1]), b = _mm_unpacklo_epi16(r[2], r[3]);
  const Vec low = _mm_unpacklo_epi32(a, b), high = _mm_unpackhi_epi32(a, b);
  r[0] = low, r[1] = _mm_unpackhi_epi64(low, low), r[2] = high, r[3] = _mm_unpackhi_epi64(high, high);
}

inline Vec widen16(Vec v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
inline Vec widenUpper16(Vec v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

// The low 16 bits of two vectors of 32-bit lanes, in order.
inline Vec narrowWrap(Vec a, Vec b) {
  const Vec pick = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  return _mm_unpacklo_epi64(_mm_shuffle_epi8(a, pick), _mm_shuffle_epi8(b, pick));
}

// A 4x4 block of 16-bit values as two registers: lines 0 and 1 in the first, 2 and 3 in the second.
// Transposed and folded, the first holds columns 0 and 1, the second columns 3 and 2: pshufb pairs
// the lanes of the two lines of each register, and the 32-bit unpacks join the pairs.
inline void transposeFolded(Vec& a, Vec& b) {
  const Vec pairs = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 6, 7, 14, 15, 4, 5, 12, 13);
  const Vec top = _mm_shuffle_epi8(a, pairs), bottom = _mm_shuffle_epi8(b, pairs);
  a = _mm_unpacklo_epi32(top, bottom), b = _mm_unpackhi_epi32(top, bottom);
}

// The core butterfly across the four lines of a folded block, each lane one line of the other way;
// the result unfolded, lines 0 and 1 in a, 2 and 3 in b.
template <class A>
inline void core4Folded(Vec& a, Vec& b) {
  const Vec sums = A::add(a, b), diffs = A::sub(a, b);                                          // s t, u v
  const Vec first = _mm_unpacklo_epi64(sums, diffs), second = _mm_unpackhi_epi64(sums, diffs);  // s u, t v
  a = A::add(A::doubleUpper(first), second);                                                    // s + t, 2u + v
  b = A::subDoubleUpper(first, second);                                                         // s - t, u - 2v
}

// Y = Cf X CfT of a 4x4 block, rows first: rows 0, 1 in a and 2, 3 in b, in and out.
template <class A>
inline void forward4x4(Vec& a, Vec& b) {
  transposeFolded(a, b);
  core4Folded<A>(a, b);
  transposeFolded(a, b);
  core4Folded<A>(a, b);
}

inline void forward4x4_32(Vec (&x)[4]) {
  transpose4x4_32(x[0], x[1], x[2], x[3]);
  core4<Wrap32>(x);
  transpose4x4_32(x[0], x[1], x[2], x[3]);
  core4<Wrap32>(x);
}

// Loads a 4x4 block of 16 contiguous i16 as four rows.
inline void loadRows4(const i16* from, Vec (&x)[4]) {
  const Vec a = load<16>(from), b = load<16>(from + 8);
  x[0] = a, x[1] = _mm_unpackhi_epi64(a, a), x[2] = b, x[3] = _mm_unpackhi_epi64(b, b);
}

// The quantisation rule on eight 16-bit lanes

// Rounding offsets: floor(2^s / 3) or floor(2^s / 6); 682 or 342 times 2^(s - 11), which lie just
// below a third and just above a sixth.
// floor(2^s / 6) and floor(2^s / 3) in each 32-bit lane, by shift and intra.
inline constexpr auto kRounding = [] {
  std::array<std::array<std::array<i32, 4>, 2>, 32> t{};
  for (int s = 0; s < 32; ++s)
    for (int lane = 0; lane < 4; ++lane) t[std::size_t(s)][1][std::size_t(lane)] = i32((i64(1) << s) / 3);
  for (auto& row : t) row[0] = {row[1][0] >> 1, row[1][0] >> 1, row[1][0] >> 1, row[1][0] >> 1};
  return t;
}();
inline Vec roundingVec(int shift, bool intra) { return load<16>(kRounding[std::size_t(shift)][intra].data()); }
// One entry by shifts alone: (2^32 - 1) / 3 shifted right by 32 - s is floor(2^s / 3) for s in 2..31,
// since 2^s / 3 is never a whole number; one more shift halves it.
inline i32 thirdOrSixth(int shift, bool intra) { return i32(0x55555555u >> (32 - shift + !intra)); }
static_assert([] {
  for (int s = 2; s < 32; ++s)
    for (int intra = 0; intra < 2; ++intra)
      if (i32(0x55555555u >> (32 - s + !intra)) != kRounding[std::size_t(s)][std::size_t(intra)][0]) return false;
  return true;
}());

// QP / 6 and QP % 6 by multiplication: qp 43 / 256 rounds down to qp / 6 for every qp below 128,
// and nothing waits on a load.
struct QpSplit {
  u8 div6, mod6;
};
inline QpSplit split(u32 qp) {
  const u32 div6 = (qp * 43) >> 8;
  return {u8(div6), u8(qp - 6 * div6)};
}
static_assert([] {
  for (u32 qp = 0; qp < 128; ++qp)
    if ((qp * 43) >> 8 != qp / 6) return false;
  return true;
}());
constexpr i32 fixedOffset(int shift, bool intra) { return (intra ? 682 : 342) << (shift - 11); }

enum class Narrow { Saturate, Wrap };

inline Vec shiftCount(int s) { return _mm_cvtsi32_si128(s); }

// (a scale + f) >> s for unsigned 16-bit magnitudes a and scales, formed exactly in 32 bits
// (pmullw and pmulhuw give the two halves of the product), as 32-bit lanes or narrowed to 16 bits.
inline void scaledHalves(Vec a, Vec scale, Vec offset, Vec shift, Vec& p0, Vec& p1) {
  const Vec low = _mm_mullo_epi16(a, scale), high = _mm_mulhi_epu16(a, scale);
  p0 = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(low, high), offset), shift);
  p1 = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(low, high), offset), shift);
}
template <Narrow kNarrow = Narrow::Saturate>
inline Vec magnitudes(Vec a, Vec scale, Vec offset, Vec shift) {
  Vec p0, p1;
  scaledHalves(a, scale, offset, shift, p0, p1);
  if constexpr (kNarrow == Narrow::Saturate) return _mm_packs_epi32(p0, p1);
  else return narrowWrap(p0, p1);
}

// Levels of eight coefficients: the magnitude takes the sign of the coefficient, and psignw gives 0
// where the coefficient is 0.
template <Narrow kNarrow = Narrow::Saturate>
inline Vec levels(Vec x, Vec scale, Vec offset, Vec shift) {
  return _mm_sign_epi16(magnitudes<kNarrow>(_mm_abs_epi16(x), scale, offset, shift), x);
}

// The rule with saturated magnitudes as a record of its offset and shift, in two forms. WideRule
// forms the sums in 32-bit lanes, for any shift. HighRule serves shifts of 16 and more in 16-bit
// lanes: with f = 2^16 fh + fl and the product's halves from pmullw and pmulhuw, the magnitude is
// (high + fh + carry) >> (s - 16), the carry that of low + fl: low above 2^16 - 1 - fl, an unsigned
// comparison that pcmpgtw makes with both sides' top bits flipped. Its sums stay below 2^16, and its
// magnitudes below 2^15, so nothing saturates.
struct WideRule {
  Vec offset, count;
  WideRule(i32 f, int s) : offset(_mm_set1_epi32(f)), count(shiftCount(s)) {}
  Vec magnitudes(Vec a, Vec scale) const { return oxavc::magnitudes(a, scale, offset, count); }
};
// HighRule's lanes of f: the carry's threshold, top bit flipped, and fh.
constexpr i16 flippedThreshold(i32 f) { return i16(u16(0xFFFF - (f & 0xFFFF)) ^ 0x8000); }
constexpr i16 highHalf(i32 f) { return i16(f >> 16); }
// The lanes of the 16-bit rule for one offset and shift.
struct alignas(16) HighLanes {
  i16 flippedThreshold[8], high[8];
  i64 count[2];
};
// Those of the offsets floor(2^s / 3) and floor(2^s / 6), by s - 16 and intra: a few loads in place
// of forming and broadcasting them on each call.
inline constexpr auto kHighRounding = [] {
  std::array<std::array<HighLanes, 2>, 16> t{};
  for (std::size_t k = 0; k < t.size(); ++k)
    for (std::size_t intra = 0; intra < 2; ++intra) {
      HighLanes& lanes = t[k][intra];
      const i32 f = kRounding[16 + k][intra][0];
      for (std::size_t lane = 0; lane < 8; ++lane)
        lanes.flippedThreshold[lane] = flippedThreshold(f), lanes.high[lane] = highHalf(f);
      lanes.count[0] = i64(k);
    }
  return t;
}();
struct HighRule {
  Vec flippedThreshold, high, count;
  HighRule(i32 f, int s)
      : flippedThreshold(_mm_set1_epi16(oxavc::flippedThreshold(f))),
        high(_mm_set1_epi16(highHalf(f))),
        count(shiftCount(s - 16)) {}
  explicit HighRule(const HighLanes& lanes)
      : flippedThreshold(load<16>(lanes.flippedThreshold)), high(load<16>(lanes.high)), count(load<8>(lanes.count)) {}
  Vec magnitudes(Vec a, Vec scale) const {
    const Vec flippedLow = _mm_xor_si128(_mm_mullo_epi16(a, scale), _mm_set1_epi16(i16(0x8000)));
    const Vec carry = _mm_cmpgt_epi16(flippedLow, flippedThreshold);
    return _mm_srl_epi16(_mm_sub_epi16(_mm_add_epi16(_mm_mulhi_epu16(a, scale), high), carry), count);
  }
};
template <class Rule>
inline Vec levels(Vec x, Vec scale, const Rule& rule, Vec& magnitude) {
  magnitude = rule.magnitudes(_mm_abs_epi16(x), scale);
  return _mm_sign_epi16(magnitude, x);
}
// Runs a kernel, a generic callable, with the rule that suits the shift.
template <class Kernel>
inline void withRule(i32 f, int s, const Kernel& kernel) {
  if (s >= 16) kernel(HighRule(f, s));
  else kernel(WideRule(f, s));
}
// The same with the offset floor(2^s / 3) or floor(2^s / 6), from the tables.
template <class Kernel>
inline void withRounding(int s, bool intra, const Kernel& kernel) {
  if (s >= 16) kernel(HighRule(kHighRounding[std::size_t(s - 16)][intra]));
  else kernel(WideRule(thirdOrSixth(s, intra), s));
}

// The number of set bits of every byte.
inline constexpr auto kBitCount = [] {
  std::array<u8, 256> t{};
  for (int k = 1; k < 256; ++k) t[std::size_t(k)] = u8(t[std::size_t(k / 2)] + k % 2);
  return t;
}();

// The largest of eight signed 16-bit lanes.
inline i32 largestLane16(Vec v) {
  v = _mm_max_epi16(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_max_epi16(v, _mm_shufflelo_epi16(v, 0x4E));
  v = _mm_max_epi16(v, _mm_shufflelo_epi16(v, 0xB1));
  return i16(_mm_cvtsi128_si32(v));
}

// The number of non-zero levels and the largest scan index among them (at least 0), from the masks
// of the zero levels, eight 16-bit lanes each (N even). Two masks make one of 16 bytes: for a block
// of 16 its pmovmskb bits are counted by table, for larger blocks psadbw adds the bytes up.
template <int N>
inline void countAndLastOfZeros(const Vec (&zero)[N], const i16* scanPos, i32& count, i32& last) {
  Vec top = _mm_andnot_si128(zero[0], load<16>(scanPos));
  for (int k = 1; k < N; ++k) top = _mm_max_epi16(top, _mm_andnot_si128(zero[k], load<16>(scanPos + 8 * k)));
  if constexpr (N == 2) {
    const u32 zeros = u32(_mm_movemask_epi8(_mm_packs_epi16(zero[0], zero[1])));
    count = 16 - kBitCount[zeros & 255] - kBitCount[zeros >> 8];
  } else {
    Vec zeros = _mm_setzero_si128();
    for (int k = 0; k < N; k += 2) zeros = _mm_sub_epi8(zeros, _mm_packs_epi16(zero[k], zero[k + 1]));
    count = 8 * N - sumHalves(_mm_sad_epu8(zeros, _mm_setzero_si128()));
  }
  last = largestLane16(top);
}

// The same from the levels' magnitudes, eight non-negative 16-bit lanes each (N even), a magnitude
// zero with its level: psignw keeps the scan index of a non-zero magnitude and clears the others, and
// packsswb keeps the zeros when it narrows the magnitudes to bytes, which pminub makes 0 or 1 for
// psadbw to add up. Nothing waits on a table.
template <int N>
[[gnu::always_inline]] inline void countAndLastOfMagnitudes(const Vec (&magnitude)[N], const i16* scanPos, i32& count,
                                                            i32& last) {
  Vec top = _mm_sign_epi16(load<16>(scanPos), magnitude[0]);
  for (int k = 1; k < N; ++k) top = _mm_max_epi16(top, _mm_sign_epi16(load<16>(scanPos + 8 * k), magnitude[k]));
  Vec ones = _mm_min_epu8(_mm_packs_epi16(magnitude[0], magnitude[1]), _mm_set1_epi8(1));
  for (int k = 2; k < N; k += 2)
    ones = _mm_add_epi8(ones, _mm_min_epu8(_mm_packs_epi16(magnitude[k], magnitude[k + 1]), _mm_set1_epi8(1)));
  count = sumHalves(_mm_sad_epu8(ones, _mm_setzero_si128()));
  last = largestLane16(top);
}

template <int N>
inline void countAndLast(const Vec (&level)[N], const i16* scanPos, i32& count, i32& last) {
  Vec zero[N];
  for (int k = 0; k < N; ++k) zero[k] = _mm_cmpeq_epi16(level[k], _mm_setzero_si128());
  countAndLastOfZeros(zero, scanPos, count, last);
}

// The same for 4N levels in 32-bit lanes.
template <int N>
[[gnu::always_inline]] inline void countAndLast32(const Vec (&level)[N], const i16* scanPos, i32& count, i32& last) {
  Vec zero[N / 2];
  for (int k = 0; k < N / 2; ++k)
    zero[k] = _mm_packs_epi32(_mm_cmpeq_epi32(level[2 * k], _mm_setzero_si128()),
                              _mm_cmpeq_epi32(level[2 * k + 1], _mm_setzero_si128()));
  countAndLastOfZeros(zero, scanPos, count, last);
}

// The rule on four 32-bit lanes: |x| and the scale as unsigned 32-bit numbers, product and sum exact
// in 64 bits (pmuludq on the even and the odd lanes), the level the low 32 bits of the magnitude with
// the sign of x (psignd gives 0 for a zero coefficient).
inline Vec levels32(Vec x, Vec scale, Vec offset, Vec shift) {
  const Vec a = _mm_abs_epi32(x);
  const Vec even = _mm_srl_epi64(_mm_add_epi64(_mm_mul_epu32(a, scale), offset), shift);
  const Vec odd =
      _mm_srl_epi64(_mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(scale, 32)), offset), shift);
  const Vec magnitude = _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
  return _mm_sign_epi32(magnitude, x);
}

// True when every magnitude and every scale of 4N lanes is below 2^15, as at usual bit depths:
// pmaddwd then forms the products exactly, below 2^30, and with f below 2^29 their sums stay below
// 2^31. ScalesFit says the scales are built-in multipliers, all below 2^14, and tests the magnitudes only.
template <bool kScalesFit, int N>
[[gnu::always_inline]] inline bool smallOperands(const Vec (&x)[N], const Vec (&scale)[N]) {
  Vec any = _mm_abs_epi32(x[0]);
  for (int k = 1; k < N; ++k) any = _mm_or_si128(any, _mm_abs_epi32(x[k]));
  if constexpr (!kScalesFit)
    for (int k = 0; k < N; ++k) any = _mm_or_si128(any, scale[k]);
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 15), _mm_setzero_si128())) == 0xFFFF;
}
// The levels of small operands, and their magnitudes as non-negative 16-bit lanes (saturated),
// which zero with the levels.
template <int N>
[[gnu::always_inline]] inline void smallLevels(const Vec (&x)[N], const Vec (&scale)[N], i64 offset, int shift,
                                               Vec (&level)[N], Vec (&magnitude)[N / 2]) {
  const Vec f = _mm_set1_epi32(i32(offset)), s = shiftCount(shift);
  Vec m[N];
  for (int k = 0; k < N; ++k) {
    m[k] = _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_abs_epi32(x[k]), scale[k]), f), s);
    level[k] = _mm_sign_epi32(m[k], x[k]);
  }
  for (int k = 0; k < N / 2; ++k) magnitude[k] = _mm_packs_epi32(m[2 * k], m[2 * k + 1]);
}
template <int N>
inline void exactLevels(const Vec (&x)[N], const Vec (&scale)[N], i64 offset, int shift, Vec (&level)[N]) {
  const Vec f = _mm_set1_epi64x(offset), s = shiftCount(shift);
  for (int k = 0; k < N; ++k) level[k] = levels32(x[k], scale[k], f, s);
}

// Levels of 4N coefficients in 32-bit lanes, with their count and last scan position.
template <bool kScalesFit, int N>
inline void wideLevels(const Vec (&x)[N], const Vec (&scale)[N], i64 offset, int shift, Vec (&level)[N],
                       const i16* scanPos, i32& count, i32& last) {
  if (smallOperands<kScalesFit>(x, scale)) {
    Vec magnitude[N / 2];
    smallLevels(x, scale, offset, shift, level, magnitude);
    countAndLastOfMagnitudes(magnitude, scanPos, count, last);
  } else {
    exactLevels(x, scale, offset, shift, level);
    countAndLast32(level, scanPos, count, last);
  }
}

// Four 32-bit scales from unsigned 16-bit entries (built-in multipliers, scale levels) or 32-bit ones.
inline Vec scales4(const u16* s) { return _mm_unpacklo_epi16(load<8>(s), _mm_setzero_si128()); }
inline Vec scales4(const i16* s) { return scales4(reinterpret_cast<const u16*>(s)); }
inline Vec scales4(const i32* s) { return load<16>(s); }
inline Vec coefficients4(const i16* c) { return widen16(load<8>(c)); }
inline Vec coefficients4(const i32* c) { return load<16>(c); }

// The 32-bit rule on 4N contiguous coefficients, levels stored as i32 or as their low 16 bits, with
// their count and last scan position; returns the first level. Exact selects the 64-bit products,
// ScalesFit says the scales are built-in multipliers (see smallOperands).
template <bool kExact, bool kScalesFit, int N, class In, class Out, class Scale>
[[gnu::always_inline]] inline i32 quantiseWideAs(const In* src, Out* dst, const Scale* scale, i64 offset, int shift,
                                                 const i16* scanPos, i32& count, i32& last);
// The 64-bit products, out of line: the common path keeps its registers.
template <int N, class In, class Out, class Scale>
[[gnu::noinline]] i32 quantiseExact(const In* src, Out* dst, const Scale* scale, i64 offset, int shift,
                                    const i16* scanPos, i32& count, i32& last) {
  return quantiseWideAs<true, false, N>(src, dst, scale, offset, shift, scanPos, count, last);
}
template <bool kExact, bool kScalesFit, int N, class In, class Out, class Scale>
[[gnu::always_inline]] inline i32 quantiseWideAs(const In* src, Out* dst, const Scale* scale, i64 offset, int shift,
                                                 const i16* scanPos, i32& count, i32& last) {
  Vec x[N], factor[N], level[N], magnitude[N / 2];
  // Unrolled before the vectoriser sees it, the block stays in registers.
#pragma GCC unroll 16
  for (int k = 0; k < N; ++k) x[k] = coefficients4(src + 4 * k), factor[k] = scales4(scale + 4 * k);
  if constexpr (kExact) {
    exactLevels(x, factor, offset, shift, level);
  } else {
    if (!smallOperands<kScalesFit>(x, factor))
      return quantiseExact<N>(src, dst, scale, offset, shift, scanPos, count, last);
    smallLevels(x, factor, offset, shift, level, magnitude);
  }
  for (int k = 0; k < N; ++k) {
    if constexpr (sizeof(Out) == 4) store<16>(dst + 4 * k, level[k]);
    else if (k % 2) store<16>(dst + 4 * k - 4, narrowWrap(level[k - 1], level[k]));
  }
  if constexpr (kExact) countAndLast32(level, scanPos, count, last);
  else countAndLastOfMagnitudes(magnitude, scanPos, count, last);
  return _mm_cvtsi128_si32(level[0]);
}
template <int N, bool kScalesFit = false, class In, class Out, class Scale>
[[gnu::always_inline]] inline i32 quantiseWide(const In* src, Out* dst, const Scale* scale, i64 offset, int shift,
                                               const i16* scanPos, i32& count, i32& last) {
  return quantiseWideAs<false, kScalesFit, N>(src, dst, scale, offset, shift, scanPos, count, last);
}

// The scalar rule for 32-bit data (the few DC values): the product in 64 bits.
inline i64 magnitude64(u32 a, i64 scale, i64 offset, int shift) { return (i64(a) * scale + offset) >> shift; }
inline u32 absU32(i32 x) { return x < 0 ? 0u - u32(x) : u32(x); }
inline i32 withSign(i64 magnitude, i32 x) {
  const u32 low = u32(u64(magnitude));
  return x < 0 ? i32(0u - low) : x == 0 ? 0 : i32(low);
}

// The built-in 4x4 multipliers as 32-bit lanes, ready for pmaddwd.
inline constexpr auto kQuantMF4x4Wide = spreadByClass<i32, 16>(kQuantMF4x4ByClass, class4x4);

// Scale vectors of a 4x4 block: the caller's levels or the built-in multipliers.
inline void scales4x4(const void* quantScale, u32 qpRem, Vec (&scale)[2]) {
  const void* from = quantScale;
  if (from == nullptr) [[likely]]  // the built-in scales in line
    from = kQuantMF4x4[qpRem].data();
  scale[0] = load<16>(from), scale[1] = load<16>(static_cast<const u16*>(from) + 8);
}

// Kernels and exports

// Forward 4x4 transforms

PrimStatus transformPrediction(const u8* pSrc, i32 srcStep, i16* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  const Rows<const u8> rows{pSrc, srcStep};
  const Vec zero = _mm_setzero_si128();
  Vec a = _mm_unpacklo_epi8(_mm_unpacklo_epi32(load<4>(rows[0]), load<4>(rows[1])), zero);
  Vec b = _mm_unpacklo_epi8(_mm_unpacklo_epi32(load<4>(rows[2]), load<4>(rows[3])), zero);
  forward4x4<Wrap16>(a, b);
  store<16>(pDst, a);
  store<16>(pDst + 8, b);
  return StatusOk;
}

PrimStatus transformResidual16s(const i16* pSrc, i16* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  Vec a = load<16>(pSrc), b = load<16>(pSrc + 8);
  forward4x4<Sat16>(a, b);
  store<16>(pDst, a);
  store<16>(pDst + 8, b);
  return StatusOk;
}

PrimStatus transformResidual32s(const i32* pSrc, i32* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  Vec x[4];
  for (int r = 0; r < 4; ++r) x[r] = load<16>(pSrc + 4 * r);
  forward4x4_32(x);
  for (int r = 0; r < 4; ++r) store<16>(pDst + 4 * r, x[r]);
  return StatusOk;
}

// Forward transform and quantisation of 4x4 blocks

PrimStatus transformQuant4x4_16s(const i16* pSrc, i16* pDst, u32 QP, i32* pNumLevels, i32 intra, const i16* pScanPos,
                                 i32* pLastPos, const u16* pQuantScale) {
  if (anyNull(pSrc, pDst, pNumLevels, pScanPos, pLastPos)) return StatusNullPointer;
  if (QP > 51) return StatusParamOutOfBounds;
  const int shift = (pQuantScale ? 11 : 15) + split(QP).div6;
  Vec a = load<16>(pSrc), b = load<16>(pSrc + 8), scale[2];
  forward4x4<SatSums16>(a, b);
  scales4x4(pQuantScale, split(QP).mod6, scale);
  Vec level[2], magnitude[2];
  withRounding(shift, intra != 0, [&](const auto& rule) {
    level[0] = levels(a, scale[0], rule, magnitude[0]), level[1] = levels(b, scale[1], rule, magnitude[1]);
  });
  store<16>(pDst, level[0]);
  store<16>(pDst + 8, level[1]);
  i32 levelsFound, last;
  countAndLastOfMagnitudes(magnitude, pScanPos, levelsFound, last);
  *pNumLevels = _mm_extract_epi16(level[0], 0) ? -levelsFound : levelsFound;
  *pLastPos = last;
  return StatusOk;
}

PrimStatus transformQuant4x4_16s32s(const i16* pSrc, i32* pDst, u32 QP, i32* pNumLevels, i32 intra, const i16* pScanPos,
                                    i32* pLastPos, const u16* pQuantScale) {
  if (anyNull(pSrc, pDst, pNumLevels, pScanPos, pLastPos)) return StatusNullPointer;
  if (QP > 87) return StatusParamOutOfBounds;
  const int shift = (pQuantScale ? 11 : 15) + split(QP).div6;
  const u16* scale = pQuantScale ? pQuantScale : kQuantMF4x4[split(QP).mod6].data();
  const i64 offset = thirdOrSixth(shift, intra != 0);
  Vec x[4];
  for (int r = 0; r < 4; ++r) x[r] = widen16(load<8>(pSrc + 4 * r));
  forward4x4_32(x);
  const Vec factor[4] = {scales4(scale), scales4(scale + 4), scales4(scale + 8), scales4(scale + 12)};
  Vec level[4];
  i32 found, last;
  if (pQuantScale == nullptr) [[likely]]
    wideLevels<true>(x, factor, offset, shift, level, pScanPos, found, last);
  else wideLevels<false>(x, factor, offset, shift, level, pScanPos, found, last);
  for (int r = 0; r < 4; ++r) store<16>(pDst + 4 * r, level[r]);
  *pNumLevels = _mm_cvtsi128_si32(level[0]) ? -found : found;
  *pLastPos = last;
  return StatusOk;
}

// The levels of one group of eight, or false when a magnitude exceeds 2063 (H.264 limits levels of
// 8-bit video to that).
inline bool limitedLevels(Vec x, Vec scale, Vec offset, Vec shift, Vec& level, Vec& magnitude) {
  magnitude = magnitudes(_mm_abs_epi16(x), scale, offset, shift);
  if (_mm_movemask_epi8(_mm_cmpgt_epi16(magnitude, _mm_set1_epi16(2063))) != 0) return false;
  level = _mm_sign_epi16(magnitude, x);
  return true;
}

PrimStatus transformQuantResidual(i16* pSrcDst, i32 QP, i8* pNumLevels, u8 intra, const i16* pScanPos, u8* pLastPos) {
  if (anyNull(pSrcDst, pNumLevels, pScanPos, pLastPos)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  const int shift = 15 + split(u32(QP)).div6;
  Vec x[2] = {load<16>(pSrcDst), load<16>(pSrcDst + 8)}, scale[2];
  forward4x4<Wrap16>(x[0], x[1]);
  store<16>(pSrcDst, x[0]);
  store<16>(pSrcDst + 8, x[1]);
  scales4x4(nullptr, split(u32(QP)).mod6, scale);
  const Vec offset = roundingVec(shift, intra != 0), count = shiftCount(shift);
  Vec level[2], magnitude[2];
  for (int g = 0; g < 2; ++g) {
    if (!limitedLevels(x[g], scale[g], offset, count, level[g], magnitude[g])) return StatusLevelOverflow;
    store<16>(pSrcDst + 8 * g, level[g]);
  }
  i32 found, last;
  countAndLastOfMagnitudes(magnitude, pScanPos, found, last);
  *pNumLevels = i8(_mm_extract_epi16(level[0], 0) ? -found : found);
  *pLastPos = u8(last & 127);
  return StatusOk;
}

// 4x4 forward quantisation

PrimStatus quantize4x4_16s(const i16* pSrc, i16* pDst, i32* pNumLevels, i32* pLastPos, const i16* pQuantScale,
                           const i16* pScanPos, i32 QP, i32 intra) {
  if (anyNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  const int shift = (pQuantScale ? 11 : 15) + split(u32(QP)).div6;
  Vec scale[2];
  scales4x4(pQuantScale, split(u32(QP)).mod6, scale);
  Vec level[2], magnitude[2];
  withRounding(shift, intra != 0, [&](const auto& rule) {
    level[0] = levels(load<16>(pSrc), scale[0], rule, magnitude[0]);
    level[1] = levels(load<16>(pSrc + 8), scale[1], rule, magnitude[1]);
  });
  store<16>(pDst, level[0]);
  store<16>(pDst + 8, level[1]);
  countAndLastOfMagnitudes(magnitude, pScanPos, *pNumLevels, *pLastPos);
  return StatusOk;
}

PrimStatus quantize4x4_16s32s(const i16* pSrc, i16* pDst, i32* pNumLevels, i32* pLastPos, const i32* pQuantScale,
                              const i16* pScanPos, i32 QP, i32 intra) {
  if (anyNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos, pQuantScale)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  const int shift = 11 + split(u32(QP)).div6;
  quantiseWide<4>(pSrc, pDst, pQuantScale, thirdOrSixth(shift, intra != 0), shift, pScanPos, *pNumLevels, *pLastPos);
  return StatusOk;
}

PrimStatus quantize4x4_32s(const i32* pSrc, i32* pDst, i32* pNumLevels, i32* pLastPos, const i32* pQuantScale,
                           const i16* pScanPos, i32 QP, i32 intra) {
  if (anyNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos)) return StatusNullPointer;
  if (u32(QP) > 87) return StatusParamOutOfBounds;
  const int shift = (pQuantScale ? 11 : 15) + split(u32(QP)).div6;
  const i32 offset = thirdOrSixth(shift, intra != 0);
  if (pQuantScale == nullptr) [[likely]]
    quantiseWide<4, true>(pSrc, pDst, kQuantMF4x4Wide[split(u32(QP)).mod6].data(), offset, shift, pScanPos, *pNumLevels,
                          *pLastPos);
  else quantiseWide<4>(pSrc, pDst, pQuantScale, offset, shift, pScanPos, *pNumLevels, *pLastPos);
  return StatusOk;
}

// 8x8 forward transform and quantisation

// True when every lane of the eight registers lies in -(2^Bits - 1)..2^Bits - 1.
template <int Bits>
inline bool magnitudesBelow(const Vec (&x)[8]) {
  Vec any = _mm_setzero_si128();
  for (const Vec& v : x) any = _mm_or_si128(any, _mm_abs_epi16(v));
  return allBelow<Bits>(any);
}

// Both passes on whole rows, in the policy's arithmetic.
template <class A>
inline void core8x8(Vec (&x)[8]) {
  transpose8x8_16(x);
  core8<A>(x);
  transpose8x8_16(x);
  core8<A>(x);
}

template <class Out>
[[gnu::always_inline]] inline void forward8x8_16(const i16* src, Out* dst) {
  // The whole block is loaded first: the destination may be the source.
  Vec x[8];
  for (int r = 0; r < 8; ++r) x[r] = load<16>(src + 8 * r);
  if constexpr (sizeof(Out) == 2) {
    // Each sum of a pass is at most 8 times the largest magnitude of its line, plus 11/8 from the
    // floors of its halvings and quarterings: magnitudes up to 511 keep both passes within
    // 64 x 511 + 13 of zero, where saturating and wrapping sums agree.
    if (magnitudesBelow<9>(x)) [[likely]] {
      core8x8<Exact16>(x);
    } else {
      core8x8<Sat16>(x);
    }
    for (int r = 0; r < 8; ++r) store<16>(dst + 8 * r, x[r]);
  } else if (magnitudesBelow<11>(x)) [[likely]] {
    // The row stage's sums, at most 8.75 times the largest magnitude, fit 16 bits: that stage runs
    // on whole rows, and its rows, staged in 16 bits, feed the column stage four columns at a time.
    transpose8x8_16(x);
    core8<Wrap16>(x);
    // x[k] holds column k of the result, row i in lane i. Lanes i and 7 - i side by side, and four
    // columns transposed as 32-bit pairs, give for each i rows i and 7 - i interleaved: pmaddwd on
    // them forms the column stage's first sums and differences in 32 bits.
    const Vec fold = _mm_setr_epi8(0, 1, 14, 15, 2, 3, 12, 13, 4, 5, 10, 11, 6, 7, 8, 9);
    const Vec plus = _mm_set1_epi16(1), minus = _mm_setr_epi16(1, -1, 1, -1, 1, -1, 1, -1);
    for (Vec& v : x) v = _mm_shuffle_epi8(v, fold);
    for (int q = 0; q < 8; q += 4) {
      transpose4x4_32(x[q], x[q + 1], x[q + 2], x[q + 3]);
      Vec a[8], c[8];
      for (int i = 0; i < 4; ++i) a[i] = _mm_madd_epi16(x[q + i], plus), a[4 + i] = _mm_madd_epi16(x[q + i], minus);
      core8Folded<Wrap32>(a, c);
      for (int r = 0; r < 8; ++r) store<16>(dst + 8 * r + q, c[r]);
    }
  } else {
    // The row stage on four rows at a time in 32-bit lanes, its rows stored; then the column stage
    // on four columns at a time, read back from the destination.
    for (int h = 0; h < 8; h += 4) {
      Vec c[8];
      for (int i = 0; i < 4; ++i) c[i] = widen16(x[h + i]), c[i + 4] = widenUpper16(x[h + i]);
      transpose4x4_32(c[0], c[1], c[2], c[3]);
      transpose4x4_32(c[4], c[5], c[6], c[7]);
      core8<Wrap32>(c);
      transpose4x4_32(c[0], c[1], c[2], c[3]);
      transpose4x4_32(c[4], c[5], c[6], c[7]);
      for (int i = 0; i < 4; ++i) store<16>(dst + 8 * (h + i), c[i]), store<16>(dst + 8 * (h + i) + 4, c[i + 4]);
    }
    for (int q = 0; q < 8; q += 4) {
      Vec r[8];
      for (int i = 0; i < 8; ++i) r[i] = load<16>(dst + 8 * i + q);
      core8<Wrap32>(r);
      for (int i = 0; i < 8; ++i) store<16>(dst + 8 * i + q, r[i]);
    }
  }
}

PrimStatus transform8x8_16s32s(const i16* pSrc, i32* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  forward8x8_16(pSrc, pDst);
  return StatusOk;
}

PrimStatus transform8x8_16s(const i16* pSrc, i16* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  forward8x8_16(pSrc, pDst);
  return StatusOk;
}

PrimStatus transform8x8InPlace(i16* pSrcDst) { return transform8x8_16s(pSrcDst, pSrcDst); }

PrimStatus quant8x8_16s(const i16* pSrc, i16* pDst, i32 QPdiv6, i32 intra, const i16* pScanPos, const i16* pQuantScale,
                        i32* pNumLevels, i32* pLastPos) {
  if (anyNull(pSrc, pDst, pScanPos, pQuantScale, pNumLevels, pLastPos)) return StatusNullPointer;
  if (u32(QPdiv6) > 8) return StatusBadQuantiser;
  const int shift = 12 + QPdiv6;
  Vec magnitude[8];
  withRule(fixedOffset(shift, intra != 0), shift, [&](const auto& rule) {
    const Vec floor = _mm_set1_epi16(-32767);
    for (int k = 0; k < 8; ++k) {
      // |x| saturated to 32767, so that -32768 gives 32767.
      const Vec x = load<16>(pSrc + 8 * k);
      magnitude[k] = rule.magnitudes(_mm_abs_epi16(_mm_max_epi16(x, floor)), load<16>(pQuantScale + 8 * k));
      store<16>(pDst + 8 * k, _mm_sign_epi16(magnitude[k], x));
    }
  });
  // Products below 2^31 - 2^15 and offsets below 2^15 leave every magnitude non-negative.
  i32 found;
  countAndLastOfMagnitudes(magnitude, pScanPos, found, *pLastPos);
  *pNumLevels = _mm_extract_epi16(magnitude[0], 0) ? -found : found;
  return StatusOk;
}

PrimStatus quant8x8_32s(const i32* pSrc, i32* pDst, i32 QPdiv6, i32 intra, const i16* pScanPos, const i16* pQuantScale,
                        i32* pNumLevels, i32* pLastPos) {
  if (anyNull(pSrc, pDst, pScanPos, pQuantScale, pNumLevels, pLastPos)) return StatusNullPointer;
  if (u32(QPdiv6) > 14) return StatusBadQuantiser;
  const int shift = 12 + QPdiv6;
  i32 found;
  const i32 first =
      quantiseWide<16>(pSrc, pDst, pQuantScale, fixedOffset(shift, intra != 0), shift, pScanPos, found, *pLastPos);
  *pNumLevels = first ? -found : found;
  return StatusOk;
}

// Scale levels

PrimStatus genScaleLevel4x4(const u8* pScalingList, i16* pLevelScale, u16* pQuantScale, u32 qpRem) {
  if (anyNull(pScalingList, pLevelScale, pQuantScale)) return StatusNullPointer;
  if (qpRem > 5) return StatusParamOutOfBounds;
  // Cold: once per scaling list, so plain division.
  for (int k = 0; k < 16; ++k) {
    const int w = pScalingList[k];
    pLevelScale[k] = i16(kNormAdjust4x4[qpRem][k] * w);
    pQuantScale[k] = u16(w ? kQuantMF4x4[qpRem][k] / w : 1);
  }
  return StatusOk;
}

PrimStatus genScaleLevel8x8(const u8* pScalingList, i32 listStep, i16* pLevelScale, i16* pQuantScale, i32 qpRem) {
  if (anyNull(pScalingList, pLevelScale, pQuantScale)) return StatusNullPointer;
  if (u32(qpRem) > 5) return StatusBadQuantiser;
  const Rows<const u8> list{pScalingList, listStep};
  for (int k = 0; k < 64; ++k) {
    const int w = list[k / 8][k % 8];
    pLevelScale[k] = i16(kNormAdjust8x8[qpRem][k] * w);
    pQuantScale[k] = i16(w ? kQuantMF8x8[qpRem][k] / w : 2);
  }
  return StatusOk;
}

// DC blocks

// The DC scale and shift: the caller's first scale level with the shift 12 + q6, or the built-in
// multiplier with 16 + q6.
struct DcQuantiser {
  i32 scale;
  int shift;
};
// The built-in DC multiplier and shift of every QP, 0..90 (the 4:2:2 forms add 3).
inline constexpr auto kDcByQp = [] {
  std::array<DcQuantiser, 91> t{};
  for (int qp = 0; qp < 91; ++qp) t[std::size_t(qp)] = {kQuantMF4x4[std::size_t(qp % 6)][0], 16 + qp / 6};
  return t;
}();

inline DcQuantiser dcQuantiser(const i16* quantScale, int qp) {
  if (quantScale == nullptr) [[likely]]
    return kDcByQp[std::size_t(qp)];
  return DcQuantiser{quantScale[0], 12 + split(u32(qp)).div6};
}

// 16-bit DC level: |t| scale + f in 32 bits, shifted logically and saturated to 32767.
inline i32 dcMagnitude16(i16 t, u32 scale, u32 offset, int shift) {
  const u32 a = absU32(t);
  return i32(std::min<u32>((a * scale + offset) >> shift, 32767));
}
inline i16 signed16(i32 magnitude, i32 t) { return i16(t < 0 ? -magnitude : t == 0 ? 0 : magnitude); }

// The 2x2 Hadamard (H.264 8.5.11.1), applied on both sides, unscaled: pair sums and differences, then
// their sums and differences, each step narrowed by `narrow` from its exact 64-bit value.
template <class T, class Narrow>
void hadamard2x2(const T* c, T* f, Narrow narrow) {
  const T a = narrow(i64(c[0]) + c[1]), b = narrow(i64(c[2]) + c[3]);
  const T d = narrow(i64(c[0]) - c[1]), e = narrow(i64(c[2]) - c[3]);
  f[0] = narrow(i64(a) + b), f[1] = narrow(i64(d) + e), f[2] = narrow(i64(a) - b), f[3] = narrow(i64(d) - e);
}

PrimStatus transformQuantChromaDC(i16* pSrcDst, i16* pTransformed, i32 QP, i8* pNumLevels, u8 intra, u8 doTransform) {
  if (anyNull(pSrcDst, pTransformed, pNumLevels)) return StatusNullPointer;
  if (u32(QP) > 39) return StatusParamOutOfBounds;
  i16 t[4];
  if (doTransform) {
    const i16 c[4] = {pSrcDst[0], pSrcDst[1], pSrcDst[2], pSrcDst[3]};
    hadamard2x2(c, t, [](i64 v) { return wrap16(i32(v)); });
    std::copy_n(t, 4, pTransformed);
  } else {
    std::copy_n(pTransformed, 4, t);
  }
  const DcQuantiser q = kDcByQp[std::size_t(QP)];
  const int shift = q.shift;
  const u32 scale = u32(q.scale), offset = u32(thirdOrSixth(shift, intra != 0));
  i32 found = 0, largest = 0;
  i16 level[4];
  for (int k = 0; k < 4; ++k) {
    const i32 magnitude = dcMagnitude16(t[k], scale, offset, shift);
    level[k] = signed16(magnitude, t[k]);
    found += level[k] != 0, largest = std::max(largest, magnitude);
  }
  std::copy_n(level, 4, pSrcDst);
  *pNumLevels = i8(level[0] ? -found : found);
  return largest > 2063 ? StatusLevelOverflow : StatusOk;
}

// The 2x2 and 2x4 chroma DC forms with optional scale levels; T is i16 or i32.
template <class T>
T dcLevel(T t, const DcQuantiser& q, i64 offset) {
  if constexpr (sizeof(T) == 2) return signed16(dcMagnitude16(t, u32(q.scale), u32(offset), q.shift), t);
  else return withSign(magnitude64(absU32(t), q.scale, offset, q.shift), t);
}

template <class T>
inline T sat16Or32(i64 v) {
  if constexpr (sizeof(T) == 2) return i16(clampTo<i64>(v, -32768, 32767));
  else return i32(u32(u64(v)));
}

// The 16-bit 2x2 form in one register: pair sums and differences, then theirs, all saturating.
inline Vec hadamard2x2Saturating(Vec c) {
  const Vec swapped = _mm_shufflelo_epi16(c, 0xB1);  // c1 c0 c3 c2
  // Lanes 0, 1 hold a = c0 + c1, d = c0 - c1 and lanes 4, 5 b = c2 + c3, e = c2 - c3.
  const Vec pairs = _mm_unpacklo_epi16(_mm_adds_epi16(c, swapped), _mm_subs_epi16(c, swapped));
  const Vec second = _mm_shuffle_epi32(pairs, 0xEE);
  return _mm_unpacklo_epi32(_mm_adds_epi16(pairs, second), _mm_subs_epi16(pairs, second));
}

// The number of non-zero 16-bit lanes among the low four, negated when lane 0 is non-zero.
inline i32 signedNonZero4(Vec level) {
  static constexpr i8 kCount[16] = {-4, 3, -3, 2, -3, 2, -2, 1, -3, 2, -2, 1, -2, 1, -1, 0};
  return kCount[_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(level, _mm_setzero_si128()), level)) & 15];
}

// The magnitudes of the rule on the low four 16-bit lanes only; a level is zero with its magnitude.
inline Vec magnitudes4(Vec x, Vec scale, Vec offset, Vec shift) {
  const Vec a = _mm_abs_epi16(x);
  const Vec p = _mm_unpacklo_epi16(_mm_mullo_epi16(a, scale), _mm_mulhi_epu16(a, scale));
  const Vec magnitude = _mm_sra_epi32(_mm_add_epi32(p, offset), shift);
  return _mm_packs_epi32(magnitude, magnitude);
}

template <class T>
PrimStatus chromaDc2x2(T* pSrcDst, T* pTransformed, i32 QP, i32* pNumLevels, i32 intra, i32 doTransform,
                       const i16* pQuantScale) {
  if (anyNull(pSrcDst, pTransformed, pNumLevels)) return StatusNullPointer;
  if (u32(QP) > (sizeof(T) == 2 ? 39u : 75u)) return StatusParamOutOfBounds;
  const DcQuantiser q = dcQuantiser(pQuantScale, QP);
  if constexpr (sizeof(T) == 2) {
    Vec t;
    if (doTransform) [[likely]] {
      t = hadamard2x2Saturating(load<8>(pSrcDst));
      store<8>(pTransformed, t);
    } else {
      t = load<8>(pTransformed);
    }
    const Vec magnitude = magnitudes4(t, _mm_shufflelo_epi16(_mm_cvtsi32_si128(q.scale), 0),
                                      roundingVec(q.shift, intra != 0), shiftCount(q.shift));
    store<8>(pSrcDst, _mm_sign_epi16(magnitude, t));
    *pNumLevels = signedNonZero4(magnitude);
  } else {
    T t[4];
    if (doTransform) {
      const T c[4] = {pSrcDst[0], pSrcDst[1], pSrcDst[2], pSrcDst[3]};
      hadamard2x2(c, t, [](i64 v) { return sat16Or32<T>(v); });
      std::copy_n(t, 4, pTransformed);
    } else {
      std::copy_n(pTransformed, 4, t);
    }
    const i64 offset = thirdOrSixth(q.shift, intra != 0);
    i32 found = 0;
    T level[4];
    for (int k = 0; k < 4; ++k) level[k] = dcLevel(t[k], q, offset), found += level[k] != 0;
    std::copy_n(level, 4, pSrcDst);
    *pNumLevels = level[0] ? -found : found;
  }
  return StatusOk;
}

template <class T>
PrimStatus chromaDc2x4(T* pSrcDst, T* pTransformed, i32 QP, i32* pNumLevels, i32 intra, i32 doTransform,
                       const i16* pQuantScale) {
  if (anyNull(pSrcDst, pTransformed, pNumLevels)) return StatusNullPointer;
  if (u32(QP) > (sizeof(T) == 2 ? 39u : 75u)) return StatusParamOutOfBounds;
  T t[8];
  if (doTransform) {
    // Row sums and differences, and their negations, each saturated on its own (16-bit); the four
    // terms of an output then wrap (H.264 8.5.11.1, 4:2:2 chroma DC, unscaled).
    T plus[2][4], minus[2][4];
    for (int r = 0; r < 4; ++r) {
      const i64 a = pSrcDst[2 * r], b = pSrcDst[2 * r + 1];
      plus[0][r] = sat16Or32<T>(a + b), plus[1][r] = sat16Or32<T>(a - b);
      minus[0][r] = sat16Or32<T>(-i64(plus[0][r])), minus[1][r] = sat16Or32<T>(-i64(plus[1][r]));
    }
    static constexpr int kSigns[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
    for (int k = 0; k < 4; ++k)
      for (int h = 0; h < 2; ++h) {
        u32 sum = 0;
        for (int r = 0; r < 4; ++r) sum += u32(i32(kSigns[k][r] > 0 ? plus[h][r] : minus[h][r]));
        t[2 * k + h] = T(sizeof(T) == 2 ? wrap16(i32(sum)) : i32(sum));
      }
    std::copy_n(t, 8, pTransformed);
  } else {
    std::copy_n(pTransformed, 8, t);
  }
  const DcQuantiser q = dcQuantiser(pQuantScale, QP + 3);
  const i64 offset = fixedOffset(q.shift, intra != 0);
  i32 found = 0;
  T level[8];
  for (int k = 0; k < 8; ++k) level[k] = dcLevel(t[k], q, offset), found += level[k] != 0;
  std::copy_n(level, 8, pSrcDst);
  *pNumLevels = level[0] ? -found : found;
  return StatusOk;
}

// The luma DC Hadamard with halving: columns first in the data's width (16-bit wraps), then rows,
// each sum formed in 32 bits and halved; x holds rows as 32-bit lanes on return.
template <class T>
inline void lumaDcTransform(const T* c, Vec (&x)[4]) {
  if constexpr (sizeof(T) == 2) {
    loadRows4(c, x);
    hadamard4<Wrap16>(x);
    transpose4x4_16(x);
    for (Vec& v : x) v = widen16(v);
  } else {
    for (int r = 0; r < 4; ++r) x[r] = load<16>(c + 4 * r);
    hadamard4<Wrap32>(x);
    transpose4x4_32(x[0], x[1], x[2], x[3]);
  }
  hadamard4<Wrap32>(x);
  for (Vec& v : x) v = _mm_srai_epi32(v, 1);
  transpose4x4_32(x[0], x[1], x[2], x[3]);
}

// The transformed 16-bit luma DC block: transformed from pSrcDst into pTransformed, or the caller's.
inline void lumaDcInput(const i16* dc, i16* transformed, bool doTransform, Vec (&t)[2]) {
  if (doTransform) {
    Vec x[4];
    lumaDcTransform(dc, x);
    t[0] = narrowWrap(x[0], x[1]), t[1] = narrowWrap(x[2], x[3]);
    store<16>(transformed, t[0]);
    store<16>(transformed + 8, t[1]);
  } else {
    t[0] = load<16>(transformed), t[1] = load<16>(transformed + 8);
  }
}

PrimStatus transformQuantLumaDC(i16* pSrcDst, i16* pTransformed, i32 QP, i8* pNumLevels, u8 doTransform,
                                const i16* pScanPos, u8* pLastPos) {
  if (anyNull(pSrcDst, pTransformed, pNumLevels, pScanPos, pLastPos)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  Vec t[2];
  lumaDcInput(pSrcDst, pTransformed, doTransform != 0, t);
  const DcQuantiser q = kDcByQp[std::size_t(QP)];
  const int shift = q.shift;
  const Vec scale = _mm_set1_epi16(i16(q.scale));
  const Vec offset = roundingVec(shift, true), count = shiftCount(shift);
  Vec level[2], magnitude[2];
  for (int g = 0; g < 2; ++g) {
    if (!limitedLevels(t[g], scale, offset, count, level[g], magnitude[g])) return StatusLevelOverflow;
    store<16>(pSrcDst + 8 * g, level[g]);
  }
  i32 found, last;
  countAndLastOfMagnitudes(magnitude, pScanPos, found, last);
  *pNumLevels = i8(_mm_extract_epi16(level[0], 0) ? -found : found);
  *pLastPos = u8(last & 127);
  return StatusOk;
}

PrimStatus lumaDc4x4_16s(i16* pSrcDst, i16* pTransformed, i32 QP, i32* pNumLevels, i32 doTransform, const i16* pScanPos,
                         i32* pLastPos, const i16* pQuantScale) {
  if (anyNull(pSrcDst, pTransformed, pNumLevels, pScanPos, pLastPos)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  Vec t[2];
  lumaDcInput(pSrcDst, pTransformed, doTransform != 0, t);
  const DcQuantiser q = dcQuantiser(pQuantScale, QP);
  const i32 f = pQuantScale ? fixedOffset(q.shift, true) : thirdOrSixth(q.shift, true);
  const Vec scale = _mm_set1_epi16(i16(q.scale)), offset = _mm_set1_epi32(f), count = shiftCount(q.shift);
  const Vec level[2] = {levels<Narrow::Wrap>(t[0], scale, offset, count),
                        levels<Narrow::Wrap>(t[1], scale, offset, count)};
  store<16>(pSrcDst, level[0]);
  store<16>(pSrcDst + 8, level[1]);
  i32 found;
  countAndLast(level, pScanPos, found, *pLastPos);
  *pNumLevels = _mm_extract_epi16(t[0], 0) ? -found : found;
  return StatusOk;
}

PrimStatus lumaDc4x4_32s(i32* pSrcDst, i32* pTransformed, i32 QP, i32* pNumLevels, i32 doTransform, const i16* pScanPos,
                         i32* pLastPos, const i16* pQuantScale) {
  if (anyNull(pSrcDst, pTransformed, pNumLevels, pScanPos, pLastPos)) return StatusNullPointer;
  if (u32(QP) > 87) return StatusParamOutOfBounds;
  Vec t[4];
  if (doTransform) {
    lumaDcTransform(pSrcDst, t);
    for (int r = 0; r < 4; ++r) store<16>(pTransformed + 4 * r, t[r]);
  } else {
    for (int r = 0; r < 4; ++r) t[r] = load<16>(pTransformed + 4 * r);
  }
  const DcQuantiser q = dcQuantiser(pQuantScale, QP);
  const i64 f = pQuantScale ? fixedOffset(q.shift, true) : thirdOrSixth(q.shift, true);
  const Vec scale = _mm_set1_epi32(i32(u16(q.scale)));
  const Vec factor[4] = {scale, scale, scale, scale};
  Vec level[4];
  i32 found;
  if (pQuantScale == nullptr) [[likely]]
    wideLevels<true>(t, factor, f, q.shift, level, pScanPos, found, *pLastPos);
  else wideLevels<false>(t, factor, f, q.shift, level, pScanPos, found, *pLastPos);
  for (int r = 0; r < 4; ++r) store<16>(pSrcDst + 4 * r, level[r]);
  *pNumLevels = _mm_cvtsi128_si32(t[0]) ? -found : found;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiTransformPrediction_H264_8u16s_C1, transformPrediction)
OXAVC_EXPORT(oxaiTransformResidual4x4Fwd_H264_16s_C1, transformResidual16s)
OXAVC_EXPORT(oxaiTransformResidual4x4Fwd_H264_32s_C1, transformResidual32s)
OXAVC_EXPORT(oxaiTransformQuantFwd4x4_H264_16s_C1, transformQuant4x4_16s)
OXAVC_EXPORT(oxaiTransformQuantFwd4x4_H264_16s32s_C1, transformQuant4x4_16s32s)
OXAVC_EXPORT(oxaiTransformQuantResidual_H264_16s_C1I, transformQuantResidual)
OXAVC_EXPORT(oxaiQuantizeResidual4x4Fwd_H264_16s_C1, quantize4x4_16s)
OXAVC_EXPORT(oxaiQuantizeResidual4x4Fwd_H264_16s32s_C1, quantize4x4_16s32s)
OXAVC_EXPORT(oxaiQuantizeResidual4x4Fwd_H264_32s_C1, quantize4x4_32s)
OXAVC_EXPORT(oxaiTransformFwdLuma8x8_H264_16s32s_C1, transform8x8_16s32s)
OXAVC_EXPORT(oxaiTransformFwdLuma8x8_H264_16s_C1, transform8x8_16s)
OXAVC_EXPORT(oxaiTransformLuma8x8Fwd_H264_16s_C1I, transform8x8InPlace)
OXAVC_EXPORT(oxaiQuantLuma8x8_H264_16s_C1, quant8x8_16s)
OXAVC_EXPORT(oxaiQuantLuma8x8_H264_32s_C1, quant8x8_32s)
OXAVC_EXPORT(oxaiGenScaleLevel4x4_H264_8u16s_C1, genScaleLevel4x4)
OXAVC_EXPORT(oxaiGenScaleLevel8x8_H264_8u16s_D2, genScaleLevel8x8)
OXAVC_EXPORT(oxaiTransformQuantChromaDC_H264_16s_C1I, transformQuantChromaDC)
OXAVC_EXPORT(oxaiTransformQuantFwdChromaDC2x2_H264_16s_C1I, chromaDc2x2<i16>)
OXAVC_EXPORT(oxaiTransformQuantFwdChromaDC2x2_H264_32s_C1I, chromaDc2x2<i32>)
OXAVC_EXPORT(oxaiTransformQuantFwdChromaDC2x4_H264_16s_C1I, chromaDc2x4<i16>)
OXAVC_EXPORT(oxaiTransformQuantFwdChromaDC2x4_H264_32s_C1I, chromaDc2x4<i32>)
OXAVC_EXPORT(oxaiTransformQuantLumaDC_H264_16s_C1I, transformQuantLumaDC)
OXAVC_EXPORT(oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I, lumaDc4x4_16s)
OXAVC_EXPORT(oxaiTransformQuantFwdLumaDC4x4_H264_32s_C1I, lumaDc4x4_32s)

}  // namespace oxavc
