// Overlapped block motion compensation (ITU-T H.263 Annex F, ISO/IEC 14496-2 7.6.6): a block's
// prediction with its own vector blended with the predictions of its four neighbours' vectors, each
// weighted most near the side it shares with that neighbour.
#include <array>

#include "frame/export.h"
#include "me/copy.h"
#include "mpeg4/copy_qp.h"

namespace oxavc {
namespace {

// The weights of H.263 Table F.1 for an 8x8 block: those of an upper or lower neighbour's prediction
// and of a left or right neighbour's; the current vector's take what remains of 8.
constexpr int kVerticalWeights[8][8] = {{2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                                        {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                                        {1, 1, 2, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}};
constexpr int kHorizontalWeights[8][8] = {{2, 1, 1, 1, 1, 1, 1, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                                          {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                                          {2, 2, 1, 1, 1, 1, 2, 2}, {2, 1, 1, 1, 1, 1, 1, 2}};

// The blend's multipliers for pmaddubsw, for each row of an N x N block and each eight columns: the
// pairs (current, vertical neighbour) and (horizontal neighbour, the rounding 4 by 1). A 16x16 block
// weighs each 2x2 group as one sample of the 8x8 table.
template <int N>
constexpr auto makeBlendWeights() {
  std::array<std::array<std::array<std::array<i8, 16>, 2>, N / 8>, N> rows{};
  constexpr int kScale = N / 8;
  for (int y = 0; y < N; ++y)
    for (int chunk = 0; chunk < N / 8; ++chunk)
      for (int j = 0; j < 8; ++j) {
        const int wy = y / kScale, wx = (8 * chunk + j) / kScale;
        const int vertical = kVerticalWeights[wy][wx], horizontal = kHorizontalWeights[wy][wx];
        rows[y][chunk][0][2 * j] = i8(8 - vertical - horizontal);
        rows[y][chunk][0][2 * j + 1] = i8(vertical);
        rows[y][chunk][1][2 * j] = i8(horizontal);
        rows[y][chunk][1][2 * j + 1] = 1;
      }
  return rows;
}
template <int N>
alignas(16) constexpr auto kBlendWeights = makeBlendWeights<N>();

// (q W0 + t W1 + s W2 + 4) >> 3 for eight samples of a row; the sum is at most 8 * 255 + 4.
[[gnu::always_inline]] inline Vec blend8(Vec qt, Vec sFour, const i8* weights) {
  const Vec sum = _mm_add_epi16(_mm_maddubs_epi16(qt, qpel::constant(weights)),
                                _mm_maddubs_epi16(sFour, qpel::constant(weights + 16)));
  return _mm_srli_epi16(sum, 3);
}

// The five predictions of an N x N block blended into the destination: q with the block's vector, s
// whose halves come from the left and right vectors, t whose halves come from the upper and lower ones.
template <int N>
void blendOBMC(const u8* q, const u8* s, const u8* t, u8* pDst, i32 dstStep) {
  const Rows<u8> destination{pDst, dstStep};
  const Vec four = _mm_set1_epi8(4);
  constexpr auto& kWeightsN = kBlendWeights<N>;
  if constexpr (N == 8) {
    // Two rows of eight in each register.
#pragma GCC unroll 4
    for (int y = 0; y < 8; y += 2) {
      const Vec qv = load<16>(q + 8 * y), tv = load<16>(t + 8 * y), sv = load<16>(s + 8 * y);
      const Vec first = blend8(_mm_unpacklo_epi8(qv, tv), _mm_unpacklo_epi8(sv, four), kWeightsN[y][0][0].data());
      const Vec second = blend8(_mm_unpackhi_epi8(qv, tv), _mm_unpackhi_epi8(sv, four), kWeightsN[y + 1][0][0].data());
      storeRows<8, 8>(destination, y, _mm_packus_epi16(first, second));
    }
  } else {
#pragma GCC unroll 2
    for (int y = 0; y < N; ++y) {
      const Vec qv = load<16>(q + N * y), tv = load<16>(t + N * y), sv = load<16>(s + N * y);
      const Vec left = blend8(_mm_unpacklo_epi8(qv, tv), _mm_unpacklo_epi8(sv, four), kWeightsN[y][0][0].data());
      const Vec right = blend8(_mm_unpackhi_epi8(qv, tv), _mm_unpackhi_epi8(sv, four), kWeightsN[y][1][0].data());
      store<16>(destination[y], _mm_packus_epi16(left, right));
    }
  }
}

// A vector's reference position: its whole part, v >> Shift (arithmetic), added in pointer width; and
// its fraction, (v.x & mask) + (v.y & mask) * (mask + 1), a HalfPelAcc or a QuarterPelAcc.
template <int Shift>
struct VectorForm {
  static constexpr int kMask = (1 << Shift) - 1;
  const u8* reference;
  i32 step, rounding;

  const u8* at(MvPair16 v) const {
    return reference + (std::ptrdiff_t(v.x >> Shift) + std::ptrdiff_t(v.y >> Shift) * step);
  }
  static i32 acc(MvPair16 v) { return (v.x & kMask) + (kMask + 1) * (v.y & kMask); }
};

// Half-sample vectors: parts are predicted at their own size, from the part's own position.
template <int N>
struct HalfSample : VectorForm<1> {
  // Part PW x PH at column x, row y of the block, written at the same place of `out` (N a row).
  template <int PW, int PH>
  void part(MvPair16 v, int x, int y, u8* out) const {
    CopyHPKernels<PW, PH>[halfPelSlot(acc(v), rounding)](at(v) + x + std::ptrdiff_t(y) * step, step, out + y * N + x,
                                                         N);
  }
};

// Quarter-sample vectors (8x8 only): a neighbour's half is cut from its whole-block prediction, as the
// filter mirrors the area at the block's own edges.
struct QuarterSample : VectorForm<2> {
  static constexpr int kN = 8;

  template <int PW, int PH>
  void part(MvPair16 v, int x, int y, u8* out) const {
    if constexpr (PW == kN && PH == kN) {
      copyQPKernel<kN, kN>(acc(v), rounding)(at(v), step, out, kN);
    } else {
      alignas(16) u8 whole[kN * kN];
      copyQPKernel<kN, kN>(acc(v), rounding)(at(v), step, whole, kN);
      ownCopyHP_8u<PW, PH>(whole + y * kN + x, kN, out + y * kN + x, kN);
    }
  }
};

inline bool same(MvPair16 a, MvPair16 b) { return a.x == b.x && a.y == b.y; }

template <int N, class Form>
PrimStatus obmc(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, const MvPair16* pMvCur, const MvPair16* pMvLeft,
                const MvPair16* pMvRight, const MvPair16* pMvAbove, const MvPair16* pMvBelow, i32 rounding) {
  if (anyNull(pSrc, pDst, pMvCur, pMvLeft, pMvRight, pMvAbove, pMvBelow)) return StatusNullPointer;
  const Form form{{pSrc, srcStep, rounding & 1}};
  const MvPair16 current = *pMvCur, left = *pMvLeft, right = *pMvRight, above = *pMvAbove, below = *pMvBelow;
  // Neighbours that move with the block leave its prediction as it is: (8 q + 4) >> 3 = q.
  if (same(left, current) && same(right, current) && same(above, current) && same(below, current)) {
    if constexpr (std::is_same_v<Form, QuarterSample>)
      copyQPKernel<N, N>(Form::acc(current), rounding)(form.at(current), srcStep, pDst, dstStep);
    else CopyHPKernels<N, N>[halfPelSlot(Form::acc(current), rounding)](form.at(current), srcStep, pDst, dstStep);
    return StatusOk;
  }
  alignas(16) u8 q[N * N], s[N * N], t[N * N];
  form.template part<N, N>(current, 0, 0, q);
  constexpr int kHalf = N / 2;
  // A half whose vector is the block's own is that half of q.
  const auto half = [&]<int PW, int PH>(MvPair16 v, int x, int y, u8* out) {
    if (same(v, current)) ownCopyHP_8u<PW, PH>(q + y * N + x, N, out + y * N + x, N);
    else form.template part<PW, PH>(v, x, y, out);
  };
  half.template operator()<kHalf, N>(left, 0, 0, s);
  half.template operator()<N, kHalf>(above, 0, 0, t);
  half.template operator()<kHalf, N>(right, kHalf, 0, s);
  half.template operator()<N, kHalf>(below, 0, kHalf, t);
  blendOBMC<N>(q, s, t, pDst, dstStep);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiOBMC8x8HP_MPEG4_8u_C1R, (obmc<8, HalfSample<8>>))
OXAVC_EXPORT(oxaiOBMC16x16HP_MPEG4_8u_C1R, (obmc<16, HalfSample<16>>))
OXAVC_EXPORT(oxaiOBMC8x8QP_MPEG4_8u_C1R, (obmc<8, QuarterSample>))

}  // namespace oxavc
