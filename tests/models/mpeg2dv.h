// Scalar models of the MPEG-1/2 families: bit strings, dequantisation, scans and quantisers, written
// as plainly as the standards state them, in wide arithmetic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace oxavc::model {

// Bits as a string of '0' and '1', first bit first.
inline std::string bitsOf(uint64_t value, int length) {
  // The shift binds tighter than the mask, so k picks one bit from the top of the field down:
  // bitsOf(5, 4) gives "0101". A length of 0 gives an empty string, and length may not exceed 64,
  // the width of value.
  std::string bits;
  for (int k = length - 1; k >= 0; --k) bits += (value >> k & 1) ? '1' : '0';
  return bits;
}

// Packs bits into native words, bit 31 first, zero-filled, with `spare` words after the data.
inline std::vector<uint32_t> wordsOf(const std::string& bits, std::size_t spare = 2) {
  // The bit count is rounded up to whole words before the spare ones are added: 33 bits with two
  // spare words make four words, and an empty string still yields the spare zeros.
  std::vector<uint32_t> words((bits.size() + 31) / 32 + spare, 0);
  // Character i lands in word i / 32 at bit 31 - i % 32, so character 33 is bit 30 of the second
  // word. Words are built as numbers, so their byte order in memory is the machine's own.
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') words[i / 32] |= 1u << (31 - i % 32);
  return words;
}

// Gives -1, 0 or 1. The 0 for zero matters below: a zero level gets no half-step offset, and a
// zero result is not moved when made odd.
inline int64_t signOf(int64_t x) { return (x > 0) - (x < 0); }
inline int64_t saturate(int64_t x, int64_t low, int64_t high) { return std::min(std::max(x, low), high); }

// ISO/IEC 11172-2 2.4.4: intra level * W * 2QP / 16, non-intra (2 level + sign) * W * QP / 16; an even
// result moves one step toward 0; saturated.
inline int16_t dequantiseMpeg1(int64_t level, int64_t weight, int64_t qp, bool intra) {
  // Division truncates toward 0 for both signs. A non-intra level 3 with weight 16 and qp 2 gives
  // 7 * 16 * 2 / 16 = 14, which is even and so becomes 13.
  int64_t value = intra ? level * weight * 2 * qp / 16 : (2 * level + signOf(level)) * weight * qp / 16;
  // This runs before saturation, so the limits themselves remain reachable: -5000 moves to -4999
  // and is then cut to -2048, an even value.
  if (value % 2 == 0) value -= signOf(value);
  return int16_t(saturate(value, -2048, 2047));
}

// ISO/IEC 13818-2 7.4.2.3 and 7.4.3: the same over 32, saturated.
inline int16_t dequantiseMpeg2(int64_t level, int64_t weight, int64_t qp, bool intra) {
  // No step toward odd values here; the block functions below run mismatchControl once over the
  // finished block instead. Level -3 with weight 16 and qp 2 gives -7 * 16 * 2 / 32 = -7.
  const int64_t value = intra ? level * weight * 2 * qp / 32 : (2 * level + signOf(level)) * weight * qp / 32;
  return int16_t(saturate(value, -2048, 2047));
}

// 13818-2 7.4.4: an even sum toggles the lowest bit of coefficient 63.
inline void mismatchControl(int16_t* block) {
  // The sum must cover the saturated coefficients, so this has to run last. An all-zero block has
  // an even sum, and its coefficient 63 becomes 1.
  int64_t sum = 0;
  for (int k = 0; k < 64; ++k) sum += block[k];
  // Odd values go down and even ones up, for negative numbers too: -3 becomes -4 and -4 becomes
  // -3, exactly a flip of the lowest bit. A value in -2048..2047 therefore stays in that range.
  if (sum % 2 == 0) block[63] = int16_t(block[63] % 2 ? block[63] - 1 : block[63] + 1);
}

// The inverse quantisers of a block in place.
inline void dequantiseIntraBlock(int16_t* block, int64_t qp, const int16_t* weights) {
  // Coefficient 0 is skipped and must already hold its final value, because it still counts in the
  // parity sum. The factor 2 of the intra rule is cancelled here, hence 16 instead of 32 as
  // divisor.
  for (int k = 1; k < 64; ++k) block[k] = int16_t(saturate(block[k] * qp * weights[k] / 16, -2048, 2047));
  mismatchControl(block);
}
inline void dequantiseNonIntraBlock(int16_t* block, int64_t qp, const int16_t* weights) {
  // Coefficient 0 is treated like the rest in non-intra blocks. Null weights stand for a flat
  // matrix of 16.
  for (int k = 0; k < 64; ++k) block[k] = dequantiseMpeg2(block[k], weights ? weights[k] : 16, qp, false);
  mismatchControl(block);
}

// Forward, with reciprocal weights: (c * (16 / QP)) * m in single precision, truncated, clamped.
inline int16_t quantiseFloat(int16_t c, int32_t qp, float reciprocal) {
  const float scale = 16.0f / float(qp);
  // The volatile store forces the first product to be rounded to single precision on its own.
  // Merging the two factors, or keeping extra precision between them, could change the truncated
  // result by one. qp must not be 0.
  const volatile float x = float(c) * scale;  // two roundings, in this order
  const float y = x * reciprocal;
  // The limits are symmetric, so -2048 is never produced, unlike in the dequantisers.
  return int16_t(std::trunc(std::min(std::max(y, -2047.0f), 2047.0f)));
}

// Forward, without weights: a truncating division by QP through the 16-bit reciprocal.
inline int16_t quantiseFlat(int16_t c, int32_t qp) {
  // This early return bypasses the limit of 2047 as well: with qp 1 a coefficient of 5000 comes
  // back as 5000.
  if (qp < 2) return c;
  // The reciprocal is rounded to the nearest integer, so an exact multiple can land one below the
  // true quotient: for qp 3 it is 21845, and 9 * 21845 >> 16 is 2.
  const int64_t r = (qp / 2 + 65536) / qp;
  // Working on the magnitude makes the result symmetric around 0. The limit of 32767 affects just
  // -32768, whose magnitude does not fit a signed 16-bit value.
  const int64_t magnitude = std::min<int64_t>(std::abs(int64_t(c)), 32767);
  return int16_t(signOf(c) * std::min<int64_t>(magnitude * r >> 16, 2047));
}

inline int nonZero(const int16_t* values, int count) {
  return int(std::count_if(values, values + count, [](int16_t v) { return v != 0; }));
}

// Raster to scan order, keeping the first `count` non-zero coefficients where count is below 20.
inline void scanForward(const int16_t* source, int16_t* destination, int count, const uint8_t* scan) {
  // Counts the non-zero values met so far, including those past the limit. With count 2, the
  // values 5 0 3 7 become 5 0 3 0; a count of 0 or less clears the whole output.
  int kept = 0;
  for (int k = 0; k < 64; ++k) {
    // scan[k] is the raster position of the k-th coefficient in scan order. The source is read
    // while the destination is written, so the two must not overlap.
    const int16_t value = source[scan[k]];
    destination[k] = count >= 20 || (value != 0 && kept < count) ? value : 0;
    kept += value != 0;
  }
}

}  // namespace oxavc::model

namespace oxavc::model {

// The inverse DCT of a transposed block (element 8u + v holds horizontal frequency u, vertical v) as
// two passes of direct sums y_n = sum of x_u * K(u, n), K(u, n) = 65536 cos((2n + 1) u pi / 16) with
// the cosines truncated, in 32-bit arithmetic that wraps. Writes out[8r + c] before saturation.
inline int32_t idctCosine(int u, int n) {
  // Entry m is 65536 cos(m pi / 16), truncated, for the first quarter turn. Frequency 0 uses entry
  // 4, which is 65536 / sqrt(2), the usual weight of the constant term.
  static const int32_t kCosines[8] = {65536, 64276, 60547, 54491, 46340, 36409, 25079, 12785};
  if (u == 0) return kCosines[4];
  // A full turn is 32 steps. Angles past half a turn are mirrored, then those past a quarter
  // change sign: u = 3, n = 2 gives m = 15 and returns -kCosines[1]. An odd number times 1..7 is
  // never a multiple of 8, so the index stays inside the table.
  int m = (2 * n + 1) * u % 32;
  if (m > 16) m = 32 - m;
  return m > 8 ? -kCosines[16 - m] : kCosines[m];
}

inline void idctTransposed(const int16_t* coefficients, int count, bool residual, int32_t* out) {
  // Without a positive count just coefficient 0 can matter and the block is flat. A negative count
  // means an empty residual, filled with 0; in the non-residual case coefficient 0 is used even
  // then. The division by 8 truncates toward 0, whereas the full transform shifts.
  if (count < 1) {
    const int32_t fill = count < 0 && residual ? 0 : coefficients[0] / 8;
    for (int k = 0; k < 64; ++k) out[k] = fill;
  } else {
    // Below 10 coefficients just the 4x4 low-frequency corner is read, so anything outside it is
    // ignored. The untouched rows of h stay 0, which lets the second pass sum over eight rows in
    // both cases.
    const int inputs = count < 10 ? 4 : 8;
    int32_t h[8][8] = {};  // [v][column]
    for (int v = 0; v < inputs; ++v)
      for (int n = 0; n < 8; ++n) {
        // The start value is half of the 16-bit shift that follows. Unsigned sums make wrap-around
        // well defined; converting back to signed before the shift keeps the sign.
        uint32_t y = 32768;
        for (int u = 0; u < inputs; ++u) y += uint32_t(coefficients[8 * u + v]) * uint32_t(idctCosine(u, n));
        h[v][n] = int32_t(y) >> 16;
      }
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 8; ++r) {
        // The start value is 131072, half of the 18-bit shift, plus 32768, an eighth of one output
        // step.
        uint32_t y = 163840;
        for (int v = 0; v < 8; ++v) y += uint32_t(h[v][c]) * uint32_t(idctCosine(v, r));
        out[8 * r + c] = int32_t(y) >> 18;
      }
  }
  // The clamp also covers the flat fill above, so both paths obey the same range: -256..255 for a
  // residual, 0..255 for samples.
  for (int k = 0; k < 64; ++k) out[k] = residual ? std::clamp(out[k], -256, 255) : std::clamp(out[k], 0, 255);
}

}  // namespace oxavc::model

namespace oxavc::model {

// The 8x8 DCT pair of the two-channel entries, step by step: saturating 16-bit sums, shifts that keep
// 16 bits, mul(a, K) = floor(a K / 65536), and row matrices round(M_k b_j(n)) from their definition.
inline int32_t sat16(int64_t a) { return int32_t(std::clamp<int64_t>(a, -32768, 32767)); }
// Bits shifted out are lost and the result wraps instead of saturating: 5000 shifted by 3 is
// 40000, which reads back as -25536.
inline int32_t shl16(int32_t a, int n) { return int16_t(uint16_t(uint32_t(a) << n)); }
// The shift rounds toward minus infinity, so mulQ16(-1, 1) is -1. The constant is held in 32 bits,
// which lets factors above 32767 such as 43790 stay positive.
inline int32_t mulQ16(int32_t a, int32_t k) { return int32_t((int64_t(a) * k) >> 16); }
inline int32_t addS(int32_t a, int32_t b) { return sat16(int64_t(a) + b); }
inline int32_t subS(int32_t a, int32_t b) { return sat16(int64_t(a) - b); }

inline int32_t dctRowWeight(int k, int j, int n) {
  // k selects the scale that the column pass leaves out, j the frequency and n the sample. For k =
  // 0 and j = 0 the weight is exactly 16384, that is 1.0 with 14 fraction bits.
  const double pi = 3.14159265358979323846;
  const double m = k == 0 ? 16384.0 : 16384.0 * std::sqrt(2.0) * std::cos(k * pi / 16);
  const double b = j == 0 ? 1.0 : std::sqrt(2.0) * std::cos((2 * n + 1) * j * pi / 16);
  return int32_t(std::lround(m * b));
}
// The tangent form of the column pass leaves rows u and 8 - u short of the same cosine factor, so
// they share a weight matrix. Row 4 needs the same scale as row 0.
inline constexpr int kDctRowType[8] = {0, 1, 2, 3, 0, 3, 2, 1};

// x[8r + c] samples, F[8u + v] coefficients.
inline void dctForward(const int32_t* x, int16_t* f) {
  // Columns go first, by butterflies whose order of saturations is part of the result; rows follow
  // as direct matrix sums. y holds the column results, indexed by vertical frequency and then
  // column.
  int32_t y[8][8];
  for (int c = 0; c < 8; ++c) {
    const auto at = [&](int r) { return x[8 * r + c]; };
    const int32_t t0 = addS(at(0), at(7)), t7 = subS(at(0), at(7)), t1 = addS(at(1), at(6)), t6 = subS(at(1), at(6));
    const int32_t t2 = addS(at(2), at(5)), t5 = subS(at(2), at(5)), t3 = addS(at(3), at(4)), t4 = subS(at(3), at(4));
    // Here the sum is taken first and then shifted, while tp12 and tm12 shift first and then add
    // with saturation. The two orders differ once values leave the 16-bit range, so they are not
    // interchangeable.
    const int32_t tp03 = shl16(addS(t0, t3), 3), tm03 = shl16(subS(t0, t3), 3);
    const int32_t tp12 = addS(shl16(t1, 3), shl16(t2, 3)), tm12 = subS(shl16(t1, 3), shl16(t2, 3));
    y[0][c] = addS(tp03, tp12), y[4][c] = subS(tp03, tp12);
    // 27146 is 65536 tan(pi / 8). The forced lowest bit is part of the result being modelled:
    // dropping any of these "| 1" terms changes coefficients.
    y[2][c] = addS(tm03, mulQ16(tm12, 27146)) | 1, y[6][c] = subS(mulQ16(tm03, 27146), tm12) | 1;
    // 23170 is 65536 cos(pi / 4) / 2. The halved factor is made up by shifting 4 here rather than
    // 3, so these terms match t4 and t7 in scale.
    const int32_t tp65 = mulQ16(addS(shl16(t6, 4), shl16(t5, 4)), 23170) | 1;
    const int32_t tm65 = mulQ16(subS(shl16(t6, 4), shl16(t5, 4)), 23170);
    const int32_t tp465 = addS(shl16(t4, 3), tm65), tm465 = subS(shl16(t4, 3), tm65);
    const int32_t tp765 = addS(shl16(t7, 3), tp65), tm765 = subS(shl16(t7, 3), tp65);
    // 13036 and 43790 are 65536 times tan(pi / 16) and tan(3 pi / 16). The common cosine of each
    // row is supplied later by dctRowWeight.
    y[1][c] = addS(tp765, mulQ16(tp465, 13036)) | 1, y[7][c] = subS(mulQ16(tp765, 13036), tp465);
    y[3][c] = subS(tm765, mulQ16(tm465, 43790)), y[5][c] = addS(mulQ16(tm765, 43790), tm465);
  }
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      uint32_t acc = 524288;
      for (int i = 0; i < 4; ++i) {
        // A cosine row is symmetric about the middle for even v and antisymmetric for odd v, so
        // folding the row into sums or differences leaves four products instead of eight. The fold
        // saturates, which the full sum would not.
        const int32_t e = v % 2 ? subS(y[u][i], y[u][7 - i]) : addS(y[u][i], y[u][7 - i]);
        acc += uint32_t(dctRowWeight(kDctRowType[u], v, i)) * uint32_t(e);
      }
      // The start value 524288 is half of the 20-bit shift, giving rounding to nearest before
      // saturation.
      f[8 * u + v] = int16_t(sat16(int32_t(acc) >> 20));
    }
}

inline void dctInverse(const int16_t* f, int32_t* x) {
  // One rounding term for each coefficient row. The 65536 of row 0 is 32 after the shift by 11,
  // half of the final shift by 6; since row 0 is added into every output sample, it rounds the end
  // result too.
  static const int32_t kRounding[8] = {65536, 2901, 2260, 1704, 1024, 455, 512, 373};
  int32_t r[8][8];
  for (int u = 0; u < 8; ++u)
    for (int n = 0; n < 4; ++n) {
      // The row's rounding term sits in the even half, so it reaches both e + o and e - o. Sample
      // n and its mirror 7 - n differ just in the sign of the odd half.
      uint32_t e = uint32_t(kRounding[u]), o = 0;
      for (int j = 0; j < 8; j += 2) e += uint32_t(dctRowWeight(kDctRowType[u], j, n)) * uint32_t(f[8 * u + j]);
      for (int j = 1; j < 8; j += 2) o += uint32_t(dctRowWeight(kDctRowType[u], j, n)) * uint32_t(f[8 * u + j]);
      r[u][n] = sat16(int32_t(e + o) >> 11), r[u][7 - n] = sat16(int32_t(e - o) >> 11);
    }
  for (int n = 0; n < 8; ++n) {
    const auto R = [&](int u) { return r[u][n]; };
    // The column pass applies the same tangents as dctForward, turned the other way, and again
    // relies on dctRowWeight for the missing cosine of each row.
    const int32_t a = addS(R(3), mulQ16(R(5), 43790)), b = subS(R(5), mulQ16(R(3), 43790));
    const int32_t c = subS(mulQ16(R(1), 13036), R(7)), d = addS(R(1), mulQ16(R(7), 13036));
    const int32_t o0 = addS(d, a), o3 = addS(c, b), ff = subS(d, a), g = subS(c, b);
    // 46341 is 65536 cos(pi / 4), rounded. Only the two middle odd terms need this turn; o0 and o3
    // are used as they are.
    const int32_t o1 = mulQ16(addS(ff, g), 46341), o2 = mulQ16(subS(ff, g), 46341);
    const int32_t h = addS(R(2), mulQ16(R(6), 27146)), l = subS(mulQ16(R(2), 27146), R(6));
    const int32_t p = addS(R(0), R(4)), q = subS(R(0), R(4));
    const int32_t e0 = addS(p, h), e3 = subS(p, h), e1 = addS(q, l), e2 = subS(q, l);
    const int32_t z[8] = {addS(e0, o0), addS(e1, o1), addS(e2, o2), addS(e3, o3),
                          subS(e3, o3), subS(e2, o2), subS(e1, o1), subS(e0, o0)};
    // Six fraction bits are removed and the result is limited to a byte range, so this inverse
    // yields samples, not signed residuals.
    for (int k = 0; k < 8; ++k) x[8 * k + n] = std::clamp(z[k] >> 6, 0, 255);
  }
}

}  // namespace oxavc::model

namespace oxavc::model {

// DV dequantisation, position by position.
inline int16_t low16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }
inline int32_t high16(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 16); }

inline void dvDequantise(int16_t* c, const int16_t* t) {
  // The product keeps its upper 16 bits before the multiplication by 4, so the lowest two bits of
  // a result are 0: c = 100 and t = 16384 give 25, then 100.
  for (int i = 0; i < 64; ++i) c[i] = low16(int64_t(high16(c[i], t[i])) * 4);
}
inline void dvDequantiseWeighted(int16_t* c, const uint16_t* q, const int16_t* w) {
  // The multiplier is reinterpreted as signed, and the first product wraps to 16 bits before the
  // weight is applied. With c = 80, q = 2 and w = 16384 this is 10 * 2 = 20, then 5.
  for (int i = 0; i < 64; ++i) c[i] = int16_t(high16(low16(int64_t(c[i] >> 3) * int16_t(q[i])), w[i]));
}
inline void dvDequantiseWeighted100(int16_t* c, const int16_t* w, int32_t step) {
  const int16_t q = low16(step);
  // Two different overflow rules apply: the product with the step wraps to 16 bits, the weighted
  // one saturates. Coefficient 0 is left out and below is just shifted, with neither weight nor
  // step.
  for (int i = 1; i < 64; ++i) c[i] = int16_t(sat16((int64_t(low16(int64_t(c[i] >> 6) * q)) * w[i]) >> 5));
  c[0] = int16_t(c[0] >> 5);
}

// The 2-4-8 procedures, step by step.
inline int32_t wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

inline void dct248Forward(int16_t* b) {
  // kE serves the even rows and kO the odd ones. kO is kE times sqrt(2) cos(pi / 8), the factor
  // that the tangent form of the vertical pass leaves out of rows 1 and 3 of each half.
  static const int32_t kE[8][4] = {{8192, 8192, 8192, 8192},     {11363, 9633, 6436, 2260},
                                   {10703, 4433, -4433, -10703}, {9633, -2260, -11363, -6436},
                                   {8192, -8192, -8192, 8192},   {6436, -11363, 2260, 9633},
                                   {4433, -10703, 10703, -4433}, {2260, -6436, 9633, -11363}};
  static const int32_t kO[8][4] = {{10703, 10703, 10703, 10703},   {14846, 12586, 8410, 2953},
                                   {13985, 5793, -5793, -13985},   {12586, -2953, -14846, -8410},
                                   {10703, -10703, -10703, 10703}, {8410, -14846, 2953, 12586},
                                   {5793, -13985, 13985, -5793},   {2953, -8410, 12586, -14846}};
  const auto R = [](int64_t v) { return wrap32(v + 32768) >> 16; };
  int16_t rows[64];
  for (int x = 0; x < 8; ++x)
    for (int part = 0; part < 2; ++part) {
      int32_t p[4];
      for (int z = 0; z < 4; ++z) p[z] = part ? b[16 * z + x] - b[16 * z + 8 + x] : b[16 * z + x] + b[16 * z + 8 + x];
      const int32_t a = p[0] + p[3], bb = p[1] + p[2], e = p[0] - p[3], g = p[1] - p[2];
      int16_t* out = rows + 32 * part + x;
      out[0] = low16(a + bb), out[16] = low16(a - bb);
      out[8] = low16(wrap32(int64_t(e) + R(int64_t(g) * 27146)));
      out[24] = low16(wrap32(int64_t(R(int64_t(e) * 27146)) - g));
    }
  for (int y = 0; y < 8; ++y)
    for (int h = 0; h < 8; ++h) {
      uint32_t sum = 32768;
      for (int k = 0; k < 4; ++k) {
        // The same fold as in dctForward, but with plain 32-bit sums instead of saturating ones.
        const int32_t s = h % 2 ? rows[8 * y + k] - rows[8 * y + 7 - k] : rows[8 * y + k] + rows[8 * y + 7 - k];
        sum += uint32_t((y % 2 ? kO : kE)[h][k]) * uint32_t(s);
      }
      b[8 * y + h] = low16(int32_t(sum) >> 16);
    }
}

inline void dct248Inverse(int16_t* b) {
  // Shift with rounding to nearest. The value wraps to 32 bits before the shift, so the wide
  // arguments do not hide an overflow.
  const auto sh = [](int64_t v, int n) { return wrap32(v + (int64_t(1) << (n - 1))) >> n; };
  for (int y = 0; y < 8; ++y) {
    int32_t r[8];
    // Four fraction bits are added with wrap-around: inputs in -2048..2047 survive, while 2048
    // turns into -32768. The row is copied to r, so it can be overwritten below.
    for (int j = 0; j < 8; ++j) r[j] = low16(int32_t(b[8 * y + j]) * 16);
    const int64_t e0 = 16384 * int64_t(r[0] + r[4]), e1 = 16384 * int64_t(r[0] - r[4]);
    const int64_t f0 = 21406 * int64_t(r[2]) + 8866 * int64_t(r[6]), f1 = 8866 * int64_t(r[2]) - 21406 * int64_t(r[6]);
    const int32_t a[4] = {sat16(sh(e0 + f0, 15)), sat16(sh(e1 + f1, 15)), sat16(sh(e1 - f1, 15)),
                          sat16(sh(e0 - f0, 15))};
    const int64_t A = 22725 * int64_t(r[1]) + 4520 * int64_t(r[7]), B = 4520 * int64_t(r[1]) - 22725 * int64_t(r[7]);
    const int64_t G = 19265 * int64_t(r[3]) + 12872 * int64_t(r[5]), H = 19265 * int64_t(r[5]) - 12872 * int64_t(r[3]);
    // t1 and t2 wrap to 16 bits while the neighbouring terms saturate. The shift by 14 followed by
    // 11585 / 32768 amounts to a factor of cos(pi / 4) at the scale of the shifts by 15.
    const int32_t t1 = low16(sh(A + B - G - H, 14)), t2 = low16(sh(A - B - G + H, 14));
    const int32_t bb[4] = {sat16(sh(A + G, 15)), sat16(sh(int64_t(t1) * 11585, 15)), sat16(sh(int64_t(t2) * 11585, 15)),
                           sat16(sh(B + H, 15))};
    for (int k = 0; k < 4; ++k)
      b[8 * y + k] = int16_t(addS(a[k], bb[k])), b[8 * y + 7 - k] = int16_t(subS(a[k], bb[k]));
  }
  for (int x = 0; x < 8; ++x) {
    // Both halves of a column must be finished before anything is stored, because the output lines
    // interleave over the inputs of both.
    int32_t sd[2][4];
    for (int part = 0; part < 2; ++part) {
      const auto q = [&](int k) { return int32_t(b[8 * (4 * part + k) + x]); };
      // The multiplication by 4 wraps, so it is exact for -8192..8191. With it, 21406 and 8866 act
      // as about 1.307 and 0.541 after high16 drops 16 bits.
      const int32_t p1 = low16(q(1) * 4), p3 = low16(q(3) * 4);
      const int32_t e = addS(q(0), q(2)), o = subS(q(0), q(2));
      const int32_t t0 = addS(high16(p1, 21406), high16(p3, 8866)), t1 = subS(high16(p1, 8866), high16(p3, 21406));
      sd[part][0] = addS(addS(e, t0), 32) >> 6, sd[part][1] = addS(addS(o, t1), 32) >> 6;
      sd[part][2] = addS(subS(o, t1), 32) >> 6, sd[part][3] = addS(subS(e, t0), 32) >> 6;
    }
    for (int z = 0; z < 4; ++z)
      b[8 * 2 * z + x] = int16_t(addS(sd[0][z], sd[1][z])), b[8 * (2 * z + 1) + x] = int16_t(subS(sd[0][z], sd[1][z]));
  }
}

// Produces a 4x4 block from rows 0..3 alone, the half that holds sums of line pairs in
// dct248Forward; rows 4..7 do not contribute. The result is packed into b[0..15] with four values
// a row, and the rest of b is left as it was.
inline void dct248InverseReduced(int16_t* b) {
  // Basis values are truncated toward 0, not rounded; frequency 0 gives 23169.
  const auto t8 = [](int j, int n) {
    const double pi = 3.14159265358979323846;
    return int32_t(32767 * (j ? 1 : std::sqrt(0.5)) * std::cos(pi * (2 * n + 1) * j / 16));
  };
  const auto t4 = [](int r, int z) {
    const double pi = 3.14159265358979323846;
    return int32_t(32767 * (r ? 1 : std::sqrt(0.5)) * std::cos(pi * (2 * z + 1) * r / 8));
  };
  int32_t m[4][4];
  for (int r = 0; r < 4; ++r) {
    int32_t y[8];
    for (int n = 0; n < 8; ++n) {
      int32_t p[8];
      for (int j = 0; j < 8; ++j) p[j] = high16(low16(int32_t(b[8 * r + j]) * 16), t8(j, n));
      // The grouping of the saturating additions matters, since another order could saturate at a
      // different point.
      y[n] = addS(addS(addS(p[0], p[1]), addS(p[2], p[3])), addS(addS(p[4], p[5]), addS(p[6], p[7])));
    }
    // Neighbouring samples are added in pairs, which reduces eight columns to four.
    for (int i = 0; i < 4; ++i) m[r][i] = addS(y[2 * i], y[2 * i + 1]) >> 5;
  }
  for (int i = 0; i < 4; ++i)
    for (int z = 0; z < 4; ++z) {
      int32_t w[4];
      for (int r = 0; r < 4; ++r) w[r] = high16(low16(m[r][i] * 8), t4(r, z));
      // m was completed first because these writes overlap the coefficients it is made from.
      b[4 * z + i] = int16_t(addS(addS(w[0], w[1]), addS(w[2], w[3])) >> 3);
    }
}

}  // namespace oxavc::model

namespace oxavc::model {

// DV output conversion: the bytes of one macroblock's area, row by row, from its slots as the
// placement of each form names them. luma(y, x) and chroma(slot, y, j) give the source values.
struct DvArea {
  // Sizes count pixels, while a row holds two bytes for each pixel: a width of 16 gives 32 bytes.
  int width, height;  // pixels
  std::vector<std::vector<uint8_t>> rows;
};

// Moves signed values centred on 0 to byte range: -200 gives 0, 0 gives 128 and 200 gives 255.
inline uint8_t dvByte(int v) { return uint8_t(std::clamp(v + 128, 0, 255)); }

template <class Luma, class Chroma>
DvArea dvArea(int width, int height, Luma luma, Chroma chroma) {
  DvArea area{width, height, {}};
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    // Two pixels share one chroma pair, so width has to be even. The byte order is luma, slot 5,
    // luma, slot 4, and j counts pixel pairs, not pixels.
    for (int j = 0; j < width / 2; ++j) {
      row.push_back(dvByte(luma(y, 2 * j)));
      row.push_back(dvByte(chroma(5, y, j)));
      row.push_back(dvByte(luma(y, 2 * j + 1)));
      row.push_back(dvByte(chroma(4, y, j)));
    }
    area.rows.push_back(row);
  }
  return area;
}

// The four-by-four variants whose names end in Half, apart from the Dv100 pair, read slots as
// packed rows of four values, the layout dct248InverseReduced leaves behind.
enum class DvForm { F411, F411Edge, F420, F422, F411Half, F411EdgeHalf, F420Half, F422Half, Dv100Half0, Dv100Half1 };

inline DvArea dvOutput(DvForm form, const int16_t* mb) {
  const auto v = [&](int slot, int at) { return int(mb[64 * slot + at]); };
  // Doubles the chroma columns: even positions copy a sample, odd ones average it with the next,
  // rounded down. Samples 10 and 13 give 10, 11, 13. The last sample of a group is repeated, so
  // nothing is read from beyond it.
  const auto widened = [&](int slot, int y, int j, int first, int count) {  // group of `count` from `first`
    const int i = j / 2;
    if (j % 2 == 0) return v(slot, 8 * y + first + i);
    if (i == count - 1) return v(slot, 8 * y + first + i);
    return (v(slot, 8 * y + first + i) + v(slot, 8 * y + first + i + 1)) >> 1;
  };
  switch (form) {
    case DvForm::F411:
      return dvArea(
          32, 8, [&](int y, int x) { return v(x / 8, 8 * y + x % 8); },
          [&](int s, int y, int j) { return widened(s, y, j, 0, 8); });
    // The four luma slots form a square. The eight chroma rows are used twice: columns 0..3 for
    // the upper eight lines, columns 4..7 for the lower eight.
    case DvForm::F411Edge:
      return dvArea(
          16, 16, [&](int y, int x) { return v(x / 8 + (y / 8) * 2, 8 * (y % 8) + x % 8); },
          [&](int s, int y, int j) { return widened(s, y % 8, j, 4 * (y / 8), 4); });
    case DvForm::F420:
      return dvArea(
          16, 16, [&](int y, int x) { return v(x / 8 + (y / 8) * 2, 8 * (y % 8) + x % 8); },
          [&](int s, int y, int j) { return v(s, 8 * (2 * (y / 4) + y % 2) + j); });
    // Luma comes from slots 0 and 2; slots 1 and 3 are not read in this form.
    case DvForm::F422:
      return dvArea(
          16, 8, [&](int y, int x) { return v(x < 8 ? 0 : 2, 8 * y + x % 8); },
          [&](int s, int y, int j) { return v(s, 8 * y + j); });
    // Chroma is repeated for two pixel pairs here, without the averaging of the full-size form.
    case DvForm::F411Half:
      return dvArea(
          16, 4, [&](int y, int x) { return v(x / 4, 4 * y + x % 4); },
          [&](int s, int y, int j) { return v(s, 4 * y + j / 2); });
    case DvForm::F411EdgeHalf:
      return dvArea(
          8, 8, [&](int y, int x) { return v(x / 4 + (y / 4) * 2, 4 * (y % 4) + x % 4); },
          [&](int s, int y, int j) { return v(s, 4 * (y % 4) + (y / 4) * 2 + j / 2); });
    // Adjacent lines share a chroma row, 0 0 1 1, unlike the alternating order of the full-size
    // form.
    case DvForm::F420Half:
      return dvArea(
          8, 8, [&](int y, int x) { return v(x / 4 + (y / 4) * 2, 4 * (y % 4) + x % 4); },
          [&](int s, int y, int j) { return v(s, 4 * (y / 2) + j); });
    case DvForm::F422Half:
      return dvArea(
          8, 4, [&](int y, int x) { return v(x < 4 ? 0 : 2, 4 * y + x % 4); },
          [&](int s, int y, int j) { return v(s, 4 * y + j); });
    case DvForm::Dv100Half0:
    case DvForm::Dv100Half1: {
      // h selects the slots: luma from 0 and 1 or from 2 and 3, chroma from 4 and 6 or from 5 and
      // 7. mb must therefore hold eight slots.
      const int h = form == DvForm::Dv100Half1;
      return dvArea(
          16, 8, [&](int y, int x) { return v(2 * h + x / 8, 8 * y + x % 8); },
          [&](int s, int y, int j) { return v(s == 4 ? 4 + h : 6 + h, 8 * y + j); });
    }
  }
  return {};
}

}  // namespace oxavc::model

namespace oxavc::model {

// DV zoom-out: group averages of one slot's values. Rounded down over saturating sums (rows top down,
// then column sums in pairs), or exact sums divided with truncation.
inline int floorGroup(const int16_t* slot, int row, int rows, int column, int columns) {
  // Sized for the widest group; columns must be 1, 2 or 4.
  int v[4];
  for (int c = 0; c < columns; ++c) {
    v[c] = slot[8 * row + column + c];
    for (int r = 1; r < rows; ++r) v[c] = sat16(int64_t(v[c]) + slot[8 * (row + r) + column + c]);
  }
  // With four columns the pairs are 0 with 2 and 1 with 3. Each step saturates, so the pairing can
  // affect the result for large values.
  const int sum = columns == 1   ? v[0]
                  : columns == 2 ? sat16(int64_t(v[0]) + v[1])
                                 : sat16(int64_t(sat16(int64_t(v[0]) + v[2])) + sat16(int64_t(v[1]) + v[3]));
  // Finds the shift for the group size, which must be a power of two: a 2x2 group shifts by 2, a
  // 4x4 group by 4.
  int shift = 0;
  while ((1 << shift) < rows * columns) ++shift;
  return sum >> shift;
}
inline int truncatedGroup(const int16_t* slot, int row, int rows, int column, int columns) {
  int sum = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) sum += slot[8 * (row + r) + column + c];
  // Truncates toward 0, so a 2x2 group summing to -1 gives 0 here but -1 in floorGroup. The int
  // sum cannot overflow for the group sizes used.
  return sum / (rows * columns);
}

enum class DvZoom { Z2_411, Z2_411Edge, Z4_411, Z4_411Edge, Z8_411, Z8_2x2, Z2_420, Z4_420, Z2_422, Z4_422, Z8_422 };

inline DvArea dvZoom(DvZoom form, const int16_t* mb) {
  const auto slot = [&](int s) { return mb + 64 * s; };
  const auto f = [&](int s, int row, int rows, int column, int columns) {
    return floorGroup(slot(s), row, rows, column, columns);
  };
  const auto t = [&](int s, int row, int rows, int column, int columns) {
    return truncatedGroup(slot(s), row, rows, column, columns);
  };
  switch (form) {
    // Luma averages 2x2 groups, but chroma just two rows of one column, as its columns already
    // cover twice the distance.
    case DvZoom::Z2_411:
      return dvArea(
          16, 4, [&](int y, int x) { return f(x / 4, 2 * y, 2, 2 * (x % 4), 2); },
          [&](int s, int y, int j) { return f(s, 2 * y, 2, j, 1); });
    case DvZoom::Z2_411Edge:
      return dvArea(
          8, 8, [&](int y, int x) { return f(y / 4 * 2 + x / 4, 2 * (y % 4), 2, 2 * (x % 4), 2); },
          [&](int s, int y, int j) { return f(s, 2 * (y % 4), 2, 4 * (y / 4) + j, 1); });
    case DvZoom::Z4_411:
      return dvArea(
          8, 2, [&](int y, int x) { return f(x / 2, 4 * y, 4, 4 * (x % 2), 4); },
          [&](int s, int y, int j) { return f(s, 4 * y, 4, 2 * j, 2); });
    case DvZoom::Z4_411Edge:
      return dvArea(
          4, 4, [&](int y, int x) { return f(y / 2 * 2 + x / 2, 4 * (y % 2), 4, 4 * (x % 2), 4); },
          [&](int s, int y, int j) { return f(s, 4 * (y % 2), 4, 4 * (y / 2) + 2 * j, 2); });
    // The zoom by 8 takes the first value of each slot directly, with no averaging.
    case DvZoom::Z8_411:
      return dvArea(
          4, 1, [&](int, int x) { return int(slot(x)[0]); }, [&](int s, int, int) { return int(slot(s)[0]); });
    case DvZoom::Z8_2x2:
      return dvArea(
          2, 2, [&](int y, int x) { return int(slot(2 * y + x)[0]); },
          [&](int s, int, int) { return int(slot(s)[0]); });
    // Two output lines share one 2x2 chroma group, since chroma has half as many rows as luma in
    // this form.
    case DvZoom::Z2_420:
      return dvArea(
          8, 8, [&](int y, int x) { return f(y / 4 * 2 + x / 4, 2 * (y % 4), 2, 2 * (x % 4), 2); },
          [&](int s, int y, int j) { return f(s, 2 * (y / 2), 2, 2 * j, 2); });
    case DvZoom::Z4_420:
      return dvArea(
          4, 4, [&](int y, int x) { return f(y / 2 * 2 + x / 2, 4 * (y % 2), 4, 4 * (x % 2), 4); },
          [&](int s, int y, int j) { return f(s, 2 * y, 2, 4 * j, 4); });
    // The 422 forms use the truncating average t, and read luma from slots 0 and 2.
    case DvZoom::Z2_422:
      return dvArea(
          8, 4, [&](int y, int x) { return t(x < 4 ? 0 : 2, 2 * y, 2, 2 * (x % 4), 2); },
          [&](int s, int y, int j) { return t(s, 2 * y, 2, 2 * j, 2); });
    case DvZoom::Z4_422:
      return dvArea(
          4, 2, [&](int y, int x) { return t(x < 2 ? 0 : 2, 4 * y, 4, 4 * (x % 2), 4); },
          [&](int s, int y, int j) { return t(s, 4 * y, 4, 4 * j, 4); });
    case DvZoom::Z8_422:
      return dvArea(
          2, 1, [&](int, int x) { return int(slot(2 * x)[0]); }, [&](int s, int, int) { return int(slot(s)[0]); });
  }
  return {};
}

}  // namespace oxavc::model
