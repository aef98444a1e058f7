// Comparisons that print the first differing position.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <vector>

namespace oxavc::test {

// Compares two blocks of `width` samples a row, given as vectors in row order.
template <class T>
::testing::AssertionResult sameSamples(const std::vector<T>& expected, const std::vector<T>& actual, int width) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes differ: " << expected.size() << " and " << actual.size();
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != actual[i])
      return ::testing::AssertionFailure() << "first difference at x " << i % width << ", y " << i / width
                                           << ": expected " << +expected[i] << ", got " << +actual[i];
  return ::testing::AssertionSuccess();
}

}  // namespace oxavc::test
