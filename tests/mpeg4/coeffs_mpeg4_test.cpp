// MPEG-4 texture coefficient coding: worked examples, round trips of every table row against the bit-at-a-time
// model in guarded streams, backward against forward decoding, fused reconstruction against decoding then
// dequantising, hostile streams and statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "models/mpeg4_quant.h"
#include "models/mpeg4_tcoef.h"
#include "mpeg4/coeff_streams.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Coding order equal to storage order: entry i is i. The table is a function-local static, built
// on the first call, so the returned pointer stays valid for the rest of the run and the model can
// keep reading through it.
const uint8_t* raster() {
  static const std::array<uint8_t, 64> order = [] {
    std::array<uint8_t, 64> o{};
    for (int i = 0; i < 64; ++i) o[i] = uint8_t(i);
    return o;
  }();
  return order.data();
}

// How a forward decoding call is made.
enum class Kind { Inter, Intra, Reconstruct };
// The arguments of one forward call. noDC matters only to the Intra kind. checkDecode takes Inter
// and Intra calls only, since it sends every kind but Inter to the intra decoder; Reconstruct
// calls are built in checkReconstruct, for the trace and the scan.
struct Call {
  Kind kind;
  bool reversible, noDC;
  int scan;
};

std::string describe(const Call& c) {
  // Indexed by the value of Kind, so the names must stay in the order of its enumerators.
  static const char* names[] = {"Inter", "Intra", "Reconstruct"};
  return std::string(names[int(c.kind)]) + (c.reversible ? " RVLC" : "") + (c.noDC ? " DC apart" : "") + " scan " +
         std::to_string(c.scan);
}

// The scan each decoder uses for an argument.
const uint8_t* orderOf(const Call& c) {
  switch (c.kind) {
    // The inter decoder treats 2 like -1, while the intra decoder takes the number as it stands. A
    // number with no scan of its own falls back to raster order: scan 7 in the examples puts
    // coding position 27 at block[27].
    case Kind::Inter: return model::scanMPEG4(c.scan == 2 ? -1 : c.scan, raster());
    case Kind::Intra: return model::scanMPEG4(c.scan, raster());
    // Here any scan but 1 means 0, so -1, 2 and 7 do not select raster order as they do in plain
    // inter decoding. Callers that compare with an encoded block have to allow for this.
    default: return model::scanMPEG4(c.scan == 1 ? 1 : 0, nullptr);
  }
}

// Marks block entries the decoder must leave alone. It goes to the model and to the comparison
// alike, so an entry such as block[0] with the DC apart is expected to come back still holding
// this value.
constexpr int16_t kPoisoned = 0x5A5A;

// Runs a decoding export (the reconstruction with no record: only its plain decoding paths are checked here)
// against the model; returns the block.
std::array<int16_t, 64> checkDecode(const Call& c, const std::vector<uint8_t>& bytes, int bit) {
  SCOPED_TRACE(describe(c));
  const bool intra = c.kind == Kind::Intra;
  // The position before the first coded one, because a coefficient lands at previous + run + 1.
  // With -1 a run of 0 reaches position 0; with 0 it reaches position 1, which leaves the DC
  // untouched.
  const int start = intra && c.noDC ? 0 : -1;
  const model::Decoded expected =
      model::decodeMPEG4(bytes.data(), bit, intra, c.reversible, start, orderOf(c), kPoisoned);
  Stream stream(bytes);
  expectDecoded(expected, stream.block, stream.block.origin(), bit, kPoisoned,
                [&](uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
                  return c.kind == Kind::Inter
                             ? oxaiDecodeCoeffsInter_MPEG4_1u16s(p, o, b, l, c.reversible, c.scan)
                             : oxaiDecodeCoeffsIntra_MPEG4_1u16s(p, o, b, l, c.reversible, c.noDC, c.scan);
                });
  // This is the model's block, not the one the export wrote. A caller that checks it against
  // literal values therefore ties the model itself to known results.
  return expected.block;
}

// Backward decoding from the sign bit at `sign` of a buffer whose first byte follows a guard page.
void checkBackward(const std::vector<uint8_t>& bytes, long sign, bool intra, bool noDC) {
  SCOPED_TRACE(::testing::Message() << (intra ? "intra" : "inter") << (noDC ? " DC apart" : "") << " back from bit "
                                    << sign);
  const int start = intra && noDC ? 0 : -1;
  const model::Decoded expected = model::decodeBackwardMPEG4(bytes.data(), sign, intra, start, kPoisoned);
  // The buffer ends with the byte that holds the sign bit and has its guard at the front, where
  // backward reading could run over. For sign 48 that is 48 / 8 + 1 = 7 bytes, and decoding starts
  // at bit 0 of the last one.
  GuardedBlock buffer(int(sign / 8 + 1), 1, int(sign / 8 + 1), Edge::Start);
  std::memcpy(buffer.origin(), bytes.data(), std::size_t(sign / 8 + 1));
  expectDecoded(expected, buffer, buffer.origin() + sign / 8, int(sign % 8), kPoisoned,
                [&](uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
                  // The inter function has no DC argument, so noDC is ignored for inter blocks;
                  // the start given to the model above follows the same rule.
                  return intra ? oxaiDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(p, o, b, l, noDC)
                               : oxaiDecodeCoeffsInterRVLCBack_MPEG4_1u16s(p, o, b, l);
                });
}

// An inverse inter record of a bit depth, with or without a matrix, in a buffer 5 bytes past a boundary.
struct Record {
  // The record itself takes 156 bytes; the 16 spare ones leave room for the shift by 5, which puts
  // it off every 16-byte boundary.
  alignas(16) uint8_t bytes[156 + 16];
  uint8_t weights[64];
  Record(int depth, bool matrix, int seed) {
    // The remainder is 0 to 254, so each weight lies in 1 to 255 and none is zero. With seed 1,
    // weights[0] is 1 + 11 = 12 and weights[1] is 1 + 48 = 49. They are kept because the model
    // dequantises with the same values.
    for (int i = 0; i < 64; ++i) weights[i] = uint8_t(1 + (i * 37 + seed * 11) % 255);
    // EXPECT and not ASSERT, as a fatal assertion returns from its function and cannot be used in
    // a constructor.
    EXPECT_EQ(oxaiQuantInvInterInit_MPEG4(matrix ? weights : nullptr, bytes + 5, depth), StatusOk);
  }
  // Points into this object, so the Record must outlive every call that is given the pointer.
  const void* spec() const { return bytes + 5; }
};

// The fused reconstruction against the decoding and the model's dequantisation, at a QP chosen from `qp`: equal
// on success; on a stream error equal in what the decoding stored, without mismatch control.
void checkReconstruct(const std::vector<uint8_t>& bytes, int bit, bool reversible, int scan, int depth, bool matrix,
                      int qp) {
  // The argument must not be negative. At depth 8 the modulus is 31, so the QP is 1 to 31 and an
  // argument of 53 gives 1 + 22 = 23; at depth 12 it is 1 to 511.
  qp = 1 + qp % ((1 << (depth - 3)) - 1);  // any QP of the bit depth
  SCOPED_TRACE(::testing::Message() << "reconstruct" << (reversible ? " RVLC" : "") << " scan " << scan << " depth "
                                    << depth << (matrix ? " matrix" : "") << " QP " << qp);
  const Record record(depth, matrix, qp);
  const Call call{Kind::Reconstruct, reversible, false, scan};
  model::Decoded expected = model::decodeMPEG4(bytes.data(), bit, false, reversible, -1, orderOf(call));
  // There are three outcomes. A decoded block is dequantised whole by the model. After an error in
  // the ordinary code, the levels stored so far are dequantised one by one. After an error in the
  // reversible code the levels stay as decoded, because that path dequantises only once the whole
  // block has been read.
  if (expected.status == StatusOk) {
    model::dequantiseMPEG4(expected.block.data(), 63, matrix ? record.weights : nullptr, qp, depth, false, false);
  } else if (!reversible) {
    // Each level stored is dequantised as it is stored, without mismatch control.
    const long hi = (1L << (depth + 3)) - 1;
    for (int i = 0; i < 64; ++i) {
      const long c = expected.block[i], a = std::labs(c);
      // The magnitude is worked out without its sign, so the division by 16 truncates toward zero
      // for both signs. With W 16 and QP 2, level 1 gives 3 * 16 * 2 / 16 = 6. Without a matrix,
      // level 100 at QP 31 gives 6200 + 31 = 6231, and level 1 at QP 2 gives 4 + 1 = 5.
      const long m = matrix ? (2 * a + 1) * record.weights[i] * qp / 16 : 2 * a * qp + (qp % 2 ? qp : qp - 1);
      // A zero has to be skipped, since the plain formula would turn it into QP or QP - 1. The
      // limits are not symmetric: at depth 8 the result is held to -2048 to 2047, and at depth 12
      // it just fills an int16_t.
      if (c) expected.block[i] = int16_t(c < 0 ? -std::min(m, hi + 1) : std::min(m, hi));
    }
  }
  Stream stream(bytes);
  expectDecoded(expected, stream.block, stream.block.origin(), bit, kPoisoned,
                [&](uint8_t** p, int32_t* o, int16_t* b, int32_t* l) {
                  return oxaiReconstructCoeffsInter_MPEG4_1u16s(p, o, b, l, reversible, scan, record.spec(), qp);
                });
}

// Each row gives a bit string and the result worked out by hand. An escape of the first mode adds
// the largest level in the table: the same bits give 12 + 1 = 13 for inter and 27 + 1 = 28 for
// intra. The second mode extends the run instead: 26 + 1 + 0 = 27. After a run beyond the block,
// the last index is the position the run reached, such as 63 + 81 + 1 = 145.
TEST(CoeffsMPEG4, DecoderExamples) {
  const struct {
    const char* bits;
    Call call;
    PrimStatus status;
    // last counts in coding order, while index is a place in the stored block; the two agree only
    // where the scan is raster or the position is 0 or 1.
    int last, index;
    int16_t value;
  } cases[] = {
      {"10 0 0111 0", {Kind::Inter, false, false, 0}, StatusOk, 1, 1, 1},
      {"0000011 0 10 0 0111 0", {Kind::Inter, false, false, 0}, StatusOk, 1, 0, 13},
      {"0000011 0 10 0 0111 0", {Kind::Intra, false, false, 0}, StatusOk, 1, 0, 28},
      {"0000011 10 10 0 0111 0", {Kind::Inter, false, false, 7}, StatusOk, 28, 27, 1},
      {"0000011 11 1 000000 1 000000000101 1", {Kind::Inter, false, false, 0}, StatusOk, 0, 0, 5},
      {"0000011 11 1 000000 1 100000000000 1", {Kind::Inter, false, false, 0}, StatusStreamSyntax, -1, 0, 0},
      {"0000011 11 1 000000 1 000000000000 1", {Kind::Inter, false, false, 0}, StatusStreamSyntax, -1, 0, 0},
      {"0000011 11 1 000000 0 000000000101 1", {Kind::Inter, false, false, 0}, StatusStreamSyntax, -1, 0, 0},
      {"0000011 11 1 000000 1 000000000101 0", {Kind::Inter, false, false, 0}, StatusStreamSyntax, -1, 0, 0},
      {"0000011 0 0000011", {Kind::Inter, false, false, 0}, StatusStreamSyntax, -1, 0, 0},
      {"0000011 11 0 111111 1 000000000101 1 0000011 11 1 000000 1 000000000101 1",
       {Kind::Inter, false, false, 7},
       StatusStreamSyntax,
       64,
       0,
       0},
      // The longest run: a second-mode (1, 40 + 40 + 1, 1) after position 63.
      {"0000011 11 0 111111 1 000000000101 1 0000011 10 000001011111 0",
       {Kind::Inter, false, false, 7},
       StatusStreamSyntax,
       145,
       63,
       5},
      {"0111 0", {Kind::Intra, false, true, 0}, StatusOk, 1, 1, 1},
      {"000000000 0000", {Kind::Intra, false, false, 0}, StatusStreamSyntax, -1, 0, 0},
      // Reversible: inter 110 then 1011; intra 111 is (0, 0, 2), inter (0, 1, 1).
      {"110 0 1011 0", {Kind::Inter, true, false, 7}, StatusOk, 1, 1, 1},
      {"111 1 1011 0", {Kind::Intra, true, false, 7}, StatusOk, 1, 0, -2},
      {"111 1 1011 0", {Kind::Inter, true, false, 7}, StatusOk, 2, 1, -1},
      {"00001 1 000010 1 00000000011 1 0000 1", {Kind::Inter, true, false, 7}, StatusOk, 2, 2, -3},
      {"00001 1 000010 1 00000000011 1 0001 1", {Kind::Inter, true, false, 7}, StatusStreamSyntax, -1, 0, 0},
      {"00001 1 000010 1 00000000000 1 0000 1", {Kind::Inter, true, false, 7}, StatusStreamSyntax, -1, 0, 0},
      {"00000 000", {Kind::Intra, true, false, 7}, StatusStreamSyntax, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // Starting at bit 7 leaves one bit of the code in the first byte, so the first code word
    // crosses into the next byte.
    for (int lead : {0, 7}) {
      const std::vector<uint8_t> bytes = bitsToBytes(c.bits, lead);
      const std::array<int16_t, 64> block = checkDecode(c.call, bytes, lead);
      model::Decoded d =
          model::decodeMPEG4(bytes.data(), lead, c.call.kind == Kind::Intra, c.call.reversible, -1, orderOf(c.call));
      // With the DC apart the model run above does not apply, as it starts from position 0. The
      // block from checkDecode is used instead, and its entry 0 must still be poisoned.
      if (!c.call.noDC) {
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.last, c.last);
        EXPECT_EQ(d.block[c.index], c.value);
      } else {
        EXPECT_EQ(block[0], kPoisoned);
        EXPECT_EQ(block[c.index], c.value);
      }
    }
  }
  // Fused reconstruction, depth 8: QP 31 level 100 clips to 2047; with W 16, QP 2, level -1: -6.
  const std::vector<uint8_t> hundred = bitsToBytes("0000011 11 1 000000 1 000001100100 1", 0);
  Stream stream(hundred);
  uint8_t flat[64];
  // A weight of 16 cancels the division by 16, which leaves (2 * 100 + 1) * 2 = 402 for level 100
  // at QP 2.
  std::memset(flat, 16, 64);
  for (const bool matrix : {false, true}) {
    alignas(16) uint8_t record[156];
    ASSERT_EQ(oxaiQuantInvInterInit_MPEG4(matrix ? flat : nullptr, record, 8), StatusOk);
    uint8_t* position = stream.block.origin();
    int32_t offset = 0, last = 0;
    // Left without initial values on purpose of the check below: the zero expected at block[63] in
    // the plain case has to be written by the call.
    int16_t block[64];
    ASSERT_EQ(oxaiReconstructCoeffsInter_MPEG4_1u16s(&position, &offset, block, &last, 0, 0, record, matrix ? 2 : 31),
              StatusOk);
    EXPECT_EQ(block[0], matrix ? 201 * 2 : 2047);
    // With the matrix the coefficients sum to 402, an even number, so mismatch control flips the
    // low bit of the last coefficient from 0 to 1.
    EXPECT_EQ(block[63], matrix ? 1 : 0);  // 402 is even
  }
}

// Backward decoding of bit strings that start with four spare bytes; the position is the last bit.
TEST(CoeffsMPEG4, BackwardExamples) {
  // A backward decoder learns that a block is complete only on meeting the LAST = 1 code word of
  // the block before it, so the good rows start with one. Until then the runs are counted down
  // from position 63. That explains the error rows: an escape with run 58 at 63 puts the next
  // level at 63 - 58 - 1 = 4, and its run of 5 then leads to -2.
  const struct {
    const char* bits;
    bool intra, noDC;
    PrimStatus status;
    int last, index;
    int16_t value;
    int previousSign;  // where the position ends, in bits after the spare bytes
  } cases[] = {
      // Another block's (1, 0, 1), then (0, 2, 5) and (1, 0, 3).
      {"1011 0 010111111100 0 01111110101 1", false, false, StatusOk, 3, 2, 5, 4},
      {"1011 0 01111110101 1", true, true, StatusOk, 1, 1, -3, 4},
      // A first code word with LAST = 0.
      {"1011 0 1010 0", false, false, StatusStreamSyntax, 63, 0, 0, 0},
      // (0, 5, 1) at position 4 after an escape (1, 58, 1): a run to one before the start.
      {"1011 0 01001 0 00001 1 111010 1 00000000001 1 0000 0", false, false, StatusStreamSyntax, -2, 4, 1, 0},
      // (0, 0, 1) after an escape (1, 63, -1): more coefficients than the block holds.
      {"110 0 00001 1 111111 1 00000000001 1 0000 1", false, false, StatusStreamSyntax, -1, 63, -1, 0},
      // Escapes: another block's (1, 0, 3), then (0, 3, 7) and (1, 0, -1).
      {"00001 1 000000 1 00000000011 1 0000 0 00001 0 000011 1 00000000111 1 0000 0 1011 1", false, false, StatusOk, 4,
       3, 7, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // Each character is one bit, so 32 zeros make the four spare bytes.
    std::vector<uint8_t> bytes = bitsToBytes(std::string(32, '0') + c.bits, 0);
    long bits = 32;
    // Spaces only group the bits and are not counted. The row "1011 0 01111110101 1" has 17 bits,
    // so the total is 49 and its last sign bit is bit 48.
    for (const char* b = c.bits; *b; ++b) bits += *b != ' ';
    checkBackward(bytes, bits - 1, c.intra, c.noDC);
    const model::Decoded d = model::decodeBackwardMPEG4(bytes.data(), bits - 1, c.intra, c.noDC ? 0 : -1, 0);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.last, c.last);
    // The error rows hold 0 as a filler in previousSign, so the end position is compared for good
    // blocks only. In the last row the earlier block is one 30-bit escape, whose sign is bit 29
    // after the spare bytes.
    if (d.status == StatusOk) {
      EXPECT_EQ(d.endBit, 32 + c.previousSign);
    }
    EXPECT_EQ(d.block[c.index], c.value);
  }
}

// Sequences of code words of the reversible tables after random bytes, backwards: every error and the moves of a
// block.
TEST(CoeffsMPEG4, BackwardSequences) {
  Random random(23);
  for (int n = 0; n < 600; ++n) {
    const bool intra = n % 2, noDC = n % 3 == 0;
    const model::Mpeg4Rows t = model::rowsMPEG4(intra, true);
    // Random bytes before the sequence, as many as a block may read back.
    model::BitWriter w;
    // 250 bytes are 2000 bits. A block of 64 escapes at 30 bits each, with one more read to find
    // where it begins, takes 1950, so reading back stays inside the buffer.
    for (int k = 0; k < 250; ++k) w.put(uint32_t(random.between(0, 255)), 8);
    // One sequence in five may have up to 70 words, more than the 64 coefficients of a block, so
    // that overflow is reached too.
    const int words = random.between(1, n % 5 ? 8 : 70);
    for (int k = 0; k < words; ++k) {
      const int sign = random.between(0, 1);
      if (random.between(0, 9) == 0) {
        // A reversible escape field by field: prefix, LAST, run, marker, level, marker, closing
        // zeros and sign, 30 bits in all. The level may be drawn as 0, which is a syntax error.
        w.put(1, 5), w.put(uint32_t(random.between(0, 1)), 1), w.put(uint32_t(random.between(0, 63)), 6);
        w.put(1, 1), w.put(uint32_t(random.between(0, 2047)), 11), w.put(1, 1), w.put(0, 4), w.put(sign, 1);
        continue;
      }
      // LAST = 1 rarely, so that blocks run long.
      const model::LastRunLevelCode* row = nullptr;
      // A row with LAST = 1 is drawn again three times in four, except for the final word, where
      // any row is accepted.
      do row = &t.rows[random.between(0, int(t.count) - 1)];
      while (row->last && random.between(0, 3) && k + 1 < words);
      // The final word is the first one read backwards and needs LAST = 1 to be valid. Three
      // sequences in four get such a row here; the others may keep LAST = 0 and so test the
      // refusal. A final escape skips this step and keeps its random LAST bit.
      if (k + 1 == words && !row->last && n % 4) row = model::findRow(t, 1, random.between(0, 3), 1);
      w.put(row->code.bits, row->code.length), w.put(uint32_t(sign), 1);
    }
    SCOPED_TRACE(::testing::Message() << "sequence " << n);
    // Every word ends with its sign, so the last bit written is the sign bit where decoding
    // starts.
    checkBackward(w.bytes(0, 0), long(w.bits.size()) - 1, intra, noDC);
  }
}

// The count passed to the encoder is the number of nonzero coefficients, and the one that reaches
// it is coded with LAST = 1. The arrays are in storage order, so z places a value at a chosen
// coding position.
TEST(CoeffsMPEG4, EncoderExamples) {
  const auto z = model::kZigzagScan8x8;
  int16_t pair[64] = {1, -1};
  int16_t thirteen[64] = {13, 1};
  int16_t threeAt10[64] = {};
  // Positions 0 to 9 are empty, which makes a run of 10. The table stops at level 2 for that run,
  // so 3 is coded as an escape followed by the word for level 3 - 2 = 1.
  threeAt10[z[10]] = 3, threeAt10[z[11]] = 1;
  int16_t oneAt27[64] = {};
  // A run of 27 is one more than the longest in the table for level 1, so the second mode codes it
  // as run 27 - 26 - 1 = 0.
  oneAt27[z[27]] = 1, oneAt27[z[28]] = 1;
  // The third mode writes the level as a 12-bit two's complement number: -30 becomes 4096 - 30 =
  // 4066, which is 111111100010.
  int16_t thirty[64] = {30}, minusThirty[64] = {-30}, twentyEight[64] = {28, 1};
  int16_t rvlcFar[64] = {};
  rvlcFar[z[44]] = 1;
  int16_t rvlcRun20[64] = {0, 0};
  // This block is coded with the DC apart, so runs count from position 1 and the value at position
  // 21 has a run of 20.
  rvlcRun20[z[21]] = 1, rvlcRun20[z[22]] = 1;
  const struct {
    const char* name;
    Encode encode;
    const char* bits;
  } cases[] = {
      {"+1, -1", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(pair, p, o, 2, 0, 0); }, "10 0 0111 1"},
      {"13: first escape", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(thirteen, p, o, 2, 0, 0); },
       "0000011 0 10 0 0111 0"},
      {"3 at run 10: first escape",
       [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(threeAt10, p, o, 2, 0, 0); },
       "0000011 0 0010110 0 0111 0"},
      {"1 at run 27: second escape",
       [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(oneAt27, p, o, 2, 0, 0); },
       "0000011 10 10 0 0111 0"},
      {"30: third escape", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(thirty, p, o, 1, 0, 0); },
       "0000011 11 1 000000 1 000000011110 1"},
      {"-30: third escape",
       [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(minusThirty, p, o, 1, 0, 0); },
       "0000011 11 1 000000 1 111111100010 1"},
      {"intra 28: first escape",
       [&](auto p, auto o) { return oxaiEncodeCoeffsIntra_MPEG4_16s1u(twentyEight, p, o, 2, 0, 0, 0); },
       "0000011 0 10 0 0111 0"},
      {"intra skips the DC", [&](auto p, auto o) { return oxaiEncodeCoeffsIntra_MPEG4_16s1u(pair, p, o, 1, 0, 1, 0); },
       "0111 1"},
      {"RVLC +1, -1", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_MPEG4_16s1u(pair, p, o, 2, 1, 0); },
       "110 0 1011 1"},
      {"RVLC intra (1, 44, 1)",
       [&](auto p, auto o) { return oxaiEncodeCoeffsIntra_MPEG4_16s1u(rvlcFar, p, o, 1, 1, 0, 0); },
       "011111101111101 0"},
      {"RVLC intra (0, 20, 1): escape",
       [&](auto p, auto o) { return oxaiEncodeCoeffsIntra_MPEG4_16s1u(rvlcRun20, p, o, 2, 1, 1, 0); },
       "00001 0 010100 1 00000000001 1 0000 0 1011 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectEncoded(c.encode, c.bits);
  }
}

// Blocks from every row of each table, escapes of each mode and random blocks, encoded in every scan from two
// start bits, matched with the model's bits in a buffer that ends at a guard page, then decoded back forwards
// (plain and fused) and, for the reversible code, backwards after a previous block.
TEST(CoeffsMPEG4, RoundTripsMatchModel) {
  Random random(4);
  for (const bool reversible : {false, true})
    for (const bool intra : {false, true})
      for (const bool noDC : {false, true}) {
        if (noDC && !intra) continue;
        // The first coded position, one more than the start used by checkDecode. The model's
        // encoder takes this value, and its decoders take start - 1.
        const int start = noDC ? 1 : 0;
        std::vector<std::array<int16_t, 64>> blocks;
        const model::Mpeg4Rows t = model::rowsMPEG4(intra, reversible);
        for (std::size_t k = 0; k < t.count; ++k) {
          std::array<int16_t, 64> b{};
          const int p = start + t.rows[k].run;
          // Position 63 is reserved for the coefficient that closes the block, so a row whose run
          // reaches it gets no block.
          if (p > 62) continue;
          b[model::kZigzagScan8x8[p]] = int16_t(k % 2 ? t.rows[k].level : -t.rows[k].level);
          // A row with LAST = 0 cannot end a block. The 1 in the final position supplies the LAST
          // = 1 word after it, and entry 63 is last in zigzag order as well.
          if (!t.rows[k].last) b[63] = 1;
          blocks.push_back(b);
        }
        const std::size_t rowBlocks = blocks.size();
        for (int n = 0; n < 40; ++n) {
          std::array<int16_t, 64> b{};
          const int density = random.between(1, 64);
          for (int i = 0; i < 64; ++i)
            if (random.between(1, 64) <= density) {
              // Three levels in four are small, with a bound that grows with n, so that many have
              // table codes or short escapes. The rest go up to 2047, the largest level the
              // escapes can carry.
              const int m = random.between(0, 3) ? random.between(1, 8 + n) : random.between(1, 2047);
              b[i] = int16_t(random.between(0, 1) ? m : -m);
            }
          // The first random block is replaced by 64 levels of -2047, each of which needs a full
          // escape, for the longest output.
          if (n == 0) b.fill(-2047);
          blocks.push_back(b);
        }
        for (std::size_t k = 0; k < blocks.size(); ++k)
          for (int scan : {-1, 0, 1, 2, 7})
            for (int lead : {0, 6}) {
              if (k < rowBlocks && scan != 0) continue;  // rows are placed in zigzag order
              const std::array<int16_t, 64>& block = blocks[k];
              // The encoder's reading of the scan differs from the decoder's: inter scan 2 means
              // zigzag here, and only -1 asks for raster order. A scan with no table leaves a null
              // pointer, which the next line replaces with zigzag.
              const uint8_t* order = model::scanMPEG4(scan == 2 && !intra ? 0 : scan, scan == -1 ? raster() : nullptr);
              if (!order) order = model::kZigzagScan8x8;
              int count = 0;
              for (int q = start; q < 64; ++q) count += block[order[q]] != 0;
              // An empty block cannot be encoded, as a count of 0 is refused. With the DC apart
              // this also drops blocks whose only coefficient is the DC.
              if (!count) continue;
              SCOPED_TRACE(::testing::Message()
                           << (intra ? "intra" : "inter") << (reversible ? " RVLC" : "") << (noDC ? " DC apart" : "")
                           << " block " << k << " scan " << scan << " from bit " << lead);
              const model::BitWriter bits = model::encodeMPEG4(block.data(), count, intra, reversible, start, order);
              // The bits before the start and after the end of the code are filled from 0x96, as
              // is the output buffer. Comparing whole bytes therefore also shows that the encoder
              // kept its neighbours' bits.
              const std::vector<uint8_t> expected = bits.bytes(0x96, lead);
              GuardedBlock out(int(expected.size()), 1, int(expected.size()));
              std::memset(out.origin(), 0x96, expected.size());
              uint8_t* position = out.origin();
              int32_t offset = lead;
              const PrimStatus status =
                  intra ? oxaiEncodeCoeffsIntra_MPEG4_16s1u(block.data(), &position, &offset, count, reversible, noDC,
                                                            scan)
                        : oxaiEncodeCoeffsInter_MPEG4_16s1u(block.data(), &position, &offset, count, reversible, scan);
              ASSERT_EQ(status, StatusOk);
              ASSERT_EQ(out.bytes(), expected);
              // The byte pointer and bit offset together must have moved by exactly the number of
              // bits coded, so that the next block can follow on.
              ASSERT_EQ((position - out.origin()) * 8 + offset, lead + long(bits.bits.size()));

              // Forwards: the decoders give the coded positions back where they read the encoder's scan.
              const model::Decoded back =
                  model::decodeMPEG4(expected.data(), lead, intra, reversible, start - 1, order, block[0]);
              ASSERT_EQ(back.status, StatusOk);
              for (int q = start; q < 64; ++q) ASSERT_EQ(back.block[order[q]], block[order[q]]) << "position " << q;
              // For scan 7 and inter scan 2 the decoders read raster order where the encoder wrote
              // zigzag, so those pairs are left out.
              if (scan != 7 && (intra || scan != 2)) {
                checkDecode({intra ? Kind::Intra : Kind::Inter, reversible, noDC, scan}, expected, lead);
                // The fused call reads -1 as 0, so raster streams are left out as well. Every
                // third block is enough to meet each depth from 8 to 12, with and without a
                // matrix.
                if (!intra && scan != -1 && k % 3 == 0)
                  checkReconstruct(expected, lead, reversible, scan, 8 + int(k % 5), k % 2, int(k * 37));
              }

              // Backwards, after four spare bytes and a previous block of one code word with LAST = 1.
              if (!reversible) continue;
              int16_t previous[64] = {};
              // One coefficient gives one code word with LAST = 1, at a run from 0 to 39. The
              // backward decoder must stop at it without storing it.
              previous[model::kZigzagScan8x8[int(k % 40)]] = int16_t(k % 2 ? 3 : -1);
              model::BitWriter all = model::encodeMPEG4(previous, 1, intra, true, 0, model::kZigzagScan8x8);
              // Has to be taken before the tested block is appended, while the last bit in the
              // writer is still the sign of the previous block.
              const long previousSign = 32 + long(all.bits.size()) - 1;
              all.bits.insert(all.bits.end(), bits.bits.begin(), bits.bits.end());
              model::BitWriter padded;
              padded.put(0x5A5A5A5A, 32);
              padded.bits.insert(padded.bits.end(), all.bits.begin(), all.bits.end());
              const std::vector<uint8_t> stream = padded.bytes(0, 0);
              const long sign = long(padded.bits.size()) - 1;
              checkBackward(stream, sign, intra, noDC);
              const model::Decoded backwards =
                  model::decodeBackwardMPEG4(stream.data(), sign, intra, start - 1, block[0]);
              ASSERT_EQ(backwards.status, StatusOk);
              // The position ends on the previous block's sign bit, which is where a further
              // backward call would begin.
              ASSERT_EQ(backwards.endBit, previousSign);
              // The backward decoders take no scan and return coefficients in coding order, so
              // entry q is compared with the source entry that order[q] names.
              for (int q = start; q < 64; ++q) ASSERT_EQ(backwards.block[q], block[order[q]]) << "position " << q;
            }
      }
}

// Random bytes through every decoder: each call ends, stays in its buffers and agrees with the model, errors
// included. The backward decoders start at the last byte of 256 that follow a guard page.
TEST(CoeffsMPEG4, HostileStreams) {
  Random random(41);
  for (int n = 0; n < 400; ++n) {
    SCOPED_TRACE(::testing::Message() << "stream " << n);
    // The longest code word is 30 bits, so even 65 of them take 1950 bits, well inside 2400, and
    // forward decoding finishes before the end.
    std::vector<uint8_t> bytes(300);
    const int shift = random.between(0, 3);
    // Shifting some bytes right adds leading zeros, which makes long codes and escapes more common
    // than in uniform data. With shift 3 a byte may lose 6 bits and be at most 3.
    for (uint8_t& b : bytes) b = uint8_t(random.between(0, 255) >> (shift * random.between(0, 2)));
    const int bit = n % 8, scan = n % 5 - 1;
    const bool reversible = n % 2, noDC = n % 3 == 0;
    checkDecode({Kind::Inter, reversible, false, scan}, bytes, bit);
    checkDecode({Kind::Intra, reversible, noDC, scan}, bytes, bit);
    checkReconstruct(bytes, bit, reversible, scan, 8 + n % 5, n % 4 == 0, n * 53);
    const std::vector<uint8_t> tail(bytes.begin(), bytes.begin() + 256);
    // Starting in byte 255 leaves at least 2040 bits to read back, more than the 1950 that a full
    // block and one further word can take.
    checkBackward(tail, 255 * 8 + bit, n % 4 < 2, noDC);
  }
}

// Refusals write nothing: not the block, the last index, the position, nor the stream.
TEST(CoeffsMPEG4, Statuses) {
  uint8_t stream[8] = {0x21, 0x43, 0x65, 0x87};
  alignas(16) uint8_t inverse[156], intraRecord[156];
  ASSERT_EQ(oxaiQuantInvInterInit_MPEG4(nullptr, inverse, 8), StatusOk);
  ASSERT_EQ(oxaiQuantInvIntraInit_MPEG4(nullptr, intraRecord, 8), StatusOk);
  // Some rows hold two faults to fix the order of the tests. The null last index comes with bit
  // count 9 and QP 0 and must report the pointer; bit count -1 comes with QP 0 and must report the
  // bit index.
  const struct {
    const char* name;
    int null;  // 0 none, 1 stream address, 2 byte pointer, 3 bit count, 4 block, 5 last index, 6 record
    int32_t offset, qp;
    const uint8_t* record;
    PrimStatus status;
  } cases[] = {
      {"null stream address", 1, 0, 4, inverse, StatusNullPointer},
      {"null stream", 2, 0, 4, inverse, StatusNullPointer},
      {"null bit count", 3, 0, 4, inverse, StatusNullPointer},
      {"null block", 4, 0, 4, inverse, StatusNullPointer},
      {"null last index", 5, 9, 0, inverse, StatusNullPointer},
      {"bit count 8", 0, 8, 4, inverse, StatusBadBitIndex},
      {"bit count -1", 0, -1, 0, inverse, StatusBadBitIndex},
      {"null record", 6, 0, 4, nullptr, StatusNullPointer},
      {"intra record", 0, 0, 4, intraRecord, StatusTagMismatch},
      {"QP 0", 0, 0, 0, inverse, StatusBadQuantiser},
      {"QP 32", 0, 0, 32, inverse, StatusBadQuantiser},
  };
  for (int which = 0; which < 5; ++which)
    for (const auto& c : cases) {
      // Only decoder 4, the fused one, takes a record and a QP, so rows about them are skipped for
      // the others.
      const bool record = c.null == 6 || c.status == StatusTagMismatch || c.status == StatusBadQuantiser;
      if (record && which != 4) continue;
      SCOPED_TRACE(::testing::Message() << "decoder " << which << ", " << c.name);
      uint8_t* position = c.null == 2 ? nullptr : stream;
      int32_t offset = c.offset, last = 77;
      int16_t block[64];
      // Fills both bytes of every entry, so an untouched coefficient reads 0x7B7B. Together with
      // 77 in last, this shows any write made before a refusal.
      std::memset(block, 0x7B, sizeof block);
      uint8_t** address = c.null == 1 ? nullptr : &position;
      int32_t* bit = c.null == 3 ? nullptr : &offset;
      int16_t* coef = c.null == 4 ? nullptr : block;
      int32_t* lastIndex = c.null == 5 ? nullptr : &last;
      PrimStatus status;
      switch (which) {
        case 0: status = oxaiDecodeCoeffsInter_MPEG4_1u16s(address, bit, coef, lastIndex, 0, 0); break;
        case 1: status = oxaiDecodeCoeffsIntra_MPEG4_1u16s(address, bit, coef, lastIndex, 1, 0, 0); break;
        case 2: status = oxaiDecodeCoeffsInterRVLCBack_MPEG4_1u16s(address, bit, coef, lastIndex); break;
        case 3: status = oxaiDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(address, bit, coef, lastIndex, 1); break;
        default: status = oxaiReconstructCoeffsInter_MPEG4_1u16s(address, bit, coef, lastIndex, 0, 0, c.record, c.qp);
      }
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(position, c.null == 2 ? nullptr : stream);
      EXPECT_EQ(offset, c.offset);
      EXPECT_EQ(last, 77);
      for (int16_t v : block) ASSERT_EQ(v, 0x7B7B);
    }

  // With the reversible code the record is tested after decoding: the levels stay, the status is the record's.
  const std::vector<uint8_t> five = bitsToBytes("00001 1 000000 1 00000000101 1 0000 0", 0);
  // Picks the null record, the intra record and QP 32 by their place in the table above, so rows
  // inserted there would shift these indices.
  for (const auto& c : {cases[7], cases[8], cases[10]}) {
    SCOPED_TRACE(c.name);
    Stream s(five);
    uint8_t* position = s.block.origin();
    int32_t offset = 0, last = 77;
    int16_t block[64];
    std::memset(block, 0x7B, sizeof block);
    EXPECT_EQ(oxaiReconstructCoeffsInter_MPEG4_1u16s(&position, &offset, block, &last, 1, 0, c.record, c.qp), c.status);
    // The level is 5 as coded, not dequantised, and entry 1 has changed from 0x7B7B to 0: the
    // block was cleared and decoded before the record was refused.
    EXPECT_EQ(block[0], 5);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(last, 0);
  }

  // Encoders: a count outside its range, or above the coefficients present, is refused before writing.
  int16_t three[64] = {3, 0, 5, 0, 0, 0, 0, 0, 0, 7};
  // The block has three nonzero values, one of them the DC. A count of 4 is therefore too high in
  // general, and a count of 3 is too high with the DC apart, where two remain. The upper bound
  // also drops from 64 to 63 in that case.
  const struct {
    const char* name;
    int null;  // 0 none, 1 block, 2 stream address, 3 byte pointer, 4 bit count
    int32_t offset, count, intra, noDC, reversible;
    PrimStatus status;
  } encoders[] = {
      {"null block", 1, 0, 1, 0, 0, 0, StatusNullPointer},
      {"null stream address", 2, 0, 1, 0, 0, 1, StatusNullPointer},
      {"null stream", 3, 0, 1, 1, 0, 0, StatusNullPointer},
      {"null bit count", 4, 0, 1, 0, 0, 0, StatusNullPointer},
      {"bit count 8", 0, 8, 1, 0, 0, 1, StatusBadBitIndex},
      {"bit count -1", 0, -1, 0, 1, 0, 0, StatusBadBitIndex},
      {"count 0", 0, 0, 0, 0, 0, 0, StatusParamOutOfBounds},
      {"count 65", 0, 0, 65, 1, 0, 1, StatusParamOutOfBounds},
      {"count 64 with the DC apart", 0, 0, 64, 1, 1, 0, StatusParamOutOfBounds},
      {"inter count 4 of 3", 0, 0, 4, 0, 0, 0, StatusParamOutOfBounds},
      {"inter RVLC count 4 of 3", 0, 0, 4, 0, 0, 1, StatusParamOutOfBounds},
      {"intra count 3 of 2", 0, 0, 3, 1, 1, 0, StatusParamOutOfBounds},
      {"intra RVLC count 4 of 3", 0, 0, 4, 1, 0, 1, StatusParamOutOfBounds},
  };
  for (const auto& c : encoders) {
    SCOPED_TRACE(c.name);
    uint8_t out[4] = {1, 2, 3, 4};
    uint8_t* position = c.null == 3 ? nullptr : out;
    int32_t offset = c.offset;
    const int16_t* block = c.null == 1 ? nullptr : three;
    uint8_t** address = c.null == 2 ? nullptr : &position;
    int32_t* bit = c.null == 4 ? nullptr : &offset;
    EXPECT_EQ(c.intra ? oxaiEncodeCoeffsIntra_MPEG4_16s1u(block, address, bit, c.count, c.reversible, c.noDC, 0)
                      : oxaiEncodeCoeffsInter_MPEG4_16s1u(block, address, bit, c.count, c.reversible, 0),
              c.status);
    EXPECT_EQ(position, c.null == 3 ? nullptr : out);
    EXPECT_EQ(offset, c.offset);
    // The bytes start as 1, 2, 3 and 4, so a change to any one of them moves the sum away from 10.
    EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 10);
  }
  // With the DC apart, 63 coefficients are accepted.
  int16_t full[64];
  for (int16_t& c : full) c = 1;
  std::vector<uint8_t> room(64 * 4);
  uint8_t* position = room.data();
  int32_t offset = 0;
  // The same settings with a count of 64 are refused above, so this pins the limit at exactly 63.
  EXPECT_EQ(oxaiEncodeCoeffsIntra_MPEG4_16s1u(full, &position, &offset, 63, 0, 1, 0), StatusOk);
}

}  // namespace
}  // namespace oxavc::test
