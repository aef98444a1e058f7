// Whole-block SAD: one block pair per call, against the reference's prediction at a McPredType.
#include "common/halfpel.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Runs body.template operator()<Aligned>() with Aligned true where the source rows are 16-byte
// aligned, so that the kernels' source loads fold into their arithmetic.
template <class Sample, class Body>
inline void withSourceAlignment(Rows<const Sample> source, Body&& body) {
  if (aligned16(source)) body.template operator()<true>();
  else body.template operator()<false>();
}

// Byte samples: psadbw of packed rows; a 16x16 block totals at most 65280, so 32-bit lanes never wrap.
template <int W, int H, HalfPel P>
[[gnu::always_inline]] inline void ownSAD_8u(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* sad) {
  const Rows<const u8> source{src, srcStep};
  if constexpr (W < 16) {
    // Rows of 8 or 4 bytes, which no alignment helps: both planes are walked two rows a step, so that
    // few registers address them.
    constexpr int kBytes = kChunkBytes<u8, W>;
    RowWalk<const u8, kBytes, H> rows{source};
    Vec sum = _mm_setzero_si128();
    predictRows<W, H, P, 1, true>(Rows<const u8>{ref, refStep}, [&](int, int, Vec prediction) {
      sum = _mm_add_epi32(sum, sadBytes(rows.load(), prediction));
      rows.next();
    });
    // Two 4-byte rows fill only the low half of a register.
    *sad = W == 4 ? _mm_cvtsi128_si32(sum) : sumHalves(sum);
  } else {
    withSourceAlignment(source, [&]<bool Aligned>() {
      Vec sum = _mm_setzero_si128();
      predictRows<W, H, P>(Rows<const u8>{ref, refStep}, [&](int y, int x, Vec prediction) {
        sum = _mm_add_epi32(sum, sadBytes(prediction, loadRows<16, H, Aligned>(source, y, x)));
      });
      *sad = sumHalves(sum);
    });
  }
}

// 16-bit samples: the exact SAD. The differences of each column are summed in saturating unsigned
// words, which suffices for any content of up to 11 bits and for most of higher depths; a lane that
// reached 65535 may have saturated, and then the block is summed again with every difference widened
// to 32 bits (pmaddwd is signed, so the words are biased by -32768 and the bias is added back).
template <int W, int H, HalfPel P>
void ownSAD_16u(const u16* src, i32 srcStep, const u16* ref, i32 refStep, i32* sad) {
  const Rows<const u16> source{src, srcStep};
  const Rows<const u16> reference{ref, refStep};
  constexpr int kChunks = W * 2 / kChunkBytes<u16, W>;
  withSourceAlignment(source, [&]<bool Aligned>() {
    Vec sums[kChunks] = {};
    predictRows<W, H, P>(reference, [&](int y, int x, Vec prediction) {
      const Vec sample = inRegister(loadRows<kChunkBytes<u16, W>, H, Aligned>(source, y, x));
      sums[x / 16] = _mm_adds_epu16(sums[x / 16], absDiffU16(sample, inRegister(prediction)));
    });
    const Vec top = allOnes(), bias = _mm_set1_epi16(i16(-32768)), ones = _mm_set1_epi16(1);
    Vec saturated = _mm_setzero_si128(), total = _mm_setzero_si128();
    for (const Vec& sum : sums) {
      saturated = _mm_or_si128(saturated, _mm_cmpeq_epi16(sum, top));
      total = _mm_add_epi32(total, _mm_madd_epi16(_mm_xor_si128(sum, bias), ones));
    }
    i32 bias32 = 32768 * 8 * kChunks;
    if (_mm_movemask_epi8(saturated) != 0) [[unlikely]] {
      total = _mm_setzero_si128();
      predictRows<W, H, P>(reference, [&](int y, int x, Vec prediction) {
        const Vec difference = absDiffU16(loadRows<kChunkBytes<u16, W>, H, Aligned>(source, y, x), prediction);
        total = _mm_add_epi32(total, _mm_madd_epi16(_mm_xor_si128(difference, bias), ones));
      });
      bias32 = 32768 * W * H;
    }
    *sad = sumI32(total) + bias32;
  });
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

template <class Sample, int W, int H, HalfPel P>
[[gnu::always_inline]] inline void ownSAD(const Sample* src, i32 srcStep, const Sample* ref, i32 refStep, i32* sad) {
  if constexpr (sizeof(Sample) == 1) ownSAD_8u<W, H, P>(src, srcStep, ref, refStep, sad);
  else ownSAD_16u<W, H, P>(src, srcStep, ref, refStep, sad);
}

template <class Sample>
using SADKernel = void(const Sample*, i32, const Sample*, i32, i32*);

// Four slots by mcPredSlot: whole, vertical, horizontal, both.
template <class Sample, int W, int H>
constexpr SADKernel<Sample>* SADKernels[4] = {
    ownSAD<Sample, W, H, mcPredPosition(0)>, ownSAD<Sample, W, H, mcPredPosition(1)>,
    ownSAD<Sample, W, H, mcPredPosition(2)>, ownSAD<Sample, W, H, mcPredPosition(3)>};
constexpr void (*SADKernels8x8_8u_C2[4])(const u8*, i32, const u8*, i32, i32*, i32*) = {
    ownSAD8x8_8u_C2<mcPredPosition(0)>, ownSAD8x8_8u_C2<mcPredPosition(1)>, ownSAD8x8_8u_C2<mcPredPosition(2)>,
    ownSAD8x8_8u_C2<mcPredPosition(3)>};

// The whole-sample kernel, which a motion search calls most, runs inline; the others through the table.
template <class Sample, int W, int H>
PrimStatus sad(const Sample* src, i32 srcStep, const Sample* ref, i32 refStep, i32* result, i32 mcType) {
  if (anyNull(src, ref, result)) return StatusNullPointer;
  if (const int slot = mcPredSlot(mcType); slot == 0) [[likely]]
    ownSAD<Sample, W, H, HalfPel{}>(src, srcStep, ref, refStep, result);
  else SADKernels<Sample, W, H>[slot](src, srcStep, ref, refStep, result);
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
