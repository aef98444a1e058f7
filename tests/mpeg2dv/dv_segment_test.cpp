// DV segment decoding: random segments against a bit-by-bit model of the three passes, worked values,
// the scan limit, and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../src/mpeg2dv/dv_codes.h"
#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

// The code set from the library's rows, as strings.
struct Value {
  int advance, value;
};

const std::map<std::string, Value>& codes() {
  static const std::map<std::string, Value> table = [] {
    std::map<std::string, Value> t;
    for (const oxavc::DvCodeRow& row : oxavc::kDvCodeRows)
      for (int i = 0; i < row.count; ++i) {
        const std::string base = oxavc::model::bitsOf(row.first + uint64_t(i), row.baseLength);
        const int advance = row.pairs[i][0], amplitude = row.pairs[i][1];
        if (row.sign) {
          t[base + "0"] = {advance, 64 * amplitude};
          t[base + "1"] = {advance, -64 * amplitude};
        } else {
          t[base] = {advance, 0};
        }
      }
    for (int r = 0; r < 64; ++r) t["1111110" + oxavc::model::bitsOf(uint64_t(r), 6)] = {r + 1, 0};
    return t;
  }();
  return table;
}

// The next code of a bit string, read one bit at a time: its length, or 0 where the bits end first.
int nextCode(const std::string& bits, std::size_t at, Value& value) {
  std::string code;
  for (std::size_t i = at; i < bits.size(); ++i) {
    code += bits[i];
    if (code == "1111111") {
      if (bits.size() - at < 16) return 0;
      const int amplitude = int(std::stoul(bits.substr(at + 7, 8), nullptr, 2));
      value = {1, bits[at + 15] == '1' ? -64 * amplitude : 64 * amplitude};
      return 16;
    }
    const auto found = codes().find(code);
    if (found != codes().end()) return value = found->second, int(code.size());
  }
  return 0;
}

struct ModelBlock {
  int16_t* out;
  const uint8_t* scan;
  int k = 0;
  bool finished = false, endOfBlock = false;
  std::string kept;
};

// Decodes from the block's kept bits and then `donors` (strings consumed from their front).
void modelDecode(ModelBlock& b, std::vector<std::string*>& donors, int limit) {
  std::string bits = b.kept;
  for (const std::string* d : donors) bits += *d;
  std::size_t at = 0;
  while (!b.finished) {
    Value v{};
    const int length = nextCode(bits, at, v);
    if (length == 0) break;
    at += std::size_t(length);
    if (b.k + v.advance >= limit) {
      b.finished = true, b.endOfBlock = v.advance == 64;
      break;
    }
    b.k += v.advance;
    b.out[b.scan[b.k]] = int16_t(v.value);
  }
  // The consumed bits come from the kept bits first, then from the donors in order; a block that
  // stops unfinished takes every bit left into its kept bits.
  const std::size_t used = b.finished ? at : bits.size();
  b.kept = b.finished ? "" : bits.substr(at);
  std::size_t left = used;
  const std::size_t fromKept = std::min(
      left, bits.size() - [&] {
        std::size_t donated = 0;
        for (const std::string* d : donors) donated += d->size();
        return donated;
      }());
  left -= fromKept;
  for (std::string* d : donors) {
    const std::size_t take = std::min(left, d->size());
    d->erase(0, take), left -= take;
  }
}

void modelDistribute(std::vector<ModelBlock*>& needers, std::vector<std::string*>& donors, int limit) {
  std::vector<ModelBlock*> unfinished;
  for (ModelBlock* b : needers) {
    std::vector<std::string*> live;
    for (std::string* d : donors)
      if (!d->empty()) live.push_back(d);
    modelDecode(*b, live, limit);
    if (!b->finished) unfinished.push_back(b);
  }
  needers = unfinished;
  std::vector<std::string*> left;
  for (std::string* d : donors)
    if (!d->empty()) left.push_back(d);
  donors = left;
}

const uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
const uint8_t kField[64] = {0,  32, 1,  33, 8,  40, 2,  34, 9,  41, 16, 48, 24, 56, 17, 49, 10, 42, 3,  35, 4,  36,
                            11, 43, 18, 50, 25, 57, 26, 58, 19, 51, 12, 44, 5,  37, 6,  38, 13, 45, 20, 52, 27, 59,
                            28, 60, 21, 53, 14, 46, 7,  39, 15, 47, 22, 54, 29, 61, 30, 62, 23, 55, 31, 63};

// The whole segment decoder as the standard describes it, on bit strings.
void modelSegment(const uint8_t* segment, bool dv100, bool onePass, int limit, int16_t* out, uint32_t* params) {
  const int blocksPer = dv100 ? 8 : 6;
  const int dvOffsets[] = {4, 18, 32, 46, 60, 70}, dvSizes[] = {14, 14, 14, 14, 10, 10};
  const int offsets100[] = {4, 14, 24, 34, 44, 54, 64, 72}, sizes100[] = {10, 10, 10, 10, 10, 10, 8, 8};
  std::vector<ModelBlock> blocks(std::size_t(5 * blocksPer));
  std::vector<std::string> areas(blocks.size());
  std::vector<ModelBlock*> segmentNeeders;
  std::vector<std::string*> segmentDonors;
  for (int m = 0; m < 5; ++m) {
    std::vector<ModelBlock*> needers;
    std::vector<std::string*> donors;
    for (int k = 0; k < blocksPer; ++k) {
      const std::size_t i = std::size_t(blocksPer * m + k);
      const uint8_t* area = segment + 80 * m + (dv100 ? offsets100[k] : dvOffsets[k]);
      const int bytes = dv100 ? sizes100[k] : dvSizes[k];
      params[i] = uint32_t(segment[80 * m + 3] & 15) << 16 | (area[1] & 0x70);
      std::string bits;
      for (int b = 0; b < bytes; ++b) bits += oxavc::model::bitsOf(area[b], 8);
      const int dc = int(std::stoul(bits.substr(0, 9), nullptr, 2));
      ModelBlock& block = blocks[i];
      block.out = out + 64 * i;
      block.scan = !dv100 && bits[9] == '1' ? kField : kZigzag;
      block.out[0] = int16_t((dc >= 256 ? dc - 512 : dc) * 128);
      areas[i] = bits.substr(12);
      std::vector<std::string*> own = {&areas[i]};
      modelDecode(block, own, limit);
      if (!block.finished) needers.push_back(&block);
      else if (!areas[i].empty()) donors.push_back(&areas[i]);
    }
    if (onePass) continue;
    modelDistribute(needers, donors, limit);
    segmentNeeders.insert(segmentNeeders.end(), needers.begin(), needers.end());
    segmentDonors.insert(segmentDonors.end(), donors.begin(), donors.end());
  }
  if (!onePass && !segmentNeeders.empty() && !segmentDonors.empty())
    modelDistribute(segmentNeeders, segmentDonors, limit);
  for (std::size_t i = 0; i < blocks.size(); ++i)
    params[i] |= uint32_t(blocks[i].endOfBlock) | uint32_t(blocks[i].k) << 8;
}

TEST(DvSegment, TheCodeSetIsComplete) {
  // Kraft's sum of a complete prefix code is 1: 2^-16 per escape pattern beside the table's codes.
  double sum = 512 * std::ldexp(1.0, -16);
  for (const auto& [code, value] : codes()) sum += std::ldexp(1.0, -int(code.size()));
  EXPECT_DOUBLE_EQ(sum, 1.0);
}

// Random segments: segments of random bytes, and segments whose areas end early in end-of-block
// codes, so that both overflows and donors are common.
TEST(DvSegment, RandomSegmentsAgainstTheModel) {
  std::mt19937 random(110);
  oxavc::test::GuardedBlock source(400, 1, 400);
  for (int round = 0; round < 300; ++round) {
    const int kind = round % 4;  // DV, one pass (random limit), DV100, one pass limit 64
    SCOPED_TRACE(::testing::Message() << "kind " << kind << ", round " << round);
    uint8_t* segment = source.origin();
    for (int k = 0; k < 400; ++k) segment[k] = uint8_t(random());
    if (round % 3 == 0)  // sprinkle end-of-block codes
      for (int k = 0; k < 40; ++k) segment[random() % 400] = 0x66;
    const bool dv100 = kind == 2, onePass = kind == 1 || kind == 3;
    const int32_t scanLimit = kind == 1 ? int32_t(random() % 300) : 64;
    const int blocks = dv100 ? 40 : 30;
    std::vector<int16_t> out(std::size_t(64 * blocks), int16_t(0x7777)), expected = out;
    std::vector<uint32_t> params(std::size_t(blocks), 99), expectedParams = params;
    modelSegment(segment, dv100, onePass, std::min(scanLimit & 255, 64), expected.data(), expectedParams.data());
    PrimStatus status;
    if (dv100) status = oxaiHuffmanDecodeSegment_DV100_8u16s(segment, nullptr, nullptr, out.data(), params.data());
    else if (onePass)
      status =
          oxaiHuffmanDecodeSegmentOnePass_DV_8u16s(segment, nullptr, nullptr, out.data(), params.data(), scanLimit);
    else status = oxaiHuffmanDecodeSegment_DV_8u16s(segment, nullptr, nullptr, out.data(), params.data());
    ASSERT_EQ(status, StatusOk);
    ASSERT_EQ(params, expectedParams);
    ASSERT_EQ(out, expected);
  }
}

TEST(DvSegment, WorkedValues) {
  // Every area: DC field 0x100, mode 0, then end of block at once; one block with 00s codes.
  uint8_t segment[400] = {};
  for (int m = 0; m < 5; ++m) {
    segment[80 * m + 3] = uint8_t(m + 3);
    for (const int offset : {4, 18, 32, 46, 60, 70}) {
      segment[80 * m + offset] = 0x80;             // DC -256
      segment[80 * m + offset + 1] = 0x40 | 0x06;  // mode 1, class 0; then 0110 (end of block)
    }
  }
  // Block 0: 2-4-8, codes 000 (+1), 001 (-1), then end of block: 0110 after bit 12.
  segment[5] = 0x40, segment[6] = 0b01011000;
  std::vector<int16_t> out(64 * 30, 5);
  std::vector<uint32_t> params(30);
  ASSERT_EQ(oxaiHuffmanDecodeSegment_DV_8u16s(segment, nullptr, nullptr, out.data(), params.data()), StatusOk);
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[32], 64);  // scan index 1 of the 2-4-8 scan
  EXPECT_EQ(out[1], -64);  // scan index 2
  EXPECT_EQ(out[2], 5);    // untouched
  EXPECT_EQ(params[0], 3u << 16 | 0x40 | 2 << 8 | 1);
  EXPECT_EQ(params[29], 7u << 16 | 0x40 | 1);
  // Scan limit 0: only the DC, every block at scan index 0 without the end flag (its first code is
  // not the end of block in block 0).
  std::fill(out.begin(), out.end(), int16_t(5));
  ASSERT_EQ(oxaiHuffmanDecodeSegmentOnePass_DV_8u16s(segment, nullptr, nullptr, out.data(), params.data(), 256),
            StatusOk);
  EXPECT_EQ(out[32], 5);
  EXPECT_EQ(params[0] & 0xFF01, 0u);
  EXPECT_EQ(params[1] & 0xFF01, 1u);
}

TEST(DvSegment, Refusals) {
  uint8_t segment[400] = {};
  int16_t out[64 * 40];
  uint32_t params[40] = {};
  std::fill_n(out, 64 * 40, int16_t(3));
  EXPECT_EQ(oxaiHuffmanDecodeSegment_DV_8u16s(nullptr, nullptr, nullptr, out, params), StatusNullPointer);
  EXPECT_EQ(oxaiHuffmanDecodeSegmentOnePass_DV_8u16s(segment, nullptr, nullptr, nullptr, params, 64),
            StatusNullPointer);
  EXPECT_EQ(oxaiHuffmanDecodeSegment_DV100_8u16s(segment, nullptr, nullptr, out, nullptr), StatusNullPointer);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(params[0], 0u);
}

}  // namespace
