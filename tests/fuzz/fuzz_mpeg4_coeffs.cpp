// Drives the H.261 and H.263 coefficient decoders and the intra DC readers with any stream: the first two bytes choose
// the start bit, the decoder and its modes. The stream is padded with zeros as far as a block may reach.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t control = data[0], modes = data[1];
  std::vector<uint8_t> stream(data + 2, data + size);
  // Room for the longest block (2112 bits) that may run past the data, and the four bytes a reader
  // may load past its last bit.
  stream.resize(stream.size() + 264 + 4);
  uint8_t* position = stream.data();
  int32_t offset = control & 7, last = 0;
  int16_t block[64];
  const int scan = int(modes & 7) - 1, qp = 1 + (modes >> 3 & 31), flag = modes >> 6 & 1, other = modes >> 7;
  PrimStatus status;
  switch (control >> 3 & 15) {
    case 0: status = oxaiDecodeCoeffsInter_H261_1u16s(&position, &offset, block, &last, scan); break;
    case 1: status = oxaiDecodeCoeffsIntra_H261_1u16s(&position, &offset, block, &last, scan); break;
    case 2: status = oxaiReconstructCoeffsInter_H261_1u16s(&position, &offset, block, &last, qp); break;
    case 3: status = oxaiReconstructCoeffsIntra_H261_1u16s(&position, &offset, block, &last, qp); break;
    case 4: status = oxaiDecodeCoeffsInter_H263_1u16s(&position, &offset, block, &last, flag, scan); break;
    case 5: status = oxaiDecodeCoeffsIntra_H263_1u16s(&position, &offset, block, &last, other, flag, scan); break;
    case 6: status = oxaiReconstructCoeffsInter_H263_1u16s(&position, &offset, block, &last, qp, flag); break;
    case 7:
      status = oxaiReconstructCoeffsIntra_H263_1u16s(&position, &offset, block, &last, 1, qp, other, scan, flag);
      break;
    case 8: status = oxaiDecodeDCIntra_H263_1u16s(&position, &offset, block); break;
    default: status = oxaiDecodeDCIntra_MPEG4_1u16s(&position, &offset, block, flag); break;
  }
  // A decoder that succeeds stands inside the stream, and reported its last index in range.
  if (status == 0 && position > stream.data() + stream.size() - 4) __builtin_trap();
  if (last < -1 || last > 63) __builtin_trap();
  return 0;
}
