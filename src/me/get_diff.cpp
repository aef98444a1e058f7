// Prediction differences: the current block less its prediction from one reference at a McPredType,
// or less the rounded-up average of the predictions from two references, as 16-bit values; for one
// channel (with the prediction itself when asked) or for two interleaved channels split into planes.
#include <cstring>

#include "common/kernel_table.h"
#include "frame/export.h"
#include "me/sub.h"

namespace oxavc {
namespace {

// The blocks of a call. One-reference kernels read `forward` alone; only the one-reference
// one-channel forms have a prediction output, whose base may be null.
struct DiffBlocks {
  Rows<const u8> current, forward, backward;
  Rows<i16> differences[2];  // channel 1's plane second, in the two-channel forms
  Rows<i16> prediction;
};

// The blocks of each form; what a form lacks is left unset (a call allocates and clears nothing).
inline DiffBlocks diffBlocks(Rows<const u8> current, Rows<const u8> forward, Rows<const u8> backward, Rows<i16> first,
                             Rows<i16> second, Rows<i16> prediction) {
  DiffBlocks blocks;
  blocks.current = current, blocks.forward = forward, blocks.backward = backward;
  blocks.differences[0] = first, blocks.differences[1] = second, blocks.prediction = prediction;
  return blocks;
}

// What a kernel is specialised for: each reference's position (with its rounding), whether there is
// a backward reference, and whether the prediction is written too.
struct DiffKey {
  HalfPel forward, backward;
  bool bidirectional, withPrediction;
};

constexpr bool isWhole(HalfPel position) { return !position.dx && !position.dy; }

// The sink for one register of current rows against their prediction: one channel writes the
// differences (and the prediction when asked); two channels split both into even and odd bytes with
// one shuffle each, so that the low words are channel 0's differences and the high words channel 1's.
template <int W, int H, int Channels, bool WithPrediction>
inline auto channelSink(const DiffBlocks& blocks) {
  constexpr int kBytes = kChunkBytes<u8, W>;
  if constexpr (Channels == 1) {
    return differenceSink<W, H>(blocks.current, blocks.differences[0],
                                [prediction = blocks.prediction](int, Vec, Vec predicted) mutable {
                                  if constexpr (WithPrediction) {
                                    storeWordRows<kBytes, H>(prediction, 0, 0, widenBytes(predicted));
                                    prediction.base = prediction[kRowsPerVec<kBytes, H>];
                                  } else {
                                    static_cast<void>(prediction), static_cast<void>(predicted);
                                  }
                                });
  } else {
    static_assert(W == 16);
    return [current = RowWalk<const u8, 16, H>{blocks.current}, first = blocks.differences[0],
            second = blocks.differences[1]](int, int, Vec predicted) mutable {
      const Vec split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
      const Words words = differenceWords(_mm_shuffle_epi8(current.load(), split), _mm_shuffle_epi8(predicted, split));
      store<16>(first.base, words.low);
      store<16>(second.base, words.high);
      current.next();
      first.base = first[1], second.base = second[1];
    };
  }
}

// W is the row in bytes (16 for two channels) and H the rows. Two references: where one of them is at
// the whole-sample position its rows are read as they stand; otherwise the forward prediction is
// formed first in a buffer of W x H bytes.
template <int W, int H, int Channels, DiffKey K>
void ownGetDiff_8u16s(const DiffBlocks& blocks) {
  constexpr int kBytes = kChunkBytes<u8, W>, kPitch = Channels;
  auto sink = channelSink<W, H, Channels, K.withPrediction>(blocks);
  if constexpr (!K.bidirectional) {
    predictRows<W, H, K.forward, kPitch, true>(blocks.forward, sink);
  } else {
    // Averages the prediction at P of `predicted` with the rows of `other`, rounding up.
    const auto averaged = [&]<HalfPel P>(Rows<const u8> predicted, Rows<const u8> other) {
      RowWalk<const u8, kBytes, H> rows{other};
      predictRows<W, H, P, kPitch, true>(predicted, [&](int y, int x, Vec prediction) {
        sink(y, x, _mm_avg_epu8(prediction, rows.load()));
        rows.next();
      });
    };
    if constexpr (isWhole(K.forward)) {
      averaged.template operator()<K.backward>(blocks.backward, blocks.forward);
    } else if constexpr (isWhole(K.backward)) {
      averaged.template operator()<K.forward>(blocks.forward, blocks.backward);
    } else {
      alignas(16) u8 buffer[W * H];
      RowWalk<u8, kBytes, H> to{{buffer, W}};
      predictRows<W, H, K.forward, kPitch, true>(blocks.forward, [&](int, int, Vec prediction) {
        to.store(prediction);
        to.next();
      });
      averaged.template operator()<K.backward>(blocks.backward, Rows<const u8>{buffer, W});
    }
  }
}

using DiffKernel = void(const DiffBlocks&);

// Flags 0 and 1 choose compiled kernels; the whole-sample position ignores the flag.
constexpr HalfPel rounded(HalfPel position, int rounding) {
  return {position.dx, position.dy, rounding == 1 && !isWhole(position)};
}
// One reference, one channel: slot rounding * 8 + mcPredSlot * 2 + (prediction wanted).
constexpr DiffKey oneReferenceKey(int slot) {
  return {rounded(mcPredPosition((slot >> 1) & 3), slot >> 3), HalfPel{}, false, (slot & 1) != 0};
}
// One reference, two channels: slot rounding * 4 + mcPredSlot.
constexpr DiffKey twoChannelKey(int slot) { return {rounded(mcPredPosition(slot & 3), slot >> 2), {}, false, false}; }
// Two references: slot rounding * 16 + forward mcPredSlot + 4 * backward mcPredSlot.
constexpr DiffKey bidirectionalKey(int slot) {
  return {rounded(mcPredPosition(slot & 3), slot >> 4), rounded(mcPredPosition((slot >> 2) & 3), slot >> 4), true,
          false};
}

template <int W, int H, int Channels, int Slots, auto Key>
constexpr auto DiffKernels = kernelTable<Slots, Key>([]<DiffKey K>() -> DiffKernel* {
  return ownGetDiff_8u16s<W, H, Channels, K>;
});

// Rounding flags other than 0 and 1, which no standard defines, follow signed 16-bit lane arithmetic:
// only the low 16 bits r count; a two-sample prediction is
// clamp(a + b + clamp(1 - r)) >> 1 and a four-sample one clamp(a + b + c + d + 1 + clamp(1 - r)) >> 2,
// the shifts keeping the sign; the two predictions are averaged as unsigned words, (pF + pB + 1) >> 1,
// read back as signed; the difference is clamped. Cold, so scalar.
constexpr i32 saturate16(i32 value) { return clampTo(value, -32768, 32767); }

i32 laneRoundedPrediction(Rows<const u8> reference, int x, int y, HalfPel position, int pitch, i32 bias) {
  const i32 a = reference[y][x];
  if (isWhole(position)) return a;
  if (position.dx && position.dy)
    return saturate16(a + reference[y][x + pitch] + reference[y + 1][x] + reference[y + 1][x + pitch] + 1 + bias) >> 2;
  return saturate16(a + (position.dx ? reference[y][x + pitch] : reference[y + 1][x]) + bias) >> 1;
}

template <int W, int H, int Channels>
[[gnu::cold, gnu::noinline]] void diffAnyRounding(const DiffBlocks& blocks, HalfPel forward, const HalfPel* backward,
                                                  i32 flag) {
  const i32 bias = saturate16(1 - i32(wrap16(flag)));
  for (int y = 0; y < H; ++y) {
    i16 differences[W], predictions[W];
    for (int j = 0; j < W; ++j) {
      i32 prediction = laneRoundedPrediction(blocks.forward, j, y, forward, Channels, bias);
      if (backward) {
        const i32 other = laneRoundedPrediction(blocks.backward, j, y, *backward, Channels, bias);
        prediction = wrap16(i32((u32(u16(prediction)) + u16(other) + 1) >> 1));
      }
      differences[j] = i16(saturate16(blocks.current[y][j] - prediction));
      predictions[j] = i16(prediction);
    }
    // Rows are copied as bytes: odd steps leave 16-bit rows unaligned.
    for (int c = 0; c < Channels; ++c) {
      i16 plane[W / Channels];
      for (int j = c; j < W; j += Channels) plane[j / Channels] = differences[j];
      std::memcpy(blocks.differences[c][y], plane, sizeof plane);
    }
    if (blocks.prediction.base) std::memcpy(blocks.prediction[y], predictions, sizeof predictions);
  }
}

// The flag's rounding for the compiled kernels, or -1 for any other.
constexpr int roundingOf(i32 flag) {
  const i16 r = wrap16(flag);
  return r == 0 ? 0 : r == 1 ? 1 : -1;
}

template <int W, int H>
PrimStatus getDiff(const u8* current, i32 currentStep, const u8* reference, i32 referenceStep, i16* difference,
                   i32 differenceStep, i16* prediction, i32 predictionStep, i32 mcType, i32 roundDownFlag) {
  if (anyNull(current, reference, difference)) return StatusNullPointer;
  const DiffBlocks blocks = diffBlocks({current, currentStep}, {reference, referenceStep}, {},
                                       {difference, differenceStep}, {}, {prediction, predictionStep});
  const int slot = mcPredSlot(mcType);
  if (const int rounding = roundingOf(roundDownFlag); rounding >= 0) [[likely]]
    DiffKernels<W, H, 1, 16, oneReferenceKey>[rounding * 8 + slot * 2 + (prediction != nullptr)](blocks);
  else diffAnyRounding<W, H, 1>(blocks, mcPredPosition(slot), nullptr, roundDownFlag);
  return StatusOk;
}

template <int W, int H>
PrimStatus getDiffB(const u8* current, i32 currentStep, const u8* forward, i32 forwardStep, i32 forwardType,
                    const u8* backward, i32 backwardStep, i32 backwardType, i16* difference, i32 differenceStep,
                    i32 roundDownFlag) {
  if (anyNull(current, forward, backward, difference)) return StatusNullPointer;
  const DiffBlocks blocks = diffBlocks({current, currentStep}, {forward, forwardStep}, {backward, backwardStep},
                                       {difference, differenceStep}, {}, {});
  const int pair = mcPredSlot(forwardType) + 4 * mcPredSlot(backwardType);
  if (const int rounding = roundingOf(roundDownFlag); rounding >= 0) [[likely]] {
    DiffKernels<W, H, 1, 32, bidirectionalKey>[rounding * 16 + pair](blocks);
  } else {
    const HalfPel backwardPosition = mcPredPosition(mcPredSlot(backwardType));
    diffAnyRounding<W, H, 1>(blocks, mcPredPosition(mcPredSlot(forwardType)), &backwardPosition, roundDownFlag);
  }
  return StatusOk;
}

template <int H>
PrimStatus getDiffTwoChannels(const u8* current, i32 currentStep, const u8* reference, i32 referenceStep, i16* first,
                              i32 firstStep, i16* second, i32 secondStep, i32 mcType, i32 roundDownFlag) {
  if (anyNull(current, reference, first, second)) return StatusNullPointer;
  const DiffBlocks blocks =
      diffBlocks({current, currentStep}, {reference, referenceStep}, {}, {first, firstStep}, {second, secondStep}, {});
  const int slot = mcPredSlot(mcType);
  if (const int rounding = roundingOf(roundDownFlag); rounding >= 0) [[likely]]
    DiffKernels<16, H, 2, 8, twoChannelKey>[rounding * 4 + slot](blocks);
  else diffAnyRounding<16, H, 2>(blocks, mcPredPosition(slot), nullptr, roundDownFlag);
  return StatusOk;
}

template <int H>
PrimStatus getDiffBTwoChannels(const u8* current, i32 currentStep, const u8* forward, i32 forwardStep, i32 forwardType,
                               const u8* backward, i32 backwardStep, i32 backwardType, i16* first, i32 firstStep,
                               i16* second, i32 secondStep, i32 roundDownFlag) {
  if (anyNull(current, forward, backward, first, second)) return StatusNullPointer;
  const DiffBlocks blocks = diffBlocks({current, currentStep}, {forward, forwardStep}, {backward, backwardStep},
                                       {first, firstStep}, {second, secondStep}, {});
  const int pair = mcPredSlot(forwardType) + 4 * mcPredSlot(backwardType);
  if (const int rounding = roundingOf(roundDownFlag); rounding >= 0) [[likely]] {
    DiffKernels<16, H, 2, 32, bidirectionalKey>[rounding * 16 + pair](blocks);
  } else {
    const HalfPel backwardPosition = mcPredPosition(mcPredSlot(backwardType));
    diffAnyRounding<16, H, 2>(blocks, mcPredPosition(mcPredSlot(forwardType)), &backwardPosition, roundDownFlag);
  }
  return StatusOk;
}

// The 4x4 form has no position: the difference of two blocks, which is the subtraction's kernel.
PrimStatus getDiff4x4(const u8* current, i32 currentStep, const u8* reference, i32 referenceStep, i16* difference,
                      i32 differenceStep) {
  if (anyNull(current, reference, difference)) return StatusNullPointer;
  ownSub_8u16s<4, 4>(current, currentStep, reference, referenceStep, difference, differenceStep);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiGetDiff16x16_8u16s_C1, (getDiff<16, 16>))
OXAVC_EXPORT(oxaiGetDiff16x8_8u16s_C1, (getDiff<16, 8>))
OXAVC_EXPORT(oxaiGetDiff8x16_8u16s_C1, (getDiff<8, 16>))
OXAVC_EXPORT(oxaiGetDiff8x8_8u16s_C1, (getDiff<8, 8>))
OXAVC_EXPORT(oxaiGetDiff8x4_8u16s_C1, (getDiff<8, 4>))
OXAVC_EXPORT(oxaiGetDiff16x16B_8u16s_C1, (getDiffB<16, 16>))
OXAVC_EXPORT(oxaiGetDiff16x8B_8u16s_C1, (getDiffB<16, 8>))
OXAVC_EXPORT(oxaiGetDiff8x16B_8u16s_C1, (getDiffB<8, 16>))
OXAVC_EXPORT(oxaiGetDiff8x8B_8u16s_C1, (getDiffB<8, 8>))
OXAVC_EXPORT(oxaiGetDiff8x4B_8u16s_C1, (getDiffB<8, 4>))
OXAVC_EXPORT(oxaiGetDiff8x8_8u16s_C2P2, getDiffTwoChannels<8>)
OXAVC_EXPORT(oxaiGetDiff8x4_8u16s_C2P2, getDiffTwoChannels<4>)
OXAVC_EXPORT(oxaiGetDiff8x8B_8u16s_C2P2, getDiffBTwoChannels<8>)
OXAVC_EXPORT(oxaiGetDiff8x4B_8u16s_C2P2, getDiffBTwoChannels<4>)
OXAVC_EXPORT(oxaiGetDiff4x4_8u16s_C1, getDiff4x4)

}  // namespace oxavc
