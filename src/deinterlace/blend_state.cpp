// The blend deinterlacer's state: the weight of the spatial value as a function of motion, a line
// through two (threshold, weight) points in 8.8 fixed point, kept as a table and as its line.
#include <cmath>

#include "deinterlace/blend_state.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

// Rounding half away from zero, as the fixed-point conversion does; the value is within i64.
i64 roundAway(double value) { return i64(std::trunc(value > 0 ? value + 0.5 : value - 0.5)); }
i32 saturate32(i64 value) { return i32(clampTo<i64>(value, INT32_MIN, INT32_MAX)); }

// Where both weights lie beyond the same end of -32768..32767, the clamp leaves the lower one above the
// upper, unbounded. The line takes it held to +-2^22: then |o| stays below 2^62 and 255 s + o, o + s m
// and every quotient fit 64 bits for any thresholds, and no weight within the bound changes.
constexpr double kWeightBound = 4194304.0;

// Puts the caller's thresholds and weights in order and builds the line and the table. Computed in
// 64 bits, so that no threshold or weight overflows; the stored slope and offset are their low 32
// bits, whose low 16 bits give the weights exactly wherever they lie between 0 and 256.
void buildWeights(i32* thresholds, double* weights, BlendHeader& header) {
  if (thresholds[0] > thresholds[1]) std::swap(thresholds[0], thresholds[1]);
  const i64 t0 = thresholds[0], t1 = thresholds[1];
  const double first = std::isnan(weights[0]) ? 0.0 : weights[0], second = std::isnan(weights[1]) ? 0.0 : weights[1];
  weights[1] = std::min(32767.0, std::max(first, second)), weights[0] = std::max(-32768.0, std::min(first, second));
  const double w1 = std::max(-kWeightBound, weights[1]), w0 = std::min(kWeightBound, weights[0]);

  i64 s = 0, o = 0, full, zero;
  bool linear = true;  // false: a step at one threshold
  if (t0 == t1) {
    linear = false;
    full = t0 - 1, zero = t0;
  } else {
    const double slope = std::fabs((w1 - w0) / double(t1 - t0)), off = w1 - slope * double(t1);
    s = i64(std::trunc(slope * 256 + 0.5)), o = roundAway(256 * off);
    if (o > 256) {
      s = 0, o = 256, full = 255, zero = 0;
    } else if (s == 0 && o >= 0) {
      full = 255, zero = 0;
    } else if (s == 0) {
      o = 0, full = 255, zero = 256;
    } else if (const i64 e = std::min<i64>(255 * s + o, 256); e < 0) {
      // Every weight is 0; the stored line is 0 too.
      full = 255, zero = 256;
      for (int m = 0; m < 256; ++m) header.table[m] = 0, header.table[256 + m] = 256;
      header.slope = 0, header.offset = 0;
      header.fullWeightMotion = saturate32(full), header.zeroWeightMotion = saturate32(zero);
      return;
    } else {
      // An offset far below the line's top is lifted to keep the line within 16 bits, unless that would
      // leave no slope.
      if (e - o > 32767 && t1 != 0) {
        const i64 lifted = e - 32767, steeper = i64((256 * w1 - double(lifted)) / double(t1));
        if (steeper >= 1) o = lifted, s = steeper;
      }
      full = std::min<i64>((256 - o) / s, 255);
      zero = std::max<i64>(-o / s + (o < 0 ? 1 : 0), 0);
    }
  }
  for (int m = 0; m < 256; ++m) {
    const i64 weight = linear ? clampTo<i64>(o + s * m, 0, 256) : (m >= t0 ? 256 : 0);
    header.table[m] = u16(weight), header.table[256 + m] = u16(256 - weight);
  }
  header.slope = i32(u32(u64(s))), header.offset = i32(u32(u64(o)));
  header.fullWeightMotion = saturate32(full), header.zeroWeightMotion = saturate32(zero);
}

PrimStatus getSize(i32* size) {
  if (anyNull(size)) return StatusNullPointer;
  *size = kBlendStateSize;
  return StatusOk;
}

PrimStatus init(AreaSize roi, i32* thresholds, double* weights, DeinterlaceBlendState** state, u8* memory) {
  if (anyNull(state, memory, thresholds, weights)) return StatusNullPointer;
  if (roi.width < 3 || roi.height < 3) return StatusSizeNotAllowed;
  // The table is built on the stack and copied behind the header: the caller's block need not be aligned.
  u16 table[512];
  BlendHeader header{table, 0, 0, 0, 0, kBuiltByInit};
  buildWeights(thresholds, weights, header);
  std::memcpy(memory + 32, table, sizeof table);
  header.table = reinterpret_cast<u16*>(memory + 32);
  *state = reinterpret_cast<DeinterlaceBlendState*>(memory);
  writeHeader(*state, header);
  return StatusOk;
}

PrimStatus initAlloc(AreaSize roi, i32* thresholds, double* weights, DeinterlaceBlendState** state) {
  if (anyNull(state, thresholds, weights)) return StatusNullPointer;
  if (roi.width < 3 || roi.height < 3) return StatusSizeNotAllowed;
  u8* memory = ownMalloc_8u(sizeof(BlendHeader));
  *state = reinterpret_cast<DeinterlaceBlendState*>(memory);
  if (!memory) return StatusAllocFailed;
  BlendHeader header{reinterpret_cast<u16*>(ownMalloc_16s(512)), 0, 0, 0, 0, kBuiltByInitAlloc};
  if (!header.table) {
    ownFree(memory);
    *state = nullptr;
    return StatusAllocFailed;
  }
  buildWeights(thresholds, weights, header);
  writeHeader(*state, header);
  return StatusOk;
}

PrimStatus release(DeinterlaceBlendState* state) {
  if (anyNull(state)) return StatusNullPointer;
  BlendHeader header = readHeader(state);
  if (header.kind != kBuiltByInitAlloc) return StatusTagMismatch;
  if (header.table) ownFree(header.table);
  ownFree(state);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDeinterlaceBlendGetSize_8u_C1, getSize)
OXAVC_EXPORT(oxaiDeinterlaceBlendGetSize_8u_C2, getSize)
OXAVC_EXPORT(oxaiDeinterlaceBlendInit_8u_C1, init)
OXAVC_EXPORT(oxaiDeinterlaceBlendInit_8u_C2, init)
OXAVC_EXPORT(oxaiDeinterlaceBlendInitAlloc_8u_C1, initAlloc)
OXAVC_EXPORT(oxaiDeinterlaceBlendInitAlloc_8u_C2, initAlloc)
OXAVC_EXPORT(oxaiDeinterlaceBlendFree_8u_C1, release)
OXAVC_EXPORT(oxaiDeinterlaceBlendFree_8u_C2, release)

}  // namespace oxavc
