// MPEG-1/2 block reconstruction: random blocks coded with Tables B-14 and B-15 read back with the
// model's values; worked escapes; the refusals and the stream faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>

#include "mpeg2dv/mpeg2_codes.h"
#include "support/guarded.h"

namespace {

using namespace oxavc;
using oxavc::test::GuardedBlock;

struct Form {
  const char* name;
  bool intra, mpeg2, tableB15;
};
constexpr Form kForms[] = {
    {"intra MPEG-1", true, false, false},           {"intra MPEG-2", true, true, false},
    {"intra MPEG-2, Table B-15", true, true, true}, {"non-intra MPEG-1", false, false, false},
    {"non-intra MPEG-2", false, true, false},
};

// The escape of ISO/IEC 11172-2 2.4.3.7: 6-bit run, 8-bit level, or 0x00 / 0x80 and 8 more bits.
std::string mpeg1Escape(int run, int level) {
  std::string bits = test::kEscape + model::bitsOf(uint64_t(run), 6);
  if (level >= -127 && level <= 127) return bits + model::bitsOf(uint64_t(level) & 0xFF, 8);
  return bits + (level > 0 ? "00000000" : "10000000") + model::bitsOf(uint64_t(level) & 0xFF, 8);
}

// The tables of one form, built once.
struct Tables {
  test::Table dcSize, b14, b15;
  Tables() {
    EXPECT_EQ(oxaiHuffmanTableInitAlloc_32s(test::dcSizeList().data(), dcSize.address()), StatusOk);
    EXPECT_EQ(
        oxaiHuffmanRunLevelTableInitAlloc_32s(test::runLevelList(test::tableB14(), {8, 5, 4}).data(), b14.address()),
        StatusOk);
    EXPECT_EQ(
        oxaiHuffmanRunLevelTableInitAlloc_32s(test::runLevelList(test::tableB15(), {8, 5, 4}).data(), b15.address()),
        StatusOk);
  }
};
Tables& tables() {
  static Tables built;
  return built;
}

// A call's inputs: the stream in a block that ends at a guard page, past which nothing may be read.
struct Call {
  std::vector<uint32_t> words;
  int32_t scan[64];
  int16_t weights[64];
  int32_t qp = 1, shift = 0;
  int16_t predictor = 0;
};

// Runs a form on the call's stream from bit `start`; returns the status, the block, the last index
// and the bits consumed.
struct Result {
  PrimStatus status;
  std::vector<int16_t> block;
  int32_t last;
  std::ptrdiff_t used;
  int16_t predictor;
};

Result run(const Form& form, Call& call, std::size_t start, const uint32_t* firstOrDc = nullptr,
           const uint32_t* ac = nullptr, bool flatWeights = false) {
  GuardedBlock stream(int(call.words.size() * 4), 1, int(call.words.size() * 4));
  std::memcpy(stream.origin(), call.words.data(), call.words.size() * 4);
  GuardedBlock destination(128, 1, 128);
  std::memset(destination.origin(), 0x5A, 128);
  uint32_t* at = stream.as<uint32_t>() + start / 32;
  int32_t offset = int32_t(31 - start % 32), last = -99;
  int16_t* block = destination.as<int16_t>();
  Tables& t = tables();
  const uint32_t* acTable = ac ? ac : form.tableB15 ? t.b15.get() : t.b14.get();
  PrimStatus status;
  if (form.intra) {
    const uint32_t* dc = firstOrDc ? firstOrDc : t.dcSize.get();
    status = form.mpeg2
                 ? oxaiReconstructDCTBlockIntra_MPEG2_32s(&at, &offset, dc, acTable, call.scan, call.qp, call.weights,
                                                          &call.predictor, call.shift, block, &last)
                 : oxaiReconstructDCTBlockIntra_MPEG1_32s(&at, &offset, dc, acTable, call.scan, call.qp, call.weights,
                                                          &call.predictor, block, &last);
  } else {
    const uint32_t* first = firstOrDc ? firstOrDc : t.b14.get();
    const int16_t* weights = flatWeights ? nullptr : call.weights;
    status = form.mpeg2 ? oxaiReconstructDCTBlock_MPEG2_32s(&at, &offset, first, acTable, call.scan, call.qp, weights,
                                                            block, &last)
                        : oxaiReconstructDCTBlock_MPEG1_32s(&at, &offset, first, acTable, call.scan, call.qp, weights,
                                                            block, &last);
  }
  const std::ptrdiff_t used = (at - stream.as<uint32_t>()) * 32 + (31 - offset) - std::ptrdiff_t(start);
  return {status, std::vector<int16_t>(block, block + 64), last, used, call.predictor};
}

// Random blocks of every form, read back with the model's dequantised values, the position just past
// the end of block and the predictor and last index updated.
TEST(ReconstructBlock, RandomBlocksReadBack) {
  std::mt19937 random(102);
  for (const Form& form : kForms)
    for (int round = 0; round < 300; ++round) {
      SCOPED_TRACE(::testing::Message() << form.name << ", round " << round);
      const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
      Call call;
      std::iota(call.scan, call.scan + 64, 0);
      std::shuffle(call.scan + 1, call.scan + 64, random);  // every scan starts at the DC
      const bool harsh = round % 4 == 0;                    // weights and scales that saturate
      for (int16_t& w : call.weights) w = int16_t(harsh ? between(1, 255) : between(8, 40));
      call.qp = form.mpeg2 ? between(1, harsh ? 112 : 40) : between(1, harsh ? 31 : 12);
      // QP is not tested: scales far outside the standard's, and negative ones, read the same.
      if (round % 8 == 4) call.qp = std::array{256, -256, 1 << 22, -3, 0}[std::size_t(round / 8 % 5)];
      call.shift = between(0, 3);
      call.predictor = int16_t(between(0, 2047));
      const test::CoefficientCodes& codes = form.tableB15 ? test::tableB15() : test::tableB14();

      std::string bits;
      for (int k = between(0, 40); k > 0; --k) bits += char('0' + between(0, 1));
      const std::size_t start = bits.size();
      std::vector<int16_t> expected(64, 0);
      int32_t j = -1;
      int16_t predictor = call.predictor;
      if (form.intra) {
        const int size = between(0, 11);
        const int v = size ? between(0, (1 << size) - 1) | (between(0, 1) << (size - 1)) : 0;
        const int difference = size == 0 ? 0 : v >> (size - 1) ? v : v + 1 - (1 << size);
        bits += test::dcSizeBits(size) + (size ? model::bitsOf(uint64_t(v), size) : "");
        predictor = form.mpeg2 ? int16_t(predictor + difference) : int16_t(predictor + 8 * difference);
        expected[0] = form.mpeg2 ? int16_t(predictor << call.shift) : predictor;
        j = 0;
      }
      for (int coefficient = 0, coefficients = between(0, 40); coefficient < coefficients; ++coefficient) {
        const int run = between(0, between(0, 1) ? 2 : 20);
        if (j + run + 1 > 63) break;
        const int most = form.mpeg2 ? 2047 : 255;
        int level = between(0, 3) ? between(1, 6) : between(1, most);
        if (between(0, 1)) level = -level;
        if (!form.intra && j < 0 && run == 0 && (level == 1 || level == -1)) bits += level == 1 ? "10" : "11";
        else if (codes.codes.count({run, level})) bits += codes.codes.at({run, level});
        else bits += form.mpeg2 ? codes.pair(run, level) : mpeg1Escape(run, level);
        j += run + 1;
        const int at = call.scan[j];
        expected[std::size_t(at)] = form.mpeg2 ? model::dequantiseMpeg2(level, call.weights[at], call.qp, form.intra)
                                               : model::dequantiseMpeg1(level, call.weights[at], call.qp, form.intra);
      }
      if (j < 0) {  // a non-intra block holds at least one coefficient
        bits += "10";
        j = 0;
        expected[std::size_t(call.scan[0])] =
            form.mpeg2 ? model::dequantiseMpeg2(1, call.weights[call.scan[0]], call.qp, false)
                       : model::dequantiseMpeg1(1, call.weights[call.scan[0]], call.qp, false);
      }
      bits += codes.endOfBlock;
      const std::size_t length = bits.size() - start;
      call.words = model::wordsOf(bits, 1);
      if (form.mpeg2) model::mismatchControl(expected.data());

      const Result result = run(form, call, start);
      ASSERT_EQ(result.status, StatusOk);
      for (int k = 0; k < 64; ++k) EXPECT_EQ(result.block[std::size_t(k)], expected[std::size_t(k)]) << "at " << k;
      EXPECT_EQ(result.used, std::ptrdiff_t(length));
      EXPECT_EQ(result.last, form.mpeg2 && !form.intra && j == 0 ? 1 : j);
      if (form.intra) {
        EXPECT_EQ(result.predictor, predictor);
      }
    }
}

// Worked values: the MPEG-1 long escapes, the short first code 11, a null MPEG-2 weight matrix, and
// the MPEG-2 saturation of a value that would not fit 16 bits (13818-2 7.4.3).
TEST(ReconstructBlock, WorkedValues) {
  Call call;
  std::iota(call.scan, call.scan + 64, 0);
  std::fill_n(call.weights, 64, int16_t(16));
  const Form mpeg1 = kForms[3], mpeg2 = kForms[4], intra2 = kForms[1];
  // 0x00 then 0x80: 128; 0x80 then 0x7F: -129; (2 level + sign) * 16 * 1 / 16, odd already.
  call.words = model::wordsOf(
      "000001000000"
      "00000000"
      "10000000"
      "000001000000"
      "10000000"
      "01111111"
      "10");
  Result r = run(mpeg1, call, 0);
  ASSERT_EQ(r.status, StatusOk);
  EXPECT_EQ(r.block[0], 257);
  EXPECT_EQ(r.block[1], -259);
  EXPECT_EQ(r.last, 1);
  // 11 is level -1 at scan index 0: (2 * -1 - 1) * 16 * 4 / 32 = -6, then the sum is even: -5.
  call.qp = 4;
  call.words = model::wordsOf(
      "11"
      "10");
  r = run(mpeg2, call, 0, nullptr, nullptr, true);
  ASSERT_EQ(r.status, StatusOk);
  EXPECT_EQ(r.block[0], -6);
  EXPECT_EQ(r.block[63], 1);
  EXPECT_EQ(r.last, 1);
  // Intra level 2047 (escape), W 16, QP 32: 65504 before saturation.
  call.qp = 32;
  call.predictor = 0;
  call.words = model::wordsOf(test::dcSizeBits(0) + test::kEscape + "000000" + "011111111111" + "10");
  r = run(intra2, call, 0);
  ASSERT_EQ(r.status, StatusOk);
  EXPECT_EQ(r.block[1], 2047);
  EXPECT_EQ(r.block[63], 0);  // sum 2047 is odd
}

// Streams that leave the format end with StatusCodeNotInTable: the block holds what was placed,
// the last index is not written, and nothing is read past the stream.
TEST(ReconstructBlock, StreamFaults) {
  test::Table sizes, firsts;
  // "1" gives DC size 12; "00" is no code.
  ASSERT_EQ(oxaiHuffmanTableInitAlloc_32s(test::codeList({2}, {{"1", {12}}, {"01", {0}}}).data(), sizes.address()),
            StatusOk);
  // First-coefficient codes of run 64 and of end of block, which no first coefficient may be.
  ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(
                test::codeList({4}, {{"01", {64, 1}}, {"001", {254, 0}}, {"0001", {241, 1}}}).data(), firsts.address()),
            StatusOk);
  struct Case {
    const char* name;
    Form form;
    std::string bits;
    bool customTable;
    int placed;  // scan index 0's value expected, or 0
  };
  const Case cases[] = {
      {"DC size 12, MPEG-1", kForms[0], "1", true, 0},
      {"DC size 12, MPEG-2", kForms[1], "1", true, 0},
      {"DC size not a code", kForms[1], "00", true, 0},
      {"first run 64, MPEG-1", kForms[3], "01", true, 0},
      {"first run 254, MPEG-2", kForms[4], "001", true, 0},
      {"first run 241, MPEG-2", kForms[4], "0001", true, 0},
      {"escape run 63 after the DC", kForms[1], test::dcSizeBits(0) + test::kEscape + "111111" + "000000000001", false,
       1},
      {"AC look-up without a code", kForms[4],
       "10"
       "0000000000000000",
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call call;
    std::iota(call.scan, call.scan + 64, 0);
    std::fill_n(call.weights, 64, int16_t(16));
    call.qp = 2;
    call.predictor = 77;
    call.words = model::wordsOf(c.bits, 1);
    const Result r = run(c.form, call, 0, c.customTable ? (c.form.intra ? sizes.get() : firsts.get()) : nullptr);
    EXPECT_EQ(r.status, StatusCodeNotInTable);
    EXPECT_EQ(r.last, -99);
    for (int k = 1; k < 64; ++k) ASSERT_EQ(r.block[std::size_t(k)], 0) << k;
    EXPECT_EQ(r.block[0] != 0, c.placed != 0);
    if (c.form.intra && c.customTable) {
      EXPECT_EQ(r.predictor, 77);
    }
  }
}

// A run that passes index 63 in a stream of short codes, as the first or the second of two codes
// that one look-up can hold: the position stays just after the failing code.
TEST(ReconstructBlock, RunPastTheBlockAmongShortCodes) {
  const test::CoefficientCodes& codes = test::tableB14();
  for (const bool leadingRunZero : {false, true}) {
    SCOPED_TRACE(leadingRunZero ? "fails first of two" : "fails second of two");
    std::string bits = test::dcSizeBits(0) + (leadingRunZero ? codes.pair(0, 1) : "");
    for (int k = 0; k < 32; ++k) bits += codes.pair(1, k % 2 ? 1 : -1);  // scan index 2, 4, ..., 64
    const std::size_t failedAt = bits.size();
    for (int k = 0; k < 4; ++k) bits += codes.pair(0, 1);
    Call call;
    std::iota(call.scan, call.scan + 64, 0);
    std::fill_n(call.weights, 64, int16_t(16));
    call.words = model::wordsOf(bits + codes.endOfBlock, 1);
    const Result r = run(kForms[1], call, 0);
    EXPECT_EQ(r.status, StatusCodeNotInTable);
    EXPECT_EQ(r.used, std::ptrdiff_t(failedAt));
    EXPECT_EQ(r.last, -99);
  }
}

// Short codes of a caller's table whose levels do not all fit a look-up that resolves two codes at
// once: every level is read whole, whatever the table's levels read at a time.
TEST(ReconstructBlock, ShortCodesOfAnyLevel) {
  const std::vector<std::pair<std::string, std::vector<int32_t>>> codes = {
      {"11", {0, 5}},      {"10", {0, 31}},    {"011", {0, -32}}, {"010", {1, 40}},
      {"0011", {0, -100}}, {"0010", {0, 127}}, {"0001", {254, 0}}};
  const std::string bits = test::dcSizeBits(0) + "11" + "10" + "011" + "010" + "0011" + "0010" + "11" + "0001";
  std::vector<int16_t> expected(64, 0);
  const int placed[][2] = {{1, 5}, {2, 31}, {3, -32}, {5, 40}, {6, -100}, {7, 127}, {8, 5}};
  for (const auto& [at, value] : placed) expected[std::size_t(at)] = int16_t(value);
  expected[63] = 1;  // the sum, 76, is even
  for (const std::vector<int32_t>& widths : {std::vector<int32_t>{4}, {2, 2}, {9, 5}}) {
    SCOPED_TRACE(::testing::Message() << "first level " << widths[0] << " of " << widths.size());
    test::Table table;
    ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(test::codeList(widths, codes).data(), table.address()), StatusOk);
    Call call;
    std::iota(call.scan, call.scan + 64, 0);
    std::fill_n(call.weights, 64, int16_t(16));
    call.words = model::wordsOf(bits, 1);
    const Result r = run(kForms[1], call, 0, nullptr, table.get());
    ASSERT_EQ(r.status, StatusOk);
    EXPECT_EQ(r.block, expected);
    EXPECT_EQ(r.last, 8);
    EXPECT_EQ(r.used, std::ptrdiff_t(bits.size()));
  }
}

// The same codes in non-intra blocks at scales whose products need 64 bits, up to both ends of the
// 32-bit range, through the same tables.
TEST(ReconstructBlock, ShortCodesAtWideScales) {
  const std::vector<std::pair<std::string, std::vector<int32_t>>> codes = {
      {"11", {0, 5}},      {"10", {0, 31}},    {"011", {0, -32}}, {"010", {1, 40}},
      {"0011", {0, -100}}, {"0010", {0, 127}}, {"0001", {254, 0}}};
  // The first coefficient, run 0 level 1, by the short code of the first table (Table B-14's).
  const std::string bits = std::string("10") + "11" + "10" + "011" + "010" + "0011" + "0010" + "11" + "0001";
  const int placed[][2] = {{0, 1}, {1, 5}, {2, 31}, {3, -32}, {5, 40}, {6, -100}, {7, 127}, {8, 5}};
  for (const std::vector<int32_t>& widths : {std::vector<int32_t>{4}, {2, 2}})
    for (const Form& form : {kForms[3], kForms[4]})
      for (const int32_t qp : {300, -300, 1 << 22, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(::testing::Message()
                     << form.name << ", first level " << widths[0] << " of " << widths.size() << ", QP " << qp);
        test::Table table;
        ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(test::codeList(widths, codes).data(), table.address()),
                  StatusOk);
        Call call;
        std::iota(call.scan, call.scan + 64, 0);
        std::fill_n(call.weights, 64, int16_t(16));
        call.qp = qp;
        call.words = model::wordsOf(bits, 1);
        std::vector<int16_t> expected(64, 0);
        for (const auto& [at, level] : placed)
          expected[std::size_t(at)] =
              form.mpeg2 ? model::dequantiseMpeg2(level, 16, qp, false) : model::dequantiseMpeg1(level, 16, qp, false);
        if (form.mpeg2) model::mismatchControl(expected.data());
        const Result r = run(form, call, 0, nullptr, table.get());
        ASSERT_EQ(r.status, StatusOk);
        EXPECT_EQ(r.block, expected);
        EXPECT_EQ(r.last, 8);
        EXPECT_EQ(r.used, std::ptrdiff_t(bits.size()));
      }
}

TEST(ReconstructBlock, Refusals) {
  Tables& t = tables();
  uint32_t words[2] = {};
  uint32_t* at = words;
  uint32_t* none = nullptr;
  int32_t offset = 31, last = -99, scan[64] = {};
  int16_t weights[64] = {}, predictor = 5, block[64];
  std::fill_n(block, 64, int16_t(0x5A5A));
  const uint32_t* dc = t.dcSize.get();
  const uint32_t* ac = t.b14.get();
  EXPECT_EQ(oxaiReconstructDCTBlockIntra_MPEG1_32s(&none, &offset, dc, ac, scan, 1, weights, &predictor, block, &last),
            StatusNullPointer);
  EXPECT_EQ(oxaiReconstructDCTBlockIntra_MPEG1_32s(&at, &offset, dc, ac, nullptr, 1, weights, &predictor, block, &last),
            StatusNullPointer);
  EXPECT_EQ(oxaiReconstructDCTBlockIntra_MPEG2_32s(&at, &offset, dc, ac, scan, 1, nullptr, &predictor, 0, block, &last),
            StatusNullPointer);
  EXPECT_EQ(oxaiReconstructDCTBlockIntra_MPEG2_32s(&at, nullptr, dc, ac, scan, 1, weights, &predictor, 0, block, &last),
            StatusNullPointer);
  EXPECT_EQ(oxaiReconstructDCTBlock_MPEG1_32s(&at, &offset, ac, ac, scan, 1, nullptr, block, &last), StatusNullPointer);
  EXPECT_EQ(oxaiReconstructDCTBlock_MPEG2_32s(&at, &offset, ac, ac, scan, 1, weights, block, nullptr),
            StatusNullPointer);
  EXPECT_EQ(oxaiReconstructDCTBlock_MPEG2_32s(&at, &offset, nullptr, ac, scan, 1, weights, block, &last),
            StatusNullPointer);
  for (const int32_t bad : {-1, 32}) {
    offset = bad;
    EXPECT_EQ(
        oxaiReconstructDCTBlockIntra_MPEG2_32s(&at, &offset, dc, ac, scan, 1, weights, &predictor, 0, block, &last),
        StatusArgNotAllowed);
    EXPECT_EQ(oxaiReconstructDCTBlock_MPEG1_32s(&at, &offset, ac, ac, scan, 1, weights, block, &last),
              StatusArgNotAllowed);
    EXPECT_EQ(oxaiReconstructDCTBlockIntra_MPEG1_32s(&at, &offset, dc, ac, scan, 1, weights, &predictor, block, &last),
              StatusArgNotAllowed);
    EXPECT_EQ(oxaiReconstructDCTBlock_MPEG2_32s(&at, &offset, ac, ac, scan, 1, weights, block, &last),
              StatusArgNotAllowed);
  }
  EXPECT_EQ(at, words);
  EXPECT_EQ(predictor, 5);
  EXPECT_EQ(last, -99);
  EXPECT_TRUE(std::all_of(block, block + 64, [](int16_t v) { return v == 0x5A5A; }));
}

}  // namespace
