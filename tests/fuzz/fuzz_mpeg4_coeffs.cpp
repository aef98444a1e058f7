// Drives the H.261 coefficient decoders with any stream: the first byte chooses the start bit, the
// decoder and its scan or quantiser. The stream is followed by the four bytes a reader may load.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using Decode = PrimStatus(uint8_t**, int32_t*, int16_t*, int32_t*, int32_t);
  static constexpr Decode* kDecoders[] = {oxaiDecodeCoeffsInter_H261_1u16s, oxaiDecodeCoeffsIntra_H261_1u16s,
                                          oxaiReconstructCoeffsInter_H261_1u16s, oxaiReconstructCoeffsIntra_H261_1u16s};
  const uint8_t control = data[0];
  std::vector<uint8_t> stream(data + 1, data + size);
  stream.resize(stream.size() + 4);
  uint8_t* position = stream.data();
  int32_t offset = control & 7, last = 0;
  int16_t block[64];
  const int which = control >> 3 & 3;
  const PrimStatus status =
      kDecoders[which](&position, &offset, block, &last, which < 2 ? int(control >> 5) - 1 : 1 + (control >> 5) * 4);
  // A decoder that succeeds stands inside the data it was given.
  if (status == 0 && position > stream.data() + (size - 1)) __builtin_trap();
  if (last < -1 || last > 63) __builtin_trap();
  return 0;
}
