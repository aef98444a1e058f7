// Inverse transforms of 8x8, 8x4, 4x8 and 4x4 blocks (SMPTE 421M 8.3.3): rows, then columns, with a
// DC-only path and reduced paths for the top-left corners that the inverse quantisers report.
#include "frame/export.h"
#include "vc1/transform.h"

namespace oxavc {
namespace {

// Row stage: e_j = sat16((sum over k of d_k * T_W[k][j] + 4) >> 3); its inputs are coefficient columns.
template <int W>
struct InverseRows {
  static constexpr int kShift = 3;
  static constexpr i32 at(int j, int k) { return inverseMatrix(W, k, j); }
  static constexpr i32 rounding(int) { return 4; }
};

// Column stage: r_i = (sum over k of e_k * T_H[k][i] + 64 + c_i) >> 7, c_i being the lower half's
// extra 1 of the 8-point columns.
template <int H>
struct InverseColumns {
  static constexpr int kShift = 7;
  static constexpr i32 at(int i, int k) { return inverseMatrix(H, k, i); }
  static constexpr i32 rounding(int i) { return H == 8 && i >= 4 ? 65 : 64; }
};

// The full column stage forms s = e_0 + e_(H/2) and t = e_0 - e_(H/2) in wrapping 16-bit lanes first;
// its inputs are s, t and then the other rows in order. Rows whose T_H[H/2][i] is positive take s.
template <int H>
struct InverseButterflyColumns : InverseColumns<H> {
  static constexpr i32 at(int i, int input) {
    const i32 even = inverseMatrix(H, H / 2, i);
    if (input == 0) return even > 0 ? inverseMatrix(H, 0, i) : 0;
    if (input == 1) return even < 0 ? inverseMatrix(H, 0, i) : 0;
    const int row = input - 1 + (input - 1 >= H / 2);
    return inverseMatrix(H, row, i);
  }
};

using InverseKernel = void(const i16*, i32, i16*, i32);

// Reads the CW x CH corner only; every coefficient outside it counts as zero, which is what the full
// path (CW = W, CH = H) computes for such a block, bit for bit: the row stage turns zero rows into zero,
// and with e_(H/2) zero the butterflies' s and t are e_0 itself.
template <int W, int H, int CW, int CH>
void ownTransformInv_VC1(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep) {
  Vec v[8], e[8], r[8];
  loadColumns<CW, CH>(Rows<const i16>{source, sourceStep}, v);
  transformStage<InverseRows<W>, CW, W, CH <= 4 ? 4 : 8>(v, e);
#pragma GCC unroll 8
  for (int j = W; j < 8; ++j) e[j] = _mm_setzero_si128();
  transpose8x8_16(e);
  if constexpr (CH == H) {
    Vec in[8] = {_mm_add_epi16(e[0], e[H / 2]), _mm_sub_epi16(e[0], e[H / 2])};
#pragma GCC unroll 8
    for (int input = 2; input < H; ++input) in[input] = e[input - 1 + (input - 1 >= H / 2)];
    transformStage<InverseButterflyColumns<H>, H, H, W <= 4 ? 4 : 8>(in, r);
  } else {
    transformStage<InverseColumns<H>, CH, H, W <= 4 ? 4 : 8>(e, r);
  }
  const Rows<i16> to{destination, destinationStep};
#pragma GCC unroll 8
  for (int i = 0; i < H; ++i) store<2 * W>(to[i], r[i]);
}

// DC only: (((d * c_r + 4) >> 3) * c_c + 64) >> 7, the intermediate not saturated, in every sample.
template <int W, int H>
void ownTransformInvDC_VC1(const i16* source, i32, i16* destination, i32 destinationStep) {
  constexpr i32 kRow = W == 4 ? 17 : 12, kColumn = H == 4 ? 17 : 12;
  const i32 dc = i16(_mm_cvtsi128_si32(load<2>(source)));
  const i32 value = (((dc * kRow + 4) >> 3) * kColumn + 64) >> 7;
  const Vec all = _mm_set1_epi16(wrap16(value));
  const Rows<i16> to{destination, destinationStep};
#pragma GCC unroll 8
  for (int i = 0; i < H; ++i) store<2 * W>(to[i], all);
}

// The path for a reported nonZeroSize, its sides compared as signed numbers.
template <int W, int H>
InverseKernel* inverseKernel(AreaSize nonZero) {
  const auto within = [&](int side) { return nonZero.width <= side && nonZero.height <= side; };
  if (within(1)) return ownTransformInvDC_VC1<W, H>;
  if constexpr (W == 4 && H == 4) {
    if (within(2)) return ownTransformInv_VC1<4, 4, 2, 2>;
  } else if constexpr (W == 8 && H == 8) {
    if (within(2)) return ownTransformInv_VC1<8, 8, 2, 2>;
    if (within(4)) return ownTransformInv_VC1<8, 8, 4, 4>;
  } else {
    if (within(4)) return ownTransformInv_VC1<W, H, 4, 4>;
  }
  return ownTransformInv_VC1<W, H, W, H>;
}

template <int W, int H>
PrimStatus transformInv(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep, AreaSize nonZero) {
  if (anyNull(source, destination)) return StatusNullPointer;
  inverseKernel<W, H>(nonZero)(source, sourceStep, destination, destinationStep);
  return StatusOk;
}

// Every path reads all it needs before its first store, so in place is the same call.
template <int W, int H>
PrimStatus transformInvInPlace(i16* block, i32 step, AreaSize nonZero) {
  return transformInv<W, H>(block, step, block, step, nonZero);
}

}  // namespace

OXAVC_EXPORT(oxaiTransform8x8Inv_VC1_16s_C1R, (transformInv<8, 8>))
OXAVC_EXPORT(oxaiTransform8x4Inv_VC1_16s_C1R, (transformInv<8, 4>))
OXAVC_EXPORT(oxaiTransform4x8Inv_VC1_16s_C1R, (transformInv<4, 8>))
OXAVC_EXPORT(oxaiTransform4x4Inv_VC1_16s_C1R, (transformInv<4, 4>))
OXAVC_EXPORT(oxaiTransform8x8Inv_VC1_16s_C1IR, (transformInvInPlace<8, 8>))
OXAVC_EXPORT(oxaiTransform8x4Inv_VC1_16s_C1IR, (transformInvInPlace<8, 4>))
OXAVC_EXPORT(oxaiTransform4x8Inv_VC1_16s_C1IR, (transformInvInPlace<4, 8>))
OXAVC_EXPORT(oxaiTransform4x4Inv_VC1_16s_C1IR, (transformInvInPlace<4, 4>))

}  // namespace oxavc
