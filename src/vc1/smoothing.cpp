// Overlap smoothing across the edge between two intra blocks (SMPTE 421M 8.5): the two 16-bit samples
// on each side of the edge, eight lines at a time in words, written to the picture clamped to bytes.
// The vertical-edge forms also write their 16-bit results back into the source blocks.
#include <utility>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// The four samples of eight lines: x0, x1 before the edge (x1 next to it), x2, x3 after it.
struct Lines {
  Vec x[4];
};

// The order of saturating operations of each form, as the standard's reference arranges them; they
// differ only beyond -2048..2047, where no 12-bit reconstruction reaches.
enum class Order { PlaneHorizontal, PlaneVertical, Interleaved, InterleavedVertical };

template <Order O>
inline Lines smooth(const Lines& in, Vec r0, Vec r1) {
  const Vec x0 = in.x[0], x1 = in.x[1], x2 = in.x[2], x3 = in.x[3];
  const auto add = [](Vec a, Vec b) { return _mm_adds_epi16(a, b); };
  const auto sub = [](Vec a, Vec b) { return _mm_subs_epi16(a, b); };
  const auto eighth = [](Vec v) { return _mm_srai_epi16(v, 3); };
  if constexpr (O == Order::PlaneHorizontal || O == Order::PlaneVertical) {
    // The products 7x wrap to 16 bits.
    const Vec seven = _mm_set1_epi16(7);
    const auto times7 = [&](Vec v) { return _mm_mullo_epi16(v, seven); };
    Lines out;
    out.x[0] = eighth(add(add(times7(x0), x3), r0));
    out.x[1] = O == Order::PlaneHorizontal ? eighth(add(add(sub(add(times7(x1), x3), x0), x2), r1))
                                           : eighth(add(add(add(sub(times7(x1), x0), r1), x3), x2));
    out.x[2] = eighth(add(sub(add(add(times7(x2), x1), x0), x3), r0));
    out.x[3] = eighth(add(add(times7(x3), x0), r1));
    return out;
  } else {
    const Vec e = sub(x3, x0);
    const Vec s = O == Order::Interleaved ? sub(add(x2, e), x1) : add(sub(x2, x1), e);
    return Lines{{add(x0, eighth(add(e, r0))), add(x1, eighth(add(s, r1))), add(x2, eighth(sub(r0, s))),
                  add(x3, eighth(sub(r1, e)))}};
  }
}

// Rounding of lines that alternate from an even one (r0 4, r1 3) and of lines that all share one.
inline void alternating(Vec& r0, Vec& r1) {
  r0 = _mm_setr_epi16(4, 3, 4, 3, 4, 3, 4, 3), r1 = _mm_setr_epi16(3, 4, 3, 4, 3, 4, 3, 4);
}
inline void uniform(int parity, Vec& r0, Vec& r1) {
  r0 = _mm_set1_epi16(i16(parity ? 3 : 4)), r1 = _mm_set1_epi16(i16(parity ? 4 : 3));
}

// A horizontal edge: lines are eight columns; x0, x1 are two rows from `upper`, x2, x3 two from `lower`.
inline Lines horizontalLines(const i16* upper, i32 upperStep, const i16* lower, i32 lowerStep) {
  const Rows<const i16> above{upper, upperStep}, below{lower, lowerStep};
  return Lines{{load<16>(above[0]), load<16>(above[1]), load<16>(below[0]), load<16>(below[1])}};
}

// Destination rows -2..1 (or, for pairs, bytes 0..15 of them) from the results of each plane.
inline void storeRows(const Lines& plane, u8* destination, i32 step) {
  const Rows<u8> to{destination, step};
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) store<8>(to[k - 2], _mm_packus_epi16(plane.x[k], plane.x[k]));
}
inline void storePairRows(const Lines& u, const Lines& v, u8* destination, i32 step) {
  const Rows<u8> to{destination, step};
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
    store<16>(to[k - 2], _mm_unpacklo_epi8(_mm_packus_epi16(u.x[k], u.x[k]), _mm_packus_epi16(v.x[k], v.x[k])));
}

// A vertical edge: lines are eight rows; x0, x1 are the two samples at `left`, x2, x3 those at `right`.
// Two samples of eight rows become two vectors of lines by interleaving words, doublewords and halves.
inline void sampleColumns(Rows<const i16> rows, Vec& first, Vec& second) {
  Vec pairs[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) pairs[k] = _mm_unpacklo_epi16(load<4>(rows[2 * k]), load<4>(rows[2 * k + 1]));
  const Vec low = _mm_unpacklo_epi32(pairs[0], pairs[1]), high = _mm_unpacklo_epi32(pairs[2], pairs[3]);
  first = _mm_unpacklo_epi64(low, high), second = _mm_unpackhi_epi64(low, high);
}
inline Lines verticalLines(const i16* left, i32 leftStep, const i16* right, i32 rightStep) {
  Lines lines;
  sampleColumns(Rows<const i16>{left, leftStep}, lines.x[0], lines.x[1]);
  sampleColumns(Rows<const i16>{right, rightStep}, lines.x[2], lines.x[3]);
  return lines;
}

// Stores doubleword r of `first` (rows 0-3) or `second` (rows 4-7) at byte `offset` of row r.
template <class Sample>
inline void storeRowWords(Rows<Sample> rows, std::ptrdiff_t offset, Vec first, Vec second) {
  [&]<int... R>(std::integer_sequence<int, R...>) {
    (store<4>(reinterpret_cast<u8*>(rows[R]) + offset, _mm_shuffle_epi32(R < 4 ? first : second, R & 3)), ...);
  }
  (std::make_integer_sequence<int, 8>{});
}

// The destination bytes x0'..x3' of each row, rows 0-3 and 4-7 as doublewords.
struct RowBytes {
  Vec low, high;
};

// Writes the words x0', x1' back into the left block's two columns and x2', x3' into the right
// block's, and returns the results clamped to bytes.
inline RowBytes writeBack(const Lines& out, i16* left, i32 leftStep, i16* right, i32 rightStep) {
  const Vec leftLow = _mm_unpacklo_epi16(out.x[0], out.x[1]), leftHigh = _mm_unpackhi_epi16(out.x[0], out.x[1]);
  const Vec rightLow = _mm_unpacklo_epi16(out.x[2], out.x[3]), rightHigh = _mm_unpackhi_epi16(out.x[2], out.x[3]);
  storeRowWords(Rows<i16>{left, leftStep}, 0, leftLow, leftHigh);
  storeRowWords(Rows<i16>{right, rightStep}, 0, rightLow, rightHigh);
  const Vec before = _mm_packus_epi16(leftLow, leftHigh), after = _mm_packus_epi16(rightLow, rightHigh);
  return {_mm_unpacklo_epi16(before, after), _mm_unpackhi_epi16(before, after)};
}

// Eight rows of one plane across a vertical edge: destination columns -2..1.
template <Order O>
void smoothVertical(i16* left, i32 leftStep, i16* right, i32 rightStep, u8* destination, i32 step, Vec r0, Vec r1) {
  const RowBytes bytes =
      writeBack(smooth<O>(verticalLines(left, leftStep, right, rightStep), r0, r1), left, leftStep, right, rightStep);
  storeRowWords(Rows<u8>{destination, step}, -2, bytes.low, bytes.high);
}

PrimStatus smoothChromaHorizontal(const i16* upper, i32 upperStep, const i16* lower, i32 lowerStep, u8* destination,
                                  i32 step) {
  if (anyNull(upper, lower, destination)) return StatusNullPointer;
  Vec r0, r1;
  alternating(r0, r1);
  storeRows(smooth<Order::PlaneHorizontal>(horizontalLines(upper, upperStep, lower, lowerStep), r0, r1), destination,
            step);
  return StatusOk;
}

// Columns 0-7 where edgeEnable & 3, columns 8-15 where edgeEnable & 12.
PrimStatus smoothLumaHorizontal(const i16* upper, i32 upperStep, const i16* lower, i32 lowerStep, u8* destination,
                                i32 step, i32 edgeEnable) {
  if (anyNull(upper, lower, destination)) return StatusNullPointer;
  Vec r0, r1;
  alternating(r0, r1);
  for (int half = 0; half < 2; ++half) {
    if ((edgeEnable & (3 << 2 * half)) == 0) continue;
    storeRows(smooth<Order::PlaneHorizontal>(horizontalLines(upper + 8 * half, upperStep, lower + 8 * half, lowerStep),
                                             r0, r1),
              destination + 8 * half, step);
  }
  return StatusOk;
}

PrimStatus smoothChromaVertical(i16* left, i32 leftStep, i16* right, i32 rightStep, u8* destination, i32 step) {
  if (anyNull(left, right, destination)) return StatusNullPointer;
  Vec r0, r1;
  alternating(r0, r1);
  smoothVertical<Order::PlaneVertical>(left, leftStep, right, rightStep, destination, step, r0, r1);
  return StatusOk;
}

// Field modes: bit 0 says the right block's rows are in field order, bit 1 the left block's. The first
// pass smooths the even picture rows, the second the odd ones; a block in frame order gives them from
// every other row, one in field order from its rows 0-7 or 8-15.
PrimStatus smoothLumaVertical(i16* left, i32 leftStep, i16* right, i32 rightStep, u8* destination, i32 step,
                              i32 fieldMode, i32 edgeEnable) {
  if (anyNull(left, right, destination)) return StatusNullPointer;
  if (edgeEnable == 0 || u32(fieldMode) > 3) return StatusOk;
  Vec r0, r1;
  if (fieldMode == 0) {
    alternating(r0, r1);
    for (int half = 0; half < 2; ++half) {
      if ((edgeEnable & (3 << 2 * half)) == 0) continue;
      const std::ptrdiff_t rows = 8 * half;
      smoothVertical<Order::PlaneVertical>(Rows<i16>{left, leftStep}[rows], leftStep, Rows<i16>{right, rightStep}[rows],
                                           rightStep, Rows<u8>{destination, step}[rows], step, r0, r1);
    }
    return StatusOk;
  }
  const bool rightFields = fieldMode & 1, leftFields = fieldMode & 2;
  const auto pass = [](i16* block, i32 blockStep, bool fields, int parity, i32& passStep) {
    passStep = fields ? blockStep : 2 * blockStep;
    return Rows<i16>{block, blockStep}[fields ? 8 * parity : parity];
  };
  for (int parity = 0; parity < 2; ++parity) {
    uniform(parity, r0, r1);
    i32 leftPass, rightPass;
    i16* leftRows = pass(left, leftStep, leftFields, parity, leftPass);
    i16* rightRows = pass(right, rightStep, rightFields, parity, rightPass);
    smoothVertical<Order::PlaneVertical>(leftRows, leftPass, rightRows, rightPass, Rows<u8>{destination, step}[parity],
                                         2 * step, r0, r1);
  }
  return StatusOk;
}

PrimStatus smoothPairsHorizontal(const i16* upperU, i32 upperStepU, const i16* lowerU, i32 lowerStepU,
                                 const i16* upperV, i32 upperStepV, const i16* lowerV, i32 lowerStepV, u8* destination,
                                 i32 step) {
  if (anyNull(upperU, lowerU, destination, upperV, lowerV)) return StatusNullPointer;
  Vec r0, r1;
  alternating(r0, r1);
  storePairRows(smooth<Order::Interleaved>(horizontalLines(upperU, upperStepU, lowerU, lowerStepU), r0, r1),
                smooth<Order::Interleaved>(horizontalLines(upperV, upperStepV, lowerV, lowerStepV), r0, r1),
                destination, step);
  return StatusOk;
}

// Destination row r from byte -4: U x0', V x0', U x1', V x1', ... x3'.
PrimStatus smoothPairsVertical(i16* leftU, i32 leftStepU, i16* rightU, i32 rightStepU, i16* leftV, i32 leftStepV,
                               i16* rightV, i32 rightStepV, u8* destination, i32 step) {
  if (anyNull(leftU, rightU, destination, leftV, rightV)) return StatusNullPointer;
  Vec r0, r1;
  alternating(r0, r1);
  const RowBytes u =
      writeBack(smooth<Order::InterleavedVertical>(verticalLines(leftU, leftStepU, rightU, rightStepU), r0, r1), leftU,
                leftStepU, rightU, rightStepU);
  const RowBytes v =
      writeBack(smooth<Order::InterleavedVertical>(verticalLines(leftV, leftStepV, rightV, rightStepV), r0, r1), leftV,
                leftStepV, rightV, rightStepV);
  // Bytes of U and V interleaved: each vector holds two rows of eight.
  const Vec rows[4] = {_mm_unpacklo_epi8(u.low, v.low), _mm_unpackhi_epi8(u.low, v.low),
                       _mm_unpacklo_epi8(u.high, v.high), _mm_unpackhi_epi8(u.high, v.high)};
  const Rows<u8> to{destination, step};
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    store<8>(to[2 * k] - 4, rows[k]);
    store<8>(to[2 * k + 1] - 4, _mm_srli_si128(rows[k], 8));
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSmoothingChroma_HorEdge_VC1_16s8u_C1R, smoothChromaHorizontal)
OXAVC_EXPORT(oxaiSmoothingLuma_HorEdge_VC1_16s8u_C1R, smoothLumaHorizontal)
OXAVC_EXPORT(oxaiSmoothingChroma_VerEdge_VC1_16s8u_C1R, smoothChromaVertical)
OXAVC_EXPORT(oxaiSmoothingLuma_VerEdge_VC1_16s8u_C1R, smoothLumaVertical)
OXAVC_EXPORT(oxaiSmoothingChroma_HorEdge_VC1_16s8u_P2C2R, smoothPairsHorizontal)
OXAVC_EXPORT(oxaiSmoothingChroma_VerEdge_VC1_16s8u_P2C2R, smoothPairsVertical)

}  // namespace oxavc
