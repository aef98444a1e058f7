// Drives the MPEG-4 texture coefficient decoders with any stream: the first two bytes choose the start bit, the
// decoder and its modes. Forward readers start at the front of the data, padded as far as a block may reach;
// backward readers at its last byte, with as much room before the data as a block may read back.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t control = data[0], modes = data[1];
  // 250 bytes before the data for the backward readers; after it the longest block (1920 bits) and the four
  // bytes a forward reader may load past its last bit.
  constexpr std::size_t kBefore = 250;
  std::vector<uint8_t> stream(kBefore + size - 2 + 240 + 4);
  std::memcpy(stream.data() + kBefore, data + 2, size - 2);
  uint8_t* const first = stream.data() + kBefore;
  uint8_t* const lastByte = stream.data() + kBefore + size - 3;
  uint8_t* position = first;
  int32_t offset = control & 7, last = 0;
  int16_t block[64] = {};
  const int scan = int(modes & 7) - 1, qp = 1 + (modes >> 3 & 31), flag = modes >> 6 & 1, other = modes >> 7;
  alignas(16) uint8_t record[156];
  uint8_t weights[64];
  for (int i = 0; i < 64; ++i) weights[i] = uint8_t(1 + (i + modes) % 255);
  oxaiQuantInvInterInit_MPEG4(flag ? weights : nullptr, record, 8 + (control >> 7) * 4);
  PrimStatus status;
  const bool backward = (control >> 3 & 7) >= 4;
  if (backward) position = lastByte;
  switch (control >> 3 & 7) {
    case 0: status = oxaiDecodeCoeffsInter_MPEG4_1u16s(&position, &offset, block, &last, other, scan); break;
    case 1: status = oxaiDecodeCoeffsIntra_MPEG4_1u16s(&position, &offset, block, &last, other, flag, scan); break;
    case 2:
    case 3:
      status = oxaiReconstructCoeffsInter_MPEG4_1u16s(&position, &offset, block, &last, other, scan, record, qp);
      break;
    case 4:
    case 5: status = oxaiDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&position, &offset, block, &last); break;
    default: status = oxaiDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&position, &offset, block, &last, flag); break;
  }
  // A decoder that succeeds stands inside the stream and reports its last index in range; a forward one may
  // report a run that reached past 63 (up to 63 + 1 + 81, a second-mode escape's run), a backward one a position
  // down to -64.
  if (status == 0 && (position < stream.data() || position > stream.data() + stream.size() - 4)) __builtin_trap();
  if (status == 0 && (last < 0 || last > 63)) __builtin_trap();
  if (last < -64 || last > 145) __builtin_trap();
  return 0;
}
