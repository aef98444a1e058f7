// Whole-block SAD: one block pair per call, against the reference's prediction at a McPredType.
#include "common/halfpel.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Byte samples: psadbw of packed rows; a 16x16 block totals at most 65280, so 32-bit lanes never wrap.
template <int W, int H, HalfPel P>
void ownSAD_8u(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* sad) {
  const Rows<const u8> source{src, srcStep};
  Vec sum = _mm_setzero_si128();
  predictRows<W, H, P>(Rows<const u8>{ref, refStep}, [&](int y, int x, Vec prediction) {
    sum = _mm_add_epi32(sum, sadBytes(loadRows<kChunkBytes<u8, W>, H>(source, y, x), prediction));
  });
  *sad = sumHalves(sum);
}

// 16-bit samples: the exact SAD. Each |s - p| is an unsigned word; pmaddwd is signed, so the words
// are biased by -32768 (flipping the top bit), summed in pairs, and the bias is added back at the end.
template <int W, int H, HalfPel P>
void ownSAD_16u(const u16* src, i32 srcStep, const u16* ref, i32 refStep, i32* sad) {
  const Rows<const u16> source{src, srcStep};
  const Vec bias = _mm_set1_epi16(i16(-32768)), ones = _mm_set1_epi16(1);
  Vec sum = _mm_setzero_si128();
  predictRows<W, H, P>(Rows<const u16>{ref, refStep}, [&](int y, int x, Vec prediction) {
    const Vec difference = absDiffU16(loadRows<kChunkBytes<u16, W>, H>(source, y, x), prediction);
    sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_xor_si128(difference, bias), ones));
  });
  *sad = sumI32(sum) + 32768 * W * H;
}

// Two interleaved channels: one byte shuffle moves channel 0 to the low half and channel 1 to the high
// half, so psadbw yields both row sums at once. Each channel totals at most 16320.
template <HalfPel P>
void ownSAD8x8_8u_C2(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* sad0, i32* sad1) {
  const Rows<const u8> source{src, srcStep};
  const Vec split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  Vec sum = _mm_setzero_si128();
  predictRows<16, 8, P, 2>(Rows<const u8>{ref, refStep}, [&](int y, int, Vec prediction) {
    const Vec s = _mm_shuffle_epi8(loadRows<16, 8>(source, y), split);
    sum = _mm_add_epi32(sum, sadBytes(s, _mm_shuffle_epi8(prediction, split)));
  });
  *sad0 = _mm_cvtsi128_si32(sum);
  *sad1 = _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
}

template <class Sample>
using SADKernel = void(const Sample*, i32, const Sample*, i32, i32*);

// Four slots by mcPredSlot: whole, vertical, horizontal, both.
template <int W, int H>
constexpr SADKernel<u8>* SADKernels_8u[4] = {ownSAD_8u<W, H, mcPredPosition(0)>, ownSAD_8u<W, H, mcPredPosition(1)>,
                                             ownSAD_8u<W, H, mcPredPosition(2)>, ownSAD_8u<W, H, mcPredPosition(3)>};
template <int W, int H>
constexpr SADKernel<u16>* SADKernels_16u[4] = {ownSAD_16u<W, H, mcPredPosition(0)>, ownSAD_16u<W, H, mcPredPosition(1)>,
                                               ownSAD_16u<W, H, mcPredPosition(2)>,
                                               ownSAD_16u<W, H, mcPredPosition(3)>};
constexpr void (*SADKernels8x8_8u_C2[4])(const u8*, i32, const u8*, i32, i32*, i32*) = {
    ownSAD8x8_8u_C2<mcPredPosition(0)>, ownSAD8x8_8u_C2<mcPredPosition(1)>, ownSAD8x8_8u_C2<mcPredPosition(2)>,
    ownSAD8x8_8u_C2<mcPredPosition(3)>};

template <class Sample, int W, int H>
PrimStatus sad(const Sample* src, i32 srcStep, const Sample* ref, i32 refStep, i32* result, i32 mcType) {
  if (anyNull(src, ref, result)) return StatusNullPointer;
  if constexpr (sizeof(Sample) == 1) SADKernels_8u<W, H>[mcPredSlot(mcType)](src, srcStep, ref, refStep, result);
  else SADKernels_16u<W, H>[mcPredSlot(mcType)](src, srcStep, ref, refStep, result);
  return StatusOk;
}

template <int W, int H>
PrimStatus wholeSampleSad(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* result) {
  if (anyNull(src, ref, result)) return StatusNullPointer;
  ownSAD_8u<W, H, HalfPel{}>(src, srcStep, ref, refStep, result);
  return StatusOk;
}

PrimStatus sad8x8TwoChannels(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* sad0, i32* sad1, i32 mcType) {
  if (anyNull(src, ref, sad0, sad1)) return StatusNullPointer;
  if (srcStep < 1 || refStep < 1) return StatusStepTooSmall;
  SADKernels8x8_8u_C2[mcPredSlot(mcType)](src, srcStep, ref, refStep, sad0, sad1);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSAD16x16_8u32s, (sad<u8, 16, 16>))
OXAVC_EXPORT(oxaiSAD16x8_8u32s_C1R, (sad<u8, 16, 8>))
OXAVC_EXPORT(oxaiSAD8x8_8u32s_C1R, (sad<u8, 8, 8>))
OXAVC_EXPORT(oxaiSAD16x16_16u32s_C1R, (sad<u16, 16, 16>))
OXAVC_EXPORT(oxaiSAD8x8_16u32s_C1R, (sad<u16, 8, 8>))
OXAVC_EXPORT(oxaiSAD4x4_16u32s_C1R, (sad<u16, 4, 4>))
OXAVC_EXPORT(oxaiSAD8x16_8u32s_C1R, (wholeSampleSad<8, 16>))
OXAVC_EXPORT(oxaiSAD8x4_8u32s_C1R, (wholeSampleSad<8, 4>))
OXAVC_EXPORT(oxaiSAD4x8_8u32s_C1R, (wholeSampleSad<4, 8>))
OXAVC_EXPORT(oxaiSAD4x4_8u32s, (wholeSampleSad<4, 4>))
OXAVC_EXPORT(oxaiSAD8x8_8u32s_C2R, sad8x8TwoChannels)

}  // namespace oxavc
