// Weighted sample prediction, H.264 clause 8.4.2.3.2: explicit and implicit bi-prediction, weighting
// of one prediction and the free-shift weighted average, for 8-bit planar and interleaved chroma and
// 16-bit blocks. Every form is one formula, v = ((s1 w1 + s2 w2 + round) >> shift) + offset clipped to
// 0..top. Weighting one block uses it with the block as both sources and its weight split in two, or
// carries the rounding and the offset into the multiply where they fit (weighOne8u, weighOne16u).
#include <array>
#include <cstdlib>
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
inline bool inWord(i32 v) { return u32(v) + 32768 <= 65535; }

// The pmulhrsw multipliers 2^(15 - shift) of shifts 0..15 (shift 0 is not used).
struct alignas(16) ScaleRow {
  i16 lanes[8];
};
constexpr auto kScales = [] {
  std::array<ScaleRow, 16> rows{};
  for (int shift = 0; shift < 16; ++shift)
    for (i16& lane : rows[shift].lanes) lane = i16(1 << (15 - std::max(shift, 1)));
  return rows;
}();

// The terms as registers: byte pairs of weights (Cb, Cr alternating), the pmulhrsw scale, word offsets.
struct ByteTerms {
  Vec weights, scale, offset;
};

template <int Bytes, int Height, bool Shifted, bool Offset = true, bool Single = false>
[[gnu::always_inline]] inline void weighRows8u(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst,
                                               i64 dstStep, int rowBytes, int rows, Vec weights, Vec scale,
                                               Vec offset) {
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
      const Vec s1 = pairOf(src1 + y * step1, step1), s2 = Single ? s1 : pairOf(src2 + y * step2, step2);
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
      const Vec s1 = load<N>(a + x), s2 = Single ? s1 : load<N>(b + x);
      const Vec low = weigh(_mm_unpacklo_epi8(s1, s2));
      store<N>(d + x, _mm_packus_epi16(low, N == 16 ? weigh(_mm_unpackhi_epi8(s1, s2)) : low));
    });
  }
}

// Weighting one prediction in place, two multiplies a lane and no addition: pmaddubsw of the byte pairs
// (s, 2^shift) by (w, offset) is s w + offset 2^shift, and pmulhrsw by 2^(15 - shift) is its
// (x + 2^(shift - 1)) >> shift, ((s w + 2^(shift - 1)) >> shift) + offset. Neither multiply takes a
// shuffle port from the unpacks and the pack, which clips. Exact for shifts 1..7 (logWD of 8-bit streams
// is at most 7), signed byte weights and offsets, and sums within a word: those of the samples 0 and 255.
// Word lanes of the pairs alternate Cb, Cr for interleaved rows.
struct OneTerms {
  bool fits;
  i32 pair;  // the word (w, offset)
};
inline OneTerms oneTerms(u32 shift, i32 weight, i32 offset) {
  const u32 bytes = ((u32(weight) + 128) | (u32(offset) + 128)) >> 8;
  const i32 carried = wrapMul32(offset, i32(1) << (shift & 7));
  const bool sumsFit = inWord(carried) && inWord(wrapAdd32(wrapMul32(255, weight), carried));
  const bool fits = (bytes == 0) & (shift - 1 < 7) & sumsFit;
  return {fits, i32(u8(weight)) | i32(u8(offset)) << 8};
}

template <int Bytes, int Height>
[[gnu::always_inline]] inline void weighOne8u(u8* block, i64 step, int rowBytes, int rows, Vec pairs, Vec carry,
                                              Vec scale) {
  const int height = Height ? Height : rows;
  const auto weigh = [&](Vec samplePairs) { return _mm_mulhrs_epi16(_mm_maddubs_epi16(samplePairs, pairs), scale); };
#pragma GCC unroll 4
  for (int y = 0; y < height; ++y) {
    u8* row = block + y * step;
    forSpans(Bytes ? Bytes : rowBytes, [&]<int N>(int x) {
      const Vec samples = load<N>(row + x);
      const Vec low = weigh(_mm_unpacklo_epi8(samples, carry));
      store<N>(row + x, _mm_packus_epi16(low, N == 16 ? weigh(_mm_unpackhi_epi8(samples, carry)) : low));
    });
  }
}

// weighOne8u on a block of Bytes x Height (any, where 0), entered by a jump from the entries' checks
// with the (w, offset) words of Cb and Cr, or twice the one pair of a planar block.
template <int Bytes, int Height>
[[gnu::noinline]] PrimStatus weighOneBlock(u8* block, i64 step, i32 pairs, u32 shift, int rowBytes, int rows) {
  weighOne8u<Bytes, Height>(block, step, rowBytes, rows, _mm_set1_epi32(pairs), _mm_set1_epi8(i8(1 << (shift & 7))),
                            load<16>(kScales[shift & 15].lanes));
  return StatusOk;
}

// Jumps to the weighOneBlock of a block of rowBytes x rows: the partitions' sizes (and interleaved 8 x 8)
// have their own.
inline PrimStatus weighOne(u8* block, i64 step, int rowBytes, int rows, i32 pairs, u32 shift) {
  if (rowBytes == 16 && rows == 16) [[likely]]
    return weighOneBlock<16, 16>(block, step, pairs, shift, rowBytes, rows);
  if (rowBytes == 8 && rows == 8) return weighOneBlock<8, 8>(block, step, pairs, shift, rowBytes, rows);
  if (rowBytes == 16 && rows == 8) return weighOneBlock<16, 8>(block, step, pairs, shift, rowBytes, rows);
  if (rowBytes == 8 && rows == 16) return weighOneBlock<8, 16>(block, step, pairs, shift, rowBytes, rows);
  return weighOneBlock<0, 0>(block, step, pairs, shift, rowBytes, rows);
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

// The partitions other than 16 x 16, 16 x 8 and 8 x 8 bytes, or an unshifted sum: 8 x 16 inline, the
// rest from the kernel tables. Out of line, so that the entries keep few registers of their own.
template <bool Offsets, bool Single>
[[gnu::noinline]] void runBytesOther(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst, i64 dstStep,
                                     int width, int height, u32 shift, bool anyOffset, Vec weights, Vec scale,
                                     Vec offset) {
  if (shift != 0) {
    const auto inlined = [&]<int Bytes, int Height>() {
      weighRows8u<Bytes, Height, true, Offsets, Single>(src1, step1, src2, step2, dst, dstStep, width, height, weights,
                                                        scale, offset);
    };
    if (width == 8 && height == 16) return inlined.template operator()<8, 16>();
  }
  const auto& kernels = shift ? (Offsets && anyOffset ? kWeigh8u<true> : kWeigh8u<true, false>)
                              : (Offsets && anyOffset ? kWeigh8u<false> : kWeigh8u<false, false>);
  kernels[5 * widthSlot(width) + heightSlot(height)](src1, step1, src2, step2, dst, dstStep, width, height, weights,
                                                     scale, offset);
}

// The vector path of 8-bit terms with rounding 2^(shift - 1), taken without building the terms in
// memory: weights (w1, w2) and an offset for Cb (even bytes) and for Cr (odd bytes), equal for planar
// blocks. The terms must suit the byte kernels (bytesFit). Offsets false says that both offsets are
// zero (implicit weighting); Single that the two sources are one block (weighting one prediction).
template <bool Offsets, bool Single = false>
[[gnu::always_inline]] inline void runBytes(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst, i64 dstStep,
                                            int width, int height, i32 weight1, i32 weight2, u32 shift, i32 offset,
                                            i32 weight1Cr, i32 weight2Cr, i32 offsetCr) {
  const auto pair = [](i32 a, i32 b) { return u32(u8(a)) | u32(u8(b)) << 8; };
  const ByteTerms terms = {_mm_set1_epi32(i32(pair(weight1, weight2) | pair(weight1Cr, weight2Cr) << 16)),
                           load<16>(kScales[shift & 15].lanes),
                           _mm_set1_epi32(i32(u32(u16(offset)) | u32(u16(offsetCr)) << 16))};
  // Rows of 16 x 16, 8 x 8 and 16 x 8 bytes (interleaved 8 x 8) run their fixed-size kernels inline, with the offset's
  // addition when the entry has offsets: a zero offset of explicit weighting adds nothing, cheaper than a test.
  const auto inlined = [&]<int Bytes, int Height>() {
    weighRows8u<Bytes, Height, true, Offsets, Single>(src1, step1, src2, step2, dst, dstStep, width, height,
                                                      terms.weights, terms.scale, terms.offset);
  };
  if (shift != 0 && width == 16 && height == 16) inlined.template operator()<16, 16>();
  else if (shift != 0 && width == 8 && height == 8) inlined.template operator()<8, 8>();
  else if (shift != 0 && width == 16 && height == 8) inlined.template operator()<16, 8>();
  else
    runBytesOther<Offsets, Single>(src1, step1, src2, step2, dst, dstStep, width, height, shift,
                                   (offset | offsetCr) != 0, terms.weights, terms.scale, terms.offset);
}

// Whether the byte kernels take the terms exactly (signed byte weights whose positive and negative
// parts each total at most 128, an offset of a word, a shift of at most 15), as one expression without
// branches: for byte weights the totals' bound is the same as a sum within -128..128, and bounds of the
// form 2^k - 1 test together as an or. The sums wrap, and matter only where the weights are bytes.
inline bool bytesFit(u32 shift, i32 weight1, i32 weight2, i32 offset) {
  const u32 outside = ((u32(weight1) + 128) | (u32(weight2) + 128)) >> 8 | shift >> 4 | (u32(offset) + 32768) >> 16;
  return (outside == 0) & (u32(weight1) + u32(weight2) + 128 <= 256);
}

// The vector path where the terms suit it (true), else nothing (false).
template <bool Offsets = true>
[[gnu::always_inline]] inline bool weighBytes(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst,
                                              i64 dstStep, int width, int height, i32 weight1, i32 weight2, u32 shift,
                                              i32 offset, i32 weight1Cr, i32 weight2Cr, i32 offsetCr) {
  if (!bytesFit(shift, weight1, weight2, offset) || !bytesFit(shift, weight1Cr, weight2Cr, offsetCr)) [[unlikely]]
    return false;
  runBytes<Offsets>(src1, step1, src2, step2, dst, dstStep, width, height, weight1, weight2, shift, offset, weight1Cr,
                    weight2Cr, offsetCr);
  return true;
}
template <bool Offsets = true>
[[gnu::always_inline]] inline bool weighBytes(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst,
                                              i64 dstStep, int width, int height, i32 weight1, i32 weight2, u32 shift,
                                              i32 offset) {
  if (!bytesFit(shift, weight1, weight2, offset)) [[unlikely]]
    return false;
  runBytes<Offsets>(src1, step1, src2, step2, dst, dstStep, width, height, weight1, weight2, shift, offset, weight1,
                    weight2, offset);
  return true;
}

// 16-bit vector path: pmaddwd multiplies signed words; exact for weights that fit a word. Narrow depths
// (top below 32768, so samples are too) take the samples as they are and clip with signed word limits
// after the saturating pack; at 16 bits samples are biased by -32768, 32768 (w1 + w2) is added back
// with the rounding term, and results clip in 32 bits first.
struct WordTerms {
  Vec weights, add, offset, count, top32, top16;
};

// Offset false: the offset is in the addend already, as offset 2^shift (see weigh16u).
template <int Bytes, bool Narrow, bool Offset = true>
void weighRows16u(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst, i64 dstStep, int height,
                  const WordTerms& terms) {
  const Vec bias = _mm_set1_epi16(i16(-32768));
  // Locals: the terms might otherwise be read again after every store, which may alias them.
  const Vec weights = terms.weights, add = terms.add, offset = terms.offset, count = terms.count;
  const Vec top32 = terms.top32, top16 = terms.top16;
  const auto weigh = [&](Vec pairs) {
    Vec v = _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), add), count);
    if constexpr (Offset) v = _mm_add_epi32(v, offset);
    if constexpr (!Narrow) {
      v = select(_mm_cmpgt_epi32(v, top32), top32, v);
      v = _mm_sub_epi32(_mm_andnot_si128(_mm_srai_epi32(v, 31), v), _mm_set1_epi32(32768));
    }
    return v;
  };
  const auto pack = [&](Vec low, Vec high) {
    const Vec words = _mm_packs_epi32(low, high);
    if constexpr (Narrow) return _mm_min_epi16(_mm_max_epi16(words, _mm_setzero_si128()), top16);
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
template <bool Narrow, bool Offset = true>
constexpr WordKernel* kWeigh16u[5] = {weighRows16u<4, Narrow, Offset>, weighRows16u<8, Narrow, Offset>,
                                      weighRows16u<16, Narrow, Offset>, weighRows16u<32, Narrow, Offset>,
                                      weighRows16u<32, Narrow, Offset>};

// Runs the 16-bit weighting of a width (2, 4, 8 or 16) x height block; steps in bytes.
void weigh16u(const u16* src1, i64 step1, const u16* src2, i64 step2, u16* dst, i64 dstStep, int width, int height,
              const Weighting& w) {
  if (!inWord(w.weight1[0]) || !inWord(w.weight2[0])) [[unlikely]] {
    weighScalarCopy(src1, step1, src2, step2, dst, dstStep, width, height, w, false);
    return;
  }
  const bool narrow = w.top <= 32767;
  i32 addend = narrow ? w.round : wrapAdd32(wrapMul32(32768, wrapAdd32(w.weight1[0], w.weight2[0])), w.round);
  // Narrow depths add the offset before the shift, as offset 2^shift, where nothing can pass 32 bits:
  // (x + round + offset 2^shift) >> shift is ((x + round) >> shift) + offset. The sum of two products of
  // words is within 2^15 (|w1| + |w2|) whatever the samples.
  const i64 folded = i64(w.round) + i64(w.offset[0]) * (i64(1) << w.shift);
  const i64 reach =
      32768 * (std::abs(i64(w.weight1[0])) + std::abs(i64(w.weight2[0]))) + std::abs(i64(w.round)) + std::abs(folded);
  const bool fold = narrow && reach <= 0x7FFFFFFF;
  if (fold) addend = i32(folded);
  const WordTerms terms = {_mm_set1_epi32(i32(u32(u16(w.weight1[0])) | u32(u16(w.weight2[0])) << 16)),
                           _mm_set1_epi32(addend),
                           _mm_set1_epi32(w.offset[0]),
                           _mm_cvtsi32_si128(i32(w.shift)),
                           _mm_set1_epi32(w.top),
                           _mm_set1_epi16(i16(w.top))};
  const auto src1Bytes = reinterpret_cast<const u8*>(src1), src2Bytes = reinterpret_cast<const u8*>(src2);
  const auto dstBytes = reinterpret_cast<u8*>(dst);
  // The depths of streams with their usual terms, at the widest blocks, with no indirect call.
  if (fold && width == 16) [[likely]]
    return weighRows16u<32, true, false>(src1Bytes, step1, src2Bytes, step2, dstBytes, dstStep, height, terms);
  if (fold && width == 8)
    return weighRows16u<16, true, false>(src1Bytes, step1, src2Bytes, step2, dstBytes, dstStep, height, terms);
  const int slot = widthSlot(width);
  (fold     ? kWeigh16u<true, false>
   : narrow ? kWeigh16u<true>
            : kWeigh16u<false>)[slot](src1Bytes, step1, src2Bytes, step2, dstBytes, dstStep, height, terms);
}

// One 16-bit prediction weighed in place at depths below 16 bits: pmaddwd of the word pairs (s, 1) by
// (w, c), c = round + offset 2^shift, is the sum before the shift with the offset in it, exact in 32
// bits for words w and c; packssdw and the clip to 0..top follow.
template <int Bytes>
void weighOne16u(u8* block, i64 step, int height, Vec pairs, Vec count, Vec top) {
  const Vec ones = _mm_set1_epi16(1);
  const auto weigh = [&](Vec samplePairs) { return _mm_sra_epi32(_mm_madd_epi16(samplePairs, pairs), count); };
  for (int y = 0; y < height; ++y) {
    u8* row = block + y * step;
    forSpans(Bytes, [&]<int N>(int x) {
      if constexpr (N >= 2) {
        const Vec samples = load<N>(row + x);
        const Vec low = weigh(_mm_unpacklo_epi16(samples, ones));
        const Vec words = _mm_packs_epi32(low, N == 16 ? weigh(_mm_unpackhi_epi16(samples, ones)) : low);
        store<N>(row + x, _mm_min_epi16(_mm_max_epi16(words, _mm_setzero_si128()), top));
      }
    });
  }
}
using OneWordKernel = void(u8*, i64, int, Vec, Vec, Vec);
constexpr OneWordKernel* kWeighOne16u[4] = {weighOne16u<4>, weighOne16u<8>, weighOne16u<16>, weighOne16u<32>};

// Sides of 2, 4, 8 or 16, as one test of a bit mask of the sizes.
constexpr bool weightedSize(i32 width, i32 height) {
  constexpr u32 kSizes = 1 << 2 | 1 << 4 | 1 << 8 | 1 << 16;
  return u32(width | height) < 32 && (kSizes >> (width & 31) & kSizes >> (height & 31) & 1) != 0;
}
// The whole macroblock is tested alone first: the kernels' dispatch repeats that test, which the
// compiler then shares.
constexpr bool weightedSize(AreaSize size) {
  return (size.width == 16 && size.height == 16) || weightedSize(size.width, size.height);
}

// Implicit weights: logWD 5 and no offsets.
constexpr Weighting implicitTerms(i32 weight1, i32 weight2, i32 top) {
  return {{weight1, weight1}, {weight2, weight2}, {0, 0}, 32, 6, top};
}

// 8-bit planar entries. Their cold paths build the scalar terms out of line, so that the entries keep
// no record of them on the stack.
[[gnu::noinline, gnu::cold]] void explicitScalar(const u8* pSrc1, u32 src1Step, const u8* pSrc2, u32 src2Step, u8* pDst,
                                                 u32 dstStep, u32 logWD, i32 weight1, i32 offset1, i32 weight2,
                                                 i32 offset2, AreaSize roi) {
  weighScalar(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height,
              explicitTerms(logWD, weight1, offset1, weight2, offset2, 255), false);
}
[[gnu::noinline, gnu::cold]] void implicitScalar(const u8* pSrc1, u32 src1Step, const u8* pSrc2, u32 src2Step, u8* pDst,
                                                 u32 dstStep, i32 weight1, i32 weight2, AreaSize roi) {
  weighScalar(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height,
              implicitTerms(weight1, weight2, 255), false);
}
[[gnu::noinline, gnu::cold]] void uniScalar(u8* pSrcDst, u32 srcDstStep, u32 logWD, i32 weight, i32 offset,
                                            AreaSize roi) {
  weighScalar<u8>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi.width, roi.height,
                  uniTerms(logWD, {weight, weight}, {offset, offset}, 255), false);
}

// Explicit terms: shift logWD + 1 and round 2^logWD, the vector path's rounding while logWD <= 14.
[[gnu::always_inline]] inline PrimStatus explicit8u(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step,
                                                    u32 src2Step, u32 dstStep, u32 logWD, i32 weight1, i32 offset1,
                                                    i32 weight2, i32 offset2, AreaSize roi) {
  const i32 offset = i32((i64(offset1) + offset2 + 1) >> 1);
  if (logWD > 14 || !weighBytes(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height, weight1,
                                weight2, logWD + 1, offset))
    explicitScalar(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, logWD, weight1, offset1, weight2, offset2, roi);
  return StatusOk;
}

[[gnu::always_inline]] inline PrimStatus implicit8u(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step,
                                                    u32 src2Step, u32 dstStep, i32 weight1, i32 weight2, AreaSize roi) {
  if (!weighBytes<false>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roi.width, roi.height, weight1, weight2, 6,
                         0))
    implicitScalar(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, weight1, weight2, roi);
  return StatusOk;
}

// Calls run(size) with the size a constant for the usual partitions, so that each has its checks folded
// and its kernel inline on a path of its own, with no test of the size in between.
template <class Run>
[[gnu::always_inline]] inline PrimStatus withUsualSize(AreaSize roi, Run&& run) {
  if (roi.width == 16 && roi.height == 16) return run(AreaSize{16, 16});
  if (roi.width == 8 && roi.height == 8) return run(AreaSize{8, 8});
  return run(roi);
}

PrimStatus biDirWeight2(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 srcStep, u32 dstStep, u32 logWD, i32 weight1,
                        i32 offset1, i32 weight2, i32 offset2, AreaSize roi) {
  return withUsualSize(
      roi, [&](AreaSize size) __attribute__((always_inline))->PrimStatus {
        if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
        if (srcStep < u32(size.width) || dstStep < u32(size.width)) return StatusStepTooSmall;
        if (!weightedSize(size)) return StatusSizeNotAllowed;
        return explicit8u(pSrc1, pSrc2, pDst, srcStep, srcStep, dstStep, logWD, weight1, offset1, weight2, offset2,
                          size);
      });
}

PrimStatus biDirWeight3(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step, u32 src2Step, u32 dstStep, u32 logWD,
                        i32 weight1, i32 offset1, i32 weight2, i32 offset2, AreaSize roi) {
  return withUsualSize(
      roi, [&](AreaSize size) __attribute__((always_inline))->PrimStatus {
        if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
        if (src1Step < u32(size.width) || src2Step < u32(size.width) || dstStep < u32(size.width))
          return StatusStepTooSmall;
        if (!weightedSize(size)) return StatusSizeNotAllowed;
        return explicit8u(pSrc1, pSrc2, pDst, src1Step, src2Step, dstStep, logWD, weight1, offset1, weight2, offset2,
                          size);
      });
}

PrimStatus implicit2(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 srcStep, u32 dstStep, i32 weight1, i32 weight2,
                     AreaSize roi) {
  return withUsualSize(
      roi, [&](AreaSize size) __attribute__((always_inline))->PrimStatus {
        if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
        if (srcStep < u32(size.width) || dstStep < u32(size.width)) return StatusStepTooSmall;
        if (!weightedSize(size)) return StatusSizeNotAllowed;
        return implicit8u(pSrc1, pSrc2, pDst, srcStep, srcStep, dstStep, weight1, weight2, size);
      });
}

// Any size, no step test.
PrimStatus implicit3(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 src1Step, u32 src2Step, u32 dstStep, i32 weight1,
                     i32 weight2, AreaSize roi) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 1) return StatusOk;
  return implicit8u(pSrc1, pSrc2, pDst, src1Step, src2Step, dstStep, weight1, weight2, roi);
}

// The terms that weighOne does not take (shift 0 among them), out of line so that the entry keeps few
// registers.
[[gnu::noinline]] PrimStatus uniDirWeightOther(u8* pSrcDst, u32 srcDstStep, u32 logWD, i32 weight, i32 offset,
                                               AreaSize roi) {
  const u32 shift = logWD & 31;
  if (shift <= 15 && u32(weight) + 128 <= 256 && inWord(offset)) {
    // A weight of a byte, or 128, splits into halves that suit the pair kernels.
    runBytes<true, true>(pSrcDst, srcDstStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roi.width, roi.height,
                         weight - weight / 2, weight / 2, shift, offset, weight - weight / 2, weight / 2, offset);
  } else {
    uniScalar(pSrcDst, srcDstStep, logWD, weight, offset, roi);
  }
  return StatusOk;
}

PrimStatus uniDirWeight(u8* pSrcDst, u32 srcDstStep, u32 logWD, i32 weight, i32 offset, AreaSize roi) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (srcDstStep < u32(roi.width)) return StatusStepTooSmall;
  if (!weightedSize(roi)) return StatusSizeNotAllowed;
  const OneTerms one = oneTerms(logWD, weight, offset);
  if (!one.fits) [[unlikely]]
    return uniDirWeightOther(pSrcDst, srcDstStep, logWD, weight, offset, roi);
  return weighOne(pSrcDst, srcDstStep, roi.width, roi.height, pairOf16(one.pair, one.pair), logWD);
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
  if (!weightedSize(p->width, p->height)) return StatusSizeNotAllowed;
  // 8-bit weights split into two halves, 8-bit offsets and a shift below 16 always suit the byte kernels.
  const i32 cb = weight->weight[0], cr = weight->weight[1];
  const u32 shift = weight->logWD & 15;
  const OneTerms oneCb = oneTerms(shift, cb, weight->offset[0]), oneCr = oneTerms(shift, cr, weight->offset[1]);
  if (oneCb.fits & oneCr.fits) [[likely]]
    return weighOne(p->pDst, p->dstStep, 2 * p->width, p->height, pairOf16(oneCb.pair, oneCr.pair), shift);
  runBytes<true, true>(p->pDst, p->dstStep, p->pDst, p->dstStep, p->pDst, p->dstStep, 2 * p->width, p->height,
                       cb - cb / 2, cb / 2, shift, weight->offset[0], cr - cr / 2, cr / 2, weight->offset[1]);
  return StatusOk;
}

PrimStatus biDirWeightC2(const BidirParams_8u* p, const WeightParams_C2* weight1, const WeightParams_C2* weight2) {
  if (anyNull(p, weight1, weight2) || anyNull(p->pSrc1, p->pSrc2, p->pDst)) return StatusNullPointer;
  const i64 rowBytes = 2 * i64(p->width);
  if (p->src1Step < rowBytes || p->src2Step < rowBytes || p->dstStep < rowBytes) return StatusStepTooSmall;
  if (!weightedSize(p->width, p->height)) return StatusSizeNotAllowed;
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
  if (!weightedSize(p->width, p->height)) return StatusSizeNotAllowed;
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
  const u16 top = topSample(i32(bitDepth));
  const u32 shift = logWD & 31;
  const i64 carry = roundFor(shift) + i64(offset) * (i64(1) << shift);
  if (top <= 32767 && inWord(weight) && carry >= -32768 && carry <= 32767) [[likely]] {
    kWeighOne16u[widthSlot(roi.width)](reinterpret_cast<u8*>(pSrcDst), step, roi.height,
                                       _mm_set1_epi32(pairOf16(weight, i32(carry))), _mm_cvtsi32_si128(i32(shift)),
                                       _mm_set1_epi16(i16(top)));
  } else {
    weigh16u(pSrcDst, step, pSrcDst, step, pSrcDst, step, roi.width, roi.height,
             uniTerms(logWD, {weight, weight}, {offset, offset}, top));
  }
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
