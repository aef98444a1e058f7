// Chroma interpolation, H.264 clause 8.4.2.2.2 (equation 8-266): bilinear eighth samples of planar and
// interleaved 8-bit chroma and of planar 16-bit chroma; the whole-block, edge-row and block forms.
#include <algorithm>
#include <array>
#include <utility>

#include "frame/export.h"
#include "h264/inter/interp.h"
#include "h264/inter/spans.h"

namespace oxavc {
namespace {

// Position classes: 0 whole sample, 1 horizontal only, 2 vertical only, 3 both.
constexpr int chromaClass(i32 dx, i32 dy) { return (dy != 0 ? 2 : 0) | (dx != 0 ? 1 : 0); }

// 8-bit kernels. Bytes is the row's width in bytes and Pitch the distance of the right-hand neighbour
// (1 planar, 2 interleaved). Each class has its own form: class 1 is ((8 - dx) A + dx B + 4) >> 3,
// equal to equation 8-266 with dy = 0, so a class reads only the columns and rows it weights. The
// weighted pairs of bytes are summed by pmaddubsw (at most 64 x 255, no saturation); pmulhrsw by 4096
// is (x + 4) >> 3 and by 512 is (x + 32) >> 6. Split writes the even bytes of an interleaved row to pDst
// and the odd ones to pDst2.
template <int Bytes, int Pitch, int Class, bool Split>
void chromaRows8u(const u8* src, i64 srcStep, u8* dst, u8* dst2, i64 dstStep, int height, i32 dx, i32 dy) {
  const auto put = [&](int y, Vec samples) {
    if constexpr (Split) {
      // Even bytes to the low half of the row's bytes, odd ones to the high half.
      alignas(16) static constexpr u8 kSplit[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
      constexpr int kHalf = Bytes / 2;
      Vec order = _mm_load_si128(reinterpret_cast<const Vec*>(kSplit));
      if constexpr (kHalf < 8) {
        // Narrower rows gather their odd bytes right after the even ones.
        alignas(16) static constexpr u8 kNarrow[16] = {0, 2, 4, 6, 1, 3, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8};
        order = _mm_load_si128(reinterpret_cast<const Vec*>(kNarrow));
        if constexpr (kHalf == 2) order = _mm_setr_epi8(0, 2, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4);
      }
      const Vec planes = _mm_shuffle_epi8(samples, order);
      store<kHalf>(dst + y * dstStep, planes);
      store<kHalf>(dst2 + y * dstStep, _mm_srli_si128(planes, kHalf));
    } else {
      store<Bytes>(dst + y * dstStep, samples);
    }
  };
  const auto row = [&](int y) { return src + y * srcStep; };
  if constexpr (Class == 0) {
    for (int y = 0; y < height; ++y) put(y, load<Bytes>(row(y)));
  } else {
    const auto pairWeights = [](int first, int second) { return _mm_set1_epi16(i16(second << 8 | first)); };
    // Byte pairs of a row with their right-hand or lower neighbours, low and high halves of 16 bytes.
    struct Pairs {
      Vec low, high;
    };
    const auto pairs = [](Vec a, Vec b) { return Pairs{_mm_unpacklo_epi8(a, b), _mm_unpackhi_epi8(a, b)}; };
    const auto weigh = [](Pairs p, Vec weights) {
      return Pairs{_mm_maddubs_epi16(p.low, weights), Bytes == 16 ? _mm_maddubs_epi16(p.high, weights) : Vec{}};
    };
    const auto finish = [](Pairs sum, Vec scale) {
      const Vec low = _mm_mulhrs_epi16(sum.low, scale);
      return _mm_packus_epi16(low, Bytes == 16 ? _mm_mulhrs_epi16(sum.high, scale) : low);
    };
    const auto horizontal = [&](int y) { return pairs(load<Bytes>(row(y)), load<Bytes>(row(y) + Pitch)); };
    // Rows of 4 bytes go two to a register: row y in bytes 0-3 of the result, row y + 1 in bytes 4-7.
    const auto twoRows = [](Vec a, Vec b) { return _mm_unpacklo_epi32(a, b); };
    const auto finishTwo = [](Vec sum, Vec scale) {
      const Vec rounded = _mm_mulhrs_epi16(sum, scale);
      return _mm_packus_epi16(rounded, rounded);
    };
    const auto putTwo = [&](int y, Vec samples) { put(y, samples), put(y + 1, _mm_srli_si128(samples, 4)); };
    (void)twoRows, (void)finishTwo, (void)putTwo;
    if constexpr (Class == 1) {
      const Vec weights = pairWeights(8 - dx, dx), scale = _mm_set1_epi16(4096);
      int y = 0;
      if constexpr (Bytes == 4)
        for (; y + 2 <= height; y += 2) {
          const Vec left = twoRows(load<4>(row(y)), load<4>(row(y + 1)));
          const Vec right = twoRows(load<4>(row(y) + Pitch), load<4>(row(y + 1) + Pitch));
          putTwo(y, finishTwo(_mm_maddubs_epi16(_mm_unpacklo_epi8(left, right), weights), scale));
        }
#pragma GCC unroll 2
      for (; y < height; ++y) put(y, finish(weigh(horizontal(y), weights), scale));
    } else if constexpr (Class == 2) {
      const Vec weights = pairWeights(8 - dy, dy), scale = _mm_set1_epi16(4096);
      Vec above = load<Bytes>(row(0));
      int y = 0;
      if constexpr (Bytes == 4)
        for (; y + 2 <= height; y += 2) {
          const Vec middle = load<4>(row(y + 1)), below = load<4>(row(y + 2));
          const Vec pairs2 = _mm_unpacklo_epi8(twoRows(above, middle), twoRows(middle, below));
          putTwo(y, finishTwo(_mm_maddubs_epi16(pairs2, weights), scale));
          above = below;
        }
#pragma GCC unroll 2
      for (; y < height; ++y) {
        const Vec below = load<Bytes>(row(y + 1));
        put(y, finish(weigh(pairs(above, below), weights), scale));
        above = below;
      }
    } else {
      const Vec upper = pairWeights((8 - dx) * (8 - dy), dx * (8 - dy));
      const Vec lower = pairWeights((8 - dx) * dy, dx * dy), scale = _mm_set1_epi16(512);
      Pairs above = horizontal(0);
      int y = 0;
      if constexpr (Bytes == 4)
        for (; y + 2 <= height; y += 2) {
          const Pairs middle = horizontal(y + 1), below = horizontal(y + 2);
          const Vec sum = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi64(above.low, middle.low), upper),
                                        _mm_maddubs_epi16(_mm_unpacklo_epi64(middle.low, below.low), lower));
          putTwo(y, finishTwo(sum, scale));
          above = below;
        }
#pragma GCC unroll 2
      for (; y < height; ++y) {
        const Pairs below = horizontal(y + 1);
        const Pairs a = weigh(above, upper), b = weigh(below, lower);
        put(y, finish(Pairs{_mm_add_epi16(a.low, b.low), _mm_add_epi16(a.high, b.high)}, scale));
        above = below;
      }
    }
  }
}

template <int Bytes, int Pitch, int Class, bool Split>
void ownInterpChroma_8u(const InterpKernelArgs* args) {
  chromaRows8u<Bytes, Pitch, Class, Split>(static_cast<const u8*>(args->pSrc), args->srcStep,
                                           static_cast<u8*>(args->pDst), static_cast<u8*>(args->pDst2), args->dstStep,
                                           args->height, args->dx, args->dy);
}

// Slot (width & 12) | class; slots 12-15 repeat 8-15 and are reached by no entry. The whole-block forms
// call the kernels with their arguments as they are, the others with the record.
constexpr int chromaBytes(int pitch, int slot) { return pitch * (slot < 4 ? 2 : slot < 8 ? 4 : 8); }
template <int Pitch, bool Split, int... Slot>
constexpr auto chromaTable8u(std::integer_sequence<int, Slot...>) {
  return std::array<InterpKernel*, 16>{ownInterpChroma_8u<chromaBytes(Pitch, Slot), Pitch, Slot & 3, Split>...};
}
using ChromaRows = void(const u8*, i64, u8*, u8*, i64, int, i32, i32);
template <int Pitch, bool Split, int... Slot>
constexpr auto chromaRowsTable(std::integer_sequence<int, Slot...>) {
  return std::array<ChromaRows*, 16>{chromaRows8u<chromaBytes(Pitch, Slot), Pitch, Slot & 3, Split>...};
}
constexpr auto kChromaRows8u = chromaRowsTable<1, false>(std::make_integer_sequence<int, 16>());
constexpr auto kChromaRowsC2P2 = chromaRowsTable<2, true>(std::make_integer_sequence<int, 16>());
constexpr auto ChromaInterpTable8u = chromaTable8u<1, false>(std::make_integer_sequence<int, 16>());
constexpr auto ChromaInterpTableC2C2 = chromaTable8u<2, false>(std::make_integer_sequence<int, 16>());
constexpr auto ChromaInterpTableC2P2 = chromaTable8u<2, true>(std::make_integer_sequence<int, 16>());

// 16-bit kernels of any width, in chunks of 8, 4, 2 and 1 samples. pmaddwd multiplies signed words, so
// the samples are biased by -32768; the weights sum to 8 or 64 and the bias cancels against the one
// the saturating pack to signed words needs. Exact for every 16-bit sample; nothing is clipped.
template <int N, int Class>
inline void chroma16Chunk(const u16* src, i64 srcStep, u16* dst, i64 dstStep, int height, i32 dx, i32 dy) {
  constexpr int kBytes = 2 * N;
  const Vec bias = _mm_set1_epi16(i16(-32768));
  const auto row = [&](int y) { return src + y * srcStep; };
  const auto biased = [&](const u16* at) { return _mm_xor_si128(load<kBytes>(at), bias); };
  const auto put = [&](int y, Vec samples) { store<kBytes>(dst + y * dstStep, samples); };
  if constexpr (Class == 0) {
    for (int y = 0; y < height; ++y) put(y, load<kBytes>(row(y)));
  } else {
    struct Pairs {
      Vec low, high;
    };
    const auto pairs = [](Vec a, Vec b) { return Pairs{_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)}; };
    const auto weigh = [](Pairs p, Vec weights) {
      return Pairs{_mm_madd_epi16(p.low, weights), N == 8 ? _mm_madd_epi16(p.high, weights) : Vec{}};
    };
    const auto finish = [&](Pairs sum, int shift) {
      const Vec rounding = _mm_set1_epi32(1 << (shift - 1));
      const Vec low = _mm_srai_epi32(_mm_add_epi32(sum.low, rounding), shift);
      const Vec high = N == 8 ? _mm_srai_epi32(_mm_add_epi32(sum.high, rounding), shift) : low;
      return _mm_xor_si128(_mm_packs_epi32(low, high), bias);
    };
    const auto weights = [](int first, int second) { return _mm_set1_epi32(second << 16 | first); };
    const auto horizontal = [&](int y) { return pairs(biased(row(y)), biased(row(y) + 1)); };
    if constexpr (Class == 1) {
      const Vec w = weights(8 - dx, dx);
      for (int y = 0; y < height; ++y) put(y, finish(weigh(horizontal(y), w), 3));
    } else if constexpr (Class == 2) {
      const Vec w = weights(8 - dy, dy);
      Vec above = biased(row(0));
      for (int y = 0; y < height; ++y) {
        const Vec below = biased(row(y + 1));
        put(y, finish(weigh(pairs(above, below), w), 3));
        above = below;
      }
    } else {
      const Vec upper = weights((8 - dx) * (8 - dy), dx * (8 - dy)), lower = weights((8 - dx) * dy, dx * dy);
      Pairs above = horizontal(0);
      for (int y = 0; y < height; ++y) {
        const Pairs below = horizontal(y + 1);
        const Pairs a = weigh(above, upper), b = weigh(below, lower);
        put(y, finish(Pairs{_mm_add_epi32(a.low, b.low), _mm_add_epi32(a.high, b.high)}, 6));
        above = below;
      }
    }
  }
}

// Samples of at most 10 bits (the block form knows the depth): every weighted sum stays below 65536 (64 x
// 1023 + 32), so unsigned 16-bit lanes hold it exactly.
template <int N, int Class>
inline void narrowChroma16Chunk(const u16* src, i64 srcStep, u16* dst, i64 dstStep, int height, i32 dx, i32 dy) {
  constexpr int kBytes = 2 * N;
  const auto row = [&](int y) { return src + y * srcStep; };
  const auto put = [&](int y, Vec samples) { store<kBytes>(dst + y * dstStep, samples); };
  const auto times = [](Vec v, int weight) { return _mm_mullo_epi16(v, _mm_set1_epi16(i16(weight))); };
  if constexpr (Class == 1) {
    const Vec four = _mm_set1_epi16(4);
    for (int y = 0; y < height; ++y) {
      const Vec sum = _mm_add_epi16(times(load<kBytes>(row(y)), 8 - dx), times(load<kBytes>(row(y) + 1), dx));
      put(y, _mm_srli_epi16(_mm_add_epi16(sum, four), 3));
    }
  } else if constexpr (Class == 2) {
    const Vec four = _mm_set1_epi16(4);
    Vec above = load<kBytes>(row(0));
    for (int y = 0; y < height; ++y) {
      const Vec below = load<kBytes>(row(y + 1));
      put(y, _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(times(above, 8 - dy), times(below, dy)), four), 3));
      above = below;
    }
  } else {
    const Vec rounding = _mm_set1_epi16(32);
    Vec a = load<kBytes>(row(0)), b = load<kBytes>(row(0) + 1);
    for (int y = 0; y < height; ++y) {
      const Vec c = load<kBytes>(row(y + 1)), d = load<kBytes>(row(y + 1) + 1);
      const Vec upper = _mm_add_epi16(times(a, (8 - dx) * (8 - dy)), times(b, dx * (8 - dy)));
      const Vec lower = _mm_add_epi16(times(c, (8 - dx) * dy), times(d, dx * dy));
      put(y, _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(upper, lower), rounding), 6));
      a = c, b = d;
    }
  }
}

template <int Class>
void ownInterpChroma_16u(const InterpKernelArgs* args) {
  const u16* src = static_cast<const u16*>(args->pSrc);
  u16* dst = static_cast<u16*>(args->pDst);
  const i64 srcStep = args->srcStep, dstStep = args->dstStep;
  const int width = args->width, height = args->height;
  const auto run = [&]<bool Narrow>() {
    const auto chunk = [&]<int N>(int x) {
      if constexpr (Narrow && Class != 0)
        narrowChroma16Chunk<N, Class>(src + x, srcStep, dst + x, dstStep, height, args->dx, args->dy);
      else chroma16Chunk<N, Class>(src + x, srcStep, dst + x, dstStep, height, args->dx, args->dy);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8) chunk.template operator()<8>(x);
    if (width & 4) chunk.template operator()<4>(x), x += 4;
    if (width & 2) chunk.template operator()<2>(x), x += 2;
    if (width & 1) chunk.template operator()<1>(x);
  };
  if (topSample(args->bitDepth) <= 1023) run.template operator()<true>();
  else run.template operator()<false>();
}
constexpr InterpKernel* ChromaInterpTable16u[4] = {ownInterpChroma_16u<0>, ownInterpChroma_16u<1>,
                                                   ownInterpChroma_16u<2>, ownInterpChroma_16u<3>};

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

InterpKernelArgs chromaArgs(const void* src, i64 srcStep, void* dst, i64 dstStep, i32 dx, i32 dy, AreaSize size) {
  InterpKernelArgs args;
  args.pSrc = src, args.srcStep = srcStep, args.pDst = dst, args.dstStep = dstStep;
  args.dx = dx, args.dy = dy, args.width = size.width, args.height = size.height;
  args.bitDepth = 16;  // the depth is known to the 16-bit block form alone
  return args;
}

PrimStatus chroma8u(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 dx, i32 dy, AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (u32(dx | dy) > 7) return StatusArgNotAllowed;
  if (!planarServed(roi.width, roi.height)) return StatusSizeNotAllowed;
  kChromaRows8u[(roi.width & 12) | chromaClass(dx, dy)](pSrc, srcStep, pDst, nullptr, dstStep, roi.height, dx, dy);
  return StatusOk;
}

PrimStatus chroma8uC2P2(const u8* pSrc, i32 srcStep, u8* pDstCb, u8* pDstCr, i32 dstStep, i32 dx, i32 dy,
                        AreaSize roi) {
  if (anyNull(pSrc, pDstCb, pDstCr)) return StatusNullPointer;
  if (u32(dx | dy) > 7) return StatusArgNotAllowed;
  if (!planarServed(roi.width, roi.height) || roi.height > 16) return StatusSizeNotAllowed;
  kChromaRowsC2P2[(roi.width & 12) | chromaClass(dx, dy)](pSrc, srcStep, pDstCb, pDstCr, dstStep, roi.height, dx, dy);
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
                         roi.height, [](const u8* from, u8* to, int bytes) { ownCopyStream_8u(from, to, bytes); });
  const InterpKernelArgs args = chromaArgs(buffer, 16, pDst, dstStep, dx, dy, roi);
  ChromaInterpTable8u[(roi.width & 12) | chromaClass(dx, dy)](&args);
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

PrimStatus chroma16u(const InterpChromaParams_16u* p) {
  if (const PrimStatus status = checkChroma16u(p); status != StatusOk) return status;
  const InterpKernelArgs args = chromaArgs(p->pSrc, p->srcStep, p->pDst, p->dstStep, p->dx, p->dy, p->roi);
  ChromaInterpTable16u[chromaClass(p->dx, p->dy)](&args);
  return StatusOk;
}

template <bool Top>
PrimStatus chromaEdge16u(const InterpChromaParams_16u* p, i32 outPixels) {
  if (const PrimStatus status = checkChroma16u(p); status != StatusOk) return status;
  alignas(64) u16 buffer[21 * 32];
  rebuildChromaRows<Top>(p->pSrc, p->srcStep, buffer, 32, p->roi.height + (p->dy != 0), p->roi.width + (p->dx != 0),
                         outPixels, p->roi.height, [](const u16* from, u16* to, int samples) {
                           ownCopy_16s(reinterpret_cast<const i16*>(from), reinterpret_cast<i16*>(to), samples);
                         });
  const InterpKernelArgs args = chromaArgs(buffer, 32, p->pDst, p->dstStep, p->dx, p->dy, p->roi);
  ChromaInterpTable16u[chromaClass(p->dx, p->dy)](&args);
  return StatusOk;
}

// The block forms. Layout names how a form reads and writes: Sample, the bytes of a horizontal
// position (1, 2 for a Cb Cr pair, 2 for a 16-bit sample), whether Cb and Cr come from two planes, the
// kernel of a slot and the border fill. Steps count samples for 16-bit samples, bytes otherwise.
template <class SampleType>
struct Planar {
  using Sample = SampleType;
  static constexpr bool kWide = sizeof(Sample) == 2;
  using Params = std::conditional_t<kWide, InterpBlockParams_16u, InterpBlockParams_8u>;
  static constexpr int kPosition = 1, kPitch = 16, kRows = kWide ? 17 : 18;
  static constexpr bool kTwoPlanes = true;
  static InterpKernel* kernel(int slot) { return kWide ? ChromaInterpTable16u[slot & 3] : ChromaInterpTable8u[slot]; }
  static int slot(i32 width, int cls) { return kWide ? cls : (width & 12) | cls; }
  static void fill(i32, InterpKernelArgs* args, const void* plane2, void* buffer2) {
    fillBorder<Sample, int(sizeof(Sample))>(args, plane2, buffer2);
  }
};
template <bool Split>
struct Interleaved8u {
  using Sample = u8;
  using Params = InterpBlockParams_8u;
  static constexpr int kPosition = 2, kPitch = 32, kRows = 17;
  static constexpr bool kTwoPlanes = false;
  static InterpKernel* kernel(int slot) { return Split ? ChromaInterpTableC2P2[slot] : ChromaInterpTableC2C2[slot]; }
  static int slot(i32 width, int cls) { return (width & 12) | cls; }
  static void fill(i32, InterpKernelArgs* args, const void*, void*) { fillBorder<u16, 1>(args); }
};

template <class Layout>
void runChroma(InterpKernelArgs& args, int slot, const void* src2, i64 srcStep2) {
  InterpKernel* const kernel = Layout::kernel(slot);
  kernel(&args);
  if constexpr (Layout::kTwoPlanes) {
    args.pSrc = src2, args.srcStep = srcStep2, args.pDst = args.pDst2;
    kernel(&args);
  }
}

// The out-of-frame driver: each plane's area goes to a buffer with its edges replicated (both planes in
// one pass), and the kernel runs there.
template <class Layout>
void chromaOutOfFrame(i32 flags, InterpKernelArgs* args) {
  using Sample = typename Layout::Sample;
  constexpr int kPlanes = Layout::kTwoPlanes ? 2 : 1, kBuffer = Layout::kRows * Layout::kPitch;
  alignas(64) Sample buffer[kPlanes * kBuffer];
  void* const destinations[2] = {args->pDst, args->pDst2};
  const i64 dstStep = args->dstStep;
  args->pDst = buffer, args->dstStep = Layout::kPitch;
  Layout::fill(flags, args, Layout::kTwoPlanes ? args->pSrc2 : nullptr, buffer + (kPlanes - 1) * kBuffer);
  args->srcStep = Layout::kPitch, args->dstStep = dstStep, args->pDst2 = destinations[1];
  for (int plane = 0; plane < kPlanes; ++plane) {
    args->pSrc = buffer + plane * kBuffer, args->pDst = destinations[plane];
    Layout::kernel(args->kernelIndex)(args);
  }
}

template <class Layout>
PrimStatus chromaBlock(const typename Layout::Params* p) {
  using Sample = typename Layout::Sample;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  const Sample* const planes[2] = {p->pSrcPlane[0], p->pSrcPlane[1]};
  InterpKernelArgs args = chromaArgs(nullptr, p->srcStep, p->pDstPlane[0], p->dstStep, 0, 0, p->blockSize);
  args.pDst2 = p->pDstPlane[1];
  if constexpr (std::is_same_v<Sample, u16>) args.bitDepth = p->bitDepth;
  // Byte or 16-bit sample offsets of a position in the plane.
  const auto offset = [&](i64 x, i64 y) { return y * p->srcStep + x * Layout::kPosition; };
  if (p->mv.x == 0 && p->mv.y == 0) {
    const i64 at = offset(p->blockPos.x, p->blockPos.y);
    args.pSrc = planes[0] + at;
    runChroma<Layout>(args, Layout::slot(width, 0), planes[1] + (Layout::kTwoPlanes ? at : 0), p->srcStep);
    return StatusOk;
  }
  if (p->frameSize.width < 1 || p->frameSize.height < 1) return StatusSizeNotAllowed;
  args.dx = p->mv.x & 7, args.dy = p->mv.y & 7;
  const i64 x = i64(p->blockPos.x) + (p->mv.x >> 3), y = i64(p->blockPos.y) + (p->mv.y >> 3);
  const ReferenceArea area{x, y, width + (args.dx != 0), height + (args.dy != 0)};
  args.kernelIndex = Layout::slot(width, chromaClass(args.dx, args.dy));
  if (const i32 flags = area.flags(p->frameSize.width, p->frameSize.height); flags == 0) [[likely]] {
    const i64 at = offset(x, y);
    args.pSrc = planes[0] + at;
    runChroma<Layout>(args, args.kernelIndex, planes[1] + (Layout::kTwoPlanes ? at : 0), p->srcStep);
  } else {
    area.storeIn(args, p->frameSize.width, p->frameSize.height);
    args.pSrc = planes[0], args.pSrc2 = planes[1];
    chromaOutOfFrame<Layout>(flags, &args);
  }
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
