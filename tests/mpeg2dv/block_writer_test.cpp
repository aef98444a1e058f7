// MPEG-1/2 block writing: the encode table's worked example, random blocks against the model's bit
// strings and read back by the block reader, word boundaries, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "mpeg2dv/mpeg2_codes.h"
#include "support/guarded.h"

namespace {

using namespace oxavc;

// The builder's output is compared word by word, so this pins the table layout and not only the
// codes that a writer would produce from it.
TEST(BlockWriter, EncodeTableWorkedExample) {
  // After 0, 1, 8 the list goes by code length from 1 bit up: a count, then that many triples of
  // code, run and level, with -1 at the end. The 3-bit group is 2, 6, 0, 1, 7, 0, -1: code 110 for
  // run 0 level 1, code 111 for run 0 level -1.
  const std::vector<int32_t> list = {0,  1, 8, 0, 1, 2, 254, 0,  2, 6, 0, 1,   7, 0,
                                     -1, 2, 6, 1, 1, 7, 1,   -1, 0, 1, 1, 255, 0, -1};
  test::Table table;
  ASSERT_EQ(oxaiCreateRLEncodeTable(list.data(), table.address()), StatusOk);
  const uint32_t* t = table.get();
  // In the words after t[0], a code sits above bit 16 with its length below, so 7 << 16 | 3 is 111
  // in 3 bits. 16 and 28 are the byte offsets of t[4] and t[7], the middle words of run 0 and run
  // 1: the code for -1 lies just before each middle word and the code for +1 just after it.
  EXPECT_EQ(t[0], 1u << 20 | 34u << 10 | 22u);
  EXPECT_EQ(std::vector<uint32_t>(t + 1, t + 11),
            (std::vector<uint32_t>{16, 28, 7 << 16 | 3, 1, 6 << 16 | 3, 7 << 16 | 4, 1, 6 << 16 | 4, 0, 0}));
}

// Pairs as the writers code them, from the model's code strings.
std::string modelBlock(const test::CoefficientCodes& codes, const int16_t* block, const int32_t* scan, bool intra,
                       int32_t predictor, int count) {
  // The first coefficient is read as block[0], not through scan, so the scan must start with 0.
  // The intra DC does not add to `written`, so for intra blocks `count` covers the other 63
  // coefficients only; for non-intra blocks it includes block[0].
  std::string bits;
  int run = 0, written = 0, from = 1;
  if (intra) {
    // `size` becomes the bit length of the magnitude. A negative difference is sent as difference
    // + 2^size - 1: -3 has size 2 and goes out as 00, while +3 goes out as 11. A difference of 0
    // has size 0 and no bits after the size code.
    const int32_t difference = block[0] - predictor;
    int size = 0;
    while ((std::abs(difference) >> size) != 0) ++size;
    bits += test::dcSizeBits(size);
    if (size) bits += model::bitsOf(uint64_t(difference > 0 ? difference : difference + (1 << size) - 1), size);
  } else if (block[0] == 1 || block[0] == -1) {
    // As the first code of a non-intra block, 10 means +1 and cannot be confused with an end of
    // block. This branch and the next do not look at `count`, so a nonzero block[0] is coded even
    // when count is 0 or negative.
    bits += block[0] == 1 ? "10" : "11", written = 1;
  } else if (block[0] != 0) {
    bits += codes.pair(0, block[0]), written = 1;
  } else {
    // A zero first coefficient opens the run: if the next one in scan order is 5, the pair is run
    // 1, level 5.
    run = 1;
  }
  // Zeros after the last coded level never reach `bits`; the end of block stands for them. The
  // loop also ends once `count` levels are out, which drops the later ones.
  for (int j = from; j < 64 && written < count; ++j) {
    const int level = block[scan[j]];
    if (level == 0) {
      ++run;
      continue;
    }
    bits += codes.pair(run, level);
    run = 0, ++written;
  }
  return bits + codes.endOfBlock;
}

// Bits are taken from the top of each word down: bit 33 is in words[1], at shift 30.
std::string bitsOfWords(const std::vector<uint32_t>& words, std::size_t from, std::size_t length) {
  std::string bits;
  for (std::size_t i = from; i < from + length; ++i) bits += (words[i / 32] >> (31 - i % 32) & 1) ? '1' : '0';
  return bits;
}

// Random blocks of both kinds, both tables, random start positions and counts: the words hold the
// model's bits, the position is past them, and the MPEG-2 reader gives the coefficients back.
TEST(BlockWriter, RandomBlocksMatchTheModelAndReadBack) {
  std::mt19937 random(103);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const std::vector<uint32_t> dcPairs = test::dcSizePairs();
  test::Table encodeB14, encodeB15, decodeB14, decodeB15, dcSizes;
  ASSERT_EQ(oxaiCreateRLEncodeTable(test::runLevelList(test::tableB14(), {8}).data(), encodeB14.address()), StatusOk);
  ASSERT_EQ(oxaiCreateRLEncodeTable(test::runLevelList(test::tableB15(), {8}).data(), encodeB15.address()), StatusOk);
  ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(test::runLevelList(test::tableB14(), {8, 5, 4}).data(),
                                                  decodeB14.address()),
            StatusOk);
  ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(test::runLevelList(test::tableB15(), {8, 5, 4}).data(),
                                                  decodeB15.address()),
            StatusOk);
  ASSERT_EQ(oxaiHuffmanTableInitAlloc_32s(test::dcSizeList().data(), dcSizes.address()), StatusOk);
  for (int round = 0; round < 400; ++round) {
    // Rounds cycle through intra with B-15, non-intra with B-14, intra with B-14 and non-intra
    // with B-14, so B-15 is used for intra blocks only.
    const bool intra = round % 2 == 0, b15 = intra && round % 4 == 0;
    SCOPED_TRACE(::testing::Message() << (intra ? "intra" : "non-intra") << (b15 ? ", B-15" : ", B-14") << ", round "
                                      << round);
    const test::CoefficientCodes& codes = b15 ? test::tableB15() : test::tableB14();
    int32_t scan[64];
    std::iota(scan, scan + 64, 0);
    // Entry 0 stays in place because the model takes the first coefficient from block[0].
    std::shuffle(scan + 1, scan + 64, random);
    int16_t block[64] = {};
    // Each position is drawn with probability density / 64, so blocks range from empty to nearly
    // full. Three draws in four are small levels; the rest span -2047..2047 to reach pairs that
    // have no code of their own.
    const int density = between(0, 64);
    for (int k = 0; k < 64; ++k)
      if (between(0, 63) < density) block[k] = int16_t(between(0, 3) ? between(-8, 8) : between(-2047, 2047));
    if (intra) block[0] = int16_t(between(0, 2047));
    // `intra` counts as 1 here, which leaves the DC out of the number, as the model's `written`
    // does.
    const int nonZero = model::nonZero(block + intra, 64 - intra);
    // About one round in four gets an arbitrary count: below 1, too small for the block, or larger
    // than the number of levels it holds.
    const int count = between(0, 3) == 0 ? between(-1, 70) : nonZero;
    const int32_t predictor = between(0, 2047);

    // Up to 70 bits of random prefix put the start in any of the first three words and at any bit.
    const int startBits = between(0, 70);
    std::string prefix;
    for (int k = 0; k < startBits; ++k) prefix += char('0' + between(0, 1));
    const std::string expected = modelBlock(codes, block, scan, intra, predictor, count);
    std::vector<uint32_t> words = model::wordsOf(prefix, expected.size() / 32 + 2);
    // `free` is the number of unused low bits in *at and stays in 1..32: 35 start bits give word 1
    // with 29 free, and 32 give word 1 with 32 free, not word 0 with none.
    uint32_t* at = words.data() + startBits / 32;
    int32_t free = 32 - startBits % 32, dc = predictor;
    const uint32_t* encode = b15 ? encodeB15.get() : encodeB14.get();
    const PrimStatus status =
        intra
            ? oxaiPutIntraBlock(&at, &free, block, &dc, dcPairs.data(), encode, scan, int32_t(codes.endOfBlock.size()),
                                int32_t(std::stoul(codes.endOfBlock, nullptr, 2)), count)
            : oxaiPutNonIntraBlock(&at, &free, block, encode, scan, int32_t(codes.endOfBlock.size()),
                                   int32_t(std::stoul(codes.endOfBlock, nullptr, 2)), count);
    ASSERT_EQ(status, StatusOk);
    // The prefix is compared too, so a writer that disturbs bits already in its first word fails
    // here.
    EXPECT_EQ(bitsOfWords(words, 0, prefix.size() + expected.size()), prefix + expected);
    const std::size_t end = prefix.size() + expected.size();
    EXPECT_EQ(std::size_t(at - words.data()) * 32 + std::size_t(32 - free), end);
    // Rounding up skips the partly filled last word. When the end falls on a boundary, the word
    // right after it must still be zero.
    EXPECT_TRUE(
        std::all_of(words.begin() + std::ptrdiff_t((end + 31) / 32), words.end(), [](uint32_t w) { return w == 0; }));
    if (intra) {
      EXPECT_EQ(dc, block[0]);
    }

    // Read back: whole blocks only (a short count drops coefficients) and levels that need no
    // saturation, with weights of 16 and QP 2, so that the value is the level itself times 2 or 2c + sign.
    if (count < nonZero || (!intra && nonZero == 0)) continue;  // a coded non-intra block holds a coefficient
    // The reader counts differently from the writer: `offset` is the index of the next bit, 31 for
    // a fresh word, and so one less than `free`. The end check below uses 31 - offset for that
    // reason.
    uint32_t* readAt = words.data() + startBits / 32;
    int32_t offset = 31 - startBits % 32, last = 0;
    int16_t weights[64], decoded[64], dcPredictor = int16_t(predictor);
    std::fill_n(weights, 64, int16_t(16));
    const PrimStatus read = intra
                                ? oxaiReconstructDCTBlockIntra_MPEG2_32s(&readAt, &offset, dcSizes.get(),
                                                                         b15 ? decodeB15.get() : decodeB14.get(), scan,
                                                                         1, weights, &dcPredictor, 0, decoded, &last)
                                : oxaiReconstructDCTBlock_MPEG2_32s(&readAt, &offset, decodeB14.get(), decodeB14.get(),
                                                                    scan, 1, weights, decoded, &last);
    ASSERT_EQ(read, StatusOk);
    int16_t values[64];
    for (int k = 0; k < 64; ++k)
      values[k] = k == 0 && intra ? block[0] : model::dequantiseMpeg2(block[k], 16, 1, intra);
    // MPEG-2 mismatch control depends on the sum of all 64 values, so it has to follow the
    // complete loop.
    model::mismatchControl(values);
    EXPECT_TRUE(std::equal(values, values + 64, decoded));
    EXPECT_EQ(std::size_t(readAt - words.data()) * 32 + std::size_t(31 - offset), end);
  }
}

// A code that fills a word leaves the next one untouched; one that crosses sets it.
TEST(BlockWriter, WordBoundaries) {
  test::Table encode;
  ASSERT_EQ(oxaiCreateRLEncodeTable(test::runLevelList(test::tableB14(), {8}).data(), encode.address()), StatusOk);
  int32_t scan[64];
  std::iota(scan, scan + 64, 0);
  const int16_t block[64] = {1};  // the code 10, then end of block 10
  // Four bits, 1010, are written. With 4 free they end the word as A, and the position moves on to
  // a full 32 free. With 3 free, 101 ends the first word as 5 and the last 0 opens the second,
  // whose old pattern is cleared.
  for (const int32_t free : {4, 3}) {
    SCOPED_TRACE(free);
    uint32_t words[2] = {0xF0000000u, 0xA5A5A5A5u};
    uint32_t* at = words;
    int32_t bits = free;
    ASSERT_EQ(oxaiPutNonIntraBlock(&at, &bits, block, encode.get(), scan, 2, 2, 1), StatusOk);
    if (free == 4) {
      EXPECT_EQ(words[0], 0xF000000Au);
      EXPECT_EQ(words[1], 0xA5A5A5A5u);
      EXPECT_EQ(at, words + 1);
      EXPECT_EQ(bits, 32);
    } else {
      EXPECT_EQ(words[0], 0xF0000005u);
      EXPECT_EQ(words[1], 0u);
      EXPECT_EQ(at, words + 1);
      EXPECT_EQ(bits, 31);
    }
  }
}

// The DC differential wraps in 32 bits at the ends of the predictor's range too: 0 after INT32_MIN
// differs by -2^31, of size 32, sent as 2^31 - 1.
TEST(BlockWriter, DcDifferenceWraps) {
  test::Table encode;
  ASSERT_EQ(oxaiCreateRLEncodeTable(test::runLevelList(test::tableB14(), {8}).data(), encode.address()), StatusOk);
  int32_t scan[64];
  std::iota(scan, scan + 64, 0);
  // Each size takes two entries, the code and then its length, so 66 entries reach size 32 at
  // indices 64 and 65.
  std::vector<uint32_t> dcPairs(66, 0);
  dcPairs[64] = 5, dcPairs[65] = 3;  // size 32: the code 101
  const int16_t block[64] = {};
  uint32_t words[2] = {};
  uint32_t* at = words;
  int32_t free = 32, predictor = INT32_MIN;
  ASSERT_EQ(oxaiPutIntraBlock(&at, &free, block, &predictor, dcPairs.data(), encode.get(), scan, 2, 2, 0), StatusOk);
  EXPECT_EQ(predictor, 0);
  // 101, then 0 and 31 ones, then the end of block 10.
  EXPECT_EQ(words[0], 0xAFFFFFFFu);
  // The 3 + 32 + 2 bits make 37, so 5 spill into this word: the last three ones and the end of
  // block, 11110, which leaves 27 free.
  EXPECT_EQ(words[1], 0xF0000000u);
  EXPECT_EQ(at, words + 1);
  EXPECT_EQ(free, 27);
}

TEST(BlockWriter, Refusals) {
  // An arbitrary non-null value that is only compared, never dereferenced; it shows that a refused
  // creation leaves the output pointer alone.
  uint32_t* const untouched = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
  uint32_t* table = untouched;
  const auto create = [&](const std::vector<std::pair<std::string, std::vector<int32_t>>>& codes) {
    return oxaiCreateRLEncodeTable(test::codeList({8}, codes).data(), &table);
  };
  EXPECT_EQ(oxaiCreateRLEncodeTable(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(create({{"11", {64, 1}}, {"10", {64, -1}}}), StatusArgNotAllowed);  // run 64
  EXPECT_EQ(create({{"11", {0, 0}}, {"10", {0, 1}}}), StatusArgNotAllowed);     // level 0
  EXPECT_EQ(create({{"11", {0, 2}}, {"10", {0, -2}}}), StatusArgNotAllowed);    // ±2 without ±1
  EXPECT_EQ(create({{"11", {0, 1}}, {"10", {0, 1}}}), StatusArgNotAllowed);     // -1 missing
  EXPECT_EQ(create({{"11", {-1, 1}}, {"10", {-1, -1}}}), StatusArgNotAllowed);  // run -1
  EXPECT_EQ(oxaiCreateRLEncodeTable(std::vector<int32_t>{0, 0, -1}.data(), &table), StatusArgNotAllowed);
  EXPECT_EQ(table, untouched);

  test::Table encode;
  ASSERT_EQ(oxaiCreateRLEncodeTable(test::runLevelList(test::tableB14(), {8}).data(), encode.address()), StatusOk);
  const std::vector<uint32_t> dcPairs = test::dcSizePairs();
  int32_t scan[64] = {};
  int16_t block[64] = {5};
  uint32_t words[2] = {};
  uint32_t* at = words;
  uint32_t* none = nullptr;
  // The predictor differs from block[0], which is 5, so an update made by a refused call would
  // show in the check at the end.
  int32_t free = 32, predictor = 3;
  EXPECT_EQ(oxaiPutIntraBlock(&none, &free, block, &predictor, dcPairs.data(), encode.get(), scan, 2, 2, 1),
            StatusNullPointer);
  EXPECT_EQ(oxaiPutIntraBlock(&at, &free, block, &predictor, nullptr, encode.get(), scan, 2, 2, 1), StatusNullPointer);
  EXPECT_EQ(oxaiPutNonIntraBlock(&at, &free, block, encode.get(), nullptr, 2, 2, 1), StatusNullPointer);
  EXPECT_EQ(oxaiPutNonIntraBlock(&none, &free, block, encode.get(), scan, 2, 2, 1), StatusNullPointer);
  // The values just outside the accepted range 1..32.
  for (const int32_t bad : {0, 33}) {
    free = bad;
    EXPECT_EQ(oxaiPutIntraBlock(&at, &free, block, &predictor, dcPairs.data(), encode.get(), scan, 2, 2, 1),
              StatusArgNotAllowed);
    EXPECT_EQ(oxaiPutNonIntraBlock(&at, &free, block, encode.get(), scan, 2, 2, 1), StatusArgNotAllowed);
  }
  EXPECT_EQ(predictor, 3);
  EXPECT_EQ(at, words);
  EXPECT_EQ(words[0], 0u);
}

}  // namespace
