// MPEG-1/2 block reconstruction: one coded 8x8 block read from the word stream, placed through the
// caller's scan, dequantised and written in raster order (ISO/IEC 11172-2 2.4.4, ISO/IEC 13818-2 7.2
// and 7.4).
//
// The readers are scalar, as decoding is serial: the position stays in registers for the whole block
// and is stored once. Dequantised values are formed in 64 bits, so that no weight or quantiser scale
// can overflow them (in 32 where the level and the scale are small enough), then finished by the
// standard's rule: MPEG-1 makes them odd and saturates them (11172-2 2.4.4.1), MPEG-2 saturates them
// and keeps the sum for the mismatch control (13818-2 7.4.3, 7.4.4).
#include <cstring>
#include <type_traits>

#include "common/bit_cache.h"
#include "common/simd.h"
#include "frame/export.h"
#include "mpeg2dv/coefficient_pairs.h"

namespace oxavc {
namespace {

enum class Standard { Mpeg1, Mpeg2 };

// Runs of a coefficient table that are not runs.
constexpr u32 kEndOfBlock = 254;
constexpr u32 kEscape = 255;

struct RunLevel {
  i32 run;
  i32 level;
};

// The level of a table entry: 8 bits, or 16 in the MPEG-2 non-intra form.
template <Standard S, bool Intra>
i32 entryLevel(u32 entry) {
  if constexpr (S == Standard::Mpeg2 && !Intra) return i16(entry >> 16);
  else return i8(entry >> 16);
}

// The escape's run and level: 6 + 12 bits in MPEG-2 (13818-2 Table B-16); in MPEG-1 6 + 8 bits, or
// 6 + 16 when the 8 bits are 0 or 0x80 (11172-2 2.4.3.7).
template <Standard S>
RunLevel readEscape(WordBitCache& bits) {
  if constexpr (S == Standard::Mpeg2) {
    const u32 field = bits.read(18);
    return {i32(field >> 12), i32(field << 20) >> 20};
  } else {
    const i32 run = i32(bits.read(6));
    const u32 first = bits.read(8);
    if (first & 0x7F) return {run, i8(first)};
    const i32 second = i32(bits.read(8));
    return {run, first ? second - 256 : second};
  }
}

// Decodes one coefficient of the table; run is kEndOfBlock at the end and above 63 for no code.
template <Standard S, bool Intra>
RunLevel readCoefficient(WordBitCache& bits, const u32* table) {
  const u32 entry = vlcDecode(bits, table);
  const u32 run = (entry >> 8) & 0xFF;
  if (run == kEscape) return readEscape<S>(bits);
  return {i32(run), entryLevel<S, Intra>(entry)};
}

// The largest |QP| for which a level of the pair words (-32..31) is dequantised in 32 bits: the
// non-intra product reaches 65 x 32768 x 255, below 2^31.
constexpr i32 kMostNarrowQp = 255;

// The dequantisation of one AC or non-intra coefficient and its finish. Narrow: |level| <= 32 and
// |qp| <= kMostNarrowQp, so that the product fits 32 bits; otherwise it is formed in 64.
template <Standard S, bool Intra, bool Narrow = false>
[[gnu::always_inline]] inline i16 dequantise(i32 level, i32 weight, i32 qp) {
  using Wide = std::conditional_t<Narrow, i32, i64>;
  constexpr Wide kDivisor = S == Standard::Mpeg1 ? 16 : 32;
  // Intra: 2 level W QP / d, formed as level W QP / (d / 2), which truncates the same.
  const Wide sign = (level > 0) - (level < 0);
  const Wide scaled = Intra ? Wide(level) : Wide(level) * 2 + sign;
  // QP first: the level and the scale are known before the weight, which waits on two loads.
  Wide value = scaled * qp * weight / (Intra ? kDivisor / 2 : kDivisor);
  if constexpr (S == Standard::Mpeg1) value -= (value & 1) == 0 ? (value > 0) - (value < 0) : 0;
  // One unsigned test finds a value outside -2048..2047; legal streams never saturate.
  if (std::make_unsigned_t<Wide>(value + 2048) > 4095) [[unlikely]]
    return value < 0 ? -2048 : 2047;
  return i16(value);
}

// Eight 16-byte stores: the block is loaded again soon after, which a string store would delay.
void zeroBlock(i16* block) {
  const Vec zero = _mm_setzero_si128();
  store<16>(block, zero), store<16>(block + 8, zero), store<16>(block + 16, zero), store<16>(block + 24, zero);
  store<16>(block + 32, zero), store<16>(block + 40, zero), store<16>(block + 48, zero), store<16>(block + 56, zero);
}

struct Block {
  const u32* acTable;
  const i32* scan;
  const i16* weights;
  i32 qp;
  i16* destination;
};

// Decodes one coefficient of the table with the first level's width already loaded: a code that
// ends in the first level is found without the link walk. The bits consumed are those of
// readCoefficient.
template <Standard S, bool Intra>
[[gnu::always_inline]] inline RunLevel readCoefficientFast(WordBitCache& bits, const u32* table, const u32* first,
                                                           int width) {
  const u32 entry = vlcDecodeFirst(bits, table, first, width);
  const u32 run = (entry >> 8) & 0xFF;
  if (run == kEscape) [[unlikely]]
    return readEscape<S>(bits);
  return {i32(run), entryLevel<S, Intra>(entry)};
}

// Places a coefficient at scan index j (0..63) and returns its value.
template <Standard S, bool Intra, bool Narrow = false>
[[gnu::always_inline]] inline i16 place(const Block& block, u32 j, i32 level) {
  const i32 at = block.scan[j] & 63;
  const i16 value = dequantise<S, Intra, Narrow>(level, block.weights[at], block.qp);
  block.destination[at] = value;
  return value;
}

// The AC loop after the first coefficient at scan index j; mismatch holds the MPEG-2 sum so far.
// Returns the last scan index, or -1 where a run passes index 63.
//
// One look-up of the table's pair words resolves every code that the look-ahead holds whole: one or
// two coefficients, the second possibly the end of block. The second coefficient is placed only
// where there is one: a branch costs less here than placing the first again. An end of block first
// is found where a run passes the block. Anything else (escapes, long codes) goes through
// readCoefficientFast.
// FullLook: the look-ahead has kMostPairBits bits, as in every table whose levels read that many,
// and the look is a shift by a constant. Narrow: |QP| <= kMostNarrowQp, so that the coefficients of
// the pair words are dequantised in 32 bits.
template <Standard S, bool Intra, bool FullLook, bool Narrow>
i32 readCoefficients(WordBitCache& bits, const Block& block, i32 firstIndex, i32 mismatch) {
  u32 j = u32(firstIndex);  // unsigned: an index needs no sign extension
  const int width = int(block.acTable[0]);
  const u32* const first = block.acTable + 1;  // the entries of the first level
  const u32* const pairs = asComputed(pairBitsAt(block.acTable) + 1);
  const int pairBits = FullLook ? kMostPairBits : int(pairs[-1]);
  // The look-ups form the loop's chain: each look is taken as soon as the step before it is known,
  // from the bits loaded (33 or more after a load, less a step of at most kMostPairBits), and the
  // load that peek would make there joins the cache beside the look-up.
  u64 look = bits.peek(pairBits);
  for (;;) {
    const u32 pair = pairs[look];
    bits.load();
    j += pairFirstAdvance(pair);
    if (j > 63) [[unlikely]] {
      j -= pairFirstAdvance(pair);
      if (pairFirstAdvance(pair) == u32(kPairEndOfBlockFirst)) {
        bits.skip(int(pair & 63));
        break;
      }
      const RunLevel code = readCoefficientFast<S, Intra>(bits, block.acTable, first, width);
      if (pairFirstAdvance(pair) != u32(kPairNoCode)) return -1;  // the run passes the block
      if (u32(code.run) == kEndOfBlock) break;
      j += u32(code.run) + 1;
      if (j > 63) return -1;
      mismatch += place<S, Intra>(block, j, code.level);
      look = bits.peek(pairBits);
      continue;
    }
    bits.skip(int(pair & 63));  // the step, bits 4 and 5 being 0: the shift needs no mask
    look = bits.peekLoaded(pairBits);
    mismatch += place<S, Intra, Narrow>(block, j, pairFirstLevel(pair));
    const u32 advance = pairSecondAdvance(pair);
    j += advance;
    if (j > 63) [[unlikely]] {
      if (advance != u32(kPairEndOfBlock)) return -1;
      j -= kPairEndOfBlock;
      break;
    }
    if (advance) mismatch += place<S, Intra, Narrow>(block, j, pairSecondLevel(pair));
  }
  // An even sum toggles the last coefficient, without a branch: the parity is a coin toss.
  if constexpr (S == Standard::Mpeg2) block.destination[63] = i16(block.destination[63] ^ (~mismatch & 1));
  return i32(j);
}

template <Standard S, bool Intra>
i32 readCoefficients(WordBitCache& bits, const Block& block, i32 j, i32 mismatch) {
  const bool narrow = u32(block.qp) + u32(kMostNarrowQp) <= u32(2 * kMostNarrowQp);  // unsigned: any QP
  if (pairBitsAt(block.acTable)[0] == u32(kMostPairBits))
    return narrow ? readCoefficients<S, Intra, true, true>(bits, block, j, mismatch)
                  : readCoefficients<S, Intra, true, false>(bits, block, j, mismatch);
  return narrow ? readCoefficients<S, Intra, false, true>(bits, block, j, mismatch)
                : readCoefficients<S, Intra, false, false>(bits, block, j, mismatch);
}

// Places the first non-intra coefficient, whose short code 1s stands for run 0 level ±1
// (13818-2 Table B-14 note); returns its scan index, or -1 where its run is no coefficient's.
template <Standard S>
i32 readFirst(WordBitCache& bits, const u32* firstTable, const Block& block) {
  RunLevel code;
  if (bits.peek(1)) code = {0, bits.read(2) & 1 ? -1 : 1};
  else code = readCoefficient<S, false>(bits, firstTable);
  if (code.run > 63) return -1;
  const i32 at = block.scan[code.run] & 63;
  block.destination[at] = dequantise<S, false>(code.level, block.weights[at], block.qp);
  return code.run;
}

// The DC size, or -1 where the code is not in the table or gives a size above 11.
template <Standard S>
i32 readDcSize(WordBitCache& bits, const u32* table) {
  // A size code ends in the first level where the table's first level holds them all.
  const u32 entry = vlcDecodeFirst(bits, table, table + 1, int(table[0]));
  const i32 size = vlcValue(entry);
  // MPEG-1 reads the DC size as the single-code decoder does, which stays past a failed look-up.
  if (S == Standard::Mpeg1 && size == kVlcNotInTable) bits.skip(vlcGiveBack(entry));
  return size >= 0 && size <= 11 ? size : -1;
}

// The DC differential of a size (13818-2 7.2.1): size bits, negative where the first is 0.
i32 readDcDifferential(WordBitCache& bits, i32 size) {
  if (size == 0) return 0;
  const i32 v = i32(bits.read(size));
  return v >> (size - 1) ? v : v + 1 - (1 << size);
}

bool badPosition(const u32* const* stream, const i32* offset) { return !*stream || *offset < 0 || *offset > 31; }

template <Standard S>
PrimStatus reconstructIntra(u32** stream, i32* offset, const u32* dcTable, const u32* acTable, const i32* scan, i32 qp,
                            const i16* weights, i16* predictor, i32 dcShift, i16* destination, i32* last) {
  zeroBlock(destination);
  WordBitCache bits(*stream, *offset);
  const i32 size = readDcSize<S>(bits, dcTable);
  if (size < 0) {
    bits.store(stream, offset);
    return StatusCodeNotInTable;
  }
  const i32 difference = readDcDifferential(bits, size);
  if constexpr (S == Standard::Mpeg1) {
    *predictor = destination[0] = wrap16(*predictor + 8 * difference);
  } else {
    *predictor = wrap16(*predictor + difference);
    destination[0] = wrap16(i32(u32(*predictor) << (dcShift & 31)));
  }
  const Block block{acTable, scan, weights, qp, destination};
  const i32 j = readCoefficients<S, true>(bits, block, 0, destination[0]);
  bits.store(stream, offset);
  if (j < 0) return StatusCodeNotInTable;
  *last = j;
  return StatusOk;
}

// The default weights of a non-intra block (13818-2 6.3.11).
constexpr i16 kFlatWeights[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                  16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                  16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                  16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

template <Standard S>
PrimStatus reconstructNonIntra(u32** stream, i32* offset, const u32* firstTable, const u32* acTable, const i32* scan,
                               i32 qp, const i16* weights, i16* destination, i32* last) {
  zeroBlock(destination);
  const Block block{acTable, scan, weights ? weights : kFlatWeights, qp, destination};
  WordBitCache bits(*stream, *offset);
  i32 j = readFirst<S>(bits, firstTable, block);
  if (j >= 0) j = readCoefficients<S, false>(bits, block, j, destination[scan[j] & 63]);
  bits.store(stream, offset);
  if (j < 0) return StatusCodeNotInTable;
  // MPEG-2 reports 1 for a block whose only coefficient is the first, keeping a caller off its
  // DC-only inverse transform.
  *last = S == Standard::Mpeg2 && j == 0 ? 1 : j;
  return StatusOk;
}

PrimStatus intraMpeg1(u32** stream, i32* offset, const u32* dcTable, const u32* acTable, const i32* scan, i32 qp,
                      const i16* weights, i16* predictor, i16* destination, i32* last) {
  if (anyNull(stream, offset, dcTable) || anyNull(*stream, acTable, weights, predictor, last, destination, scan))
    return StatusNullPointer;
  if (badPosition(stream, offset)) return StatusArgNotAllowed;
  return reconstructIntra<Standard::Mpeg1>(stream, offset, dcTable, acTable, scan, qp, weights, predictor, 0,
                                           destination, last);
}

PrimStatus intraMpeg2(u32** stream, i32* offset, const u32* dcTable, const u32* acTable, const i32* scan, i32 qp,
                      const i16* weights, i16* predictor, i32 dcShift, i16* destination, i32* last) {
  if (anyNull(stream, offset, dcTable) || anyNull(*stream, acTable, weights, predictor, last, destination, scan))
    return StatusNullPointer;
  if (badPosition(stream, offset)) return StatusArgNotAllowed;
  return reconstructIntra<Standard::Mpeg2>(stream, offset, dcTable, acTable, scan, qp, weights, predictor, dcShift,
                                           destination, last);
}

PrimStatus nonIntraMpeg1(u32** stream, i32* offset, const u32* firstTable, const u32* acTable, const i32* scan, i32 qp,
                         const i16* weights, i16* destination, i32* last) {
  if (anyNull(stream, offset, firstTable, acTable, destination, weights) || anyNull(*stream, last, scan))
    return StatusNullPointer;
  if (badPosition(stream, offset)) return StatusArgNotAllowed;
  return reconstructNonIntra<Standard::Mpeg1>(stream, offset, firstTable, acTable, scan, qp, weights, destination,
                                              last);
}

PrimStatus nonIntraMpeg2(u32** stream, i32* offset, const u32* firstTable, const u32* acTable, const i32* scan, i32 qp,
                         const i16* weights, i16* destination, i32* last) {
  if (anyNull(stream, offset, firstTable, acTable, destination, last) || anyNull(*stream, scan))
    return StatusNullPointer;
  if (badPosition(stream, offset)) return StatusArgNotAllowed;
  return reconstructNonIntra<Standard::Mpeg2>(stream, offset, firstTable, acTable, scan, qp, weights, destination,
                                              last);
}

}  // namespace

OXAVC_EXPORT(oxaiReconstructDCTBlockIntra_MPEG1_32s, intraMpeg1)
OXAVC_EXPORT(oxaiReconstructDCTBlockIntra_MPEG2_32s, intraMpeg2)
OXAVC_EXPORT(oxaiReconstructDCTBlock_MPEG1_32s, nonIntraMpeg1)
OXAVC_EXPORT(oxaiReconstructDCTBlock_MPEG2_32s, nonIntraMpeg2)

}  // namespace oxavc
