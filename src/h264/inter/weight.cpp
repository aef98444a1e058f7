// Weighted sample prediction, H.264 clause 8.4.2.3.2: explicit and implicit bi-prediction, weighting
// of one prediction and the free-shift weighted average, for 8-bit planar and interleaved chroma and
// 16-bit blocks. Every form is one formula, v = ((s1 w1 + s2 w2 + round) >> shift) + offset clipped to
// 0..top; weighting one block uses it with the block as both sources and its weight split in two.
#include <array>
#include <utility>

#include "frame/export.h"
#include "h264/inter/spans.h"

namespace oxavc {
namespace {

// The terms of one call. Interleaved rows weigh byte 2k with entries [0] and byte 2k + 1 with [1].
struct Weighting {
  std::array<i32, 2> weight1, weight2, offset;
  i32 round;
  u32 shift;  // 0..31
  i32 top;
};

constexpr i32 roundFor(u32 shift) { return shift >= 1 ? i32(u32(1) << (shift - 1)) : 0; }

// Explicit bi-prediction: o = (offset1 + offset2 + 1) >> 1, shift logWD + 1, round 2^logWD.
Weighting explicitTerms(u32 logWD, i32 weight1, i32 offset1, i32 weight2, i32 offset2, i32 top) {
  const i32 offset = i32((i64(offset1) + offset2 + 1) >> 1);
  const u32 log = logWD & 31;
  return {{weight1, weight1}, {weight2, weight2}, {offset, offset}, i32(u32(1) << log), (log + 1) & 31, top};
}

// One prediction weighed as two equal sources: the weight splits into w - w / 2 and w / 2.
Weighting uniTerms(u32 logWD, std::array<i32, 2> weight, std::array<i32, 2> offset, i32 top) {
  const u32 shift = logWD & 31;
  const auto half = [](i32 w) { return w / 2; };
  return {{wrapAdd32(weight[0], -half(weight[0])), wrapAdd32(weight[1], -half(weight[1]))},
          {half(weight[0]), half(weight[1])},
          offset,
          roundFor(shift),
          shift,
          top};
}

// Cold path for terms that no vector path takes exactly (weights, offsets or shifts outside what
// streams give): one sample at a time in wrapping 32-bit arithmetic. Steps are bytes.
template <class Sample>
void weighScalar(const Sample* src1, i64 step1, const Sample* src2, i64 step2, Sample* dst, i64 dstStep, int width,
                 int height, const Weighting& w, bool interleaved) {
  for (int y = 0; y < height; ++y) {
    const Sample* a = reinterpret_cast<const Sample*>(reinterpret_cast<const u8*>(src1) + y * step1);
    const Sample* b = reinterpret_cast<const Sample*>(reinterpret_cast<const u8*>(src2) + y * step2);
    Sample* d = reinterpret_cast<Sample*>(reinterpret_cast<u8*>(dst) + y * dstStep);
    for (int x = 0; x < width; ++x) {
      const int c = interleaved ? x & 1 : 0;
      const i32 sum = wrapAdd32(wrapAdd32(wrapMul32(a[x], w.weight1[c]), wrapMul32(b[x], w.weight2[c])), w.round);
      const i32 v = wrapAdd32(sum >> w.shift, w.offset[c]);
      d[x] = Sample(std::max(std::min(v, w.top), 0));
    }
  }
}

// 8-bit vector path: pmaddubsw sums the byte pairs (s1, s2) with signed byte weights into 16 bits,
// exactly when each weight fits a byte and the positive and the negative weights each total at most
// 128; pmulhrsw by 2^(15 - shift) is (x + 2^(shift - 1)) >> shift, exact for shifts 1..15; the offset
// adds with 16-bit saturation, which clips as the 32-bit sum would.
inline bool bytesWeigh(i32 w1, i32 w2) {
  return u32(w1 + 128) <= 255 && u32(w2 + 128) <= 255 && std::max(w1, 0) + std::max(w2, 0) <= 128 &&
         std::min(w1, 0) + std::min(w2, 0) >= -128;
}
bool inWord(i32 v) { return v >= -32768 && v <= 32767; }

// The terms as registers: byte pairs of weights (Cb, Cr alternating), the pmulhrsw scale, word offsets.
struct ByteTerms {
  Vec weights, scale, offset;
};

template <int Bytes, int Height, bool Shifted, bool Offset = true>
void weighRows8u(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst, i64 dstStep, int rowBytes, int rows,
                 Vec weights, Vec scale, Vec offset) {
  const int height = Height ? Height : rows;
  const auto weigh = [&](Vec pairs) {
    Vec v = _mm_maddubs_epi16(pairs, weights);
    if constexpr (Shifted) v = _mm_mulhrs_epi16(v, scale);
    return Offset ? _mm_adds_epi16(v, offset) : v;
  };
  int y = 0;
  if constexpr (Bytes == 4 || Bytes == 8) {
    // Two rows a register: rows y and y + 1 of each block side by side.
#pragma GCC unroll 8
    for (; y + 2 <= height; y += 2) {
      const auto pairOf = [&](const u8* at, i64 step) {
        if constexpr (Bytes == 8)
          return _mm_castpd_si128(
              _mm_loadh_pd(_mm_castsi128_pd(load<8>(at)), reinterpret_cast<const double*>(at + step)));
        else return _mm_unpacklo_epi32(load<4>(at), load<4>(at + step));
      };
      const Vec s1 = pairOf(src1 + y * step1, step1), s2 = pairOf(src2 + y * step2, step2);
      const Vec low = weigh(_mm_unpacklo_epi8(s1, s2));
      const Vec both = _mm_packus_epi16(low, Bytes == 8 ? weigh(_mm_unpackhi_epi8(s1, s2)) : low);
      u8* d = dst + y * dstStep;
      store<Bytes>(d, both);
      store<Bytes>(d + dstStep, _mm_srli_si128(both, Bytes));
    }
  }
#pragma GCC unroll 2
  for (; y < height; ++y) {
    const u8 *a = src1 + y * step1, *b = src2 + y * step2;
    u8* d = dst + y * dstStep;
    forSpans(Bytes ? Bytes : rowBytes, [&]<int N>(int x) {
      const Vec s1 = load<N>(a + x), s2 = load<N>(b + x);
      const Vec low = weigh(_mm_unpacklo_epi8(s1, s2));
      store<N>(d + x, _mm_packus_epi16(low, N == 16 ? weigh(_mm_unpackhi_epi8(s1, s2)) : low));
    });
  }
}

// Kernels by row width (2, 4, 8, 16, 32 bytes, or any) and by whether the sum is shifted.
// Slots of a power of two from 2 up to `largest`, or `other`.
constexpr int powerSlot(int n, int largest, int other) {
  return n >= 2 && n <= largest && (n & (n - 1)) == 0 ? __builtin_ctz(u32(n)) - 1 : other;
}
constexpr int widthSlot(int bytes) { return powerSlot(bytes, 32, 5); }
using ByteKernel = void(const u8*, i64, const u8*, i64, u8*, i64, int, int, Vec, Vec, Vec);
// Slots 6 w + h: w the width slot, h 0..3 for heights 2, 4, 8, 16 and 4 for any other.
// The terms travel in registers, so the table is a plain array rather than a std::array of them.
struct ByteKernels {
  ByteKernel* slots[30];
  ByteKernel* operator[](int slot) const { return slots[slot]; }
};
template <bool Shifted, bool Offset, int... Slot>
constexpr ByteKernels byteKernels(std::integer_sequence<int, Slot...>) {
  constexpr int kBytes[6] = {2, 4, 8, 16, 32, 0}, kHeights[5] = {2, 4, 8, 16, 0};
  return {{weighRows8u<kBytes[Slot / 5], kHeights[Slot % 5], Shifted, Offset>...}};
}
// Without an offset (implicit weights) the kernels skip its addition.
template <bool Shifted, bool Offset = true>
constexpr auto kWeigh8u = byteKernels<Shifted, Offset>(std::make_integer_sequence<int, 30>());
constexpr int heightSlot(int height) { return powerSlot(height, 16, 4); }

// The cold path behind both sample sizes, taking its terms by value so that the vector paths never
// build them in memory.
template <class Sample>
[[gnu::noinline]] void weighScalarCopy(const Sample* src1, i64 step1, const Sample* src2, i64 step2, Sample* dst,
                                       i64 dstStep, int width, int height, Weighting w, bool interleaved) {
  weighScalar(src1, step1, src2, step2, dst, dstStep, width, height, w, interleaved);
}

// The vector path of 8-bit terms with rounding 2^(shift - 1), taken without building the terms in
// memory: weights (w1, w2) and an offset for Cb (even bytes) and for Cr (odd bytes), equal for planar
// blocks; false where the terms need the scalar path.
[[gnu::always_inline]] inline bool weighBytes(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst,
                                              i64 dstStep, int width, int height, i32 weight1, i32 weight2, u32 shift,
                                              i32 offset, i32 weight1Cr, i32 weight2Cr, i32 offsetCr) {
  const bool planar = weight1 == weight1Cr && weight2 == weight2Cr && offset == offsetCr;
  if (shift > 15 || !bytesWeigh(weight1, weight2) || !inWord(offset) ||
      (!planar && (!bytesWeigh(weight1Cr, weight2Cr) || !inWord(offsetCr)))) [[unlikely]]
    return false;
  const auto pair = [](i32 a, i32 b) { return u32(u8(a)) | u32(u8(b)) << 8; };
  const ByteTerms terms = {_mm_set1_epi32(i32(pair(weight1, weight2) | pair(weight1Cr, weight2Cr) << 16)),
                           _mm_set1_epi16(i16(1 << (15 - (shift ? shift : 1)))),
                           _mm_set1_epi32(i32(u32(u16(offset)) | u32(u16(offsetCr)) << 16))};
  // The usual partitions call their fixed-size kernels directly, with an offset (explicit weighting) or
  // without (implicit).
  if (shift != 0) {
    const auto sized = [&]<bool Offset>() {
      const auto inlined = [&]<int Bytes, int Height>() {
        weighRows8u<Bytes, Height, true, Offset>(src1, step1, src2, step2, dst, dstStep, width, height, terms.weights,
                                                 terms.scale, terms.offset);
        return true;
      };
      switch (width << 8 | height) {
        case 16 << 8 | 16: return inlined.template operator()<16, 16>();
        case 16 << 8 | 8: return inlined.template operator()<16, 8>();
        case 8 << 8 | 16: return inlined.template operator()<8, 16>();
        case 8 << 8 | 8: return inlined.template operator()<8, 8>();
        default: return false;
      }
    };
    if ((offset | offsetCr) != 0 ? sized.template operator()<true>() : sized.template operator()<false>()) return true;
  }
  const auto& kernels = shift ? (offset | offsetCr ? kWeigh8u<true> : kWeigh8u<true, false>)
                              : (offset | offsetCr ? kWeigh8u<false> : kWeigh8u<false, false>);
  kernels[5 * widthSlot(width) + heightSlot(height)](src1, step1, src2, step2, dst, dstStep, width, height,
                                                     terms.weights, terms.scale, terms.offset);
  return true;
}
[[gnu::always_inline]] inline bool weighBytes(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst,
                                              i64 dstStep, int width, int height, i32 weight1, i32 weight2, u32 shift,
                                              i32 offset) {
  return weighBytes(src1, step1, src2, step2, dst, dstStep, width, height, weight1, weight2, shift, offset, weight1,
                    weight2, offset);
}

// 16-bit vector path: pmaddwd multiplies signed words; exact for weights that fit a word. Narrow depths
// (top below 32768, so samples are too) take the samples as they are and clip with signed word limits
// after the saturating pack; at 16 bits samples are biased by -32768, 32768 (w1 + w2) is added back
// with the rounding term, and results clip in 32 bits first.
struct WordTerms {
  Vec weights, add, offset, count, top32, top16;
};

template <int Bytes, bool Narrow>
void weighRows16u(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst, i64 dstStep, int height,
                  const WordTerms& terms) {
  const Vec bias = _mm_set1_epi16(i16(-32768));
  const Vec weights = terms.weights, add = terms.add, offset = terms.offset, count = terms.count;
  const auto weigh = [&](Vec pairs) {
    Vec v = _mm_add_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), add), count), offset);
    if constexpr (!Narrow) {
      v = select(_mm_cmpgt_epi32(v, terms.top32), terms.top32, v);
      v = _mm_sub_epi32(_mm_andnot_si128(_mm_srai_epi32(v, 31), v), _mm_set1_epi32(32768));
    }
    return v;
  };
  const auto pack = [&](Vec low, Vec high) {
    const Vec words = _mm_packs_epi32(low, high);
    if constexpr (Narrow) return _mm_min_epi16(_mm_max_epi16(words, _mm_setzero_si128()), terms.top16);
    else return _mm_xor_si128(words, bias);
  };
  for (int y = 0; y < height; ++y) {
    const u8 *a = src1 + y * step1, *b = src2 + y * step2;
    u8* d = dst + y * dstStep;
    forSpans(Bytes, [&]<int N>(int x) {
      if constexpr (N >= 2) {
        // Samples lie below 2^bitDepth: below 32768 they need no bias.
        const Vec s1 = Narrow ? load<N>(a + x) : _mm_xor_si128(load<N>(a + x), bias);
        const Vec s2 = Narrow ? load<N>(b + x) : _mm_xor_si128(load<N>(b + x), bias);
        const Vec low = weigh(_mm_unpacklo_epi16(s1, s2));
        store<N>(d + x, pack(low, N == 16 ? weigh(_mm_unpackhi_epi16(s1, s2)) : low));
      }
    });
  }
}

using WordKernel = void(const u8*, i64, const u8*, i64, u8*, i64, int, const WordTerms&);
template <bool Narrow>
constexpr WordKernel* kWeigh16u[5] = {weighRows16u<4, Narrow>, weighRows16u<8, Narrow>, weighRows16u<16, Narrow>,
                                      weighRows16u<32, Narrow>, weighRows16u<32, Narrow>};

// Runs the 16-bit weighting of a width (2, 4, 8 or 16) x height block; steps in bytes.
void weigh16u(const u16* src1, i64 step1, const u16* src2, i64 step2, u16* dst, i64 dstStep, int width, int height,
              const Weighting& w) {
  if (!inWord(w.weight1[0]) || !inWord(w.weight2[0])) [[unlikely]] {
    weighScalarCopy(src1, step1, src2, step2, dst, dstStep, width, height, w, false);
    return;
  }
  const bool narrow = w.top <= 32767;
  const i32 addend = narrow ? w.round : wrapAdd32(wrapMul32(32768, wrapAdd32(w.weight1[0], w.weight2[0])), w.round);
  const WordTerms terms = {_mm_set1_epi32(i32(u32(u16(w.weight1[0])) | u32(u16(w.weight2[0])) << 16)),
                           _mm_set1_epi32(addend),
                           _mm_set1_epi32(w.offset[0]),
                           _mm_cvtsi32_si128(i32(w.shift)),
                           _mm_set1_epi32(w.top),
                           _mm_set1_epi16(i16(w.top))};
  const int slot = widthSlot(width);
  (narrow ? kWeigh16u<true> : kWeigh16u<false>)[slot](reinterpret_cast<const u8*>(src1), step1,
                                                      reinterpret_cast<const u8*>(src2), step2,
                                                      reinterpret_cast<u8*>(dst), dstStep, height, terms);
}

constexpr bool weightedSize(i32 n) { return n == 2 || n == 4 || n == 8 || n == 16; }
constexpr bool weightedSize(AreaSize size) { return weightedSize(size.height) && weightedSize(size.width); }

// 8-bit planar entries.
// Explicit terms: shift logWD + 1 and round 2^logWD, the vector path's rounding while logWD <= 14.
[[gnu::always_inline]] inline PrimStatus explicit8u(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step,
                                                    u32 src2Step, u32 dstStep, u32 logWD, i32 weight1, i32 offset1,
                                                    i32 weight2, i32 offset2, AreaSize roi) {
  const i32 offset = i32((i64(offset1) + offset2 + 1) >> 1);
  if (logWD > 14 || !weighBytes(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height, weight1,
                                weight2, logWD + 1, offset))
    weighScalarCopy(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height,
                    explicitTerms(logWD, weight1, offset1, weight2, offset2, 255), false);
  return StatusOk;
}

PrimStatus implicit8u(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step, u32 src2Step, u32 dstStep, i32 weight1,
                      i32 weight2, AreaSize roi);

PrimStatus biDirWeight2(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 srcStep, u32 dstStep, u32 logWD, i32 weight1,
                        i32 offset1, i32 weight2, i32 offset2, AreaSize roi) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (srcStep < u32(roi.width) || dstStep < u32(roi.width)) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  return explicit8u(pSrc1, pSrc2, pDst, srcStep, srcStep, dstStep, logWD, weight1, offset1, weight2, offset2, roi);
}

PrimStatus biDirWeight3(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step, u32 src2Step, u32 dstStep, u32 logWD,
                        i32 weight1, i32 offset1, i32 weight2, i32 offset2, AreaSize roi) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (src1Step < u32(roi.width) || src2Step < u32(roi.width) || dstStep < u32(roi.width)) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  return explicit8u(pSrc1, pSrc2, pDst, src1Step, src2Step, dstStep, logWD, weight1, offset1, weight2, offset2, roi);
}

// Implicit weights: logWD 5 and no offsets.
constexpr Weighting implicitTerms(i32 weight1, i32 weight2, i32 top) {
  return {{weight1, weight1}, {weight2, weight2}, {0, 0}, 32, 6, top};
}

PrimStatus implicit8u(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step, u32 src2Step, u32 dstStep, i32 weight1,
                      i32 weight2, AreaSize roi) {
  if (!weighBytes(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height, weight1, weight2, 6, 0))
    weighScalarCopy(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height,
                    implicitTerms(weight1, weight2, 255), false);
  return StatusOk;
}

PrimStatus implicit2(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 srcStep, u32 dstStep, i32 weight1, i32 weight2,
                     AreaSize roi) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (srcStep < u32(roi.width) || dstStep < u32(roi.width)) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  return implicit8u(pSrc1, pSrc2, pDst, srcStep, srcStep, dstStep, weight1, weight2, roi);
}

// Any size, no step test.
PrimStatus implicit3(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step, u32 src2Step, u32 dstStep, i32 weight1,
                     i32 weight2, AreaSize roi) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 1) return StatusOk;
  return implicit8u(pSrc1, pSrc2, pDst, src1Step, src2Step, dstStep, weight1, weight2, roi);
}

PrimStatus uniDirWeight(u8* pSrcDst, u32 srcDstStep, u32 logWD, i32 weight, i32 offset, AreaSize roi) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (srcDstStep < u32(roi.width)) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  const u32 shift = logWD & 31;
  if (!weighBytes(pSrcDst, srcDstStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi.width, roi.height,
                  wrapAdd32(weight, -(weight / 2)), weight / 2, shift, offset))
    weighScalarCopy<u8>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi.width, roi.height,
                        uniTerms(logWD, {weight, weight}, {offset, offset}, 255), false);
  return StatusOk;
}

PrimStatus weightedAverage(const u8* pSrc1, u8* pSrcDst, i32 srcDstStep, i32 weight1, i32 weight2, i32 shift,
                           i32 offset, AreaSize roi) {
  if (anyNull(pSrc1, pSrcDst)) return StatusNullPointer;
  if (srcDstStep < roi.width) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  if (shift < 0 || !weighBytes(pSrc1, srcDstStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi.width, roi.height,
                               weight1, weight2, u32(shift), offset)) {
    const Weighting w = {{weight1, weight1}, {weight2, weight2},
                         {offset, offset},   shift >= 1 ? roundFor(u32(shift) & 31) : 0,
                         u32(shift) & 31,    255};
    weighScalarCopy<u8>(pSrc1, srcDstStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi.width, roi.height, w, false);
  }
  return StatusOk;
}

// Interleaved chroma: rows of 2 x width bytes, L = logWD & 15 of the (first) record.
PrimStatus uniDirWeightC2(const BidirParams_8u* p, const WeightParams_C2* weight) {
  if (anyNull(p, weight) || p->pDst == nullptr) return StatusNullPointer;
  if (p->dstStep < 2 * i64(p->width)) return StatusStepTooSmall;
  if (!weightedSize(AreaSize{p->width, p->height})) return StatusSizeNotAllowed;
  // 8-bit weights split into two halves, 8-bit offsets and a shift below 16 always suit the byte kernels.
  const i32 cb = weight->weight[0], cr = weight->weight[1];
  weighBytes(p->pDst, p->dstStep, p->pDst, p->dstStep, p->pDst, p->dstStep, 2 * p->width, p->height, cb - cb / 2,
             cb / 2, weight->logWD & 15, weight->offset[0], cr - cr / 2, cr / 2, weight->offset[1]);
  return StatusOk;
}

PrimStatus biDirWeightC2(const BidirParams_8u* p, const WeightParams_C2* weight1, const WeightParams_C2* weight2) {
  if (anyNull(p, weight1, weight2) || anyNull(p->pSrc1, p->pSrc2, p->pDst)) return StatusNullPointer;
  const i64 rowBytes = 2 * i64(p->width);
  if (p->src1Step < rowBytes || p->src2Step < rowBytes || p->dstStep < rowBytes) return StatusStepTooSmall;
  if (!weightedSize(AreaSize{p->width, p->height})) return StatusSizeNotAllowed;
  const u32 log = weight1->logWD & 15;
  const auto offset = [&](int c) { return (weight1->offset[c] + weight2->offset[c] + 1) >> 1; };
  if (log > 14 || !weighBytes(p->pSrc1, p->src1Step, p->pSrc2, p->src2Step, p->pDst, p->dstStep, 2 * p->width,
                              p->height, weight1->weight[0], weight2->weight[0], log + 1, offset(0), weight1->weight[1],
                              weight2->weight[1], offset(1))) {
    const Weighting w = {{weight1->weight[0], weight1->weight[1]},
                         {weight2->weight[0], weight2->weight[1]},
                         {offset(0), offset(1)},
                         i32(1) << log,
                         log + 1,
                         255};
    weighScalarCopy(p->pSrc1, p->src1Step, p->pSrc2, p->src2Step, p->pDst, p->dstStep, 2 * p->width, p->height, w,
                    true);
  }
  return StatusOk;
}

// 16-bit entries: record steps count samples.
PrimStatus checkBidir16u(const BidirParams_16u* p) {
  if (p == nullptr || anyNull(p->pSrc1, p->pSrc2, p->pDst)) return StatusNullPointer;
  if (p->src1Step < p->width || p->src2Step < p->width || p->dstStep < p->width) return StatusStepTooSmall;
  if (!weightedSize(AreaSize{p->width, p->height})) return StatusSizeNotAllowed;
  return StatusOk;
}

void weighRecord16u(const BidirParams_16u* p, const Weighting& w) {
  weigh16u(p->pSrc1, 2 * i64(p->src1Step), p->pSrc2, 2 * i64(p->src2Step), p->pDst, 2 * i64(p->dstStep), p->width,
           p->height, w);
}

PrimStatus implicit16u(const BidirParams_16u* p, i32 weight1, i32 weight2) {
  if (const PrimStatus status = checkBidir16u(p); status != StatusOk) return status;
  weighRecord16u(p, implicitTerms(weight1, weight2, topSample(p->bitDepth)));
  return StatusOk;
}

PrimStatus explicit16u(const BidirParams_16u* p, u32 logWD, i32 weight1, i32 offset1, i32 weight2, i32 offset2) {
  if (const PrimStatus status = checkBidir16u(p); status != StatusOk) return status;
  weighRecord16u(p, explicitTerms(logWD, weight1, offset1, weight2, offset2, topSample(p->bitDepth)));
  return StatusOk;
}

PrimStatus uniDirWeight16u(u16* pSrcDst, u32 srcDstStep, u32 logWD, i32 weight, i32 offset, AreaSize roi,
                           u32 bitDepth) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (srcDstStep < u32(roi.width)) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  const i64 step = 2 * i64(srcDstStep);
  weigh16u(pSrcDst, step, pSrcDst, step, pSrcDst, step, roi.width, roi.height,
           uniTerms(logWD, {weight, weight}, {offset, offset}, topSample(i32(bitDepth))));
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiBiDirWeightBlock_H264_8u_P2P1R, biDirWeight2)
OXAVC_EXPORT(oxaiBiDirWeightBlock_H264_8u_P3P1R, biDirWeight3)
OXAVC_EXPORT(oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R, implicit2)
OXAVC_EXPORT(oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R, implicit3)
OXAVC_EXPORT(oxaiUniDirWeightBlock_H264_8u_C1R, uniDirWeight)
OXAVC_EXPORT(oxaiUniDirWeightBlock_H264_8u_C1IR, uniDirWeight)
OXAVC_EXPORT(oxaiWeightedAverage_H264_8u_C1IR, weightedAverage)
OXAVC_EXPORT(oxaiUniDirWeightBlock_H264_8u_C2R, uniDirWeightC2)
OXAVC_EXPORT(oxaiBiDirWeightBlock_H264_8u_C2R, biDirWeightC2)
OXAVC_EXPORT(oxaiBidirWeightImplicit_H264_16u_P2P1R, implicit16u)
OXAVC_EXPORT(oxaiBidirWeight_H264_16u_P2P1R, explicit16u)
OXAVC_EXPORT(oxaiUnidirWeight_H264_16u_IP2P1R, uniDirWeight16u)

}  // namespace oxavc
