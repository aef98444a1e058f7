// Block subtraction: a - b of two blocks as 16-bit differences, with the SAD in the 8x8 byte form.
#include "me/sub.h"

#include "frame/export.h"

namespace oxavc {
namespace {

template <int W, int H>
PrimStatus sub(const u8* a, i32 aStep, const u8* b, i32 bStep, i16* difference, i32 differenceStep) {
  if (anyNull(a, b, difference)) return StatusNullPointer;
  ownSub_8u16s<W, H>(a, aStep, b, bStep, difference, differenceStep);
  return StatusOk;
}

// 16-bit samples: psubw, so every difference is taken modulo 65536, as the i16 output forces.
template <int W, int H>
PrimStatus sub16u(const u16* a, i32 aStep, const u16* b, i32 bStep, i16* difference, i32 differenceStep) {
  if (anyNull(a, b, difference)) return StatusNullPointer;
  constexpr int kBytes = kChunkBytes<u16, W>;
  const Rows<const u16> first{a, aStep};
  const Rows<i16> to{difference, differenceStep};
  predictRows<W, H, HalfPel{}>(Rows<const u16>{b, bStep}, [&](int y, int x, Vec second) {
    storeRows<kBytes, H>(to, y, _mm_sub_epi16(loadRows<kBytes, H>(first, y, x), second), x);
  });
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSub16x16_8u16s_C1R, (sub<16, 16>))
OXAVC_EXPORT(oxaiSub8x8_8u16s_C1R, (sub<8, 8>))
OXAVC_EXPORT(oxaiSub4x4_8u16s_C1R, (sub<4, 4>))
OXAVC_EXPORT(oxaiSub8x8_16u16s_C1R, (sub16u<8, 8>))
OXAVC_EXPORT(oxaiSub4x4_16u16s_C1R, (sub16u<4, 4>))
OXAVC_EXPORT(oxaiSubSAD8x8_8u16s_C1R, ownSubSAD8x8_8u16s)

}  // namespace oxavc
