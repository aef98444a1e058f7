// Drives the MPEG-4 warp with any warping points, rectangles and block: the data fill the Init's
// arguments, then a block and the sprite's samples. Each plane is exactly the sprite rectangle that
// the record names, so that the sanitizer sees any read outside it; the destination is exactly the block.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  int32_t next() {
    int32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n, size -= n;
    return value;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  Reader in{data, size};
  const int32_t modes = in.next();
  const int points = modes & 7, spriteType = modes >> 3 & 3, accuracy = modes >> 5 & 3;
  const int rounding = modes >> 7 & 1, quarter = modes >> 8 & 1, fcode = 1 + (modes >> 9 & 7);
  int32_t du[4], dv[4];
  for (int k = 0; k < 4; ++k) du[k] = in.next(), dv[k] = in.next();
  // Sides small enough to allocate; positions anywhere.
  const auto side = [&](int32_t v) { return 1 + int32_t(uint32_t(v) % 96); };
  const AreaRect sprite{in.next(), in.next(), side(in.next()), side(in.next())};
  const AreaRect vop{in.next(), in.next(), 1 + int32_t(uint32_t(in.next()) % 5000),
                     1 + int32_t(uint32_t(in.next()) % 5000)};
  const AreaRect block{in.next(), in.next(), int32_t(uint32_t(in.next()) % 40), int32_t(uint32_t(in.next()) % 40)};
  alignas(16) uint8_t record[384] = {};
  if (oxaiWarpInit_MPEG4(record, du, dv, points, spriteType, accuracy, rounding, quarter, fcode, &sprite, &vop) != 0)
    return 0;
  for (int chroma = 0; chroma < 2; ++chroma) {
    const int w = chroma ? (sprite.width + 1) / 2 : sprite.width, h = chroma ? (sprite.height + 1) / 2 : sprite.height;
    std::vector<uint8_t> cb(size_t(w) * h), cr(size_t(w) * h), d0(size_t(block.width) * block.height + 1),
        d1(d0.size());
    for (size_t i = 0; i < cb.size(); ++i) cb[i] = uint8_t(i * 131), cr[i] = uint8_t(i * 71);
    const PrimStatus status = chroma ? oxaiWarpChroma_MPEG4_8u_P2R(cb.data(), w, cr.data(), w, d0.data(), block.width,
                                                                   d1.data(), block.width, &block, record)
                                     : oxaiWarpLuma_MPEG4_8u_C1R(cb.data(), w, d0.data(), block.width, &block, record);
    if (status != 0) __builtin_trap();
    if (d0.back() != 0 || d1.back() != 0) __builtin_trap();
  }
  MvPair16 mv;
  oxaiCalcGlobalMV_MPEG4(block.x, block.y, &mv, record);
  return 0;
}
