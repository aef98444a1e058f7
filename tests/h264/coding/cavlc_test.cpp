// CAVLC: the encoder's symbols, a bit writer and the readers round-trip; Exp-Golomb codes; hostile
// bits end every read inside its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "models/h264_cavlc.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using namespace model::cavlc;

// Both tables map a scan position to a raster index in a 4x4 block: zigzag position 2 is raster
// index 4, the first column of the second row.
constexpr int32_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
constexpr int32_t kField[16] = {0, 4, 1, 8, 12, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// Returns a nonzero level: half are 1 or -1, which feeds the trailing ones, three in ten have a
// magnitude of 2 to 20, and the rest reach 2^bits - 1. With 15 bits that is 32767, the limit of
// the 16-bit forms.
int drawLevel(Random& random, int bits) {
  const int kind = random.between(0, 9);
  const int magnitude = kind < 5 ? 1 : kind < 8 ? random.between(2, 20) : random.between(1, (1 << bits) - 1);
  return random.between(0, 1) ? magnitude : -magnitude;
}

template <class Coef>
void drawBlock(Random& random, Coef* c, int count, int bits) {
  // The density is drawn per block, from 0, which leaves it empty, to 100, which fills it, so
  // small and large coefficient counts both occur.
  const int density = random.between(0, 100);
  for (int k = 0; k < count; ++k) c[k] = Coef(random.between(0, 99) < density ? drawLevel(random, bits) : 0);
}

// Function types shared by the 16-bit and 32-bit decoders, so one round-trip template serves both.
template <class Coef>
using Decode4x4 = PrimStatus(uint32_t**, int32_t*, int16_t*, Coef**, int32_t, int16_t, const VlcDecodeTable**,
                             const VlcDecodeTable**, const VlcDecodeTable**, const int32_t*);

// The symbol arrays start as kUnwritten and are written no further than the symbols reach:
// TotalCoeff - TrailingOnes levels, TotalCoeff - 1 runs.
constexpr int kUnwritten = 0x5A;
template <class Coef>
void expectWrittenOnly(const Coef* levels, const uint8_t* runs, int size, int ones, int total) {
  // With 5 coefficients and 3 trailing ones, levels must be untouched from index 2 and runs from
  // index 4. The lowest coefficient has no stored run, and an empty block stores nothing, hence
  // the std::max.
  for (int k = total - ones; k < size; ++k) EXPECT_EQ(levels[k], Coef(kUnwritten)) << "level " << k;
  for (int k = std::max(total - 1, 0); k < size; ++k) EXPECT_EQ(runs[k], kUnwritten) << "run " << k;
}

// Every 4x4 block: symbols, bits, and back, for each nC class and both coefficient counts.
template <class Coef, class Encode>
void roundTrip4x4(Decode4x4<Coef>* decode, Encode encode, int bits) {
  Random random(21);
  Tables& t = tables();
  for (int round = 0; round < 3000; ++round) {
    // Two values from each coeff_token class: 0 and 1, 2 and 3, 4 and 7, 8 and 16. As the scan
    // alternates with the round, each class meets both scans.
    const int nC = std::vector<int>{0, 1, 2, 3, 4, 7, 8, 16}[std::size_t(round % 8)];
    const int max = round % 3 ? 16 : 15;
    const int32_t* scan = round % 2 ? kZigzag : kField;
    Coef raster[16] = {};
    Coef scanned[16];
    drawBlock(random, scanned, 16, bits);
    // A block of 15 starts at scan position 1. Position 0 must be zero because it is not coded,
    // yet the comparison at the end covers all 16 coefficients.
    if (max == 15) scanned[0] = 0;
    for (int k = 0; k < 16; ++k) raster[scan[k]] = scanned[k];
    uint8_t ones, signs, total, zeros, runs[16];
    Coef levels[16];
    std::fill_n(runs, 16, kUnwritten), std::fill_n(levels, 16, Coef(kUnwritten));
    // The first coded position is 16 - max, so 0 or 1, and the last is 15.
    ASSERT_EQ(encode(raster, uint8_t(16 - max), scan, uint8_t(15), &ones, &signs, &total, &zeros, levels, runs),
              StatusOk);
    expectWrittenOnly(levels, runs, 16, ones, total);
    BitWriter out;
    // Up to 40 bits in front let the block start at any bit of the first word or early in the
    // second.
    out.put(uint32_t(random.between(0, 31)), random.between(0, 40));  // anywhere in a word
    const int start = out.count();
    putBlock(out, nC, max, 16, ones, signs, total, zeros, levels, runs, tokenCode(nC, total, ones));
    const int end = out.count();
    auto words = out.words();
    // The bit index counts down from 31, the most significant bit: start 37 is word 1 with index
    // 26.
    uint32_t* at = words.data() + start / 32;
    int32_t offset = 31 - start % 32;
    // The extra element catches a write past the block, and the fill shows that the decoder itself
    // stores the zeros between coefficients.
    Coef block[17];
    std::fill_n(block, 17, Coef(0x5A5A));
    Coef* cursor = block;
    int16_t numCoeff = -1;
    SCOPED_TRACE(::testing::Message() << "round " << round << " nC " << nC << " max " << max << " total "
                                      << int(total));
    // The total_zeros tables for 16 coefficients also serve blocks of 15.
    ASSERT_EQ(decode(&at, &offset, &numCoeff, &cursor, nC, int16_t(max), t.tokenSet, t.zeroSets.at(16).data(),
                     t.runSet.data(), scan),
              StatusOk);
    EXPECT_EQ(numCoeff, total);
    // Turns word and bit index back into a bit count, the inverse of the set-up above. The decoder
    // must stop exactly where the encoder's bits end.
    EXPECT_EQ((at - words.data()) * 32 + 31 - offset, end);
    // An empty block leaves the output and its cursor alone, so a caller has to go by numCoeff and
    // not expect zeros to be written.
    if (total == 0) {
      EXPECT_EQ(cursor, block);
      EXPECT_EQ(block[0], Coef(0x5A5A));
      continue;
    }
    EXPECT_EQ(cursor, block + 16);
    // The decoder undoes the scan itself, so its output is compared in raster order.
    EXPECT_TRUE(std::equal(raster, raster + 16, block));
    EXPECT_EQ(block[16], Coef(0x5A5A));
  }
}

TEST(Cavlc, FourByFourBlocksRoundTrip) {
  roundTrip4x4<int16_t>(oxaiDecodeCAVLCCoeffs_H264_1u16s, oxaiEncodeCoeffsCAVLC_H264_16s, 15);
  // Levels of 20 bits go beyond what the 16-bit form can hold and so need the longer level
  // escapes.
  roundTrip4x4<int32_t>(
      oxaiDecodeCAVLCCoeffs_H264_1u32s,
      [](const int32_t* src, uint8_t first, const int32_t* scan, uint8_t last, uint8_t* a, uint8_t* b, uint8_t* c,
         uint8_t* d, int32_t* levels,
         uint8_t* runs) { return oxaiEncodeCoeffsCAVLC_H264_32s(src, first, scan, last, a, b, c, d, levels, runs); },
      20);
}

template <class Coef>
using DecodeDc = PrimStatus(uint32_t**, int32_t*, int16_t*, Coef**, const VlcDecodeTable*, const VlcDecodeTable**,
                            const VlcDecodeTable**);
template <class Coef>
using EncodeDc = PrimStatus(const Coef*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, Coef*, uint8_t*);

// Same round trip for chroma DC, with 4 coefficients for 4:2:0 and 8 for 4:2:2. There is no scan
// argument: the coefficients come back in the order in which the encoder took them.
template <class Coef>
void roundTripDc(DecodeDc<Coef>* decode, EncodeDc<Coef>* encode, int size, int bits) {
  Random random(22);
  Tables& t = tables();
  // H.264 gives chroma DC its own coeff_token tables under nC -1 and -2.
  const int nC = size == 4 ? -1 : -2;
  for (int round = 0; round < 2000; ++round) {
    Coef c[8];
    drawBlock(random, c, size, bits);
    uint8_t ones, signs, total, zeros, runs[8];
    Coef levels[8];
    std::fill_n(runs, 8, kUnwritten), std::fill_n(levels, 8, Coef(kUnwritten));
    ASSERT_EQ(encode(c, &ones, &signs, &total, &zeros, levels, runs), StatusOk);
    expectWrittenOnly(levels, runs, size, ones, total);
    BitWriter out;
    // The filler puts the block at each bit index of the first word in turn; a round divisible by
    // 32 writes none.
    out.put(0, round % 32);
    putBlock(out, nC, size, size, ones, signs, total, zeros, levels, runs, tokenCode(nC, total, ones));
    auto words = out.words();
    uint32_t* at = words.data();
    int32_t offset = 31 - round % 32;
    // Room for 8 coefficients and one guard element, which for a 2x2 block is element 4.
    Coef block[9];
    std::fill_n(block, 9, Coef(0x5A5A));
    Coef* cursor = block;
    int16_t numCoeff = -1;
    SCOPED_TRACE(::testing::Message() << "round " << round << " size " << size << " total " << int(total));
    ASSERT_EQ(
        decode(&at, &offset, &numCoeff, &cursor, t.tokens.at(nC).data(), t.zeroSets.at(size).data(), t.runSet.data()),
        StatusOk);
    EXPECT_EQ(numCoeff, total);
    EXPECT_EQ((at - words.data()) * 32 + 31 - offset, out.count());
    // The cursor moves by a whole block if anything was decoded and stays put otherwise.
    EXPECT_EQ(cursor, block + (total ? size : 0));
    if (total) {
      EXPECT_TRUE(std::equal(c, c + size, block));
    }
    EXPECT_EQ(block[size], Coef(0x5A5A));
  }
}

TEST(Cavlc, ChromaDcBlocksRoundTrip) {
  roundTripDc<int16_t>(oxaiDecodeCAVLCChromaDcCoeffs_H264_1u16s, oxaiEncodeChromaDcCoeffsCAVLC_H264_16s, 4, 15);
  roundTripDc<int32_t>(oxaiDecodeCAVLCChromaDcCoeffs_H264_1u32s, oxaiEncodeCoeffsCAVLCChromaDC2x2_H264_32s, 4, 20);
  roundTripDc<int16_t>(oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u16s, oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_16s, 8, 15);
  roundTripDc<int32_t>(oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u32s, oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_32s, 8, 20);
}

// The ranked coeff_token of cut ranges: the pair written is the one of the same rank among the pairs
// that fit, and total_zeros comes from the table for the range's size.
TEST(Cavlc, IndexRangeBlocksRoundTrip) {
  // Each list orders the 62 possible pairs of TotalCoeff and TrailingOnes: one for 0 coefficients,
  // two for 1, three for 2 and four for each count from 3 to 16. The three lists serve nC 0 to 1,
  // 2 to 3, and 4 upwards.
  static const int kRanks[3][62][2] = {
#include "h264/coding/cavlc_ranks.inc"
  };
  Random random(23);
  Tables& t = tables();
  for (int round = 0; round < 3000; ++round) {
    // The range is inclusive at both ends, so n is 1 to 16.
    const int start = random.between(0, 15), end = random.between(start, 15), n = end - start + 1;
    const int nC = std::vector<int>{0, 2, 5, 9}[std::size_t(round % 4)];
    int16_t raster[16] = {}, scanned[16] = {};
    // Coefficients outside the range stay zero, as the encoder does not look at them while the
    // final comparison does.
    drawBlock(random, scanned + start, n, 12);
    for (int k = 0; k < 16; ++k) raster[kZigzag[k]] = scanned[k];
    uint8_t ones, signs, total, zeros, runs[16];
    int16_t levels[16];
    ASSERT_EQ(oxaiEncodeCoeffsCAVLC_H264_16s(raster, uint8_t(start), kZigzag, uint8_t(end), &ones, &signs, &total,
                                             &zeros, levels, runs),
              StatusOk);
    const int list = nC < 2 ? 0 : nC < 4 ? 1 : 2;
    Code token = tokenCode(nC, total, ones);
    // With all 16 positions every pair fits and rank equals list position, so the plain token is
    // already right.
    if (n < 16) {
      int admissible = 0, rank = -1;
      for (const auto& pair : kRanks[list]) {
        // A range of n coefficients cannot hold more than n of them, nor more than min(n, 3)
        // trailing ones. With n = 2, for example, pairs with a total of 3 or more are skipped and
        // take no rank.
        if (pair[0] > n || pair[1] > std::min(n, 3)) continue;
        // The rank counts admissible pairs only. The token written is then that of the pair
        // standing at this rank in the full list, so frequent pairs of a short range get the short
        // codes.
        if (pair[0] == total && pair[1] == ones) rank = admissible;
        ++admissible;
      }
      // The encoder saw n positions, so its pair always fits and must have been found.
      ASSERT_GE(rank, 0);
      token = nC >= 8 ? tokenCode(nC, kRanks[2][rank][0], kRanks[2][rank][1])
                      : tokenCode(nC, kRanks[list][rank][0], kRanks[list][rank][1]);
    }
    // The range size is rounded up to the next set of total_zeros tables: 3 uses the set for 4, 5
    // the one for 8, and 9 the one for 16.
    const int tzBlock = n <= 4 ? 4 : n <= 8 ? 8 : 16;
    BitWriter out;
    putBlock(out, nC, n, tzBlock, ones, signs, total, zeros, levels, runs, token);
    auto words = out.words();
    uint32_t* at = words.data();
    int32_t offset = 31;
    int16_t block[16], numCoeff = -1;
    int16_t* cursor = block;
    SCOPED_TRACE(::testing::Message() << "round " << round << " range " << start << ".." << end << " total "
                                      << int(total));
    ASSERT_EQ(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, &cursor, nC, int16_t(n), t.tokenSet,
                                                   t.zeroSets.at(tzBlock).data(), t.runSet.data(), kZigzag, start,
                                                   uint32_t(end)),
              StatusOk);
    EXPECT_EQ(numCoeff, total);
    EXPECT_EQ((at - words.data()) * 32 + 31 - offset, out.count());
    // An empty block writes nothing, so there is no output to compare.
    if (total) {
      EXPECT_TRUE(std::equal(raster, raster + 16, block));
    }
  }
}

// Worked cases of the symbols, and the range checks.
TEST(Cavlc, SymbolsOfWorkedBlocks) {
  uint8_t ones, signs, total, zeros, runs[16] = {};
  int16_t levels[16] = {};
  const int16_t dc[4] = {0, 1, 0, -1};
  ASSERT_EQ(oxaiEncodeChromaDcCoeffsCAVLC_H264_16s(dc, &ones, &signs, &total, &zeros, levels, runs), StatusOk);
  // Symbols run from the highest coefficient down. The signs of -1 and then 1 are the bits 1 and
  // 0, so 2. Two zeros lie below the last coefficient, at positions 0 and 2, and one of them
  // directly before it, so runs[0] is 1.
  EXPECT_EQ(std::vector<int>({ones, signs, total, zeros, runs[0]}), (std::vector<int>{2, 2, 2, 2, 1}));
  int16_t raster[16] = {};
  // From the end: 1, 1 and -1 are the trailing ones, of which there are at most three, with sign
  // bits 001. The fourth value of magnitude 1 is therefore coded as a level, ahead of the 3.
  const int16_t scanned[5] = {3, 1, -1, 1, 1};
  for (int k = 0; k < 5; ++k) raster[kZigzag[k]] = scanned[k];
  // Moving the end of the range past the last nonzero coefficient must not change any symbol.
  for (const uint8_t last : {4, 9, 15}) {
    ASSERT_EQ(oxaiEncodeCoeffsCAVLC_H264_16s(raster, 0, kZigzag, last, &ones, &signs, &total, &zeros, levels, runs),
              StatusOk);
    EXPECT_EQ(std::vector<int>({ones, signs, total, zeros, levels[0], levels[1], runs[0], runs[3]}),
              (std::vector<int>{3, 1, 5, 0, 1, 3, 0, 0}));
  }
  const int16_t empty[16] = {};
  ASSERT_EQ(oxaiEncodeCoeffsCAVLC_H264_16s(empty, 1, kZigzag, 15, &ones, &signs, &total, &zeros, levels, runs),
            StatusOk);
  // For an empty block the zeros symbol is the length of the range, here positions 1 to 15.
  EXPECT_EQ(std::vector<int>({ones, total, zeros}), (std::vector<int>{0, 0, 15}));
  EXPECT_EQ(oxaiEncodeCoeffsCAVLC_H264_16s(empty, 0, kZigzag, 16, &ones, &signs, &total, &zeros, levels, runs),
            StatusParamOutOfBounds);
  // A range whose first index lies above its last is refused rather than taken as empty.
  EXPECT_EQ(oxaiEncodeCoeffsCAVLC_H264_16s(empty, 5, kZigzag, 4, &ones, &signs, &total, &zeros, levels, runs),
            StatusParamOutOfBounds);
  const int32_t empty32[16] = {};
  int32_t levels32[16];
  EXPECT_EQ(oxaiEncodeCoeffsCAVLC_H264_32s(empty32, -1, kZigzag, 4, &ones, &signs, &total, &zeros, levels32, runs),
            StatusParamOutOfBounds);
  EXPECT_EQ(oxaiEncodeCoeffsCAVLC_H264_32s(empty32, 0, kZigzag, 4, &ones, &signs, &total, nullptr, levels32, runs),
            StatusNullPointer);
  EXPECT_EQ(oxaiEncodeChromaDcCoeffsCAVLC_H264_16s(empty, &ones, &signs, &total, &zeros, levels, nullptr),
            StatusNullPointer);
  EXPECT_EQ(oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_32s(empty32, &ones, nullptr, &total, &zeros, levels32, runs),
            StatusNullPointer);
}

// Streams that break the rules: refused with the position put back, before any level is placed.
TEST(Cavlc, RefusedStreamsPutThePositionBack) {
  Tables& t = tables();
  // For nC 8 the token has a fixed length of six bits: TotalCoeff - 1 in four, then TrailingOnes
  // in two. So 000010 claims 1 coefficient with 2 trailing ones, and 111100 claims 16. The one
  // exception is 000011, the empty block.
  const struct {
    const char* name;
    int nC, max;
    std::vector<Code> bits;
    PrimStatus expected;
  } cases[] = {
      {"nC 8, 000011: empty", 8, 16, {{3, 6}}, StatusOk},
      {"nC 8, 000010: two ones in one coefficient", 8, 16, {{2, 6}}, StatusCodeNotInTable},
      {"nC 8, 000111: three ones in two", 8, 16, {{7, 6}}, StatusCodeNotInTable},
      {"nC 8, 111100: 16 coefficients of 15", 8, 15, {{0x3C, 6}, {0, 32}, {0, 32}}, StatusCodeNotInTable},
      {"nC 0, total 1, total_zeros 15 of 15", 0, 15, {{0b000101, 6}, {0b1, 1}, {0b000000001, 9}}, StatusCodeNotInTable},
      {"nC 0, total 1, total_zeros 000000000", 0, 16, {{0b000101, 6}, {0b1, 1}, {0, 9}, {0, 16}}, StatusCodeNotInTable},
      {"nC 0, two ones, 7 zeros, run_before 00000000000",
       0,
       16,
       {{0b001, 3}, {0, 2}, {0b0011, 4}, {0, 11}, {0, 16}},
       StatusCodeNotInTable},
      {"nC 0, a level_prefix of 26", 0, 16, {{0b000101, 6}, {0, 26}, {1, 1}, {0, 32}}, StatusCodeNotInTable},
      {"nC 0, no code", 0, 16, {{0, 16}, {0, 16}}, StatusCodeNotInTable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter out;
    // Seven bits in front put the code at bit index 31 - 7 = 24, so that a restored position
    // differs from a plain reset to 31.
    out.put(5, 7);
    for (const Code& code : c.bits) out.put(code);
    auto words = out.words();
    uint32_t* at = words.data();
    int32_t offset = 24;
    int16_t block[16], numCoeff = -1;
    std::fill_n(block, 16, int16_t(7));
    int16_t* cursor = block;
    const std::vector<int32_t> scan(kZigzag, kZigzag + 16);
    EXPECT_EQ(oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, c.nC, int16_t(c.max), t.tokenSet,
                                               t.zeroSets.at(16).data(), t.runSet.data(), scan.data()),
              c.expected);
    EXPECT_EQ(cursor, block);
    // Clearing the block before a refusal is allowed, hence 0 besides the fill of 7, but no
    // decoded level may have been stored.
    EXPECT_TRUE(std::all_of(block + 1, block + 16, [](int16_t v) { return v == 7 || v == 0; }));
    // The empty block is valid and does move the position, so these checks are for refusals.
    if (c.expected != StatusOk) {
      EXPECT_EQ(at, words.data());
      EXPECT_EQ(offset, 24);
    }
  }
  // Argument checks: nothing read or moved.
  uint32_t word[2] = {};
  uint32_t* at = word;
  // Valid bit indices are 0 to 31, so 32 is the first one refused.
  int32_t offset = 32;
  int16_t block[16], numCoeff = 0;
  int16_t* cursor = block;
  EXPECT_EQ(oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, 0, 16, t.tokenSet,
                                             t.zeroSets.at(16).data(), t.runSet.data(), kZigzag),
            StatusArgNotAllowed);
  // From here the bit index is valid, so each refusal comes from the argument that was changed.
  // The plain form refuses a block size of 14.
  offset = 3;
  EXPECT_EQ(oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, 0, 14, t.tokenSet,
                                             t.zeroSets.at(16).data(), t.runSet.data(), kZigzag),
            StatusParamOutOfBounds);
  // Chroma DC has readers of its own, so the 4x4 readers take no negative nC.
  EXPECT_EQ(oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, -1, 16, t.tokenSet,
                                             t.zeroSets.at(16).data(), t.runSet.data(), kZigzag),
            StatusParamOutOfBounds);
  EXPECT_EQ(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, &cursor, 0, 16, t.tokenSet,
                                                 t.zeroSets.at(16).data(), t.runSet.data(), kZigzag, 4, 3),
            StatusParamOutOfBounds);
  EXPECT_EQ(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, &cursor, 0, 16, t.tokenSet,
                                                 t.zeroSets.at(16).data(), t.runSet.data(), kZigzag, 0, 16),
            StatusParamOutOfBounds);
  EXPECT_EQ(oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, 0, 16, t.tokenSet,
                                             t.zeroSets.at(16).data(), t.runSet.data(), nullptr),
            StatusNullPointer);
  EXPECT_EQ(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, &cursor, -1, 16, t.tokenSet,
                                                 t.zeroSets.at(16).data(), t.runSet.data(), kZigzag, 0, 15),
            StatusParamOutOfBounds);
  offset = 32;
  EXPECT_EQ(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, &cursor, 0, 16, t.tokenSet,
                                                 t.zeroSets.at(16).data(), t.runSet.data(), kZigzag, 0, 15),
            StatusArgNotAllowed);
  EXPECT_EQ(oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, t.tokens.at(-2).data(),
                                                        t.zeroSets.at(8).data(), t.runSet.data()),
            StatusArgNotAllowed);
  offset = 3;
  int16_t* none = nullptr;
  // The cursor's address is valid here but the cursor itself is null; the next call passes no
  // cursor at all. Both are refused.
  EXPECT_EQ(oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, &none, 0, 16, t.tokenSet,
                                                 t.zeroSets.at(16).data(), t.runSet.data(), kZigzag, 0, 15),
            StatusNullPointer);
  EXPECT_EQ(oxaiDecodeCAVLCChromaDcCoeffs_H264_1u32s(&at, &offset, &numCoeff, nullptr, t.tokens.at(-1).data(),
                                                     t.zeroSets.at(4).data(), t.runSet.data()),
            StatusNullPointer);
  // One check covers every refused call above, since a move by any of them would still show here.
  EXPECT_EQ(at, word);
  EXPECT_EQ(offset, 3);
  // The 4:2:0 16-bit form reads an empty block, and one trailing one, without tables.
  for (const uint32_t first : {0x40000000u, 0x90000000u}) {
    // 0x40000000 starts with 01, the empty token, and uses 2 bits: 31 - 2 = 29. 0x90000000 starts
    // with 1 for a single trailing one, 0 for its plus sign and 01 for one zero before it, 4 bits
    // in all: 31 - 4 = 27, with the 1 at index 1.
    uint32_t bits[2] = {first, 0};
    at = bits, offset = 31, cursor = block;
    EXPECT_EQ(oxaiDecodeCAVLCChromaDcCoeffs_H264_1u16s(&at, &offset, &numCoeff, &cursor, nullptr, nullptr, nullptr),
              StatusOk);
    EXPECT_EQ(numCoeff, first == 0x40000000u ? 0 : 1);
    EXPECT_EQ(offset, first == 0x40000000u ? 29 : 27);
    if (numCoeff) {
      EXPECT_EQ(std::vector<int16_t>(block, block + 4), (std::vector<int16_t>{0, 1, 0, 0}));
    }
  }
}

// Whatever the bits, every reader ends, writes only its block and reads no more than 33 words.
TEST(Cavlc, HostileBitsStayInBounds) {
  Tables& t = tables();
  Random random(24);
  GuardedPages stream(33 * 4);
  // The 33 words end directly at the guard page, so a read of a 34th word faults instead of going
  // unnoticed.
  uint32_t* words = reinterpret_cast<uint32_t*>(stream.end()) - 33;
  GuardedPages output(16 * 4);
  for (int round = 0; round < 4000; ++round) {
    const int kind = random.between(0, 3);
    for (int k = 0; k < 33; ++k)
      words[k] = kind == 0   ? 0u
                 : kind == 1 ? ~0u
                             : uint32_t(random.between(0, 0xFFFF)) << 16 | uint32_t(random.between(0, 0xFFFF));
    if (kind == 3) words[0] &= 0x0FFFFFFFu;  // long zero runs in level_prefix
    // Seven forms: 0 to 2 read 4x4 blocks, 3 and 4 the 2x2 chroma DC, 5 and 6 the 2x4 chroma DC.
    // Forms 1, 4 and 6 write 32-bit coefficients, so their blocks are twice as wide in bytes.
    const int form = round % 7;
    const int size = form == 3 || form == 4 ? 4 : form == 5 || form == 6 ? 8 : 16;
    const int width = form == 1 || form == 4 || form == 6 ? 4 : 2;
    // The block is placed to end at the guard page, so one coefficient too many faults.
    uint8_t* block = output.end() - size * width;
    // A single untyped cursor serves both coefficient widths; each call casts its address to the
    // type that the reader expects.
    void* cursor = block;
    uint32_t* at = words;
    int32_t offset = random.between(0, 31);
    int16_t numCoeff = 0;
    const int nC = random.between(0, 10);
    PrimStatus status;
    switch (form) {
      case 0:
        status = oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &numCoeff, reinterpret_cast<int16_t**>(&cursor), nC, 16,
                                                  t.tokenSet, t.zeroSets.at(16).data(), t.runSet.data(), kZigzag);
        break;
      case 1:
        status = oxaiDecodeCAVLCCoeffs_H264_1u32s(&at, &offset, &numCoeff, reinterpret_cast<int32_t**>(&cursor), nC, 15,
                                                  t.tokenSet, t.zeroSets.at(16).data(), t.runSet.data(), kZigzag);
        break;
      case 2: {
        // The block size is drawn independently of the range, so the two may contradict each other
        // and the reader still has to stay inside the 16 coefficients.
        const int start = random.between(0, 15), end = random.between(start, 15), max = random.between(1, 16);
        status = oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &numCoeff, reinterpret_cast<int16_t**>(&cursor), nC,
                                                      int16_t(max), t.tokenSet,
                                                      t.zeroSets.at(max <= 4   ? 4
                                                                    : max <= 8 ? 8
                                                                               : 16)
                                                          .data(),
                                                      t.runSet.data(), kField, start, uint32_t(end));
        break;
      }
      case 3:
        status =
            oxaiDecodeCAVLCChromaDcCoeffs_H264_1u16s(&at, &offset, &numCoeff, reinterpret_cast<int16_t**>(&cursor),
                                                     t.tokens.at(-1).data(), t.zeroSets.at(4).data(), t.runSet.data());
        break;
      case 4:
        status =
            oxaiDecodeCAVLCChromaDcCoeffs_H264_1u32s(&at, &offset, &numCoeff, reinterpret_cast<int32_t**>(&cursor),
                                                     t.tokens.at(-1).data(), t.zeroSets.at(4).data(), t.runSet.data());
        break;
      case 5:
        status = oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u16s(
            &at, &offset, &numCoeff, reinterpret_cast<int16_t**>(&cursor), t.tokens.at(-2).data(),
            t.zeroSets.at(8).data(), t.runSet.data());
        break;
      default:
        status = oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u32s(
            &at, &offset, &numCoeff, reinterpret_cast<int32_t**>(&cursor), t.tokens.at(-2).data(),
            t.zeroSets.at(8).data(), t.runSet.data());
        break;
    }
    // The arguments are valid in each form, so bad bits may lead to no other status than
    // StatusCodeNotInTable.
    ASSERT_TRUE(status == StatusOk || status == StatusCodeNotInTable) << "form " << form << " status " << status;
    // Holds after refusals as well: the position must still name a bit inside the 33 words.
    ASSERT_TRUE(at >= words && at < words + 33 && offset >= 0 && offset <= 31);
    // The cursor either stays or moves by one whole block, never by part of one.
    ASSERT_TRUE(cursor == block || cursor == block + size * width);
    int16_t e16;
    int32_t e32;
    at = words, offset = random.between(0, 31);
    // Success and error codes pass, while a status above StatusOk does not. The round number
    // doubles as the signed flag, so arbitrary flag values are tried too.
    ASSERT_TRUE(oxaiDecodeExpGolombOne_H264_1u16s(&at, &offset, &e16, round) <= StatusOk);
    at = words, offset = random.between(0, 31);
    ASSERT_TRUE(oxaiDecodeExpGolombOne_H264_1u32s(&at, &offset, &e32, round) <= StatusOk);
    ASSERT_TRUE(at >= words && at < words + 33);
  }
}

// ue(v) and se(v) of H.264 9.1, at every bit index and across words; a word past the code is never read.
TEST(ExpGolomb, CodesRoundTrip) {
  Random random(25);
  GuardedPages pages(64);
  uint32_t* end = reinterpret_cast<uint32_t*>(pages.end());
  for (int round = 0; round < 4000; ++round) {
    // Most rounds keep to codes of up to 20 leading zeros; the last thousand go up to 31, the
    // longest prefix that is accepted.
    const int zeros = round < 3000 ? random.between(0, 20) : random.between(0, 31);
    const uint32_t info = zeros ? uint32_t(random.between(0, 0x7FFF)) << 16 ^ uint32_t(random.between(0, 0xFFFF)) : 0;
    const uint32_t infoBits = zeros ? info & (zeros == 32 ? ~0u : (1u << zeros) - 1) : 0;
    // A code of z zeros, a one and z info bits stands for 2^z - 1 + info: 00101 has z = 2 and info
    // 1, so 3 + 1 = 4.
    const uint64_t codeNum = (uint64_t(1) << zeros) - 1 + infoBits;
    BitWriter out;
    const int start = random.between(0, 31);
    out.put(0, start);
    // Writing the value 1 in zeros + 1 bits gives the leading zeros and the marker bit at once.
    out.put(1, zeros + 1);
    out.put(infoBits, zeros);
    auto words = out.words(0);
    // The words are copied right up to the guard page, so a load beyond the last of them faults.
    uint32_t* at = end - words.size();
    std::copy(words.begin(), words.end(), at);
    uint32_t* cursor = at;
    int32_t offset = 31 - start;
    int32_t v32 = 0;
    const bool isSigned = round % 2;
    SCOPED_TRACE(::testing::Message() << "zeros " << zeros << " start " << start);
    ASSERT_EQ(oxaiDecodeExpGolombOne_H264_1u32s(&cursor, &offset, &v32, isSigned), StatusOk);
    const uint32_t expected32 =
        isSigned ? (codeNum & 1 ? uint32_t((codeNum + 1) / 2) : 0u - uint32_t(codeNum / 2)) : uint32_t(codeNum);
    EXPECT_EQ(uint32_t(v32), expected32);
    EXPECT_EQ((cursor - at) * 32 + 31 - offset, out.count());
    cursor = at, offset = 31 - start;
    int16_t v16 = 0;
    // 0x100 must read as unsigned although it is not zero, so the 16-bit form may not look at the
    // upper bits of the flag.
    ASSERT_EQ(oxaiDecodeExpGolombOne_H264_1u16s(&cursor, &offset, &v16, isSigned ? 0x101 : 0x100), StatusOk);
    // Codes with more than 16 leading zeros give 0 in the 16-bit form, yet still succeed and move
    // the position past the whole code. With exactly 16 the value is cut to its low 16 bits, so
    // code number 65536 also gives 0.
    EXPECT_EQ(uint16_t(v16), uint16_t(zeros > 16 ? 0 : expected32));
    EXPECT_EQ((cursor - at) * 32 + 31 - offset, out.count());
  }
  // 32 leading zeros: refused, nothing moved; a bit index outside 0..31 is refused.
  uint32_t zero[2] = {0, 0};
  uint32_t* at = zero;
  int32_t offset = 31, v = 9;
  EXPECT_EQ(oxaiDecodeExpGolombOne_H264_1u32s(&at, &offset, &v, 0), StatusCodeNotInTable);
  // From bit index 5 the 32 zeros span both words, 6 bits in the first and 26 in the second, so
  // the refusal is also tried across a word boundary.
  offset = 5;
  EXPECT_EQ(oxaiDecodeExpGolombOne_H264_1u32s(&at, &offset, &v, 0), StatusCodeNotInTable);
  EXPECT_EQ(at, zero);
  EXPECT_EQ(offset, 5);
  // The output must keep its old value when the code is refused.
  EXPECT_EQ(v, 9);
  for (const int32_t bad : {32, -1}) {
    offset = bad;
    EXPECT_EQ(oxaiDecodeExpGolombOne_H264_1u32s(&at, &offset, &v, 0), StatusArgNotAllowed);
  }
  // The bit index is still -1 from the loop, so the null test comes before the index test.
  EXPECT_EQ(oxaiDecodeExpGolombOne_H264_1u16s(&at, &offset, nullptr, 0), StatusNullPointer);
}

}  // namespace
}  // namespace oxavc::test
