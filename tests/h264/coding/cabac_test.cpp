// The CABAC encoder against the bit-serial encoder of H.264 9.3.4, in whole random slices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/h264_coding.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// One step of a slice: a decision bin, a bypass bin or a residual block.
struct Step {
  // The kind decides which of the fields below count; librarySlice and modelSlice do not read the
  // rest, which hold placeholder values.
  enum { Decision, Bypass, Block } kind;
  int ctx, bin;
  // Used by blocks. The shift is nonzero in category 3 only, where a block has 4 << shift
  // coefficients; lastIdx is the index of the last nonzero coefficient, or -1 for an empty block.
  int cat, shift, lastIdx;
  bool frame;
  std::vector<int32_t> coeffs;
};

// Draws 1 to 120 steps, about 40% decisions, 30% runs of bypass bins and 30% residual blocks. With
// wide set the magnitudes span 32 bits; without it they stop at 32767, so that librarySlice can
// narrow them to 16 bits without loss. Both functions must therefore get the same flag.
std::vector<Step> drawSlice(Random& random, bool wide) {
  // Coefficients per block category. The entry of category 3 is not read, since that count follows
  // from the shift.
  static const int kMax[6] = {16, 15, 16, 4, 15, 64};
  std::vector<Step> steps;
  // The share of ones among the bypass bins is fixed for a whole slice, so some slices carry
  // nearly constant bypass runs and others mixed ones.
  const int count = random.between(1, 120), bypassShare = random.between(0, 100);
  for (int k = 0; k < count; ++k) {
    const int kind = random.between(0, 9);
    if (kind < 4) {
      int ctx = random.between(0, 459);
      // Context 276 codes the end of the slice, which librarySlice and modelSlice add once after
      // the last step, so a drawn 276 moves to its neighbour.
      if (ctx == 276) ctx = 277;
      // The chance of a zero is 50 + ctx % 40 percent, for example 50% for context 40 and 89% for
      // context 39, so the contexts adapt to different skews.
      steps.push_back({Step::Decision, ctx, random.between(0, 99) < 50 + ctx % 40 ? 0 : 1, 0, 0, 0, true, {}});
    } else if (kind < 7) {
      for (int b = random.between(1, 30); b > 0; --b)
        steps.push_back({Step::Bypass, 0, random.between(0, 99) < bypassShare ? 1 : 0, 0, 0, 0, true, {}});
    } else {
      Step s{Step::Block, 0, 0, random.between(0, 5), 0, 0, random.between(0, 1) == 1, {}};
      if (s.cat == 3) s.shift = random.between(0, 1);
      // Chroma DC has 4 coefficients with shift 0 and 8 with shift 1.
      const int max = s.cat == 3 ? 4 << s.shift : kMax[s.cat];
      s.coeffs.assign(std::size_t(max), 0);
      const int density = random.between(5, 100);
      s.lastIdx = -1;
      for (int i = 0; i < max; ++i) {
        if (random.between(0, 99) >= density) continue;
        const int size = random.between(0, 9);
        // Six sizes in ten give magnitude 1, two give 2 to 20, and two reach up to the largest
        // value of the form under test. The magnitude is never 0, which keeps lastIdx on a nonzero
        // coefficient.
        int32_t a = size < 6 ? 1 : size < 8 ? random.between(2, 20) : random.between(1, wide ? 0x7FFFFFFF : 32767);
        if (wide && size == 9 && random.between(0, 3) == 0) a = 0x7FFFFFFF;
        s.coeffs[std::size_t(i)] = random.between(0, 1) ? a : -a;
        s.lastIdx = i;
      }
      // INT32_MIN has a magnitude of 2^31 that no positive int32_t can hold. It replaces a nonzero
      // value at lastIdx, so the index stays right.
      if (wide && s.lastIdx >= 0 && random.between(0, 9) == 0) s.coeffs[std::size_t(s.lastIdx)] = INT32_MIN;
      steps.push_back(s);
    }
  }
  return steps;
}

// The library's slice: Init, the steps, end_of_slice_flag and TerminateSlice; the buffer grows by a
// few bytes at every StatusOutputFull when `grow` is set. Returns the bytes of the slice.
std::vector<uint8_t> librarySlice(const std::vector<Step>& steps, uint32_t bitOffset, int qp, int idc, bool wide,
                                  bool grow, const std::vector<uint8_t>& header, std::vector<uint8_t>* contexts) {
  // Words rather than bytes give the 4-byte alignment that Init demands. The growing form starts
  // with the header's words and little more: offset 64 gives 64 / 32 + 3 = 5 words, offset 0 gives
  // 3, fewer than the 16 header bytes, hence the std::min in the copy.
  std::vector<uint32_t> storage(grow ? (bitOffset / 32 + 3) : 1 << 14);
  std::memcpy(storage.data(), header.data(), std::min(header.size(), storage.size() * 4));
  CabacEncState state;
  std::memset(&state, 0x5A, sizeof state);
  EXPECT_EQ(oxaiCABACInit_H264(&state, reinterpret_cast<uint8_t*>(storage.data()), bitOffset,
                               uint32_t(storage.size() * 4), qp, idc),
            StatusOk);
  // Taken before the first bin, because coding adapts the contexts. The model starts from this
  // copy, so the slice comparison checks the coder and not the initial values themselves.
  if (contexts) contexts->assign(state.ctxState, state.ctxState + 460);
  // Repeats one call until it succeeds, moving the coder to a larger buffer after each refusal.
  // This works only if a refused call leaves the state as it was; otherwise the repeated bin or
  // block would be coded twice and the bytes would differ from the model's.
  auto retry = [&](auto call) {
    for (PrimStatus status; (status = call()) != StatusOk;) {
      EXPECT_EQ(status, StatusOutputFull);
      // An EXPECT does not stop the test, so any other status must leave here or the loop would
      // not end.
      if (status != StatusOutputFull) return;
      // Grows by a quarter and at least one word: 3 words become 4, and 5 become 7.
      std::vector<uint32_t> larger(storage.size() + 1 + storage.size() / 4);
      // The new buffer must hold what was already written before the coder is pointed at it.
      std::copy(storage.begin(), storage.end(), larger.begin());
      EXPECT_EQ(oxaiCABACSetStream_H264(reinterpret_cast<uint8_t*>(larger.data()), uint32_t(larger.size() * 4), &state),
                StatusOk);
      // Swapping vectors exchanges their storage without moving elements, so the address just
      // given to the coder stays valid while the old buffer is freed at the end of the scope.
      storage.swap(larger);
    }
  };
  for (const Step& s : steps) {
    if (s.kind == Step::Decision) {
      retry([&] { return oxaiCABACEncodeBin_H264(uint32_t(s.ctx), uint32_t(s.bin), &state); });
    } else if (s.kind == Step::Bypass) {
      retry([&] { return oxaiCABACEncodeBinBypass_H264(uint32_t(s.bin), &state); });
    } else if (wide) {
      retry([&] {
        return oxaiCABACEncodeResidualBlock_H264_32s(s.coeffs.data(), s.lastIdx, uint32_t(s.cat), uint32_t(s.shift),
                                                     s.frame, &state);
      });
    } else {
      const std::vector<int16_t> narrow(s.coeffs.begin(), s.coeffs.end());
      retry([&] {
        return oxaiCABACEncodeResidualBlock_H264_16s(narrow.data(), s.lastIdx, uint32_t(s.cat), uint32_t(s.shift),
                                                     s.frame, &state);
      });
    }
  }
  retry([&] { return oxaiCABACEncodeBin_H264(276, 1, &state); });
  uint32_t bytes = 0;
  // Termination reports a lack of room as StatusAllocFailed, not StatusOutputFull, so it cannot go
  // through retry. One more word is added per refusal.
  for (PrimStatus status; (status = oxaiCABACTerminateSlice_H264(&bytes, &state)) != StatusOk;) {
    EXPECT_EQ(status, StatusAllocFailed);
    if (status != StatusAllocFailed) break;
    std::vector<uint32_t> larger(storage.size() + 1);
    std::copy(storage.begin(), storage.end(), larger.begin());
    EXPECT_EQ(oxaiCABACSetStream_H264(reinterpret_cast<uint8_t*>(larger.data()), uint32_t(larger.size() * 4), &state),
              StatusOk);
    storage.swap(larger);
  }
  // Termination clears the write pointer, which marks the state as finished; later calls on it are
  // refused with StatusNullPointer.
  EXPECT_EQ(state.pCurWord, nullptr);
  const uint8_t* start = reinterpret_cast<const uint8_t*>(storage.data());
  // The count runs from the start of the buffer, so the header bits are part of the result, as in
  // modelSlice.
  return std::vector<uint8_t>(start, start + bytes);
}

// The model's slice: the header bits, alignment ones, the coder's bits, zero bits to a whole byte.
std::vector<uint8_t> modelSlice(const std::vector<Step>& steps, uint32_t bitOffset, std::vector<uint8_t> contexts,
                                const std::vector<uint8_t>& header, int* longestOutstanding) {
  model::CabacModel m;
  for (const Step& s : steps) {
    // The contexts are this function's own copy. The model takes the factor 1 << shift where the
    // library takes the shift.
    if (s.kind == Step::Decision) m.decision(contexts[std::size_t(s.ctx)], s.bin);
    else if (s.kind == Step::Bypass) m.bypass(s.bin);
    else model::cabacResidual(m, contexts.data(), s.coeffs.data(), s.lastIdx, s.cat, 1 << s.shift, s.frame);
  }
  m.decision(contexts[276], 1);
  *longestOutstanding = std::max(*longestOutstanding, m.longestOutstanding);
  std::vector<int> bits;
  // Only the first bitOffset bits come from the header, most significant bit first. An offset of
  // 13 is followed by three alignment ones, and the coder's bits then start at bit 16.
  for (uint32_t k = 0; k < bitOffset; ++k) bits.push_back((header[k / 8] >> (7 - k % 8)) & 1);
  while (bits.size() % 8) bits.push_back(1);
  bits.insert(bits.end(), m.bits.begin(), m.bits.end());
  while (bits.size() % 8) bits.push_back(0);
  std::vector<uint8_t> bytes(bits.size() / 8);
  for (std::size_t k = 0; k < bits.size(); ++k) bytes[k / 8] = uint8_t(bytes[k / 8] | bits[k] << (7 - k % 8));
  return bytes;
}

TEST(Cabac, SlicesMatchBitSerialEncoder) {
  Random random(31);
  int longestOutstanding = 0;
  for (int round = 0; round < 300; ++round) {
    const bool wide = round % 2;
    const auto steps = drawSlice(random, wide);
    const uint32_t bitOffset = uint32_t(random.between(0, 64));
    const int qp = random.between(-5, 60), idc = random.between(-1, 2);
    std::vector<uint8_t> header(16);
    // Bytes beyond the bit offset are random too, so a match also proves that the coder overwrites
    // whatever followed the header.
    for (auto& b : header) b = uint8_t(random.between(0, 255));
    SCOPED_TRACE(::testing::Message() << "round " << round << " offset " << bitOffset << " QP " << qp << " idc "
                                      << idc);
    std::vector<uint8_t> contexts;
    // This call must come first, because it fills the contexts that modelSlice starts from.
    const auto ours = librarySlice(steps, bitOffset, qp, idc, wide, false, header, &contexts);
    const auto expected = modelSlice(steps, bitOffset, contexts, header, &longestOutstanding);
    ASSERT_EQ(ours, expected);
    // A buffer that starts too small and grows at every refusal gives the same bytes.
    ASSERT_EQ(librarySlice(steps, bitOffset, qp, idc, wide, true, header, nullptr), expected);
  }
  // The slices carried through runs of 0xFF bytes.
  EXPECT_GE(longestOutstanding, 16);
}

// The worked values of the coder and of the context initialisation.
TEST(Cabac, WorkedExamples) {
  alignas(4) uint8_t buffer[16] = {};
  CabacEncState state;
  ASSERT_EQ(oxaiCABACInit_H264(&state, buffer, 0, 16, 26, -1), StatusOk);
  // A state is pStateIdx + 64 * valMPS. At QP 26 context 60 starts from the value 41, giving 63 -
  // 41 = 22 with MPS 0, and context 64 from 68, giving 68 - 64 = 4 with MPS 1, stored as 68.
  EXPECT_EQ(state.ctxState[60], 22);
  EXPECT_EQ(state.ctxState[64], 68);
  EXPECT_EQ(state.ctxState[276], 63);
  uint32_t bits = 99;
  ASSERT_EQ(oxaiCABACGetStreamSize_H264(&bits, &state), StatusOk);
  EXPECT_EQ(bits, 0u);
  ASSERT_EQ(oxaiCABACEncodeBin_H264(276, 1, &state), StatusOk);
  // The range 510 leaves 2 for the terminating bin, so low becomes 508. Seven renormalising shifts
  // give range 256 and low 512, and emit 0111111, whose first bit is dropped: six ones at the top
  // of the word and 26 free bits.
  EXPECT_EQ(std::vector<uint32_t>({state.codIRange, state.codILow, state.freeBits, state.curWord}),
            (std::vector<uint32_t>{256, 512, 26, 0xFC000000u}));
  uint32_t bytes = 0;
  ASSERT_EQ(oxaiCABACTerminateSlice_H264(&bytes, &state), StatusOk);
  EXPECT_EQ(bytes, 2u);
  // The flush adds 1 and then 01 to the six ones, so 111111101 is padded with zeros to FE 80.
  EXPECT_EQ(std::vector<int>({buffer[0], buffer[1], buffer[2]}), (std::vector<int>{0xFE, 0x80, 0}));
  // Bypass 0, bypass 1, end of slice.
  std::memset(buffer, 0, sizeof buffer);
  ASSERT_EQ(oxaiCABACInit_H264(&state, buffer, 0, 16, 26, 0), StatusOk);
  ASSERT_EQ(oxaiCABACEncodeBinBypass_H264(0, &state), StatusOk);
  ASSERT_EQ(oxaiCABACEncodeBinBypass_H264(1, &state), StatusOk);
  ASSERT_EQ(oxaiCABACEncodeBin_H264(276, 1, &state), StatusOk);
  ASSERT_EQ(oxaiCABACTerminateSlice_H264(&bytes, &state), StatusOk);
  // The bypass bins emit 0, which is dropped, and 0. The terminating bin adds seven ones and the
  // flush 011, so 01111111 011 is padded to 7F 60.
  EXPECT_EQ(std::vector<int>(buffer, buffer + bytes), (std::vector<int>{0x7F, 0x60}));
  // Bit offset 13: byte 1 gets the alignment ones; 16 bits are counted.
  std::memset(buffer, 0, sizeof buffer);
  ASSERT_EQ(oxaiCABACInit_H264(&state, buffer, 13, 16, 30, 1), StatusOk);
  EXPECT_EQ(buffer[1], 0x07);
  // Sixteen bits of the first word are left; the count is one higher to allow for the coder's
  // first bit, which is dropped.
  EXPECT_EQ(state.freeBits, 17u);
  EXPECT_EQ(state.ctxState[179], 62);
  ASSERT_EQ(oxaiCABACGetStreamSize_H264(&bits, &state), StatusOk);
  EXPECT_EQ(bits, 16u);
  // Clipped QPs.
  CabacEncState low, clipped;
  ASSERT_EQ(oxaiCABACInit_H264(&low, buffer, 0, 16, -5, 2), StatusOk);
  ASSERT_EQ(oxaiCABACInit_H264(&clipped, buffer, 0, 16, 0, 2), StatusOk);
  // QP -5 must act as QP 0 for the contexts 11 to 459, which are 449.
  EXPECT_EQ(0, std::memcmp(low.ctxState + 11, clipped.ctxState + 11, 449));
}

// A slice from bit offset 0 of a buffer right after a guard page: the word before it is never
// touched, and the contexts of an I slice leave 11..59 alone.
TEST(Cabac, NothingBeforeTheBufferIsTouched) {
  GuardedPages pages(4096);
  uint8_t* buffer = pages.begin();
  Random random(32);
  const auto steps = drawSlice(random, false);
  CabacEncState state;
  std::memset(&state, 0x33, sizeof state);
  ASSERT_EQ(oxaiCABACInit_H264(&state, buffer, 0, 4096, 20, -1), StatusOk);
  EXPECT_EQ(state.ctxState[11], 0x33);
  EXPECT_EQ(state.ctxState[59], 0x33);
  // The 2000 bins need about 250 of the 4096 bytes, so no call may report a full buffer.
  for (int k = 0; k < 2000; ++k) ASSERT_EQ(oxaiCABACEncodeBinBypass_H264(uint32_t(k % 3 == 0), &state), StatusOk);
  ASSERT_EQ(oxaiCABACEncodeBin_H264(276, 1, &state), StatusOk);
  uint32_t bytes = 0;
  ASSERT_EQ(oxaiCABACTerminateSlice_H264(&bytes, &state), StatusOk);
  // InitAlloc zeroes its block: contexts that the slice type leaves alone are state 0.
  CabacEncState* allocated = nullptr;
  ASSERT_EQ(oxaiCABACInitAlloc_H264(&allocated, buffer, 0, 4096, 20, -1), StatusOk);
  EXPECT_EQ(allocated->ctxState[30], 0);
  ASSERT_EQ(oxaiCABACEncodeBin_H264(30, 1, allocated), StatusOk);
  EXPECT_EQ(oxaiCABACFree_H264(allocated), StatusOk);
  // A range that no coder makes, written by the record's owner, keeps the look-up inside its table.
  ASSERT_EQ(oxaiCABACInit_H264(&state, buffer, 0, 4096, 20, -1), StatusOk);
  // A running coder keeps the range within 256 to 510 and picks one of four table columns from
  // range >> 6. Here that shift gives 1023, so the index must be masked.
  state.codIRange = 0xFFC0;
  EXPECT_EQ(oxaiCABACEncodeBin_H264(60, 0, &state), StatusOk);
}

TEST(Cabac, RefusalsChangeNothing) {
  alignas(4) uint8_t buffer[64] = {};
  // The copy has two uses: it is compared with state at the end, and it is the record handed to
  // the refused Init calls, so a write by one of those would show as a difference too.
  CabacEncState state, before;
  ASSERT_EQ(oxaiCABACInit_H264(&state, buffer, 8, 64, 26, 0), StatusOk);
  std::memcpy(&before, &state, sizeof state);
  const int16_t coeffs[64] = {1, 0, 3};
  uint8_t contexts[460];
  uint32_t value = 0;
  CabacEncState* none = nullptr;
  // The calls run in order while this array is initialised, before the first comparison. The
  // coefficients end at index 2, so a last index of 1 names a zero and 4 lies beyond a
  // 4-coefficient block.
  const struct {
    const char* name;
    PrimStatus status, expected;
  } cases[] = {
      {"Init null", oxaiCABACInit_H264(nullptr, buffer, 0, 64, 26, 0), StatusNullPointer},
      {"Init idc 3", oxaiCABACInit_H264(&before, buffer, 0, 64, 26, 3), StatusParamOutOfBounds},
      {"Init size 0", oxaiCABACInit_H264(&before, buffer, 0, 0, 26, 0), StatusSizeNotAllowed},
      {"Init unaligned", oxaiCABACInit_H264(&before, buffer + 1, 0, 63, 26, 0), StatusStreamUnaligned},
      {"Init offset past the buffer", oxaiCABACInit_H264(&before, buffer, 8 * 64 + 1, 64, 26, 0), StatusSizeNotAllowed},
      {"InitAlloc offset", oxaiCABACInitAlloc_H264(&none, buffer, 8 * 70, 64, 26, 0), StatusSizeNotAllowed},
      {"Bin ctx 460", oxaiCABACEncodeBin_H264(460, 0, &state), StatusParamOutOfBounds},
      {"Bin 2", oxaiCABACEncodeBin_H264(459, 2, &state), StatusParamOutOfBounds},
      {"Bypass 2", oxaiCABACEncodeBinBypass_H264(2, &state), StatusParamOutOfBounds},
      {"Block category 6", oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 2, 6, 0, 1, &state), StatusParamOutOfBounds},
      {"Block frame 2", oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 2, 2, 0, 2, &state), StatusParamOutOfBounds},
      {"Block shift in 2", oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 2, 2, 1, 1, &state), StatusArgNotAllowed},
      {"Block shift 2", oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 2, 3, 2, 1, &state), StatusArgNotAllowed},
      {"Block last beyond", oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 4, 3, 0, 1, &state), StatusArgNotAllowed},
      {"Block zero at last", oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 1, 2, 0, 1, &state), StatusArgNotAllowed},
      {"Contexts 450 + 11", oxaiCABACGetContexts_H264(&state, 450, contexts, 11), StatusParamOutOfBounds},
      {"Contexts wrapping", oxaiCABACGetContexts_H264(&state, 0xFFFFFFFFu, contexts, 2), StatusParamOutOfBounds},
      {"SetStream same size", oxaiCABACSetStream_H264(buffer, 64, &state), StatusSizeNotAllowed},
      {"Size null", oxaiCABACGetSize_H264(nullptr), StatusNullPointer},
      {"Free null", oxaiCABACFree_H264(nullptr), StatusNullPointer},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(0, std::memcmp(&state, &before, sizeof state));
  ASSERT_EQ(oxaiCABACGetContexts_H264(&state, 450, contexts, 10), StatusOk);
  EXPECT_EQ(0, std::memcmp(contexts, state.ctxState + 450, 10));
  ASSERT_EQ(oxaiCABACGetSize_H264(&value), StatusOk);
  EXPECT_EQ(value, 504u);
  // A finished state refuses everything that would store through it.
  ASSERT_EQ(oxaiCABACEncodeBin_H264(276, 1, &state), StatusOk);
  ASSERT_EQ(oxaiCABACTerminateSlice_H264(&value, &state), StatusOk);
  EXPECT_EQ(oxaiCABACEncodeBin_H264(1, 1, &state), StatusNullPointer);
  EXPECT_EQ(oxaiCABACEncodeBinBypass_H264(1, &state), StatusNullPointer);
  EXPECT_EQ(oxaiCABACEncodeResidualBlock_H264_16s(coeffs, 2, 2, 0, 1, &state), StatusNullPointer);
  EXPECT_EQ(oxaiCABACTerminateSlice_H264(&value, &state), StatusNullPointer);
  // The same arguments gave StatusSizeNotAllowed on the live state, so the test for a finished
  // state comes before the size test.
  EXPECT_EQ(oxaiCABACSetStream_H264(buffer, 64, &state), StatusNullPointer);
}

}  // namespace
}  // namespace oxavc::test
