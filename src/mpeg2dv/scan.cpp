// Scans: an 8x8 block reordered between raster order and the zigzag or an alternate scan
// (ISO/IEC 13818-2 7.3).
//
// Each direction is a fixed permutation of 64 words, planned at compile time from the scan table.
// The destination is cut into sixteen quarters of four words, and the quarters are paired into
// registers (one stored with movq, the other with movhps; adjacent ones with one store) so that
// the source words of a pair lie in as few 8-word windows of the source as possible; each window
// is an unaligned load and one pshufb into its register. The zigzag's inverse then needs 21
// shuffles where whole destination rows need 36. A count below 20 keeps only that many non-zero
// coefficients; that case is settled after the permutation, and only where the block holds more.
#include <array>
#include <utility>

#include "common/simd.h"
#include "common/tables.h"
#include "frame/export.h"
#include "mpeg2dv/block_words.h"

namespace oxavc {
namespace {

// The permutations, each from destination position to source position: the three scans, then their
// inverses.
using Order = std::array<u8, 64>;
constexpr Order orderOf(const u8* scan) {
  Order order{};
  for (std::size_t k = 0; k < 64; ++k) order[k] = scan[k];
  return order;
}
constexpr Order inverseOf(const Order& order) {
  Order inverse{};
  for (std::size_t k = 0; k < 64; ++k) inverse[order[k]] = u8(k);
  return inverse;
}
enum Permutation { Zigzag, Vertical, Horizontal };
constexpr std::array<Order, 3> kScans = {orderOf(kZigzagScan8x8), orderOf(kAlternateVerticalScan8x8),
                                         orderOf(kAlternateHorizontalScan8x8)};
constexpr std::array<Order, 6> kOrders = {
    kScans[0], kScans[1], kScans[2], inverseOf(kScans[0]), inverseOf(kScans[1]), inverseOf(kScans[2])};
constexpr int kInverse = 3;  // the inverse of order P is order P + kInverse

// A register of the plan: destination quarters `low` and `high` (high -1 for a quarter alone), and
// for each of its eight words the source position it takes.
struct Pairing {
  int low = -1, high = -1;
  alignas(16) i16 from[8] = {};
};
// A window: the eight source words from `start`, shuffled into register `to`.
struct Window {
  int to = 0, start = 0;
  alignas(16) u8 mask[16] = {};
};
struct Plan {
  int pairings = 0, windows = 0;
  std::array<Pairing, 16> pairing{};
  std::array<Window, 32> window{};
  std::array<int, 17> firstWindow{};  // register r takes windows firstWindow[r] .. firstWindow[r + 1] - 1
};

// The windows that cover a set of source positions: each starts at the lowest position not yet
// covered (at most 56, so that it stays in the block).
constexpr int windowsFor(const int* from, int n) {
  int sorted[8] = {};
  for (int k = 0; k < n; ++k) sorted[k] = from[k];
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (sorted[b] < sorted[a]) std::swap(sorted[a], sorted[b]);
  int count = 0;
  for (int k = 0, end = -1; k < n; ++k)
    if (sorted[k] > end) ++count, end = std::min(sorted[k], 56) + 7;
  return count;
}

constexpr Plan planOf(const Order& order) {
  Plan plan;
  const auto sources = [&](int low, int high, int* from) {
    int n = 0;
    for (int k = 0; k < 4; ++k) from[n++] = order[std::size_t(4 * low + k)];
    if (high >= 0)
      for (int k = 0; k < 4; ++k) from[n++] = order[std::size_t(4 * high + k)];
    return n;
  };
  const auto cost = [&](int low, int high) {
    int from[8] = {};
    return windowsFor(from, sources(low, high, from));
  };
  // Pairing: repeatedly the two free quarters that save the most windows together; between equal
  // savings, and where nothing is saved, adjacent quarters, which one store writes.
  bool used[16] = {};
  for (;;) {
    int best = 0, a = -1, b = -1;
    for (int p = 0; p < 16; ++p)
      for (int q = p + 1; q < 16; ++q)
        if (!used[p] && !used[q]) {
          const int score = 2 * (cost(p, -1) + cost(q, -1) - cost(p, q)) + (q == p + 1);
          if (score > best) best = score, a = p, b = q;
        }
    if (a < 0) break;
    used[a] = used[b] = true;
    plan.pairing[std::size_t(plan.pairings++)] = {a, b, {}};
  }
  for (int p = 0; p < 16; ++p)
    if (!used[p]) plan.pairing[std::size_t(plan.pairings++)] = {p, -1, {}};
  // Windows of each register, every word taken from the first window that holds it.
  for (int r = 0; r < plan.pairings; ++r) {
    Pairing& pairing = plan.pairing[std::size_t(r)];
    int from[8] = {};
    const int n = sources(pairing.low, pairing.high, from);
    for (int k = 0; k < 8; ++k) pairing.from[k] = i16(k < n ? from[k] : 64);
    bool placed[8] = {};
    plan.firstWindow[std::size_t(r)] = plan.windows;
    for (;;) {
      int lowest = 64;
      for (int k = 0; k < n; ++k)
        if (!placed[k]) lowest = std::min(lowest, from[k]);
      if (lowest == 64) break;
      Window w{r, std::min(lowest, 56), {}};
      for (int k = 0; k < 8; ++k) {
        const bool here = k < n && !placed[k] && from[k] >= w.start && from[k] < w.start + 8;
        placed[k] = placed[k] || here;
        w.mask[2 * k] = here ? u8(2 * (from[k] - w.start)) : 0x80;
        w.mask[2 * k + 1] = here ? u8(2 * (from[k] - w.start) + 1) : 0x80;
      }
      plan.window[std::size_t(plan.windows++)] = w;
    }
  }
  plan.firstWindow[std::size_t(plan.pairings)] = plan.windows;
  return plan;
}

template <int P>
constexpr Plan kPlan = planOf(kOrders[std::size_t(P)]);

template <int P, int W>
[[gnu::always_inline]] inline Vec window(const i16* source) {
  constexpr const Window& w = kPlan<P>.window[W];
  return _mm_shuffle_epi8(load<16>(source + w.start), _mm_load_si128(reinterpret_cast<const Vec*>(w.mask)));
}

// Register R: the OR of its windows, the first and the W + 1 that follow.
template <int P, int R, std::size_t... W>
[[gnu::always_inline]] inline Vec gather(const i16* source, std::index_sequence<W...>) {
  constexpr int first = kPlan<P>.firstWindow[R];
  Vec words = window<P, first>(source);
  ((words = _mm_or_si128(words, window<P, first + 1 + int(W)>(source))), ...);
  return words;
}

// Each half is stored alone: GCC's straight-line vectoriser would join halves of two registers
// into one 16-byte store at the cost of a shuffle for each.
#if !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
template <int P, int R>
[[gnu::always_inline]] inline void place(i16* destination, Vec words) {
  constexpr const Pairing& pairing = kPlan<P>.pairing[R];
  if constexpr (pairing.high == pairing.low + 1) {
    store<16>(destination + 4 * pairing.low, words);
  } else {
    store<8>(destination + 4 * pairing.low, words);
    if constexpr (pairing.high >= 0)
      _mm_storeh_pd(reinterpret_cast<double*>(destination + 4 * pairing.high), _mm_castsi128_pd(words));
  }
}

// The zero words of the registers stored, counted two registers at a time: packsswb keeps a word's
// being zero, so one byte compare serves sixteen words.
struct ZeroCount {
  Vec pending = _mm_setzero_si128();
  Vec zeros = _mm_setzero_si128();  // at most 8 in a byte: one psadbw sums them

  template <int R>
  void add(Vec words) {
    if constexpr (R % 2 == 0) {
      pending = words;
    } else {
      const Vec bytes = _mm_packs_epi16(pending, words);
      zeros = _mm_sub_epi8(zeros, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
    }
  }
};

// Register R gathered, with Clear the words whose source position is above `last` cleared, and
// stored; with Count, its words counted.
template <int P, bool Clear, bool Count, int R>
[[gnu::always_inline]] inline void permuteRegister(const i16* source, i16* destination, Vec limit, ZeroCount& count) {
  constexpr int windows = kPlan<P>.firstWindow[R + 1] - kPlan<P>.firstWindow[R];
  Vec words = gather<P, R>(source, std::make_index_sequence<std::size_t(windows - 1)>());
  if constexpr (Clear) {
    const Vec from = _mm_load_si128(reinterpret_cast<const Vec*>(kPlan<P>.pairing[R].from));
    words = _mm_andnot_si128(_mm_cmpgt_epi16(from, limit), words);
  }
  if constexpr (Count) count.add<R>(words);
  place<P, R>(destination, words);
}

// The words that the count takes for zeros without their being stored: the four empty words of each
// lone quarter, and a register of zeros that completes the last pair.
constexpr int emptyWords(const Plan& plan) {
  int empty = 8 * (plan.pairings % 2);
  for (int r = 0; r < plan.pairings; ++r) empty += 4 * (plan.pairing[std::size_t(r)].high < 0);
  return empty;
}

// The permutation; with Clear, the source words past `last` read as 0. Source and destination do
// not overlap, so each register is stored as soon as it is formed and none stays live for long. With
// Count, returns the number of non-zero words stored.
template <int P, bool Clear, bool Count, std::size_t... R>
[[gnu::always_inline]] inline i32 permute(const i16* source, i16* destination, i32 last, std::index_sequence<R...>) {
  const Vec limit = _mm_set1_epi16(i16(last));
  ZeroCount count;
  (permuteRegister<P, Clear, Count, int(R)>(source, destination, limit, count), ...);
  if constexpr (!Count) return 0;
  if constexpr (kPlan<P>.pairings % 2) count.add<1>(_mm_setzero_si128());
  return 64 + emptyWords(kPlan<P>) - sumHalves(_mm_sad_epu8(count.zeros, _mm_setzero_si128()));
}

template <int P, bool Clear = false, bool Count = false>
i32 permute(const i16* source, i16* destination, i32 last = 63) {
  return permute<P, Clear, Count>(source, destination, last,
                                  std::make_index_sequence<std::size_t(kPlan<P>.pairings)>());
}

// Bit k set where scan position k holds a non-zero word.
u64 nonZeroMask(const Vec (&rows)[8]) {
  u64 mask = 0;
  const Vec zero = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const Vec zeros = _mm_packs_epi16(_mm_cmpeq_epi16(rows[2 * k], zero), _mm_cmpeq_epi16(rows[2 * k + 1], zero));
    mask |= u64(u16(~_mm_movemask_epi8(zeros))) << (16 * k);
  }
  return mask;
}

void loadBlock(const i16* from, Vec (&rows)[8]) {
  for (int y = 0; y < 8; ++y) rows[y] = load<16>(from + 8 * y);
}

// Clears the non-zero words of a block in scan order after the first `count`.
[[gnu::noinline]] void trimTo(i16* block, i32 count) {
  Vec rows[8];
  loadBlock(block, rows);
  u64 mask = nonZeroMask(rows);
  for (i32 kept = 0; kept < count; ++kept) mask &= mask - 1;
  for (; mask; mask &= mask - 1) block[__builtin_ctzll(mask)] = 0;
}

// A count below 20 has the permutation count the words that it stores; the rare block that holds
// more non-zero words than the count is then trimmed in its destination.
template <int P>
[[gnu::always_inline]] inline void scanForward(const i16* source, i16* destination, i32 count) {
  if (count >= 20) {
    permute<P>(source, destination);
    return;
  }
  if (permute<P, false, true>(source, destination) > count) [[unlikely]]
    trimTo(destination, count);
}

// The inverse scan is the inverse permutation of the source with the positions past the last one
// cleared.
template <int P>
void scanInverse(const i16* source, i16* destination, i32 last) {
  if (last == 63) permute<P + kInverse>(source, destination);
  else permute<P + kInverse, true>(source, destination, last);
}

// 1 the alternate vertical scan, 2 the alternate horizontal, anything else the zigzag.
int scanSlot(i32 selector) { return selector == 1 || selector == 2 ? int(selector) : 0; }

PrimStatus forward(const i16* source, i16* destination, i32 count, i32 selector) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (count < 1 || count > 64) return StatusParamOutOfBounds;
  // A switch, as in the inverse scan below, so that each permutation is inlined here.
  switch (scanSlot(selector)) {
    case 1: scanForward<Vertical>(source, destination, count); break;
    case 2: scanForward<Horizontal>(source, destination, count); break;
    default: scanForward<Zigzag>(source, destination, count);
  }
  return StatusOk;
}

PrimStatus inverse(const i16* source, i16* destination, i32 last, i32 selector) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (u32(last) > 63) return StatusParamOutOfBounds;
  switch (scanSlot(selector)) {
    case 1: scanInverse<Vertical>(source, destination, last); break;
    case 2: scanInverse<Horizontal>(source, destination, last); break;
    default: scanInverse<Zigzag>(source, destination, last);
  }
  return StatusOk;
}

#if !defined(__clang__)
#pragma GCC pop_options
#endif

}  // namespace

OXAVC_EXPORT(oxaiScanFwd_16s_C1, forward)
OXAVC_EXPORT(oxaiScanInv_16s_C1, inverse)

}  // namespace oxavc
