// H.263 PB-frame B-block prediction (ITU-T H.263 Annex G.5): the backward prediction from the
// P-picture at a whole- or half-sample position, rounded up at halves, averaged with truncation into
// the forward prediction that the destination holds.
#include "common/halfpel.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Bytes samples of a row at HalfPelAcc Acc, rounding up; reads one sample further right with a
// horizontal half and the same samples of the next row with a vertical half.
template <int Acc, int Bytes>
[[gnu::always_inline]] inline Vec backward(const u8* row, const u8* below) {
  const Vec a = load<Bytes>(row);
  if constexpr (Acc == 0) return a;
  else if constexpr (Acc == 1) return _mm_avg_epu8(a, load<Bytes>(row + 1));
  else if constexpr (Acc == 2) return _mm_avg_epu8(a, load<Bytes>(below));
  else return halfpel::mean4<u8>(a, load<Bytes>(row + 1), load<Bytes>(below), load<Bytes>(below + 1));
}

// (b + d) >> 1 of Bytes samples, in place: pavgb less its carry where b + d is odd.
template <int Acc, int Bytes>
[[gnu::always_inline]] inline void addBack(const u8* row, const u8* below, u8* to, Vec lowBit) {
  const Vec b = backward<Acc, Bytes>(row, below), d = load<Bytes>(to);
  store<Bytes>(to, _mm_sub_epi8(_mm_avg_epu8(b, d), _mm_and_si128(_mm_xor_si128(b, d), lowBit)));
}

// Any width: sixteen samples at a time, then one piece each of 8, 4, 2 and 1 as the rest needs, so
// that no load or store passes the row's end. The blocks of PB macroblocks, 16 and 8 wide, have rows
// of one piece and loops of their own.
template <int Acc>
void addBackPredRows(const u8* pSrc, i32 srcStep, i32 w, i32 h, u8* pSrcDst, i32 srcDstStep) {
  const Rows<const u8> source{pSrc, srcStep};
  const Rows<u8> destination{pSrcDst, srcDstStep};
  const Vec lowBit = _mm_set1_epi8(1);
  const auto rows = [&](auto row) {
    for (int y = 0; y < h; ++y) row(source[y], Acc >= 2 ? source[y + 1] : source[y], destination[y]);
  };
  if (w == 16) return rows([&](const u8* row, const u8* below, u8* to) { addBack<Acc, 16>(row, below, to, lowBit); });
  if (w == 8) return rows([&](const u8* row, const u8* below, u8* to) { addBack<Acc, 8>(row, below, to, lowBit); });
  rows([&](const u8* row, const u8* below, u8* to) {
    int x = 0;
    for (; x + 16 <= w; x += 16) addBack<Acc, 16>(row + x, below + x, to + x, lowBit);
    if (w & 8) addBack<Acc, 8>(row + x, below + x, to + x, lowBit), x += 8;
    if (w & 4) addBack<Acc, 4>(row + x, below + x, to + x, lowBit), x += 4;
    if (w & 2) addBack<Acc, 2>(row + x, below + x, to + x, lowBit), x += 2;
    if (w & 1) addBack<Acc, 1>(row + x, below + x, to + x, lowBit);
  });
}

using AddBackKernel = void(const u8*, i32, i32, i32, u8*, i32);
constexpr AddBackKernel* kAddBackKernels[4] = {addBackPredRows<0>, addBackPredRows<1>, addBackPredRows<2>,
                                               addBackPredRows<3>};

PrimStatus addBackPredPB(const u8* pSrc, i32 srcStep, AreaSize srcSize, u8* pSrcDst, i32 srcDstStep, i32 acc) {
  if (anyNull(pSrc, pSrcDst)) return StatusNullPointer;
  if (srcSize.width < 1 || srcSize.height < 1) return StatusSizeNotAllowed;
  if (acc < 0 || acc > 3) return StatusArgNotAllowed;
  kAddBackKernels[acc](pSrc, srcStep, srcSize.width, srcSize.height, pSrcDst, srcDstStep);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiAddBackPredPB_H263_8u_C1R, addBackPredPB)

}  // namespace oxavc
