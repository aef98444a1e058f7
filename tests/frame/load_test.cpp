// The load entry and the path dispatch, with a stand-in core library.
#include <gtest/gtest.h>

#include <string>

#include "frame/export.h"
#include "frame/load.h"
#include "support/fake_core.h"

namespace oxavc::test {
namespace {

TEST(LoadEntry, BothBitsChooseTheZeltPath) {
  const struct {
    u64 mask;
    const char* code;
  } cases[] = {{0, "q7"}, {0x10, "q7"}, {0x20, "q7"}, {0x30, "w4"}, {0xFFFFFFFFFFFFFFCFull, "q7"}, {~0ull, "w4"}};
  for (const auto& c : cases) {
    FakeCore::instance().reset();
    FakeCore::instance().featureMask = c.mask;
    EXPECT_EQ(ownLoadEntry(nullptr, kProcessAttach, nullptr), 1);
    EXPECT_EQ(FakeCore::instance().featureQueries, 1);
    EXPECT_EQ(std::string(oxavcGetLibVersion()->pathCode), c.code) << "mask " << std::hex << c.mask;
  }
}

TEST(LoadEntry, OtherReasonsChangeNothing) {
  FakeCore::instance().reset();
  FakeCore::instance().featureMask = 0x30;
  ownLoadEntry(nullptr, kProcessAttach, nullptr);
  FakeCore::instance().featureMask = 0;
  for (u32 reason : {kProcessDetach, kThreadAttach, kThreadDetach, 4u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ownLoadEntry(nullptr, reason, nullptr), 1);
    EXPECT_EQ(ownPathIndex, 1);
  }
  // The count is still 1 after five other reasons, so none of them read the changed mask. A second
  // process attach does read it, and the path falls back to index 0.
  EXPECT_EQ(FakeCore::instance().featureQueries, 1);
  ownLoadEntry(nullptr, kProcessAttach, nullptr);
  EXPECT_EQ(ownPathIndex, 0);
}

// Both paths reach the same implementation of an ordinary export.
TEST(LoadEntry, ExportsRunOnBothPaths) {
  u8 source[16 * 16], reference[16 * 16];
  // The differences are |2i - 255|, never zero, so the true sum is 32768 and a kernel that did
  // nothing would fail the check against 0.
  for (int i = 0; i < 256; ++i) source[i] = u8(i), reference[i] = u8(255 - i);
  i32 sums[2] = {};
  for (u64 mask : {0x00ull, 0x30ull}) {
    FakeCore::instance().featureMask = mask;
    ownLoadEntry(nullptr, kProcessAttach, nullptr);
    ASSERT_EQ(oxaiSAD16x16_8u32s(source, 16, reference, 16, &sums[mask != 0], mcFullPel), StatusOk);
  }
  EXPECT_EQ(sums[0], sums[1]);
  EXPECT_GT(sums[0], 0);
}

}  // namespace
}  // namespace oxavc::test
