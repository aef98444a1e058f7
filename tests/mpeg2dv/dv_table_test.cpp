// The DV VLC table builder: the worked fills of both parts, skipped counts, and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "oxavc.h"

namespace {

TEST(DvTable, FillsBothParts) {
  // b = 3, one code "1" of run 2, level -1; then a code "011" of length 3 after a count of -1.
  const std::vector<int32_t> first = {3, 0, 0, 1, 1, 2, -1, -1, 1, 3, 7, 5};
  const std::vector<int32_t> second = {2, 0, 0, 1, 1, 2, -1, 0};
  uint32_t* table = nullptr;
  ASSERT_EQ(oxaiInitAllocHuffmanTable_DV_32u(first.data(), second.data(), &table), StatusOk);
  const uint32_t unfilled = 255, shortCode = 1 | 2 << 8 | 0xFFC0u << 16;
  EXPECT_EQ(std::vector<uint32_t>(table, table + 12),
            (std::vector<uint32_t>{unfilled, unfilled, unfilled, 3 | 7 << 8 | (5 * 64) << 16, shortCode, shortCode,
                                   shortCode, shortCode, unfilled, unfilled, shortCode + 4, shortCode + 4}));
  EXPECT_EQ(oxaiFreeHuffmanTable_DV_32u(table), StatusOk);
  // b = 0: a part of one unfilled entry.
  const std::vector<int32_t> empty = {0, 0, 0};
  ASSERT_EQ(oxaiInitAllocHuffmanTable_DV_32u(empty.data(), empty.data(), &table), StatusOk);
  EXPECT_EQ(table[0], unfilled);
  EXPECT_EQ(table[1], unfilled);
  oxaiFreeHuffmanTable_DV_32u(table);
}

TEST(DvTable, Refusals) {
  uint32_t* const untouched = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
  uint32_t* table = untouched;
  const std::vector<int32_t> fine = {1, 0, 0, 0}, wide = {28, 0, 0}, negative = {-1, 0, 0};
  EXPECT_EQ(oxaiInitAllocHuffmanTable_DV_32u(nullptr, fine.data(), &table), StatusNullPointer);
  EXPECT_EQ(oxaiInitAllocHuffmanTable_DV_32u(fine.data(), nullptr, &table), StatusNullPointer);
  EXPECT_EQ(oxaiInitAllocHuffmanTable_DV_32u(fine.data(), fine.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiInitAllocHuffmanTable_DV_32u(wide.data(), fine.data(), &table), StatusArgNotAllowed);
  EXPECT_EQ(oxaiInitAllocHuffmanTable_DV_32u(fine.data(), negative.data(), &table), StatusArgNotAllowed);
  EXPECT_EQ(table, untouched);
}

}  // namespace
