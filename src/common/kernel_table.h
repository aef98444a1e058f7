// Constant kernel tables built from one kernel template: slot k holds make.template operator()<key(k)>(),
// so that a table lists its selector's rule once instead of every instance by hand.
#pragma once

#include <array>
#include <utility>

namespace oxavc {

template <int Slots, auto Key, class Make>
consteval auto kernelTable(Make make) {
  return [&]<int... Slot>(std::integer_sequence<int, Slot...>) {
    return std::array{make.template operator()<Key(Slot)>()...};
  }
  (std::make_integer_sequence<int, Slots>{});
}

}  // namespace oxavc
