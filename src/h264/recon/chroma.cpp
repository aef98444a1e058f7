// 8-bit 4:2:0 chroma macroblock reconstruction in place, two planes or one interleaved plane: the
// residual of inter macroblocks (flat, or LevelScale with transform bypass per component) and the
// intra forms, which predict both components first (8.3.4), some with a split left edge.
#include "frame/export.h"
#include "h264/recon/dc.h"
#include "h264/recon/intra_predict.h"

namespace oxavc::h264 {
namespace {

constexpr u32 kChromaBits = 0x7fe0000;  // bits 17..26

// How one component is dequantised.
struct Component {
  const i16* levelScale;  // null: flat
  int qp;
  bool bypassed;
};

// One 4x4 block's residual rows (lanes 0..3) of a LevelScale form: transform path with AC, DC only, or
// bypass.
template <Narrow N>
inline void blockResidual(const Component& c, const i16* coeffs, int dc, Rows4& r) {
  Packed4x4 b = loadPacked(coeffs);
  if (!c.bypassed) dequantScaled<N>(b, c.levelScale, scaleTerms4x4(c.qp));
  setDc(b, dc);
  if (!c.bypassed) inverseTransform(b);
  unpackRows(b, r);
}

inline Rows<const u8> in(Rows<u8> rows) { return Rows<const u8>{rows.base, rows.step}; }

inline void dcOnlyRows(int dc, Rows4& r) {
  const Vec v = _mm_set1_epi16(i16(dcOnlyResidual(dc)));
  r[0] = r[1] = r[2] = r[3] = v;
}

// The dequantised DC values of a component, from the cursor where its DC bit is set. Two-plane forms
// transform in place; the interleaved ones leave the coefficients as they are.
template <bool Scaled>
inline void chromaDc(const Component& c, const i16* levels, i16* out) {
  if constexpr (!Scaled) {
    ownTransformDequantChromaDcFlat(levels, out, kFlatDequant4x4[std::size_t(c.qp)][0]);
  } else if (c.bypassed) {
    std::copy(levels, levels + 4, out);
  } else {
    std::copy(levels, levels + 4, out);
    const int q = c.qp / 6;
    ownTransformDequantChromaDcScaled(out, c.levelScale[0], q > 5 ? q - 5 : 0, q > 5 ? 0 : 5 - q);
  }
}

// ---------------------------------------------------------------------------------------------
// The residual stage when neither component is bypassed: every 4x4 pass takes two blocks in 8 lanes
// (the two blocks of a row of one component, or block b of Cb and of Cr when interleaved), coded or
// not, so that the walk branches per pass instead of per block.

alignas(16) constexpr i16 kNoLevels[16] = {};

// One block's coefficients dequantised in packed form (rows 0 and 1, rows 2 and 3); zeros when absent.
template <Narrow N, bool Scaled>
inline Packed4x4 dequantBlock(const Component& c, const i16* coeffs, const ScaleTerms& terms) {
  Packed4x4 b = loadPacked(coeffs ? coeffs : kNoLevels);
  if constexpr (Scaled) dequantScaled<N>(b, c.levelScale, terms);
  else dequantFlat(b, c.qp);
  return b;
}

// The residual rows of two blocks side by side (left in lanes 0..3, or in the even lanes where
// Interleaved): the transform of their dequantised levels and DC values, which enter as columns. For a
// block without levels this is its DC-only residual, but that the transform saturates (DC + 32) at
// 32767: 511 in place of 512 only where the sum with any prediction clips to 255 either way.
// The DC values join in lanes 0 and 4 of `dcWords` (row 0 of column 0), zeros elsewhere.
template <bool Interleaved = false>
inline void pairResidual(const Packed4x4& left, const Packed4x4& right, Vec dcWords, Rows4& r) {
  pairColumns(left, right, r);
  setDcWords(r, dcWords);
  inverseTransformColumns<Rounding::Inside, Interleaved>(r);
}

template <bool Interleaved = false>
inline void dcOnlyPair(int leftDc, int rightDc, Rows4& r) {
  const Vec left = _mm_set1_epi16(i16(dcOnlyResidual(leftDc))), right = _mm_set1_epi16(i16(dcOnlyResidual(rightDc)));
  r[0] = r[1] = r[2] = r[3] = Interleaved ? _mm_unpacklo_epi16(left, right) : _mm_unpacklo_epi64(left, right);
}

// Stores the residual of the coded ones of two blocks over their coefficients.
inline void storeResidualPair(i16* left, i16* right, const Rows4& r) {
  for (int i = 0; i < 4; ++i) {
    if (left) store<8>(left + 4 * i, r[i]);
    if (right) _mm_storeh_pd(reinterpret_cast<double*>(right + 4 * i), _mm_castsi128_pd(r[i]));
  }
}

// Where no block of a component has levels of its own, its DC-only residuals sat16(DC + 32) >> 6 are
// split into the parts above and below zero as bytes, spread over the rows' samples by `spread`, and
// saturating byte arithmetic adds them to the prediction without widening. Neither the saturation
// (511 in place of 512) nor the byte limits change a sample: the sum clips to 0..255 either way.
struct DcBytes {
  Vec up, down;
};
inline DcBytes dcOnlyBytes(Vec dc, Vec spread) {
  const Vec r = _mm_srai_epi16(_mm_adds_epi16(dc, _mm_set1_epi16(32)), 6);
  return {_mm_shuffle_epi8(_mm_packus_epi16(r, r), spread),
          _mm_shuffle_epi8(_mm_packus_epi16(_mm_sub_epi16(_mm_setzero_si128(), r), r), spread)};
}
template <int Bytes>
inline void addDcBytes(u8* row, const DcBytes& d) {
  store<Bytes>(row, _mm_adds_epu8(_mm_subs_epu8(load<Bytes>(row), d.down), d.up));
}

// The AC bits of the coded block mask.
constexpr u32 kChromaAcBits = 0x7f80000;

template <bool Interleaved, bool Scaled>
void chromaResidualPairs(i16* const (&ac)[2][4], const i16 (&dc)[2][4], Rows<u8> cb, Rows<u8> cr,
                         const Component (&c)[2], u32 mask) {
  constexpr Narrow N = Interleaved ? Narrow::Clamp : Narrow::Wrap;
  ScaleTerms terms[2] = {};
  if constexpr (Scaled) terms[0] = scaleTerms4x4(c[0].qp), terms[1] = scaleTerms4x4(c[1].qp);
  const Vec zero = _mm_setzero_si128();
  if constexpr (Interleaved) {
    if (!(mask & kChromaAcBits)) {
      // Rows of blocks 0 and 1 (Cb, Cr alternating), then of blocks 2 and 3.
      const Vec levels = load<16>(dc[0]);
      const DcBytes upper = dcOnlyBytes(levels, _mm_setr_epi8(0, 4, 0, 4, 0, 4, 0, 4, 1, 5, 1, 5, 1, 5, 1, 5));
      const DcBytes lower = dcOnlyBytes(levels, _mm_setr_epi8(2, 6, 2, 6, 2, 6, 2, 6, 3, 7, 3, 7, 3, 7, 3, 7));
      for (int y = 0; y < 4; ++y) addDcBytes<16>(cb[y], upper), addDcBytes<16>(cb[y + 4], lower);
      return;
    }
    // Block b of Cb and of Cr in one pass, their rows interleaved as the plane holds them. The bytes
    // of block b's DC values (Cb's word b, Cr's word 4 + b) for lanes 0 and 4; the other selectors'
    // top bit is set, which gives zeros.
    const Vec dcs = load<16>(dc[0]);
    Vec dcLanes = _mm_setr_epi8(0, 1, -128, -128, -128, -128, -128, -128, 8, 9, -128, -128, -128, -128, -128, -128);
    for (int b = 0; b < 4; ++b, dcLanes = _mm_add_epi8(dcLanes, splat8(2))) {
      Rows4 r;
      if (ac[0][b] || ac[1][b]) {
        pairResidual<true>(dequantBlock<N, Scaled>(c[0], ac[0][b], terms[0]),
                           dequantBlock<N, Scaled>(c[1], ac[1][b], terms[1]), _mm_shuffle_epi8(dcs, dcLanes), r);
      } else if (dc[0][b] | dc[1][b]) {
        dcOnlyPair<true>(dc[0][b], dc[1][b], r);
      } else {
        continue;
      }
      const Rows<u8> block{cb[4 * (b >> 1)] + 8 * (b & 1), cb.step};
      for (int i = 0; i < 4; ++i) {
        const Vec p = _mm_unpacklo_epi8(load<8>(block[i]), zero);
        store<8>(block[i], _mm_packus_epi16(_mm_adds_epi16(p, r[i]), p));
      }
    }
  } else {
    const Rows<u8> planes[2] = {cb, cr};
    for (int k = 0; k < 2; ++k) {
      if (!(mask >> (19 + 4 * k) & 15)) {
        if (!(mask >> (17 + k) & 1)) continue;
        // Blocks 0 and 1 in the low half of the spread rows, 2 and 3 in the high half.
        const DcBytes upper =
            dcOnlyBytes(load<8>(dc[k]), _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
        const DcBytes lower = {_mm_srli_si128(upper.up, 8), _mm_srli_si128(upper.down, 8)};
        for (int y = 0; y < 4; ++y) addDcBytes<8>(planes[k][y], upper), addDcBytes<8>(planes[k][y + 4], lower);
        continue;
      }
      // The bytes of the DC values of blocks b and b + 1 for lanes 0 and 4, as above.
      const Vec dcs = load<8>(dc[k]);
      Vec dcLanes = _mm_setr_epi8(0, 1, -128, -128, -128, -128, -128, -128, 2, 3, -128, -128, -128, -128, -128, -128);
      for (int b = 0; b < 4; b += 2, dcLanes = _mm_add_epi8(dcLanes, splat8(4))) {
        Rows4 r;
        i16* const left = ac[k][b];
        i16* const right = ac[k][b + 1];
        if (left || right) {
          pairResidual(dequantBlock<N, Scaled>(c[k], left, terms[k]), dequantBlock<N, Scaled>(c[k], right, terms[k]),
                       _mm_shuffle_epi8(dcs, dcLanes), r);
          storeResidualPair(left, right, r);
        } else if (dc[k][b] | dc[k][b + 1]) {
          dcOnlyPair(dc[k][b], dc[k][b + 1], r);
        } else {
          continue;
        }
        const Rows<u8> pair{planes[k][2 * b], planes[k].step};
        addToPrediction<2>(in(pair), pair, r);
      }
    }
  }
}

// The residual stage of every 4:2:0 entry (H.264 8.5.11, 8.5.12); flat dequantisation or LevelScale
// (with transform bypass per component).
template <bool Interleaved, bool Scaled>
PrimStatus chromaResidual(i16** ppCoeff, Rows<u8> cb, Rows<u8> cr, u32 mask, const Component (&c)[2]) {
  if (!(mask & kChromaBits)) return StatusOk;
  i16* cursor = *ppCoeff;
  alignas(16) i16 dc[2][4] = {};
  for (int k = 0; k < 2; ++k)
    if (mask >> (17 + k) & 1) {
      chromaDc<Scaled>(c[k], cursor, dc[k]);
      if (!Interleaved) std::copy(dc[k], dc[k] + 4, cursor);
      cursor += 4;
    }
  const Rows<u8> planes[2] = {cb, cr};
  // Coefficients of each AC block, in the order they are read: Cb blocks, then Cr blocks.
  i16* ac[2][4] = {};
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 4; ++b)
      if (mask >> (19 + 4 * k + b) & 1) ac[k][b] = cursor, cursor += 16;
  *ppCoeff = cursor;
  if (!Scaled || (!c[0].bypassed && !c[1].bypassed)) {
    chromaResidualPairs<Interleaved, Scaled>(ac, dc, cb, cr, c, mask);
    return StatusOk;
  }
  // One component's residual at block b (lanes 0..3); false when it adds nothing.
  const auto residualAt = [&](int k, int b, Rows4& r) {
    if (ac[k][b]) {
      blockResidual<Interleaved ? Narrow::Clamp : Narrow::Wrap>(c[k], ac[k][b], dc[k][b], r);
      if (!Interleaved && !c[k].bypassed) storeBlockRows(ac[k][b], ac[k][b], r, false);
    } else if (c[k].bypassed) {
      // Bypass without AC changes only the top-left sample.
      const Vec zero = _mm_setzero_si128();
      r[0] = _mm_insert_epi16(zero, dc[k][b], 0), r[1] = r[2] = r[3] = zero;
    } else {
      dcOnlyRows(dc[k][b], r);
    }
    return ac[k][b] || dc[k][b];
  };
  if constexpr (Interleaved) {
    const Vec zero = _mm_setzero_si128();
    for (int b = 0; b < 4; ++b) {
      Rows4 r[2];
      bool any = false;
      for (int k = 0; k < 2; ++k)
        if (!residualAt(k, b, r[k])) r[k][0] = r[k][1] = r[k][2] = r[k][3] = zero;
        else any = true;
      if (!any) continue;
      const Rows<u8> block{cb[4 * (b >> 1)] + 8 * (b & 1), cb.step};
      for (int i = 0; i < 4; ++i) {
        const Vec p = _mm_unpacklo_epi8(load<8>(block[i]), zero);
        const Vec residual = _mm_unpacklo_epi16(r[0][i], r[1][i]);
        store<8>(block[i], _mm_packus_epi16(_mm_adds_epi16(p, residual), p));
      }
    }
  } else {
    for (int k = 0; k < 2; ++k)
      for (int row = 0; row < 2; ++row) {
        const int b = 2 * row;
        const Rows<u8> pair{planes[k][4 * row], planes[k].step};
        if (ac[k][b] && ac[k][b + 1] && !c[k].bypassed) {
          // Two coded blocks side by side in one pass.
          Rows4 r;
          loadBlockRows(ac[k][b], ac[k][b + 1], r);
          dequantScaled<Narrow::Wrap>(r, c[k].levelScale, scaleTerms4x4(c[k].qp));
          setDc(r, dc[k][b], dc[k][b + 1]);
          inverseTransform(r);
          storeBlockRows(ac[k][b], ac[k][b + 1], r, true);
          addToPrediction<2>(in(pair), pair, r);
          continue;
        }
        for (int j = b; j < b + 2; ++j) {
          Rows4 r;
          if (!residualAt(k, j, r)) continue;
          const Rows<u8> block{pair.base + 4 * (j & 1), pair.step};
          addToPrediction<1>(in(block), block, r);
        }
      }
  }
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// Inter entries.

PrimStatus inter4x4P2(i16** ppCoeff, u8* pSrcDstU, u8* pSrcDstV, i32 srcDstStep, u32 codedBlockMask, i32 QPU, i32 QPV,
                      const i16* pLevelScaleU, const i16* pLevelScaleV, u8 bypass) {
  if (anyNull(ppCoeff, pSrcDstU, pSrcDstV) || !*ppCoeff || anyNull(pLevelScaleU, pLevelScaleV))
    return StatusNullPointer;
  if (u32(QPU) > 39 || u32(QPV) > 39) return StatusParamOutOfBounds;
  const Component c[2] = {{pLevelScaleU, QPU, bypass && QPU == 0}, {pLevelScaleV, QPV, bypass && QPV == 0}};
  return chromaResidual<false, true>(ppCoeff, Rows<u8>{pSrcDstU, srcDstStep}, Rows<u8>{pSrcDstV, srcDstStep},
                                     codedBlockMask, c);
}

PrimStatus inter4x4C2(i16** ppCoeff, u8* pSrcDstUV, i32 srcDstStep, u32 codedBlockMask, i32 QPU, i32 QPV,
                      const i16* pLevelScaleU, const i16* pLevelScaleV, i32 bypass) {
  if (anyNull(ppCoeff, pSrcDstUV) || !*ppCoeff || anyNull(pLevelScaleU, pLevelScaleV)) return StatusNullPointer;
  if (u32(QPU) > 39 || u32(QPV) > 39) return StatusParamOutOfBounds;
  const Component c[2] = {{pLevelScaleU, QPU, bypass && QPU == 0}, {pLevelScaleV, QPV, bypass && QPV == 0}};
  const Rows<u8> plane{pSrcDstUV, srcDstStep};
  return chromaResidual<true, true>(ppCoeff, plane, plane, codedBlockMask, c);
}

PrimStatus interFlatP2(i16** ppCoeff, u8* pSrcDstU, u8* pSrcDstV, i32 srcDstStep, u32 codedBlockMask, i32 QP) {
  if (anyNull(ppCoeff, pSrcDstU, pSrcDstV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 39) return StatusParamOutOfBounds;
  const Component c[2] = {{nullptr, QP, false}, {nullptr, QP, false}};
  return chromaResidual<false, false>(ppCoeff, Rows<u8>{pSrcDstU, srcDstStep}, Rows<u8>{pSrcDstV, srcDstStep},
                                      codedBlockMask, c);
}

PrimStatus interFlatC2(i16** ppCoeff, u8* pSrcDstUV, i32 srcDstStep, u32 codedBlockMask, i32 QP) {
  if (anyNull(ppCoeff, pSrcDstUV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 39) return StatusParamOutOfBounds;
  if (srcDstStep < 1) return StatusStepTooSmall;
  const Component c[2] = {{nullptr, QP, false}, {nullptr, QP, false}};
  const Rows<u8> plane{pSrcDstUV, srcDstStep};
  return chromaResidual<true, false>(ppCoeff, plane, plane, codedBlockMask, c);
}

// ---------------------------------------------------------------------------------------------
// Intra entries: predict, then the residual stage. Split forms serve DC and vertical only.

template <bool Interleaved>
PrimStatus predictChroma(Rows<u8> cb, Rows<u8> cr, u32 mode, u32 edges, u32 lowerEdges, bool split) {
  if (split ? (mode != kChromaDc && mode != kChromaVertical) : mode > 3)
    return split ? StatusIntraNeighbourMissing : StatusParamOutOfBounds;
  if (kNeedsChroma[mode] & edges) return StatusIntraNeighbourMissing;
  ownPredictIntraChroma8x8<Interleaved>(cb, cr, int(mode), chromaEdges(edges, split ? lowerEdges : edges));
  return StatusOk;
}

PrimStatus intra4x4P2(i16** ppCoeff, u8* pSrcDstU, u8* pSrcDstV, i32 srcDstStep, u32 intraChromaPredMode,
                      u32 codedBlockMask, i32 QPU, i32 QPV, u8 edgeFlags, const i16* pLevelScaleU,
                      const i16* pLevelScaleV, u8 bypass) {
  if (anyNull(ppCoeff, pSrcDstU, pSrcDstV) || !*ppCoeff || anyNull(pLevelScaleU, pLevelScaleV))
    return StatusNullPointer;
  if (u32(QPU) > 39 || u32(QPV) > 39) return StatusParamOutOfBounds;
  const Rows<u8> cb{pSrcDstU, srcDstStep}, cr{pSrcDstV, srcDstStep};
  if (const PrimStatus s = predictChroma<false>(cb, cr, intraChromaPredMode, edgeFlags, edgeFlags, false)) return s;
  const Component c[2] = {{pLevelScaleU, QPU, bypass && QPU == 0}, {pLevelScaleV, QPV, bypass && QPV == 0}};
  return chromaResidual<false, true>(ppCoeff, cb, cr, codedBlockMask, c);
}

PrimStatus intra4x4C2(i16** ppCoeff, u8* pSrcDstUV, i32 srcDstStep, u32 intraChromaPredMode, u32 codedBlockMask,
                      i32 QPU, i32 QPV, i32 edgeFlags, const i16* pLevelScaleU, const i16* pLevelScaleV, i32 bypass) {
  if (anyNull(ppCoeff, pSrcDstUV) || !*ppCoeff || anyNull(pLevelScaleU, pLevelScaleV)) return StatusNullPointer;
  if (u32(QPU) > 39 || u32(QPV) > 39) return StatusParamOutOfBounds;
  const Rows<u8> plane{pSrcDstUV, srcDstStep};
  if (const PrimStatus s = predictChroma<true>(plane, plane, intraChromaPredMode, u32(edgeFlags), 0, false)) return s;
  const Component c[2] = {{pLevelScaleU, QPU, bypass && QPU == 0}, {pLevelScaleV, QPV, bypass && QPV == 0}};
  return chromaResidual<true, true>(ppCoeff, plane, plane, codedBlockMask, c);
}

PrimStatus intraFlatP2(i16** ppCoeff, u8* pSrcDstU, u8* pSrcDstV, i32 srcDstStep, u32 intraChromaPredMode,
                       u32 codedBlockMask, i32 QP, u8 edgeFlags) {
  if (anyNull(ppCoeff, pSrcDstU, pSrcDstV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 39) return StatusParamOutOfBounds;
  const Rows<u8> cb{pSrcDstU, srcDstStep}, cr{pSrcDstV, srcDstStep};
  if (const PrimStatus s = predictChroma<false>(cb, cr, intraChromaPredMode, edgeFlags, edgeFlags, false)) return s;
  const Component c[2] = {{nullptr, QP, false}, {nullptr, QP, false}};
  return chromaResidual<false, false>(ppCoeff, cb, cr, codedBlockMask, c);
}

PrimStatus intraFlatC2(i16** ppCoeff, u8* pSrcDstUV, i32 srcDstStep, u32 intraChromaPredMode, u32 codedBlockMask,
                       i32 QP, i32 edgeFlags) {
  if (anyNull(ppCoeff, pSrcDstUV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 39 || intraChromaPredMode > 3) return StatusParamOutOfBounds;
  if (srcDstStep < 1) return StatusStepTooSmall;
  const Rows<u8> plane{pSrcDstUV, srcDstStep};
  if (const PrimStatus s = predictChroma<true>(plane, plane, intraChromaPredMode, u32(edgeFlags), 0, false)) return s;
  const Component c[2] = {{nullptr, QP, false}, {nullptr, QP, false}};
  return chromaResidual<true, false>(ppCoeff, plane, plane, codedBlockMask, c);
}

PrimStatus halves4x4P2(i16** ppCoeff, u8* pSrcDstU, u8* pSrcDstV, i32 srcDstStep, u32 intraChromaPredMode,
                       u32 codedBlockMask, i32 QPU, i32 QPV, u8 edgeFlags, u8 edgeFlagsLower, const i16* pLevelScaleU,
                       const i16* pLevelScaleV, u8 bypass) {
  if (anyNull(ppCoeff, pSrcDstU, pSrcDstV, pLevelScaleU, pLevelScaleV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QPU) > 39 || u32(QPV) > 39) return StatusParamOutOfBounds;
  const Rows<u8> cb{pSrcDstU, srcDstStep}, cr{pSrcDstV, srcDstStep};
  if (const PrimStatus s = predictChroma<false>(cb, cr, intraChromaPredMode, edgeFlags, edgeFlagsLower, true)) return s;
  const Component c[2] = {{pLevelScaleU, QPU, bypass && QPU == 0}, {pLevelScaleV, QPV, bypass && QPV == 0}};
  return chromaResidual<false, true>(ppCoeff, cb, cr, codedBlockMask, c);
}

PrimStatus halvesFlatP2(i16** ppCoeff, u8* pSrcDstU, u8* pSrcDstV, i32 srcDstStep, u32 intraChromaPredMode,
                        u32 codedBlockMask, i32 QP, u8 edgeFlags, u8 edgeFlagsLower) {
  if (anyNull(ppCoeff, pSrcDstU, pSrcDstV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 39) return StatusParamOutOfBounds;
  const Rows<u8> cb{pSrcDstU, srcDstStep}, cr{pSrcDstV, srcDstStep};
  if (const PrimStatus s = predictChroma<false>(cb, cr, intraChromaPredMode, edgeFlags, edgeFlagsLower, true)) return s;
  const Component c[2] = {{nullptr, QP, false}, {nullptr, QP, false}};
  return chromaResidual<false, false>(ppCoeff, cb, cr, codedBlockMask, c);
}

PrimStatus halvesFlatC2(i16** ppCoeff, u8* pSrcDstUV, i32 srcDstStep, u32 intraChromaPredMode, u32 codedBlockMask,
                        i32 QP, i32 edgeFlags, i32 edgeFlagsLower) {
  if (anyNull(ppCoeff, pSrcDstUV) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 39) return StatusParamOutOfBounds;
  if (srcDstStep < 1) return StatusStepTooSmall;
  const Rows<u8> plane{pSrcDstUV, srcDstStep};
  if (const PrimStatus s =
          predictChroma<true>(plane, plane, intraChromaPredMode, u32(edgeFlags), u32(edgeFlagsLower), true))
    return s;
  const Component c[2] = {{nullptr, QP, false}, {nullptr, QP, false}};
  return chromaResidual<true, false>(ppCoeff, plane, plane, codedBlockMask, c);
}

}  // namespace

OXAVC_EXPORT(oxaiReconstructChromaInter4x4MB_H264_16s8u_P2R, inter4x4P2)
OXAVC_EXPORT(oxaiReconstructChromaInter4x4MB_H264_16s8u_C2R, inter4x4C2)
OXAVC_EXPORT(oxaiReconstructChromaInterMB_H264_16s8u_P2R, interFlatP2)
OXAVC_EXPORT(oxaiReconstructChromaInterMB_H264_16s8u_C2R, interFlatC2)
OXAVC_EXPORT(oxaiReconstructChromaIntra4x4MB_H264_16s8u_P2R, intra4x4P2)
OXAVC_EXPORT(oxaiReconstructChromaIntra4x4MB_H264_16s8u_C2R, intra4x4C2)
OXAVC_EXPORT(oxaiReconstructChromaIntraMB_H264_16s8u_P2R, intraFlatP2)
OXAVC_EXPORT(oxaiReconstructChromaIntraMB_H264_16s8u_C2R, intraFlatC2)
OXAVC_EXPORT(oxaiReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R, halves4x4P2)
OXAVC_EXPORT(oxaiReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R, halves4x4P2)
OXAVC_EXPORT(oxaiReconstructChromaIntraHalfsMB_H264_16s8u_P2R, halvesFlatP2)
OXAVC_EXPORT(oxaiReconstructChromaIntraHalvesMB_H264_16s8u_P2R, halvesFlatP2)
OXAVC_EXPORT(oxaiReconstructChromaIntraHalvesMB_H264_16s8u_C2R, halvesFlatC2)

}  // namespace oxavc::h264
