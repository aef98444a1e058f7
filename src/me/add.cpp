// Residual add and block averages: a 16-bit residual or a constant added to a prediction with
// saturation to bytes, and the rounded-up average of two blocks.
#include "frame/export.h"
#include "me/average.h"

namespace oxavc {
namespace {

// Writes to = clamp(prediction of base at P + addend(y)) for the 8x8 block, two packed rows per step.
// The sum is a saturating 16-bit add (paddsw), so it is the true sum clamped for every residual: no
// 255 + 32767 wraps to a negative value. Each call of addend() gives the eight words of the next row.
template <HalfPel P, class Addend>
inline void addRows(Rows<const u8> base, Rows<u8> to, Addend&& addend) {
  const Vec zero = _mm_setzero_si128();
  const auto sum = [&](Vec top, Vec bottom) {
    top = _mm_adds_epi16(top, addend());
    bottom = _mm_adds_epi16(bottom, addend());
    return _mm_packus_epi16(top, bottom);
  };
  if constexpr (!P.dx && !P.dy) {
    // Nothing to predict: rows loaded one by one are widened without packing them first.
#pragma GCC unroll 4
    for (int y = 0; y < 8; y += 2)
      storeRows<8, 8>(to, y,
                      sum(_mm_unpacklo_epi8(load<8>(base[y]), zero), _mm_unpacklo_epi8(load<8>(base[y + 1]), zero)));
  } else {
    RowWalk<u8, 8, 8> destination{to};
    predictRows<8, 8, P, 1, true>(base, [&](int, int, Vec prediction) {
      destination.store(sum(_mm_unpacklo_epi8(prediction, zero), _mm_unpackhi_epi8(prediction, zero)));
      destination.next();
    });
  }
}

template <HalfPel P>
void ownAdd8x8HP_16s8u(const i16* residual, i32 residualStep, const u8* reference, i32 referenceStep, u8* to,
                       i32 toStep) {
  Rows<const i16> residuals{residual, residualStep};
  addRows<P>(Rows<const u8>{reference, referenceStep}, Rows<u8>{to, toStep}, [&] {
    const Vec row = load<16>(residuals.base);
    residuals.base = residuals[1];
    return row;
  });
}

using AddKernel = void(const i16*, i32, const u8*, i32, u8*, i32);

// Eight slots by halfPelSlot(HalfPelAcc, RoundDownFlag).
constexpr auto AddHPKernels8x8_16s8u =
    kernelTable<8, halfPelKey>([]<HalfPel P>() -> AddKernel* { return ownAdd8x8HP_16s8u<P>; });

PrimStatus add8x8HP(const i16* residual, i32 residualStep, const u8* reference, i32 referenceStep, u8* to, i32 toStep,
                    i32 halfPelAcc, i32 roundDownFlag) {
  if (anyNull(residual, reference, to)) return StatusNullPointer;
  AddHPKernels8x8_16s8u[halfPelSlot(halfPelAcc, roundDownFlag)](residual, residualStep, reference, referenceStep, to,
                                                                toStep);
  return StatusOk;
}

PrimStatus add8x8(const i16* residual, i32 residualStep, u8* block, i32 blockStep) {
  if (anyNull(residual, block)) return StatusNullPointer;
  ownAdd8x8HP_16s8u<HalfPel{}>(residual, residualStep, block, blockStep, block, blockStep);
  return StatusOk;
}

PrimStatus addConstant8x8(i16 value, u8* block, i32 blockStep) {
  if (anyNull(block)) return StatusNullPointer;
  const Vec constant = _mm_set1_epi16(value);
  addRows<HalfPel{}>(Rows<const u8>{block, blockStep}, Rows<u8>{block, blockStep}, [&] { return constant; });
  return StatusOk;
}

template <int W, int H>
PrimStatus average(const u8* first, i32 firstStep, const u8* second, i32 secondStep, u8* to, i32 toStep) {
  if (anyNull(first, second, to)) return StatusNullPointer;
  ownAverage_8u<W, H>(first, firstStep, second, secondStep, to, toStep);
  return StatusOk;
}

// In place: the in-out block is tested before the source.
template <int W, int H>
PrimStatus averageInPlace(const u8* source, i32 sourceStep, u8* block, i32 blockStep) {
  if (anyNull(block, source)) return StatusNullPointer;
  ownAverage_8u<W, H>(source, sourceStep, block, blockStep, block, blockStep);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiAdd8x8HP_16s8u_C1RS, add8x8HP)
OXAVC_EXPORT(oxaiAdd8x8_16s8u_C1IRS, add8x8)
OXAVC_EXPORT(oxaiAddC8x8_16s8u_C1IR, addConstant8x8)
OXAVC_EXPORT(oxaiAverage16x16_8u_C1R, (average<16, 16>))
OXAVC_EXPORT(oxaiAverage8x8_8u_C1R, (average<8, 8>))
OXAVC_EXPORT(oxaiAverage16x16_8u_C1IR, (averageInPlace<16, 16>))
OXAVC_EXPORT(oxaiAverage8x8_8u_C1IR, (averageInPlace<8, 8>))

}  // namespace oxavc
