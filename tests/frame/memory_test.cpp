// The memory helpers: guarded allocation, vector copies and fills, plane copy; with a stand-in core
// library that sets the cache size and counts the calls.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "frame/memory.h"
#include "support/compare.h"
#include "support/fake_core.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The core is one shared instance whose counters and settings outlive a test, so each test resets
// it before looking at them.
class Memory : public ::testing::Test {
 protected:
  void SetUp() override { FakeCore::instance().reset(); }
  FakeCore& core = FakeCore::instance();
};

TEST_F(Memory, AllocationGuards) {
  EXPECT_EQ(ownMalloc_8u(0), nullptr);
  EXPECT_EQ(ownMalloc_8u(-5), nullptr);
  EXPECT_EQ(ownMalloc_16s(0), nullptr);
  EXPECT_TRUE(core.allocationRequests.empty());
  // Above this count the byte count would overflow an i32: null, without asking the core.
  EXPECT_EQ(ownMalloc_16s(1073741824), nullptr);
  EXPECT_EQ(ownMalloc_16s(INT32_MAX), nullptr);
  EXPECT_TRUE(core.allocationRequests.empty());

  i16* block = ownMalloc_16s(512);
  ASSERT_NE(block, nullptr);
  ownFree(block);
  EXPECT_EQ(core.allocationRequests, std::vector<i32>{1024});
  EXPECT_EQ(core.frees, 1);

  core.failAllocations = true;
  EXPECT_EQ(ownMalloc_8u(100), nullptr);
  EXPECT_EQ(ownMalloc_16s(1073741823), nullptr);
  EXPECT_EQ(core.allocationRequests.back(), 2147483646);
}

// Runs `helper` on lengths around every threshold of the small routes at every destination offset,
// in guarded memory, and checks that exactly the requested bytes changed.
template <class Helper, class Expected>
void checkVectors(Helper&& helper, Expected&& expected) {
  // Every length from 1 to 140 is tried, then the neighbours of 256 and 4096.
  std::vector<int> lengths(140);
  std::iota(lengths.begin(), lengths.end(), 1);
  lengths.insert(lengths.end(), {255, 256, 257, 4095, 4096, 4097});
  Random random(3);
  for (int length : lengths)
    for (int offset = 0; offset < 16; ++offset) {
      // Sixteen spare bytes follow the written range, so an overrun shows as lost poison. The
      // offset's parity swaps the edges at which the two blocks are placed, so both ends get their
      // turn.
      GuardedBlock destination(length + offset + 16, 1, 0, offset % 2 ? Edge::Start : Edge::End);
      GuardedBlock source(length + 16, 1, 0, offset % 2 ? Edge::End : Edge::Start);
      random.fill<u8>(source, Fill::Uniform);
      u8* at = destination.origin() + offset;
      // The source start moves down from 15 to 0 as the destination offset moves up, which varies
      // the alignment of one against the other. The source's 16 extra bytes keep the read inside
      // it: at offset 0 it ends at length + 15.
      ASSERT_EQ(helper(source.origin() + (15 - offset), at, length), StatusOk);
      for (int i = 0; i < length + offset + 16; ++i) {
        const bool inside = i >= offset && i < offset + length;
        // Bytes before the offset and after the length must still hold the poison; the others are
        // compared with the value for their index within the range.
        ASSERT_EQ(destination.origin()[i], inside ? expected(source.origin() + (15 - offset), i - offset) : kPoison)
            << "length " << length << " offset " << offset << " byte " << i;
      }
    }
}

TEST_F(Memory, VectorHelpersWriteExactlyTheirBytes) {
  checkVectors([](const u8* s, u8* d, i32 n) { return ownCopy_8u(s, d, n); }, [](const u8* s, int i) { return s[i]; });
  checkVectors([](const u8* s, u8* d, i32 n) { return ownCopyStream_8u(s, d, n); },
               [](const u8* s, int i) { return s[i]; });
  checkVectors([](const u8*, u8* d, i32 n) { return ownSet_8u(0x3C, d, n); }, [](const u8*, int) { return 0x3C; });
  checkVectors([](const u8*, u8* d, i32 n) { return ownZero_8u(d, n); }, [](const u8*, int) { return 0; });
}

TEST_F(Memory, VectorHelperRefusals) {
  u8 bytes[16] = {};
  i16 words[8] = {1, 2, 3, 4, 5, 6, 7, 8}, copy[8] = {};
  // The null check comes before the length check: a null pointer with a length of 0 or -1 still
  // reports the null pointer.
  EXPECT_EQ(ownCopy_8u(nullptr, bytes, 0), StatusNullPointer);
  EXPECT_EQ(ownCopy_8u(bytes, nullptr, 4), StatusNullPointer);
  EXPECT_EQ(ownCopyStream_8u(bytes, bytes + 8, 0), StatusSizeNotAllowed);
  EXPECT_EQ(ownZero_8u(bytes, -1), StatusSizeNotAllowed);
  EXPECT_EQ(ownSet_8u(1, nullptr, -1), StatusNullPointer);
  EXPECT_EQ(ownCopy_16s(words, copy, 0), StatusSizeNotAllowed);
  // Three samples are an odd count of words, and the fourth destination word must stay 0.
  EXPECT_EQ(ownCopy_16s(words, copy, 3), StatusOk);
  EXPECT_EQ((std::vector<i16>(copy, copy + 4)), (std::vector<i16>{1, 2, 3, 0}));
}

// The large routes stream only where the core library reports a cache, and write the same bytes.
TEST_F(Memory, LargeRoutesStreamAgainstTheCache) {
  std::vector<u8> source(1100000), destination(1100001, 0x11);
  // The u8 start value makes the sequence wrap after 255, so the source repeats every 256 bytes.
  std::iota(source.begin(), source.end(), u8(0));
  core.cacheKnown = true;
  core.cacheSize = 512 * 1024;
  // The destination starts one byte into its buffer, and the byte just past the copied range must
  // keep its 0x11.
  ASSERT_EQ(ownCopy_8u(source.data(), destination.data() + 1, 300000), StatusOk);
  EXPECT_EQ(core.cacheQueries, 1);
  EXPECT_EQ(0, std::memcmp(source.data(), destination.data() + 1, 300000));
  EXPECT_EQ(destination[300001], 0x11);
  ASSERT_EQ(ownZero_8u(destination.data() + 3, 600000), StatusOk);
  EXPECT_EQ(core.cacheQueries, 2);
  EXPECT_EQ(std::count(destination.begin() + 3, destination.begin() + 600003, 0), 600000);
  EXPECT_EQ(destination[600003], 0x11);
  ASSERT_EQ(ownCopyStream_8u(source.data(), destination.data(), 700000), StatusOk);
  EXPECT_EQ(0, std::memcmp(source.data(), destination.data(), 700000));
  // The streamed copy streams from 1 MiB.
  ASSERT_EQ(ownCopyStream_8u(source.data(), destination.data() + 1, 1100000), StatusOk);
  EXPECT_EQ(0, std::memcmp(source.data(), destination.data() + 1, 1100000));
  // The count was 2 before the two streamed copies, so together they asked once: 700000 bytes are
  // below 1 MiB and 1100000 above it.
  EXPECT_EQ(core.cacheQueries, 3);
  // Small work never asks for the cache.
  ASSERT_EQ(ownCopy_8u(source.data(), destination.data(), 131072), StatusOk);
  ASSERT_EQ(ownSet_8u(7, destination.data(), 524288), StatusOk);
  EXPECT_EQ(core.cacheQueries, 3);
}

// Padded planes are set row by row, streamed where the plane is large against the cache, and the
// padding keeps its bytes.
TEST_F(Memory, PlaneSet) {
  for (bool cache : {false, true}) {
    // The reset also clears the query count, which must be 1 again in each pass.
    core.reset();
    core.cacheKnown = cache;
    core.cacheSize = 512 * 1024;
    // The planes hold 15 and 600000 bytes, on either side of the 512 KiB cache size set above.
    for (const AreaSize size : {AreaSize{5, 3}, AreaSize{1000, 600}}) {
      GuardedBlock plane(size.width, size.height, size.width + 8, Edge::End);
      plane.setBytes(std::vector<u8>(plane.bytes().size(), 0x11));
      ASSERT_EQ(ownPlaneSet_8u_C1R(0x3C, plane.origin(), plane.step(), size), StatusOk);
      EXPECT_TRUE(sameSamples(std::vector<u8>(plane.bytes().size(), 0x3C), plane.bytes(), size.width));
      EXPECT_TRUE(plane.gapsIntact());
    }
    // The query is made whether or not the core knows a cache size; only the answer differs.
    EXPECT_EQ(core.cacheQueries, 1);  // for the large plane alone
  }
}

TEST_F(Memory, PlaneCopy) {
  struct Case {
    int width, height, sourceStep, destinationStep;
  };
  // The cases cover a single byte, rows without padding, padding on both sides, a source stored
  // upwards and a source step of 0, where one row of 33 bytes is copied to all five destination
  // rows.
  const Case cases[] = {{1, 1, 1, 1},        {100, 7, 100, 100}, {100, 7, 105, 103},
                        {100, 7, -105, 103}, {33, 5, 0, 40},     {640, 420, 700, 650}};
  Random random(5);
  for (bool cache : {false, true}) {
    core.cacheKnown = cache;
    core.cacheSize = 512 * 1024;
    for (const Case& c : cases) {
      GuardedBlock source(c.width, c.height, c.sourceStep, Edge::End);
      GuardedBlock destination(c.width, c.height, c.destinationStep, Edge::Start);
      random.fill<u8>(source, Fill::Uniform);
      ASSERT_EQ(ownPlaneCopy_8u_C1R(source.origin(), c.sourceStep, destination.origin(), c.destinationStep,
                                    AreaSize{c.width, c.height}),
                StatusOk);
      EXPECT_TRUE(sameSamples(source.bytes(), destination.bytes(), c.width)) << c.width << "x" << c.height;
      if (c.destinationStep >= c.width) {
        EXPECT_TRUE(destination.gapsIntact());
      }
    }
  }
  u8 byte = 0;
  // As in the vector helpers, the null pointer is reported ahead of the empty size.
  EXPECT_EQ(ownPlaneCopy_8u_C1R(nullptr, 1, &byte, 1, AreaSize{0, 0}), StatusNullPointer);
  EXPECT_EQ(ownPlaneCopy_8u_C1R(&byte, 1, &byte, 1, AreaSize{0, 1}), StatusSizeNotAllowed);
  EXPECT_EQ(ownPlaneCopy_8u_C1R(&byte, 1, &byte, 1, AreaSize{1, -1}), StatusSizeNotAllowed);
}

}  // namespace
}  // namespace oxavc::test
