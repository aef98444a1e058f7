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

// The rows' stages of 16-bit values run on the columns of a transpose, where each stage saturates.
inline void rowStages(Rows<const i16> from, Vec (&v)[8]) {
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) v[r] = load<16>(from[r]);
  transpose8x8_16(v);
  butterflies(v);
  transpose8x8_16(v);
}

// A row of bytes runs its stages in its own register, with plain sums: from bytes nothing saturates
// (each coefficient lies within -16320..16320). Spread to (x0 x1 x0 x1 x2 x3 ...), the row gives by one
// pmaddubsw by +1 +1 +1 -1 its first stage; each later stage adds the row, its sign flipped where the
// lane's bit is set, to the row with its dwords, then its qwords, swapped.
inline void rowStages(Rows<const u8> from, Vec (&v)[8]) {
  const Vec pairs = _mm_setr_epi8(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7);
  const Vec plusMinus = _mm_set1_epi32(pairOf16(pairOf8(1, 1), pairOf8(1, -1)));
  const Vec secondSigns = _mm_setr_epi16(1, 1, -1, -1, 1, 1, -1, -1);
  const Vec thirdSigns = _mm_setr_epi16(1, 1, 1, 1, -1, -1, -1, -1);
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    const Vec first = _mm_maddubs_epi16(_mm_shuffle_epi8(load<8>(from[r]), pairs), plusMinus);
    const Vec second = _mm_add_epi16(_mm_shuffle_epi32(first, 0xB1), _mm_sign_epi16(first, secondSigns));
    v[r] = _mm_add_epi16(_mm_shuffle_epi32(second, 0x4E), _mm_sign_epi16(second, thirdSigns));
  }
}

// Each column total of magnitudes saturates at 32767 (-32768 counts as 32767); the eight totals add
// exactly. From bytes no coefficient reaches -32768, so pabsw serves.
template <class Sample>
void ownHadamard8x8Sum_VC1(const Sample* source, i32 sourceStep, i16* coefficients, i32* sum) {
  Vec v[8];
  rowStages(Rows<const Sample>{source, sourceStep}, v);
  butterflies(v);
  Vec totals = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int u = 0; u < 8; ++u) {
    store<16>(coefficients + 8 * u, v[u]);
    const Vec magnitude =
        sizeof(Sample) == 1 ? _mm_abs_epi16(v[u]) : _mm_max_epi16(v[u], _mm_subs_epi16(_mm_setzero_si128(), v[u]));
    totals = _mm_adds_epi16(totals, magnitude);
  }
  *sum = sumI32(_mm_madd_epi16(totals, _mm_set1_epi16(1)));
}

template <class Sample>
[[gnu::flatten]] PrimStatus hadamardSum(const Sample* source, i32 sourceStep, i16* coefficients, i32* sum) {
  if (anyNull(source, coefficients, sum)) return StatusNullPointer;
  ownHadamard8x8Sum_VC1(source, sourceStep, coefficients, sum);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiHadamard8x8Sum_VC1_16s, hadamardSum<i16>)
OXAVC_EXPORT(oxaiHadamard8x8Sum_VC1_8u16s, hadamardSum<u8>)

}  // namespace oxavc
