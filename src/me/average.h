// The average of a prediction and a block, (p + b + 1) >> 1: the block averages and interpolate-average
// share this kernel, so a whole-sample average and slot 0 of an interpolated one are one code.
#pragma once

#include "common/halfpel.h"
#include "common/kernel_table.h"

namespace oxavc {

// Writes the W x H block to = avg(prediction of source at P, other). Each packed row of `other` is
// loaded before the row of `to` is stored, so `to` may be `other` (in place) or the source itself.
template <int W, int H, HalfPel P = HalfPel{}>
void ownAverage_8u(const u8* source, i32 sourceStep, const u8* other, i32 otherStep, u8* to, i32 toStep) {
  constexpr int kBytes = kChunkBytes<u8, W>;
  static_assert(W <= 16, "one chunk a row, so that the rows come in order");
  RowWalk<const u8, kBytes, H> others{{other, otherStep}};
  RowWalk<u8, kBytes, H> destination{{to, toStep}};
  predictRows<W, H, P, 1, true, 16>(Rows<const u8>{source, sourceStep}, [&](int, int, Vec prediction) {
    destination.store(_mm_avg_epu8(prediction, others.load()));
    others.next(), destination.next();
  });
}

// The whole-sample slots ignore the rounding, so both take the same kernel.
constexpr HalfPel halfPelKey(int slot) { return halfPelPosition(slot < 2 ? 0 : slot); }

}  // namespace oxavc
