// Chroma interpolation, H.264 clause 8.4.2.2.2 (equation 8-266): bilinear eighth samples of planar and
// interleaved 8-bit chroma and of planar 16-bit chroma; the whole-block, edge-row and block forms.
#include <algorithm>
#include <utility>

#include "frame/export.h"
#include "h264/inter/interp.h"
#include "h264/inter/spans.h"

namespace oxavc {
namespace {

// Every position takes equation 8-266 itself, so one kernel serves a width whatever dx and dy are and
// no call chooses among kernels by position. Where dx is 0 the right-hand neighbour read is the sample
// itself, and where dy is 0 the row below the last is the last row again: their weights are 0, and
// nothing past the block's own samples is read.
//
// Runs step(row, below) over a block's rows, Rows rows a step: row is the step's first row and below
// the row under its last one (for the final step, the last row again where dy is 0). Unroll doubles
// the loop's body, which pays for the longer bodies only (16-byte rows and 16-bit samples).
template <int Rows, bool Unroll = false, class Sample, class Step>
[[gnu::always_inline]] inline void chromaSteps(const Sample* src, i64 srcStep, int height, i32 dy, Step&& step) {
  const i64 down = dy != 0 ? srcStep : 0;
  if constexpr (Unroll) {
#pragma GCC unroll 2
    for (int n = height / Rows - 1; n > 0; --n) step(src, src + Rows * srcStep), src += Rows * srcStep;
  } else {
    for (int n = height / Rows - 1; n > 0; --n) step(src, src + Rows * srcStep), src += Rows * srcStep;
  }
  step(src, src + (Rows - 1) * srcStep + down);
}

// 8-bit kernels. Bytes is the row's width in bytes and Pitch the distance of the right-hand neighbour
// (1 planar, 2 interleaved). A row and its right-hand neighbours make byte pairs that pmaddubsw weighs
// by (A, B) = ((8 - dx)(8 - dy), dx (8 - dy)) for the upper row and (C, D) = ((8 - dx) dy, dx dy) for
// the lower; A + 256 B is (8 - dy)(8 + 255 dx), and C + 256 D is dy (8 + 255 dx). The sums stay below
// 64 x 255 + 1, and pmulhrsw by 512 is (x + 32) >> 6. Rows of 2 or 4 bytes go two to a register. Split
// writes the even bytes of an interleaved row to dst and the odd ones to dst2.
template <int Bytes, int Pitch, bool Split>
[[gnu::always_inline]] inline void chromaRows8u(const u8* src, i64 srcStep, u8* dst, u8* dst2, i64 dstStep, int height,
                                                i32 dx, i32 dy) {
  // Writes a row and moves to the next.
  const auto put = [&](Vec samples) {
    if constexpr (Split) {
      // Even bytes to the low half of the row's bytes, odd ones to the high half.
      constexpr int kHalf = Bytes / 2;
      Vec order;
      if constexpr (kHalf == 8) order = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
      else if constexpr (kHalf == 4) order = _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8);
      else order = _mm_setr_epi8(0, 2, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4);
      const Vec planes = _mm_shuffle_epi8(samples, order);
      store<kHalf>(dst, planes);
      if constexpr (kHalf == 8) _mm_storeh_pi(reinterpret_cast<__m64*>(dst2), _mm_castsi128_ps(planes));
      else store<kHalf>(dst2, _mm_srli_si128(planes, kHalf));
      dst2 += dstStep;
    } else {
      store<Bytes>(dst, samples);
    }
    dst += dstStep;
  };
  const i64 right = dx != 0 ? Pitch : 0;
  const i32 across = 8 + 255 * dx;
  const Vec upper = _mm_set1_epi16(i16((8 - dy) * across)), lower = _mm_set1_epi16(i16(dy * across));
  const Vec scale = _mm_set1_epi16(512);
  const auto weigh = [&](Vec above, Vec below) {
    return _mm_add_epi16(_mm_maddubs_epi16(above, upper), _mm_maddubs_epi16(below, lower));
  };
  // Two rows a step (every served height is even): the middle row's pairs serve both.
  if constexpr (Bytes == 16) {
    struct Pairs {
      Vec low, high;
    };
    const auto pairs = [&](const u8* at) {
      const Vec a = load<16>(at), b = load<16>(at + right);
      return Pairs{_mm_unpacklo_epi8(a, b), _mm_unpackhi_epi8(a, b)};
    };
    const auto between = [&](const Pairs& above, const Pairs& below) {
      const Vec low = _mm_mulhrs_epi16(weigh(above.low, below.low), scale);
      return _mm_packus_epi16(low, _mm_mulhrs_epi16(weigh(above.high, below.high), scale));
    };
    Pairs above = pairs(src);
    chromaSteps<2, true>(src, srcStep, height, dy, [&](const u8* row, const u8* belowRow) {
      const Pairs middle = pairs(row + srcStep);
      put(between(above, middle));
      const Pairs below = pairs(belowRow);
      put(between(middle, below));
      above = below;
    });
  } else if constexpr (Bytes == 8) {
    // Each row's pairs are weighed at once as a lower and as an upper row, so that they live briefly.
    const auto pairs = [&](const u8* at) { return _mm_unpacklo_epi8(load<8>(at), load<8>(at + right)); };
    // The row at `at` as the lower row of a sum whose upper part is top; top becomes its own upper part.
    const auto both = [&](const u8* at, Vec& top) {
      const Vec p = pairs(at);
      const Vec sum = _mm_mulhrs_epi16(_mm_add_epi16(top, _mm_maddubs_epi16(p, lower)), scale);
      top = _mm_maddubs_epi16(p, upper);
      return sum;
    };
    Vec top = _mm_maddubs_epi16(pairs(src), upper);
    chromaSteps<2>(src, srcStep, height, dy, [&](const u8* row, const u8* belowRow) {
      const Vec first = both(row + srcStep, top);
      const Vec samples = _mm_packus_epi16(first, both(belowRow, top));
      if constexpr (Split) {
        put(samples), put(_mm_srli_si128(samples, 8));
      } else {
        // The second row from the high half, by movhps.
        store<8>(dst, samples);
        _mm_storeh_pi(reinterpret_cast<__m64*>(dst + dstStep), _mm_castsi128_ps(samples));
        dst += 2 * dstStep;
      }
    });
  } else {
    // Row y's pairs in the low 2 x Bytes bytes of a register, row y + 1's above them.
    const auto pairs = [&](const u8* at) { return _mm_unpacklo_epi8(load<Bytes>(at), load<Bytes>(at + right)); };
    const auto twoRows = [](Vec a, Vec b) { return Bytes == 4 ? _mm_unpacklo_epi64(a, b) : _mm_unpacklo_epi32(a, b); };
    Vec above = pairs(src);
    chromaSteps<2>(src, srcStep, height, dy, [&](const u8* row, const u8* belowRow) {
      const Vec middle = pairs(row + srcStep), below = pairs(belowRow);
      const Vec rounded = _mm_mulhrs_epi16(weigh(twoRows(above, middle), twoRows(middle, below)), scale);
      const Vec samples = _mm_packus_epi16(rounded, rounded);
      put(samples), put(_mm_srli_si128(samples, Bytes));
      above = below;
    });
  }
}

// Calls body.template operator()<W>() for a block width of 2, 4 or 8 (any other is taken as 2).
template <class Body>
[[gnu::always_inline]] inline void withChromaWidth(i32 width, Body&& body) {
  if (width == 8) body.template operator()<8>();
  else if (width == 4) body.template operator()<4>();
  else body.template operator()<2>();
}

template <int Pitch, bool Split>
[[gnu::always_inline]] inline void chroma8uAny(const u8* src, i64 srcStep, u8* dst, u8* dst2, i64 dstStep,
                                               AreaSize size, i32 dx, i32 dy) {
  withChromaWidth(
      size.width, [&]<int W>() __attribute__((always_inline)) {
        chromaRows8u<W * Pitch, Pitch, Split>(src, srcStep, dst, dst2, dstStep, size.height, dx, dy);
      });
}

// 16-bit kernels, chunks of N = 8, 4 or 2 samples. Samples of at most 10 bits (Narrow, which the block
// form knows from its depth) keep every weighted sum below 65536 (64 x 1023 + 32), so unsigned 16-bit
// lanes hold it exactly. Wider samples take pmaddwd, which multiplies signed words: they are biased
// by -32768, the weights (A, B) and (C, D) sum to 64, and the bias cancels against the one the
// saturating pack to signed words needs. Exact for every 16-bit sample; nothing is clipped.
struct Chroma16Weights {
  i64 right;
  Vec a, b, c, d;    // narrow: A, B, C, D in every lane
  Vec upper, lower;  // wide: (A, B) and (C, D) in every pair of lanes
};

template <int N, bool Narrow>
[[gnu::always_inline]] inline void chroma16Chunk(const u16* src, i64 srcStep, u16* dst, i64 dstStep, int height, i32 dy,
                                                 const Chroma16Weights& w) {
  constexpr int kBytes = 2 * N;
  const auto put = [&](Vec samples) { store<kBytes>(dst, samples), dst += dstStep; };
  if constexpr (Narrow && N < 8) {
    // Rows of 4 or 2 samples go two to a register (the heights are even).
    const Vec rounding = _mm_set1_epi16(32);
    const auto twoRows = [](Vec a, Vec b) { return N == 4 ? _mm_unpacklo_epi64(a, b) : _mm_unpacklo_epi32(a, b); };
    Vec left = load<kBytes>(src), next = load<kBytes>(src + w.right);
    chromaSteps<2, true>(src, srcStep, height, dy, [&](const u16* row, const u16* belowRow) {
      const Vec middleLeft = load<kBytes>(row + srcStep), middleNext = load<kBytes>(row + srcStep + w.right);
      const Vec belowLeft = load<kBytes>(belowRow), belowNext = load<kBytes>(belowRow + w.right);
      const Vec top = _mm_add_epi16(_mm_mullo_epi16(twoRows(left, middleLeft), w.a),
                                    _mm_mullo_epi16(twoRows(next, middleNext), w.b));
      const Vec bottom = _mm_add_epi16(_mm_mullo_epi16(twoRows(middleLeft, belowLeft), w.c),
                                       _mm_mullo_epi16(twoRows(middleNext, belowNext), w.d));
      const Vec samples = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(top, bottom), rounding), 6);
      put(samples), put(_mm_srli_si128(samples, kBytes));
      left = belowLeft, next = belowNext;
    });
  } else if constexpr (Narrow) {
    // Two rows a step (the heights are even): the middle row's samples serve both.
    const Vec rounding = _mm_set1_epi16(32);
    const auto weigh = [&](Vec a, Vec b, Vec c, Vec d) {
      const Vec top = _mm_add_epi16(_mm_mullo_epi16(a, w.a), _mm_mullo_epi16(b, w.b));
      const Vec bottom = _mm_add_epi16(_mm_mullo_epi16(c, w.c), _mm_mullo_epi16(d, w.d));
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(top, rounding), bottom), 6);
    };
    Vec left = load<kBytes>(src), next = load<kBytes>(src + w.right);
    chromaSteps<2, true>(src, srcStep, height, dy, [&](const u16* row, const u16* belowRow) {
      const Vec middleLeft = load<kBytes>(row + srcStep), middleNext = load<kBytes>(row + srcStep + w.right);
      put(weigh(left, next, middleLeft, middleNext));
      left = load<kBytes>(belowRow), next = load<kBytes>(belowRow + w.right);
      put(weigh(middleLeft, middleNext, left, next));
    });
  } else {
    const Vec bias = _mm_set1_epi16(i16(-32768)), rounding = _mm_set1_epi32(32);
    struct Pairs {
      Vec low, high;
    };
    const auto pairs = [&](const u16* at) {
      const Vec a = _mm_xor_si128(load<kBytes>(at), bias), b = _mm_xor_si128(load<kBytes>(at + w.right), bias);
      return Pairs{_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
    };
    const auto sum = [&](Vec above, Vec below) {
      const Vec total = _mm_add_epi32(_mm_madd_epi16(above, w.upper), _mm_madd_epi16(below, w.lower));
      return _mm_srai_epi32(_mm_add_epi32(total, rounding), 6);
    };
    Pairs above = pairs(src);
    chromaSteps<1, true>(src, srcStep, height, dy, [&](const u16*, const u16* belowRow) {
      const Pairs below = pairs(belowRow);
      const Vec low = sum(above.low, below.low);
      const Vec high = N == 8 ? sum(above.high, below.high) : low;
      put(_mm_xor_si128(_mm_packs_epi32(low, high), bias));
      above = below;
    });
  }
}

// 16-bit blocks of any even width, in chunks of 8, 4 and 2 samples: Planes blocks with the same
// position and steps (Cb and Cr of the planar block form).
template <int Planes>
[[gnu::always_inline]] inline void chroma16uAny(const u16* const* src, i64 srcStep, u16* const* dst, i64 dstStep,
                                                AreaSize size, i32 dx, i32 dy, bool narrow) {
  const i32 a = (8 - dx) * (8 - dy), b = dx * (8 - dy), c = (8 - dx) * dy, d = dx * dy;
  const Chroma16Weights w = {
      dx != 0 ? 1 : 0,        _mm_set1_epi16(i16(a)),      _mm_set1_epi16(i16(b)),     _mm_set1_epi16(i16(c)),
      _mm_set1_epi16(i16(d)), _mm_set1_epi32(b << 16 | a), _mm_set1_epi32(d << 16 | c)};
  const auto run = [&]<bool Narrow>() __attribute__((always_inline)) {
    const auto chunk = [&]<int N>(int x) __attribute__((always_inline)) {
      for (int plane = 0; plane < Planes; ++plane)
        chroma16Chunk<N, Narrow>(src[plane] + x, srcStep, dst[plane] + x, dstStep, size.height, dy, w);
    };
    int x = 0;
    for (; x + 8 <= size.width; x += 8) chunk.template operator()<8>(x);
    if (size.width & 4) chunk.template operator()<4>(x), x += 4;
    if (size.width & 2) chunk.template operator()<2>(x);
  };
  if (narrow) run.template operator()<true>();
  else run.template operator()<false>();
}

// Sizes. Planar output: width 2 with heights 2, 4, 8; width 4 with even heights; width 8 with
// multiples of 4. Interleaved output: 2 pairs with even heights, 4 with 2 or multiples of 4, 8 with
// multiples of 4.
constexpr bool planarServed(i32 width, i32 height) {
  if (height < 1) return false;
  if (width == 2) return height == 2 || height == 4 || height == 8;
  if (width == 4) return height % 2 == 0;
  return width == 8 && height % 4 == 0;
}
constexpr bool interleavedServed(i32 width, i32 height) {
  if (height < 1) return false;
  if (width == 2) return height % 2 == 0;
  if (width == 4) return height == 2 || height % 4 == 0;
  return width == 8 && height % 4 == 0;
}

// A planar block of Width x Height (Height 0: the given height), entered by a jump from the entry's
// checks, so that each kernel keeps its registers to itself.
template <int Width, int Height>
[[gnu::noinline]] PrimStatus chromaBlock8u(const u8* src, i64 srcStep, u8* dst, i64 dstStep, i32 dx, i32 dy,
                                           i32 height) {
  chromaRows8u<Width, 1, false>(src, srcStep, dst, nullptr, dstStep, Height ? Height : height, dx, dy);
  return StatusOk;
}

PrimStatus chroma8u(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 dx, i32 dy, AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (u32(dx | dy) > 7) return StatusArgNotAllowed;
  if (!planarServed(roi.width, roi.height)) return StatusSizeNotAllowed;
  // The squares, the most common partitions, have kernels of their own height.
  const auto block = [&]<int Width, int Height>() {
    return chromaBlock8u<Width, Height>(pSrc, srcStep, pDst, dstStep, dx, dy, roi.height);
  };
  if (roi.width == 8) return roi.height == 8 ? block.template operator()<8, 8>() : block.template operator()<8, 0>();
  if (roi.width == 4) return roi.height == 4 ? block.template operator()<4, 4>() : block.template operator()<4, 0>();
  return block.template operator()<2, 0>();
}

PrimStatus chroma8uC2P2(const u8* pSrc, i32 srcStep, u8* pDstCb, u8* pDstCr, i32 dstStep, i32 dx, i32 dy,
                        AreaSize roi) {
  if (anyNull(pSrc, pDstCb, pDstCr)) return StatusNullPointer;
  if (u32(dx | dy) > 7) return StatusArgNotAllowed;
  if (!planarServed(roi.width, roi.height) || roi.height > 16) return StatusSizeNotAllowed;
  chroma8uAny<2, true>(pSrc, srcStep, pDstCb, pDstCr, dstStep, roi, dx, dy);
  return StatusOk;
}

// Edge-row forms: the area's rows (one more where dy is set) go to a buffer, each a copy of the source
// row that the rule names; the area's columns are the block's, one more where dx is set.
template <bool Top, class Sample, class Copy>
void rebuildChromaRows(const Sample* src, i64 srcStep, Sample* buffer, i64 pitch, int rows, int columns, i32 outPixels,
                       i32 height, Copy copy) {
  const i64 edge = Top ? i64(outPixels) : i64(height) - 1 - outPixels;
  for (int r = 0; r < rows; ++r)
    copy(src + (Top ? std::max<i64>(r, edge) : std::min<i64>(r, edge)) * srcStep, buffer + r * pitch, columns);
}

template <bool Top>
PrimStatus chromaEdge8u(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 dx, i32 dy, i32 outPixels,
                        AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (u32(dx | dy) > 7) return StatusArgNotAllowed;
  if (!planarServed(roi.width, roi.height) || roi.height > 16) return StatusSizeNotAllowed;
  alignas(16) u8 buffer[18 * 16];
  rebuildChromaRows<Top>(pSrc, srcStep, buffer, 16, roi.height + (dy != 0), roi.width + (dx != 0), outPixels,
                         roi.height, [](const u8* from, u8* to, int bytes) { copyRun(from, to, bytes); });
  chroma8uAny<1, false>(buffer, 16, pDst, nullptr, dstStep, roi, dx, dy);
  return StatusOk;
}

PrimStatus checkChroma16u(const InterpChromaParams_16u* p) {
  if (p == nullptr || anyNull(p->pSrc, p->pDst)) return StatusNullPointer;
  if (p->srcStep < 8 || p->dstStep < 8) return StatusStepTooSmall;
  if (u32(p->dx) > 7 || u32(p->dy) > 7) return StatusArgNotAllowed;
  const i32 width = p->roi.width, height = p->roi.height;
  if (!(height == 2 || height == 4 || height == 8 || height == 16) || !(width == 2 || width == 4 || width == 8))
    return StatusSizeNotAllowed;
  return StatusOk;
}

// The whole-block 16-bit forms know no depth: samples may take all 16 bits.
PrimStatus chroma16u(const InterpChromaParams_16u* p) {
  if (const PrimStatus status = checkChroma16u(p); status != StatusOk) return status;
  chroma16uAny<1>(&p->pSrc, p->srcStep, &p->pDst, p->dstStep, p->roi, p->dx, p->dy, false);
  return StatusOk;
}

template <bool Top>
PrimStatus chromaEdge16u(const InterpChromaParams_16u* p, i32 outPixels) {
  if (const PrimStatus status = checkChroma16u(p); status != StatusOk) return status;
  alignas(64) u16 buffer[21 * 32];
  rebuildChromaRows<Top>(p->pSrc, p->srcStep, buffer, 32, p->roi.height + (p->dy != 0), p->roi.width + (p->dx != 0),
                         outPixels, p->roi.height, [](const u16* from, u16* to, int samples) {
                           copyRun(reinterpret_cast<const u8*>(from), reinterpret_cast<u8*>(to), 2 * samples);
                         });
  const u16* const from = buffer;
  chroma16uAny<1>(&from, 32, &p->pDst, p->dstStep, p->roi, p->dx, p->dy, false);
  return StatusOk;
}

// The block forms. Layout names how a form reads and writes: Sample, the bytes of a horizontal
// position (1, 2 for a Cb Cr pair, 2 for a 16-bit sample), whether Cb and Cr come from two planes, the
// prediction of a block from its whole-sample position and the border fill. Steps count samples for
// 16-bit samples, bytes otherwise.
template <class SampleType>
struct Planar {
  using Sample = SampleType;
  static constexpr bool kWide = sizeof(Sample) == 2;
  using Params = std::conditional_t<kWide, InterpBlockParams_16u, InterpBlockParams_8u>;
  static constexpr int kPosition = 1, kPitch = 16, kRows = kWide ? 17 : 18, kPlanes = 2;
  static constexpr bool kSplit = false;
  [[gnu::always_inline]] static void predict(const Sample* const (&src)[2], i64 srcStep, const Params* p, AreaSize size,
                                             i32 dx, i32 dy) {
    if constexpr (kWide) {
      chroma16uAny<2>(src, srcStep, p->pDstPlane, p->dstStep, size, dx, dy, topSample(p->bitDepth) <= 1023);
    } else {
      for (int plane = 0; plane < 2; ++plane)
        chroma8uAny<1, false>(src[plane], srcStep, p->pDstPlane[plane], nullptr, p->dstStep, size, dx, dy);
    }
  }
  // The zero vector of 8-bit blocks: both copied, out of line.
  [[gnu::noinline]] static void copy(const u8* const (&src)[2], i64 srcStep, const Params* p) {
    for (int plane = 0; plane < 2; ++plane)
      withChromaWidth(
          p->blockSize.width, [&]<int W>() __attribute__((always_inline)) {
            copyRows<W>(src[plane], srcStep, p->pDstPlane[plane], p->dstStep, p->blockSize.height);
          });
  }
  static void fill(InterpKernelArgs* args, const void* plane2, void* buffer2) {
    fillBorder<Sample, int(sizeof(Sample))>(args, plane2, buffer2);
  }
};
template <bool Split>
struct Interleaved8u {
  using Sample = u8;
  using Params = InterpBlockParams_8u;
  static constexpr int kPosition = 2, kPitch = 32, kRows = 17, kPlanes = 1;
  static constexpr bool kSplit = Split;
  [[gnu::always_inline]] static void predict(const u8* const (&src)[2], i64 srcStep, const Params* p, AreaSize size,
                                             i32 dx, i32 dy) {
    // The 8 x 8 block of a macroblock's partition has a kernel of its own height.
    if (size.width == 8 && size.height == 8)
      chromaRows8u<16, 2, Split>(src[0], srcStep, p->pDstPlane[0], p->pDstPlane[1], p->dstStep, 8, dx, dy);
    else chroma8uAny<2, Split>(src[0], srcStep, p->pDstPlane[0], p->pDstPlane[1], p->dstStep, size, dx, dy);
  }
  // The zero vector: a copy of the pairs, or their split, out of line.
  [[gnu::noinline]] static void copy(const u8* const (&src)[2], i64 srcStep, const Params* p) {
    if constexpr (Split) {
      predict(src, srcStep, p, p->blockSize, 0, 0);
    } else {
      withChromaWidth(
          p->blockSize.width, [&]<int W>() __attribute__((always_inline)) {
            copyRows<2 * W>(src[0], srcStep, p->pDstPlane[0], p->dstStep, p->blockSize.height);
          });
    }
  }
  static void fill(InterpKernelArgs* args, const void*, void*) { fillBorder<u16, 1>(args); }
};

// The prediction of a block of one width (0: any other), out of line so that the entry keeps only its
// own registers; the entry reaches it by a jump. The planar 8-bit form, whose kernels are small, keeps
// them inline.
template <class Layout, int W>
[[gnu::noinline]] PrimStatus chromaPredictWidth(const typename Layout::Sample* src0,
                                                const typename Layout::Sample* src1, i64 srcStep,
                                                const typename Layout::Params* p, i32 dx, i32 dy) {
  const typename Layout::Sample* const src[2] = {src0, src1};
  Layout::predict(src, srcStep, p, AreaSize{W != 0 ? W : p->blockSize.width, p->blockSize.height}, dx, dy);
  return StatusOk;
}
template <class Layout>
[[gnu::always_inline]] inline PrimStatus chromaPredict(const typename Layout::Sample* src0,
                                                       const typename Layout::Sample* src1, i64 srcStep,
                                                       const typename Layout::Params* p, i32 dx, i32 dy) {
  if constexpr (std::is_same_v<Layout, Planar<u8>>) {
    const typename Layout::Sample* const src[2] = {src0, src1};
    Layout::predict(src, srcStep, p, p->blockSize, dx, dy);
    return StatusOk;
  } else {
    const i32 width = p->blockSize.width;
    if (width == 8) return chromaPredictWidth<Layout, 8>(src0, src1, srcStep, p, dx, dy);
    if (width == 4) return chromaPredictWidth<Layout, 4>(src0, src1, srcStep, p, dx, dy);
    if (width == 2) return chromaPredictWidth<Layout, 2>(src0, src1, srcStep, p, dx, dy);
    return chromaPredictWidth<Layout, 0>(src0, src1, srcStep, p, dx, dy);
  }
}

// The out-of-frame path: each plane's area goes to a buffer with its edges replicated (both planes in
// one pass), and the block is predicted from there.
template <class Layout>
[[gnu::noinline]] void chromaOutOfFrame(const typename Layout::Params* p, i64 x, i64 y, i32 dx, i32 dy) {
  using Sample = typename Layout::Sample;
  constexpr int kBuffer = Layout::kRows * Layout::kPitch;
  alignas(64) Sample buffer[Layout::kPlanes * kBuffer];
  const ReferenceArea area{x, y, p->blockSize.width + (dx != 0), p->blockSize.height + (dy != 0)};
  InterpKernelArgs args;
  args.pSrc = p->pSrcPlane[0], args.srcStep = p->srcStep, args.pDst = buffer, args.dstStep = Layout::kPitch;
  area.storeIn(args, p->frameSize.width, p->frameSize.height);
  Layout::fill(&args, p->pSrcPlane[1], buffer + (Layout::kPlanes - 1) * kBuffer);
  chromaPredict<Layout>(buffer, buffer + (Layout::kPlanes - 1) * kBuffer, Layout::kPitch, p, dx, dy);
}

// The plane columns that a clipped area row of `width` + 1 columns from x reads, first..last, within the 9
// that the direct forms load from column base (two loads, elements base..base + 7 and base + 1..base + 8).
// Within +-40 the shift of x from base gives the same clipped columns, and the biased sums stay in bytes.
struct ClippedWindow {
  i64 first, last, base, shift;

  ClippedWindow(i64 x, i64 width, i64 frameWidth)
      : first(clampTo<i64>(x, 0, frameWidth - 1)),
        last(clampTo<i64>(x + width, 0, frameWidth - 1)),
        base(std::min(first, frameWidth - 9)),
        shift(clampTo<i64>(x - base, -40, 40)) {}

  // clip(x + j, first, last) - base for the columns j of `pattern` (plus offset).
  Vec columns(Vec pattern, int offset) const { return clipColumns(pattern, shift + offset, first - base, last - base); }

  // pshufb masks of the two loads for two-byte elements: element u of `pattern`'s columns is bytes 2u + b of
  // the first load (b from `bytes`), and element 8 bytes 14 + b of the second.
  void pairMasks(Vec pattern, int offset, Vec bytes, Vec& fromFirst, Vec& fromSecond) const {
    const Vec u = columns(pattern, offset);
    const Vec byte = _mm_add_epi8(_mm_add_epi8(u, u), bytes);
    const Vec last8 = _mm_cmpgt_epi8(u, _mm_set1_epi8(7));
    fromFirst = _mm_or_si128(byte, last8);
    fromSecond = _mm_or_si128(_mm_sub_epi8(byte, _mm_set1_epi8(2)), _mm_andnot_si128(last8, allOnes()));
  }
};

// Planar 8-bit blocks whose area leaves a plane at least 9 samples wide, with no buffer: each row's
// pairs come straight from the plane. Rows and columns are clipped into the plane (H.264 clause
// 8.4.2.2), so the block's W + 1 columns and H + 1 rows are read whatever dx and dy are, all inside
// the plane. A row's 9 samples from column base = min(first, frameWidth - 9), two 8-byte loads, hold
// every clipped column of the area, and pshufb places the pairs (column i, column i + 1): row byte
// u = clip(x + j, first, last) - base for j = i and i + 1, from the second load (byte 15) when u is 8.
[[gnu::noinline]] void chromaClipped8u(const InterpBlockParams_8u* p, i64 x, i64 y, i32 dx, i32 dy) {
  const i64 frameWidth = p->frameSize.width, lastRow = p->frameSize.height - 1, srcStep = p->srcStep;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  const ClippedWindow window(x, width, frameWidth);
  const Vec u = window.columns(_mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8), 0);
  const Vec order = _mm_add_epi8(u, _mm_and_si128(_mm_cmpgt_epi8(u, _mm_set1_epi8(7)), _mm_set1_epi8(7)));
  const i32 across = 8 + 255 * dx;
  const Vec upper = _mm_set1_epi16(i16((8 - dy) * across)), lower = _mm_set1_epi16(i16(dy * across));
  const Vec scale = _mm_set1_epi16(512);
  const auto pairs = [&](const u8* plane, i64 at) {
    const u8* const row = plane + at;
    return _mm_shuffle_epi8(_mm_unpacklo_epi64(load<8>(row), load<8>(row + 1)), order);
  };
  const auto rowAt = [&](i64 t) { return clampTo<i64>(y + t, 0, lastRow) * srcStep + window.base; };
  const auto weigh = [&](Vec above, Vec below) {
    return _mm_mulhrs_epi16(_mm_add_epi16(_mm_maddubs_epi16(above, upper), _mm_maddubs_epi16(below, lower)), scale);
  };
  const u8* const planes[2] = {p->pSrcPlane[0], p->pSrcPlane[1]};
  const i64 dstStep = p->dstStep;
  withChromaWidth(
      width, [&]<int W>() __attribute__((always_inline)) {
        for (int plane = 0; plane < 2; ++plane) {
          const u8* const src = planes[plane];
          u8* dst = p->pDstPlane[plane];
          Vec above = pairs(src, rowAt(0));
          if constexpr (W == 8) {
            for (int t = 0; t < height; ++t, dst += dstStep) {
              const Vec below = pairs(src, rowAt(t + 1)), rounded = weigh(above, below);
              store<8>(dst, _mm_packus_epi16(rounded, rounded));
              above = below;
            }
          } else {
            const auto twoRows = [](Vec a, Vec b) {
              return W == 4 ? _mm_unpacklo_epi64(a, b) : _mm_unpacklo_epi32(a, b);
            };
            for (int t = 0; t < height; t += 2, dst += 2 * dstStep) {
              const Vec middle = pairs(src, rowAt(t + 1)), below = pairs(src, rowAt(t + 2));
              const Vec rounded = weigh(twoRows(above, middle), twoRows(middle, below));
              const Vec samples = _mm_packus_epi16(rounded, rounded);
              store<W>(dst, samples), store<W>(dst + dstStep, _mm_srli_si128(samples, W));
              above = below;
            }
          }
        }
      });
}

// Interleaved blocks whose area leaves a plane at least 9 pairs wide, in the same way: a row's 9 pairs
// from pair base, as pairs base..base + 7 (first load) and base + 1..base + 8 (second load), and the byte
// pairs of the kernels (component c of pair columns i and i + 1) gathered from both by pshufb: column
// u = clip(x + j, first, last) - base is byte 2u + c of the first load, and pair 8 byte 14 + c of the
// second.
template <bool Split>
[[gnu::noinline]] void chromaClippedPairs(const InterpBlockParams_8u* p, i64 x, i64 y, i32 dx, i32 dy) {
  const i64 frameWidth = p->frameSize.width, lastRow = p->frameSize.height - 1, srcStep = p->srcStep;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  const ClippedWindow window(x, width, frameWidth);
  // Masks of the first and second loads for the pairs of output columns 0..3 (offset 0) or 4..7 (4).
  const auto masks = [&](int offset, Vec& fromFirst, Vec& fromSecond) {
    window.pairMasks(_mm_setr_epi8(0, 1, 0, 1, 1, 2, 1, 2, 2, 3, 2, 3, 3, 4, 3, 4), offset,
                     _mm_setr_epi8(0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1), fromFirst, fromSecond);
  };
  Vec lowFirst, lowSecond, highFirst, highSecond;
  masks(0, lowFirst, lowSecond);
  masks(4, highFirst, highSecond);
  const i32 across = 8 + 255 * dx;
  const Vec upper = _mm_set1_epi16(i16((8 - dy) * across)), lower = _mm_set1_epi16(i16(dy * across));
  const Vec scale = _mm_set1_epi16(512);
  const u8* const plane = p->pSrcPlane[0];
  struct Pairs {
    Vec low, high;
  };
  const auto pairs = [&](i64 t) {
    const u8* const row = plane + clampTo<i64>(y + t, 0, lastRow) * srcStep + 2 * window.base;
    const Vec a = load<16>(row), b = load<16>(row + 2);
    const auto gather = [&](Vec fromFirst, Vec fromSecond) {
      return _mm_or_si128(_mm_shuffle_epi8(a, fromFirst), _mm_shuffle_epi8(b, fromSecond));
    };
    return Pairs{gather(lowFirst, lowSecond), gather(highFirst, highSecond)};
  };
  const auto weigh = [&](Vec above, Vec below) {
    return _mm_mulhrs_epi16(_mm_add_epi16(_mm_maddubs_epi16(above, upper), _mm_maddubs_epi16(below, lower)), scale);
  };
  u8 *dst = p->pDstPlane[0], *dst2 = p->pDstPlane[1];
  const i64 dstStep = p->dstStep;
  // Writes a row of 2 W bytes (the pairs, or Cb and Cr apart) and moves to the next.
  const auto put = [&]<int W>(Vec samples) {
    if constexpr (Split) {
      const Vec planes = _mm_shuffle_epi8(samples, _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15));
      if constexpr (W == 8) {
        store<8>(dst, planes), _mm_storeh_pi(reinterpret_cast<__m64*>(dst2), _mm_castsi128_ps(planes));
      } else {
        // W 4: Cb in bytes 0..3 and Cr in 8..11; W 2: bytes 0, 1 and 8, 9 (the shuffle above keeps the
        // even bytes of each half together).
        const Vec order = W == 4 ? _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 0, 0, 0, 0, 0, 0, 0, 0)
                                 : _mm_setr_epi8(0, 2, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const Vec split = _mm_shuffle_epi8(samples, order);
        store<W>(dst, split), store<W>(dst2, _mm_srli_si128(split, W));
      }
      dst2 += dstStep;
    } else {
      store<2 * W>(dst, samples);
    }
    dst += dstStep;
  };
  withChromaWidth(
      width, [&]<int W>() __attribute__((always_inline)) {
        Pairs above = pairs(0);
        for (int t = 0; t < height; ++t) {
          const Pairs below = pairs(t + 1);
          const Vec low = weigh(above.low, below.low);
          put.template operator()<W>(_mm_packus_epi16(low, W == 8 ? weigh(above.high, below.high) : low));
          above = below;
        }
      });
}

// Planar 16-bit blocks of width 2, 4 or 8 whose area leaves a plane at least 9 samples wide, in the same
// way: a row's 9 samples from sample base, as samples base..base + 7 (first load) and base + 1..base + 8
// (second load), and each lane's sample gathered from both by pshufb: sample u = clip(x + j, first,
// last) - base is bytes 2u, 2u + 1 of the first load, and sample 8 bytes 14, 15 of the second. The
// lanes hold columns i (left) and i + 1 (next) of output column i.
[[gnu::noinline]] void chromaClipped16u(const InterpBlockParams_16u* p, i64 x, i64 y, i32 dx, i32 dy) {
  const i64 frameWidth = p->frameSize.width, lastRow = p->frameSize.height - 1, srcStep = p->srcStep;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  const ClippedWindow window(x, width, frameWidth);
  const auto masks = [&](int offset, Vec& fromFirst, Vec& fromSecond) {
    window.pairMasks(load<16>(kHalfRamp), offset, load<16>(kRamp + 32), fromFirst, fromSecond);
  };
  Vec leftFirst, leftSecond, nextFirst, nextSecond;
  masks(0, leftFirst, leftSecond);
  masks(1, nextFirst, nextSecond);
  const i32 a = (8 - dx) * (8 - dy), b = dx * (8 - dy), c = (8 - dx) * dy, d = dx * dy;
  const bool narrow = topSample(p->bitDepth) <= 1023;
  struct Columns {
    Vec left, next;
  };
  const auto columns = [&](const u16* plane, i64 t) {
    const u16* const row = plane + clampTo<i64>(y + t, 0, lastRow) * srcStep + window.base;
    const Vec first8 = load<16>(row), second8 = load<16>(row + 1);
    const auto gather = [&](Vec fromFirst, Vec fromSecond) {
      return _mm_or_si128(_mm_shuffle_epi8(first8, fromFirst), _mm_shuffle_epi8(second8, fromSecond));
    };
    return Columns{gather(leftFirst, leftSecond), gather(nextFirst, nextSecond)};
  };
  const Vec wa = _mm_set1_epi16(i16(a)), wb = _mm_set1_epi16(i16(b)), wc = _mm_set1_epi16(i16(c));
  const Vec wd = _mm_set1_epi16(i16(d)), rounding16 = _mm_set1_epi16(32);
  const Vec upper = _mm_set1_epi32(b << 16 | a), lower = _mm_set1_epi32(d << 16 | c), rounding32 = _mm_set1_epi32(32);
  const Vec bias = _mm_set1_epi16(i16(-32768));
  // Equation 8-266 for eight lanes: in 16-bit lanes for samples of at most 10 bits, else biased by
  // -32768 through pmaddwd as in the kernels above.
  const auto weigh = [&](Columns above, Columns below) {
    if (narrow) {
      const Vec top = _mm_add_epi16(_mm_mullo_epi16(above.left, wa), _mm_mullo_epi16(above.next, wb));
      const Vec bottom = _mm_add_epi16(_mm_mullo_epi16(below.left, wc), _mm_mullo_epi16(below.next, wd));
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(top, rounding16), bottom), 6);
    }
    const auto half = [&](Vec (*unpack)(Vec, Vec)) {
      const Vec high = _mm_madd_epi16(unpack(_mm_xor_si128(above.left, bias), _mm_xor_si128(above.next, bias)), upper);
      const Vec low = _mm_madd_epi16(unpack(_mm_xor_si128(below.left, bias), _mm_xor_si128(below.next, bias)), lower);
      return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(high, low), rounding32), 6);
    };
    const Vec first4 = half([](Vec u, Vec v) { return _mm_unpacklo_epi16(u, v); });
    const Vec second4 = half([](Vec u, Vec v) { return _mm_unpackhi_epi16(u, v); });
    return _mm_xor_si128(_mm_packs_epi32(first4, second4), bias);
  };
  withChromaWidth(
      width, [&]<int W>() __attribute__((always_inline)) {
        for (int plane = 0; plane < 2; ++plane) {
          const u16* const src = p->pSrcPlane[plane];
          u16* dst = p->pDstPlane[plane];
          Columns above = columns(src, 0);
          for (int t = 0; t < height; ++t, dst += p->dstStep) {
            const Columns below = columns(src, t + 1);
            store<2 * W>(dst, weigh(above, below));
            above = below;
          }
        }
      });
}

template <class Layout>
PrimStatus chromaBlock(const typename Layout::Params* p) {
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  // The block from the whole-sample position (x, y) of the plane, in byte or 16-bit sample offsets.
  const auto predictAt = [&](i64 x, i64 y, i32 dx, i32 dy) __attribute__((always_inline)) {
    const i64 at = y * p->srcStep + x * Layout::kPosition;
    return chromaPredict<Layout>(p->pSrcPlane[0] + at, Layout::kPlanes == 2 ? p->pSrcPlane[1] + at : nullptr,
                                 p->srcStep, p, dx, dy);
  };
  if (p->mv.x == 0 && p->mv.y == 0) {
    // The zero vector: 8-bit blocks are copied, 16-bit ones go through their kernels.
    if constexpr (sizeof(typename Layout::Sample) == 2) {
      predictAt(p->blockPos.x, p->blockPos.y, 0, 0);
    } else {
      const i64 at = i64(p->blockPos.y) * p->srcStep + i64(p->blockPos.x) * Layout::kPosition;
      const u8* const src[2] = {p->pSrcPlane[0] + at, Layout::kPlanes == 2 ? p->pSrcPlane[1] + at : nullptr};
      Layout::copy(src, p->srcStep, p);
    }
    return StatusOk;
  }
  if (p->frameSize.width < 1 || p->frameSize.height < 1) return StatusSizeNotAllowed;
  const i32 dx = p->mv.x & 7, dy = p->mv.y & 7;
  const i64 x = i64(p->blockPos.x) + (p->mv.x >> 3), y = i64(p->blockPos.y) + (p->mv.y >> 3);
  const ReferenceArea area{x, y, width + (dx != 0), height + (dy != 0)};
  if (area.flags(p->frameSize.width, p->frameSize.height) == 0) [[likely]]
    return predictAt(x, y, dx, dy);
  if (std::is_same_v<Layout, Planar<u8>> && p->frameSize.width >= 9)
    chromaClipped8u(reinterpret_cast<const InterpBlockParams_8u*>(p), x, y, dx, dy);
  else if (std::is_same_v<Layout, Planar<u16>> && p->frameSize.width >= 9 && (width == 8 || width == 4 || width == 2))
    chromaClipped16u(reinterpret_cast<const InterpBlockParams_16u*>(p), x, y, dx, dy);
  else if (std::is_same_v<Layout, Interleaved8u<Layout::kSplit>> && p->frameSize.width >= 9)
    chromaClippedPairs<Layout::kSplit>(reinterpret_cast<const InterpBlockParams_8u*>(p), x, y, dx, dy);
  else chromaOutOfFrame<Layout>(p, x, y, dx, dy);
  return StatusOk;
}

PrimStatus chromaBlock8uP2(const InterpBlockParams_8u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pSrcPlane[1], p->pDstPlane[0], p->pDstPlane[1]))
    return StatusNullPointer;
  if (!planarServed(p->blockSize.width, p->blockSize.height) || p->blockSize.height > 16) return StatusSizeNotAllowed;
  return chromaBlock<Planar<u8>>(p);
}

PrimStatus chromaBlock8uC2C2(const InterpBlockParams_8u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pDstPlane[0])) return StatusNullPointer;
  if (!interleavedServed(p->blockSize.width, p->blockSize.height) || p->blockSize.height > 16)
    return StatusSizeNotAllowed;
  return chromaBlock<Interleaved8u<false>>(p);
}

PrimStatus chromaBlock8uC2P2(const InterpBlockParams_8u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pDstPlane[0], p->pDstPlane[1])) return StatusNullPointer;
  if (!planarServed(p->blockSize.width, p->blockSize.height) || p->blockSize.height > 16) return StatusSizeNotAllowed;
  return chromaBlock<Interleaved8u<true>>(p);
}

PrimStatus chromaBlock16u(const InterpBlockParams_16u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pSrcPlane[1], p->pDstPlane[0], p->pDstPlane[1]))
    return StatusNullPointer;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  if (width < 0 || width > 14 || width % 2 != 0 || height > 16 || height % 2 != 0) return StatusSizeNotAllowed;
  if (width == 0 || height <= 0) return StatusOk;
  return chromaBlock<Planar<u16>>(p);
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateChroma_H264_8u_C1R, chroma8u)
OXAVC_EXPORT(oxaiInterpolateChromaTop_H264_8u_C1R, chromaEdge8u<true>)
OXAVC_EXPORT(oxaiInterpolateChromaBottom_H264_8u_C1R, chromaEdge8u<false>)
OXAVC_EXPORT(oxaiInterpolateChroma_H264_8u_C2P2R, chroma8uC2P2)
OXAVC_EXPORT(oxaiInterpolateChroma_H264_16u_C1R, chroma16u)
OXAVC_EXPORT(oxaiInterpolateChromaTop_H264_16u_C1R, chromaEdge16u<true>)
OXAVC_EXPORT(oxaiInterpolateChromaBottom_H264_16u_C1R, chromaEdge16u<false>)
OXAVC_EXPORT(oxaiInterpolateChromaBlock_H264_8u_P2R, chromaBlock8uP2)
OXAVC_EXPORT(oxaiInterpolateChromaBlock_H264_8u_C2C2R, chromaBlock8uC2C2)
OXAVC_EXPORT(oxaiInterpolateChromaBlock_H264_8u_C2P2R, chromaBlock8uC2P2)
OXAVC_EXPORT(oxaiInterpolateChromaBlock_H264_16u_P2R, chromaBlock16u)

}  // namespace oxavc
