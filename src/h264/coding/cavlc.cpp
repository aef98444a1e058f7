// H.264 CAVLC (H.264 9.2): the readers of coefficient blocks and Exp-Golomb codes (9.1), and the
// symbols an encoder derives from a block. The readers are serial by nature and scalar: they keep
// the stream position in registers (a 64-bit window over two words) and store it back once.
#include <x86intrin.h>
#include <algorithm>
#include <bit>

#include "common/bits.h"
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Encoder symbols

// Two masks over a block's coefficients in decreasing scan order: bit j is the j-th coefficient from
// the highest scan index.
struct Masks {
  u32 nonZero, one;  // one: the coefficient is +1 or -1
};

// The symbols of H.264 7.3.5.3.2 from the masks of `count` coefficients, `at(j)` the j-th of them.
// Trailing ones are the first three non-zero coefficients at most, while they are +1 or -1: their
// count comes from the masks. One walk over the non-zero coefficients, taking the lowest bit and
// clearing it, gives the runs, the signs and the other levels.
template <class Level, class At>
[[gnu::always_inline]] inline void deriveSymbols(Masks m, int count, At at, u8* trailingOnes, u8* signs, u8* totalCoeff,
                                                 u8* totalZeros, Level* levels, u8* runs) {
  const u32 big = m.nonZero & ~m.one;
  const u32 leading = m.nonZero & ((big & (0u - big)) - 1);  // the non-zero ones before the first big
  const u32 r1 = leading & (leading - 1), r2 = r1 & (r1 - 1);
  const int ones = int(leading != 0) + int(r1 != 0) + int(r2 != 0);
  *trailingOnes = u8(ones);
  if (m.nonZero == 0) {
    *signs = 0, *totalCoeff = 0, *totalZeros = u8(count);
    return;
  }
  const int first = std::countr_zero(m.nonZero);
  // The levels go where `to` points, which moves on past each that is not a trailing one: the
  // trailing ones, which come first, are written over by the first other level, or go to a scratch
  // slot when there is none.
  const u32 levelBits = m.nonZero & ~(leading ^ (r2 & (r2 - 1)));
  Level scratch;
  const auto levelsAt = reinterpret_cast<std::uintptr_t>(levels),
             scratchAt = reinterpret_cast<std::uintptr_t>(&scratch);
  Level* to = reinterpret_cast<Level*>(scratchAt ^ ((scratchAt ^ levelsAt) & (0 - std::uintptr_t(levelBits != 0))));
  int total = 0;
  u32 negative = 0;  // a bit for each coefficient walked, the first the most significant
  for (u32 rest = m.nonZero, j = u32(first);;) {
    const Level c = Level(at(int(j)));
    negative = negative << 1 | u32(c < 0);
    *to = c;
    to += (levelBits >> j) & 1;
    rest &= rest - 1, ++total;
    if (rest == 0) break;
    const u32 next = u32(std::countr_zero(rest));
    runs[total - 1] = u8(next - j - 1);
    j = next;
  }
  *signs = u8(negative >> ((total - ones) & 31));  // the trailing ones were walked: total >= ones
  *totalCoeff = u8(total);
  *totalZeros = u8(count - first - total);
}

// The comparisons of 16 coefficients of 16 bits in two vectors, packed to bytes in lane order.
struct ByteMasks {
  Vec zero, one;
};
inline ByteMasks compare(Vec a, Vec b) {
  const Vec zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  return {_mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)),
          _mm_packs_epi16(_mm_cmpeq_epi16(_mm_abs_epi16(a), one), _mm_cmpeq_epi16(_mm_abs_epi16(b), one))};
}
inline Masks masksOf(ByteMasks m) { return {~u32(_mm_movemask_epi8(m.zero)) & 0xFFFF, u32(_mm_movemask_epi8(m.one))}; }

// The masks of coefficients gathered one by one: element j of `scanned` is the j-th coefficient.
template <class Coef>
inline Masks masksOf(const Coef* scanned, int count) {
  Masks m{0, 0};
  for (int j = 0; j < count; ++j) {
    const i32 c = scanned[j];
    m.nonZero |= u32(c != 0) << j;
    m.one |= u32(c == 1 || c == -1) << j;
  }
  return m;
}

// The frame zigzag scan of 4x4 blocks (H.264 8.5.6), which encoders pass most: gathered in reverse by
// two byte shuffles of each half of the raster block.
constexpr i32 kZigzag4x4[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

constexpr auto kZigzagBytes = [] {
  struct alignas(16) Bytes {
    i8 bytes[16];
  } t{};
  for (int k = 0; k < 16; ++k) t.bytes[k] = i8(kZigzag4x4[k]);
  return t;
}();

// Packed to bytes with signed saturation, an entry outside 0..15 cannot pass for one inside.
inline bool isZigzag(const i32* scan) {
  const Vec low = _mm_packs_epi32(load<16>(scan), load<16>(scan + 4));
  const Vec high = _mm_packs_epi32(load<16>(scan + 8), load<16>(scan + 12));
  const Vec zigzag = _mm_load_si128(reinterpret_cast<const Vec*>(kZigzagBytes.bytes));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(low, high), zigzag)) == 0xFFFF;
}

// Byte j: the raster index of scan index 15 - j, which also shuffles bytes of raster order into
// decreasing scan order.
constexpr auto kReverseZigzag = [] {
  struct alignas(16) Bytes {
    u8 bytes[16];
  } t{};
  for (int j = 0; j < 16; ++j) t.bytes[j] = u8(kZigzag4x4[15 - j]);
  return t;
}();

// The masks of a raster block of 16-bit coefficients, in decreasing zigzag order: the comparisons
// are packed to bytes in raster order, then shuffled.
inline Masks zigzagMasks(const i16* raster) {
  const ByteMasks m = compare(load<16>(raster), load<16>(raster + 8));
  const Vec order = _mm_load_si128(reinterpret_cast<const Vec*>(kReverseZigzag.bytes));
  return masksOf(ByteMasks{_mm_shuffle_epi8(m.zero, order), _mm_shuffle_epi8(m.one, order)});
}

// The masks of the range from the highest index `last` down, `count` coefficients: bit j of a whole
// block's masks is index 15 - j.
inline Masks cut(Masks m, int last, int count) {
  const u32 keep = (1u << count) - 1;
  const int drop = 15 - last;
  return {(m.nonZero >> drop) & keep, (m.one >> drop) & keep};
}

// Any scan, the coefficients gathered one by one; apart from the zigzag path, whose registers it
// would otherwise cost. Scan entries are raster indices of a 4x4 block: only their low four bits are
// used.
template <class Coef>
[[gnu::noinline]] void encodeScanned(const Coef* pSrc, const i32* pScan, int last, int count, u8* pTrailingOnes,
                                     u8* pTrailingOneSigns, u8* pTotalCoeff, u8* pTotalZeros, Coef* pLevels,
                                     u8* pRuns) {
  Coef scanned[16];
  for (int j = 0; j < count; ++j) scanned[j] = pSrc[pScan[last - j] & 15];
  deriveSymbols(
      masksOf(scanned, count), count, [&](int j) { return scanned[j]; }, pTrailingOnes, pTrailingOneSigns, pTotalCoeff,
      pTotalZeros, pLevels, pRuns);
}

template <class Coef>
PrimStatus encodeCoeffs(const Coef* pSrc, std::conditional_t<sizeof(Coef) == 2, u8, i32> firstScanIdx, const i32* pScan,
                        std::conditional_t<sizeof(Coef) == 2, u8, i32> lastScanIdx, u8* pTrailingOnes,
                        u8* pTrailingOneSigns, u8* pTotalCoeff, u8* pTotalZeros, Coef* pLevels, u8* pRuns) {
  if (anyNull(pSrc, pScan, pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns))
    return StatusNullPointer;
  const i32 first = firstScanIdx, last = lastScanIdx;
  if (last > 15 || last < first || first < 0) return StatusParamOutOfBounds;
  const int count = last - first + 1;
  if constexpr (sizeof(Coef) == 2) {
    if (isZigzag(pScan)) {
      const u8* const order = kReverseZigzag.bytes + (15 - last);
      deriveSymbols(
          cut(zigzagMasks(pSrc), last, count), count, [=](int j) { return pSrc[order[j]]; }, pTrailingOnes,
          pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns);
      return StatusOk;
    }
  }
  encodeScanned(pSrc, pScan, last, count, pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns);
  return StatusOk;
}

// Chroma DC: 4:2:0 in coefficient order, 4:2:2 in the order of H.264 8.5.11.1 (Scan422).
constexpr u8 kScan422[8] = {0, 2, 1, 4, 6, 3, 5, 7};

template <class Coef, int kCount>
PrimStatus encodeChromaDc(const Coef* pSrc, u8* pTrailingOnes, u8* pTrailingOneSigns, u8* pTotalCoeff, u8* pTotalZeros,
                          Coef* pLevels, u8* pRuns) {
  if (anyNull(pSrc, pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns))
    return StatusNullPointer;
  if constexpr (sizeof(Coef) == 2 && kCount == 4) {
    // The four coefficients reversed into the low lanes of a vector, the other lanes zero.
    const Vec v = _mm_shuffle_epi8(
        load<8>(pSrc), _mm_setr_epi8(6, 7, 4, 5, 2, 3, 0, 1, -128, -128, -128, -128, -128, -128, -128, -128));
    deriveSymbols(
        masksOf(compare(v, _mm_setzero_si128())), 4, [=](int j) { return pSrc[3 - j]; }, pTrailingOnes,
        pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns);
  } else {
    Coef scanned[kCount];
    for (int j = 0; j < kCount; ++j) scanned[j] = pSrc[kCount == 8 ? kScan422[7 - j] : kCount - 1 - j];
    deriveSymbols(
        masksOf(scanned, kCount), kCount, [&](int j) { return scanned[j]; }, pTrailingOnes, pTrailingOneSigns,
        pTotalCoeff, pTotalZeros, pLevels, pRuns);
  }
  return StatusOk;
}

// Readers

// The position of a bit within a word stream, read lazily: a word is loaded only when a code
// reaches it (Exp-Golomb codes promise nothing beyond their last bit).
struct LazyBits {
  const u32* word;
  int bit;  // 31..0, the next unread bit of *word

  // The next n bits (0..32) as the top n bits of the result, the rest zero.
  u32 peekTop(int n) const {
    const u32 here = word[0] << (31 - bit);
    if (n <= bit + 1) return here;
    return here | (word[1] >> (bit + 1));
  }
  void skip(int n) {  // n <= 64
    bit -= n;
    if (bit < 0) bit += 32, ++word;
    if (bit < 0) bit += 32, ++word;
  }
  u32 read(int n) {
    if (n == 0) return 0;
    const u32 bits = peekTop(n) >> (32 - n);
    skip(n);
    return bits;
  }
};

// ue(v) of H.264 9.1: codeNum, or false when 32 or more leading zeros come first (no H.264 code has
// that many). Counts the zeros of this word, and of the next only when all of this word's are zero.
inline bool readCodeNum(LazyBits& bits, int mostZeros, u32& codeNum, bool& fits) {
  const u32 here = bits.word[0] << (31 - bits.bit);
  int zeros;
  if (here != 0) {
    zeros = std::countl_zero(here);
  } else {
    if (bits.bit == 31) return false;
    const u32 next = bits.word[1];
    zeros = bits.bit + 1 + (next ? std::countl_zero(next) : 32);
    if (zeros > 31) return false;
  }
  bits.skip(zeros + 1);
  const u32 info = bits.read(zeros);
  fits = zeros <= mostZeros;
  codeNum = fits ? (u32(1) << zeros) - 1 + info : 0;
  return true;
}

// The signed value of codeNum (se(v), 9.1.1), or codeNum itself, kept to the width of Out.
template <class Out>
inline Out golombValue(u32 codeNum, bool isSigned) {
  const u32 value = isSigned ? (codeNum & 1 ? (codeNum >> 1) + 1 : 0u - (codeNum >> 1)) : codeNum;
  return Out(sizeof(Out) == 2 ? u32(u16(value)) : value);
}

// Codes that leave the fast path: zeros that run to the end of the word, or a code that ends beyond
// the next word (and, for the 16-bit form, more than 16 zeros).
template <class Out>
[[gnu::noinline]] PrimStatus expGolombLong(u32** ppBitStream, i32* pOffset, Out* pDst, bool isSigned) {
  LazyBits bits{*ppBitStream, *pOffset};
  u32 codeNum;
  bool fits = true;
  if (!readCodeNum(bits, sizeof(Out) == 2 ? 16 : 31, codeNum, fits)) {
    // The 16-bit form keeps up to 16 leading zeros (truncating codeNum to 16 bits); a longer code is
    // consumed and read as 0.
    return StatusCodeNotInTable;
  }
  *pDst = golombValue<Out>(codeNum, isSigned && fits);
  *ppBitStream = const_cast<u32*>(bits.word);
  *pOffset = bits.bit;
  return StatusOk;
}

template <class Out, class Signed>
PrimStatus expGolomb(u32** ppBitStream, i32* pOffset, Out* pDst, Signed isSigned) {
  if (anyNull(ppBitStream, pOffset, pDst) || *ppBitStream == nullptr) return StatusNullPointer;
  if (u32(*pOffset) > 31) return StatusArgNotAllowed;
  // Most codes end in this word or the next: 2z + 1 bits, 0^z 1 and z bits of info, read as
  // codeNum + 1. The next word is loaded only when the code reaches it; the rest take the long path,
  // out of line so that this one needs no saved registers.
  const u32* const word = *ppBitStream;
  const int bit = *pOffset;
  const u32 first = word[0], here = first << (31 - bit);
  if (here != 0) {
    // The position waits on the leading one, so it is found from that one's index: with top for
    // 31 - zeros, the bits left in the word after the code are bit + 2 top - 63.
    const int top = _bit_scan_reverse(int(here)), length = 63 - 2 * top, left = bit + 2 * top - 63;
    if (left >= -32 && (sizeof(Out) == 4 || top >= 15)) {  // the 16-bit form: zeros 31 - top up to 16
      // A code that ends in this word reads it twice rather than branch: its bits all lie above
      // the second copy. The load waits on the zeros, but the position does not wait on the load.
      const u64 window = ((u64(first) << 32) | word[left < -1]) << (31 - bit);
      *ppBitStream = const_cast<u32*>(word) + (u32(left) >> 31);
      *pOffset = left & 31;
      *pDst = golombValue<Out>(u32(window >> (64 - length)) - 1, isSigned != 0);
      return StatusOk;
    }
  }
  return expGolombLong(ppBitStream, pOffset, pDst, isSigned != 0);
}

PrimStatus expGolomb16(u32** ppBitStream, i32* pOffset, i16* pDst, i32 isSigned) {
  return expGolomb(ppBitStream, pOffset, pDst, u8(isSigned));
}
PrimStatus expGolomb32(u32** ppBitStream, i32* pOffset, i32* pDst, i32 isSigned) {
  return expGolomb(ppBitStream, pOffset, pDst, isSigned);
}

// CAVLC blocks (H.264 9.2)

enum class Block { Coeffs, Idxs, ChromaDc420, ChromaDc422 };

constexpr int blockSize(Block b) { return b == Block::ChromaDc420 ? 4 : b == Block::ChromaDc422 ? 8 : 16; }

// The coeff_token pairs (TotalCoeff, TrailingOnes) of each nC class (0..1, 2..3, 4 and more) in
// the order that ranks them for blocks of fewer than 16 coefficients.
constexpr u8 kCoeffTokenRanks[3][62][2] = {
    {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {1, 0},  {2, 1},  {4, 3},  {3, 2},  {5, 3},  {2, 0},  {3, 1},
     {4, 2},  {6, 3},  {3, 0},  {4, 1},  {5, 2},  {7, 3},  {4, 0},  {5, 1},  {6, 2},  {8, 3},  {5, 0},
     {6, 1},  {7, 2},  {9, 3},  {6, 0},  {7, 1},  {8, 2},  {10, 3}, {7, 0},  {8, 1},  {9, 2},  {8, 0},
     {9, 0},  {9, 1},  {10, 2}, {11, 3}, {10, 0}, {10, 1}, {11, 2}, {12, 3}, {11, 0}, {11, 1}, {12, 2},
     {13, 3}, {12, 0}, {12, 1}, {13, 2}, {14, 3}, {13, 1}, {13, 0}, {14, 1}, {14, 2}, {15, 3}, {14, 0},
     {15, 1}, {15, 2}, {16, 3}, {15, 0}, {16, 1}, {16, 2}, {16, 0}},
    {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {4, 3},  {2, 1},  {5, 3},  {1, 0},  {3, 1},  {3, 2},  {6, 3},
     {2, 0},  {4, 1},  {4, 2},  {7, 3},  {3, 0},  {5, 1},  {5, 2},  {8, 3},  {4, 0},  {6, 1},  {6, 2},
     {5, 0},  {6, 0},  {7, 1},  {7, 2},  {9, 3},  {7, 0},  {8, 1},  {8, 2},  {10, 3}, {8, 0},  {9, 1},
     {9, 2},  {11, 3}, {9, 0},  {10, 1}, {10, 2}, {12, 3}, {10, 0}, {11, 1}, {11, 2}, {11, 0}, {12, 0},
     {12, 1}, {12, 2}, {13, 3}, {13, 0}, {13, 1}, {13, 2}, {14, 3}, {14, 0}, {14, 2}, {15, 3}, {14, 1},
     {15, 0}, {15, 1}, {15, 2}, {16, 3}, {16, 0}, {16, 1}, {16, 2}},
    {{0, 0},  {1, 1},  {2, 2},  {3, 3},  {4, 3},  {5, 3},  {6, 3},  {7, 3},  {2, 1},  {3, 2},  {8, 3},
     {3, 1},  {4, 2},  {4, 1},  {5, 2},  {5, 1},  {1, 0},  {6, 1},  {6, 2},  {9, 3},  {2, 0},  {7, 1},
     {7, 2},  {3, 0},  {4, 0},  {8, 1},  {8, 2},  {10, 3}, {5, 0},  {9, 2},  {6, 0},  {7, 0},  {8, 0},
     {9, 1},  {10, 2}, {11, 3}, {9, 0},  {10, 1}, {11, 2}, {12, 3}, {10, 0}, {11, 1}, {12, 2}, {13, 3},
     {11, 0}, {12, 1}, {13, 2}, {12, 0}, {13, 1}, {13, 0}, {14, 1}, {14, 2}, {14, 3}, {14, 0}, {15, 1},
     {15, 2}, {15, 3}, {15, 0}, {16, 1}, {16, 2}, {16, 3}, {16, 0}},
};

// A block read from a cut scan range of numCoeff coefficients takes the (rank + 1)-th pair of its
// class that fits numCoeff; false when none is left.
inline bool rankedPair(int tableClass, int numCoeff, int& total, int& ones) {
  const auto& list = kCoeffTokenRanks[tableClass];
  int rank = 0;
  while (rank < 62 && (list[rank][0] != total || list[rank][1] != ones)) ++rank;
  if (rank == 62) return false;
  for (const auto& pair : list) {
    if (pair[0] > numCoeff || pair[1] > std::min(numCoeff, 3)) continue;
    if (rank-- == 0) {
      total = pair[0], ones = pair[1];
      return true;
    }
  }
  return false;
}

// level_prefix, level_suffix and levelCode of H.264 9.2.2.1. level_prefix is limited to 25 (11 plus
// the largest bit depth, 14), beyond which no stream of the standard goes.
inline bool readLevel(WordBits& bits, int& suffixLength, bool firstAfterFewOnes, bool cut16, i32& level) {
  const u32 window = bits.peek(32);
  const int prefix = window ? std::countl_zero(window) : 32;
  if (prefix > 25) return false;
  bits.skip(prefix + 1);
  const int suffixSize = prefix == 14 && suffixLength == 0 ? 4 : prefix >= 15 ? prefix - 3 : suffixLength;
  const i32 suffix = suffixSize ? i32(bits.read(suffixSize)) : 0;
  i32 code = (std::min(15, prefix) << suffixLength) + suffix;
  if (prefix >= 15 && suffixLength == 0) code += 15;
  if (prefix >= 16) code += (1 << (prefix - 3)) - 4096;
  if (firstAfterFewOnes) code += 2;
  if (prefix >= 16 && cut16) code &= 0xFFFF;
  level = code % 2 == 0 ? (code + 2) >> 1 : -((code + 1) >> 1);
  if (suffixLength == 0) suffixLength = 1;
  const i32 magnitude = level < 0 ? -level : level;
  if (magnitude > (3 << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  return true;
}

// A look-up in a caller's table: the value, or kVlcNotInTable.
inline i32 lookUp(WordBits& bits, const u32* table) {
  const u32 entry = vlcLookup(bits, table);
  const i32 value = vlcValue(entry);
  if (value != kVlcNotInTable) bits.giveBack(vlcGiveBack(entry));
  return value;
}

struct BlockArgs {
  int nC, maxNumCoeff, startIdx, endIdx;
  const u32* const* coeffToken;  // the three tables of 4x4 blocks, or the one chroma DC table
  const u32* const* totalZeros;
  const u32* const* runBefore;
  const i32* scan;
};

// Reads one block. The position is stored back on success and on a missing table; a code that is
// not in a table, or symbols that do not fit the block, leave it as it was.
template <Block kBlock, class Coef>
PrimStatus decodeBlock(u32** ppBitStream, i32* pOffset, i16* pNumCoeff, Coef** ppPosCoefbuf, const BlockArgs& a) {
  constexpr int kSize = blockSize(kBlock);
  const int count = kBlock == Block::Coeffs || kBlock == Block::Idxs ? a.maxNumCoeff : kSize;
  WordBits bits(*ppBitStream, *pOffset);
  const auto stop = [&](PrimStatus status) {
    bits.store(ppBitStream, pOffset);
    return status;
  };

  int total, ones;
  if ((kBlock == Block::Coeffs || kBlock == Block::Idxs) && a.nC >= 8) {
    // Six bits, fixed length: 000011 is the empty block.
    const u32 v = bits.read(6);
    total = v == 3 ? 0 : int(v >> 2) + 1, ones = v == 3 ? 0 : int(v & 3);
  } else {
    const int tableClass = kBlock == Block::ChromaDc420 || kBlock == Block::ChromaDc422 ? 0
                           : a.nC < 2                                                   ? 0
                           : a.nC < 4                                                   ? 1
                                                                                        : 2;
    const u32* table = a.coeffToken[tableClass];
    if (table == nullptr) return stop(StatusNullPointer);
    const i32 value = lookUp(bits, table);
    if (value == kVlcNotInTable) return StatusCodeNotInTable;
    total = (value >> 8) & 0xFF, ones = value & 0xFF;
  }
  if constexpr (kBlock == Block::Idxs) {
    const int numCoeff = a.endIdx - a.startIdx + 1;
    if (numCoeff < 16 && !rankedPair(a.nC < 2 ? 0 : a.nC < 4 ? 1 : 2, numCoeff, total, ones))
      return StatusCodeNotInTable;
    if (a.startIdx + total - 1 > a.endIdx) return StatusCodeNotInTable;
  }
  if (ones > 3 || ones > total || total > (kBlock == Block::Idxs ? 16 : count)) return StatusCodeNotInTable;
  *pNumCoeff = i16(total);

  i32 levels[16];
  const u32 signs = ones ? bits.read(ones) : 0;
  for (int k = 0; k < ones; ++k) levels[k] = (signs >> (ones - 1 - k)) & 1 ? -1 : 1;
  if (total == 0) return stop(StatusOk);

  if (ppPosCoefbuf == nullptr || *ppPosCoefbuf == nullptr) return stop(StatusNullPointer);
  Coef* block = *ppPosCoefbuf;
  std::fill_n(block, kSize, Coef(0));

  int suffixLength = total > 10 && ones < 3 ? 1 : 0;
  for (int k = ones; k < total; ++k)
    if (!readLevel(bits, suffixLength, k == ones && ones < 3, sizeof(Coef) == 2, levels[k]))
      return StatusCodeNotInTable;

  int zeros = 0;
  if (total < count) {
    int index = total;
    if constexpr (kBlock == Block::Idxs)
      index = count >= 15  ? total
              : count <= 4 ? total + 4 - count
              : count <= 8 ? total + 8 - count
                           : total + 16 - count;
    const u32* table = a.totalZeros[index];
    if (table == nullptr) return stop(StatusNullPointer);
    zeros = lookUp(bits, table);
    if (zeros == kVlcNotInTable) return StatusCodeNotInTable;
  }
  const bool fits = kBlock == Block::Idxs ? zeros >= 0 && a.startIdx + total + zeros - 1 <= a.endIdx
                                          : zeros >= 0 && total + zeros <= count;
  if (!fits) return StatusCodeNotInTable;

  for (int k = 0, zerosLeft = zeros; k < total; ++k) {
    const int remaining = total - k;
    int run = zerosLeft;
    if (remaining >= 2 && zerosLeft >= 1) {
      const u32* table = a.runBefore[zerosLeft];
      if (table == nullptr) return stop(StatusNullPointer);
      run = lookUp(bits, table);
      if (run == kVlcNotInTable) return StatusCodeNotInTable;
    }
    const int position = remaining - 1 + zerosLeft;
    int at;
    if constexpr (kBlock == Block::Coeffs) at = a.scan[position + 16 - a.maxNumCoeff] & 15;
    else if constexpr (kBlock == Block::Idxs) at = a.scan[a.startIdx + position] & 15;
    else if constexpr (kBlock == Block::ChromaDc420) at = position;
    else at = kScan422[position];
    block[at] = Coef(sizeof(Coef) == 2 ? wrap16(levels[k]) : levels[k]);
    // A run beyond zerosLeft counts as zerosLeft.
    zerosLeft -= std::clamp(run, 0, zerosLeft);
  }
  *ppPosCoefbuf = block + kSize;
  return stop(StatusOk);
}

template <class Coef>
PrimStatus decodeCoeffs(u32** ppBitStream, i32* pOffset, i16* pNumCoeff, Coef** ppPosCoefbuf, i32 nC, i16 maxNumCoeff,
                        const VlcDecodeTable** ppTblCoeffToken, const VlcDecodeTable** ppTblTotalZeros,
                        const VlcDecodeTable** ppTblRunBefore, const i32* pScanMatrix) {
  if (anyNull(ppBitStream, pOffset, pNumCoeff, ppPosCoefbuf, ppTblCoeffToken, ppTblTotalZeros, ppTblRunBefore,
              pScanMatrix) ||
      anyNull(*ppBitStream, *ppPosCoefbuf))
    return StatusNullPointer;
  if ((maxNumCoeff != 16 && maxNumCoeff != 15) || nC < 0) return StatusParamOutOfBounds;
  if (u32(*pOffset) > 31) return StatusArgNotAllowed;
  return decodeBlock<Block::Coeffs>(
      ppBitStream, pOffset, pNumCoeff, ppPosCoefbuf,
      {nC, maxNumCoeff, 0, 15, ppTblCoeffToken, ppTblTotalZeros, ppTblRunBefore, pScanMatrix});
}

PrimStatus decodeCoeffsIdxs(u32** ppBitStream, i32* pOffset, i16* pNumCoeff, i16** ppPosCoefbuf, i32 nC,
                            i16 maxNumCoeff, const VlcDecodeTable** ppTblCoeffToken,
                            const VlcDecodeTable** ppTblTotalZeros, const VlcDecodeTable** ppTblRunBefore,
                            const i32* pScanMatrix, i32 startIdx, u32 endIdx) {
  if (anyNull(ppBitStream, pOffset, pNumCoeff, ppPosCoefbuf, ppTblCoeffToken, ppTblTotalZeros, ppTblRunBefore,
              pScanMatrix) ||
      anyNull(*ppBitStream, *ppPosCoefbuf))
    return StatusNullPointer;
  if (nC < 0) return StatusParamOutOfBounds;
  if (startIdx < 0 || endIdx > 15 || u32(startIdx) > endIdx || maxNumCoeff < 1 || maxNumCoeff > 16)
    return StatusParamOutOfBounds;
  if (u32(*pOffset) > 31) return StatusArgNotAllowed;
  return decodeBlock<Block::Idxs>(
      ppBitStream, pOffset, pNumCoeff, ppPosCoefbuf,
      {nC, maxNumCoeff, startIdx, i32(endIdx), ppTblCoeffToken, ppTblTotalZeros, ppTblRunBefore, pScanMatrix});
}

template <Block kBlock, class Coef>
PrimStatus decodeChromaDc(u32** ppBitStream, i32* pOffset, i16* pNumCoeff, Coef** ppPosCoefbuf,
                          const VlcDecodeTable* pTblCoeffToken, const VlcDecodeTable** ppTblTotalZeros,
                          const VlcDecodeTable** ppTblRunBefore) {
  // The 4:2:0 16-bit form needs the tables and the block only when its bits do (below).
  constexpr bool kLazy = kBlock == Block::ChromaDc420 && sizeof(Coef) == 2;
  if (anyNull(ppBitStream, pOffset, pNumCoeff) || *ppBitStream == nullptr) return StatusNullPointer;
  if (!kLazy && (anyNull(ppPosCoefbuf, pTblCoeffToken, ppTblTotalZeros, ppTblRunBefore) || *ppPosCoefbuf == nullptr))
    return StatusNullPointer;
  if (u32(*pOffset) > 31) return StatusArgNotAllowed;
  if constexpr (kLazy) {
    // The two commonest blocks without tables: 01 is the empty block; 1 is one trailing one, followed
    // by its sign and total_zeros of Table 9-9a for one coefficient (1, 01, 001, 000 for 0..3).
    WordBits bits(*ppBitStream, *pOffset);
    const u32 five = bits.peek(5);
    if (five >> 3 == 1) {
      bits.skip(2);
      *pNumCoeff = 0;
      bits.store(ppBitStream, pOffset);
      return StatusOk;
    }
    if (five >> 4 == 1) {
      if (ppPosCoefbuf == nullptr || *ppPosCoefbuf == nullptr) return StatusNullPointer;
      const int zeros = std::min(3, std::countl_zero((five & 7) << 29));
      bits.skip(2 + std::min(zeros + 1, 3));
      i16* block = *ppPosCoefbuf;
      std::fill_n(block, 4, i16(0));
      block[zeros] = i16(five & 8 ? -1 : 1);
      *ppPosCoefbuf = block + 4;
      *pNumCoeff = 1;
      bits.store(ppBitStream, pOffset);
      return StatusOk;
    }
    if (anyNull(pTblCoeffToken, ppTblTotalZeros, ppTblRunBefore)) return StatusNullPointer;
  }
  const u32* token[1] = {pTblCoeffToken};
  return decodeBlock<kBlock>(
      ppBitStream, pOffset, pNumCoeff, ppPosCoefbuf,
      {-1, blockSize(kBlock), 0, blockSize(kBlock) - 1, token, ppTblTotalZeros, ppTblRunBefore, nullptr});
}

}  // namespace

OXAVC_EXPORT(oxaiEncodeCoeffsCAVLC_H264_16s, encodeCoeffs<i16>)
OXAVC_EXPORT(oxaiEncodeCoeffsCAVLC_H264_32s, encodeCoeffs<i32>)
OXAVC_EXPORT(oxaiEncodeChromaDcCoeffsCAVLC_H264_16s, (encodeChromaDc<i16, 4>))
OXAVC_EXPORT(oxaiEncodeCoeffsCAVLCChromaDC2x2_H264_32s, (encodeChromaDc<i32, 4>))
OXAVC_EXPORT(oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_16s, (encodeChromaDc<i16, 8>))
OXAVC_EXPORT(oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_32s, (encodeChromaDc<i32, 8>))
OXAVC_EXPORT(oxaiDecodeExpGolombOne_H264_1u16s, expGolomb16)
OXAVC_EXPORT(oxaiDecodeExpGolombOne_H264_1u32s, expGolomb32)
OXAVC_EXPORT(oxaiDecodeCAVLCCoeffs_H264_1u16s, decodeCoeffs<i16>)
OXAVC_EXPORT(oxaiDecodeCAVLCCoeffs_H264_1u32s, decodeCoeffs<i32>)
OXAVC_EXPORT(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s, decodeCoeffsIdxs)
OXAVC_EXPORT(oxaiDecodeCAVLCChromaDcCoeffs_H264_1u16s, (decodeChromaDc<Block::ChromaDc420, i16>))
OXAVC_EXPORT(oxaiDecodeCAVLCChromaDcCoeffs_H264_1u32s, (decodeChromaDc<Block::ChromaDc420, i32>))
OXAVC_EXPORT(oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u16s, (decodeChromaDc<Block::ChromaDc422, i16>))
OXAVC_EXPORT(oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u32s, (decodeChromaDc<Block::ChromaDc422, i32>))

}  // namespace oxavc
