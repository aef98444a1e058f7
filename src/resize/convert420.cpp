// 4:2:2 to 4:2:0 with a turn: luma copied, each chroma sample the rounded mean of two rows, every
// sample stored at its turned place in the same pass. Tiles of 8 rows by 16 columns turn in registers;
// the columns and rows that do not fill a tile take the scalar rule.
#include "frame/export.h"
#include "resize/turn.h"

namespace oxavc {
namespace {

// Sixteen luma samples of two rows, and eight chroma means of each kind.
struct RowPair {
  Vec luma[2], chroma;
};

// Interleaved Cb, Y0, Cr, Y1. Byte offsets are formed in pointer width: a row may hold 2^31 bytes.
struct Interleaved {
  Rows<const u8> rows;

  u8 luma(int x, int y) const { return rows[y][2 * std::ptrdiff_t(x) + 1]; }
  u8 cb(int cx, int y) const { return rows[y][4 * std::ptrdiff_t(cx)]; }
  u8 cr(int cx, int y) const { return rows[y][4 * std::ptrdiff_t(cx) + 2]; }

  // Luma x..x + 15 of rows y and y + 1, and their chroma x/2..x/2 + 7 averaged: Cb in the low half,
  // Cr in the high half.
  RowPair pair(int x, int y) const {
    // Shifts and packs rather than byte shuffles, which would all queue for one execution port.
    const u8 *top = rows[y] + 2 * std::ptrdiff_t(x), *bottom = rows[y + 1] + 2 * std::ptrdiff_t(x);
    const Vec a0 = load<16>(top), a1 = load<16>(top + 16), b0 = load<16>(bottom), b1 = load<16>(bottom + 16);
    const auto luma = [](Vec low, Vec high) {
      return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
    };
    const Vec even = _mm_set1_epi16(0xFF);
    const Vec chroma = _mm_packus_epi16(_mm_and_si128(_mm_avg_epu8(a0, b0), even),
                                        _mm_and_si128(_mm_avg_epu8(a1, b1), even));  // Cb 0, Cr 0, Cb 1, ...
    const Vec split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    return {{luma(a0, a1), luma(b0, b1)}, _mm_shuffle_epi8(chroma, split)};
  }
};

// Planes in the order Cb, Y, Cr.
struct Planar {
  Rows<const u8> cbRows, lumaRows, crRows;

  u8 luma(int x, int y) const { return lumaRows[y][x]; }
  u8 cb(int cx, int y) const { return cbRows[y][cx]; }
  u8 cr(int cx, int y) const { return crRows[y][cx]; }

  RowPair pair(int x, int y) const {
    const int cx = x / 2;
    const Vec b = _mm_avg_epu8(load<8>(cbRows[y] + cx), load<8>(cbRows[y + 1] + cx));
    const Vec r = _mm_avg_epu8(load<8>(crRows[y] + cx), load<8>(crRows[y + 1] + cx));
    return {{load<16>(lumaRows[y] + x), load<16>(lumaRows[y + 1] + x)}, _mm_unpacklo_epi64(b, r)};
  }
};

struct Destination {
  Rows<u8> luma, cb, cr;
};

// One 2x2 block of luma and its chroma, by the rule.
template <int Rotation, class Source>
inline void convertScalar(const Source& source, const Destination& to, int x, int y, int width, int height) {
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const Spot s = turned<Rotation>(x + dx, y + dy, width, height);
      to.luma[s.y][s.x] = source.luma(x + dx, y + dy);
    }
  const int cx = x / 2, cy = y / 2;
  const Spot s = turned<Rotation>(cx, cy, width / 2, height / 2);
  to.cb[s.y][s.x] = u8((source.cb(cx, y) + source.cb(cx, y + 1) + 1) >> 1);
  to.cr[s.y][s.x] = u8((source.cr(cx, y) + source.cr(cx, y + 1) + 1) >> 1);
}

// Luma rows y and y + 1, columns x..x + 15, and their chroma row, unturned or turned half round.
template <int Rotation, class Source>
inline void convertRows(const Source& source, const Destination& to, int x, int y, int width, int height) {
  static_assert(Rotation == 0 || Rotation == 3);
  constexpr bool kHalf = Rotation == 3;
  const int cx = x / 2;
  const RowPair p = source.pair(x, y);
  for (int k = 0; k < 2; ++k) {
    const Spot s = turned<Rotation>(kHalf ? x + 15 : x, y + k, width, height);
    store<16>(to.luma[s.y] + s.x, kHalf ? reverseBytes(p.luma[k]) : p.luma[k]);
  }
  const Spot s = turned<Rotation>(kHalf ? cx + 7 : cx, y / 2, width / 2, height / 2);
  // Reversing the whole register reverses each half and swaps them: Cr comes low.
  const Vec chroma = kHalf ? reverseBytes(p.chroma) : p.chroma;
  storeHalves(to.cb[s.y] + s.x, to.cr[s.y] + s.x, kHalf ? _mm_shuffle_epi32(chroma, _MM_SHUFFLE(1, 0, 3, 2)) : chroma);
}

// Rows y..y + 7 and luma columns x..x + 15 (chroma rows y/2..y/2 + 3, columns x/2..x/2 + 7), turned a
// quarter round by transposes. A clockwise turn reads the rows bottom up, so that each column comes
// out in its stored order.
template <int Rotation, class Source>
inline void convertTile(const Source& source, const Destination& to, int x, int y, int width, int height) {
  static_assert(Rotation == 1 || Rotation == 2);
  constexpr bool kClockwise = Rotation == 2;
  const int cx = x / 2, cy = y / 2, chromaWidth = width / 2, chromaHeight = height / 2;
  Vec rows[8], columns[8], c[4];
  for (int k = 0; k < 4; ++k) {
    const RowPair p = source.pair(x, y + 2 * k);
    const int n = kClockwise ? 3 - k : k;
    rows[2 * n] = p.luma[kClockwise ? 1 : 0], rows[2 * n + 1] = p.luma[kClockwise ? 0 : 1], c[n] = p.chroma;
  }
  transpose8x16_8(rows, columns);
  const int top = kClockwise ? y + 7 : y;
  for (int k = 0; k < 16; k += 2) {
    const Spot s = turned<Rotation>(x + k, top, width, height), t = turned<Rotation>(x + k + 1, top, width, height);
    storeHalves(to.luma[s.y] + s.x, to.luma[t.y] + t.x, columns[k / 2]);
  }
  // Chroma: four rows of eight Cb and eight Cr to eight columns of four, each plane.
  const Vec lo01 = _mm_unpacklo_epi8(c[0], c[1]), hi01 = _mm_unpackhi_epi8(c[0], c[1]);
  const Vec lo23 = _mm_unpacklo_epi8(c[2], c[3]), hi23 = _mm_unpackhi_epi8(c[2], c[3]);
  const Vec planes[2][2] = {{_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23)},
                            {_mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)}};
  const int chromaTop = kClockwise ? cy + 3 : cy;
  for (int half = 0; half < 2; ++half) {
    Vec b = planes[0][half], r = planes[1][half];
    for (int k = 4 * half; k < 4 * half + 4; ++k) {
      const Spot s = turned<Rotation>(cx + k, chromaTop, chromaWidth, chromaHeight);
      store<4>(to.cb[s.y] + s.x, b);
      store<4>(to.cr[s.y] + s.x, r);
      b = _mm_srli_si128(b, 4), r = _mm_srli_si128(r, 4);
    }
  }
}

// Unturned and half-turned pictures go row pair by row pair. Quarter turns go by blocks of 128 rows,
// column by column of tiles, so that each destination cache line is filled before the next block.
template <int Rotation, class Source>
void convert420(const Source& source, const Destination& to, int width, int height) {
  constexpr bool kQuarter = Rotation == 1 || Rotation == 2;
  const int tileWidth = width & ~15, tileHeight = kQuarter ? height & ~7 : height;
  if constexpr (kQuarter) {
    for (int block = 0; block < tileHeight; block += 128)
      for (int x = 0; x < tileWidth; x += 16)
        for (int y = block; y < tileHeight && y < block + 128; y += 8)
          convertTile<Rotation>(source, to, x, y, width, height);
  } else {
    for (int y = 0; y < height; y += 2)
      for (int x = 0; x < tileWidth; x += 16) convertRows<Rotation>(source, to, x, y, width, height);
  }
  for (int y = 0; y < height; y += 2)
    for (int x = y < tileHeight ? tileWidth : 0; x < width; x += 2)
      convertScalar<Rotation>(source, to, x, y, width, height);
}

template <class Source>
PrimStatus convert(const Source& source, AreaSize size, u8* const dst[3], const i32 dstStep[3], i32 rotation) {
  if (rotation < 0 || rotation > 3) return StatusArgNotAllowed;
  const Destination to{{dst[0], dstStep[0]}, {dst[1], dstStep[1]}, {dst[2], dstStep[2]}};
  const int width = size.width & ~1, height = size.height & ~1;
  withRotation(rotation, [&]<int Rotation>() { convert420<Rotation>(source, to, width, height); });
  return (size.width | size.height) & 1 ? StatusOddDimension : StatusOk;
}

PrimStatus fromInterleaved(const u8* src, i32 srcStep, AreaSize size, u8* const dst[3], const i32 dstStep[3],
                           i32 rotation) {
  if (anyNull(src, dst, dstStep)) return StatusNullPointer;
  if (anyNull(dst[0], dst[1], dst[2])) return StatusNullPointer;
  if (size.width < 2 || size.height < 2) return StatusSizeNotAllowed;
  return convert(Interleaved{{src, srcStep}}, size, dst, dstStep, rotation);
}

PrimStatus fromPlanes(const u8* const src[3], const i32 srcStep[3], AreaSize size, u8* const dst[3],
                      const i32 dstStep[3], i32 rotation) {
  if (anyNull(src, srcStep, dst, dstStep)) return StatusNullPointer;
  if (anyNull(dst[0], dst[1], dst[2]) || anyNull(src[0], src[1], src[2])) return StatusNullPointer;
  if (size.width < 2 || size.height < 2) return StatusSizeNotAllowed;
  return convert(Planar{{src[0], srcStep[0]}, {src[1], srcStep[1]}, {src[2], srcStep[2]}}, size, dst, dstStep,
                 rotation);
}

}  // namespace

OXAVC_EXPORT(oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R, fromInterleaved)
OXAVC_EXPORT(oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R, fromPlanes)

}  // namespace oxavc
