// A stand-in for the core library, for the tests that link the library's objects directly: a chosen
// feature mask and cache size, allocations that can be made to fail, and a record of the calls.
#pragma once

#include <cstdint>
#include <vector>

namespace oxavc::test {

struct FakeCore {
  std::uint64_t featureMask = 0x1F;
  int featureQueries = 0;
  bool cacheKnown = false;
  std::int32_t cacheSize = 0;
  int cacheQueries = 0;
  bool failAllocations = false;
  int allocationsLeft = -1;  // allocations that succeed before every later one fails; -1 for no limit
  std::vector<std::int32_t> allocationRequests;
  int frees = 0;
  std::int32_t threads = 1;

  static FakeCore& instance();
  void reset() { *this = FakeCore{}; }
};

}  // namespace oxavc::test
