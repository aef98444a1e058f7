// The H.264 CABAC encoder (H.264 9.3): the state record, context initialisation (9.3.1.1), the bin
// coders (9.3.4.2, 9.3.4.4, 9.3.4.5) and the residual block coder (7.3.5.3.3). Arithmetic coding is
// serial, so this is scalar code: the coder's registers live in locals, and the bits that leave the
// low register are added into the stream as a number, a carry running back through written bytes.
#include <algorithm>
#include <array>
#include <cstring>

#include "frame/export.h"
#include "oxacore.h"

namespace oxavc {
namespace {

#include "h264/coding/tables/cabac.inc"

static_assert(sizeof(CabacEncState) == 504);

// rangeTabLPS by state byte (pStateIdx | valMPS << 6, 0..127) and qCodIRangeIdx: s * 4 + q.
constexpr auto kRangeLPS = [] {
  std::array<u8, 512> t{};
  for (int s = 0; s < 128; ++s)
    for (int q = 0; q < 4; ++q) t[std::size_t(4 * s + q)] = kCabacStateTables[s % 64 * 7 + 1 + q];
  return t;
}();

// The state byte after coding bin b in state byte s, at b * 128 + s (Table 9-45 folded into bytes).
constexpr auto kNextState = [] {
  std::array<u8, 256> t{};
  for (int b = 0; b < 2; ++b)
    for (int s = 0; s < 128; ++s) {
      const int index = s & 63, mps = s >> 6;
      int next;
      if (index == 63) next = s;
      else if (b == mps) next = kCabacStateTables[index * 7 + 6] | mps << 6;
      else next = kCabacStateTables[index * 7 + 5] | (index == 0 ? 1 - mps : mps) << 6;
      t[std::size_t(128 * b + s)] = u8(next);
    }
  return t;
}();

// Table 9-43 with a 64th entry equal to the 63rd, so that a map of 64 flags has its increments.
constexpr auto k8x8Increments = [] {
  std::array<std::array<u8, 3>, 64> t{};
  for (int i = 0; i < 64; ++i)
    for (int c = 0; c < 3; ++c) t[std::size_t(i)][std::size_t(c)] = kCabac8x8Increments[std::min(i, 62)][1 + c];
  return t;
}();

// Context initialisation (9.3.1.1): column 0 for I slices, 1 + cabac_init_idc for P and B slices.
void initContexts(u8* states, int first, int last, int column, i32 sliceQp) {
  const int q = std::clamp(sliceQp, 0, 51);
  for (int k = first; k <= last; ++k) {
    const int m = kCabacInitPairs[9 * k + 1 + 2 * column], n = kCabacInitPairs[9 * k + 2 + 2 * column];
    const int pre = std::clamp(((m * q) >> 4) + n, 1, 126);
    states[k] = u8(pre <= 63 ? 63 - pre : (pre - 64) | 64);
  }
  // end_of_slice_flag and the I_PCM bin: state 63, which codes terminate bins.
  states[276] = 63;
}

void ownCabacInitContextsI_H264(CabacEncState* state, i32 sliceQp) {
  initContexts(state->ctxState, 0, 10, 0, sliceQp);
  initContexts(state->ctxState, 60, 459, 0, sliceQp);
}
void ownCabacInitContextsPB_H264(CabacEncState* state, i32 sliceQp, i32 cabacInitIdc) {
  initContexts(state->ctxState, 11, 459, 1 + cabacInitIdc, sliceQp);
}

// The coder

inline u32 bigEndian(u32 v) { return __builtin_bswap32(v); }
inline std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The registers of a state, in locals while bins are coded; the word pointer stays in the record, as
// only a completed word or a carry needs it. Addresses are numbers: at bit offset 0 the current word
// lies just before the buffer and is never read or stored.
struct Coder {
  CabacEncState& st;
  u32 low, range, freeBits, word;

  explicit Coder(CabacEncState& s) : st(s), low(s.codILow), range(s.codIRange), freeBits(s.freeBits), word(s.curWord) {}
  void store() const { st.codILow = low, st.codIRange = range, st.freeBits = freeBits, st.curWord = word; }

  std::uintptr_t cur() const { return address(st.pCurWord); }
  std::uintptr_t start() const { return address(st.pBufStart); }
  void storeWord(std::uintptr_t at, u32 value) const {
    if (at >= start()) {
      const u32 bytes = bigEndian(value);
      std::memcpy(reinterpret_cast<void*>(at), &bytes, 4);
    }
  }
  // A carry out of the current word into the bytes before it; it stops at the first byte that does
  // not wrap, at the latest at the always-0 first bit before the slice data.
  [[gnu::noinline]] void carry() const {
    for (std::uintptr_t p = cur() - 1, first = start(); p >= first; --p)
      if (++*reinterpret_cast<u8*>(p) != 0) break;
  }

  // Puts the bits that leave the low register: `shifted` is low' shifted by n, and n of its bits (with
  // a carry above them) leave. A word goes to the buffer when it is complete; until then its bits live
  // in `word` alone. False, before anything in the record changes, when the bits would open a word at
  // or past the end.
  bool output(u32 shifted, int n) {
    const u32 bits = shifted >> 10;
    const int left = int(freeBits) - n;
    if (left >= 0) [[likely]] {
      // The bits and their carry end at bit freeBits <= 31: a 32-bit sum, whose overflow is the carry.
      u32 sum;
      if (__builtin_add_overflow(word, bits << left, &sum)) carry();
      word = sum, freeBits = u32(left);
    } else {
      if (cur() + 4 >= address(st.pBufEnd)) return false;
      const u64 above = u64(word) << 32;
      const u64 t = above + (u64(bits) << (left + 32));
      if (t < above) carry();
      storeWord(cur(), u32(t >> 32));
      st.pCurWord += 1;
      word = u32(t), freeBits = u32(left + 32);
    }
    low = shifted & 0x3FF;
    return true;
  }

  // EncodeDecision (9.3.4.2) on a state byte; a state of 63 codes terminate bins (9.3.4.5).
  bool decision(u8& state, u32 bin) {
    const u32 s = state & 127u;
    const u32 lps = kRangeLPS[4 * s + ((range >> 6) & 3)];
    u32 low1 = low, range1 = range - lps;
    if (bin != s >> 6) low1 += range1, range1 = lps;
    const int n = 8 - (31 - __builtin_clz(range1));
    if (!output(low1 << n, n)) return false;
    range = range1 << n;
    state = kNextState[128 * bin + s];
    return true;
  }

  // EncodeBypass (9.3.4.4): low' = 2 low (+ range); one bit leaves, with no further shift.
  bool bypass(u32 bin) { return output((low << 1) + (bin ? range : 0), 1); }
};

// State and stream control

constexpr std::uintptr_t endOf(std::uintptr_t stream, u32 bufSize) {
  // pStream + bufSize - 4 rounded up to a word; the buffer's last word is never opened.
  return stream + ((std::uintptr_t(bufSize) - 4 + 3) & ~std::uintptr_t(3));
}

PrimStatus initChecks(const void* state, const u8* pStream, u32 bitOffset, u32 bufSize, i32 cabacInitIdc) {
  if (anyNull(state, pStream)) return StatusNullPointer;
  if (cabacInitIdc < -1 || cabacInitIdc > 2) return StatusParamOutOfBounds;
  if (bufSize == 0) return StatusSizeNotAllowed;
  if (address(pStream) % 4) return StatusStreamUnaligned;
  // The word that holds the byte before the slice data must lie inside the buffer.
  const u64 firstByte = (u64(bitOffset) + 7) / 8;
  if ((firstByte + 3) / 4 * 4 > bufSize) return StatusSizeNotAllowed;
  return StatusOk;
}

void initState(CabacEncState* s, u8* pStream, u32 bitOffset, u32 bufSize, i32 sliceQp, i32 cabacInitIdc) {
  s->codILow = 0, s->codIRange = 510;
  s->pBufStart = pStream;
  s->pBufEnd = reinterpret_cast<u8*>(endOf(address(pStream), bufSize));
  s->startBitOffset = bitOffset;
  if (bitOffset % 8) pStream[bitOffset / 8] |= u8(0xFF >> (bitOffset % 8));
  const u32 first = (bitOffset + 7) / 8;
  if (first == 0) {
    s->pCurWord = reinterpret_cast<u32*>(address(pStream) - 4);
    s->curWord = 0, s->freeBits = 1;
  } else {
    // The aligned word of byte first - 1 holds k bytes up to it; the open positions start at its last bit.
    const u32 k = (first - 1) % 4 + 1;
    u32 word;
    std::memcpy(&word, pStream + (first - k), 4);
    word = bigEndian(word);
    s->pCurWord = reinterpret_cast<u32*>(pStream + (first - k));
    s->curWord = k == 4 ? word : word & ~(0xFFFFFFFFu >> (8 * k));
    s->freeBits = 33 - 8 * k;
  }
  if (cabacInitIdc < 0) ownCabacInitContextsI_H264(s, sliceQp);
  else ownCabacInitContextsPB_H264(s, sliceQp, cabacInitIdc);
}

PrimStatus cabacInit(CabacEncState* pState, u8* pStream, u32 bitOffset, u32 bufSize, i32 SliceQP, i32 cabacInitIdc) {
  if (const PrimStatus status = initChecks(pState, pStream, bitOffset, bufSize, cabacInitIdc); status != StatusOk)
    return status;
  initState(pState, pStream, bitOffset, bufSize, SliceQP, cabacInitIdc);
  return StatusOk;
}

PrimStatus cabacInitAlloc(CabacEncState** ppState, u8* pStream, u32 bitOffset, u32 bufSize, i32 SliceQP,
                          i32 cabacInitIdc) {
  if (const PrimStatus status = initChecks(ppState, pStream, bitOffset, bufSize, cabacInitIdc); status != StatusOk)
    return status;
  auto* state = static_cast<CabacEncState*>(oxaMalloc(i32(sizeof(CabacEncState))));
  if (state == nullptr) return StatusOutOfMemory;
  // Zeroed first, so that contexts the slice type leaves alone hold a defined state.
  std::memset(state, 0, sizeof *state);
  initState(state, pStream, bitOffset, bufSize, SliceQP, cabacInitIdc);
  *ppState = state;
  return StatusOk;
}

PrimStatus cabacFree(CabacEncState* pState) {
  if (pState == nullptr) return StatusNullPointer;
  oxaFree(pState);
  return StatusOk;
}

PrimStatus cabacGetSize(u32* pSize) {
  if (pSize == nullptr) return StatusNullPointer;
  *pSize = sizeof(CabacEncState);
  return StatusOk;
}

PrimStatus cabacSetStream(u8* pStream, u32 bufSize, CabacEncState* pState) {
  if (anyNull(pState, pStream) || pState->pCurWord == nullptr) return StatusNullPointer;
  if (bufSize == 0) return StatusSizeNotAllowed;
  if (address(pStream) % 4) return StatusStreamUnaligned;
  const std::intptr_t written = std::intptr_t(address(pState->pCurWord) - address(pState->pBufStart));
  const std::intptr_t newEnd = std::intptr_t(endOf(address(pStream), bufSize) - address(pStream));
  if (newEnd <= written) return StatusSizeNotAllowed;
  if (newEnd <= std::intptr_t(address(pState->pBufEnd) - address(pState->pBufStart))) return StatusSizeNotAllowed;
  pState->pCurWord = reinterpret_cast<u32*>(address(pStream) + std::uintptr_t(written));
  pState->pBufEnd = reinterpret_cast<u8*>(address(pStream) + std::uintptr_t(newEnd));
  pState->pBufStart = pStream;
  return StatusOk;
}

PrimStatus cabacGetStreamSize(u32* pBitCount, const CabacEncState* pState) {
  if (anyNull(pBitCount, pState)) return StatusNullPointer;
  const u32 n = u32(address(pState->pCurWord) - address(pState->pBufStart)) * 8 + 32 - pState->freeBits;
  const u32 header = (pState->startBitOffset + 7) & ~7u;
  *pBitCount = n == 0xFFFFFFFFu ? 0 : std::max(n, header);
  return StatusOk;
}

PrimStatus cabacGetContexts(const CabacEncState* pState, u32 firstIdx, u8* pDst, u32 count) {
  if (anyNull(pState, pDst)) return StatusNullPointer;
  if (u64(firstIdx) + count > 460) return StatusParamOutOfBounds;
  std::memcpy(pDst, pState->ctxState + firstIdx, count);
  return StatusOk;
}

PrimStatus cabacTerminateSlice(u32* pByteCount, CabacEncState* pState) {
  if (anyNull(pByteCount, pState) || pState->pCurWord == nullptr) return StatusNullPointer;
  Coder c(*pState);
  const std::uintptr_t cur = c.cur(), start = c.start(), end = address(pState->pBufEnd);
  // EncodeFlush (9.3.4.5): bits 9 and 8 of low, then the stop bit, in the next three positions.
  const u64 t = (u64(c.word) << 32) + (u64(((c.low >> 7) | 1) & 7) << (c.freeBits + 29));
  c.storeWord(cur, u32(t >> 32));
  if (c.freeBits < 3) {
    if (cur + 4 >= end) return StatusAllocFailed;
    c.storeWord(cur + 4, u32(t));
  }
  *pByteCount = u32(std::intptr_t(cur - start) + std::intptr_t((42 - c.freeBits) / 8));
  pState->codIRange = pState->codILow = pState->freeBits = pState->curWord = 0;
  pState->pCurWord = nullptr, pState->pBufStart = pState->pBufEnd = nullptr;
  return StatusOk;
}

// Bins

// The single-bin coders store their few registers one by one: merged into a vector store they would
// cost more than they save (GCC's straight-line vectoriser merges them).
#if !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
PrimStatus encodeBin(u32 ctxIdx, u32 binVal, CabacEncState* pState) {
  if (pState == nullptr || pState->pCurWord == nullptr) return StatusNullPointer;
  if (binVal > 1 || ctxIdx >= 460) return StatusParamOutOfBounds;
  u8& state = pState->ctxState[ctxIdx];
  Coder c(*pState);
  if (!c.decision(state, binVal)) return StatusOutputFull;
  c.store();
  return StatusOk;
}

PrimStatus encodeBypass(u32 binVal, CabacEncState* pState) {
  if (pState == nullptr || pState->pCurWord == nullptr) return StatusNullPointer;
  if (binVal > 1) return StatusParamOutOfBounds;
  Coder c(*pState);
  if (!c.bypass(binVal)) return StatusOutputFull;
  pState->codILow = c.low, pState->freeBits = c.freeBits, pState->curWord = c.word;  // the range stays
  return StatusOk;
}
#if !defined(__clang__)
#pragma GCC pop_options
#endif

// Residual blocks (7.3.5.3.3, 9.3.3.1.3)

struct Category {
  u8 maxCoeff, mapOffset, levelOffset;
};
constexpr Category kCategories[6] = {{16, 0, 0}, {15, 15, 10}, {16, 29, 20}, {4, 44, 30}, {15, 47, 39}, {64, 0, 0}};

// The most bytes one coefficient can output: two map bins and fourteen level bins of at most 7 bits
// and 64 bypass bins (a 32-bit magnitude's suffix and its sign).
constexpr u32 kWorstBytesPerCoeff = (16 * 7 + 64 + 7) / 8;

template <class Coef>
PrimStatus encodeResidual(const Coef* pCoeffs, i32 lastIdx, u32 ctxBlockCat, u32 numC8x8Shift, u32 frameFlag,
                          CabacEncState* pState) {
  if (anyNull(pCoeffs, pState) || pState->pCurWord == nullptr) return StatusNullPointer;
  if (ctxBlockCat > 5 || frameFlag > 1) return StatusParamOutOfBounds;
  if (numC8x8Shift != 0 && ctxBlockCat != 3) return StatusArgNotAllowed;
  const int shift = int(numC8x8Shift & 1);
  const int maxCoeff = kCategories[ctxBlockCat].maxCoeff << (ctxBlockCat == 3 ? shift : 0);
  if (numC8x8Shift > 1 || lastIdx >= maxCoeff || (lastIdx >= 0 && pCoeffs[lastIdx] == 0)) return StatusArgNotAllowed;

  const bool eight = ctxBlockCat == 5;
  const u32 sigBase = eight ? (frameFlag ? 402 : 436) : (frameFlag ? 105 : 277) + kCategories[ctxBlockCat].mapOffset;
  const u32 lastBase = eight ? (frameFlag ? 417 : 451) : (frameFlag ? 166 : 338) + kCategories[ctxBlockCat].mapOffset;
  const u32 levelBase = eight ? 426 : 227 + kCategories[ctxBlockCat].levelOffset;
  u8* const ctx = pState->ctxState;

  // A copy of the state only when the room left might not hold the block.
  Coder c(*pState);
  const bool mayFill = address(pState->pBufEnd) - c.cur() < u64(maxCoeff) * kWorstBytesPerCoeff + 8;
  alignas(16) CabacEncState saved;
  if (mayFill) std::memcpy(&saved, pState, sizeof saved);
  const auto fail = [&] {
    if (!mayFill) return StatusOutputFull;  // the room checked above holds every block
    // Take back a carry that left the entry's current word, then the whole state.
    const std::uintptr_t entry = address(saved.pCurWord), first = address(saved.pBufStart);
    u32 now = c.word;
    if (c.cur() != entry && entry >= first) {
      std::memcpy(&now, reinterpret_cast<const void*>(entry), 4);
      now = bigEndian(now);
    }
    if (now < saved.curWord)
      for (std::uintptr_t p = entry - 1; p >= first; --p)
        if ((*reinterpret_cast<u8*>(p))-- != 0) break;
    std::memcpy(pState, &saved, sizeof saved);
    return StatusOutputFull;
  };

  const int numSig = lastIdx == maxCoeff - 1 ? maxCoeff - 1 : maxCoeff;
  for (int i = 0; i < numSig; ++i) {
    const bool significant = pCoeffs[i] != 0;
    const u32 inc = eight              ? k8x8Increments[std::size_t(i)][frameFlag ? 0 : 1]
                    : ctxBlockCat == 3 ? u32(std::min(i >> shift, 2))
                                       : u32(i);
    if (!c.decision(ctx[sigBase + inc], significant)) return fail();
    if (!significant) continue;
    const u32 lastInc = eight ? k8x8Increments[std::size_t(i)][2] : inc;
    if (!c.decision(ctx[lastBase + lastInc], i == lastIdx)) return fail();
    if (i == lastIdx) break;
  }

  if (lastIdx >= 0) {
    int equalOne = 0, aboveOne = 0;
    const int aboveLimit = ctxBlockCat == 3 ? 3 : 4;
    for (int i = lastIdx; i >= 0; --i) {
      const i32 value = pCoeffs[i];
      if (value == 0) continue;
      const u32 a = value < 0 ? 0u - u32(value) : u32(value);
      if (!c.decision(ctx[levelBase + (aboveOne ? 0 : u32(std::min(4, 1 + equalOne)))], a > 1)) return fail();
      if (a == 1) {
        ++equalOne;
      } else {
        u8& prefix = ctx[levelBase + 5 + u32(std::min(aboveOne, aboveLimit))];
        const u32 ones = std::min(a, 15u) - 2;
        for (u32 k = 0; k < ones; ++k)
          if (!c.decision(prefix, 1)) return fail();
        if (a <= 14) {
          if (!c.decision(prefix, 0)) return fail();
        } else {
          // The suffix a - 15 as a 0-th order Exp-Golomb code in bypass bins (9.3.2.3).
          u64 v = a - 15;
          int k = 0;
          for (; v >= (u64(1) << k); v -= u64(1) << k, ++k)
            if (!c.bypass(1)) return fail();
          if (!c.bypass(0)) return fail();
          while (k-- > 0)
            if (!c.bypass(u32(v >> k) & 1)) return fail();
        }
        ++aboveOne;
      }
      if (!c.bypass(value < 0)) return fail();
    }
  }
  c.store();
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiCABACGetSize_H264, cabacGetSize)
OXAVC_EXPORT(oxaiCABACInit_H264, cabacInit)
OXAVC_EXPORT(oxaiCABACInitAlloc_H264, cabacInitAlloc)
OXAVC_EXPORT(oxaiCABACFree_H264, cabacFree)
OXAVC_EXPORT(oxaiCABACSetStream_H264, cabacSetStream)
OXAVC_EXPORT(oxaiCABACGetStreamSize_H264, cabacGetStreamSize)
OXAVC_EXPORT(oxaiCABACGetContexts_H264, cabacGetContexts)
OXAVC_EXPORT(oxaiCABACTerminateSlice_H264, cabacTerminateSlice)
OXAVC_EXPORT(oxaiCABACEncodeBin_H264, encodeBin)
OXAVC_EXPORT(oxaiCABACEncodeBinBypass_H264, encodeBypass)
OXAVC_EXPORT(oxaiCABACEncodeResidualBlock_H264_16s, encodeResidual<i16>)
OXAVC_EXPORT(oxaiCABACEncodeResidualBlock_H264_32s, encodeResidual<i32>)

}  // namespace oxavc
