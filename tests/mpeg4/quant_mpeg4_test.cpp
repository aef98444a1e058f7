// MPEG-4 quantiser records and inverse quantisation: record contents and placement, every bit depth,
// method and last index against the model in guarded blocks, worked examples and statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "models/mpeg4_quant.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// A record buffer at a chosen distance past a 16-byte boundary.
struct RecordBuffer {
  // The largest record is 412 bytes and starts at most 15 bytes in, so the spare space also holds
  // for the greatest misalignment.
  alignas(16) uint8_t bytes[512 + 16];
  uint8_t* at(int misalignment) { return bytes + misalignment; }
  template <class T>
  T field(int misalignment, int offset) const {
    T value;
    // The record begins at the next 16-byte boundary: 0 stays 0, while 1 and 15 both give 16. The
    // offsets given to field count from there, not from the pointer passed to the init call.
    const int start = (misalignment + 15) / 16 * 16;
    std::memcpy(&value, bytes + start + offset, sizeof value);
    return value;
  }
};

TEST(QuantSpecMPEG4, SizesAndRecords) {
  int32_t size = 0;
  for (auto query : {oxaiQuantInterGetSize_MPEG4, oxaiQuantIntraGetSize_MPEG4}) {
    ASSERT_EQ(query(&size), StatusOk);
    // The tag at 392 ends the fields read below at 396; 16 bytes more, which cover the shift to a
    // boundary, make 412. The inverse record's tag ends at 140, and the same allowance makes 156.
    EXPECT_EQ(size, 412);
    EXPECT_EQ(query(nullptr), StatusNullPointer);
  }
  for (auto query : {oxaiQuantInvInterGetSize_MPEG4, oxaiQuantInvIntraGetSize_MPEG4}) {
    ASSERT_EQ(query(&size), StatusOk);
    EXPECT_EQ(size, 156);
  }
  uint8_t matrix[64];
  // Weights 1, 16 and 255 are the cases worked out below; index 3 holds 6 and index 9 holds 12.
  // All are non-zero, since a zero weight is refused.
  for (int i = 0; i < 64; ++i) matrix[i] = uint8_t(i == 0 ? 1 : i == 1 ? 16 : i == 2 ? 255 : 3 + i);
  for (int misalignment : {0, 1, 15}) {
    SCOPED_TRACE(::testing::Message() << "buffer at 16k + " << misalignment);
    RecordBuffer b;
    std::memset(b.bytes, 0xEE, sizeof b.bytes);
    ASSERT_EQ(oxaiQuantInterInit_MPEG4(matrix, b.at(misalignment), 8), StatusOk);
    // The inter record keeps a 16-bit reciprocal, 65536 / weight + 1, at 128 + 2 * i: 16 gives
    // 4097 and 255 gives 258. Weight 1 would give 65537, which doesn't fit, and is stored as
    // 65535. Half of each weight, rounded down, lies at 2 * i: 0, 8 and 127.
    EXPECT_EQ(b.field<uint16_t>(misalignment, 128), 65535);  // weight 1
    EXPECT_EQ(b.field<uint16_t>(misalignment, 0), 0);
    EXPECT_EQ(b.field<uint16_t>(misalignment, 130), 4097);  // weight 16
    EXPECT_EQ(b.field<uint16_t>(misalignment, 2), 8);
    EXPECT_EQ(b.field<uint16_t>(misalignment, 132), 258);  // weight 255
    EXPECT_EQ(b.field<uint16_t>(misalignment, 4), 127);
    EXPECT_EQ(b.field<uint32_t>(misalignment, 392), 0x434D4155u);
    EXPECT_EQ(b.field<int32_t>(misalignment, 388), 1);
    if (misalignment) {
      EXPECT_EQ(b.bytes[misalignment], 0xEE);  // before the record
    }

    // The intra record is laid out differently: float reciprocals at 128 + 4 * i and whole weights
    // at 2 * i, so weight 6 is read back as 6 and not as 3. Its tag differs from the inter one by
    // its low byte.
    ASSERT_EQ(oxaiQuantIntraInit_MPEG4(matrix, b.at(misalignment), 10), StatusOk);
    EXPECT_EQ(b.field<float>(misalignment, 128 + 4 * 3), float(1.0 / 6.0));
    EXPECT_EQ(b.field<uint16_t>(misalignment, 6), 6);
    EXPECT_EQ(b.field<uint32_t>(misalignment, 392), 0x434D4154u);

    // The inverse record has no reciprocals: the weights fill the first 128 bytes, and the bit
    // depth and the tag follow at 128 and 136.
    ASSERT_EQ(oxaiQuantInvIntraInit_MPEG4(matrix, b.at(misalignment), 12), StatusOk);
    EXPECT_EQ(b.field<uint16_t>(misalignment, 4), 255);
    EXPECT_EQ(b.field<int32_t>(misalignment, 128), 12);
    EXPECT_EQ(b.field<uint32_t>(misalignment, 136), 0x434D4152u);
  }
  // A null matrix leaves the weights alone; a zero weight stops after the ones before it.
  RecordBuffer b;
  // Refilling with 0xEE makes a weight that was not written show up as 0xEEEE.
  std::memset(b.bytes, 0xEE, sizeof b.bytes);
  ASSERT_EQ(oxaiQuantInvInterInit_MPEG4(nullptr, b.bytes, 4), StatusOk);
  EXPECT_EQ(b.field<uint16_t>(0, 0), 0xEEEE);
  // This field is 0 without a matrix, while its counterpart at 388 in the forward record above is
  // 1 with one.
  EXPECT_EQ(b.field<int32_t>(0, 132), 0);
  EXPECT_EQ(b.field<uint32_t>(0, 136), 0x434D4153u);
  // Weights 0 to 9 are stored before the zero is met, so offset 18 holds 12 while offset 20 keeps
  // its fill. A refusal for a zero weight thus leaves a partly written record.
  matrix[10] = 0;
  EXPECT_EQ(oxaiQuantInvInterInit_MPEG4(matrix, b.bytes, 8), StatusBadQuantiser);
  EXPECT_EQ(b.field<uint16_t>(0, 18), 12);
  EXPECT_EQ(b.field<uint16_t>(0, 20), 0xEEEE);
  EXPECT_EQ(oxaiQuantInterInit_MPEG4(matrix, b.bytes, 8), StatusBadQuantiser);
  // Refusals write nothing.
  RecordBuffer untouched;
  std::memset(untouched.bytes, 0x11, sizeof untouched.bytes);
  // Depths 3 and 13 lie just outside the inverse range of 4..12. The matrix still holds its zero
  // weight, so the second call also shows that the depth is checked before the weights.
  for (int depth : {3, 13}) {
    EXPECT_EQ(oxaiQuantInvInterInit_MPEG4(nullptr, untouched.bytes, depth), StatusParamOutOfBounds);
    EXPECT_EQ(oxaiQuantInvIntraInit_MPEG4(matrix, untouched.bytes, depth), StatusParamOutOfBounds);
  }
  for (auto init :
       {oxaiQuantInterInit_MPEG4, oxaiQuantIntraInit_MPEG4, oxaiQuantInvInterInit_MPEG4, oxaiQuantInvIntraInit_MPEG4})
    EXPECT_EQ(init(matrix, nullptr, 8), StatusNullPointer);
  for (uint8_t v : untouched.bytes) ASSERT_EQ(v, 0x11);
}

// Every bit depth, method, kind and a spread of QPs and last indexes, against the model.
TEST(QuantInvMPEG4, MatchesModel) {
  Random random(124);
  for (int depth = 4; depth <= 12; ++depth)
    for (bool matrixMethod : {false, true})
      for (bool intra : {false, true}) {
        uint8_t weights[64];
        for (uint8_t& w : weights) w = uint8_t(random.between(1, 255));
        // The record is passed at an odd offset; init and the later calls must get the same
        // pointer, because the place of the aligned record is worked out from it.
        alignas(16) uint8_t record[156 + 16];
        auto init = intra ? oxaiQuantInvIntraInit_MPEG4 : oxaiQuantInvInterInit_MPEG4;
        ASSERT_EQ(init(matrixMethod ? weights : nullptr, record + 3, depth), StatusOk);
        // The highest QP grows with the bit depth: 1 at 4 bits, 31 at 8 bits and 511 at 12 bits.
        const int top = (1 << (depth - 3)) - 1;
        for (int n = 0; n < 40; ++n) {
          const int qp = n == 0 ? 1 : n == 1 ? top : random.between(1, top);
          // The first four blocks take last indexes -2, -1, 0 and 1, and block 5 takes 90, so
          // values outside 0..63 must be accepted and match the model.
          const int last = n < 4 ? n - 2 : n == 5 ? 90 : random.between(0, 63);
          const bool chroma = n % 2;
          SCOPED_TRACE(::testing::Message() << "bit depth " << depth << (matrixMethod ? " matrix" : "")
                                            << (intra ? " intra" : " inter") << " QP " << qp << " last " << last);
          GuardedBlock block(128, 1, 128, n % 2 ? Edge::Start : Edge::End);
          int16_t* c = block.as<int16_t>();
          // Every third block has levels of at most 5 in size, which rarely reach the limits; the
          // others go up to 2047 and often do.
          const int range = n % 3 ? 2047 : 5;
          // Levels past the last index are zero except in every fourth block, which shows how such
          // stray levels are treated. About two thirds of the remaining positions are zero as
          // well.
          for (int i = 0; i < 64; ++i)
            c[i] = int16_t(i <= last || n % 4 == 0 ? (random.between(0, 2) ? 0 : random.between(-range, range)) : 0);
          int16_t expected[64];
          std::memcpy(expected, c, sizeof expected);
          model::dequantiseMPEG4(expected, last, matrixMethod ? weights : nullptr, qp, depth, intra, chroma);
          const PrimStatus status = intra ? oxaiQuantInvIntra_MPEG4_16s_C1I(c, last, record + 3, qp, chroma)
                                          : oxaiQuantInvInter_MPEG4_16s_C1I(c, last, record + 3, qp);
          ASSERT_EQ(status, StatusOk);
          for (int i = 0; i < 64; ++i) ASSERT_EQ(c[i], expected[i]) << "index " << i;
        }
      }
}

TEST(QuantInvMPEG4, Examples) {
  uint8_t flat[64], seventeen[64];
  std::memset(flat, 16, 64);
  std::memset(seventeen, 17, 64);
  // Without a matrix, level 100 at QP 31 gives 31 * 201 = 6231, cut to 2047 at 8 bits but not at
  // 12. With weight 17, level -2 at QP 3 gives 5 * 17 * 3 / 16 = 15.9, truncated to 15. Index 0 of
  // an intra block uses the DC scale: 10 + 8 = 18 for luma at QP 10, (5 + 13) / 2 = 9 for chroma
  // at QP 5.
  const struct {
    const uint8_t* matrix;
    bool intra;
    int depth, qp, index, level, value, blockType;
  } cases[] = {
      {nullptr, false, 8, 31, 5, 100, 2047, 0}, {nullptr, false, 12, 31, 5, 100, 6231, 0},
      {nullptr, false, 8, 6, 5, -3, -41, 0},    {flat, false, 8, 2, 5, 1, 6, 0},
      {flat, false, 8, 2, 5, -1, -6, 0},        {seventeen, false, 8, 3, 5, -2, -15, 0},
      {flat, true, 8, 4, 5, -3, -24, 0},        {nullptr, true, 8, 3, 0, 1, 8, 0},
      {nullptr, true, 8, 10, 0, 1, 18, 0},      {nullptr, true, 8, 30, 0, 1, 44, 0},
      {nullptr, true, 8, 5, 0, 1, 9, 1},        {nullptr, true, 8, 24, 0, 1, 18, 1},
      {nullptr, true, 8, 30, 0, 1, 24, 1},      {nullptr, true, 8, 3, 0, 300, 2047, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.intra ? "intra" : "inter") << " QP " << c.qp << " level " << c.level);
    alignas(16) uint8_t record[172];
    ASSERT_EQ((c.intra ? oxaiQuantInvIntraInit_MPEG4 : oxaiQuantInvInterInit_MPEG4)(c.matrix, record, c.depth),
              StatusOk);
    int16_t block[64] = {};
    block[c.index] = int16_t(c.level);
    if (c.intra && c.index) block[0] = 1;
    ASSERT_EQ(c.intra ? oxaiQuantInvIntra_MPEG4_16s_C1I(block, 7, record, c.qp, c.blockType)
                      : oxaiQuantInvInter_MPEG4_16s_C1I(block, 7, record, c.qp),
              StatusOk);
    EXPECT_EQ(block[c.index], c.value);
  }
  // Mismatch control: an all-zero inter block with last index -1 toggles coefficient 63.
  alignas(16) uint8_t record[172];
  ASSERT_EQ(oxaiQuantInvInterInit_MPEG4(flat, record, 8), StatusOk);
  int16_t block[64] = {};
  ASSERT_EQ(oxaiQuantInvInter_MPEG4_16s_C1I(block, -1, record, 2), StatusOk);
  // The coefficients add up to 0, which is even, so the low bit of the last one is flipped. This
  // must happen even though the last index says that the block is empty.
  EXPECT_EQ(block[63], 1);
}

// Every coefficient of -2048..2047 at several bit depths, methods and QPs, against the model.
TEST(QuantMPEG4, AllCoefficientsMatchModel) {
  Random random(123);
  for (int depth : {4, 6, 8, 9, 10, 12})
    for (bool matrixMethod : {false, true})
      for (bool intra : {false, true}) {
        uint8_t weights[64];
        // The first two weights pin both ends of the range. In an intra block index 0 follows the
        // DC rule, so weight 1 is certain to be used only in inter blocks.
        for (int i = 0; i < 64; ++i) weights[i] = uint8_t(i == 0 ? 1 : i == 1 ? 255 : random.between(1, 255));
        alignas(16) uint8_t record[412 + 16];
        ASSERT_EQ((intra ? oxaiQuantIntraInit_MPEG4 : oxaiQuantInterInit_MPEG4)(matrixMethod ? weights : nullptr,
                                                                                record + 5, depth),
                  StatusOk);
        const int top = (1 << (depth - 3)) - 1;
        // The lowest and highest QP are fixed and two more are drawn; at depth 4 top is 1, so all
        // four are 1.
        for (int qp : {1, top, random.between(1, top), random.between(1, top)}) {
          SCOPED_TRACE(::testing::Message() << "bit depth " << depth << (matrixMethod ? " matrix" : "")
                                            << (intra ? " intra" : " inter") << " QP " << qp);
          for (int b = 0; b < 64; ++b) {
            GuardedBlock block(128, 1, 128, b % 2 ? Edge::Start : Edge::End);
            int16_t* c = block.as<int16_t>();
            model::fillSpan(c, b);
            int16_t source[64];
            std::memcpy(source, c, sizeof source);
            // Starts at a value no block can produce, so the count must really be written.
            int32_t count = -1;
            const bool chroma = b % 2;
            ASSERT_EQ(intra ? oxaiQuantIntra_MPEG4_16s_C1I(c, record + 5, qp, &count, chroma)
                            : oxaiQuantInter_MPEG4_16s_C1I(c, record + 5, qp, &count),
                      StatusOk);
            int expectedCount = 0;
            for (int i = 0; i < 64; ++i) {
              // A weight of 0 tells the model that there is no matrix. The intra DC depends on QP
              // and chroma but not on weight or bit depth.
              const int expected =
                  intra && i == 0 ? model::quantiseDCMPEG4(source[0], qp, chroma)
                                  : model::quantiseMPEG4(source[i], matrixMethod ? weights[i] : 0, qp, depth, intra);
              ASSERT_EQ(c[i], expected) << "index " << i << ", coefficient " << source[i];
              expectedCount += expected != 0;
            }
            ASSERT_EQ(count, expectedCount);
          }
        }
      }
}

TEST(QuantMPEG4, Examples) {
  // These lines test the model itself, on which the sweep above relies. Without a matrix, inter 20
  // at QP 4 gives (20 - 2) / 8 = 2. The intra matrix case 100 / 8 = 12.5 gives 12 at 8 bits but 13
  // at 10 bits, so rounding depends on the depth.
  EXPECT_EQ(model::quantiseMPEG4(20, 0, 4, 8, false), 2);
  EXPECT_EQ(model::quantiseMPEG4(2, 0, 4, 8, false), 0);
  EXPECT_EQ(model::quantiseMPEG4(18, 0, 4, 10, false), 2);
  EXPECT_EQ(model::quantiseMPEG4(-20, 0, 4, 10, false), -2);
  EXPECT_EQ(model::quantiseMPEG4(100, 16, 2, 8, false), 25);
  EXPECT_EQ(model::quantiseMPEG4(100, 16, 4, 8, true), 12);
  EXPECT_EQ(model::quantiseMPEG4(100, 16, 4, 10, true), 13);
  EXPECT_EQ(model::quantiseMPEG4(-7, 0, 1, 8, true), -3);
  // The luma DC scale is 18 at QP 10 and 8 at QP 3, with halves rounded away from zero: 9 / 18
  // gives 1, 8 / 18 gives 0 and -4 / 8 gives -1. The level for 32767 is held to 2047.
  for (const auto& [qp, dc, level] :
       {std::tuple{10, 9, 1}, {10, 8, 0}, {10, -27, -2}, {3, -4, -1}, {3, -3, 0}, {3, 32767, 2047}})
    EXPECT_EQ(model::quantiseDCMPEG4(dc, qp, false), level) << "QP " << qp << " DC " << dc;
  // Through the export: the intra DC alone counts once.
  alignas(16) uint8_t record[428];
  ASSERT_EQ(oxaiQuantIntraInit_MPEG4(nullptr, record, 8), StatusOk);
  int16_t block[64] = {9};
  int32_t count = 0;
  ASSERT_EQ(oxaiQuantIntra_MPEG4_16s_C1I(block, record, 10, &count, 0), StatusOk);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(count, 1);
}

// Refusals write nothing.
TEST(QuantMPEG4, Statuses) {
  alignas(16) uint8_t inter[172], intra[172], forward[428], forwardIntra[428], wide[428];
  ASSERT_EQ(oxaiQuantInvInterInit_MPEG4(nullptr, inter, 8), StatusOk);
  ASSERT_EQ(oxaiQuantInvIntraInit_MPEG4(nullptr, intra, 8), StatusOk);
  ASSERT_EQ(oxaiQuantInterInit_MPEG4(nullptr, forward, 8), StatusOk);
  ASSERT_EQ(oxaiQuantIntraInit_MPEG4(nullptr, forwardIntra, 8), StatusOk);
  // The forward init accepts depth 13, which the inverse inits refuse; the refusal for this record
  // comes when it is used, even at QP 1.
  ASSERT_EQ(oxaiQuantInterInit_MPEG4(nullptr, wide, 13), StatusOk);
  int16_t block[64];
  std::memset(block, 0x22, sizeof block);
  int32_t count = 5;
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(nullptr, forward, 4, &count), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(block, nullptr, 4, &count), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(block, forward, 4, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantIntra_MPEG4_16s_C1I(block, forwardIntra, 4, nullptr, 0), StatusNullPointer);
  // The QP of 0 is bad too, so these two calls show that the tag is checked before the QP.
  EXPECT_EQ(oxaiQuantIntra_MPEG4_16s_C1I(block, forward, 0, &count, 0), StatusTagMismatch);
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(block, forwardIntra, 0, &count), StatusTagMismatch);
  // At 8 bits the highest QP is 31, so 32 and 0 are the nearest values on either side of the
  // range.
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(block, forward, 32, &count), StatusBadQuantiser);
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(block, forward, 0, &count), StatusBadQuantiser);
  EXPECT_EQ(oxaiQuantInter_MPEG4_16s_C1I(block, wide, 1, &count), StatusBadQuantiser);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(oxaiQuantInvInter_MPEG4_16s_C1I(nullptr, 3, inter, 4), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvInter_MPEG4_16s_C1I(block, 3, nullptr, 4), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvIntra_MPEG4_16s_C1I(nullptr, 3, intra, 4, 0), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvIntra_MPEG4_16s_C1I(block, 3, nullptr, 4, 0), StatusNullPointer);
  // The inverse calls keep the same order: a record of the other kind is reported before the bad
  // QP.
  EXPECT_EQ(oxaiQuantInvInter_MPEG4_16s_C1I(block, 3, intra, 0), StatusTagMismatch);
  EXPECT_EQ(oxaiQuantInvIntra_MPEG4_16s_C1I(block, 3, inter, 0, 0), StatusTagMismatch);
  EXPECT_EQ(oxaiQuantInvInter_MPEG4_16s_C1I(block, 3, inter, 0), StatusBadQuantiser);
  EXPECT_EQ(oxaiQuantInvInter_MPEG4_16s_C1I(block, 3, inter, 32), StatusBadQuantiser);
  EXPECT_EQ(oxaiQuantInvIntra_MPEG4_16s_C1I(block, 3, intra, 32, 1), StatusBadQuantiser);
  for (int16_t v : block) ASSERT_EQ(v, 0x2222);
}

}  // namespace
}  // namespace oxavc::test
