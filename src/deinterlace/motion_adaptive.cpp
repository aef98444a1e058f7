// The motion-adaptive deinterlacer over four frames: a rebuilt pixel is woven from the frame before
// the current one, and replaced by the average of the current frame's kept rows where both lie on one
// side of the woven sample beyond a band: a narrow band where the pixel moves, a wide one (if asked)
// where it is static.
#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

// Input rows of one rebuilt row R: the woven and current samples, then F0..F3 at R - 1 and at R + 1.
enum MotionRow { kWoven, kCurrent, kUp0, kUp1, kUp2, kUp3, kDown0, kDown1, kDown2, kDown3 };

// Frame pairs of the static test; the pair (0, 3) is not compared.
constexpr int kPairs[5][2] = {{1, 0}, {1, 2}, {1, 3}, {0, 2}, {2, 3}};

// Both kept neighbours beyond the band [max(A - width, 0), min(A + width, 235)] on one side: the larger
// below its low end, or the smaller above its high end. The neighbours come flipped for the comparisons.
inline Vec outsideBand(Vec woven, Vec flippedLarger, Vec flippedSmaller, Vec width) {
  const Vec low = _mm_subs_epu8(woven, width),
            high = _mm_min_epu8(_mm_adds_epu8(woven, width), _mm_set1_epi8(char(235)));
  return _mm_or_si128(lessFlipped(flippedLarger, flipU8(low)), lessFlipped(flipU8(high), flippedSmaller));
}

// A pixel is static when every difference of the test lies below the threshold, that is when their
// largest does.
void motionRow(const RowSet<10>& rows, int x, const BelowThreshold& below, bool staticBand, int currentFrame) {
  const auto at = [&](int row) { return load<16>(rows.in[row] + x); };
  const Vec woven = at(kWoven);
  Vec largest = absDiffU8(at(kCurrent), woven);
  for (const auto& pair : kPairs) {
    largest = _mm_max_epu8(largest, absDiffU8(at(kDown0 + pair[0]), at(kDown0 + pair[1])));
    largest = _mm_max_epu8(largest, absDiffU8(at(kUp0 + pair[0]), at(kUp0 + pair[1])));
  }
  const Vec still = below(largest);
  const Vec up = at(kUp0 + currentFrame), down = at(kDown0 + currentFrame);
  const Vec larger = flipU8(_mm_max_epu8(up, down)), smaller = flipU8(_mm_min_epu8(up, down));
  Vec average = _mm_andnot_si128(still, outsideBand(woven, larger, smaller, _mm_set1_epi8(6)));
  if (staticBand)
    average = _mm_or_si128(average, _mm_and_si128(still, outsideBand(woven, larger, smaller, _mm_set1_epi8(30))));
  store<16>(rows.out + x, select(average, _mm_avg_epu8(up, down), woven));
}

PrimStatus motionAdaptive(const u8* const frames[4], i32 step, u8* dst, i32 dstStep, AreaSize size, i32 threshold,
                          i32 frameSelect, i32 fieldParity, i32 copyField, i32 staticBand) {
  if (anyNull(frames, dst) || anyNull(frames[0], frames[1], frames[2], frames[3])) return StatusNullPointer;
  if (size.width < 1 || size.height < 1) return StatusSizeNotAllowed;
  const int w = size.width, h = size.height, field = fieldParity & 1;
  // The current frame K and the woven frame V, the one before it.
  const int current = frameSelect == field ? 1 : 2;
  const u8* const currentPlane = frames[current];
  const BelowThreshold below(threshold);
  // Row by row, so that a rebuilt row finds its neighbours in the cache.
  for (int row = 0; row < h; ++row) {
    u8* out = rowOf(dst, dstStep, row);
    if (row % 2 == field) {
      if (copyField != 0) ownCopy_8u(rowOf(currentPlane, step, row), out, w);
      continue;
    }
    if (row == 0 || row == h - 1) {
      ownCopy_8u(rowOf(currentPlane, step, row), out, w);
      continue;
    }
    const auto frameRow = [&](int k, int y) { return rowOf(frames[k], step, y); };
    const RowSet<10> rows{{frameRow(current - 1, row), frameRow(current, row), frameRow(0, row - 1),
                           frameRow(1, row - 1), frameRow(2, row - 1), frameRow(3, row - 1), frameRow(0, row + 1),
                           frameRow(1, row + 1), frameRow(2, row + 1), frameRow(3, row + 1)},
                          out};
    forRowBlocks<0>(rows, 0, w, [&](const RowSet<10>& r, int x) { motionRow(r, x, below, staticBand != 0, current); });
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDeinterlaceMotionAdaptive_8u_C1, motionAdaptive)

}  // namespace oxavc
