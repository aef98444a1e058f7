// Forward transforms of 8x8, 8x4, 4x8 and 4x4 blocks: the inverse transform's matrices scaled by
// their rows' squared lengths, rows first, then columns.
#include "frame/export.h"
#include "vc1/transform.h"

namespace oxavc {
namespace {

// F_N[k][j] = round(T_N[k][j] * 2^m / L_k), L_k the squared length of row k, m 20 for four points and
// 21 for eight; no entry lies near a half.
constexpr i32 forwardMatrix(int n, int k, int j) {
  i64 length = 0;
  for (int x = 0; x < n; ++x) length += i64(inverseMatrix(n, k, x)) * inverseMatrix(n, k, x);
  const i64 t = inverseMatrix(n, k, j), scale = i64(1) << (n == 8 ? 21 : 20);
  const i64 magnitude = (2 * (t < 0 ? -t : t) * scale + length) / (2 * length);
  return i32(t < 0 ? -magnitude : magnitude);
}
static_assert(forwardMatrix(4, 0, 0) == 15420 && forwardMatrix(4, 1, 0) == 19751 && forwardMatrix(4, 1, 1) == 8978);
static_assert(forwardMatrix(8, 0, 0) == 21845 && forwardMatrix(8, 1, 0) == 29026 && forwardMatrix(8, 1, 3) == 7257 &&
              forwardMatrix(8, 2, 0) == 28728 && forwardMatrix(8, 2, 1) == 10773 && forwardMatrix(8, 1, 7) == -29026);

// Rows shift by 11 or 12, columns by 19 or 20, each with half its divisor added.
template <int N, int Shift>
struct Forward {
  static constexpr int kShift = Shift;
  static constexpr i32 at(int k, int j) { return forwardMatrix(N, k, j); }
  static constexpr i32 rounding(int) { return 1 << (Shift - 1); }
};

// The whole block is in registers before the first store, so in place is the same call.
template <int W, int H>
void ownTransformFwd_VC1(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep) {
  Vec v[8], r[8], y[8];
  loadColumns<W, H>(Rows<const i16>{source, sourceStep}, v);
  transformStage<Forward<W, W == 4 ? 11 : 12>, W, W, H <= 4 ? 4 : 8>(v, r);
#pragma GCC unroll 8
  for (int k = W; k < 8; ++k) r[k] = _mm_setzero_si128();
  transpose8x8_16(r);
  transformStage<Forward<H, H == 4 ? 19 : 20>, H, H, W <= 4 ? 4 : 8>(r, y);
  const Rows<i16> to{destination, destinationStep};
#pragma GCC unroll 8
  for (int k = 0; k < H; ++k) store<2 * W>(to[k], y[k]);
}

template <int W, int H>
PrimStatus transformFwd(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep) {
  if (anyNull(source, destination)) return StatusNullPointer;
  ownTransformFwd_VC1<W, H>(source, sourceStep, destination, destinationStep);
  return StatusOk;
}

template <int W, int H>
PrimStatus transformFwdInPlace(i16* block, i32 step) {
  return transformFwd<W, H>(block, step, block, step);
}

}  // namespace

OXAVC_EXPORT(oxaiTransform8x8Fwd_VC1_16s_C1R, (transformFwd<8, 8>))
OXAVC_EXPORT(oxaiTransform8x4Fwd_VC1_16s_C1R, (transformFwd<8, 4>))
OXAVC_EXPORT(oxaiTransform4x8Fwd_VC1_16s_C1R, (transformFwd<4, 8>))
OXAVC_EXPORT(oxaiTransform4x4Fwd_VC1_16s_C1R, (transformFwd<4, 4>))
OXAVC_EXPORT(oxaiTransform8x8Fwd_VC1_16s_C1IR, (transformFwdInPlace<8, 8>))
OXAVC_EXPORT(oxaiTransform8x4Fwd_VC1_16s_C1IR, (transformFwdInPlace<8, 4>))
OXAVC_EXPORT(oxaiTransform4x8Fwd_VC1_16s_C1IR, (transformFwdInPlace<4, 8>))
OXAVC_EXPORT(oxaiTransform4x4Fwd_VC1_16s_C1IR, (transformFwdInPlace<4, 4>))

}  // namespace oxavc
