// The inverse 8x8 DCT of transposed coefficient blocks, to 8-bit samples or 16-bit residuals, one
// block or two interleaved channels, with a reduced path for blocks whose coefficients lie in the 4x4
// corner and fills for DC-only and empty blocks.
//
// Both passes are the direct even-odd transform with Q16 cosines (cos(k pi / 16) * 65536, truncated),
// in 32-bit arithmetic that wraps. pmaddwd forms the products of pairs of inputs; a cosine above 32767
// enters as C - 65536, and the missing x * 65536 is added back to the high half of the sum. That high
// half is exactly what each pass keeps: pass 1 keeps (y + 2^15) >> 16, and pass 2 keeps
// (y + 2^17 + 2^15) >> 18, which is (high half of y + 2^17 + 2^15) >> 2. So the corrections are sums of
// inputs taken modulo 2^16, in 16-bit lanes, and every input gives the exact wrapped result.
//
// The rounding of pass 2 is biased (2^15 above the midpoint of the shift by 18), so the transform does
// not meet IEEE 1180; its results are defined by the arithmetic above.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// cos(k pi / 16) * 65536, truncated, k = 1..7.
constexpr i32 kC1 = 64276, kC2 = 60547, kC3 = 54491, kC4 = 46340, kC5 = 36409, kC6 = 25079, kC7 = 12785;

// A 16-bit factor of pmaddwd for a 32-bit constant within -65536..65535: its value modulo 2^16.
constexpr i16 factor(i32 c) { return i16(u16(u32(c))); }

// The factor pair (a, b) in every 32-bit lane, for pmaddwd on inputs interleaved as (x_a, x_b).
inline Vec factors(i32 a, i32 b) { return _mm_set1_epi32(i32(u32(u16(factor(a))) | u32(u16(factor(b))) << 16)); }

inline Vec madd(Vec pairs, i32 a, i32 b) { return _mm_madd_epi16(pairs, factors(a, b)); }

// The even and odd halves of one transform: a_k and b_k in 32-bit lanes (without the x * 65536 terms),
// and the inputs that those terms multiply, summed in 16-bit lanes.
struct EvenOdd {
  Vec a[4], b[4];
};

// Four lanes of the full transform; x holds the inputs of one half interleaved by unpack.
template <bool Low>
[[gnu::always_inline]] inline EvenOdd fullSums(const Vec (&x)[8], Vec round) {
  const auto pack = [](Vec u, Vec v) { return Low ? _mm_unpacklo_epi16(u, v) : _mm_unpackhi_epi16(u, v); };
  const Vec x04 = pack(x[0], x[4]), x26 = pack(x[2], x[6]), x13 = pack(x[1], x[3]), x57 = pack(x[5], x[7]);
  const Vec e0 = _mm_add_epi32(madd(x04, kC4, kC4), round), e1 = _mm_add_epi32(madd(x04, kC4, -kC4), round);
  const Vec p = madd(x26, kC2, kC6), q = madd(x26, kC6, -kC2);
  EvenOdd s;
  s.a[0] = _mm_add_epi32(e0, p), s.a[1] = _mm_add_epi32(e1, q);
  s.a[2] = _mm_sub_epi32(e1, q), s.a[3] = _mm_sub_epi32(e0, p);
  s.b[0] = _mm_add_epi32(madd(x13, kC1, kC3), madd(x57, kC5, kC7));
  s.b[1] = _mm_add_epi32(madd(x13, kC3, -kC7), madd(x57, -kC1, -kC5));
  s.b[2] = _mm_add_epi32(madd(x13, kC5, -kC1), madd(x57, kC7, kC3));
  s.b[3] = _mm_add_epi32(madd(x13, kC7, -kC5), madd(x57, kC3, -kC1));
  return s;
}

// The same with x4..x7 zero.
template <bool Low>
[[gnu::always_inline]] inline EvenOdd reducedSums(const Vec (&x)[8], Vec round) {
  const auto pack = [](Vec u, Vec v) { return Low ? _mm_unpacklo_epi16(u, v) : _mm_unpackhi_epi16(u, v); };
  const Vec x02 = pack(x[0], x[2]), x13 = pack(x[1], x[3]);
  EvenOdd s;
  s.a[0] = _mm_add_epi32(madd(x02, kC4, kC2), round), s.a[1] = _mm_add_epi32(madd(x02, kC4, kC6), round);
  s.a[2] = _mm_add_epi32(madd(x02, kC4, -kC6), round), s.a[3] = _mm_add_epi32(madd(x02, kC4, -kC2), round);
  s.b[0] = madd(x13, kC1, kC3), s.b[1] = madd(x13, kC3, -kC7);
  s.b[2] = madd(x13, kC5, -kC1), s.b[3] = madd(x13, kC7, -kC5);
  return s;
}

// The sum of the inputs whose x * 65536 terms pmaddwd left out of a_k and b_k: each constant above
// 32767 (or below -32768) contributes its input with the constant's sign.
template <bool Reduced>
[[gnu::always_inline]] inline EvenOdd corrections(const Vec (&x)[8]) {
  const auto add = [](Vec u, Vec v) { return _mm_add_epi16(u, v); };
  const auto sub = [](Vec u, Vec v) { return _mm_sub_epi16(u, v); };
  EvenOdd c;
  if constexpr (Reduced) {
    // C4 and C2 are above 32767, -C2 below -32768; C6 and C7 fit.
    c.a[0] = add(x[0], x[2]), c.a[1] = x[0], c.a[2] = x[0], c.a[3] = sub(x[0], x[2]);
    c.b[0] = add(x[1], x[3]), c.b[1] = x[1], c.b[2] = sub(x[1], x[3]), c.b[3] = sub(_mm_setzero_si128(), x[3]);
  } else {
    const Vec e0 = add(x[0], x[4]), e1 = sub(x[0], x[4]);
    c.a[0] = add(e0, x[2]), c.a[1] = sub(e1, x[6]), c.a[2] = add(e1, x[6]), c.a[3] = sub(e0, x[2]);
    c.b[0] = add(add(x[1], x[3]), x[5]), c.b[1] = sub(sub(x[1], x[5]), x[7]);
    c.b[2] = add(sub(x[1], x[3]), x[7]), c.b[3] = sub(sub(x[5], x[3]), x[7]);
  }
  return c;
}

// One pass over eight lanes (or the low four, Lanes 4): out[n] = high half of (y_n + round), in 16 bits.
// Outputs n and 7 - n are a_n + b_n and a_n - b_n, formed one pair at a time.
template <bool Reduced, int Lanes>
[[gnu::always_inline]] inline void pass(const Vec (&x)[8], Vec round, Vec (&out)[8]) {
  const EvenOdd c = corrections<Reduced>(x);
  const EvenOdd low = Reduced ? reducedSums<true>(x, round) : fullSums<true>(x, round);
  const EvenOdd high = Lanes == 4 ? low : Reduced ? reducedSums<false>(x, round) : fullSums<false>(x, round);
  const auto keep = [](Vec l, Vec h, Vec fix) {
    return _mm_add_epi16(_mm_packs_epi32(_mm_srai_epi32(l, 16), _mm_srai_epi32(h, 16)), fix);
  };
  for (int n = 0; n < 4; ++n) {
    out[n] =
        keep(_mm_add_epi32(low.a[n], low.b[n]), _mm_add_epi32(high.a[n], high.b[n]), _mm_add_epi16(c.a[n], c.b[n]));
    out[7 - n] =
        keep(_mm_sub_epi32(low.a[n], low.b[n]), _mm_sub_epi32(high.a[n], high.b[n]), _mm_sub_epi16(c.a[n], c.b[n]));
  }
}

// Rows 0..3 of the transpose of the low four lanes of eight rows.
inline void transpose4x8_16(const Vec (&r)[8], Vec (&t)[8]) {
  const Vec a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpacklo_epi16(r[2], r[3]);
  const Vec a2 = _mm_unpacklo_epi16(r[4], r[5]), a3 = _mm_unpacklo_epi16(r[6], r[7]);
  const Vec b0 = _mm_unpacklo_epi32(a0, a1), b1 = _mm_unpackhi_epi32(a0, a1);
  const Vec b2 = _mm_unpacklo_epi32(a2, a3), b3 = _mm_unpackhi_epi32(a2, a3);
  t[0] = _mm_unpacklo_epi64(b0, b2), t[1] = _mm_unpackhi_epi64(b0, b2);
  t[2] = _mm_unpacklo_epi64(b1, b3), t[3] = _mm_unpackhi_epi64(b1, b3);
}

// The rows of the block before saturation: row r in register r, column c in lane c.
template <bool Reduced>
[[gnu::always_inline]] inline void inverseRows(const i16* coefficients, Vec (&rows)[8]) {
  Vec x[8], h[8];
  const Vec round1 = _mm_set1_epi32(32768), round2 = _mm_set1_epi32(163840);
  if constexpr (Reduced) {
    for (int u = 0; u < 4; ++u) x[u] = load<8>(coefficients + 8 * u);
    for (int u = 4; u < 8; ++u) x[u] = _mm_setzero_si128();
    pass<true, 4>(x, round1, h);
    transpose4x8_16(h, x);
  } else {
    for (int u = 0; u < 8; ++u) x[u] = load<16>(coefficients + 8 * u);
    pass<false, 8>(x, round1, h);
    transpose8x8_16(h);
    for (int v = 0; v < 8; ++v) x[v] = h[v];
  }
  pass<Reduced, 8>(x, round2, rows);
  for (Vec& row : rows) row = _mm_srai_epi16(row, 2);
}

// d = F / 8 truncated toward zero, in every lane.
inline Vec dcFill(const i16* coefficients) {
  const i32 f = coefficients[0];
  return _mm_set1_epi16(i16((f < 0 ? f + 7 : f) >> 3));
}

enum class Output { Samples, Residuals };

template <Output O>
using Element = std::conditional_t<O == Output::Samples, u8, i16>;

// Rows saturated to the output's range: for samples, rows 2k and 2k + 1 in the halves of register k.
template <Output O>
struct Block {
  static constexpr int kVecs = O == Output::Samples ? 4 : 8;
  Vec v[kVecs];

  void saturate(const Vec (&rows)[8]) {
    if constexpr (O == Output::Samples)
      for (int k = 0; k < 4; ++k) v[k] = _mm_packus_epi16(rows[2 * k], rows[2 * k + 1]);
    else
      for (int r = 0; r < 8; ++r)
        v[r] = _mm_max_epi16(_mm_min_epi16(rows[r], _mm_set1_epi16(255)), _mm_set1_epi16(-256));
  }
};

// The block by the path its count chooses, handed to `use`: each path hands over its own registers,
// so that no path's rows pass through memory to meet the others'.
template <Output O, class Use>
[[gnu::always_inline]] inline void withBlock(const i16* coefficients, i32 count, Use use) {
  const auto finish = [&](const Vec(&rows)[8]) {
    Block<O> block;
    block.saturate(rows);
    use(block);
  };
  Vec rows[8];
  if (count >= 10) {
    inverseRows<false>(coefficients, rows);
    finish(rows);
  } else if (count >= 1) {
    inverseRows<true>(coefficients, rows);
    finish(rows);
  } else {
    const Vec fill = count == 0 || O == Output::Samples ? dcFill(coefficients) : _mm_setzero_si128();
    for (Vec& row : rows) row = fill;
    finish(rows);
  }
}

template <Output O>
void storeBlock(Rows<Element<O>> out, const Block<O>& block) {
  if constexpr (O == Output::Samples) {
    for (int k = 0; k < 4; ++k) storeRows<8>(out, 2 * k, block.v[k]);
  } else {
    for (int r = 0; r < 8; ++r) store<16>(out[r], block.v[r]);
  }
}

template <Output O>
PrimStatus inverseOne(const i16* coefficients, Element<O>* destination, i32 step, i32 count) {
  if (anyNull(coefficients, destination)) return StatusNullPointer;
  if (step < 1) return StatusStepTooSmall;
  const Rows out{destination, step};
  withBlock<O>(coefficients, count, [&](const Block<O>& block) { storeBlock<O>(out, block); });
  return StatusOk;
}

// Two channels: the first block on the even elements of a row, the second on the odd.
template <Output O>
void storeBoth(Rows<Element<O>> out, const Block<O>& first, const Block<O>& second) {
  for (int k = 0; k < Block<O>::kVecs; ++k) {
    if constexpr (O == Output::Samples) {
      store<16>(out[2 * k], _mm_unpacklo_epi8(first.v[k], second.v[k]));
      store<16>(out[2 * k + 1], _mm_unpackhi_epi8(first.v[k], second.v[k]));
    } else {
      store<16>(out[k], _mm_unpacklo_epi16(first.v[k], second.v[k]));
      store<16>(out[k] + 8, _mm_unpackhi_epi16(first.v[k], second.v[k]));
    }
  }
}

// One channel's elements only: the other channel's are read and written back as they were.
template <Output O>
void storeChannel(Rows<Element<O>> out, const Block<O>& block, int channel) {
  const Vec mask = O == Output::Samples ? _mm_set1_epi16(i16(channel ? 0xFF00 : 0x00FF))
                                        : _mm_set1_epi32(channel ? i32(0xFFFF0000) : 0xFFFF);
  const auto put = [&](Element<O>* to, Vec spread) { store<16>(to, select(mask, spread, load<16>(to))); };
  for (int k = 0; k < Block<O>::kVecs; ++k) {
    const Vec v = block.v[k];
    if constexpr (O == Output::Samples) {
      put(out[2 * k], _mm_unpacklo_epi8(v, v));
      put(out[2 * k + 1], _mm_unpackhi_epi8(v, v));
    } else {
      put(out[k], _mm_unpacklo_epi16(v, v));
      put(out[k] + 8, _mm_unpackhi_epi16(v, v));
    }
  }
}

template <Output O>
PrimStatus inverseTwo(const i16* first, const i16* second, Element<O>* destination, i32 step, i32 firstCount,
                      i32 secondCount) {
  if (anyNull(first, second, destination)) return StatusNullPointer;
  if (step < 1) return StatusStepTooSmall;
  const Rows out{destination, step};
  Block<O> a;
  withBlock<O>(first, firstCount, [&](const Block<O>& block) { a = block; });
  // The second block is read after the first is stored; only a destination that overlaps it needs the
  // two stores apart.
  const auto* low = reinterpret_cast<const u8*>(destination);
  const auto* high = reinterpret_cast<const u8*>(out[7] + 16);
  const auto* block = reinterpret_cast<const u8*>(second);
  if (block + 128 <= low || block >= high) {
    withBlock<O>(second, secondCount, [&](const Block<O>& b) { storeBoth<O>(out, a, b); });
  } else {
    storeChannel<O>(out, a, 0);
    withBlock<O>(second, secondCount, [&](const Block<O>& b) { storeChannel<O>(out, b, 1); });
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDCT8x8Inv_AANTransposed_16s8u_C1R, inverseOne<Output::Samples>)
OXAVC_EXPORT(oxaiDCT8x8Inv_AANTransposed_16s_C1R, inverseOne<Output::Residuals>)
OXAVC_EXPORT(oxaiDCT8x8Inv_AANTransposed_16s8u_P2C2R, inverseTwo<Output::Samples>)
OXAVC_EXPORT(oxaiDCT8x8Inv_AANTransposed_16s_P2C2R, inverseTwo<Output::Residuals>)

}  // namespace oxavc
