// Block copies at whole- and half-sample positions. Other families (MPEG-4 warping, OBMC and
// quarter-sample copies, VC-1 interpolation) call these kernels and checked copies directly.
#pragma once

#include "common/halfpel.h"

namespace oxavc {

// Every copy kernel: source, source step, destination, destination step; tests nothing. Writes
// exactly the W x H block; reads the block, plus one column where P.dx and one row where P.dy. In rows
// of two interleaved channels (Pitch 2) the column to the right is one pair, two bytes.
using CopyKernel = void(const u8*, i32, u8*, i32);

template <int W, int H, HalfPel P = HalfPel{}, int Pitch = 1>
void ownCopyHP_8u(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep) {
  const Rows<u8> to{destination, destinationStep};
  predictRows<W, H, P, Pitch>(Rows<const u8>{source, sourceStep}, [&](int y, int x, Vec prediction) {
    storeRows<kChunkBytes<u8, W>, H>(to, y, prediction, x);
  });
}

// Eight slots by halfPelSlot(HalfPelAcc, RoundDownFlag); the whole-sample slots ignore the rounding.
template <int W, int H>
inline constexpr CopyKernel* CopyHPKernels[8] = {
    ownCopyHP_8u<W, H, halfPelPosition(0)>, ownCopyHP_8u<W, H, halfPelPosition(0)>,
    ownCopyHP_8u<W, H, halfPelPosition(2)>, ownCopyHP_8u<W, H, halfPelPosition(3)>,
    ownCopyHP_8u<W, H, halfPelPosition(4)>, ownCopyHP_8u<W, H, halfPelPosition(5)>,
    ownCopyHP_8u<W, H, halfPelPosition(6)>, ownCopyHP_8u<W, H, halfPelPosition(7)>};

// The kernel for any pair of codes: both are masked, never an error.
template <int W, int H>
inline CopyKernel* copyHPKernel(i32 halfPelAcc, i32 roundDownFlag) {
  return CopyHPKernels<W, H>[halfPelSlot(halfPelAcc, roundDownFlag)];
}

// The checked copies behind the exports, for families that call them as functions.
template <int W, int H>
PrimStatus ownCopyBlock_8u(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep) {
  if (anyNull(source, destination)) return StatusNullPointer;
  ownCopyHP_8u<W, H>(source, sourceStep, destination, destinationStep);
  return StatusOk;
}

// The position is chosen by direct branches, which runs and patterns of positions train, where an
// indirect call through the table mispredicts more often.
template <int W, int H>
PrimStatus ownCopyBlockHP_8u(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 halfPelAcc,
                             i32 roundDownFlag) {
  if (anyNull(source, destination)) return StatusNullPointer;
  const auto copy = [&]<int Slot>() {
    ownCopyHP_8u<W, H, halfPelPosition(Slot)>(source, sourceStep, destination, destinationStep);
    return StatusOk;
  };
  // Slots by halfPelSlot: 2 (HalfPelAcc & 3) + RoundDownFlag.
  const int accuracy = halfPelAcc & 3;
  if (accuracy == 0) return copy.template operator()<0>();
  if (roundDownFlag & 1) {
    if (accuracy == 1) return copy.template operator()<3>();
    return accuracy == 2 ? copy.template operator()<5>() : copy.template operator()<7>();
  }
  if (accuracy == 1) return copy.template operator()<2>();
  return accuracy == 2 ? copy.template operator()<4>() : copy.template operator()<6>();
}

// The names by which other families know the kernels: X, Y and XY are the positions, 0 rounds up.
inline constexpr CopyKernel *ownCopy16x16 = ownCopyHP_8u<16, 16>, *ownCopy16x8 = ownCopyHP_8u<16, 8>,
                            *ownCopy8x8_8u = ownCopyHP_8u<8, 8>, *ownCopy8x4 = ownCopyHP_8u<8, 4>;

}  // namespace oxavc
