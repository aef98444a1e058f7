// The H.264 CABAC encoder (H.264 9.3): the state record, context initialisation (9.3.1.1), the bin
// coders (9.3.4.2, 9.3.4.4, 9.3.4.5) and the residual block coder (7.3.5.3.3). Arithmetic coding is
// serial, so this is scalar code: the coder's registers live in locals, and the bits that leave the
// low register are added into the stream as a number, a carry running back through written bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "frame/export.h"
#include "oxacore.h"

namespace oxavc {
namespace {

#include "h264/coding/tables/cabac.inc"

static_assert(sizeof(CabacEncState) == 504);

// rangeTabLPS by state byte (pStateIdx | valMPS << 6, 0..127) and codIRange >> 6 (4..7, qCodIRangeIdx
// + 4): s * 4 + (codIRange >> 6), so that the range needs no mask.
constexpr auto kRangeLPS = [] {
  std::array<u8, 4 * 128 + 4> t{};
  for (int s = 0; s < 128; ++s)
    for (int q = 0; q < 4; ++q) t[std::size_t(4 * s + 4 + q)] = kCabacStateTables[s % 64 * 7 + 1 + q];
  return t;
}();

// The renormalisation shift after a least probable symbol, beside each entry of kRangeLPS: the shift
// that brings the entry to 256..511. It is read with the entry, so that no bit scan waits on the range.
constexpr auto kLpsShift = [] {
  std::array<u8, kRangeLPS.size()> t{};
  for (std::size_t i = 0; i < t.size(); ++i)
    if (kRangeLPS[i] != 0) t[i] = u8(std::countl_zero(u32(kRangeLPS[i])) - 23);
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

// The three tables of a decision in one object, so that one base register reaches them all.
struct DecisionTables {
  std::array<u8, kRangeLPS.size()> rangeLps, lpsShift;
  std::array<u8, kNextState.size()> nextState;
};
alignas(64) constexpr DecisionTables kDecision{kRangeLPS, kLpsShift, kNextState};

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

// A carry out of the word at `cur` into the bytes before it; it stops at the first byte that does not
// wrap, at the latest at the always-0 first bit before the slice data.
[[gnu::noinline, gnu::cold]] void carry(std::uintptr_t cur, std::uintptr_t first) {
  for (std::uintptr_t p = cur - 1; p >= first; --p)
    if (++*reinterpret_cast<u8*>(p) != 0) break;
}

// Stores a completed word; at bit offset 0 the first word lies just before the buffer and is dropped.
inline void storeWord(std::uintptr_t at, std::uintptr_t first, u32 value) {
  if (at >= first) {
    const u32 bytes = bigEndian(value);
    std::memcpy(reinterpret_cast<void*>(at), &bytes, 4);
  }
}

// `condition` ? a : b by a conditional move. Compilers branch on a ternary whose paths differ after
// it, and a decision's MPS or LPS is a coin toss for the branch predictor.
inline u32 moveIf(u32 condition, u32 a, u32 b) {
  asm("test %1, %1\n\tcmovnz %2, %0" : "+r"(b) : "r"(condition), "rm"(a) : "cc");
  return b;
}

// EncodeDecision (9.3.4.2) without its output: what low gains, and the range after the decision; the
// state byte moves on (Table 9-45). A state of 63 codes terminate bins (9.3.4.5). The range is
// 256..510 (it is nowhere else set); the index is masked all the same, so that a record altered by its
// owner cannot take the look-up outside the table, and every shift stays below 8.
struct Step {
  u32 add, range;
  int bits;  // the renormalisation shift, 0..7

  // x 2^bits, x < 2^56.
  template <class T>
  T renormalise(T x) const {
    return x << bits;
  }
  int shift() const { return bits; }
};
[[gnu::always_inline]] inline Step decide(u8& state, u32 range, u32 bin) {
  const u32 s = state & 127u, q = (range >> 6) & 7;
  const u32 lps = kDecision.rangeLps[4 * s + q], lpsShift = kDecision.lpsShift[4 * s + q];
  const u32 mpsRange = range - lps;
  const u32 isLps = bin ^ (s >> 6);
  const u32 next = moveIf(isLps, lps, mpsRange), add = moveIf(isLps, mpsRange, 0);
  // After the most probable symbol the range is 128..509 for any valid range: one shift or none.
  const u32 shift = moveIf(isLps, lpsShift, u32(mpsRange < 256));
  state = kDecision.nextState[128 * bin + s];
  return {add, next, int(shift)};
}

// The registers of a state, in locals while single bins are coded; the word pointer stays in the
// record, as only a completed word or a carry needs it. Addresses are numbers: at bit offset 0 the
// current word lies just before the buffer and is never read or stored.
struct Coder {
  CabacEncState& st;
  u32 low, range, freeBits, word;

  explicit Coder(CabacEncState& s) : st(s), low(s.codILow), range(s.codIRange), freeBits(s.freeBits), word(s.curWord) {}

  std::uintptr_t cur() const { return address(st.pCurWord); }
  std::uintptr_t start() const { return address(st.pBufStart); }

  // Puts the bits that leave the low register and complete the current word: `shifted` is low'
  // shifted by n, and n of its bits (with a carry above them) leave, more than the word's freeBits (the
  // bins that fit the word are coded in place, without a Coder). The completed word goes to the buffer;
  // the rest of the bits open the next. False, before anything in the record changes, when that word
  // would open at or past the end.
  bool output(u32 shifted, int n) {
    const u32 bits = shifted >> 10;
    const int left = int(freeBits) - n;  // below 0
    if (cur() + 4 >= address(st.pBufEnd)) return false;
    const u64 above = u64(word) << 32;
    const u64 t = above + (u64(bits) << (left + 32));
    if (t < above) carry(cur(), start());
    storeWord(cur(), start(), u32(t >> 32));
    st.pCurWord += 1;
    word = u32(t), freeBits = u32(left + 32);
    low = shifted & 0x3FF;
    return true;
  }
};

// The coder of a residual block, whose bins stay in registers from the first to the last. `acc`
// holds the low register in its 10 low bits and, added above them, the `pending` bits of the current
// word output so far, with a carry above those; a carry goes into the buffer only when the word is
// complete or the block ends. The record's fields are rebuilt from it once, at the end.
struct BlockCoder {
  u64 acc;
  u32 range;
  int pending;  // 0..32 between bins
  std::uintptr_t cur;
  const std::uintptr_t first, end;

  explicit BlockCoder(const CabacEncState& s)
      : acc(((u64(s.curWord) << 10) >> s.freeBits) + s.codILow),
        range(s.codIRange),
        pending(32 - int(s.freeBits)),
        cur(address(s.pCurWord)),
        first(address(s.pBufStart)),
        end(address(s.pBufEnd)) {}

  // Completes the current word once more than 32 bits are pending (at most 48); false, with nothing
  // stored, when the next word would open at or past the end.
  bool flush() {
    if (cur + 4 >= end) return false;
    const int below = 10 + pending - 32;
    const u64 top = acc >> below;  // the carry and the word
    if (top >> 32) carry(cur, first);
    storeWord(cur, first, u32(top));
    cur += 4, pending -= 32;
    acc &= (u64(1) << below) - 1;
    return true;
  }
  bool decision(u8& state, u32 bin) {
    const Step step = decide(state, range, bin);
    acc = step.renormalise(acc + step.add);
    range = step.renormalise(step.range), pending += step.shift();
    if (pending > 32) [[unlikely]]
      return flush();
    return true;
  }
  // m bypass bins (9.3.4.4) at once, the first the most significant of `bins` (m <= 16): low' is
  // low 2^m + range bins.
  bool bypass(u32 bins, int m) {
    acc = (acc << m) + u64(range) * bins;
    pending += m;
    if (pending > 32) [[unlikely]]
      return flush();
    return true;
  }
  // Up to 64 bypass bins, the first the most significant of `bins`.
  bool bypassLong(u64 bins, int m) {
    for (; m > 16; m -= 16)
      if (!bypass(u32(bins >> (m - 16)) & 0xFFFF, 16)) return false;
    return bypass(u32(bins) & ((1u << m) - 1), m);
  }

  // Writes the registers back into the record that the coder was made from. While no bit has left,
  // low and the word are as they were: a header bit under the first open position (which the
  // coder's always-0 first bit overlaps) stays in the word.
  void store(CabacEncState& s) {
    s.codIRange = range;
    if (cur == address(s.pCurWord) && pending == 32 - int(s.freeBits)) return;
    if (acc >> (10 + pending)) {
      carry(cur, first);
      acc &= (u64(1) << (10 + pending)) - 1;
    }
    s.codILow = u32(acc) & 0x3FF, s.freeBits = u32(32 - pending);
    s.curWord = u32((acc >> 10) << (32 - pending));
    s.pCurWord = reinterpret_cast<u32*>(cur);
  }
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
  storeWord(cur, start, u32(t >> 32));
  if (c.freeBits < 3) {
    if (cur + 4 >= end) return StatusAllocFailed;
    storeWord(cur + 4, start, u32(t));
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
// A decision whose bits complete the current word, out of line: the common bin keeps fewer registers.
[[gnu::noinline, gnu::cold]] PrimStatus binToNewWord(u32 ctxIdx, u32 binVal, CabacEncState* pState) {
  u8 state = pState->ctxState[ctxIdx];
  Coder c(*pState);
  const Step step = decide(state, c.range, binVal);
  if (!c.output(step.renormalise(c.low + step.add), step.shift())) return StatusOutputFull;
  pState->ctxState[ctxIdx] = state;
  pState->codILow = c.low, pState->codIRange = step.renormalise(step.range);
  pState->freeBits = c.freeBits, pState->curWord = c.word;
  return StatusOk;
}

// A decision whose bits stay in the current word; kCarried: the out-of-line form, for the bin whose
// carry runs into the written bytes. The common bin then calls nothing, and keeps all it needs in
// registers that no call must save.
[[gnu::noinline, gnu::cold]] PrimStatus binWithCarry(u32 ctxIdx, u32 binVal, CabacEncState* pState);

template <bool kCarried>
[[gnu::always_inline]] inline PrimStatus binInWord(u32 ctxIdx, u32 binVal, CabacEncState* pState) {
  u8 state = pState->ctxState[ctxIdx];
  const Step step = decide(state, pState->codIRange, binVal);
  const int left = int(pState->freeBits) - step.shift();
  if (left < 0) [[unlikely]]
    return binToNewWord(ctxIdx, binVal, pState);
  // As Coder::output: the bits and their carry end at bit freeBits <= 31 of the word.
  const u32 shifted = step.renormalise(pState->codILow + step.add);
  u32 word;
  if (__builtin_add_overflow(pState->curWord, (shifted >> 10) << left, &word)) [[unlikely]] {
    if constexpr (!kCarried) return binWithCarry(ctxIdx, binVal, pState);
    else carry(address(pState->pCurWord), address(pState->pBufStart));
  }
  pState->ctxState[ctxIdx] = state;
  pState->codILow = shifted & 0x3FF, pState->codIRange = step.renormalise(step.range);
  pState->freeBits = u32(left), pState->curWord = word;
  return StatusOk;
}

PrimStatus binWithCarry(u32 ctxIdx, u32 binVal, CabacEncState* pState) {
  return binInWord<true>(ctxIdx, binVal, pState);
}

PrimStatus encodeBin(u32 ctxIdx, u32 binVal, CabacEncState* pState) {
  if (pState == nullptr || pState->pCurWord == nullptr) [[unlikely]]
    return StatusNullPointer;
  if ((binVal > 1) | (ctxIdx >= 460)) [[unlikely]]
    return StatusParamOutOfBounds;
  return binInWord<false>(ctxIdx, binVal, pState);
}

// EncodeBypass (9.3.4.4): low' = 2 low (+ range); one bit leaves, with no further shift. The bit that
// completes a word, out of line.
[[gnu::noinline, gnu::cold]] PrimStatus bypassToNewWord(u32 binVal, CabacEncState* pState) {
  Coder c(*pState);
  if (!c.output((c.low << 1) + (c.range & (0u - binVal)), 1)) return StatusOutputFull;
  pState->codILow = c.low, pState->freeBits = c.freeBits, pState->curWord = c.word;
  return StatusOk;
}
// freeBits and curWord side by side, read and written as one number (freeBits low): a bin's one load
// then takes both from the previous bin's one store.
static_assert(offsetof(CabacEncState, curWord) == offsetof(CabacEncState, freeBits) + 4);
inline u64 loadOpenWord(const CabacEncState& s) {
  u64 pair;
  std::memcpy(&pair, reinterpret_cast<const u8*>(&s) + offsetof(CabacEncState, freeBits), 8);
  return pair;
}
inline void storeOpenWord(CabacEncState& s, u64 pair) {
  std::memcpy(reinterpret_cast<u8*>(&s) + offsetof(CabacEncState, freeBits), &pair, 8);
}

// Aligned to a cache line: runs of bypass bins were measured slower when this short entry straddled
// three of them.
[[gnu::aligned(64)]] PrimStatus encodeBypass(u32 binVal, CabacEncState* pState) {
  if (pState == nullptr || pState->pCurWord == nullptr) [[unlikely]]
    return StatusNullPointer;
  if (binVal > 1) [[unlikely]]
    return StatusParamOutOfBounds;
  const u64 pair = loadOpenWord(*pState);
  const u32 freeBits = u32(pair);
  if (freeBits == 0) [[unlikely]]
    return bypassToNewWord(binVal, pState);
  // The bit (with a carry above it) goes under the open positions, into the word alone: added to the
  // pair at bit 32 + freeBits - 1, while one open position goes. A carry out of the word is one out
  // of the pair. The pair's low bits are the shift count as they are (freeBits is 1..32), so that the
  // count waits on nothing but the load.
  const u32 shifted = (pState->codILow << 1) + (pState->codIRange & (0u - binVal));
  u64 next;
  if (__builtin_add_overflow(pair - 1, (u64(shifted >> 10) << 31) << (pair & 63), &next)) [[unlikely]]
    carry(address(pState->pCurWord), address(pState->pBufStart));
  pState->codILow = shifted & 0x3FF;  // the range stays
  storeOpenWord(*pState, next);
  return StatusOk;
}
#if !defined(__clang__)
#pragma GCC pop_options
#endif

// Residual blocks (7.3.5.3.3, 9.3.3.1.3)

struct Category {
  u8 maxCoeff, mapOffset, levelOffset, increments;  // the last: the row of kMapIncrements
};
constexpr Category kCategories[6] = {{16, 0, 0, 0},  {15, 15, 10, 0}, {16, 29, 20, 0},
                                     {4, 44, 30, 1}, {15, 47, 39, 0}, {64, 0, 0, 3}};

// ctxIdxInc of significant_coeff_flag and last_significant_coeff_flag by scanning position
// (9.3.3.1.3): rows 0 all but chroma DC and 8x8, 1 and 2 chroma DC of 4 and 8 coefficients, 3 and 4
// significant_coeff_flag of 8x8 blocks in frames and fields, 5 their last_significant_coeff_flag.
constexpr auto kMapIncrements = [] {
  std::array<std::array<u8, 64>, 6> t{};
  for (int i = 0; i < 64; ++i) {
    t[0][std::size_t(i)] = u8(i);
    t[1][std::size_t(i)] = u8(std::min(i, 2));
    t[2][std::size_t(i)] = u8(std::min(i >> 1, 2));
    for (int c = 0; c < 3; ++c) t[std::size_t(3 + c)][std::size_t(i)] = k8x8Increments[std::size_t(i)][std::size_t(c)];
  }
  return t;
}();

// The most bytes one coefficient can output: two map bins and fourteen level bins of at most 7 bits
// and 64 bypass bins (a 32-bit magnitude's suffix and its sign).
constexpr u32 kWorstBytesPerCoeff = (16 * 7 + 64 + 7) / 8;

// coeff_abs_level_minus1 of one coefficient and its sign (9.3.2.3, 9.3.3.1.3): `first` and `prefix`
// are the contexts of its first bin and of the rest of its unary prefix.
template <class Coef>
[[gnu::always_inline]] inline bool encodeLevel(BlockCoder& c, Coef value, u8& first, u8& prefix) {
  const u32 a = value < 0 ? 0u - u32(value) : u32(value), negative = value < 0;
  if (!c.decision(first, a > 1)) return false;
  if (a == 1) return c.bypass(negative, 1);
  for (u32 k = std::min(a, 15u) - 2; k > 0; --k)
    if (!c.decision(prefix, 1)) return false;
  if (a <= 14) return c.decision(prefix, 0) && c.bypass(negative, 1);
  // The suffix a - 15 as a 0-th order Exp-Golomb code (L ones, a zero, the L low bits of a - 14 for
  // L = floor(log2(a - 14))), then the sign: all bypass bins, coded at once.
  const u64 w = u64(a) - 14;
  const int size = 63 - std::countl_zero(w);
  const u64 code = ((((u64(1) << size) - 1) << (size + 1)) | (w - (u64(1) << size))) << 1 | negative;
  return c.bypassLong(code, 2 * size + 2);
}

template <class Coef>
PrimStatus encodeResidual(const Coef* pCoeffs, i32 lastIdx, u32 ctxBlockCat, u32 numC8x8Shift, u32 frameFlag,
                          CabacEncState* pState) {
  if (anyNull(pCoeffs, pState) || pState->pCurWord == nullptr) return StatusNullPointer;
  if (ctxBlockCat > 5 || frameFlag > 1) return StatusParamOutOfBounds;
  if (numC8x8Shift != 0 && ctxBlockCat != 3) return StatusArgNotAllowed;
  const Category& category = kCategories[ctxBlockCat];
  const int shift = int(numC8x8Shift & 1);
  const int maxCoeff = category.maxCoeff << shift;
  if (numC8x8Shift > 1 || lastIdx >= maxCoeff || (lastIdx >= 0 && pCoeffs[lastIdx] == 0)) return StatusArgNotAllowed;

  const bool eight = ctxBlockCat == 5;
  const u32 sigBase = eight ? (frameFlag ? 402 : 436) : (frameFlag ? 105 : 277) + category.mapOffset;
  const u32 lastBase = eight ? (frameFlag ? 417 : 451) : (frameFlag ? 166 : 338) + category.mapOffset;
  u8* const ctx = pState->ctxState;
  u8* const levelCtx = ctx + (eight ? 426 : 227 + category.levelOffset);
  const u8* const sigInc =
      kMapIncrements[std::size_t(category.increments + shift + (eight ? 1 - frameFlag : 0))].data();
  const u8* const lastInc = kMapIncrements[eight ? 5 : std::size_t(category.increments + shift)].data();

  // A copy of the state only when the room left might not hold the block.
  BlockCoder c(*pState);
  const bool mayFill = c.end - c.cur < u64(maxCoeff) * kWorstBytesPerCoeff + 8;
  alignas(16) CabacEncState saved;
  if (mayFill) std::memcpy(&saved, pState, sizeof saved);
  const auto fail = [&] {
    if (!mayFill) return StatusOutputFull;  // the room checked above holds every block
    // Take back a carry that left the entry's current word (carries wait in the coder until their
    // word is complete), then the whole state.
    const std::uintptr_t entry = address(saved.pCurWord), first = address(saved.pBufStart);
    if (c.cur != entry && entry >= first) {
      u32 now;
      std::memcpy(&now, reinterpret_cast<const void*>(entry), 4);
      if (bigEndian(now) < saved.curWord)
        for (std::uintptr_t p = entry - 1; p >= first; --p)
          if ((*reinterpret_cast<u8*>(p))-- != 0) break;
    }
    std::memcpy(pState, &saved, sizeof saved);
    return StatusOutputFull;
  };

  // The significance map: a negative lastIdx codes every flag by its coefficient and no last one;
  // a last coefficient at the end of the block has its flags implied.
  u64 nonZero = 0;
  const int mapped = lastIdx < 0 ? maxCoeff : lastIdx;
  for (int i = 0; i < mapped; ++i) {
    const bool significant = pCoeffs[i] != 0;
    nonZero |= u64(significant) << i;
    if (!c.decision(ctx[sigBase + sigInc[i]], significant)) return fail();
    if (significant && !c.decision(ctx[lastBase + lastInc[i]], 0)) return fail();
  }
  if (lastIdx >= 0) {
    if (lastIdx < maxCoeff - 1 &&
        !(c.decision(ctx[sigBase + sigInc[lastIdx]], 1) && c.decision(ctx[lastBase + lastInc[lastIdx]], 1)))
      return fail();
    nonZero |= u64(1) << lastIdx;
    // The levels in reverse scanning order: the first bin's context counts the levels of 1 until one
    // is above 1, the prefix's those above 1, up to 4 (3 in chroma DC).
    const u32 aboveLimit = ctxBlockCat == 3 ? 3 : 4;
    u32 equalOne = 0, aboveOne = 0;
    do {
      const int i = 63 - std::countl_zero(nonZero);
      nonZero &= ~(u64(1) << i);
      const Coef value = pCoeffs[i];
      u8& first = levelCtx[aboveOne ? 0 : std::min(4u, 1 + equalOne)];
      if (!encodeLevel(c, value, first, levelCtx[5 + std::min(aboveOne, aboveLimit)])) return fail();
      const bool one = value == 1 || value == -1;
      equalOne += one, aboveOne += !one;
    } while (nonZero != 0);
  }
  c.store(*pState);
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
