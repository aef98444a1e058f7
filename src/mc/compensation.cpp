// Motion compensation: the prediction of one or two reference blocks, averaged, plus a residual, in one
// pass. Every kernel is one template: the half-sample row predictor for each reference, the rounded-up
// average of two predictions, and a residual policy for one plane or for U and V planes.
#include <array>
#include <cstring>
#include <utility>

#include "common/halfpel.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// The residual words of the packed rows y.. of a prediction chunk of Bytes a row at byte offset x:
// the low eight and, where the chunk fills a register, the high eight.
struct ResidualWords {
  Vec low, high;
};

// One value per destination byte. Steps count bytes and may be odd, so rows are loaded unaligned.
struct OnePlane {
  Rows<const i16> rows;

  template <int Bytes, int Height>
  ResidualWords words(int y, int x) const {
    if constexpr (Bytes == 16) return {loadRows<16>(rows, y, 2 * x), loadRows<16>(rows, y, 2 * x + 16)};
    else if constexpr (Bytes == 8) return {loadRows<16>(rows, y), loadRows<16>(rows, y + 1)};
    else return {loadRows<2 * Bytes, Height>(rows, y), Vec{}};
  }

  // Value x of row y, for scalar code.
  i32 at(int x, int y) const {
    i16 value;
    std::memcpy(&value, reinterpret_cast<const u8*>(rows[y]) + 2 * x, 2);
    return value;
  }
};

// Interleaved chroma: value k of a U row goes to byte 2k, of a V row to byte 2k + 1.
struct TwoPlanes {
  Rows<const i16> u, v;

  template <int Bytes, int Height>
  ResidualWords words(int y, int) const {
    static_assert(Bytes == 16);
    const Vec a = load<16>(u[y]), b = load<16>(v[y]);
    return {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
  }
};

// Stores clamp(prediction + residual, 0, 255) exactly. The prediction is at most 255, so the saturating
// word sum never crosses 0 or 255 on its way and packuswb clamps; a wrapping add would turn 1 + 32767
// into a negative number.
template <int Bytes, int Height, class Residual>
[[gnu::always_inline]] inline void reconstruct(Rows<u8> to, const Residual& residual, int y, int x, Vec prediction) {
  constexpr bool kFull = Bytes * kRowsPerVec<Bytes, Height> == 16;
  const Vec zero = _mm_setzero_si128();
  const ResidualWords r = residual.template words<Bytes, Height>(y, x);
  const Vec low = _mm_adds_epi16(_mm_unpacklo_epi8(prediction, zero), r.low);
  const Vec high = kFull ? _mm_adds_epi16(_mm_unpackhi_epi8(prediction, zero), r.high) : low;
  storeRows<Bytes, Height>(to, y, _mm_packus_epi16(low, high), x);
}

template <int W, int H, int Pitch, HalfPel P, class Residual>
[[gnu::always_inline]] inline void compensate(const u8* ref, i32 refStep, const Residual& residual, u8* dst,
                                              i32 dstStep) {
  const Rows<u8> to{dst, dstStep};
  predictRows<W, H, P, Pitch>(Rows<const u8>{ref, refStep}, [&](int y, int x, Vec prediction) {
    reconstruct<kChunkBytes<u8, W>, H>(to, residual, y, x, prediction);
  });
}

// Two references: each prediction is rounded on its own, and their average rounds up (pavgb) whatever
// the rounding flag, as in MPEG-1, MPEG-2 and MPEG-4 bidirectional prediction.
template <int W, int H, int Pitch, HalfPel PF, HalfPel PB, class Residual>
[[gnu::always_inline]] inline void compensate(const u8* refF, i32 refStepF, const u8* refB, i32 refStepB,
                                              const Residual& residual, u8* dst, i32 dstStep) {
  const Rows<u8> to{dst, dstStep};
  RowPredictor<W, H, PF, Pitch> forward(Rows<const u8>{refF, refStepF});
  RowPredictor<W, H, PB, Pitch> backward(Rows<const u8>{refB, refStepB});
  // Pairs of steps: four planes addressed from one pointer each, with no spilled pointer.
  forEachStep<2>(
      [&](int y, int x, Vec f, Vec b) { reconstruct<kChunkBytes<u8, W>, H>(to, residual, y, x, _mm_avg_epu8(f, b)); },
      forward, backward);
}

// The small blocks take the whole rounding flag as a number: (sum + 1 - flag) / 2 and (sum + 2 - flag)
// / 4, the numerator wrapping in 32 bits, the quotient rounded toward zero and left unclamped. Flags 0
// and 1 take the vector kernels; other values are rare and this scalar rule serves them.
template <int Type>
inline i32 smallPrediction(Rows<const u8> reference, int x, int y, i32 roundFlag) {
  const auto at = [&](int dx, int dy) { return u32(reference[y + dy][x + dx]); };
  const u32 flag = u32(roundFlag);
  if constexpr (Type == 0) return i32(at(0, 0));
  else if constexpr (Type == 1) return i32(at(0, 0) + at(0, 1) + 1 - flag) / 2;
  else if constexpr (Type == 2) return i32(at(0, 0) + at(1, 0) + 1 - flag) / 2;
  else return i32(at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2 - flag) / 4;
}

// One reference: the prediction (within +-2^30) plus the residual. Two: (pF + pB + 2 x residual + 1)
// >> 1, wrapping in 32 bits, the shift rounding toward minus infinity.
template <int W, int H, int TypeF, int TypeB = -1>
[[gnu::cold, gnu::noinline]] void smallScalar(const u8* refF, i32 refStepF, const u8* refB, i32 refStepB,
                                              const i16* residual, i32 residualStep, u8* dst, i32 dstStep,
                                              i32 roundFlag) {
  const Rows<const u8> forward{refF, refStepF}, backward{refB, refStepB};
  const OnePlane values{{residual, residualStep}};
  const Rows<u8> to{dst, dstStep};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const i32 e = values.at(x, y), f = smallPrediction<TypeF>(forward, x, y, roundFlag);
      i32 sum;
      if constexpr (TypeB < 0) {
        sum = f + e;
      } else {
        const i32 b = smallPrediction<TypeB>(backward, x, y, roundFlag);
        sum = i32(u32(f) + u32(b) + 2 * u32(e) + 1) >> 1;
      }
      to[y][x] = u8(clampTo(sum, 0, 255));
    }
}

// The position of type code t (0 whole, 1 vertical, 2 horizontal, 3 both) with rounding r; the
// whole-sample position has no rounding, so that both rounding slots share its kernel.
constexpr HalfPel position(int t, int r) {
  const HalfPel p = mcPredPosition(t);
  return {p.dx, p.dy, t != 0 && r != 0};
}
constexpr bool bothHalves(HalfPel p) { return p.dx && p.dy; }

// Slots of the tables: 2t + r for one reference, 2tF + 8tB + r for two.
constexpr HalfPel onlyPosition(int slot) { return position(slot >> 1, slot & 1); }
constexpr HalfPel forwardPosition(int slot) { return position((slot >> 1) & 3, slot & 1); }
constexpr HalfPel backwardPosition(int slot) { return position(slot >> 3, slot & 1); }

// The U/V-plane forms round a both-halves prediction by whether the whole flag is 0, beside the
// vertical and horizontal ones, which take bit 0 through the slot: the slot's both-halves position
// carries no rounding, and this chooses it once per call.
template <HalfPel P, class Body>
inline void withBothHalvesRounding(i32 roundFlag, Body&& body) {
  if constexpr (!bothHalves(P)) body.template operator()<P>();
  else if (roundFlag == 0) body.template operator()<HalfPel{1, 1, false}>();
  else body.template operator()<HalfPel{1, 1, true}>();
}
constexpr HalfPel planesPosition(HalfPel p) { return bothHalves(p) ? HalfPel{1, 1, false} : p; }

// The records of the U/V-plane forms, local to one call.
struct McUVParams {
  const u8* ref;
  i32 refStep;
  const i16* residualU;
  const i16* residualV;
  i32 residualUVStep;
  u8* dst;
  i32 dstStep;
  i32 mcType;
  i32 roundFlag;
};

struct McUVBiParams {
  const u8* refF;
  i32 refStepF;
  i32 mcTypeF;
  const u8* refB;
  i32 refStepB;
  i32 mcTypeB;
  const i16* residualU;
  const i16* residualV;
  i32 residualUVStep;
  u8* dst;
  i32 dstStep;
  i32 roundFlag;
};

// The kernel families. A kernel returns StatusOk, so that the entries end in a jump to it.
using OneReference = PrimStatus(const u8*, i32, const i16*, i32, u8*, i32);
using TwoReferences = PrimStatus(const u8*, i32, const u8*, i32, const i16*, i32, u8*, i32);
template <int W, int H, int Pitch, HalfPel P>
PrimStatus ownMCWide(const u8* ref, i32 refStep, const i16* residual, i32 residualStep, u8* dst, i32 dstStep) {
  compensate<W, H, Pitch, P>(ref, refStep, OnePlane{{residual, residualStep}}, dst, dstStep);
  return StatusOk;
}
template <int W, int H, int Pitch, HalfPel PF, HalfPel PB>
PrimStatus ownMCWideB(const u8* refF, i32 refStepF, const u8* refB, i32 refStepB, const i16* residual, i32 residualStep,
                      u8* dst, i32 dstStep) {
  compensate<W, H, Pitch, PF, PB>(refF, refStepF, refB, refStepB, OnePlane{{residual, residualStep}}, dst, dstStep);
  return StatusOk;
}
template <int H, HalfPel P>
inline constexpr OneReference* ownMC16_8u = ownMCWide<16, H, 1, P>;
template <int H, HalfPel P>
inline constexpr OneReference* ownMC16UV_8u = ownMCWide<16, H, 2, P>;
template <int H, HalfPel P>
inline constexpr OneReference* ownMC8_8u = ownMCWide<8, H, 1, P>;
template <int H, HalfPel PF, HalfPel PB>
inline constexpr TwoReferences* ownMC16B_8u = ownMCWideB<16, H, 1, PF, PB>;
template <int H, HalfPel PF, HalfPel PB>
inline constexpr TwoReferences* ownMC16BUV_8u = ownMCWideB<16, H, 2, PF, PB>;
template <int H, HalfPel PF, HalfPel PB>
inline constexpr TwoReferences* ownMC8B_8u = ownMCWideB<8, H, 1, PF, PB>;

template <int W, int H, int Type>
PrimStatus ownMCSmall_8u(const u8* ref, i32 refStep, const i16* residual, i32 residualStep, u8* dst, i32 dstStep,
                         i32 roundFlag) {
  const OnePlane values{{residual, residualStep}};
  if (Type == 0 || roundFlag == 0) compensate<W, H, 1, position(Type, 0)>(ref, refStep, values, dst, dstStep);
  else if (roundFlag == 1) compensate<W, H, 1, position(Type, 1)>(ref, refStep, values, dst, dstStep);
  else smallScalar<W, H, Type>(ref, refStep, ref, refStep, residual, residualStep, dst, dstStep, roundFlag);
  return StatusOk;
}

template <int W, int H, int TypeF, int TypeB>
PrimStatus ownMCSmallB_8u(const u8* refF, i32 refStepF, const u8* refB, i32 refStepB, const i16* residual,
                          i32 residualStep, u8* dst, i32 dstStep, i32 roundFlag) {
  const OnePlane values{{residual, residualStep}};
  if ((TypeF == 0 && TypeB == 0) || roundFlag == 0)
    compensate<W, H, 1, position(TypeF, 0), position(TypeB, 0)>(refF, refStepF, refB, refStepB, values, dst, dstStep);
  else if (roundFlag == 1)
    compensate<W, H, 1, position(TypeF, 1), position(TypeB, 1)>(refF, refStepF, refB, refStepB, values, dst, dstStep);
  else smallScalar<W, H, TypeF, TypeB>(refF, refStepF, refB, refStepB, residual, residualStep, dst, dstStep, roundFlag);
  return StatusOk;
}

template <int H, HalfPel P>
PrimStatus ownMCUV_16s8u(const McUVParams& p) {
  const TwoPlanes values{{p.residualU, p.residualUVStep}, {p.residualV, p.residualUVStep}};
  withBothHalvesRounding<P>(p.roundFlag,
                            [&]<HalfPel Q>() { compensate<16, H, 2, Q>(p.ref, p.refStep, values, p.dst, p.dstStep); });
  return StatusOk;
}

template <int H, HalfPel PF, HalfPel PB>
PrimStatus ownMCBUV_16s8u(const McUVBiParams& p) {
  const TwoPlanes values{{p.residualU, p.residualUVStep}, {p.residualV, p.residualUVStep}};
  withBothHalvesRounding<PF>(p.roundFlag, [&]<HalfPel QF>() {
    withBothHalvesRounding<PB>(p.roundFlag, [&]<HalfPel QB>() {
      compensate<16, H, 2, QF, QB>(p.refF, p.refStepF, p.refB, p.refStepB, values, p.dst, p.dstStep);
    });
  });
  return StatusOk;
}

// A constant table of N kernels, make(slot) for each slot.
template <int N, class Make>
consteval auto kernelTable(Make make) {
  return [&]<int... Slot>(std::integer_sequence<int, Slot...>) {
    return std::array{make(std::integral_constant<int, Slot>{})...};
  }
  (std::make_integer_sequence<int, N>{});
}

template <int H>
inline constexpr auto McTable16_8u = kernelTable<8>([](auto s) { return ownMC16_8u<H, onlyPosition(s)>; });
template <int H>
inline constexpr auto McTable16UV_8u = kernelTable<8>([](auto s) { return ownMC16UV_8u<H, onlyPosition(s)>; });
template <int H>
inline constexpr auto McTable8_8u = kernelTable<8>([](auto s) { return ownMC8_8u<H, onlyPosition(s)>; });
template <int H>
inline constexpr auto McTable16B_8u = kernelTable<32>([](auto s) {
  return ownMC16B_8u<H, forwardPosition(s), backwardPosition(s)>;
});
template <int H>
inline constexpr auto McTable16BUV_8u = kernelTable<32>([](auto s) {
  return ownMC16BUV_8u<H, forwardPosition(s), backwardPosition(s)>;
});
template <int H>
inline constexpr auto McTable8B_8u = kernelTable<32>([](auto s) {
  return ownMC8B_8u<H, forwardPosition(s), backwardPosition(s)>;
});
// Small blocks: slot mcType & 12 for one reference (four slots for each type), tF + 4 tB for two.
template <int W, int H>
inline constexpr auto McTableSmall_8u = kernelTable<16>([](auto s) {
  return &ownMCSmall_8u<W, H, decltype(s)::value / 4>;
});
template <int W, int H>
inline constexpr auto McTableSmallB_8u = kernelTable<16>([](auto s) {
  return &ownMCSmallB_8u<W, H, decltype(s)::value & 3, decltype(s)::value / 4>;
});
template <int H>
inline constexpr auto McTableUV_16s8u = kernelTable<8>([](auto s) {
  return &ownMCUV_16s8u<H, planesPosition(onlyPosition(s))>;
});
template <int H>
inline constexpr auto McTableBUV_16s8u = kernelTable<32>([](auto s) {
  return &ownMCBUV_16s8u<H, planesPosition(forwardPosition(s)), planesPosition(backwardPosition(s))>;
});

constexpr int oneSlot(i32 mcType, i32 roundFlag) { return ((mcType & 12) >> 1) + (roundFlag & 1); }
constexpr int twoSlot(i32 mcTypeF, i32 mcTypeB, i32 roundFlag) {
  return ((mcTypeF & 12) >> 1) + (mcTypeB & 12) * 2 + (roundFlag & 1);
}

// Calls kernel Table[slot] for a slot below the table's size through a tree of direct branches, one for
// each bit of the slot. Between two references of 16-byte rows the runs and patterns of positions in a
// picture train these branches, where one indirect jump among 16 or 32 targets mispredicts more often;
// the shorter kernels of 8-byte rows, and those of one reference with their 4 or 8 targets, measure
// faster with the jump.
template <const auto& Table, int First = 0, int Count = int(std::size(Table)), class... Arguments>
[[gnu::always_inline]] inline PrimStatus callSlot(int slot, Arguments... arguments) {
  if constexpr (Count == 1) {
    constexpr auto kernel = Table[First];
    return kernel(arguments...);
  } else if (slot < First + Count / 2) {
    return callSlot<Table, First, Count / 2>(slot, arguments...);
  } else {
    return callSlot<Table, First + Count / 2, Count - Count / 2>(slot, arguments...);
  }
}

// The entries: test the pointers, take the kernel of the slot, call it once for the block.
template <const auto& Table>
PrimStatus oneReference(const u8* ref, i32 refStep, const i16* residual, i32 residualStep, u8* dst, i32 dstStep,
                        i32 mcType, i32 roundFlag) {
  if (anyNull(ref, residual, dst)) return StatusNullPointer;
  return Table[oneSlot(mcType, roundFlag)](ref, refStep, residual, residualStep, dst, dstStep);
}

template <const auto& Table, bool ByBranches = false>
PrimStatus twoReferences(const u8* refF, i32 refStepF, i32 mcTypeF, const u8* refB, i32 refStepB, i32 mcTypeB,
                         const i16* residual, i32 residualStep, u8* dst, i32 dstStep, i32 roundFlag) {
  if (anyNull(refF, refB, residual, dst)) return StatusNullPointer;
  const int slot = twoSlot(mcTypeF, mcTypeB, roundFlag);
  if constexpr (ByBranches)
    return callSlot<Table>(slot, refF, refStepF, refB, refStepB, residual, residualStep, dst, dstStep);
  else return Table[slot](refF, refStepF, refB, refStepB, residual, residualStep, dst, dstStep);
}

template <int W, int H>
PrimStatus oneReferenceSmall(const u8* ref, i32 refStep, const i16* residual, i32 residualStep, u8* dst, i32 dstStep,
                             i32 mcType, i32 roundFlag) {
  if (anyNull(ref, residual, dst)) return StatusNullPointer;
  return McTableSmall_8u<W, H>[mcType & 12](ref, refStep, residual, residualStep, dst, dstStep, roundFlag);
}

template <int W, int H>
PrimStatus twoReferencesSmall(const u8* refF, i32 refStepF, i32 mcTypeF, const u8* refB, i32 refStepB, i32 mcTypeB,
                              const i16* residual, i32 residualStep, u8* dst, i32 dstStep, i32 roundFlag) {
  if (anyNull(refF, refB, residual, dst)) return StatusNullPointer;
  return McTableSmallB_8u<W, H>[((mcTypeF & 12) >> 2) | (mcTypeB & 12)](refF, refStepF, refB, refStepB, residual,
                                                                        residualStep, dst, dstStep, roundFlag);
}

template <int H>
PrimStatus oneReferencePlanes(const u8* ref, i32 refStep, const i16* residualU, const i16* residualV,
                              i32 residualUVStep, u8* dst, i32 dstStep, i32 mcType, i32 roundFlag) {
  if (anyNull(ref, residualU, residualV, dst)) return StatusNullPointer;
  const McUVParams params{ref, refStep, residualU, residualV, residualUVStep, dst, dstStep, mcType, roundFlag};
  return McTableUV_16s8u<H>[oneSlot(mcType, roundFlag)](params);
}

template <int H>
PrimStatus twoReferencesPlanes(const u8* refF, i32 refStepF, i32 mcTypeF, const u8* refB, i32 refStepB, i32 mcTypeB,
                               const i16* residualU, const i16* residualV, i32 residualUVStep, u8* dst, i32 dstStep,
                               i32 roundFlag) {
  if (anyNull(refF, refB, residualU, residualV, dst)) return StatusNullPointer;
  const McUVBiParams params{refF,      refStepF,  mcTypeF,        refB, refStepB, mcTypeB,
                            residualU, residualV, residualUVStep, dst,  dstStep,  roundFlag};
  return callSlot<McTableBUV_16s8u<H>>(twoSlot(mcTypeF, mcTypeB, roundFlag), params);
}

}  // namespace

OXAVC_EXPORT(oxaiMC16x16_8u_C1, oneReference<McTable16_8u<16>>)
OXAVC_EXPORT(oxaiMC16x8_8u_C1, oneReference<McTable16_8u<8>>)
OXAVC_EXPORT(oxaiMC16x8UV_8u_C1, oneReference<McTable16UV_8u<8>>)
OXAVC_EXPORT(oxaiMC16x4_8u_C1, oneReference<McTable16UV_8u<4>>)
OXAVC_EXPORT(oxaiMC8x16_8u_C1, oneReference<McTable8_8u<16>>)
OXAVC_EXPORT(oxaiMC8x8_8u_C1, oneReference<McTable8_8u<8>>)
OXAVC_EXPORT(oxaiMC8x4_8u_C1, oneReference<McTable8_8u<4>>)
OXAVC_EXPORT(oxaiMC16x16B_8u_C1, (twoReferences<McTable16B_8u<16>, true>))
OXAVC_EXPORT(oxaiMC16x8B_8u_C1, (twoReferences<McTable16B_8u<8>, true>))
OXAVC_EXPORT(oxaiMC16x8BUV_8u_C1, (twoReferences<McTable16BUV_8u<8>, true>))
OXAVC_EXPORT(oxaiMC16x4B_8u_C1, (twoReferences<McTable16BUV_8u<4>, true>))
OXAVC_EXPORT(oxaiMC8x16B_8u_C1, twoReferences<McTable8B_8u<16>>)
OXAVC_EXPORT(oxaiMC8x8B_8u_C1, twoReferences<McTable8B_8u<8>>)
OXAVC_EXPORT(oxaiMC8x4B_8u_C1, twoReferences<McTable8B_8u<4>>)
OXAVC_EXPORT(oxaiMC4x8_8u_C1, (oneReferenceSmall<4, 8>))
OXAVC_EXPORT(oxaiMC4x4_8u_C1, (oneReferenceSmall<4, 4>))
OXAVC_EXPORT(oxaiMC4x2_8u_C1, (oneReferenceSmall<4, 2>))
OXAVC_EXPORT(oxaiMC2x4_8u_C1, (oneReferenceSmall<2, 4>))
OXAVC_EXPORT(oxaiMC2x2_8u_C1, (oneReferenceSmall<2, 2>))
OXAVC_EXPORT(oxaiMC4x8B_8u_C1, (twoReferencesSmall<4, 8>))
OXAVC_EXPORT(oxaiMC4x4B_8u_C1, (twoReferencesSmall<4, 4>))
OXAVC_EXPORT(oxaiMC4x2B_8u_C1, (twoReferencesSmall<4, 2>))
OXAVC_EXPORT(oxaiMC2x4B_8u_C1, (twoReferencesSmall<2, 4>))
OXAVC_EXPORT(oxaiMC2x2B_8u_C1, (twoReferencesSmall<2, 2>))
OXAVC_EXPORT(oxaiMC8x8_16s8u_P2C2R, oneReferencePlanes<8>)
OXAVC_EXPORT(oxaiMC8x4_16s8u_P2C2R, oneReferencePlanes<4>)
OXAVC_EXPORT(oxaiMC8x8B_16s8u_P2C2R, twoReferencesPlanes<8>)
OXAVC_EXPORT(oxaiMC8x4B_16s8u_P2C2R, twoReferencesPlanes<4>)

}  // namespace oxavc
