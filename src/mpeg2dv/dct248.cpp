// The 2-4-8 DCTs of DV (IEC 61834-2): an 8-point DCT along each line and 4-point DCTs over the sums
// and the differences of an interlaced block's two fields; forward, inverse, and an inverse to a 4x4
// block at half size for reduced pictures. In place on 64 values.
//
// The passes are pmaddwd products of pairs of 16-bit inputs into 32-bit sums (which wrap), and pmulhw
// where a pass keeps the high half of a 16-bit product; 16-bit sums saturate where the procedure says so.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

inline Vec pairFactors(i32 a, i32 b) { return _mm_set1_epi32(i32(u32(u16(i16(a))) | u32(u16(i16(b))) << 16)); }
inline Vec madd(Vec pairs, i32 a, i32 b) { return _mm_madd_epi16(pairs, pairFactors(a, b)); }

// The low 16 bits of each 32-bit lane, sign-extended, so that packssdw keeps them exactly.
inline Vec low16(Vec v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
// (v + 2^(n - 1)) >> n in 32-bit lanes.
template <int N>
inline Vec roundShift(Vec v) {
  return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << (N - 1))), N);
}

inline void loadBlock(const i16* block, Vec (&rows)[8]) {
  for (int y = 0; y < 8; ++y) rows[y] = load<16>(block + 8 * y);
}
inline void storeBlock(i16* block, const Vec (&rows)[8]) {
  for (int y = 0; y < 8; ++y) store<16>(block + 8 * y, rows[y]);
}

// Forward. The vertical pass on the pairs of lines (2z, 2z + 1): field sums with factors (1, 1) and
// field differences with (1, -1), the 4-point DCT's products taken on the lines themselves.
// 27146 is 65536 tan(pi/8), rounded down.
template <bool Low>
void forwardColumns(const Vec (&rows)[8], int sign, Vec (&out)[8]) {
  Vec pair[4];
  for (int z = 0; z < 4; ++z)
    pair[z] = Low ? _mm_unpacklo_epi16(rows[2 * z], rows[2 * z + 1]) : _mm_unpackhi_epi16(rows[2 * z], rows[2 * z + 1]);
  const auto p = [&](int z, i32 k) { return madd(pair[z], k, sign * k); };
  const Vec a = _mm_add_epi32(p(0, 1), p(3, 1)), b = _mm_add_epi32(p(1, 1), p(2, 1));
  const Vec e = _mm_sub_epi32(p(0, 1), p(3, 1)), g = _mm_sub_epi32(p(1, 1), p(2, 1));
  const Vec eK = _mm_sub_epi32(p(0, 27146), p(3, 27146)), gK = _mm_sub_epi32(p(1, 27146), p(2, 27146));
  const int at = sign > 0 ? 0 : 4;
  out[at + 0] = low16(_mm_add_epi32(a, b));
  out[at + 2] = low16(_mm_sub_epi32(a, b));
  out[at + 1] = low16(_mm_add_epi32(e, roundShift<16>(gK)));
  out[at + 3] = low16(_mm_sub_epi32(roundShift<16>(eK), g));
}

// The row tables: E[h][k] = round(16384 c(h) cos((2k + 1) h pi / 16) / sqrt(2)) for the rows of even
// frequency, O[h][k] = round(16384 c(h) cos((2k + 1) h pi / 16) cos(pi / 8)) for the odd ones, each
// entry as the pmaddwd pair (M, M) on (r_k, r_(7-k)) for even h and (M, -M) for odd h.
constexpr i16 kEvenRows[8][4] = {{8192, 8192, 8192, 8192},     {11363, 9633, 6436, 2260},  {10703, 4433, -4433, -10703},
                                 {9633, -2260, -11363, -6436}, {8192, -8192, -8192, 8192}, {6436, -11363, 2260, 9633},
                                 {4433, -10703, 10703, -4433}, {2260, -6436, 9633, -11363}};
constexpr i16 kOddRows[8][4] = {{10703, 10703, 10703, 10703},   {14846, 12586, 8410, 2953},
                                {13985, 5793, -5793, -13985},   {12586, -2953, -14846, -8410},
                                {10703, -10703, -10703, 10703}, {8410, -14846, 2953, 12586},
                                {5793, -13985, 13985, -5793},   {2953, -8410, 12586, -14846}};

struct alignas(16) RowFactors {
  i16 f[8][8];
};
constexpr RowFactors rowFactors(const i16 (&table)[8][4]) {
  RowFactors r{};
  for (int h = 0; h < 8; ++h)
    for (int k = 0; k < 4; ++k)
      r.f[h][2 * k] = table[h][k], r.f[h][2 * k + 1] = i16(h % 2 ? -table[h][k] : table[h][k]);
  return r;
}
constexpr RowFactors kEvenFactors = rowFactors(kEvenRows), kOddFactors = rowFactors(kOddRows);

// (r0, r7, r1, r6, r2, r5, r3, r4).
alignas(16) constexpr u8 kMirrorPairs[16] = {0, 1, 14, 15, 2, 3, 12, 13, 4, 5, 10, 11, 6, 7, 8, 9};

inline Vec forwardRow(Vec row, const RowFactors& table) {
  const Vec pairs = _mm_shuffle_epi8(row, _mm_load_si128(reinterpret_cast<const Vec*>(kMirrorPairs)));
  Vec m[8];
  for (int h = 0; h < 8; ++h) m[h] = _mm_madd_epi16(pairs, _mm_load_si128(reinterpret_cast<const Vec*>(table.f[h])));
  const Vec low = _mm_hadd_epi32(_mm_hadd_epi32(m[0], m[1]), _mm_hadd_epi32(m[2], m[3]));
  const Vec high = _mm_hadd_epi32(_mm_hadd_epi32(m[4], m[5]), _mm_hadd_epi32(m[6], m[7]));
  return _mm_packs_epi32(roundShift<16>(low), roundShift<16>(high));
}

PrimStatus forward(i16* block) {
  if (anyNull(block)) return StatusNullPointer;
  Vec rows[8], low[8], high[8];
  loadBlock(block, rows);
  forwardColumns<true>(rows, 1, low), forwardColumns<true>(rows, -1, low);
  forwardColumns<false>(rows, 1, high), forwardColumns<false>(rows, -1, high);
  for (int y = 0; y < 8; ++y)
    rows[y] = forwardRow(_mm_packs_epi32(low[y], high[y]), y % 2 ? kOddFactors : kEvenFactors);
  storeBlock(block, rows);
  return StatusOk;
}

// Inverse, on the transposed block: register j holds coefficient j of every row, so the row pass is
// lane-wise. The constants are 16384 sqrt(2) cos and sin of pi/16, 3 pi/16 and pi/8, rounded down.
template <bool Low>
void inverseRowHalf(const Vec (&r)[8], Vec (&sums)[8], Vec (&t)[2]) {
  const auto pack = [](Vec u, Vec v) { return Low ? _mm_unpacklo_epi16(u, v) : _mm_unpackhi_epi16(u, v); };
  const Vec r04 = pack(r[0], r[4]), r26 = pack(r[2], r[6]), r17 = pack(r[1], r[7]), r35 = pack(r[3], r[5]);
  const Vec e0 = madd(r04, 16384, 16384), e1 = madd(r04, 16384, -16384);
  const Vec f0 = madd(r26, 21406, 8866), f1 = madd(r26, 8866, -21406);
  const Vec a = madd(r17, 22725, 4520), b = madd(r17, 4520, -22725);
  const Vec g = madd(r35, 19265, 12872), h = madd(r35, -12872, 19265);
  sums[0] = roundShift<15>(_mm_add_epi32(e0, f0)), sums[3] = roundShift<15>(_mm_sub_epi32(e0, f0));
  sums[1] = roundShift<15>(_mm_add_epi32(e1, f1)), sums[2] = roundShift<15>(_mm_sub_epi32(e1, f1));
  sums[4] = roundShift<15>(_mm_add_epi32(a, g)), sums[7] = roundShift<15>(_mm_add_epi32(b, h));
  const Vec ab = _mm_add_epi32(a, b), amb = _mm_sub_epi32(a, b), gh = _mm_add_epi32(g, h), hmg = _mm_sub_epi32(h, g);
  t[0] = low16(roundShift<14>(_mm_sub_epi32(ab, gh))), t[1] = low16(roundShift<14>(_mm_add_epi32(amb, hmg)));
}

// sat16((t * 11585 + 16384) >> 15) of 16-bit t, eight lanes.
inline Vec scaleByHalfRoot(Vec t) {
  const Vec ones = _mm_set1_epi16(1);
  const auto half = [&](Vec pairs) { return _mm_srai_epi32(madd(pairs, 11585, 16384), 15); };
  return _mm_packs_epi32(half(_mm_unpacklo_epi16(t, ones)), half(_mm_unpackhi_epi16(t, ones)));
}

// The 4-point inverse over rows `from`..`from` + 3 of each column.
inline void inverseColumns(const Vec* q, Vec* out) {
  const Vec p1 = _mm_slli_epi16(q[1], 2), p3 = _mm_slli_epi16(q[3], 2);
  const Vec e = _mm_adds_epi16(q[0], q[2]), o = _mm_subs_epi16(q[0], q[2]);
  const Vec t0 = _mm_adds_epi16(_mm_mulhi_epi16(p1, _mm_set1_epi16(21406)), _mm_mulhi_epi16(p3, _mm_set1_epi16(8866)));
  const Vec t1 = _mm_subs_epi16(_mm_mulhi_epi16(p1, _mm_set1_epi16(8866)), _mm_mulhi_epi16(p3, _mm_set1_epi16(21406)));
  const auto finish = [](Vec v) { return _mm_srai_epi16(_mm_adds_epi16(v, _mm_set1_epi16(32)), 6); };
  out[0] = finish(_mm_adds_epi16(e, t0)), out[1] = finish(_mm_adds_epi16(o, t1));
  out[2] = finish(_mm_subs_epi16(o, t1)), out[3] = finish(_mm_subs_epi16(e, t0));
}

PrimStatus inverse(i16* block) {
  if (anyNull(block)) return StatusNullPointer;
  Vec r[8];
  loadBlock(block, r);
  transpose8x8_16(r);
  for (Vec& v : r) v = _mm_slli_epi16(v, 4);
  Vec low[8], high[8], tLow[2], tHigh[2];
  inverseRowHalf<true>(r, low, tLow);
  inverseRowHalf<false>(r, high, tHigh);
  Vec s[8];  // a0..a3, b0, b1, b2, b3 in 16 bits
  for (int k = 0; k < 8; ++k) s[k] = _mm_packs_epi32(low[k], high[k]);
  s[5] = scaleByHalfRoot(_mm_packs_epi32(tLow[0], tHigh[0]));
  s[6] = scaleByHalfRoot(_mm_packs_epi32(tLow[1], tHigh[1]));
  for (int k = 0; k < 4; ++k) r[k] = _mm_adds_epi16(s[k], s[4 + k]), r[7 - k] = _mm_subs_epi16(s[k], s[4 + k]);
  transpose8x8_16(r);
  Vec sd[8];
  inverseColumns(r, sd);
  inverseColumns(r + 4, sd + 4);
  for (int z = 0; z < 4; ++z)
    r[2 * z] = _mm_adds_epi16(sd[z], sd[4 + z]), r[2 * z + 1] = _mm_subs_epi16(sd[z], sd[4 + z]);
  storeBlock(block, r);
  return StatusOk;
}

// Reduced inverse: T8[j][n] = 32767 c(j) cos((2n + 1) j pi / 16) and T4[r][z] = 32767 c(r) cos((2z + 1) r pi / 8),
// cut toward zero.
alignas(16) constexpr i16 kT8[8][8] = {{23169, 23169, 23169, 23169, 23169, 23169, 23169, 23169},
                                       {32137, 27244, 18204, 6392, -6392, -18204, -27244, -32137},
                                       {30272, 12539, -12539, -30272, -30272, -12539, 12539, 30272},
                                       {27244, -6392, -32137, -18204, 18204, 32137, 6392, -27244},
                                       {23169, -23169, -23169, 23169, 23169, -23169, -23169, 23169},
                                       {18204, -32137, 6392, 27244, -27244, -6392, 32137, -18204},
                                       {12539, -30272, 30272, -12539, -12539, 30272, -30272, 12539},
                                       {6392, -18204, 27244, -32137, 32137, -27244, 18204, -6392}};
// T4[r][z] for z = (0, 1) and (2, 3), each repeated over four columns.
alignas(16) constexpr i16 kT4[2][4][8] = {{{23169, 23169, 23169, 23169, 23169, 23169, 23169, 23169},
                                           {30272, 30272, 30272, 30272, 12539, 12539, 12539, 12539},
                                           {23169, 23169, 23169, 23169, -23169, -23169, -23169, -23169},
                                           {12539, 12539, 12539, 12539, -30272, -30272, -30272, -30272}},
                                          {{23169, 23169, 23169, 23169, 23169, 23169, 23169, 23169},
                                           {-12539, -12539, -12539, -12539, -30272, -30272, -30272, -30272},
                                           {-23169, -23169, -23169, -23169, 23169, 23169, 23169, 23169},
                                           {30272, 30272, 30272, 30272, -12539, -12539, -12539, -12539}}};

inline Vec constants(const i16* at) { return _mm_load_si128(reinterpret_cast<const Vec*>(at)); }

// The pairwise saturating tree ((v0 + v1) + (v2 + v3)) + ((v4 + v5) + (v6 + v7)).
inline Vec tree8(const Vec (&v)[8]) {
  const Vec a = _mm_adds_epi16(_mm_adds_epi16(v[0], v[1]), _mm_adds_epi16(v[2], v[3]));
  const Vec b = _mm_adds_epi16(_mm_adds_epi16(v[4], v[5]), _mm_adds_epi16(v[6], v[7]));
  return _mm_adds_epi16(a, b);
}

alignas(16) constexpr u8 kEvenLanes[16] = {0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13};
alignas(16) constexpr u8 kOddLanes[16] = {2, 3, 6, 7, 10, 11, 14, 15, 2, 3, 6, 7, 10, 11, 14, 15};

PrimStatus inverseReduced(i16* block) {
  if (anyNull(block)) return StatusNullPointer;
  Vec m[4];  // m_r,i in lanes i and again in lanes 4 + i
  for (int row = 0; row < 4; ++row) {
    const Vec x = _mm_slli_epi16(load<16>(block + 8 * row), 4);
    Vec p[8];
    for (int j = 0; j < 8; ++j) {
      const Vec xj = _mm_shuffle_epi8(x, _mm_set1_epi16(i16((2 * j + 1) << 8 | 2 * j)));
      p[j] = _mm_mulhi_epi16(xj, constants(kT8[j]));
    }
    const Vec y = tree8(p);
    const Vec even = _mm_shuffle_epi8(y, constants(reinterpret_cast<const i16*>(kEvenLanes)));
    const Vec odd = _mm_shuffle_epi8(y, constants(reinterpret_cast<const i16*>(kOddLanes)));
    m[row] = _mm_slli_epi16(_mm_srai_epi16(_mm_adds_epi16(even, odd), 5), 3);
  }
  for (int half = 0; half < 2; ++half) {
    const Vec a =
        _mm_adds_epi16(_mm_mulhi_epi16(m[0], constants(kT4[half][0])), _mm_mulhi_epi16(m[1], constants(kT4[half][1])));
    const Vec b =
        _mm_adds_epi16(_mm_mulhi_epi16(m[2], constants(kT4[half][2])), _mm_mulhi_epi16(m[3], constants(kT4[half][3])));
    store<16>(block + 8 * half, _mm_srai_epi16(_mm_adds_epi16(a, b), 3));
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDCT2x4x8Frw_16s_C1I, forward)
OXAVC_EXPORT(oxaiDCT2x4x8Inv_16s_C1I, inverse)
OXAVC_EXPORT(oxaiDCT8x4x2To4x4Inv_DV_16s_C1I, inverseReduced)

}  // namespace oxavc
