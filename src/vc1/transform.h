// The VC-1 integer transforms (SMPTE 421M 8.3.3 and 8.3.4): the matrices, and one transform stage over
// eight lanes that both directions run, each with its own matrix, rounding and shift.
#pragma once

#include "common/simd.h"

namespace oxavc {

#include "vc1/tables/transforms.inc"

// Entry (k, j) of the N-point inverse matrix: basis function k at sample j.
constexpr i32 inverseMatrix(int n, int k, int j) {
  return n == 8 ? kInverseMatrix8_VC1[8 * k + j] : kInverseMatrix4_VC1[4 * k + j];
}

// One stage: out[k] = sat16((sum over j < In of in[j] * Matrix::at(k, j) + Matrix::rounding(k)) >> Matrix::kShift)
// for k < Out, in each of the eight 16-bit lanes. Inputs are taken in pairs, so every pair of products
// is one pmaddwd into 32-bit sums that wrap as two's complement; packssdw saturates. A pair whose two
// multipliers are zero is skipped: the reduced paths rely on it to read nothing of their zeros. With
// Lanes 4 the inputs' lanes 4..7 are zero, and so are the outputs' (each rounding shifts to 0): only
// lanes 0..3 are formed.
template <class Matrix>
constexpr bool roundingVanishes() {
  for (int k = 0; k < 8; ++k)
    if (Matrix::rounding(k) >> Matrix::kShift != 0) return false;
  return true;
}
template <class Matrix, int In, int Out, int Lanes = 8>
inline void transformStage(const Vec (&in)[8], Vec (&out)[8]) {
  static_assert(In % 2 == 0 && In <= 8 && Out <= 8 && (Lanes == 8 || (Lanes == 4 && roundingVanishes<Matrix>())));
  Vec low[In / 2], high[In / 2];
#pragma GCC unroll 4
  for (int p = 0; p < In / 2; ++p) {
    low[p] = _mm_unpacklo_epi16(in[2 * p], in[2 * p + 1]);
    if constexpr (Lanes == 8) high[p] = _mm_unpackhi_epi16(in[2 * p], in[2 * p + 1]);
  }
#pragma GCC unroll 8
  for (int k = 0; k < Out; ++k) {
    Vec a = _mm_set1_epi32(Matrix::rounding(k)), b = a;
#pragma GCC unroll 4
    for (int p = 0; p < In / 2; ++p) {
      const i32 first = Matrix::at(k, 2 * p), second = Matrix::at(k, 2 * p + 1);
      if (first == 0 && second == 0) continue;
      const Vec pair = _mm_set1_epi32(pairOf16(first, second));
      a = _mm_add_epi32(a, _mm_madd_epi16(low[p], pair));
      if constexpr (Lanes == 8) b = _mm_add_epi32(b, _mm_madd_epi16(high[p], pair));
    }
    const Vec upper = Lanes == 8 ? _mm_srai_epi32(b, Matrix::kShift) : _mm_setzero_si128();
    out[k] = _mm_packs_epi32(_mm_srai_epi32(a, Matrix::kShift), upper);
  }
}

// Loads Rows rows of Columns 16-bit values (each row exactly 2 * Columns bytes) into the first vectors,
// zero in the rest, and turns them so that vector j holds column j.
template <int Columns, int RowCount>
inline void loadColumns(Rows<const i16> block, Vec (&v)[8]) {
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) v[i] = i < RowCount ? load<2 * Columns>(block[i]) : _mm_setzero_si128();
  transpose8x8_16(v);
}

}  // namespace oxavc
