// The 8x8 Walsh-Hadamard transform in natural order, its 64 coefficients and the sum of their
// magnitudes, in words with saturating butterflies.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Three stages of saturating butterflies (a + b, a - b) between the vectors whose indices differ in
// bit 0, then bit 1, then bit 2.
inline void butterflies(Vec (&v)[8]) {
#pragma GCC unroll 3
  for (int distance = 1; distance < 8; distance *= 2)
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      if (i & distance) continue;
      const Vec a = v[i], b = v[i + distance];
      v[i] = _mm_adds_epi16(a, b);
      v[i + distance] = _mm_subs_epi16(a, b);
    }
}

// The rows' stages run on the columns of a transpose, then the columns' on the rows. Each column total
// of magnitudes saturates at 32767 (-32768 counts as 32767); the eight totals add exactly.
template <class Sample>
void ownHadamard8x8Sum_VC1(const Sample* source, i32 sourceStep, i16* coefficients, i32* sum) {
  const Rows<const Sample> from{source, sourceStep};
  Vec v[8];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    if constexpr (sizeof(Sample) == 1) v[r] = _mm_unpacklo_epi8(load<8>(from[r]), _mm_setzero_si128());
    else v[r] = load<16>(from[r]);
  }
  transpose8x8_16(v);
  butterflies(v);
  transpose8x8_16(v);
  butterflies(v);
  Vec totals = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int u = 0; u < 8; ++u) {
    store<16>(coefficients + 8 * u, v[u]);
    totals = _mm_adds_epi16(totals, _mm_max_epi16(v[u], _mm_subs_epi16(_mm_setzero_si128(), v[u])));
  }
  *sum = sumI32(_mm_madd_epi16(totals, _mm_set1_epi16(1)));
}

template <class Sample>
PrimStatus hadamardSum(const Sample* source, i32 sourceStep, i16* coefficients, i32* sum) {
  if (anyNull(source, coefficients, sum)) return StatusNullPointer;
  ownHadamard8x8Sum_VC1(source, sourceStep, coefficients, sum);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiHadamard8x8Sum_VC1_16s, hadamardSum<i16>)
OXAVC_EXPORT(oxaiHadamard8x8Sum_VC1_8u16s, hadamardSum<u8>)

}  // namespace oxavc
