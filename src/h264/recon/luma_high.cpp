// High bit depth luma macroblock reconstruction in place (16-bit samples, 32-bit coefficients): inter
// 4x4 and 8x8 residuals and the Intra_4x4, Intra_8x8 and Intra_16x16 forms, whole and half.
#include <algorithm>

#include "frame/export.h"
#include "h264/recon/blocks.h"
#include "h264/recon/intra_predict_high.h"

namespace oxavc::h264 {
namespace {

using Record = ReconstructHighParams_32s16u;

// The record's tests: pointers (the modes too, where given), step, then QP' against 6 bitDepth + 3.
PrimStatus checkRecord(const Record* p, bool needModes, const void* modes) {
  if (!p || !p->ppCoeff || !p->pSrcDst || (needModes && !modes) || !*p->ppCoeff || !p->pLevelScale)
    return StatusNullPointer;
  if (p->srcDstStep < 1) return StatusStepTooSmall;
  if (p->QP < 0 || p->QP > wrapAdd32(wrapMul32(6, p->bitDepth), 3)) return StatusParamOutOfBounds;
  return StatusOk;
}

struct Plane {
  SampleRows rows;
  i32 high;
  u16 mid;
  bool bypassed;
};
Plane planeOf(const Record* p) {
  return {{p->pSrcDst, p->srcDstStep}, sampleMax(p->bitDepth), midSample(p->bitDepth), p->bypass && p->QP == 0};
}
SampleRows at(SampleRows rows, int x, int y) { return {rows[y] + x, rows.step}; }

// ---------------------------------------------------------------------------------------------
// Inter.

// The factors of the call's blocks where levels are dequantised; none in bypass, where the levels
// are the residual, or where no block has levels.
template <int N>
const LevelFactors32<N>* factorsOf(LevelFactors32<N>& storage, const Record* p, const Plane& plane, u32 coded) {
  if (!coded || plane.bypassed) return nullptr;
  storage.prepare(p->pLevelScale, p->QP);
  return &storage;
}

// A coded pair of inter 4x4 blocks by addPairShort. Out of line: inlined into the walk below, it
// crowds this file's other kernels out of the compiler's inlining.
template <typename LevelFactors32<16>::After A, bool Limit>
[[gnu::noinline]] bool addInterPairShort(SampleRows rows, i32* levels, const PairFactors<A>& pairs,
                                         const ScaleTerms32& scaling, const AddTerms16& terms) {
  const Vec zero = _mm_setzero_si128();
  return addPairShort<A, Limit>(rows, levels, levels + 16, zero, zero, pairs, scaling, terms, levels);
}

// The blocks of an inter 4x4 macroblock from the cursor, which is returned past them; the coefficient
// buffer receives the residual. Blocks 2j and 2j + 1 lie side by side: a coded pair is added as one
// 8-wide block, by addInterPairShort where `pairs` is given and it can.
template <typename LevelFactors32<16>::After A>
i32* addInter4x4(const Plane& plane, u32 coded, i32* cursor, const LevelFactors32<16>* factors,
                 const PairFactors<A>* pairs) {
  const auto residualOf = [&](Vec(&r)[4]) {
    residual4x4High(cursor, factors, r);
    if (factors)
      for (int i = 0; i < 4; ++i) store<16>(cursor + 4 * i, r[i]);
    cursor += 16;
  };
  const AddTerms16 terms = addTerms16(plane.high, plane.high);
  // The short path's residual lies in -512..512: only a smaller bit depth limits it.
  const bool limited = plane.high < 512;
  for (int k = 0; k < 16; k += 2) {
    const u32 pair = coded >> k & 3;
    if (!pair) continue;
    if (pair == 3) {
      const SampleRows rows = at(plane.rows, kBlockX[k], kBlockY[k]);
      if (pairs && (limited ? addInterPairShort<A, true>(rows, cursor, *pairs, factors->terms, terms)
                            : addInterPairShort<A, false>(rows, cursor, *pairs, factors->terms, terms))) {
        cursor += 32;
        continue;
      }
      Vec left[4], right[4];
      residualOf(left);
      residualOf(right);
      const Vec r[8] = {left[0], right[0], left[1], right[1], left[2], right[2], left[3], right[3]};
      addResidualHigh<8>(rows, r, 4, plane.high, plane.high);
    } else {
      const int b = k + int(pair >> 1);
      Vec r[4];
      residualOf(r);
      addResidualHigh<4>(at(plane.rows, kBlockX[b], kBlockY[b]), r, 4, plane.high, plane.high);
    }
  }
  return cursor;
}

template <typename LevelFactors32<16>::After A>
i32* addInter4x4(const Plane& plane, u32 coded, i32* cursor, const LevelFactors32<16>& factors) {
  const PairFactors<A> pairs(factors, false, plane.high, plane.high);
  return addInter4x4<A>(plane, coded, cursor, &factors, pairs.usable ? &pairs : nullptr);
}

PrimStatus inter4x4High(const Record* p) {
  if (const PrimStatus s = checkRecord(p, false, nullptr)) return s;
  const u32 coded = p->cbp >> 1 & 0xffff;
  if (!coded) return StatusOk;
  const Plane plane = planeOf(p);
  using After = LevelFactors32<16>::After;
  LevelFactors32<16> storage;
  const LevelFactors32<16>* factors = factorsOf(storage, p, plane, coded);
  i32* const cursor = *p->ppCoeff;
  if (!factors) *p->ppCoeff = addInter4x4<After::Full>(plane, coded, cursor, nullptr, nullptr);
  else if (factors->after == After::Nothing) *p->ppCoeff = addInter4x4<After::Nothing>(plane, coded, cursor, *factors);
  else if (factors->after == After::Round) *p->ppCoeff = addInter4x4<After::Round>(plane, coded, cursor, *factors);
  else *p->ppCoeff = addInter4x4<After::Full>(plane, coded, cursor, *factors);
  return StatusOk;
}

// One 8x8 block's residual from the cursor; the coefficient buffer receives the residual (in bypass
// the levels are the residual). With KeepFlat (Intra_8x8) a block whose scaled values at positions
// 1..63 are all 0, and whose residual is therefore (d0 + 32) >> 6, keeps its scaled values there.
template <bool KeepFlat = false>
void add8x8High(const Plane& plane, SampleRows block, i32* coeffs, const LevelFactors32<64>* factors) {
  const auto addFrom = [&](const i32* residual) {
    Vec r[16];
    for (int k = 0; k < 16; ++k) r[k] = load<16>(residual + 4 * k);
    addResidualHigh<8>(block, r, 8, plane.high, plane.high);
  };
  if (!factors) {
    addFrom(coeffs);
    return;
  }
  using After = LevelFactors32<64>::After;
  const auto addShort = [&]<After A>(ScaledAc& scaled) {
    return add8x8Short<A, KeepFlat>(block, coeffs, *factors, plane.high, &scaled);
  };
  ScaledAc scaled;
  const bool added = fitsAdd16(plane.high, plane.high) &&
                     (factors->after == After::Nothing ? addShort.template operator()<After::Nothing>(scaled)
                      : factors->after == After::Round ? addShort.template operator()<After::Round>(scaled)
                                                       : addShort.template operator()<After::Full>(scaled));
  if (!added) {
    residual8x8High<KeepFlat>(coeffs, *factors, coeffs, &scaled);
    addFrom(coeffs);
  }
  if constexpr (KeepFlat)
    if (scaled.none()) {
      std::fill(coeffs, coeffs + 64, 0);
      coeffs[0] = scaled.dc;
    }
}

PrimStatus inter8x8High(const Record* p) {
  if (const PrimStatus s = checkRecord(p, false, nullptr)) return s;
  u32 coded = p->cbp & 15;
  if (!coded) return StatusOk;
  const Plane plane = planeOf(p);
  LevelFactors32<64> storage;
  const LevelFactors32<64>* factors = factorsOf(storage, p, plane, coded);
  i32* cursor = *p->ppCoeff;
  for (; coded; coded &= coded - 1) {
    const int b = __builtin_ctz(coded);
    add8x8High(plane, at(plane.rows, 8 * (b & 1), 8 * (b >> 1)), cursor, factors);
    cursor += 64;
  }
  *p->ppCoeff = cursor;
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// Intra_4x4 and Intra_8x8, block by block; a bad mode at block k keeps blocks 0..k-1 and leaves the
// cursor where it was.

// The whole-macroblock 4x4 form keeps the scaled values in the coefficient buffer and adds the true
// sum; the half form keeps the residual and limits it to the bit depth's range first.
template <bool Whole, class Flags>
PrimStatus intra4x4High(const Record* p, const i32* modes, Flags edgeFlags) {
  if (const PrimStatus s = checkRecord(p, true, modes)) return s;
  constexpr int kBlocks = Whole ? 16 : 8;
  const u32 coded = Whole ? p->cbp >> 1 : p->cbp;
  const Plane plane = planeOf(p);
  LevelFactors32<16> storage;
  const LevelFactors32<16>* factors = factorsOf(storage, p, plane, coded & ((1u << kBlocks) - 1));
  i32* cursor = *p->ppCoeff;
  u32 fallback = 0;
  const u8* availability = kAvail4x4ByEdges[edgeIndex(u32(edgeFlags))].data();
  for (int k = 0; k < kBlocks; ++k) {
    if (u32(modes[k]) > 8) return StatusParamOutOfBounds;
    const SampleRows block = at(plane.rows, kBlockX[k], kBlockY[k]);
    const u32 avail = availability[k];
    predictFromEdge16<4>(block, modes[k], avail, gatherEdge16<4>(block, avail, plane.mid), plane.mid);
    fallback |= kNeeds4x4[modes[k]] & ~avail;
    if (coded >> k & 1) {
      Vec r[4];
      residual4x4High(cursor, factors, r, Whole && factors ? cursor : nullptr);
      if (!Whole && factors)
        for (int i = 0; i < 4; ++i) store<16>(cursor + 4 * i, r[i]);
      addResidualHigh<4>(block, r, 4, plane.high, Whole ? kTrueSum : plane.high);
      cursor += 16;
    }
  }
  *p->ppCoeff = cursor;
  return fallback ? StatusIntraFallback : StatusOk;
}

template <int Blocks, class Flags>
PrimStatus intra8x8High(const Record* p, const i32* modes, Flags edgeFlags) {
  if (const PrimStatus s = checkRecord(p, true, modes)) return s;
  const Plane plane = planeOf(p);
  LevelFactors32<64> storage;
  const LevelFactors32<64>* factors = factorsOf(storage, p, plane, p->cbp & ((1u << Blocks) - 1));
  i32* cursor = *p->ppCoeff;
  const u8* availability = kAvail8x8ByEdges[edgeIndex(u32(edgeFlags))].data();
  for (int b = 0; b < Blocks; ++b) {
    if (u32(modes[b]) > 8) return StatusParamOutOfBounds;
    const SampleRows block = at(plane.rows, 8 * (b & 1), 8 * (b >> 1));
    const u32 avail = availability[b];
    predict8x8High(block, modes[b], avail, plane.mid);
    if (p->cbp >> b & 1) {
      add8x8High<Blocks == 4>(plane, block, cursor, factors);
      cursor += 64;
    }
  }
  *p->ppCoeff = cursor;
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// Intra_16x16.

PrimStatus intra16x16High(const Record* p, u32 predMode16x16, u32 edgeFlags) {
  if (const PrimStatus s = checkRecord(p, false, nullptr)) return s;
  if (predMode16x16 > 3) return StatusParamOutOfBounds;
  if (kNeeds16x16[predMode16x16] & edgeFlags) return StatusIntraNeighbourMissing;
  const Plane plane = planeOf(p);
  predictWhole16<16, 16>(&plane.rows, 1, int(predMode16x16), chromaEdges(edgeFlags, edgeFlags), p->bitDepth);
  if (!(p->cbp & 0x1ffff)) return StatusOk;
  i32* cursor = *p->ppCoeff;
  alignas(16) i32 zeros[16] = {};
  i32* dc = zeros;
  if (p->cbp & 1) {
    dc = cursor;
    if (!plane.bypassed) {
      // f = M c M exactly, then the dcY rule of 8.5.10.
      Vec r[4];
      for (int i = 0; i < 4; ++i) r[i] = load<16>(dc + 4 * i);
      for (int pass = 0; pass < 2; ++pass) {
        const Vec a = _mm_add_epi32(r[0], r[1]), b = _mm_sub_epi32(r[0], r[1]);
        const Vec c = _mm_add_epi32(r[2], r[3]), d = _mm_sub_epi32(r[2], r[3]);
        r[0] = _mm_add_epi32(a, c), r[1] = _mm_sub_epi32(a, c), r[2] = _mm_sub_epi32(b, d), r[3] = _mm_add_epi32(b, d);
        transpose4x4_32(r[0], r[1], r[2], r[3]);
      }
      const ScaleTerms32 dcTerms = scaleTerms32For8x8(p->QP);
      const Vec scale = _mm_set1_epi32(p->pLevelScale[0]);
      for (int i = 0; i < 4; ++i) store<16>(dc + 4 * i, scale32(r[i], scale, dcTerms));
    }
    cursor += 16;
  }
  // A pair of blocks without levels is added only where a DC is not zero, by the short path where
  // the adds fit 16 bits; where no block has levels, in raster order without the walk below.
  const bool shortDc = !plane.bypassed && fitsAdd16(plane.high, plane.high);
  const AddTerms16 terms = addTerms16(plane.high, plane.high);
  if (shortDc && !(p->cbp & 0x1fffe)) {
    for (int i = 0; i < 16; i += 2)
      if (dc[i] | dc[i + 1]) addDcPairHigh(at(plane.rows, 4 * (i & 3), i & 12), dc + i, terms);
    *p->ppCoeff = cursor;
    return StatusOk;
  }
  LevelFactors32<16> storage;
  const LevelFactors32<16>* factors = factorsOf(storage, p, plane, p->cbp & 0x1fffe);
  // Block k's residual rows; false when it adds nothing.
  const auto residualOf = [&](int k, Vec(&r)[4]) {
    const i32 blockDc = dc[kRaster[k]];
    if (p->cbp >> (k + 1) & 1) {
      if (!factors) {
        // Position 0 takes the DC (set in the register: a store to it before the loads would hold
        // them up).
        for (int i = 0; i < 4; ++i) r[i] = load<16>(cursor + 4 * i);
        r[0] = _mm_or_si128(_mm_andnot_si128(_mm_setr_epi32(-1, 0, 0, 0), r[0]), _mm_cvtsi32_si128(blockDc));
        cursor[0] = blockDc;
      } else {
        // Every position scaled, then the DC, unscaled, in place of position 0. A block with no AC
        // after scaling keeps its scaled values and adds (DC + 32) >> 6, its transform.
        dequantize32(cursor, *factors, r);
        r[0] = _mm_or_si128(_mm_andnot_si128(_mm_setr_epi32(-1, 0, 0, 0), r[0]), _mm_cvtsi32_si128(blockDc));
        const Vec ac = _mm_or_si128(_mm_or_si128(_mm_srli_si128(r[0], 4), r[1]), _mm_or_si128(r[2], r[3]));
        if (allZero(ac)) {
          for (int i = 0; i < 4; ++i) store<16>(cursor + 4 * i, r[i]);
          r[0] = r[1] = r[2] = r[3] = _mm_set1_epi32(wrapAdd32(blockDc, 32) >> 6);
        } else {
          inverseTransform32(r);
          for (int i = 0; i < 4; ++i) store<16>(cursor + 4 * i, r[i]);
        }
      }
      cursor += 16;
      return true;
    }
    const Vec zero = _mm_setzero_si128();
    if (plane.bypassed) r[0] = _mm_cvtsi32_si128(blockDc), r[1] = r[2] = r[3] = zero;
    else r[0] = r[1] = r[2] = r[3] = _mm_set1_epi32(wrapAdd32(blockDc, 32) >> 6);
    return blockDc != 0;
  };
  // Blocks 2j and 2j + 1 lie side by side: each pair is added as one 8-wide block.
  for (int k = 0; k < 16; k += 2) {
    if (shortDc && !(p->cbp >> (k + 1) & 3)) {
      const i32* pairDc = dc + kRaster[k];
      if (pairDc[0] | pairDc[1]) addDcPairHigh(at(plane.rows, kBlockX[k], kBlockY[k]), pairDc, terms);
      continue;
    }
    Vec left[4], right[4];
    const bool any = residualOf(k, left);
    if (!residualOf(k + 1, right) && !any) continue;
    Vec r[8];
    for (int i = 0; i < 4; ++i) r[2 * i] = left[i], r[2 * i + 1] = right[i];
    addResidualHigh<8>(at(plane.rows, kBlockX[k], kBlockY[k]), r, 4, plane.high, plane.high);
  }
  *p->ppCoeff = cursor;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R, inter4x4High)
OXAVC_EXPORT(oxaiReconstructLumaInter8x8_H264High_32s16u_IP1R, inter8x8High)
OXAVC_EXPORT(oxaiReconstructLumaIntra4x4_H264High_32s16u_IP1R, (intra4x4High<true, u32>))
OXAVC_EXPORT(oxaiReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R, (intra4x4High<false, i32>))
OXAVC_EXPORT(oxaiReconstructLumaIntra8x8_H264High_32s16u_IP1R, (intra8x8High<4, u32>))
OXAVC_EXPORT(oxaiReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R, (intra8x8High<2, i32>))
OXAVC_EXPORT(oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R, intra16x16High)

}  // namespace oxavc::h264
