// The allocating states of the deinterlacers and denoisers when an allocation fails: no state is
// handed out and nothing that was allocated is kept.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "support/fake_core.h"

namespace oxavc::test {
namespace {

TEST(AllocatedStates, AFailedAllocationLeavesNoState) {
  FakeCore& core = FakeCore::instance();
  int32_t thresholds[2] = {10, 20};
  double weights[2] = {0.0, 1.0};
  // Each state takes two allocations: the first or the second fails.
  for (int left : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << left << " allocations succeed");
    core.reset(), core.allocationsLeft = left;
    DeinterlaceBlendState* blend = reinterpret_cast<DeinterlaceBlendState*>(&core);
    EXPECT_EQ(oxaiDeinterlaceBlendInitAlloc_8u_C1(AreaSize{8, 8}, thresholds, weights, &blend), StatusAllocFailed);
    EXPECT_EQ(blend, nullptr);
    EXPECT_EQ(core.frees, left);
    core.reset(), core.allocationsLeft = left;
    DenoiseAdaptiveState* adaptive = reinterpret_cast<DenoiseAdaptiveState*>(&core);
    EXPECT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&adaptive, AreaSize{8, 8}, AreaSize{1, 1}), StatusAllocFailed);
    EXPECT_EQ(adaptive, nullptr);
    EXPECT_EQ(core.frees, left);
  }
  core.reset();
}

}  // namespace
}  // namespace oxavc::test
