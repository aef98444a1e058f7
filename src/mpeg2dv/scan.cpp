// Scans: an 8x8 block reordered between raster order and the zigzag or an alternate scan
// (ISO/IEC 13818-2 7.3).
//
// The forward scan is a fixed permutation of 64 words: each 8-word row of the destination gathers its
// words with one pshufb from each source row that holds some of them, the masks derived at compile
// time from the scan table. A count below 20 keeps only that many non-zero coefficients; that case
// (rare: callers pass the block's own count) is settled after the permutation.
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
constexpr int orderAt(int order, int at) { return kOrders[std::size_t(order)][std::size_t(at)]; }

// One pshufb of a permutation: the words of source row `from` that go to destination row `to`.
struct Gather {
  int to, from;
  alignas(16) u8 mask[16];
};

template <int P>
constexpr int gatherCount() {
  int count = 0;
  for (int to = 0; to < 8; ++to)
    for (int from = 0; from < 8; ++from) {
      bool any = false;
      for (int k = 0; k < 8; ++k) any |= orderAt(P, 8 * to + k) / 8 == from;
      count += any;
    }
  return count;
}

template <int P>
constexpr auto kGathers = [] {
  std::array<Gather, gatherCount<P>()> gathers{};
  int n = 0;
  for (int to = 0; to < 8; ++to)
    for (int from = 0; from < 8; ++from) {
      Gather g{to, from, {}};
      bool any = false;
      for (int k = 0; k < 8; ++k) {
        const int raster = orderAt(P, 8 * to + k);
        const bool here = raster / 8 == from;
        any |= here;
        g.mask[2 * k] = here ? u8(2 * (raster % 8)) : 0x80;
        g.mask[2 * k + 1] = here ? u8(2 * (raster % 8) + 1) : 0x80;
      }
      if (any) gathers[std::size_t(n++)] = g;
    }
  return gathers;
}();

template <int P, std::size_t... G>
void permute(const Vec (&source)[8], Vec (&destination)[8], std::index_sequence<G...>) {
  for (Vec& row : destination) row = _mm_setzero_si128();
  ((destination[kGathers<P>[G].to] =
        _mm_or_si128(destination[kGathers<P>[G].to],
                     _mm_shuffle_epi8(source[kGathers<P>[G].from],
                                      _mm_load_si128(reinterpret_cast<const Vec*>(kGathers<P>[G].mask))))),
   ...);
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

template <int P>
void scanForward(const i16* source, i16* destination, i32 count) {
  Vec in[8], out[8];
  for (int y = 0; y < 8; ++y) in[y] = load<16>(source + 8 * y);
  permute<P>(in, out, std::make_index_sequence<kGathers<P>.size()>());
  for (int y = 0; y < 8; ++y) store<16>(destination + 8 * y, out[y]);
  if (count >= 20 || ownNonZeroWords8x8(out) <= count) return;
  // Keep the first `count` non-zero coefficients in scan order.
  u64 mask = nonZeroMask(out);
  for (i32 kept = 0; kept < count; ++kept) mask &= mask - 1;
  for (; mask; mask &= mask - 1) destination[__builtin_ctzll(mask)] = 0;
}

// The inverse scan is the inverse permutation of the source with the positions past the last one
// cleared.
template <int P>
void scanInverse(const i16* source, i16* destination, i32 last) {
  Vec in[8], out[8];
  for (int y = 0; y < 8; ++y) in[y] = load<16>(source + 8 * y);
  if (last < 63) {
    const Vec limit = _mm_set1_epi16(i16(last));
    for (int y = 0; y < 8; ++y) {
      const Vec index = _mm_add_epi16(_mm_set1_epi16(i16(8 * y)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
      in[y] = _mm_andnot_si128(_mm_cmpgt_epi16(index, limit), in[y]);
    }
  }
  permute<P + kInverse>(in, out, std::make_index_sequence<kGathers<P + kInverse>.size()>());
  for (int y = 0; y < 8; ++y) store<16>(destination + 8 * y, out[y]);
}

constexpr void (*kForwardScans[3])(const i16*, i16*, i32) = {scanForward<Zigzag>, scanForward<Vertical>,
                                                             scanForward<Horizontal>};

// 1 the alternate vertical scan, 2 the alternate horizontal, anything else the zigzag.
int scanSlot(i32 selector) { return selector == 1 || selector == 2 ? int(selector) : 0; }

PrimStatus forward(const i16* source, i16* destination, i32 count, i32 selector) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (count < 1 || count > 64) return StatusParamOutOfBounds;
  kForwardScans[scanSlot(selector)](source, destination, count);
  return StatusOk;
}

PrimStatus inverse(const i16* source, i16* destination, i32 last, i32 selector) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (last < 0 || last > 63) return StatusParamOutOfBounds;
  // A switch rather than the table of the forward scan: each permutation is then inlined here.
  switch (scanSlot(selector)) {
    case 1: scanInverse<Vertical>(source, destination, last); break;
    case 2: scanInverse<Horizontal>(source, destination, last); break;
    default: scanInverse<Zigzag>(source, destination, last);
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiScanFwd_16s_C1, forward)
OXAVC_EXPORT(oxaiScanInv_16s_C1, inverse)

}  // namespace oxavc
