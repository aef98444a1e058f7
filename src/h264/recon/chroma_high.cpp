// Chroma macroblock reconstruction from per-component records: 4:2:0 of high bit depths and 4:2:2
// (8x16 blocks) of 8 bits and high bit depths, residual and intra forms. A component's DC set, AC
// blocks and samples are few and the records make each call a walk over small blocks: the DC
// transforms and the 16-bit 4:2:2 block transform are scalar; 32-bit blocks use the vector kernels.
#include "frame/export.h"
#include "h264/recon/intra_predict_high.h"
#include "h264/recon/residual.h"

namespace oxavc::h264 {
namespace {

// One component as the records give it, in a common form.
template <class Sample, class Level>
struct Component {
  Level** cursor;
  Sample* plane;
  std::ptrdiff_t step;  // in samples
  u32 cbp;
  i32 qp;
  const i16* levelScale;
  bool bypassed;
  Sample* at(int x, int y) const { return plane + y * step + x; }
};

template <class Level>
Level* take(Level** cursor, int count) {
  Level* values = *cursor;
  *cursor = values + count;  // written back at once: both records may hold one cursor
  return values;
}

// p + r with r limited to -limit..limit, clipped to 0..high.
inline i32 addClipped(i32 p, i32 r, i32 high, i32 limit) {
  return i32(clampTo<i64>(i64(p) + clampTo(r, -limit, limit), 0, high));
}

// ---------------------------------------------------------------------------------------------
// DC sets.

// 4:2:0, 32-bit: dcC = ((f x LS[0]) << QP / 6) >> 5, wrapping, in one register: a = c0 + c2,
// b = c1 + c3, d = c0 - c2, e = c1 - c3, then f = (a + b, a - b, d + e, d - e).
void dc420Wide(i32* c, i32 qp, const i16* levelScale) {
  const Vec v = load<16>(c), swapped = _mm_shuffle_epi32(v, 0x4e);
  const Vec abde = _mm_unpacklo_epi64(_mm_add_epi32(v, swapped), _mm_sub_epi32(v, swapped));
  const Vec negate = _mm_setr_epi32(0, -1, 0, -1), second = _mm_shuffle_epi32(abde, 0xf5);
  const Vec f = _mm_add_epi32(_mm_shuffle_epi32(abde, 0xa0), _mm_sub_epi32(_mm_xor_si128(second, negate), negate));
  const Vec scaled = _mm_sll_epi32(mulLow32(f, _mm_set1_epi32(levelScale[0])), _mm_cvtsi32_si128((qp / 6) & 31));
  store<16>(c, _mm_srai_epi32(scaled, 5));
}

// 4:2:2 (8.5.11.1, 8.5.11.2 with qP,DC = QP + 3): f = A c B of the 4 x 2 values, then
// (f x LS << (qP,DC / 6 - 6)) or the rounded right shift for qP,DC below 36, wrapping modulo 2^32.
// qP,DC is 64-bit: a bit depth far beyond 14 lets QP'c reach 2^31 - 1.
inline Vec scaleDc422(Vec f, Vec factor, i64 q) {
  const Vec p = mulLow32(f, factor);
  return q >= 36 ? _mm_sll_epi32(p, _mm_cvtsi32_si128(int((q / 6 - 6) & 31)))
                 : _mm_sra_epi32(_mm_add_epi32(p, _mm_set1_epi32(1 << (5 - q / 6))), _mm_cvtsi32_si128(int(6 - q / 6)));
}

// (a + b, a - b) of each pair of 32-bit lanes, (a, b) = (c[2r], c[2r + 1]): the first stage of A c B.
inline Vec pairSums32(Vec v) {
  const Vec swapped = _mm_shuffle_epi32(v, 0xb1);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(_mm_add_epi32(v, swapped), 0x08),
                            _mm_shuffle_epi32(_mm_sub_epi32(v, swapped), 0x08));
}

// 32-bit levels, wrapping in 32 bits: rows 0 and 1 in the first register, 2 and 3 in the second.
inline void dc422Wide(i32* c, i32 qp, u32 scale) {
  const Vec x01 = pairSums32(load<16>(c)), x23 = pairSums32(load<16>(c + 4));
  const Vec even = _mm_unpacklo_epi64(x01, x23), odd = _mm_unpackhi_epi64(x01, x23);  // rows 0, 2 and 1, 3
  const Vec s = _mm_add_epi32(even, odd), d = _mm_sub_epi32(even, odd);               // s01 s23, d01 d23
  const Vec upper = _mm_setr_epi32(0, 0, -1, -1);
  const auto combine = [](Vec first, Vec second, Vec negate) {  // first + second, negated where asked
    return _mm_add_epi32(first, _mm_sub_epi32(_mm_xor_si128(second, negate), negate));
  };
  // f0 f1 = s01 + s23, s01 - s23; f2 f3 = d01 - d23, d01 + d23.
  const Vec f01 = combine(_mm_unpacklo_epi64(s, s), _mm_unpackhi_epi64(s, s), upper);
  const Vec f23 = combine(_mm_unpacklo_epi64(d, d), _mm_unpackhi_epi64(d, d), _mm_xor_si128(upper, _mm_set1_epi32(-1)));
  const Vec factor = _mm_set1_epi32(i32(scale));
  store<16>(c, scaleDc422(f01, factor, i64(qp) + 3));
  store<16>(c + 4, scaleDc422(f23, factor, i64(qp) + 3));
}

// The same for 16-bit levels in one register, wrapping in 16 bits, the low 16 bits of the scaled
// values kept: rows r of c are the 32-bit lanes, the two columns the halves of each.
inline void dc422Short(i16* c, i32 qp, u32 scale) {
  const Vec v = load<16>(c);
  // x[r] = (c0 + c1, c0 - c1) of each row.
  const Vec swapped = _mm_shufflelo_epi16(_mm_shufflehi_epi16(v, 0xb1), 0xb1);
  const Vec x = _mm_or_si128(_mm_and_si128(_mm_add_epi16(v, swapped), _mm_set1_epi32(0xffff)),
                             _mm_slli_epi32(_mm_sub_epi16(v, swapped), 16));
  // Across rows: e = (x0 + x1, x0 - x1, x2 + x3, x2 - x3), then f = (e0 + e2, e0 - e2, e1 - e3, e1 + e3).
  const Vec pairs = _mm_shuffle_epi32(x, 0xb1);
  const Vec sums = _mm_add_epi16(x, pairs), differences = _mm_sub_epi16(x, pairs);
  const Vec e = _mm_unpacklo_epi32(_mm_shuffle_epi32(sums, 0x08), _mm_shuffle_epi32(differences, 0x08));
  const Vec negate = _mm_setr_epi32(0, -1, -1, 0);
  const Vec f = _mm_add_epi16(_mm_shuffle_epi32(e, 0x50),
                              _mm_sub_epi16(_mm_xor_si128(_mm_shuffle_epi32(e, 0xfa), negate), negate));
  const int q = qp + 3;
  if (scale <= 32767) {
    // A factor of 15 bits: pmullw and pmulhw give the whole product, which the rounding and shift of
    // scaleRow keep the low 16 bits of without widening.
    const ScaleTerms t = q >= 36 ? scaleTerms(0, 0, q / 6 - 6) : scaleTerms(1 << (5 - q / 6), 6 - q / 6, 0);
    store<16>(c, scaleRow<Narrow::Wrap>(f, _mm_set1_epi16(i16(scale)), t));
    return;
  }
  const Vec factor = _mm_set1_epi32(i32(scale));
  Vec p[2] = {widenLow16(f), widenHigh16(f)};
  for (Vec& w : p) w = _mm_srai_epi32(_mm_slli_epi32(scaleDc422(w, factor, q), 16), 16);
  store<16>(c, _mm_packs_epi32(p[0], p[1]));
}

// floor((a + b) / 2) and floor((a - b) / 2) of 16-bit lanes, exact: pavgw of words biased into the
// unsigned range gives floor((a + b + 1) / 2), less the carry of an odd sum; for the difference, b's
// complement ~b = -b - 1 takes its place and the + 1 of pavgw restores it.
inline Vec halfSum16(Vec a, Vec b) {
  const Vec bias = _mm_set1_epi16(i16(-32768));
  const Vec odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi16(1));
  return _mm_xor_si128(_mm_sub_epi16(_mm_avg_epu16(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias)), odd), bias);
}
inline Vec halfDifference16(Vec a, Vec b) {
  const Vec bias = _mm_set1_epi16(i16(-32768));
  return _mm_xor_si128(_mm_avg_epu16(_mm_xor_si128(a, bias), _mm_xor_si128(b, _mm_set1_epi16(0x7fff))), bias);
}

inline Vec columnsFit16(const Rows4& r) { return lanesFit16(laneMagnitudes16(r)); }

// The 4x4 transform of two blocks side by side, from their columns (as pairColumns gives them) to
// rows, wrapping in 16 bits but for the last stage, which is exact: (x + y + 32) >> 6 of the wrapped
// terms x and y equals (floor((x + y) / 2) + 16) >> 5, which pmulhrsw by 1024 forms without overflow.
inline void inversePairWideLast(Rows4& r) {
  if (_mm_movemask_epi8(columnsFit16(r)) == 0xffff) {
    inverse4x4PairColumns<Wrap16, true>(r[0], r[1], r[2], r[3]);
    for (Vec& row : r) row = _mm_srai_epi16(row, 6);
    return;
  }
  inverse4<Wrap16>(r[0], r[1], r[2], r[3]);
  transposePair4x4_16(r[0], r[1], r[2], r[3]);
  const Vec e = _mm_add_epi16(r[0], r[2]), f = _mm_sub_epi16(r[0], r[2]);
  const Vec g = _mm_sub_epi16(_mm_srai_epi16(r[1], 1), r[3]), h = _mm_add_epi16(r[1], _mm_srai_epi16(r[3], 1));
  const Vec k1024 = _mm_set1_epi16(1024);
  r[0] = _mm_mulhrs_epi16(halfSum16(e, h), k1024), r[1] = _mm_mulhrs_epi16(halfSum16(f, g), k1024);
  r[2] = _mm_mulhrs_epi16(halfDifference16(f, g), k1024), r[3] = _mm_mulhrs_epi16(halfDifference16(e, h), k1024);
}

// ---------------------------------------------------------------------------------------------
// 16-bit levels on 8-bit samples, without bypass: the two blocks of a row in one pass, coded or not
// (a block without levels is its DC alone, which the transform turns into the DC-only residual).

alignas(16) constexpr i16 kNoLevels[16] = {};

// Every block of a 4:2:2 component without levels of its own: the eight DC-only residuals
// (DC + 32) >> 6 at once (pmulhrsw by 512, exact), split into the bytes above and below zero and added
// with unsigned saturation, two rows of blocks a register (rows y and y + 4 of blocks 2j .. 2j + 3).
inline void dcOnly422(Rows<u8> plane, const i16* dc) {
  const Vec r = _mm_mulhrs_epi16(load<16>(dc), _mm_set1_epi16(512));
  const Vec up = _mm_packus_epi16(r, r), down = _mm_packus_epi16(_mm_sub_epi16(_mm_setzero_si128(), r), r);
  Vec spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  for (int j = 0; j < 4; j += 2, spread = _mm_add_epi8(spread, splat8(4))) {
    const Vec u = _mm_shuffle_epi8(up, spread), d = _mm_shuffle_epi8(down, spread);
    for (int y = 4 * j; y < 4 * j + 4; ++y) {
      const Vec rows = _mm_castpd_si128(
          _mm_loadh_pd(_mm_castsi128_pd(load<8>(plane[y])), reinterpret_cast<const double*>(plane[y + 4])));
      const Vec sum = _mm_subs_epu8(_mm_adds_epu8(rows, u), d);
      store<8>(plane[y], sum);
      _mm_storeh_pd(reinterpret_cast<double*>(plane[y + 4]), _mm_castsi128_pd(sum));
    }
  }
}

template <class Sample>
void residualPairs16(const Component<Sample, i16>& c, const i16* dc, int blocks) {
  if (blocks == 8 && !(c.cbp & 0x1fe)) {
    if (c.cbp & 1) dcOnly422(Rows<u8>{reinterpret_cast<u8*>(c.plane), i32(c.step)}, dc);
    return;
  }
  const ScaleTerms terms = scaleTerms4x4(c.qp);
  for (int b = 0; b < blocks; b += 2) {
    const bool leftCoded = c.cbp >> (b + 1) & 1, rightCoded = c.cbp >> (b + 2) & 1;
    const Rows<u8> pair{reinterpret_cast<u8*>(c.at(0, 2 * b)), i32(c.step)};
    if (!leftCoded && !rightCoded) {
      if (dc[b] | dc[b + 1]) addDcOnly<2>(Rows<const u8>{pair.base, pair.step}, pair, dc[b], dc[b + 1]);
      continue;
    }
    i16* left = leftCoded ? take(c.cursor, 16) : nullptr;
    i16* right = rightCoded ? take(c.cursor, 16) : nullptr;
    Packed4x4 l = loadPacked(left ? left : kNoLevels), r = loadPacked(right ? right : kNoLevels);
    dequantScaled<Narrow::Wrap>(l, c.levelScale, terms);
    dequantScaled<Narrow::Wrap>(r, c.levelScale, terms);
    Rows4 rows;
    pairColumns(l, r, rows);
    setDc(rows, dc[b], dc[b + 1]);  // row 0 of column 0
    inversePairWideLast(rows);
    for (int i = 0; i < 4; ++i) {
      if (left) store<8>(left + 4 * i, rows[i]);
      if (right) _mm_storeh_pd(reinterpret_cast<double*>(right + 4 * i), _mm_castsi128_pd(rows[i]));
    }
    addToPrediction<2>(Rows<const u8>{pair.base, pair.step}, pair, rows);
  }
}

// Blocks b and b + 1 without levels: their residuals (DC + 32) >> 6, wrapping in 32 bits, where either
// DC is not zero; in 16-bit lanes where the adds fit them.
inline void addDcPair(const Component<u16, i32>& c, const i32* dc, int b, i32 high, i32 limit,
                      const AddTerms16& terms) {
  if (!(dc[b] | dc[b + 1])) return;
  const SampleRows rows{c.at(0, 2 * b), c.step};
  if (fitsAdd16(high, limit)) return addDcPairHigh(rows, dc + b, terms);
  const Vec left = _mm_set1_epi32(wrapAdd32(dc[b], 32) >> 6), right = _mm_set1_epi32(wrapAdd32(dc[b + 1], 32) >> 6);
  const Vec r[8] = {left, right, left, right, left, right, left, right};
  addResidualHigh<8>(rows, r, 4, high, limit);
}

// 32-bit levels on 16-bit samples, without bypass: each block's residual in four 32-bit lanes a
// row, the two blocks of a row added as one 8-wide block; by addPairShort where it can.
template <typename LevelFactors32<16>::After A, bool Limit>
void residualPairs32(const Component<u16, i32>& c, const i32* dc, int blocks, i32 high, i32 limit,
                     const LevelFactors32<16>& factors) {
  const auto add = [&](int b, const Vec(&left)[4], const Vec(&right)[4]) {
    const Vec r[8] = {left[0], right[0], left[1], right[1], left[2], right[2], left[3], right[3]};
    addResidualHigh<8>(SampleRows{c.at(0, 2 * b), c.step}, r, 4, high, limit);
  };
  const auto dcOnly = [&](int b, Vec(&r)[4]) {
    r[0] = r[1] = r[2] = r[3] = _mm_set1_epi32(wrapAdd32(dc[b], 32) >> 6);
    return dc[b] != 0;
  };
  const AddTerms16 terms = addTerms16(high, limit);
  // The short path's factors scale position 0 to 0, where its DC values join.
  const PairFactors<A> pairFactors(factors, true, high, limit);
  const Vec dc16 = _mm_packs_epi32(load<16>(dc), blocks > 4 ? load<16>(dc + 4) : _mm_setzero_si128());
  // One more than each |DC|: a value saturated to 32767 then fails the bound, as one saturated to -32768
  // does (its magnitude the unsigned word 32768).
  const Vec dcMagnitudes = _mm_add_epi16(_mm_abs_epi16(dc16), _mm_set1_epi16(1));
  // Bytes of dc16 for lanes 0 and 4, of blocks b and b + 1; the others zero (the selector's top bit set).
  Vec dcLanes = _mm_setr_epi8(0, 1, -128, -128, -128, -128, -128, -128, 2, 3, -128, -128, -128, -128, -128, -128);
  alignas(16) i32 scratch[16];
  // A block's residual in 32-bit lanes: every position scaled, then the DC in place of position 0.
  const auto residualOf = [&](int b, i32* values, Vec(&r)[4]) {
    if (!values) return dcOnly(b, r);
    dequantize32(values, factors, r);
    r[0] = _mm_or_si128(_mm_andnot_si128(_mm_setr_epi32(-1, 0, 0, 0), r[0]), _mm_cvtsi32_si128(dc[b]));
    inverseTransform32(r);
    for (int i = 0; i < 4; ++i) store<16>(values + 4 * i, r[i]);
    return true;
  };
  // The cursor, read once: nothing else reads it while this component's blocks are taken.
  i32* cursor = *c.cursor;
  // The coded flags of the pair ahead in bits 0 and 1, and its first row.
  u32 coded = c.cbp >> 1;
  u16* row = c.plane;
  for (int b = 0; b < blocks;
       b += 2, coded >>= 2, row += 4 * c.step, dcLanes = _mm_add_epi8(dcLanes, _mm_set1_epi8(4))) {
    const bool leftCoded = coded & 1, rightCoded = coded & 2;
    Vec left[4], right[4];
    if (!(coded & 3)) {
      addDcPair(c, dc, b, high, limit, terms);
      continue;
    }
    // The left block's levels come first.
    i32* const leftValues = leftCoded ? cursor : nullptr;
    cursor += leftCoded ? 16 : 0;
    i32* const rightValues = rightCoded ? cursor : nullptr;
    cursor += rightCoded ? 16 : 0;
    if (pairFactors.usable &&
        addPairShort<A, Limit>(SampleRows{row, c.step}, leftValues, rightValues, _mm_shuffle_epi8(dc16, dcLanes),
                               _mm_shuffle_epi8(dcMagnitudes, dcLanes), pairFactors, factors.terms, terms, scratch))
      continue;
    const bool any = residualOf(b, leftValues, left);
    if (residualOf(b + 1, rightValues, right) || any) add(b, left, right);
  }
  *c.cursor = cursor;
}

template <typename LevelFactors32<16>::After A>
void residualPairs32(const Component<u16, i32>& c, const i32* dc, int blocks, i32 high, i32 limit,
                     const LevelFactors32<16>& factors) {
  if (limit < 512) residualPairs32<A, true>(c, dc, blocks, high, limit, factors);
  else residualPairs32<A, false>(c, dc, blocks, high, limit, factors);
}

inline void residualPairs32(const Component<u16, i32>& c, const i32* dc, int blocks, i32 high, i32 limit) {
  if (!(c.cbp & ((1u << blocks) - 1) << 1)) {
    // DC alone in every block.
    const AddTerms16 terms = addTerms16(high, limit);
    for (int b = 0; b < blocks; b += 2) addDcPair(c, dc, b, high, limit, terms);
    return;
  }
  using After = LevelFactors32<16>::After;
  LevelFactors32<16> factors;
  factors.prepare(c.levelScale, c.qp);
  if (factors.after == After::Nothing) residualPairs32<After::Nothing>(c, dc, blocks, high, limit, factors);
  else if (factors.after == After::Round) residualPairs32<After::Round>(c, dc, blocks, high, limit, factors);
  else residualPairs32<After::Full>(c, dc, blocks, high, limit, factors);
}

// Bypass: each block's levels, position 0 replaced by its DC, added sample by sample; a block without
// levels adds its DC to its first sample.
template <class Sample, class Level>
void residualBypass(const Component<Sample, Level>& c, const Level* dc, int blocks, i32 high, i32 limit) {
  for (int b = 0; b < blocks; ++b) {
    Sample* block = c.at(4 * (b & 1), 4 * (b >> 1));
    const i32 d = dc[b];
    if (c.cbp >> (b + 1) & 1) {
      Level* values = take(c.cursor, 16);
      values[0] = Level(d);
      for (int i = 0; i < 16; ++i) {
        Sample& s = block[(i / 4) * c.step + i % 4];
        s = Sample(addClipped(s, values[i], high, limit));
      }
    } else if (d != 0) {
      block[0] = Sample(addClipped(block[0], d, high, limit));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The residual stage of both components: DC sets (Cb, then Cr), then each component's blocks.

template <class Sample, class Level, int Height>
void chromaResidualRecords(const std::array<Component<Sample, Level>, 2>& comp, const u32 (&dcScale)[2], i32 high,
                           i32 limit) {
  constexpr int kBlocks = Height / 2;
  // Each component's DC values where they were transformed (read back a value at a time: a wide load
  // would wait for the scalar stores), or zeros.
  static constexpr Level kNoDc[8] = {};
  const Level* dc[2] = {kNoDc, kNoDc};
  for (int k = 0; k < 2; ++k) {
    const Component<Sample, Level>& c = comp[std::size_t(k)];
    if (!(c.cbp & 1)) continue;
    Level* values = take(c.cursor, kBlocks);
    if (!c.bypassed) {
      if constexpr (Height == 8) dc420Wide(values, c.qp, c.levelScale);
      else if constexpr (sizeof(Level) == 2) dc422Short(values, c.qp, dcScale[k]);
      else dc422Wide(values, c.qp, dcScale[k]);
    }
    dc[k] = values;
  }
  for (int k = 0; k < 2; ++k) {
    const Component<Sample, Level>& c = comp[std::size_t(k)];
    if (c.bypassed) residualBypass(c, dc[k], kBlocks, high, limit);
    else if constexpr (sizeof(Level) == 2) residualPairs16(c, dc[k], kBlocks);
    else residualPairs32(c, dc[k], kBlocks, high, limit);
  }
}

// ---------------------------------------------------------------------------------------------
// Record checks.

using Wide = ReconstructHighParams_32s16u;
using Narrow8 = ReconstructHighParams_16s8u;

bool recordPointersNull(const Wide* r) { return !r->ppCoeff || !r->pSrcDst || !*r->ppCoeff || !r->pLevelScale; }

// 4:2:0 of high bit depths: pointers, steps, then QP'c against 6 bitDepth - 9 of the Cb record.
PrimStatus check420High(Wide* const* records) {
  if (!records || !records[0] || !records[1] || recordPointersNull(records[0]) || recordPointersNull(records[1]))
    return StatusNullPointer;
  if (records[0]->srcDstStep < 1 || records[1]->srcDstStep < 1) return StatusStepTooSmall;
  const i32 limit = wrapAdd32(wrapMul32(6, records[0]->bitDepth), -9);
  if (records[0]->QP < 0 || records[0]->QP > limit || records[1]->QP < 0 || records[1]->QP > limit)
    return StatusParamOutOfBounds;
  return StatusOk;
}

// 4:2:2: 8-bit records test their steps and QP 0..39; 16-bit records test no step.
PrimStatus check422(Narrow8* const* records) {
  if (!records || !records[0] || !records[1]) return StatusNullPointer;
  for (int k = 0; k < 2; ++k) {
    const Narrow8* r = records[k];
    if (!r->ppCoeff || !r->pSrcDst || !*r->ppCoeff || !r->pLevelScale) return StatusNullPointer;
  }
  if (records[0]->srcDstStep < 1 || records[1]->srcDstStep < 1) return StatusStepTooSmall;
  if (u32(records[0]->QP) > 39 || u32(records[1]->QP) > 39) return StatusParamOutOfBounds;
  return StatusOk;
}
PrimStatus check422(Wide* const* records) {
  if (!records || !records[0] || !records[1]) return StatusNullPointer;
  for (int k = 0; k < 2; ++k)
    if (!records[k]->ppCoeff || !records[k]->pSrcDst || !*records[k]->ppCoeff) return StatusNullPointer;
  if (!records[0]->pLevelScale || !records[1]->pLevelScale) return StatusNullPointer;
  const i32 limit = wrapAdd32(wrapMul32(6, records[0]->bitDepth), -9);
  if (records[0]->QP < 0 || records[0]->QP > limit || records[1]->QP < 0 || records[1]->QP > limit)
    return StatusParamOutOfBounds;
  return StatusOk;
}

template <class Record>
auto componentsOf(Record* const* records) {
  using Sample = std::remove_pointer_t<decltype(records[0]->pSrcDst)>;
  using Level = std::remove_pointer_t<std::remove_pointer_t<decltype(records[0]->ppCoeff)>>;
  std::array<Component<Sample, Level>, 2> c{};
  for (int k = 0; k < 2; ++k) {
    const Record* r = records[k];
    // 8-bit records count the step in bytes, 16-bit ones in samples.
    c[std::size_t(k)] = {r->ppCoeff, r->pSrcDst, r->srcDstStep, r->cbp, r->QP, r->pLevelScale, r->bypass && r->QP == 0};
  }
  return c;
}

template <int Height, class Record>
void residualOf(Record* const* records, u32 dcCb, u32 dcCr) {
  const u32 dcScale[2] = {dcCb, dcCr};
  if constexpr (std::is_same_v<Record, Narrow8>) {
    chromaResidualRecords<u8, i16, Height>(componentsOf(records), dcScale, 255, 256);
  } else {
    const i32 high = sampleMax(records[0]->bitDepth);
    chromaResidualRecords<u16, i32, Height>(componentsOf(records), dcScale, high, high);
  }
}

// ---------------------------------------------------------------------------------------------
// Prediction of both components, W = 8 columns and Height rows.

template <int Height, class Record>
void predictBoth(Record* const* records, u32 mode, ChromaEdges e) {
  // intra_chroma_pred_mode to the whole-block numbering of the 16-bit predictor.
  static constexpr int kWhole[4] = {kWholeDc, kWholeHorizontal, kWholeVertical, kWholePlane};
  if constexpr (std::is_same_v<Record, Narrow8>) {
    for (int k = 0; k < 2; ++k)
      predictChromaPlane<Height>(Rows<u8>{records[k]->pSrcDst, records[k]->srcDstStep}, int(mode), e);
  } else {
    const SampleRows rows[2] = {{records[0]->pSrcDst, records[0]->srcDstStep},
                                {records[1]->pSrcDst, records[1]->srcDstStep}};
    predictWhole16<8, Height>(rows, 2, kWhole[mode], e, records[0]->bitDepth);
  }
}

// Mode tests of the plain (Split false) and split intra forms.
PrimStatus checkChromaMode(u32 mode, u32 edges, bool split, bool verticalSplit) {
  if (split)
    return mode == kChromaDc || (verticalSplit && mode == kChromaVertical && !(edges & kNoTop))
               ? StatusOk
               : StatusIntraNeighbourMissing;
  if (mode > 3) return StatusParamOutOfBounds;
  return kNeedsChroma[mode] & edges ? StatusIntraNeighbourMissing : StatusOk;
}

// ---------------------------------------------------------------------------------------------
// Entries.

// The residual stage after the checks, skipped when neither component has levels.
template <int Height, class Record>
PrimStatus addResidual(Record* const* ppRecords, u32 dcCb, u32 dcCr) {
  if (ppRecords[0]->cbp | ppRecords[1]->cbp) residualOf<Height>(ppRecords, dcCb, dcCr);
  return StatusOk;
}

PrimStatus inter420High(Wide* const* ppRecords) {
  if (const PrimStatus s = check420High(ppRecords)) return s;
  return addResidual<8>(ppRecords, 0, 0);
}

PrimStatus intra420High(Wide* const* ppRecords, u32 intraChromaPredMode, u32 edgeFlags) {
  if (const PrimStatus s = check420High(ppRecords)) return s;
  if (const PrimStatus s = checkChromaMode(intraChromaPredMode, edgeFlags, false, false)) return s;
  predictBoth<8>(ppRecords, intraChromaPredMode, chromaEdges(edgeFlags, edgeFlags));
  return addResidual<8>(ppRecords, 0, 0);
}

PrimStatus intraHalf420High(Wide* const* ppRecords, u32 intraChromaPredMode, u32 edgeFlags, u32 edgeFlagsLower) {
  if (const PrimStatus s = check420High(ppRecords)) return s;
  if (const PrimStatus s = checkChromaMode(intraChromaPredMode, edgeFlags, true, true)) return s;
  predictBoth<8>(ppRecords, intraChromaPredMode, chromaEdges(edgeFlags, edgeFlagsLower));
  return addResidual<8>(ppRecords, 0, 0);
}

template <class Record>
PrimStatus inter422(Record* const* ppRecords, u32 levelScaleDcCb, u32 levelScaleDcCr) {
  if (const PrimStatus s = check422(ppRecords)) return s;
  return addResidual<16>(ppRecords, levelScaleDcCb, levelScaleDcCr);
}

template <class Record>
PrimStatus intra422(Record* const* ppRecords, u32 intraChromaPredMode, u32 edgeFlags, u32 levelScaleDcCb,
                    u32 levelScaleDcCr) {
  if (const PrimStatus s = check422(ppRecords)) return s;
  if (const PrimStatus s = checkChromaMode(intraChromaPredMode, edgeFlags, false, false)) return s;
  predictBoth<16>(ppRecords, intraChromaPredMode, chromaEdges(edgeFlags, edgeFlags));
  return addResidual<16>(ppRecords, levelScaleDcCb, levelScaleDcCr);
}

template <class Record>
PrimStatus intraHalf422(Record* const* ppRecords, u32 intraChromaPredMode, u32 edgeFlags, u32 edgeFlagsLower,
                        u32 levelScaleDcCb, u32 levelScaleDcCr) {
  if (const PrimStatus s = check422(ppRecords)) return s;
  if (const PrimStatus s = checkChromaMode(intraChromaPredMode, edgeFlags, true, false)) return s;
  predictBoth<16>(ppRecords, intraChromaPredMode, chromaEdges(edgeFlags, edgeFlagsLower));
  return addResidual<16>(ppRecords, levelScaleDcCb, levelScaleDcCr);
}

}  // namespace

OXAVC_EXPORT(oxaiReconstructChromaInter4x4_H264High_32s16u_IP2R, inter420High)
OXAVC_EXPORT(oxaiReconstructChromaIntra4x4_H264High_32s16u_IP2R, intra420High)
OXAVC_EXPORT(oxaiReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R, intraHalf420High)
OXAVC_EXPORT(oxaiReconstructChroma422Inter4x4_H264High_16s8u_IP2R, inter422<Narrow8>)
OXAVC_EXPORT(oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R, inter422<Wide>)
OXAVC_EXPORT(oxaiReconstructChroma422Intra4x4_H264High_16s8u_IP2R, intra422<Narrow8>)
OXAVC_EXPORT(oxaiReconstructChroma422Intra4x4_H264High_32s16u_IP2R, intra422<Wide>)
OXAVC_EXPORT(oxaiReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R, intraHalf422<Narrow8>)
OXAVC_EXPORT(oxaiReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R, intraHalf422<Wide>)

}  // namespace oxavc::h264
