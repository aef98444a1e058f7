// Frame and field activity of a 16x16 block: absolute differences of rows one apart (skipping the
// pair of rows 7 and 8) and of rows two apart, 14 pairs each.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Calls pair(frame, a, b) for the row pairs of both measures, each row loaded once by load(y).
template <class Load, class Pair>
inline void forRowPairs(Load&& load, Pair&& pair) {
  auto twoAbove = load(0), above = load(1);
  pair(true, twoAbove, above);
#pragma GCC unroll 14
  for (int y = 2; y < 16; ++y) {
    const auto row = load(y);
    pair(false, twoAbove, row);
    if (y != 8) pair(true, above, row);
    twoAbove = above, above = row;
  }
}

// Bytes: one psadbw a pair; each measure totals at most 224 * 255.
void ownFrameFieldSAD16x16_8u(const u8* src, i32 srcStep, i32* frame, i32* field) {
  const Rows<const u8> rows{src, srcStep};
  Vec sums[2] = {};  // field, frame
  forRowPairs([&](int y) { return load<16>(rows[y]); },
              [&](bool isFrame, Vec a, Vec b) { sums[isFrame] = _mm_add_epi32(sums[isFrame], sadBytes(a, b)); });
  *frame = sumHalves(sums[1]);
  *field = sumHalves(sums[0]);
}

// Signed 16-bit values: each term is the magnitude of the wrapped difference, 0 to 32768, and the
// sums are exact: the terms are biased by -32768 into pmaddwd, which is signed, and the bias added back.
void ownFrameFieldSAD16x16_16s(const i16* src, i32 srcStep, i32* frame, i32* field) {
  const Rows<const i16> rows{src, srcStep};
  const Vec bias = _mm_set1_epi16(i16(-32768)), ones = _mm_set1_epi16(1);
  struct Row {
    Vec left, right;
  };
  Vec sums[2] = {};
  const auto term = [&](Vec a, Vec b) {
    return _mm_madd_epi16(_mm_xor_si128(_mm_abs_epi16(_mm_sub_epi16(a, b)), bias), ones);
  };
  forRowPairs(
      [&](int y) {
        return Row{load<16>(rows[y]), load<16>(rows[y] + 8)};
      },
      [&](bool isFrame, Row a, Row b) {
        sums[isFrame] = _mm_add_epi32(sums[isFrame], _mm_add_epi32(term(a.left, b.left), term(a.right, b.right)));
      });
  // 14 pairs of 16 terms, each biased by -32768.
  *frame = sumI32(sums[1]) + 14 * 16 * 32768;
  *field = sumI32(sums[0]) + 14 * 16 * 32768;
}

template <class Sample, void (*Kernel)(const Sample*, i32, i32*, i32*)>
[[gnu::flatten]] PrimStatus frameField(const Sample* src, i32 srcStep, i32* frame, i32* field) {
  if (anyNull(src, frame, field)) return StatusNullPointer;
  Kernel(src, srcStep, frame, field);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFrameFieldSAD16x16_8u32s_C1R, (frameField<u8, ownFrameFieldSAD16x16_8u>))
OXAVC_EXPORT(oxaiFrameFieldSAD16x16_16s32s_C1R, (frameField<i16, ownFrameFieldSAD16x16_16s>))

}  // namespace oxavc
