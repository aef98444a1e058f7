// The general box lowpass: the column-sum drivers, their kernel tables, and the split of the 5x5
// driver's rows over threads.
//
// Results per element, S the window sum: 8-bit floor((S + 4) / 9) and floor((S + 12) / 25); 16-bit
// S * f32(1/9) and S * f32(0.04) rounded to nearest and saturated; single precision the sum of the
// column sums times the same constants. The 3x3 16-bit column sums carry 32768 per sample, which the
// matching row kernel removes; the 5x5 driver's running single-precision sums drift as the window moves
// down, as the update (sum - leaving row) + entering row rounds.
#include <pthread.h>
#include <tmmintrin.h>

#include <algorithm>

#include "deinterlace/kernels/fixed.h"
#include "deinterlace/kernels/lowpass.h"
#include "frame/memory.h"
#include "oxacore.h"

namespace oxavc {
namespace {

using namespace fixed;

template <class Src, class Sum, class T>
void column3x3(const void* src, void* sums, i32 n, i32 step) {
  ownColumn3x3<Src, Sum, T>(static_cast<const Src*>(src), static_cast<Sum*>(sums), n, step);
}
template <class Src, class Sum>
void init5x5(const void* src, void* sums, i32 n, i32 step) {
  ownColumnInit5x5<Src, Sum>(static_cast<const Src*>(src), static_cast<Sum*>(sums), n, step);
}
template <class Src, class Sum>
void update5x5(const void* src, void* sums, i32 n, i32 step) {
  ownColumnUpdate5x5<Src, Sum>(static_cast<const Src*>(src), static_cast<Sum*>(sums), n, step);
}
template <class Sum, class Dst, class Lay, class T, class Finish>
void row(const void* sums, void* dst, i32 n) {
  ownRowTaps<Sum, Dst, Lay, T, Finish>(static_cast<const Sum*>(sums), static_cast<Dst*>(dst), n);
}

using Box3 = Taps<1, 1, 1>;
using Binomial3 = Taps<1, 2, 1>;
using Box5 = Taps<1, 1, 1, 1, 1>;
using Mean3x3_8u = Quotient<u8, 9>;
using Mean5x5_8u = Quotient<u8, 25>;
using Mean3x3_16s = Scale<i16, kNinth, 9 * 32768>;
using Mean5x5_16s = Scale<i16, kTwentyFifth>;
using Mean3x3_32f = Scale<float, kNinth>;
using Mean5x5_32f = Scale<float, kTwentyFifth>;

template <class T, class F8, class F16, class F32>
constexpr std::array<LowpassRowKernel, 13> rowTable() {
  return {nullptr,
          row<u16, u8, C1, T, F8>,
          row<u16, u8, C1, T, F8>,
          row<u16, u8, C3, T, F8>,
          row<u16, u8, AC4, T, F8>,
          row<i32, i16, C1, T, F16>,
          row<i32, i16, C1, T, F16>,
          row<i32, i16, C3, T, F16>,
          row<i32, i16, AC4, T, F16>,
          row<float, float, C1, T, F32>,
          row<float, float, C1, T, F32>,
          row<float, float, C3, T, F32>,
          row<float, float, AC4, T, F32>};
}
constexpr auto kRows3x3 = rowTable<Box3, Mean3x3_8u, Mean3x3_16s, Mean3x3_32f>();
constexpr auto kRows5x5 = rowTable<Box5, Mean5x5_8u, Mean5x5_16s, Mean5x5_32f>();

constexpr LowpassKernelTables makeTables() {
  LowpassKernelTables t{
      {column3x3<u8, u16, Box3>, column3x3<u8, u16, Binomial3>, column3x3<i16, i32, Box3>,
       column3x3<i16, i32, Binomial3>, column3x3<float, float, Box3>, column3x3<float, float, Binomial3>,
       column3x3<u8, u16, Box3>, column3x3<u8, u16, Box3>, column3x3<i8, i16, Box3>, nullptr, nullptr},
      {},
      {},
      {init5x5<u8, u16>, init5x5<i16, i32>, init5x5<float, float>},
      {update5x5<u8, u16>, update5x5<i16, i32>, update5x5<float, float>, nullptr, nullptr}};
  for (std::size_t k = 0; k < 13; ++k) t.row3x3[k] = kRows3x3[k], t.row5x5[k] = kRows5x5[k];
  return t;
}

// Round to nearest for the 16-bit drivers, restored when the call ends.
class RoundToNearest {
 public:
  explicit RoundToNearest(bool wanted) : saved_(_mm_getcsr()), changed_(wanted && (saved_ & 0x6000) != 0) {
    if (changed_) _mm_setcsr(saved_ & ~0x6000u);
  }
  ~RoundToNearest() {
    if (changed_) _mm_setcsr((_mm_getcsr() & ~0x6000u) | (saved_ & 0x6000u));
  }
  RoundToNearest(const RoundToNearest&) = delete;
  RoundToNearest& operator=(const RoundToNearest&) = delete;

 private:
  u32 saved_;
  bool changed_;
};

// The bytes of one column-sum block: channels (R + 64) elements, R the width rounded up to 64; 0 where
// that does not fit an i32 (the allocation then fails).
i32 sumBlockBytes(AreaSize roi, i32 type, i32 channels) {
  const i64 rounded = (i64(roi.width) + 63) / 64 * 64;
  const i64 bytes = i64(channels) * (rounded + 64) * (type == 0 ? 2 : 4);
  return bytes <= INT32_MAX ? i32(bytes) : 0;
}

// What the rows of a 5x5 call share.
struct Rows5x5 {
  const u8* src;  // the window's top-left element for output row 0
  i32 srcStep;
  u8* dst;
  i32 dstStep;
  i32 height, nRow, nCol;
  LowpassRowKernel row;
  LowpassColumnKernel init, update;
  u8* blocks;
  i32 blockBytes;
  bool roundToNearest;
  i32 q, m, threads;  // the split: q rows a thread, the last also the m left over
};

// Output rows first .. first + count - 1 with the sum block given.
void lowpassRows5x5(const Rows5x5& r, i32 first, i32 count, u8* sums) {
  if (count <= 0) return;
  const u8* src = r.src + i64(first) * r.srcStep;
  u8* dst = r.dst + i64(first) * r.dstStep;
  r.init(src, sums, r.nCol, r.srcStep);
  for (i32 y = 0; y + 1 < count; ++y) {
    r.row(sums, dst, r.nRow);
    r.update(src, sums, r.nCol, r.srcStep);
    src += r.srcStep, dst += r.dstStep;
  }
  r.row(sums, dst, r.nRow);
  _mm_sfence();
}

// The share of thread t of the parallel 5x5 form.
void ownFilterLowpass5x5RowsTask(const Rows5x5& r, i32 t) {
  const RoundToNearest rounding(r.roundToNearest);
  const i32 count = r.q + (t == r.threads - 1 ? r.m : 0);
  lowpassRows5x5(r, t * r.q, count, r.blocks + i64(t) * r.blockBytes);
}

struct Worker {
  const Rows5x5* rows;
  i32 t;
};
void* runWorker(void* argument) {
  const Worker& w = *static_cast<const Worker*>(argument);
  ownFilterLowpass5x5RowsTask(*w.rows, w.t);
  return nullptr;
}

constexpr i32 kMostThreads = 64;

}  // namespace

const LowpassKernelTables kLowpassKernelTables = makeTables();

PrimStatus ownoxaiFilterLowpass3x3(const void* src, i32 srcStep, void* dst, i32 dstStep, AreaSize roi, i32 type,
                                   i32 channels) {
  const LowpassColumnKernel column = kLowpassKernelTables.column3x3[2 * type];
  const LowpassRowKernel rowKernel = kLowpassKernelTables.row3x3[4 * type + channels];
  u8* sums = ownMalloc_8u(sumBlockBytes(roi, type, channels));
  if (!sums) return StatusAllocFailed;
  const RoundToNearest rounding(type == 1);
  const u8* in = static_cast<const u8*>(src) + (-i64(srcStep) - (channels << type));
  u8* out = static_cast<u8*>(dst);
  for (i32 y = 0; y < roi.height; ++y) {
    column(in, sums, channels * (roi.width + 2), srcStep);
    rowKernel(sums, out, channels * roi.width);
    in += srcStep, out += dstStep;
  }
  ownFree(sums);
  _mm_sfence();
  return StatusOk;
}

PrimStatus ownoxaiFilterLowpass5x5(const void* src, i32 srcStep, void* dst, i32 dstStep, AreaSize roi, i32 type,
                                   i32 channels) {
  const i32 offered = std::clamp<i32>(ownGetNumThreads(), 1, kMostThreads);
  const i32 blockBytes = sumBlockBytes(roi, type, channels);
  const RoundToNearest rounding(type == 1);
  if (blockBytes == 0) return StatusAllocFailed;
  Rows5x5 r{static_cast<const u8*>(src) + (-2 * i64(srcStep) - 2 * (channels << type)),
            srcStep,
            static_cast<u8*>(dst),
            dstStep,
            roi.height,
            channels * roi.width,
            channels * (roi.width + 4),
            kLowpassKernelTables.row5x5[4 * type + channels],
            kLowpassKernelTables.init5x5[type],
            kLowpassKernelTables.update5x5[type],
            nullptr,
            blockBytes,
            type == 1,
            roi.height,
            0,
            1};
  const bool serial =
      offered == 1 || type == 2 || (type == 0 && channels == 1) || (type == 1 && channels <= 3 && roi.height < 400);
  if (serial) {
    r.blocks = ownMalloc_8u(blockBytes);
    if (!r.blocks) return StatusAllocFailed;
    lowpassRows5x5(r, 0, roi.height, r.blocks);
  } else {
    const i64 total = i64(offered) * blockBytes;
    r.blocks = total <= INT32_MAX ? ownMalloc_8u(i32(total)) : nullptr;
    if (!r.blocks) return StatusAllocFailed;
    r.threads = std::min(offered, std::clamp<i32>(ownGetNumThreads(), 1, kMostThreads));
    r.q = roi.height / r.threads, r.m = roi.height % r.threads;
    // Each share is independent of the others: one whose thread cannot start runs on this thread.
    Worker workers[kMostThreads];
    pthread_t handles[kMostThreads];
    bool started[kMostThreads] = {};
    for (i32 t = 1; t < r.threads; ++t) {
      workers[t] = {&r, t};
      started[t] = pthread_create(&handles[t], nullptr, runWorker, &workers[t]) == 0;
    }
    ownFilterLowpass5x5RowsTask(r, 0);
    for (i32 t = 1; t < r.threads; ++t) {
      if (started[t]) pthread_join(handles[t], nullptr);
      else ownFilterLowpass5x5RowsTask(r, t);
    }
  }
  ownFree(r.blocks);
  return StatusOk;
}

}  // namespace oxavc
