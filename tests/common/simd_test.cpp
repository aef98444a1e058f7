// The vector vocabulary: exact-width loads and stores, packed rows, transposes.
#include <gtest/gtest.h>

#include <vector>

#include "common/simd.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Loads and stores touch exactly their bytes: at a guard page, one byte more would fault.
TEST(Simd, ExactWidthAtTheEdge) {
  GuardedBlock block(16, 1, 16, Edge::End);
  // The bytes are 1 to 16, so the last two are 0x0F and 0x10, which a little-endian load turns
  // into 0x100F.
  for (int i = 0; i < 16; ++i) block.origin()[i] = u8(i + 1);
  u8* end = block.origin() + 16;
  EXPECT_EQ(_mm_cvtsi128_si32(load<2>(end - 2)), 0x100F);
  EXPECT_EQ(_mm_cvtsi128_si32(load<4>(end - 4)), 0x100F0E0D);
  // The load holds 9 to 16; shifting out four bytes leaves 13 to 16 in the low lane.
  EXPECT_EQ(_mm_cvtsi128_si32(_mm_srli_si128(load<8>(end - 8), 4)), 0x100F0E0D);
  store<4>(end - 4, _mm_setzero_si128());
  // Clears the bytes 11 and 12 only, so the 10 just before them must survive.
  store<2>(end - 6, _mm_setzero_si128());
  EXPECT_EQ(end[-7], 10);
  EXPECT_EQ(end[-6], 0);
  EXPECT_EQ(end[-1], 0);
}

TEST(Simd, PackedRows) {
  u8 plane[4 * 10];
  for (int i = 0; i < 40; ++i) plane[i] = u8(i);
  // Starts at the last row and walks upwards: row 1 begins at 20 and row 2 at 10, so column 2
  // gives 22 and 12.
  const Rows<const u8> rows{plane + 30, -10};
  alignas(16) u8 lanes[16];
  _mm_store_si128(reinterpret_cast<Vec*>(lanes), loadRows<4, 4>(rows, 1, 2));
  EXPECT_EQ(std::vector<u8>(lanes, lanes + 8), (std::vector<u8>{22, 23, 24, 25, 12, 13, 14, 15}));
  u8 out[4 * 10] = {};
  storeRows<8, 2>(Rows<u8>{out, 10}, 0, _mm_set1_epi8(9));
  EXPECT_EQ(out[7], 9);
  EXPECT_EQ(out[8], 0);
  EXPECT_EQ(out[17], 9);
  EXPECT_EQ(out[18], 0);
}

TEST(Simd, Transposes) {
  // Lane x of row y holds 8 * y + x, which the transpose must turn into 8 * x + y.
  Vec r[8];
  for (int y = 0; y < 8; ++y)
    r[y] = _mm_setr_epi16(i16(8 * y), i16(8 * y + 1), i16(8 * y + 2), i16(8 * y + 3), i16(8 * y + 4), i16(8 * y + 5),
                          i16(8 * y + 6), i16(8 * y + 7));
  transpose8x8_16(r);
  for (int y = 0; y < 8; ++y) {
    alignas(16) i16 lanes[8];
    _mm_store_si128(reinterpret_cast<Vec*>(lanes), r[y]);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(lanes[x], 8 * x + y);
  }
  Vec a = _mm_setr_epi32(0, 1, 2, 3), b = _mm_setr_epi32(4, 5, 6, 7), c = _mm_setr_epi32(8, 9, 10, 11),
      d = _mm_setr_epi32(12, 13, 14, 15);
  // Afterwards b is 1, 5, 9, 13 and d is 3, 7, 11, 15.
  transpose4x4_32(a, b, c, d);
  EXPECT_EQ(_mm_cvtsi128_si32(_mm_srli_si128(b, 8)), 9);
  EXPECT_EQ(_mm_cvtsi128_si32(d), 3);
}

}  // namespace
}  // namespace oxavc::test
