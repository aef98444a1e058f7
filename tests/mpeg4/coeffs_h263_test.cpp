// H.263 coefficient coding: worked examples, round trips against the bit-at-a-time model in guarded
// streams, fused reconstruction against decoding, hostile streams and statuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "models/mpeg4_coeffs.h"
#include "mpeg4/coeff_streams.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using model::H263Store;

// Maps a scan position to a raster index in the block. Scans 0 to 2 pick a printed table. For
// other values the encoders and plain decoders are expected to use raster order, while the fused
// advanced intra call is expected to use zigzag, which otherZigzag selects.
const uint8_t* scanOf(int scan, bool otherZigzag = false) {
  // Static storage keeps the returned pointer valid after the function ends.
  static const std::array<uint8_t, 64> raster = [] {
    std::array<uint8_t, 64> order{};
    for (int i = 0; i < 64; ++i) order[i] = uint8_t(i);
    return order;
  }();
  // Zigzag, alternate vertical and alternate horizontal, written out as H.263 Annex I prints them.
  static const uint8_t tables[3][64] = {
      {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
       41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
       30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63},
      {0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
       4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
       52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63},
      {0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14, 13, 12, 19, 18, 24, 25,
       32, 33, 26, 27, 20, 21, 22, 23, 28, 29, 30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37,
       38, 39, 44, 45, 46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63}};
  if (scan >= 0 && scan <= 2) return tables[scan];
  return otherZigzag ? tables[0] : raster.data();
}

// How a decoding call is made: which export, and what the model does for it.
enum class Kind { DecodeInter, DecodeIntra, ReconstructInter, ReconstructIntra };
// Some fields matter only to some kinds: scan is not passed to ReconstructInter, advanced reaches
// only the intra calls, qp only the two Reconstruct calls, and cbp only ReconstructIntra.
struct Call {
  Kind kind;
  bool advanced, extended;
  int scan, qp, cbp;
};

std::string describe(const Call& c) {
  // Indexed by the numeric value of Kind, so the names must stay in the order of the enumerators.
  static const char* names[] = {"DecodeInter", "DecodeIntra", "ReconstructInter", "ReconstructIntra"};
  return std::string(names[int(c.kind)]) + (c.advanced ? " advanced" : "") + (c.extended ? " MQ" : "") + " scan " +
         std::to_string(c.scan) + " QP " + std::to_string(c.qp) + " cbp " + std::to_string(c.cbp);
}

// The exports disagree on argument order: DecodeIntra takes extended before scan, ReconstructIntra
// takes scan before extended. Both are integer arguments, so swapping them would still compile.
PrimStatus run(const Call& c, uint8_t** position, int32_t* offset, int16_t* block, int32_t* last) {
  switch (c.kind) {
    case Kind::DecodeInter: return oxaiDecodeCoeffsInter_H263_1u16s(position, offset, block, last, c.extended, c.scan);
    case Kind::DecodeIntra:
      return oxaiDecodeCoeffsIntra_H263_1u16s(position, offset, block, last, c.advanced, c.extended, c.scan);
    case Kind::ReconstructInter:
      return oxaiReconstructCoeffsInter_H263_1u16s(position, offset, block, last, c.qp, c.extended);
    default:
      return oxaiReconstructCoeffsIntra_H263_1u16s(position, offset, block, last, c.cbp, c.qp, c.advanced, c.scan,
                                                   c.extended);
  }
}

// What the model expects of a call: the block (kPoison where the call must leave it), last index,
// status and end of the position.
model::Decoded expectedOf(const Call& c, const std::vector<uint8_t>& bytes, int bit, int16_t poison) {
  const bool reconstruct = c.kind == Kind::ReconstructInter || c.kind == Kind::ReconstructIntra;
  const bool intra = c.kind == Kind::DecodeIntra || c.kind == Kind::ReconstructIntra;
  // Advanced intra has no separate DC code, so decoding starts at position 0 and the DC is an
  // ordinary coefficient. It is the only fused mode that honours the scan.
  if (intra && c.advanced)
    return model::decodeH263(bytes.data(), bit, true, c.extended, 0, scanOf(c.scan, reconstruct), c.qp,
                             reconstruct ? H263Store::AdvancedIntra : H263Store::Plain);
  // Without extended levels the dequantised result is clipped: level 127 at QP 31 gives 31 * (2 *
  // 127 + 1) = 7905, stored as 2047. With them 7905 is stored as it is.
  const H263Store store = !reconstruct ? H263Store::Plain : c.extended ? H263Store::Unclipped : H263Store::Dequantised;
  // The fused forms outside advanced intra read zigzag whatever c.scan says.
  const uint8_t* order = reconstruct ? scanOf(0) : scanOf(c.scan);
  if (c.kind != Kind::ReconstructIntra) {
    // Plain intra coefficients start at position 1, because position 0 belongs to the DC, which is
    // coded apart from them.
    model::Decoded d = model::decodeH263(bytes.data(), bit, false, c.extended, intra ? 1 : 0, order, c.qp, store);
    if (intra) d.block[0] = poison;  // the DC stays as the caller left it
    return d;
  }
  model::Decoded d;
  // Eight bits that may straddle two bytes. With bit 7 and code 255, the first byte gives 0x80 and
  // the second, shifted right by 1, gives 0x7F. At bit 0 the code lies in one byte and the second
  // is not read.
  const int dc = ((bytes[0] << bit) & 0xFF) | (bit ? bytes[1] >> (8 - bit) : 0);
  // Codes 0 and 128 are not valid DC values. The call must then leave the block and the position
  // alone and report a last index of -1.
  if (dc == 0 || dc == 128) {
    d.status = StatusStreamSyntax, d.last = -1, d.endBit = bit;
    d.block.fill(poison);
    return d;
  }
  // The coefficients follow the DC by exactly one byte at the same bit offset. The model therefore
  // starts one byte further on, and its end position needs those 8 bits added back.
  if (c.cbp) {
    d = model::decodeH263(bytes.data() + 1, bit, false, c.extended, 1, order, c.qp, store);
    d.endBit += 8;
  } else {
    // With cbp zero only the DC is consumed and written, and the other 63 entries keep what the
    // caller had there.
    d.block.fill(poison);
    d.endBit = bit + 8;
  }
  // Set after both branches, since each fills the whole block first. The DC is scaled by 8, and
  // code 255 stands for 128: it gives 1024, while code 1 gives 8.
  d.block[0] = int16_t(8 * (dc == 255 ? 128 : dc));
  return d;
}

// Computes the model's answer first, then makes the real call on a copy of the bytes held in a
// guarded stream, and compares the two.
void checkCall(const Call& c, const std::vector<uint8_t>& bytes, int bit) {
  SCOPED_TRACE(describe(c));
  // Marks entries the call must not touch. The same value has to reach both expectedOf and
  // expectDecoded, or untouched entries would not match.
  constexpr int16_t kPoisoned = 0x5A5A;
  const model::Decoded expected = expectedOf(c, bytes, bit, kPoisoned);
  Stream stream(bytes);
  expectDecoded(expected, stream.block, stream.block.origin(), bit, kPoisoned,
                [&](uint8_t** p, int32_t* o, int16_t* b, int32_t* l) { return run(c, p, o, b, l); });
}

TEST(CoeffsH263, DecoderExamples) {
  const struct {
    // An escape is 0000011, a last flag, a 6-bit run and an 8-bit level. With extended levels,
    // level byte 10000000 announces 11 more bits, the low five first and then the high six: 00000
    // 000001 is 1 * 32 + 0 = 32, and all ones is -1.
    const char* bits;
    Call call;
    // Raster index, not scan position. The same bits "10 0 0111 0" put their second coefficient at
    // position 1, index 1, for inter, but at position 2, index 8, for plain intra, which starts
    // one later.
    int index;
    // Level -1 at QP 4 gives -(4 * 3 - 1) = -11, an even QP taking one off the magnitude. Extended
    // level 17 * 32 + 2 = 546 at QP 30 gives 30 * 1093 - 1 = 32789, which wraps to -32747 in 16
    // bits. Advanced intra has no odd offset: -3 at QP 10 gives 2 * 10 * -3 = -60. In the row with
    // run 63 after one coefficient, position 64 is outside the block, yet the earlier 2 remains.
    int16_t value;
  } cases[] = {
      {"10 0 0111 0", {Kind::DecodeInter, false, false, 0, 0, 1}, 1, 1},
      {"10 0 0111 0", {Kind::DecodeIntra, false, false, 0, 0, 1}, 8, 1},
      {"0000011 1 000000 10000000 00000 000001", {Kind::DecodeInter, false, true, 0, 0, 1}, 0, 32},
      {"0000011 1 000000 10000000 11111 111111", {Kind::DecodeInter, false, true, 0, 0, 1}, 0, -1},
      {"0000011 1 000000 10000000 00000 000001", {Kind::DecodeInter, false, false, 0, 0, 1}, 0, 0},
      {"0000011 1 000000 00000000", {Kind::DecodeInter, false, true, 0, 0, 1}, 0, 0},
      {"0000011 0 000000 00000010 0000011 1 111111 00000001", {Kind::DecodeInter, false, false, 0, 0, 1}, 0, 2},
      {"0111 1", {Kind::ReconstructInter, false, false, 0, 4, 1}, 0, -11},
      {"0000011 1 000000 01111111", {Kind::ReconstructInter, false, false, 0, 31, 1}, 0, 2047},
      {"0000011 1 000000 01111111", {Kind::ReconstructInter, false, true, 0, 31, 1}, 0, 7905},
      {"0000011 1 000000 10000000 00010 010001", {Kind::ReconstructInter, false, true, 0, 30, 1}, 0, -32747},
      {"11111111 0111 1", {Kind::ReconstructIntra, false, false, 0, 4, 1}, 0, 1024},
      {"00000001 0111 1", {Kind::ReconstructIntra, false, false, 0, 4, 0}, 0, 8},
      {"0000011 1 000000 11111101", {Kind::ReconstructIntra, true, false, 0, 10, 1}, 0, -60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // Lead is the number of bits before the code, so 7 makes even the shortest codes cross a byte
    // boundary.
    for (int lead : {0, 7}) {
      const std::vector<uint8_t> bytes = bitsToBytes(c.bits, lead);
      checkCall(c.call, bytes, lead);
      if (lead == 0) {
        // This checks the model itself against a value written by hand. Otherwise the model and
        // the library could agree on the same mistake, as checkCall compares only those two.
        EXPECT_EQ(expectedOf(c.call, bytes, 0, 0x5A5A).block[c.index], c.value);
      }
    }
  }
}

TEST(CoeffsH263, EncoderExamples) {
  int16_t pair[64] = {1, -1};
  int16_t far[64] = {};
  // A lone coefficient at scan position 27 has run 27 and is last, which has a short code.
  far[scanOf(0)[27]] = 1;
  int16_t farThenOne[64] = {};
  // Adding a coefficient at position 28 makes the first one not last. Run 27 then goes out as an
  // escape, with 011011 as its run.
  farThenOne[scanOf(0)[27]] = 1, farThenOne[scanOf(0)[28]] = 1;
  int16_t big[64] = {127};
  // 200 is 6 * 32 + 8, so its extension is 01000 then 000110. -128 is 1920 modulo 2048, or 60 *
  // 32, giving 00000 111100; it needs the extension because its own byte, 10000000, is the marker.
  // -127 still fits the 8-bit level.
  int16_t levels[64] = {200, -128, 0, 0, 0, 0, 0, 0, -127};  // scan positions 0, 1 and 2
  int16_t one[64] = {1};
  const struct {
    const char* name;
    // The count passed by each case covers only coefficients that are coded: the same pair needs 2
    // for inter but 1 for plain intra, where the entry at position 0 is skipped.
    Encode encode;
    const char* bits;
  } cases[] = {
      {"+1, -1", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_H263_16s1u(pair, p, o, 2, 0, 0); }, "10 0 0111 1"},
      {"run 27, last", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_H263_16s1u(far, p, o, 1, 0, 0); },
       "0000000101 0"},
      {"run 27, not last", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_H263_16s1u(farThenOne, p, o, 2, 0, 0); },
       "0000011 0 011011 00000001 0111 0"},
      {"127", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_H263_16s1u(big, p, o, 1, 0, 0); },
       "0000011 1 000000 01111111"},
      {"extended", [&](auto p, auto o) { return oxaiEncodeCoeffsInter_H263_16s1u(levels, p, o, 3, 1, 0); },
       "0000011 0 000000 10000000 01000 000110  0000011 0 000000 10000000 00000 111100  0000011 1 000000 10000001"},
      {"advanced intra", [&](auto p, auto o) { return oxaiEncodeCoeffsIntra_H263_16s1u(one, p, o, 1, 1, 0, 0); },
       "0111 0"},
      {"intra skips the DC", [&](auto p, auto o) { return oxaiEncodeCoeffsIntra_H263_16s1u(pair, p, o, 1, 0, 0, 0); },
       "0111 1"},
      {"DC 128", [&](auto p, auto o) { return oxaiEncodeDCIntra_H263_16s1u(128, p, o); }, "11111111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectEncoded(c.encode, c.bits);
  }
}

// Blocks from every row of both tables and random blocks, encoded in every mode, scan and two start
// bits, matched with the model's bits in a buffer that ends at a guard page, then decoded back by
// every decoder that reads that mode.
TEST(CoeffsH263, RoundTripsMatchModel) {
  struct Mode {
    const char* name;
    bool intra, advanced;
  };
  const Mode modes[] = {{"inter", false, false}, {"intra", true, false}, {"advanced intra", true, true}};
  Random random(263);
  for (const Mode& mode : modes)
    for (bool extended : {false, true}) {
      // Plain intra leaves the DC out of the coefficient stream, so its runs are measured from
      // position 1.
      const int start = mode.intra && !mode.advanced ? 1 : 0;
      std::vector<std::array<int16_t, 64>> blocks;
      std::size_t rows = 0;
      const model::LastRunLevelCode* table = model::rowsH263(mode.advanced, rows);
      for (std::size_t k = 0; k < rows; ++k) {
        std::array<int16_t, 64> b{};
        const int p = start + table[k].run;
        // Keeps position 63 free for the closing coefficient that rows not marked last need.
        if (p > 62) continue;
        b[scanOf(0)[p]] = int16_t(k % 2 ? table[k].level : -table[k].level);
        // A row that is not last is only chosen if another coefficient follows it, so one is
        // placed at the final scan position.
        if (!table[k].last) b[scanOf(0)[63]] = 1;
        blocks.push_back(b);
      }
      // Blocks below this index come from table rows, those from it on are random.
      const std::size_t rowBlocks = blocks.size();
      for (int n = 0; n < 40; ++n) {
        std::array<int16_t, 64> b{};
        // Density sets how many of 64 draws give a nonzero coefficient, so blocks range from
        // sparse to nearly full. Levels above 127 appear only with extended levels, as the 8-bit
        // escape cannot hold them.
        const int density = random.between(1, 64), top = extended && n % 2 ? 1023 : 127;
        for (int i = 0; i < 64; ++i)
          if (random.between(1, 64) <= density) {
            // Three of the four draws pick a small level from 1 to 6, the rest the full range, so
            // that table codes and escapes mix in one block.
            const int m = random.between(0, 3) ? random.between(1, 6) : random.between(1, top);
            b[i] = int16_t(random.between(0, 1) ? m : -m);
          }
        // The first random block is full of the most negative level: -1024 with extended levels,
        // otherwise -1024 + 897 = -127. At 33 bits for each extended escape, 64 of them take 2112
        // bits.
        if (n == 0) b.fill(-1024 + (extended ? 0 : 897));
        blocks.push_back(b);
      }
      for (std::size_t k = 0; k < blocks.size(); ++k)
        for (int scan : {0, 1, 2, 7})
          for (int lead : {0, 6}) {
            // Table rows are placed in zigzag order.
            if (k < rowBlocks && scan != 0) continue;
            const std::array<int16_t, 64>& block = blocks[k];
            const uint8_t* order = scanOf(scan);
            int count = 0;
            // The encoder must be told the exact number of nonzero coefficients from the start
            // position on, so a nonzero DC in plain intra is not counted.
            for (int q = start; q < 64; ++q) count += block[order[q]] != 0;
            // A sparse random block may be empty, and the encoders refuse a count of 0.
            if (!count) continue;
            SCOPED_TRACE(::testing::Message() << mode.name << (extended ? " MQ" : "") << " block " << k << " scan "
                                              << scan << " from bit " << lead);
            const model::BitWriter bits = model::encodeH263(block.data(), count, mode.advanced, extended, start, order);
            const std::vector<uint8_t> expected = bits.bytes(0x96, lead);
            // The buffer is exactly as long as the expected code, so a write beyond the last
            // needed byte meets the guard page.
            GuardedBlock out(int(expected.size()), 1, int(expected.size()));
            // Same fill as passed to the model, so comparing whole bytes also covers the bits
            // before the start and after the last code.
            std::memset(out.origin(), 0x96, expected.size());
            uint8_t* position = out.origin();
            int32_t offset = lead;
            const PrimStatus status =
                mode.intra ? oxaiEncodeCoeffsIntra_H263_16s1u(block.data(), &position, &offset, count, mode.advanced,
                                                              extended, scan)
                           : oxaiEncodeCoeffsInter_H263_16s1u(block.data(), &position, &offset, count, extended, scan);
            ASSERT_EQ(status, StatusOk);
            ASSERT_EQ(out.bytes(), expected);
            // Pointer and bit offset are checked as one bit position: 5 bits written from bit 6
            // must end at 11, which is byte 1, bit 3.
            ASSERT_EQ((position - out.origin()) * 8 + offset, lead + long(bits.bits.size()));

            // The decoders give the block back; the fused forms equal the model's dequantisation.
            const model::Decoded back =
                model::decodeH263(expected.data(), lead, mode.advanced, extended, start, order, 0, H263Store::Plain);
            // Checks that the model's own encoder and decoder are inverses before it is used to
            // judge the library's decoder. The DC of plain intra is not in the stream and is left
            // out.
            for (int q = start; q < 64; ++q) ASSERT_EQ(back.block[order[q]], block[order[q]]) << "position " << q;
            const Kind decode = mode.intra ? Kind::DecodeIntra : Kind::DecodeInter;
            checkCall({decode, mode.advanced, extended, scan, 0, 1}, expected, lead);
            // Fused calls outside advanced intra read only zigzag, and advanced intra treats scan
            // 7 as zigzag although the encoder wrote raster order, so those streams are not tried.
            if (scan == 0 || (mode.advanced && scan != 7)) {
              const Kind fused = mode.intra ? Kind::ReconstructIntra : Kind::ReconstructInter;
              // Plain intra is left out because its fused call expects a DC byte first, which this
              // stream lacks. The QP cycles through 1 to 31 with the block number.
              if (!mode.intra || mode.advanced)
                checkCall({fused, mode.advanced, extended, scan, 1 + int(k % 31), 1}, expected, lead);
            }
          }
    }
}

// Random bytes through every decoder, mode and scan: each call ends, stays in its buffers and agrees
// with the model, errors included.
TEST(CoeffsH263, HostileStreams) {
  Random random(17);
  for (int n = 0; n < 300; ++n) {
    // Longer than any block can need: 64 extended escapes of 33 bits take 264 bytes, and the DC
    // and the starting bit add less than two more.
    std::vector<uint8_t> bytes(300);
    const int shift = random.between(0, 3);
    // Shifting by 0, 1 or 2 times the stream's shift, up to 6 bits, favours leading zeros. Long
    // codes and the escape start with zeros, so they turn up more often than in uniform bytes.
    for (uint8_t& b : bytes) b = uint8_t(random.between(0, 255) >> (shift * random.between(0, 2)));
    const int bit = n % 8;
    const bool extended = n % 2, advanced = n % 3 == 0;
    // Scan runs from -1 to 3, so both ends take the fallback order. QP stays within 1 to 31, and
    // cbp is 0 when n is a multiple of 7.
    const int scan = n % 5 - 1, qp = 1 + n % 31, cbp = n % 7 != 0;
    for (Kind kind : {Kind::DecodeInter, Kind::DecodeIntra, Kind::ReconstructInter, Kind::ReconstructIntra}) {
      SCOPED_TRACE(::testing::Message() << "stream " << n);
      checkCall({kind, advanced, extended, scan, qp, cbp}, bytes, bit);
    }
  }
}

TEST(CoeffsH263, DCCodes) {
  const struct {
    uint8_t code;
    PrimStatus status;
    // 77 is the value dc holds before the call, so refused codes must leave it. Unlike the fused
    // form, this decoder returns the DC unscaled.
    int16_t dc;
  } cases[] = {{0, StatusStreamSyntax, 77},
               {128, StatusStreamSyntax, 77},
               {255, StatusOk, 128},
               {1, StatusOk, 1},
               {254, StatusOk, 254}};
  for (const auto& c : cases)
    for (int lead : {0, 5}) {
      SCOPED_TRACE(::testing::Message() << "code " << +c.code << " from bit " << lead);
      model::BitWriter w;
      w.put(c.code, 8);
      Stream stream(w.bytes(0xFF, lead));
      uint8_t* position = stream.block.origin();
      int32_t offset = lead;
      int16_t dc = 77;
      ASSERT_EQ(oxaiDecodeDCIntra_H263_1u16s(&position, &offset, &dc), c.status);
      EXPECT_EQ(dc, c.dc);
      // A DC code is exactly 8 bits, so success moves the pointer one byte and leaves the bit
      // offset alone, while a refusal moves neither.
      EXPECT_EQ(position - stream.block.origin(), c.status ? 0 : 1);
      EXPECT_EQ(offset, lead);
    }
}

// Refusals write nothing: not the block, the last index, the position, nor the stream.
TEST(CoeffsH263, Statuses) {
  uint8_t stream[8] = {0x21, 0x43, 0x65, 0x87};
  // Some rows hold several bad arguments to fix the order of checks: a null last index wins over
  // bit count 9 and QP 0, and bit count -1 wins over QP 0.
  const struct {
    const char* name;
    int null;  // 0 none, 1 stream address, 2 byte pointer, 3 bit count, 4 block, 5 last index
    int32_t offset, qp;
    PrimStatus status;
  } cases[] = {
      {"null stream address", 1, 0, 4, StatusNullPointer},
      {"null stream", 2, 0, 4, StatusNullPointer},
      {"null bit count", 3, 0, 4, StatusNullPointer},
      {"null block", 4, 0, 4, StatusNullPointer},
      {"null last index", 5, 9, 0, StatusNullPointer},
      {"bit count 8", 0, 8, 4, StatusBadBitIndex},
      {"bit count -1", 0, -1, 0, StatusBadBitIndex},
      {"QP 0", 0, 0, 0, StatusBadQuantiser},
      {"QP 32", 0, 0, 32, StatusBadQuantiser},
  };
  for (Kind kind : {Kind::DecodeInter, Kind::DecodeIntra, Kind::ReconstructInter, Kind::ReconstructIntra})
    for (const auto& c : cases) {
      const bool reconstruct = kind == Kind::ReconstructInter || kind == Kind::ReconstructIntra;
      // The plain decoders take no QP, so they have nothing to refuse here.
      if (!reconstruct && c.status == StatusBadQuantiser) continue;
      const Call call{kind, false, false, 0, c.qp, 1};
      SCOPED_TRACE(describe(call) + ", " + c.name);
      uint8_t* position = c.null == 2 ? nullptr : stream;
      int32_t offset = c.offset, last = 77;
      int16_t block[64];
      // memset repeats one byte, which is why each 16-bit entry must read 0x7B7B afterwards.
      std::memset(block, 0x7B, sizeof block);
      EXPECT_EQ(run(call, c.null == 1 ? nullptr : &position, c.null == 3 ? nullptr : &offset,
                    c.null == 4 ? nullptr : block, c.null == 5 ? nullptr : &last),
                c.status);
      EXPECT_EQ(position, c.null == 2 ? nullptr : stream);
      EXPECT_EQ(offset, c.offset);
      EXPECT_EQ(last, 77);
      for (int16_t v : block) ASSERT_EQ(v, 0x7B7B);
    }

  // Encoders: a count outside 1..64, or above the coefficients present, is refused before writing.
  int16_t two[64] = {3, 0, 5, 0, 0, 0, 0, 0, 0, 7};
  const struct {
    const char* name;
    int null;  // 0 none, 1 block, 2 stream address, 3 byte pointer, 4 bit count
    int32_t offset, count, intra, advanced;
    PrimStatus status;
  } encoders[] = {
      {"null block", 1, 0, 1, 0, 0, StatusNullPointer},
      {"null stream address", 2, 0, 1, 0, 0, StatusNullPointer},
      {"null stream", 3, 0, 1, 1, 0, StatusNullPointer},
      {"null bit count", 4, 0, 1, 0, 0, StatusNullPointer},
      {"bit count 8", 0, 8, 1, 0, 0, StatusBadBitIndex},
      {"bit count -1", 0, -1, 0, 1, 0, StatusBadBitIndex},
      {"count 0", 0, 0, 0, 0, 0, StatusParamOutOfBounds},
      {"count 65", 0, 0, 65, 1, 1, StatusParamOutOfBounds},
      {"inter count 4 of 3", 0, 0, 4, 0, 0, StatusParamOutOfBounds},
      {"intra count 3 of 2", 0, 0, 3, 1, 0, StatusParamOutOfBounds},
      {"advanced intra count 4 of 3", 0, 0, 4, 1, 1, StatusParamOutOfBounds},
  };
  for (const auto& c : encoders) {
    SCOPED_TRACE(c.name);
    uint8_t out[4] = {1, 2, 3, 4};
    uint8_t* position = c.null == 3 ? nullptr : out;
    int32_t offset = c.offset;
    const int16_t* block = c.null == 1 ? nullptr : two;
    uint8_t** address = c.null == 2 ? nullptr : &position;
    int32_t* bit = c.null == 4 ? nullptr : &offset;
    EXPECT_EQ(c.intra ? oxaiEncodeCoeffsIntra_H263_16s1u(block, address, bit, c.count, c.advanced, 0, 0)
                      : oxaiEncodeCoeffsInter_H263_16s1u(block, address, bit, c.count, 0, 0),
              c.status);
    EXPECT_EQ(position, c.null == 3 ? nullptr : out);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 10);
  }
  uint8_t* position = stream;
  int32_t offset = 8;
  EXPECT_EQ(oxaiEncodeDCIntra_H263_16s1u(1, &position, &offset), StatusBadBitIndex);
  EXPECT_EQ(oxaiEncodeDCIntra_H263_16s1u(1, nullptr, &offset), StatusNullPointer);
  int16_t dc = 5;
  EXPECT_EQ(oxaiDecodeDCIntra_H263_1u16s(&position, &offset, &dc), StatusBadBitIndex);
  offset = 0;
  EXPECT_EQ(oxaiDecodeDCIntra_H263_1u16s(&position, &offset, nullptr), StatusNullPointer);
  EXPECT_EQ(stream[0], 0x21);
  EXPECT_EQ(dc, 5);
}

}  // namespace
}  // namespace oxavc::test
