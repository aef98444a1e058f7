// The adaptive denoiser: each pixel of a region becomes the mean of a window of the current frame and
// of those samples of the previous and next frames that lie within a threshold of the pixel's value.
#include <cmath>

#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

struct DenoiseAdaptiveState;

namespace oxavc {
namespace {

struct AdaptiveState {
  i32 maskWidth, maskHeight, roiWidth, roiHeight;
  u16* reciprocals;  // t[i] = floor(65535 / i + 0.5), t[0] = 1
};

// Windows of more samples than this could carry a 16-bit sum past 65535: they take wide sums and an
// exact quotient.
constexpr i64 kMostNarrowSamples = 257;

constexpr i32 kModeWindowPrevious = 1, kModeWindowNext = 2;

PrimStatus initAlloc(DenoiseAdaptiveState** state, AreaSize roi, AreaSize mask) {
  if (anyNull(state)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 1 || mask.width < 1 || mask.height < 1) return StatusSizeNotAllowed;
  if (roi.width < mask.width || roi.height < mask.height) return StatusSizeNotAllowed;
  // One entry more than three full windows of the larger half-size can count. Half-sizes above 2^15
  // give tables far past a 32-bit byte count and would carry the product past 64 bits: refused first.
  const i32 half = std::max(mask.width, mask.height);
  if (half > (1 << 15)) return StatusSizeNotAllowed;
  const i64 m = 2 * i64(half), entries = (3 * m + 3) * (m + 1) + 1;
  if (2 * entries > INT32_MAX) return StatusSizeNotAllowed;
  auto* record = reinterpret_cast<AdaptiveState*>(ownMalloc_8u(sizeof(AdaptiveState)));
  *state = reinterpret_cast<DenoiseAdaptiveState*>(record);
  if (!record) return StatusAllocFailed;
  *record = {mask.width, mask.height, roi.width, roi.height, reinterpret_cast<u16*>(ownMalloc_16s(i32(entries)))};
  if (!record->reciprocals) {
    ownFree(record);
    *state = nullptr;
    return StatusAllocFailed;
  }
  record->reciprocals[0] = 1;
  for (i64 i = 1; i < entries; ++i) record->reciprocals[i] = u16(std::floor(65535.0 / double(i) + 0.5));
  return StatusOk;
}

PrimStatus release(DenoiseAdaptiveState* state) {
  if (anyNull(state)) return StatusNullPointer;
  auto* record = reinterpret_cast<AdaptiveState*>(state);
  if (record->reciprocals) ownFree(record->reciprocals);
  ownFree(record);
  return StatusOk;
}

// The filtered part of a region: its rows and columns that are not on the picture's outer ones.
struct Filtered {
  int rowFrom, rowTo, colFrom, colTo;  // region rows and columns, to exclusive
};

// Any mask, pixel by pixel: window sums, counts, and the mode's numerator and count. Scalar, as it serves
// the masks that are rare; the common 1x1 mask has the vector path below.
template <bool Wide>
void filterPixels(const u8* const frames[3], i32 srcStep, u8* dst, i32 dstStep, AreaSize size, const AreaRect& roi,
                  const Filtered& f, int mw, int mh, i32 threshold, i32 mode, const u16* t) {
  for (int i = f.rowFrom; i < f.rowTo; ++i)
    for (int j = f.colFrom; j < f.colTo; ++j) {
      const int r = roi.y + i, k = roi.x + j, c = rowOf(frames[1], srcStep, r)[k];
      i64 sum[3] = {}, count[3] = {};
      for (int wr = r - std::min(r, mh); wr <= r + std::min(mh, size.height - 1 - r); ++wr)
        for (int wk = k - std::min(k, mw); wk <= k + std::min(mw, size.width - 1 - k); ++wk)
          for (int n = 0; n < 3; ++n) {
            const int sample = rowOf(frames[n], srcStep, wr)[wk];
            if (n == 1 || std::abs(c - sample) < threshold) sum[n] += sample, ++count[n];
          }
      i64 numerator = sum[1], total = count[1];
      if (count[0] + count[2] != 0) {
        numerator += mode & kModeWindowPrevious ? sum[0] : rowOf(frames[0], srcStep, r)[k];
        total += mode & kModeWindowPrevious ? count[0] : 1;
        numerator += mode & kModeWindowNext ? sum[2] : rowOf(frames[2], srcStep, r)[k];
        total += mode & kModeWindowNext ? count[2] : 1;
      }
      const i64 mean = Wide ? numerator / total : i64((u64(numerator) * t[total]) >> 16);
      rowOf(dst, dstStep, r)[k] = u8(std::min<i64>(mean, 255));
    }
}

// Looks up t[n] for counts n of 0..31 (of the table's `entries`) in two 16-entry byte tables of each
// byte of the entries.
struct Reciprocal32 {
  Vec low[2], high[2];
  Reciprocal32(const u16* t, int entries) {
    alignas(16) u8 bytes[4][16];
    for (int n = 0; n < 32; ++n) {
      const u16 entry = n < entries ? t[n] : 0;
      bytes[n / 16][n % 16] = u8(entry), bytes[2 + n / 16][n % 16] = u8(entry >> 8);
    }
    low[0] = load<16>(bytes[0]), low[1] = load<16>(bytes[1]), high[0] = load<16>(bytes[2]),
    high[1] = load<16>(bytes[3]);
  }
  // The entries of 16 byte counts, as two registers of 16-bit lanes.
  void operator()(Vec counts, Vec& first, Vec& second) const {
    // pshufb gives 0 where an index has its top bit set: each half answers only its own counts.
    const Vec upper = _mm_cmpgt_epi8(counts, _mm_set1_epi8(15)), top = _mm_set1_epi8(char(0x80));
    const Vec lowIndex = _mm_or_si128(counts, _mm_and_si128(upper, top));
    const Vec highIndex = _mm_or_si128(_mm_sub_epi8(counts, _mm_set1_epi8(16)), _mm_andnot_si128(upper, top));
    const Vec lows = _mm_or_si128(_mm_shuffle_epi8(low[0], lowIndex), _mm_shuffle_epi8(low[1], highIndex));
    const Vec highs = _mm_or_si128(_mm_shuffle_epi8(high[0], lowIndex), _mm_shuffle_epi8(high[1], highIndex));
    first = _mm_unpacklo_epi8(lows, highs), second = _mm_unpackhi_epi8(lows, highs);
  }
};

// The 1x1 mask, 16 pixels at a time: every filtered pixel has its whole 3x3 window in the picture.
template <i32 Mode>
void filter3x3Block(const RowSet<9>& rows, int x, const BelowThreshold& below, const Reciprocal32& reciprocal) {
  const Vec zero = _mm_setzero_si128();
  const Vec centre = load<16>(rows.in[4] + x);
  Vec sums[3][2] = {}, counts[3] = {};
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 3; ++k)
      for (int dx = -1; dx <= 1; ++dx) {
        Vec samples = load<16>(rows.in[3 * n + k] + x + dx);
        if (n != 1) {
          const Vec near = below(absDiffU8(centre, samples));
          samples = _mm_and_si128(samples, near);
          counts[n] = _mm_sub_epi8(counts[n], near);
        }
        sums[n][0] = _mm_add_epi16(sums[n][0], _mm_unpacklo_epi8(samples, zero));
        sums[n][1] = _mm_add_epi16(sums[n][1], _mm_unpackhi_epi8(samples, zero));
      }
  counts[1] = _mm_set1_epi8(9);
  // Where neither neighbouring frame has a sample near the pixel, the mean is the current window's.
  const Vec alone = _mm_cmpeq_epi8(_mm_add_epi8(counts[0], counts[2]), zero);
  const Vec one = _mm_set1_epi8(1);
  const Vec previousCount = Mode & kModeWindowPrevious ? counts[0] : one;
  const Vec nextCount = Mode & kModeWindowNext ? counts[2] : one;
  const Vec total = select(alone, counts[1], _mm_add_epi8(_mm_add_epi8(previousCount, nextCount), counts[1]));
  Vec t[2];
  reciprocal(total, t[0], t[1]);
  const Vec aloneWords[2] = {_mm_unpacklo_epi8(alone, alone), _mm_unpackhi_epi8(alone, alone)};
  Vec means[2];
  for (int half = 0; half < 2; ++half) {
    const auto colocated = [&](int n) {
      const Vec samples = load<16>(rows.in[3 * n + 1] + x);
      return half == 0 ? _mm_unpacklo_epi8(samples, zero) : _mm_unpackhi_epi8(samples, zero);
    };
    const Vec previous = Mode & kModeWindowPrevious ? sums[0][half] : colocated(0);
    const Vec next = Mode & kModeWindowNext ? sums[2][half] : colocated(2);
    const Vec numerator =
        select(aloneWords[half], sums[1][half], _mm_add_epi16(_mm_add_epi16(previous, next), sums[1][half]));
    means[half] = _mm_mulhi_epu16(numerator, t[half]);
  }
  store<16>(rows.out + x, _mm_packus_epi16(means[0], means[1]));
}

template <i32 Mode>
void filter3x3(const u8* const frames[3], i32 srcStep, u8* dst, i32 dstStep, const AreaRect& roi, const Filtered& f,
               i32 threshold, const u16* t) {
  const BelowThreshold below(threshold);
  // A 1x1 mask's table has 3 * 3 * 3 + 1 entries.
  const Reciprocal32 reciprocal(t, 28);
  for (int i = f.rowFrom; i < f.rowTo; ++i) {
    const int r = roi.y + i;
    RowSet<9> rows{{}, rowOf(dst, dstStep, r) + roi.x};
    for (int n = 0; n < 3; ++n)
      for (int k = 0; k < 3; ++k) rows.in[3 * n + k] = rowOf(frames[n], srcStep, r + k - 1) + roi.x;
    forRowBlocks<1>(rows, f.colFrom, f.colTo,
                    [&](const RowSet<9>& set, int x) { filter3x3Block<Mode>(set, x, below, reciprocal); });
  }
}

PrimStatus filter(const u8* const frames[3], i32 srcStep, u8* dst, i32 dstStep, AreaSize size, const AreaRect* region,
                  AreaSize mask, i32 threshold, i32 mode, const DenoiseAdaptiveState* state) {
  if (anyNull(frames, dst, state, region) || anyNull(frames[0], frames[1], frames[2])) return StatusNullPointer;
  const AreaRect roi = *region;
  if (size.width < 1 || size.height < 1 || roi.width < 1 || roi.height < 1 || mask.width < 1 || mask.height < 1)
    return StatusSizeNotAllowed;
  if (roi.x < 0 || roi.y < 0 || i64(roi.x) + roi.width > size.width || i64(roi.y) + roi.height > size.height)
    return StatusSizeNotAllowed;
  const auto& record = *reinterpret_cast<const AdaptiveState*>(state);
  if (mask.height != record.maskHeight || mask.width != record.maskWidth || roi.height != record.roiHeight ||
      roi.width != record.roiWidth)
    return StatusSizeNotAllowed;
  if (mode < 0 || mode > 3) return StatusModeSkipped;

  const bool top = roi.y == 0, bottom = roi.y + roi.height == size.height, left = roi.x == 0,
             right = roi.x + roi.width == size.width;
  const Filtered f{top ? 1 : 0, roi.height - (bottom ? 1 : 0), left ? 1 : 0, roi.width - (right ? 1 : 0)};
  const u16* t = record.reciprocals;
  if (mask.width == 1 && mask.height == 1) {
    constexpr void (*kFilters[4])(const u8* const*, i32, u8*, i32, const AreaRect&, const Filtered&, i32,
                                  const u16*) = {filter3x3<0>, filter3x3<1>, filter3x3<2>, filter3x3<3>};
    kFilters[mode](frames, srcStep, dst, dstStep, roi, f, threshold, t);
  } else if ((2 * i64(mask.width) + 1) * (2 * i64(mask.height) + 1) > kMostNarrowSamples) {
    filterPixels<true>(frames, srcStep, dst, dstStep, size, roi, f, mask.width, mask.height, threshold, mode, t);
  } else {
    filterPixels<false>(frames, srcStep, dst, dstStep, size, roi, f, mask.width, mask.height, threshold, mode, t);
  }
  // The picture's outer rows and columns keep the current frame's values.
  const u8* current = rowOf(frames[1], srcStep, roi.y) + roi.x;
  u8* out = rowOf(dst, dstStep, roi.y) + roi.x;
  if (top) ownCopy_8u(current, out, roi.width);
  if (bottom) ownCopy_8u(rowOf(current, srcStep, roi.height - 1), rowOf(out, dstStep, roi.height - 1), roi.width);
  if (left) ownPlaneCopy_8u_C1R(current, srcStep, out, dstStep, AreaSize{1, roi.height});
  if (right)
    ownPlaneCopy_8u_C1R(current + roi.width - 1, srcStep, out + roi.width - 1, dstStep, AreaSize{1, roi.height});
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1, initAlloc)
OXAVC_EXPORT(oxaiFilterDenoiseAdaptiveFree_8u_C1, release)
OXAVC_EXPORT(oxaiFilterDenoiseAdaptive_8u_C1R, filter)

}  // namespace oxavc
