// The MPEG-4 deringing post-filter (ISO/IEC 14496-2 Annex F.3.2): the binarisation thresholds of a
// macroblock's six blocks, and the adaptive 3x3 smoothing of one block against its threshold.
#include <algorithm>

#include "common/simd.h"
#include "frame/export.h"
#include "me/copy.h"

namespace oxavc {
namespace {

// The extreme of each 8-byte half, left in bytes 0 and 8.
template <class Extreme>
inline Vec extremeOfHalves(Vec v, Extreme extreme) {
  v = extreme(v, _mm_srli_epi64(v, 32));
  v = extreme(v, _mm_srli_epi64(v, 16));
  return extreme(v, _mm_srli_epi64(v, 8));
}

// Thresholds (max + min + 1) >> 1 and ranges max - min of two 8x8 blocks side by side in 8 rows.
struct BlockPair {
  i32 threshold[2], range[2];
};

template <class LoadRow>
BlockPair blockPair(LoadRow row) {
  Vec high = row(0), low = high;
  for (int y = 1; y < 8; ++y) {
    const Vec v = row(y);
    high = _mm_max_epu8(high, v), low = _mm_min_epu8(low, v);
  }
  high = extremeOfHalves(high, [](Vec a, Vec b) { return _mm_max_epu8(a, b); });
  low = extremeOfHalves(low, [](Vec a, Vec b) { return _mm_min_epu8(a, b); });
  const Vec threshold = _mm_avg_epu8(high, low), range = _mm_sub_epi8(high, low);
  const auto left = [](Vec v) { return i32(_mm_extract_epi16(v, 0) & 0xFF); };
  const auto right = [](Vec v) { return i32(_mm_extract_epi16(v, 4) & 0xFF); };
  return {{left(threshold), right(threshold)}, {left(range), right(range)}};
}

PrimStatus threshold(const u8* pSrcY, i32 srcYStep, const u8* pSrcCb, i32 srcCbStep, const u8* pSrcCr, i32 srcCrStep,
                     i32* pThreshold) {
  if (anyNull(pSrcY, pSrcCb, pSrcCr, pThreshold)) return StatusNullPointer;
  const Rows luma{pSrcY, srcYStep}, cb{pSrcCb, srcCbStep}, cr{pSrcCr, srcCrStep};
  const BlockPair top = blockPair([&](int y) { return load<16>(luma[y]); });
  const BlockPair bottom = blockPair([&](int y) { return load<16>(luma[y + 8]); });
  const BlockPair chroma = blockPair([&](int y) { return _mm_unpacklo_epi64(load<8>(cb[y]), load<8>(cr[y])); });
  i32 thr[4] = {top.threshold[0], top.threshold[1], bottom.threshold[0], bottom.threshold[1]};
  const i32 range[4] = {top.range[0], top.range[1], bottom.range[0], bottom.range[1]};
  // The luma rearrangement, four scalar decisions: flat macroblocks get threshold 0; where one block
  // has a wide range, the narrow ones take its threshold.
  const i32 widest = i32(std::max_element(range, range + 4) - range), maxRange = range[widest];
  if (maxRange < 16) {
    std::fill(thr, thr + 4, 0);
  } else if (maxRange >= 64) {
    const i32 shared = thr[widest];
    for (int k = 0; k < 4; ++k)
      if (range[k] < 32) thr[k] = shared;
  }
  std::copy(thr, thr + 4, pThreshold);
  pThreshold[4] = chroma.threshold[0];
  pThreshold[5] = chroma.threshold[1];
  return StatusOk;
}

// Smoothing works on two rows at a time, packed in one register: pair k holds rows 2k - 1 and 2k of
// the window (k = 0..4), and the rows of a 3x3 neighbourhood are a pair, its neighbour and the middle
// of the two.
inline Vec middleRows(Vec upper, Vec lower) { return _mm_alignr_epi8(lower, upper, 8); }

void ownDeringSmooth(const u8* src, i32 srcStep, u8* dst, i32 dstStep, i32 qp, i32 threshold) {
  const Rows<const u8> window{src, srcStep};
  // Bin index 1 is p >= threshold; thresholds outside 1..255 give one index everywhere, as 0 does.
  const Vec level = _mm_set1_epi8(char(threshold < 1 || threshold > 255 ? 0 : threshold));
  const auto bins = [&](Vec v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, level), v); };
  const Vec weights = _mm_set1_epi16(pairOf8(1, 2));
  Vec allSet[5], anySet[5], centre[5], across[10];  // across: x(j-1) + 2x(j) + x(j+1), row by row
  for (int k = 0; k < 5; ++k) {
    const Vec left = loadRows<8>(window, 2 * k - 1, -1), middle = loadRows<8>(window, 2 * k - 1),
              right = loadRows<8>(window, 2 * k - 1, 1);
    const Vec l = bins(left), m = bins(middle), r = bins(right);
    allSet[k] = _mm_and_si128(_mm_and_si128(l, m), r);
    anySet[k] = _mm_or_si128(_mm_or_si128(l, m), r);
    centre[k] = middle;
    across[2 * k] =
        _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(left, middle), weights), _mm_unpacklo_epi8(right, Vec{}));
    across[2 * k + 1] =
        _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(left, middle), weights), _mm_unpackhi_epi8(right, Vec{}));
  }
  const Rows<u8> out{dst, dstStep};
  const Vec maxDiff = _mm_set1_epi8(char(qp >> 1)), rounding = _mm_set1_epi16(8);
  for (int j = 0; j < 4; ++j) {
    const Vec all = _mm_and_si128(_mm_and_si128(allSet[j], middleRows(allSet[j], allSet[j + 1])), allSet[j + 1]);
    const Vec some = _mm_or_si128(_mm_or_si128(anySet[j], middleRows(anySet[j], anySet[j + 1])), anySet[j + 1]);
    const Vec flat = _mm_or_si128(all, _mm_cmpeq_epi8(some, Vec{}));
    const Vec p = middleRows(centre[j], centre[j + 1]);
    if (_mm_movemask_epi8(flat) == 0) {
      storeRows<8>(out, 2 * j, p);
      continue;
    }
    // (1 2 1)' (1 2 1) / 16 with halves up, limited to p -+ QP / 2.
    const auto filtered = [&](int y) {
      const Vec sum = _mm_add_epi16(_mm_add_epi16(across[y], across[y + 2]), _mm_add_epi16(across[y + 1], rounding));
      return _mm_srli_epi16(_mm_add_epi16(sum, across[y + 1]), 4);
    };
    Vec f = _mm_packus_epi16(filtered(2 * j), filtered(2 * j + 1));
    f = _mm_min_epu8(_mm_max_epu8(f, _mm_subs_epu8(p, maxDiff)), _mm_adds_epu8(p, maxDiff));
    storeRows<8>(out, 2 * j, select(flat, f, p));
  }
}

PrimStatus smooth(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 QP, i32 threshold) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  // QP 1 allows no change; the block is copied and its border not read.
  QP == 1 ? ownCopy8x8_8u(pSrc, srcStep, pDst, dstStep) : ownDeringSmooth(pSrc, srcStep, pDst, dstStep, QP, threshold);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDeringingThreshold_MPEG4_8u_P3R, threshold)
OXAVC_EXPORT(oxaiFilterDeringingSmooth8x8_MPEG4_8u_C1R, smooth)

}  // namespace oxavc
