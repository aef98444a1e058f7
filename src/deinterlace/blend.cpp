// The blend deinterlacer: each rebuilt pixel mixes the edge-directed value of the kept rows and the
// median of the kept rows and its own sample, by a weight that grows with the pixel's motion against
// the previous and the next frame.
#include "deinterlace/blend_state.h"
#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

// The three frames of a call, each with its own step.
struct BlendFrames {
  const u8 *previous, *current, *next;
  i32 previousStep, currentStep, nextStep;
};

// The weight line in 16-bit lanes: 0 below mZero, 256 above mFull, o + s * m between, where it lies in
// 0..256 and so equals the table (its low 16 bits suffice).
struct WeightLine {
  Vec slope, offset, zeroBelow, fullAbove;
  // The same limits for bytes: motion up to lastZero has weight 0 (none where noZero), motion up to
  // lastPartial a weight below 256 (every motion where allPartial).
  Vec lastZero, lastPartial;
  bool noZero, allPartial;
  explicit WeightLine(const BlendHeader& h)
      : slope(_mm_set1_epi16(i16(h.slope))),
        offset(_mm_set1_epi16(i16(h.offset))),
        zeroBelow(_mm_set1_epi16(i16(clampTo(h.zeroWeightMotion, -1, 256)))),
        fullAbove(_mm_set1_epi16(i16(clampTo(h.fullWeightMotion, -1, 256)))),
        lastZero(_mm_set1_epi8(char(clampTo(h.zeroWeightMotion - 1, 0, 255)))),
        lastPartial(_mm_set1_epi8(char(clampTo(h.fullWeightMotion, 0, 255)))),
        noZero(h.zeroWeightMotion < 1),
        allPartial(h.fullWeightMotion >= 255) {}

  // Where the motion bytes give weight 0 and where 256.
  int zeroMask(Vec motion) const { return noZero ? 0 : _mm_movemask_epi8(lessEqualU8(motion, lastZero)); }
  int fullMask(Vec motion) const {
    return allPartial ? 0 : 0xFFFF & ~_mm_movemask_epi8(lessEqualU8(motion, lastPartial));
  }

  Vec operator()(Vec motion) const {
    const Vec line = _mm_add_epi16(_mm_mullo_epi16(motion, slope), offset);
    const Vec full = _mm_cmpgt_epi16(motion, fullAbove);
    const Vec some = _mm_andnot_si128(_mm_cmpgt_epi16(zeroBelow, motion), line);
    return select(full, _mm_set1_epi16(256), some);
  }
};

// (median * (256 - w) + w * spatial) >> 8 in unsigned words: the sum never passes 255 * 256.
inline Vec mix(Vec median, Vec spatial, Vec weight) {
  const Vec other = _mm_sub_epi16(_mm_set1_epi16(256), weight);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(median, other), _mm_mullo_epi16(spatial, weight)), 8);
}

// Input rows of the per-pixel rule.
enum BlendRow { kAbove, kBelow, kOwn, kReference, kPreviousAbove, kNextAbove, kPreviousBelow, kNextBelow };

// One block of the per-pixel rule. At the border bytes the spatial value is the kept sample of the
// same field index (above for field 0, below for field 1) instead of the edge-directed average.
template <int Pitch, bool Border>
inline void blendBlock(const RowSet<8>& rows, int x, const WeightLine& weights, bool keepBelow) {
  const auto at = [&](BlendRow row) { return load<16>(rows.in[row] + x); };
  const Vec above = at(kAbove), below = at(kBelow), own = at(kOwn);
  const Vec halfAbove = _mm_avg_epu8(absDiffU8(at(kPreviousAbove), above), absDiffU8(at(kNextAbove), above));
  const Vec halfBelow = _mm_avg_epu8(absDiffU8(at(kPreviousBelow), below), absDiffU8(at(kNextBelow), below));
  const Vec motion = _mm_max_epu8(absDiffU8(own, at(kReference)), _mm_avg_epu8(halfAbove, halfBelow));
  const Vec median = median3(above, own, below);
  // Still areas take the median and moving ones the spatial value, without mixing.
  if (weights.zeroMask(motion) == 0xFFFF) return store<16>(rows.out + x, median);
  const Vec spatial = Border ? (keepBelow ? below : above) : edgeDirected<Pitch>(rows.in[kAbove], rows.in[kBelow], x);
  if (weights.fullMask(motion) == 0xFFFF) return store<16>(rows.out + x, spatial);
  const Vec zero = _mm_setzero_si128();
  const Vec low =
      mix(_mm_unpacklo_epi8(median, zero), _mm_unpacklo_epi8(spatial, zero), weights(_mm_unpacklo_epi8(motion, zero)));
  const Vec high =
      mix(_mm_unpackhi_epi8(median, zero), _mm_unpackhi_epi8(spatial, zero), weights(_mm_unpackhi_epi8(motion, zero)));
  store<16>(rows.out + x, _mm_packus_epi16(low, high));
}

// Rebuilds one computed row R of rowBytes bytes (Pitch bytes a pixel) by the state's path.
template <int Pitch>
void blendRow(const BlendFrames& f, u8* out, int rowBytes, int row, int field, bool againstPrevious,
              const BlendHeader& header) {
  const u8* above = rowOf(f.current, f.currentStep, row - 1);
  const u8* below = rowOf(f.current, f.currentStep, row + 1);
  const u8* own = rowOf(f.current, f.currentStep, row);
  const bool keepBelow = field == 1;
  if (header.fullWeightMotion < 0) {  // all motion: the spatial value everywhere
    for (int k = 0; k < Pitch; ++k)
      out[k] = (keepBelow ? below : above)[k], out[rowBytes - 1 - k] = (keepBelow ? below : above)[rowBytes - 1 - k];
    return ownEdgeDirectedRow<Pitch>(above, below, out, rowBytes);
  }
  if (header.zeroWeightMotion > 255) {  // no motion: the median everywhere
    return forRowBlocks<0>(RowSet<3>{{above, own, below}, out}, 0, rowBytes, [](const RowSet<3>& rows, int x) {
      store<16>(rows.out + x, median3(load<16>(rows.in[0] + x), load<16>(rows.in[1] + x), load<16>(rows.in[2] + x)));
    });
  }
  const RowSet<8> rows{
      {above, below, own, againstPrevious ? rowOf(f.previous, f.previousStep, row) : rowOf(f.next, f.nextStep, row),
       rowOf(f.previous, f.previousStep, row - 1), rowOf(f.next, f.nextStep, row - 1),
       rowOf(f.previous, f.previousStep, row + 1), rowOf(f.next, f.nextStep, row + 1)},
      out};
  const WeightLine weights(header);
  forRowBlocks<Pitch>(rows, Pitch, rowBytes - Pitch,
                      [&](const RowSet<8>& r, int x) { blendBlock<Pitch, false>(r, x, weights, keepBelow); });
  const auto border = [&](const RowSet<8>& r, int x) { blendBlock<Pitch, true>(r, x, weights, keepBelow); };
  forRowBlocks<0>(rows, 0, Pitch, border);
  forRowBlocks<0>(rows, rowBytes - Pitch, rowBytes, border);
}

// Both forms, row by row (so that a rebuilt row finds its neighbours in the cache): the kept field when
// copyField is set, copies of the rebuilt rows without a kept row on one side, and every other rebuilt
// row R = 1 + p, 3 + p, ... up to h - 2 by the state's path.
template <int Pitch>
void blendPicture(const BlendFrames& f, u8* dst, i32 dstStep, AreaSize size, bool againstPrevious, int field,
                  i32 copyField, const BlendHeader& header) {
  const int rowBytes = Pitch * size.width, h = size.height;
  for (int y = 0; y < h; ++y) {
    u8* out = rowOf(dst, dstStep, y);
    if (y % 2 == field) {
      if (copyField != 0) ownCopy_8u(rowOf(f.current, f.currentStep, y), out, rowBytes);
    } else if (y == 0 || y == h - 1) {
      ownCopy_8u(rowOf(f.current, f.currentStep, y), out, rowBytes);
    } else {
      blendRow<Pitch>(f, out, rowBytes, y, field, againstPrevious, header);
    }
  }
}

PrimStatus blendOneChannel(const u8* const frames[3], i32 step, u8* dst, i32 dstStep, AreaSize size, i32 motionRef,
                           i32 fieldParity, i32 copyField, const DeinterlaceBlendState* state) {
  if (anyNull(frames, dst, state) || anyNull(frames[0], frames[1], frames[2])) return StatusNullPointer;
  const BlendHeader header = readHeader(state);
  if (anyNull(header.table)) return StatusNullPointer;
  if (size.width < 3 || size.height < 3) return StatusSizeNotAllowed;
  const int field = fieldParity & 1;
  blendPicture<1>(BlendFrames{frames[0], frames[1], frames[2], step, step, step}, dst, dstStep, size,
                  motionRef == field, field, copyField, header);
  return StatusOk;
}

PrimStatus blendTwoChannels(const u8* previous, i32 previousStep, const u8* current, i32 currentStep, const u8* next,
                            i32 nextStep, u8* dst, i32 dstStep, AreaSize size, i32 motionRef, i32 fieldParity,
                            i32 copyField, const DeinterlaceBlendState* state) {
  if (anyNull(state)) return StatusNullPointer;
  const BlendHeader header = readHeader(state);
  if (anyNull(header.table, dst, previous, current, next)) return StatusNullPointer;
  if (size.width < 3 || size.height < 3) return StatusSizeNotAllowed;
  const int field = fieldParity & 1;
  blendPicture<2>(BlendFrames{previous, current, next, previousStep, currentStep, nextStep}, dst, dstStep, size,
                  (motionRef & 1) == field, field, copyField, header);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDeinterlaceBlend_8u_C1, blendOneChannel)
OXAVC_EXPORT(oxaiDeinterlaceBlend_8u_C2, blendTwoChannels)

}  // namespace oxavc
