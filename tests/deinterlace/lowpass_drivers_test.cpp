// The box lowpass: the 8-bit entry and the general drivers, every type, layout and mask against the
// rounded window mean, the rounding mode they set and restore, the split of the 5x5 rows over threads,
// a failed allocation.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "deinterlace/kernels/lowpass.h"
#include "support/fake_core.h"

namespace oxavc::test {
namespace {

class LowpassDrivers : public ::testing::Test {
 protected:
  void SetUp() override { FakeCore::instance().reset(); }
  void TearDown() override { FakeCore::instance().reset(); }
};

// A plane with a border of 2 pixels, integer samples (so the single-precision sums are exact).
template <class T>
struct Plane {
  int width, height, channels;
  int stride = channels * (width + 4);
  std::vector<T> data = std::vector<T>(std::size_t(stride * (height + 4)));
  T* at(int x, int y) { return data.data() + stride * (y + 2) + channels * (x + 2); }
  i32 step() const { return i32(stride * sizeof(T)); }
};

template <class T>
T sample(std::mt19937& random) {
  if constexpr (std::is_same_v<T, u8>) return T(random() % 4 ? random() % 256 : 255);
  else if constexpr (std::is_same_v<T, i16>) return T(random() % 4 ? int(random() % 65536) - 32768 : -32768);
  else return float(int(random() % 2001) - 1000);
}

template <class T>
T mean(i64 sum, int radius) {
  const i64 n = (2 * radius + 1) * (2 * radius + 1);
  if constexpr (std::is_same_v<T, u8>) return T((sum + n / 2) / n);
  const float scale = std::bit_cast<float>(radius == 1 ? 0x3DE38E39u : 0x3D23D70Au);
  if constexpr (std::is_same_v<T, i16>) {
    const unsigned mode = _mm_getcsr();  // the expected value is rounded to nearest
    _mm_setcsr(mode & ~0x6000u);
    const long rounded = std::lrint(float(sum) * scale);
    _mm_setcsr(mode);
    return T(std::clamp<long>(rounded, -32768, 32767));
  } else return float(sum) * scale;
}

template <class T>
void check(int type, int channels, int radius, int width, int height) {
  SCOPED_TRACE("type " + std::to_string(type) + ", channels " + std::to_string(channels) + ", radius " +
               std::to_string(radius) + ", " + std::to_string(width) + "x" + std::to_string(height));
  std::mt19937 random(5);
  Plane<T> src{width, height, channels}, dst{width, height, channels};
  for (T& v : src.data) v = sample<T>(random);
  for (T& v : dst.data) v = T(7);
  const auto driver = radius == 1 ? ownoxaiFilterLowpass3x3 : ownoxaiFilterLowpass5x5;
  ASSERT_EQ(driver(src.at(0, 0), src.step(), dst.at(0, 0), dst.step(), AreaSize{width, height}, type, channels),
            StatusOk);
  for (int y = -2; y < height + 2; ++y)
    for (int x = -2; x < width + 2; ++x)
      for (int c = 0; c < channels; ++c) {
        T expected = T(7);
        if (y >= 0 && y < height && x >= 0 && x < width && !(channels == 4 && c == 3)) {
          i64 sum = 0;
          for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) sum += i64(src.at(x + dx, y + dy)[c]);
          expected = mean<T>(sum, radius);
        }
        ASSERT_EQ(+dst.at(x, y)[c], +expected) << "at " << x << ", " << y << " channel " << c;
      }
}

// The 8-bit entry of one channel, by its mask codes, against the same means; any other code refused.
TEST_F(LowpassDrivers, EightBitEntryByMask) {
  std::mt19937 random(9);
  for (const auto& [mask, radius] : {std::pair{kLowpass3x3, 1}, std::pair{kLowpass5x5, 2}})
    for (const AreaSize size : {AreaSize{1, 1}, AreaSize{17, 3}, AreaSize{40, 9}}) {
      SCOPED_TRACE("mask " + std::to_string(mask) + ", " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      Plane<u8> src{size.width, size.height, 1}, dst{size.width, size.height, 1};
      for (u8& v : src.data) v = sample<u8>(random);
      ASSERT_EQ(ownFilterLowpass_8u_C1R(src.at(0, 0), src.step(), dst.at(0, 0), dst.step(), size, mask), StatusOk);
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
          i64 sum = 0;
          for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) sum += src.at(x + dx, y + dy)[0];
          ASSERT_EQ(+dst.at(x, y)[0], +mean<u8>(sum, radius)) << "at " << x << ", " << y;
        }
    }
  u8 byte = 0;
  EXPECT_EQ(ownFilterLowpass_8u_C1R(&byte, 1, &byte, 1, AreaSize{1, 1}, 44), kStatusMaskNotAllowed);
  EXPECT_EQ(ownFilterLowpass_8u_C1R(nullptr, 1, &byte, 1, AreaSize{1, 1}, kLowpass3x3), StatusNullPointer);
  EXPECT_EQ(ownFilterLowpass_8u_C1R(&byte, 1, &byte, 1, AreaSize{0, 1}, kLowpass3x3), StatusSizeNotAllowed);
  EXPECT_EQ(ownFilterLowpass_8u_C1R(&byte, 0, &byte, 1, AreaSize{1, 1}, kLowpass3x3), StatusStepTooSmall);
}

TEST_F(LowpassDrivers, EveryTypeLayoutAndMask) {
  for (const int radius : {1, 2})
    for (const int channels : {1, 3, 4})
      for (const int width : {1, 5, 9, 70}) {
        check<u8>(0, channels, radius, width, 3);
        check<i16>(1, channels, radius, width, 3);
        check<float>(2, channels, radius, width, 3);
      }
}

// The 16-bit drivers round to nearest under any mode of the caller's, and give it back.
TEST_F(LowpassDrivers, SixteenBitRoundsToNearestAndRestoresTheMode) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr((saved & ~0x6000u) | 0x6000u);  // toward zero
  check<i16>(1, 1, 1, 17, 4);
  check<i16>(1, 3, 2, 17, 4);
  EXPECT_EQ(_mm_getcsr() & 0x6000u, 0x6000u);
  _mm_setcsr(saved);
}

// The parallel form of the 5x5 driver (16-bit, four channels) gives the serial result for every split,
// fewer rows than threads included.
TEST_F(LowpassDrivers, FiveByFiveRowsSplitOverThreads) {
  for (const int threads : {2, 3, 8}) {
    FakeCore::instance().threads = threads;
    SCOPED_TRACE(threads);
    for (const int height : {1, 2, 7, 11}) {
      check<i16>(1, 4, 2, 13, height);
      check<u8>(0, 3, 2, 13, height);
    }
    EXPECT_EQ(FakeCore::instance().allocationRequests.size(), 8u);  // one block per thread a call
    for (const i32 bytes : FakeCore::instance().allocationRequests) EXPECT_EQ(bytes % threads, 0);
    FakeCore::instance().allocationRequests.clear();
  }
}

TEST_F(LowpassDrivers, AFailedAllocationWritesNothing) {
  FakeCore::instance().failAllocations = true;
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(saved | 0x2000u);  // toward minus infinity
  std::vector<i16> src(64, 100), dst(64, 7);
  for (const auto driver : {ownoxaiFilterLowpass3x3, ownoxaiFilterLowpass5x5})
    EXPECT_EQ(driver(src.data() + 18, 16, dst.data() + 18, 16, AreaSize{2, 2}, 1, 1), StatusAllocFailed);
  EXPECT_EQ(_mm_getcsr() & 0x6000u, 0x2000u);
  _mm_setcsr(saved);
  EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](i16 v) { return v == 7; }));
}

// The tables hold the kernels where the drivers look for them.
TEST_F(LowpassDrivers, KernelTablesByTypeAndLayout) {
  const LowpassKernelTables& t = kLowpassKernelTables;
  EXPECT_EQ(t.column3x3[6], t.column3x3[0]);
  EXPECT_EQ(t.column3x3[7], t.column3x3[0]);
  EXPECT_EQ(t.row3x3[2], t.row3x3[1]);
  EXPECT_EQ(t.row5x5[10], t.row5x5[9]);
  EXPECT_EQ(t.row3x3[0], nullptr);
  for (const int k : {1, 3, 4, 5, 7, 8, 9, 11, 12}) EXPECT_NE(t.row5x5[k], nullptr) << k;
  EXPECT_NE(t.column3x3[8], t.column3x3[0]);  // the signed 8-bit box
  EXPECT_EQ(t.update5x5[3], nullptr);
}

}  // namespace
}  // namespace oxavc::test
