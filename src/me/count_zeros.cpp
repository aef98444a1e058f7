// Coefficient zero count: how many of the 64 coefficients of an 8x8 block are zero.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Each compare gives -1 in the lanes of a zero, so subtracting the masks counts them: at most 8 a lane.
PrimStatus countZeros(const i16* coefficients, i32* count) {
  if (anyNull(count, coefficients)) return StatusNullPointer;
  const Vec zero = _mm_setzero_si128();
  Vec zeros = zero;
  for (int k = 0; k < 64; k += 8) zeros = _mm_sub_epi16(zeros, _mm_cmpeq_epi16(load<16>(coefficients + k), zero));
  *count = sumI32(_mm_madd_epi16(zeros, _mm_set1_epi16(1)));
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiCountZeros8x8_16s_C1, countZeros)

}  // namespace oxavc
