// MPEG-4 inverse quantisation in place (ISO/IEC 14496-2 7.4.4): the first (H.263) method without a
// weighting matrix, the second with one and its mismatch control, and the intra DC by dc_scaler.
#include <algorithm>

#include "common/simd.h"
#include "frame/export.h"
#include "mpeg4/quant_spec_mpeg4.h"

namespace oxavc {
namespace {

// |r| clipped to the magnitude limit of its sign (hi, or hi + 1 for negatives) and given that sign.
inline Vec clipSigned(Vec magnitude, Vec c, Vec hi) {
  const Vec limit = _mm_sub_epi16(hi, _mm_cmpgt_epi16(Vec{}, c));
  return _mm_sign_epi16(_mm_sub_epi16(magnitude, _mm_subs_epu16(magnitude, limit)), c);
}

// The first method over the groups up to last (0..63): |c| 2QP + QP, less 1 where QP is even, clipped
// to the bit depth's range. Magnitudes are capped first so that the unsigned product cannot wrap; a
// capped level is beyond the range anyway.
void dequantiseH263(i16* block, i32 last, i32 QP, i32 hiValue) {
  const Vec cap = _mm_set1_epi16(i16(32767 / (2 * QP) + 1)), scale = _mm_set1_epi16(i16(2 * QP));
  const Vec offset = _mm_set1_epi16(i16((QP - 1) | 1)), hi = _mm_set1_epi16(i16(hiValue));
  for (int i = 0; i <= last; i += 8) {
    const Vec c = load<16>(block + i), a = _mm_abs_epi16(c);
    const Vec m = _mm_sub_epi16(a, _mm_subs_epu16(a, cap));
    const Vec r = _mm_adds_epu16(_mm_mullo_epi16(m, scale), offset);
    store<16>(block + i, clipSigned(r, c, hi));
  }
}

// The second method: inter |r| = (2|c| + 1) W QP >> 4, intra |r| = |c| W QP >> 3, with the sign of
// c, clipped. Returns the parity of the sum of the results. With QP up to 128, W QP and the capped
// level factor are 16-bit and their product 32-bit; the shifted product saturates into 16 bits.
template <bool Intra>
u32 dequantiseMatrix(i16* block, i32 last, const u16* weights, i32 QP, i32 hiValue) {
  const Vec qp = _mm_set1_epi16(i16(QP)), hi = _mm_set1_epi16(i16(hiValue)), cap = _mm_set1_epi16(16383);
  Vec parity{};
  for (int i = 0; i <= last; i += 8) {
    const Vec c = load<16>(block + i), a = _mm_abs_epi16(c);
    Vec m = _mm_sub_epi16(a, _mm_subs_epu16(a, cap));
    if (!Intra) m = _mm_add_epi16(_mm_add_epi16(m, m), _mm_set1_epi16(1));
    const Vec wq = _mm_mullo_epi16(load<16>(weights + i), qp);
    const Vec low = _mm_mullo_epi16(m, wq), high = _mm_mulhi_epu16(m, wq);
    constexpr int kShift = Intra ? 3 : 4;
    // The products stay below 2^31. Packed less 32768 with signed saturation and moved back, they give
    // unsigned magnitudes up to 65535, so that 32768 survives for the negative limit.
    const Vec bias = _mm_set1_epi32(32768);
    const Vec p0 = _mm_sub_epi32(_mm_srli_epi32(_mm_unpacklo_epi16(low, high), kShift), bias);
    const Vec p1 = _mm_sub_epi32(_mm_srli_epi32(_mm_unpackhi_epi16(low, high), kShift), bias);
    const Vec magnitude = _mm_xor_si128(_mm_packs_epi32(p0, p1), _mm_set1_epi16(-32768));
    // The sign of a zero level makes the result zero.
    const Vec r = clipSigned(magnitude, c, hi);
    store<16>(block + i, r);
    parity = _mm_xor_si128(parity, r);
  }
  parity = _mm_xor_si128(parity, _mm_srli_si128(parity, 8));
  parity = _mm_xor_si128(parity, _mm_srli_si128(parity, 4));
  parity = _mm_xor_si128(parity, _mm_srli_si128(parity, 2));
  return u32(_mm_cvtsi128_si32(parity)) & 1;
}

// The second method above QP 128 (bit depths 11 and 12): exactly the indexes first..last, in 64 bits.
// Scalar: such streams are rare.
template <bool Intra>
u32 dequantiseMatrixWide(i16* block, int first, i32 last, const u16* weights, i32 QP, i32 hiValue) {
  u32 parity = 0;
  for (int i = first; i <= last; ++i) {
    const i64 c = block[i];
    if (!c) continue;
    const i64 factor = Intra ? (c < 0 ? -c : c) : 2 * (c < 0 ? -c : c) + 1;
    const i64 magnitude = factor * weights[i] * QP >> (Intra ? 3 : 4);
    const i64 r = c < 0 ? -std::min<i64>(magnitude, hiValue + 1) : std::min<i64>(magnitude, hiValue);
    block[i] = i16(r);
    parity ^= u32(r) & 1;
  }
  return parity;
}

// The mismatch control of 7.4.4.4: an even sum toggles the low bit of the last coefficient.
void mismatchControl(i16* block, u32 parity) {
  if (!parity) block[63] = i16(block[63] ^ 1);
}

template <u32 Tag>
PrimStatus checks(const i16* pSrcDst, const void* pSpec, i32 QP, const QuantInvState_MPEG4*& record) {
  if (anyNull(pSrcDst, pSpec)) return StatusNullPointer;
  record = recordIn<const QuantInvState_MPEG4>(pSpec);
  if (record->tag != Tag) return StatusTagMismatch;
  // The record is trusted beyond its tag; its bit depth is read within 4..12 all the same.
  if (QP < 1 || QP > largestQP(clampTo(record->bitDepth, 4, 12))) return StatusBadQuantiser;
  return StatusOk;
}

PrimStatus quantInvInter(i16* pSrcDst, i32 lastIndex, const void* pSpec, i32 QP) {
  const QuantInvState_MPEG4* record = nullptr;
  if (const PrimStatus status = checks<kTagQuantInvInter>(pSrcDst, pSpec, QP, record)) return status;
  const i32 hi = largestValue(clampTo(record->bitDepth, 4, 12));
  // A last index above 63 reads as 63.
  const i32 last = lastIndex > 63 ? 63 : lastIndex;
  if (!record->matrixFlag) {
    dequantiseH263(pSrcDst, last, QP, hi);
    return StatusOk;
  }
  const u32 parity = QP > 128 ? dequantiseMatrixWide<false>(pSrcDst, 0, last, record->weights, QP, hi)
                              : dequantiseMatrix<false>(pSrcDst, last, record->weights, QP, hi);
  mismatchControl(pSrcDst, parity);
  return StatusOk;
}

PrimStatus quantInvIntra(i16* pSrcDst, i32 lastIndex, const void* pSpec, i32 QP, i32 blockType) {
  const QuantInvState_MPEG4* record = nullptr;
  if (const PrimStatus status = checks<kTagQuantInvIntra>(pSrcDst, pSpec, QP, record)) return status;
  const i32 hi = largestValue(clampTo(record->bitDepth, 4, 12));
  const i32 last = lastIndex > 63 ? 63 : lastIndex;
  const i32 dc = clampTo(dcScaler(QP, blockType != 0) * pSrcDst[0], -hi - 1, hi);
  if (last <= 0) {
    if (record->matrixFlag && !(dc & 1)) pSrcDst[63] = 1;
  } else if (!record->matrixFlag) {
    dequantiseH263(pSrcDst, last, QP, hi);
  } else if (QP > 128) {
    mismatchControl(pSrcDst, (u32(dc) & 1) ^ dequantiseMatrixWide<true>(pSrcDst, 1, last, record->weights, QP, hi));
  } else {
    // Group 0 is rewritten whole; its DC result leaves the parity before the DC takes its place.
    const u32 parity = dequantiseMatrix<true>(pSrcDst, last, record->weights, QP, hi) ^ (u32(pSrcDst[0]) & 1);
    mismatchControl(pSrcDst, parity ^ (u32(dc) & 1));
  }
  pSrcDst[0] = i16(dc);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantInvInter_MPEG4_16s_C1I, quantInvInter)
OXAVC_EXPORT(oxaiQuantInvIntra_MPEG4_16s_C1I, quantInvIntra)

}  // namespace oxavc
