// Sums of squared differences against one half-sample prediction (SSD, SqrDiff) or the average of
// two (SqrDiff16x16B).
#include "common/halfpel.h"
#include "frame/export.h"
#include "me/squares.h"

namespace oxavc {
namespace {

// The squares of source less prediction added into 32-bit lanes. Bytes is 8 or 16, the part of the
// registers that holds samples. A 16x16 block totals at most 256 * 255^2.
template <int Bytes>
inline Vec addSquaredDifferences(Vec sum, Vec source, Vec prediction) {
  Vec squares = squaredDifferencePairs(_mm_unpacklo_epi8(source, prediction));
  if constexpr (Bytes == 16)
    squares = _mm_add_epi32(squares, squaredDifferencePairs(_mm_unpackhi_epi8(source, prediction)));
  return _mm_add_epi32(sum, squares);
}

template <int W, int H, HalfPel P>
void ownSqrDiff(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* result) {
  const Rows<const u8> source{src, srcStep};
  constexpr int kBytes = kChunkBytes<u8, W>, kPacked = kBytes * kRowsPerVec<kBytes, H>;
  Vec sum = _mm_setzero_si128();
  if constexpr (W == 8 && !P.dx && !P.dy) {
    // Whole-sample rows of 8 need no packing: the interleave of a source and a reference row fills
    // the register.
    const Rows<const u8> reference{ref, refStep};
#pragma GCC unroll 8
    for (int y = 0; y < H; ++y)
      sum = _mm_add_epi32(sum, squaredDifferencePairs(_mm_unpacklo_epi8(load<8>(source[y]), load<8>(reference[y]))));
  } else {
    predictRows<W, H, P>(Rows<const u8>{ref, refStep}, [&](int y, int x, Vec prediction) {
      sum = addSquaredDifferences<kPacked>(sum, loadRows<kBytes, H>(source, y, x), prediction);
    });
  }
  *result = sumI32(sum);
}

using SqrDiffKernel = void(const u8*, i32, const u8*, i32, i32*);

// Four slots by mcPredSlot: whole, vertical, horizontal, both.
template <int W, int H>
constexpr SqrDiffKernel* SqrDiffKernels[4] = {ownSqrDiff<W, H, mcPredPosition(0)>, ownSqrDiff<W, H, mcPredPosition(1)>,
                                              ownSqrDiff<W, H, mcPredPosition(2)>, ownSqrDiff<W, H, mcPredPosition(3)>};

// Two references: the forward prediction goes to a block on the stack, and the backward one is
// averaged with it, (pF + pB + 1) >> 1 by pavgb, as it is measured.
template <HalfPel P>
void ownPredict16x16(const u8* ref, i32 refStep, u8* block) {
  predictRows<16, 16, P>(Rows<const u8>{ref, refStep},
                         [&](int y, int, Vec prediction) { store<16>(block + 16 * y, prediction); });
}

template <HalfPel P>
i32 ownSqrDiffAveraged16x16(const u8* src, i32 srcStep, const u8* ref, i32 refStep, const u8* forward) {
  const Rows<const u8> source{src, srcStep};
  Vec sum = _mm_setzero_si128();
  predictRows<16, 16, P>(Rows<const u8>{ref, refStep}, [&](int y, int, Vec prediction) {
    const Vec average = _mm_avg_epu8(_mm_load_si128(reinterpret_cast<const Vec*>(forward + 16 * y)), prediction);
    sum = addSquaredDifferences<16>(sum, load<16>(source[y]), average);
  });
  return sumI32(sum);
}

constexpr void (*Predict16x16Kernels[4])(const u8*, i32, u8*) = {
    ownPredict16x16<mcPredPosition(0)>, ownPredict16x16<mcPredPosition(1)>, ownPredict16x16<mcPredPosition(2)>,
    ownPredict16x16<mcPredPosition(3)>};
constexpr i32 (*SqrDiffAveragedKernels[4])(const u8*, i32, const u8*, i32, const u8*) = {
    ownSqrDiffAveraged16x16<mcPredPosition(0)>, ownSqrDiffAveraged16x16<mcPredPosition(1)>,
    ownSqrDiffAveraged16x16<mcPredPosition(2)>, ownSqrDiffAveraged16x16<mcPredPosition(3)>};

// SSD: any mcType, by mcType & 12; the whole-sample kernel runs inline.
template <int W, int H>
[[gnu::flatten]] PrimStatus ssd(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* result, i32 mcType) {
  if (anyNull(src, ref, result)) return StatusNullPointer;
  if (const int slot = mcPredSlot(mcType); slot == 0) [[likely]]
    ownSqrDiff<W, H, HalfPel{}>(src, srcStep, ref, refStep, result);
  else SqrDiffKernels<W, H>[slot](src, srcStep, ref, refStep, result);
  return StatusOk;
}

// SqrDiff16x16: the four codes exactly; any other is refused.
[[gnu::flatten]] PrimStatus sqrDiff16x16(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32 mcType,
                                         i32* result) {
  if (anyNull(src, ref, result)) return StatusNullPointer;
  if ((mcType & ~12) != 0) return StatusArgNotAllowed;
  if (mcType == 0) [[likely]]
    ownSqrDiff<16, 16, HalfPel{}>(src, srcStep, ref, refStep, result);
  else SqrDiffKernels<16, 16>[mcPredSlot(mcType)](src, srcStep, ref, refStep, result);
  return StatusOk;
}

PrimStatus sqrDiff16x16TwoReferences(const u8* src, i32 srcStep, const u8* refF, i32 refStepF, i32 mcTypeF,
                                     const u8* refB, i32 refStepB, i32 mcTypeB, i32* result) {
  if (anyNull(src, refF, refB, result)) return StatusNullPointer;
  alignas(16) u8 forward[16 * 16];
  Predict16x16Kernels[mcPredSlot(mcTypeF)](refF, refStepF, forward);
  *result = SqrDiffAveragedKernels[mcPredSlot(mcTypeB)](src, srcStep, refB, refStepB, forward);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSSD4x4_8u32s_C1R, (ssd<4, 4>))
OXAVC_EXPORT(oxaiSSD8x8_8u32s_C1R, (ssd<8, 8>))
OXAVC_EXPORT(oxaiSqrDiff16x16_8u32s, sqrDiff16x16)
OXAVC_EXPORT(oxaiSqrDiff16x16B_8u32s, sqrDiff16x16TwoReferences)

}  // namespace oxavc
