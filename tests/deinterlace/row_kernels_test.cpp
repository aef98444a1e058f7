// The row kernels against byte-by-byte statements of their effect, over every length up to a few
// vectors, every alignment, both store kinds, with guard bytes around the row.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deinterlace/kernels/row_kernels.h"

namespace oxavc::test {
namespace {

constexpr int kGuard = 64;

// Runs kernel(row, len) on a row of len units of `unit` bytes at each alignment of its element type,
// against model(row, len) on a copy; the bytes around the row must keep their values.
void compare(const std::string& name, int unit, const std::function<void(u8*, u32)>& kernel,
             const std::function<void(u8*, u32)>& model, int elementBytes = 1) {
  std::mt19937 random(3);
  for (u32 len = 0; len <= 80; len += len < 40 ? 1 : 13)
    for (int shift = 0; shift < 16; shift += elementBytes) {
      std::vector<u8> actual(std::size_t(2 * kGuard + 16) + len * u32(unit));
      for (u8& v : actual) v = u8(random());
      std::vector<u8> expected = actual;
      kernel(actual.data() + kGuard + shift, len);
      model(expected.data() + kGuard + shift, len);
      ASSERT_EQ(actual, expected) << name << ", length " << len << ", alignment " << shift;
    }
}

TEST(RowKernels, PatternSets) {
  const u8 pattern[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const auto run = [&](auto e, u32 nonTemporal) {
    constexpr int E = decltype(e)::value;
    compare(
        "element " + std::to_string(E), 1,
        [&](u8* row, u32 len) { ownRowSetPattern<E>(pattern, row, len, nonTemporal); },
        [&](u8* row, u32 len) {
          for (u32 k = 0; k < len; ++k) row[k] = pattern[k % E];
        });
  };
  for (const u32 nonTemporal : {0u, 1u}) {
    run(std::integral_constant<int, 1>{}, nonTemporal);
    run(std::integral_constant<int, 2>{}, nonTemporal);
    run(std::integral_constant<int, 3>{}, nonTemporal);
    run(std::integral_constant<int, 4>{}, nonTemporal);
    run(std::integral_constant<int, 6>{}, nonTemporal);
    run(std::integral_constant<int, 8>{}, nonTemporal);
    run(std::integral_constant<int, 12>{}, nonTemporal);
    run(std::integral_constant<int, 16>{}, nonTemporal);
  }
  // The plane fill's row kernel reads the pattern's first byte.
  compare(
      "byte set", 1, [&](u8* row, u32 len) { ownRowSet_8u(pattern + 4, row, len, 1); },
      [&](u8* row, u32 len) { std::memset(row, 5, len); });
}

TEST(RowKernels, Copies) {
  std::vector<u8> src(1024);
  for (std::size_t k = 0; k < src.size(); ++k) src[k] = u8(k * 7 + 1);
  for (const u32 nonTemporal : {0u, 1u})
    compare(
        "copy", 1, [&](u8* row, u32 len) { ownRowCopy_8u(src.data() + 3, row, len, nonTemporal); },
        [&](u8* row, u32 len) { std::memcpy(row, src.data() + 3, len); });
  // Four-channel pixels keep the destination's alpha (lengths in whole pixels).
  compare(
      "8-bit alpha kept", 4, [&](u8* row, u32 len) { ownRowCopyKeepAlpha<u8>(src.data() + 1, row, 4 * len); },
      [&](u8* row, u32 len) {
        for (u32 k = 0; k < 4 * len; ++k)
          if (k % 4 != 3) row[k] = src[1 + k];
      });
  compare(
      "16-bit alpha kept", 8,
      [&](u8* row, u32 len) {
        ownRowCopyKeepAlpha<u16>(reinterpret_cast<const u16*>(src.data() + 2), reinterpret_cast<u16*>(row), 4 * len);
      },
      [&](u8* row, u32 len) {
        for (u32 k = 0; k < 8 * len; ++k)
          if (k % 8 < 6) row[k] = src[2 + k];
      },
      2);
}

TEST(RowKernels, Channels) {
  std::vector<u8> src(1024);
  for (std::size_t k = 0; k < src.size(); ++k) src[k] = u8(k * 5 + 3);
  // The inserted channel's row ends at its last byte: the other channels' bytes are never written.
  compare(
      "insert", 4, [&](u8* row, u32 len) { ownChannelInsert_8u(src.data(), row + 1, len); },
      [&](u8* row, u32 len) {
        for (u32 i = 0; i < len; ++i) row[1 + 4 * i] = src[i];
      });
  // Extracting from the end of a buffer reads nothing past the last pixel's channel byte.
  for (u32 len = 1; len < 40; ++len) {
    std::vector<u8> four(4 * (len - 1) + 1);
    for (std::size_t k = 0; k < four.size(); ++k) four[k] = u8(k);
    std::vector<u8> out(len);
    ownChannelExtract_8u(four.data(), out.data(), len);
    for (u32 i = 0; i < len; ++i) ASSERT_EQ(out[i], u8(4 * i)) << len;
  }
}

TEST(RowKernels, Masked) {
  std::mt19937 random(9);
  std::vector<u8> mask(512), src(1536);
  for (u8& m : mask) m = u8(random() % 3 ? 0 : random() % 256);             // any non-zero byte counts as set
  for (std::size_t k = 0; k < 160; ++k) mask[k] = k < 48 ? 0xFF : mask[k];  // some whole blocks set
  for (u8& v : src) v = u8(random());
  u8 pattern[48];
  for (int k = 0; k < 48; ++k) pattern[k] = u8(200 + k % 3);
  const auto model = [&](int channels, const u8* from, bool periodic) {
    return [=, &mask](u8* row, u32 len) {
      for (u32 i = 0; i < len; ++i)
        if (mask[i])
          for (int c = 0; c < channels; ++c) {
            const u32 at = u32(channels) * i + u32(c);
            row[at] = periodic ? from[at % u32(16 * channels)] : from[at];
          }
    };
  };
  compare(
      "masked set, one channel", 1, [&](u8* row, u32 len) { ownRowMaskedSet_8u<1>(pattern, row, len, mask.data()); },
      model(1, pattern, true));
  compare(
      "masked set, three channels", 3, [&](u8* row, u32 len) { ownRowMaskedSet_8u<3>(pattern, row, len, mask.data()); },
      model(3, pattern, true));
  compare(
      "masked copy, one channel", 1,
      [&](u8* row, u32 len) { ownRowMaskedCopy_8u<1>(src.data(), row, len, mask.data()); },
      model(1, src.data(), false));
  compare(
      "masked copy, three channels", 3,
      [&](u8* row, u32 len) { ownRowMaskedCopy_8u<3>(src.data(), row, len, mask.data()); },
      model(3, src.data(), false));
}

}  // namespace
}  // namespace oxavc::test
