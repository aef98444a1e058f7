// AVS Part 2 luma interpolation: half samples by the 4-tap filter (-1, 5, 5, -1),
// quarter samples on a whole- or half-sample line by the (1, 7, 7, 1) filter over the four nearest
// values, and the diagonal quarter samples as the mean of the centre half sample and the nearest whole
// one, all from unrounded intermediates with one rounding and one clamp. Blocks are 8 or 16 wide; a
// block whose reference area leaves the picture is predicted from an edge-replicated copy of the area,
// in strips of at most 16 rows.
//
// The kernels work on strips of 8 columns, eight 16-bit lanes a row, and keep the rows that a vertical
// filter needs in registers, so any height runs with the same fixed state. With B and H the horizontal
// and vertical half samples at 8 times the sample scale (-510..2550) and J the centre one at 64 times
// (-10200..26520), every intermediate fits 16 bits.
#include <algorithm>
#include <array>
#include <utility>

#include "frame/export.h"
#include "h264/inter/interp.h"

namespace oxavc {
namespace {

// Signed byte pairs for pmaddubsw: the first multiplies the first sample of each pair.
inline Vec taps(int first, int second) { return _mm_set1_epi16(i16(u16(u8(i8(first))) | u16(u8(i8(second))) << 8)); }

// The 13 samples of columns -2..10 around an 8-column strip, in bytes 0..12 (the rest zero): the
// valid part of the row, loaded as two 8-byte halves that overlap.
inline Vec rowAround(const u8* g) { return _mm_unpacklo_epi64(load<8>(g - 2), _mm_srli_epi64(load<8>(g + 3), 24)); }

struct alignas(16) ByteShuffle {
  u8 bytes[16];
};
// For the eight outputs x, the samples (x + c, x + c + 1) of rowAround, or with Single only the first,
// zero-extended.
constexpr ByteShuffle pairShuffle(int c, bool single) {
  ByteShuffle shuffle{};
  for (int x = 0; x < 8; ++x) {
    shuffle.bytes[2 * x] = u8(x + c + 2);
    shuffle.bytes[2 * x + 1] = single ? u8(0x80) : u8(x + c + 3);
  }
  return shuffle;
}
template <int C, bool Single = false>
inline Vec samplesAt(Vec row) {
  static constexpr ByteShuffle kShuffle = pairShuffle(C, Single);
  return _mm_shuffle_epi8(row, _mm_load_si128(reinterpret_cast<const Vec*>(kShuffle.bytes)));
}

// The half-sample sum -a + 5b + 5c - d of interleaved pairs (a, b) and (c, d).
inline Vec halfTaps(Vec ab, Vec cd) {
  return _mm_add_epi16(_mm_maddubs_epi16(ab, taps(-1, 5)), _mm_maddubs_epi16(cd, taps(5, -1)));
}

// A quarter sample on a line, (1, 7, 7, 1) over the four values nearest it written out as five taps:
// (-e - 2a + 96b + 42c - 7d + 64) >> 7 with pairs (a, b), (c, d) and the far sample e. The pairs'
// products stay within 16 bits; the one add that may pass 32767 saturates last, where the clamped
// result is 255 either way.
inline Vec quarterTaps(Vec ab, Vec cd, Vec far) {
  const Vec nearSide = _mm_sub_epi16(_mm_add_epi16(_mm_maddubs_epi16(ab, taps(-2, 96)), _mm_set1_epi16(64)), far);
  return _mm_srai_epi16(_mm_adds_epi16(nearSide, _mm_maddubs_epi16(cd, taps(42, -7))), 7);
}
// The mirror image: (-7a + 42b + 96c - 2d - e + 64) >> 7.
inline Vec quarterTapsMirrored(Vec ab, Vec cd, Vec far) {
  const Vec nearSide = _mm_sub_epi16(_mm_add_epi16(_mm_maddubs_epi16(cd, taps(96, -2)), _mm_set1_epi16(64)), far);
  return _mm_srai_epi16(_mm_adds_epi16(nearSide, _mm_maddubs_epi16(ab, taps(-7, 42))), 7);
}

// The centre sum -p + 5q + 5r - s of four half samples: exact in 16 bits, as J is.
inline Vec centreTaps(Vec p, Vec q, Vec r, Vec s) {
  const Vec inner = _mm_add_epi16(q, r);
  return _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(inner, 2), inner), _mm_add_epi16(p, s));
}

// (Jf + 56 Bn + 7 Jn + 8 Bf + 512) >> 10 as three nested shifts that keep every partial value in 16
// bits: t = (Jf - Jn) >> 3, t = (t + Jn - Bn + Bf) >> 3, (t + Bn + 8) >> 4. Jf - Jn, J of neighbouring
// rows or columns, is -B + 6B - 6B + B of four half samples and lies within -21420..21420.
inline Vec eighthFromCentre(Vec jf, Vec jn, Vec bn, Vec bf) {
  Vec t = _mm_srai_epi16(_mm_sub_epi16(jf, jn), 3);
  t = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(t, jn), _mm_sub_epi16(bf, bn)), 3);
  return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(t, bn), _mm_set1_epi16(8)), 4);
}

// ((J >> 6) + S + 1) >> 1, equal to (64 S + J + 64) >> 7.
inline Vec diagonal(Vec j, Vec s) {
  return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(j, 6), s), _mm_set1_epi16(1)), 1);
}

inline void storeRow(u8* to, Vec words) { store<8>(to, _mm_packus_epi16(words, words)); }

inline Vec widen(Vec bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }

// One strip of 8 columns at position (Dx, Dy): g is its whole-sample position, `rows` its height.
template <int Dx, int Dy>
void strip8(const u8* g, i64 srcStep, u8* to, i64 dstStep, int rows) {
  const auto row = [&](i64 y) { return g + y * srcStep; };
  if constexpr (Dy == 0) {
    // One horizontal pass.
    for (int y = 0; y < rows; ++y, to += dstStep) {
      const Vec v = rowAround(row(y));
      if constexpr (Dx == 2) {
        storeRow(to, _mm_srai_epi16(_mm_add_epi16(halfTaps(samplesAt<-1>(v), samplesAt<1>(v)), _mm_set1_epi16(4)), 3));
      } else if constexpr (Dx == 1) {
        storeRow(to, quarterTaps(samplesAt<-1>(v), samplesAt<1>(v), samplesAt<-2, true>(v)));
      } else {
        storeRow(to, quarterTapsMirrored(samplesAt<-1>(v), samplesAt<1>(v), samplesAt<3, true>(v)));
      }
    }
  } else if constexpr (Dx == 0) {
    // One vertical pass over rows y - 2 .. y + 3, which slide through six registers.
    Vec r0 = load<8>(row(-2)), r1 = load<8>(row(-1)), r2 = load<8>(row(0)), r3 = load<8>(row(1)), r4 = load<8>(row(2));
    for (int y = 0; y < rows; ++y, to += dstStep) {
      const Vec r5 = Dy == 3 ? load<8>(row(y + 3)) : Vec{};
      const Vec ab = _mm_unpacklo_epi8(r1, r2), cd = _mm_unpacklo_epi8(r3, r4);
      if constexpr (Dy == 2) {
        storeRow(to, _mm_srai_epi16(_mm_add_epi16(halfTaps(ab, cd), _mm_set1_epi16(4)), 3));
      } else if constexpr (Dy == 1) {
        storeRow(to, quarterTaps(ab, cd, widen(r0)));
      } else {
        storeRow(to, quarterTapsMirrored(ab, cd, widen(r5)));
      }
      r0 = r1, r1 = r2, r2 = r3, r3 = r4;
      r4 = Dy == 3 ? r5 : load<8>(row(y + 3));
    }
  } else if constexpr (Dy == 2 && Dx != 2) {
    // (1, 2) and (3, 2): H of columns -2..13 from four rows, then the horizontal pass over it.
    Vec r0 = rowAround(row(-1)), r1 = rowAround(row(0)), r2 = rowAround(row(1));
    for (int y = 0; y < rows; ++y, to += dstStep) {
      const Vec r3 = rowAround(row(y + 2));
      const Vec low = halfTaps(_mm_unpacklo_epi8(r0, r1), _mm_unpacklo_epi8(r2, r3));
      const Vec high = halfTaps(_mm_unpackhi_epi8(r0, r1), _mm_unpackhi_epi8(r2, r3));
      // H of columns c .. c + 7.
      const auto h = [&]<int C>() { return C == -2 ? low : _mm_alignr_epi8(high, low, 2 * (C + 2)); };
      const Vec hm1 = h.template operator()<-1>(), h0 = h.template operator()<0>(), h1 = h.template operator()<1>(),
                h2 = h.template operator()<2>();
      const Vec jn = centreTaps(hm1, h0, h1, h2);
      if constexpr (Dx == 1) {
        storeRow(to, eighthFromCentre(centreTaps(h.template operator()<-2>(), hm1, h0, h1), jn, h0, h1));
      } else {
        storeRow(to, eighthFromCentre(centreTaps(h0, h1, h2, h.template operator()<3>()), jn, h1, h0));
      }
      r0 = r1, r1 = r2, r2 = r3;
    }
  } else {
    // The rest: B of rows y - 2 .. y + 3 slide through six registers, then the vertical pass.
    const auto b = [&](i64 y) {
      const Vec v = rowAround(row(y));
      return halfTaps(samplesAt<-1>(v), samplesAt<1>(v));
    };
    Vec b0 = b(-2), b1 = b(-1), b2 = b(0), b3 = b(1), b4 = b(2);
    for (int y = 0; y < rows; ++y, to += dstStep) {
      const Vec b5 = b(y + 3);
      const Vec jn = centreTaps(b1, b2, b3, b4);
      if constexpr (Dx == 2 && Dy == 2) {
        storeRow(to, _mm_srai_epi16(_mm_add_epi16(jn, _mm_set1_epi16(32)), 6));
      } else if constexpr (Dx == 2 && Dy == 1) {
        storeRow(to, eighthFromCentre(centreTaps(b0, b1, b2, b3), jn, b2, b3));
      } else if constexpr (Dx == 2) {
        storeRow(to, eighthFromCentre(centreTaps(b2, b3, b4, b5), jn, b3, b2));
      } else {
        // The whole sample nearest the position: column Dx / 2, row Dy / 2.
        storeRow(to, diagonal(jn, widen(load<8>(row(y + Dy / 2) + Dx / 2))));
      }
      b0 = b1, b1 = b2, b2 = b3, b3 = b4, b4 = b5;
    }
  }
}

// The kernel of one width and position: strips of 8 columns.
template <int Width, int Dx, int Dy>
void ownInterpolateLuma_AVS(const InterpKernelArgs* args) {
  const u8* source = static_cast<const u8*>(args->pSrc);
  u8* destination = static_cast<u8*>(args->pDst);
  for (int x = 0; x < Width; x += 8)
    strip8<Dx, Dy>(source + x, args->srcStep, destination + x, args->dstStep, args->height);
}

template <int Slot>
constexpr InterpKernel* lumaKernel() {
  constexpr int kWidth = Slot & 16 ? 16 : 8, kDx = Slot & 3, kDy = (Slot >> 2) & 3;
  if constexpr (kDx == 0 && kDy == 0) return kWidth == 16 ? ownInterpCopy_W16 : ownInterpCopy_W8;
  else return ownInterpolateLuma_AVS<kWidth, kDx, kDy>;
}
template <int... Slot>
constexpr std::array<InterpKernel*, 32> lumaTable(std::integer_sequence<int, Slot...>) {
  return {lumaKernel<Slot>()...};
}
// Indexed by (width & 16) | dy << 2 | dx.
constexpr auto InterpLumaKernelTable_AVS = lumaTable(std::make_integer_sequence<int, 32>());

// The edge path predicts strips of at most this many rows from a replicated copy of their area.
constexpr int kStripRows = 16;

// Whole-sample blocks: the work of the table's copy kernels in slots 0 and 16, inline, with the
// pointers stepping and eight rows to a turn (heights are multiples of 8).
template <int Width>
inline void copyBlock(const u8* from, i64 fromStep, u8* to, i64 toStep, int rows) {
  for (int turns = rows / 8; turns > 0; --turns) {
#pragma GCC unroll 8
    for (int y = 0; y < 8; ++y, from += fromStep, to += toStep) store<Width>(to, load<Width>(from));
  }
}

// A block whose area leaves the picture: each strip's area, with the picture's edges repeated, goes to
// a scratch block of rows of 16 or 32 bytes, and the kernel runs there. Out of line, so that the usual
// path keeps its registers.
[[gnu::noinline]] PrimStatus predictFromEdges(const InterpBlockParams_8u* p, ReferenceArea area, i32 index) {
  const i64 frameWidth = p->frameSize.width, frameHeight = p->frameSize.height;
  if (frameWidth < 1 || frameHeight < 1) return StatusSizeNotAllowed;
  const int left = index & 3 ? 2 : 0, above = index & 12 ? 2 : 0, below = index & 12 ? 5 : 0;
  const i32 height = p->blockSize.height;
  alignas(32) u8 scratch[(kStripRows + 5) * 32];
  const i64 pitch = (area.width + 15) & ~i64(15);
  InterpKernelArgs args;
  args.width = p->blockSize.width, args.kernelIndex = index, args.dstStep = p->dstStep;
  for (i32 top = 0; top < height; top += kStripRows) {
    const i32 rows = std::min(kStripRows, height - top);
    const ReferenceArea strip{area.x, area.y + top, area.width, rows + below};
    strip.storeIn(args, frameWidth, frameHeight);
    args.pSrc = p->pSrcPlane[0], args.srcStep = p->srcStep, args.pDst = scratch, args.dstStep = pitch;
    ownFillBlockBorder_8u(strip.flags(frameWidth, frameHeight), &args);
    args.pSrc = scratch + above * pitch + left, args.srcStep = pitch;
    args.pDst = p->pDstPlane[0] + i64(top) * p->dstStep, args.dstStep = p->dstStep, args.height = rows;
    InterpLumaKernelTable_AVS[index](&args);
  }
  return StatusOk;
}

// A block inside the picture at a fractional position.
[[gnu::noinline]] PrimStatus predictInside(const InterpBlockParams_8u* p, const u8* from, i32 index) {
  InterpKernelArgs args;
  args.pSrc = from, args.srcStep = p->srcStep, args.pDst = p->pDstPlane[0], args.dstStep = p->dstStep;
  args.width = p->blockSize.width, args.height = p->blockSize.height, args.kernelIndex = index;
  InterpLumaKernelTable_AVS[index](&args);
  return StatusOk;
}

// A block at a fractional position, or one whose area leaves the picture. Out of line as well: the
// whole-sample copies then need no stack frame.
[[gnu::noinline]] PrimStatus predictAway(const InterpBlockParams_8u* p) {
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  const i32 dx = p->mv.x & 3, dy = p->mv.y & 3, index = (width & 16) | dy << 2 | dx;
  const i64 x = i64(p->blockPos.x) + (p->mv.x >> 2), y = i64(p->blockPos.y) + (p->mv.y >> 2);
  const ReferenceArea area{x - (dx ? 2 : 0), y - (dy ? 2 : 0), width + (dx ? 5 : 0), height + (dy ? 5 : 0)};
  if (area.x < 0 || area.y < 0 || area.x + area.width > p->frameSize.width ||
      area.y + area.height > p->frameSize.height)
    return predictFromEdges(p, area, index);
  return predictInside(p, p->pSrcPlane[0] + y * p->srcStep + x, index);
}

PrimStatus interpolateLumaBlock(const InterpBlockParams_8u* p) {
  if (p == nullptr || anyNull(p->pSrcPlane[0], p->pDstPlane[0])) return StatusNullPointer;
  const i32 width = p->blockSize.width, height = p->blockSize.height;
  if ((width != 8 && width != 16) || height < 0 || height % 8 != 0) return StatusSizeNotAllowed;
  if (height == 0) return StatusOk;
  if (((p->mv.x | p->mv.y) & 3) != 0) return predictAway(p);
  const i64 x = i64(p->blockPos.x) + (p->mv.x >> 2), y = i64(p->blockPos.y) + (p->mv.y >> 2);
  // The zero vector copies the block as it lies, without a test against the picture.
  if ((p->mv.x | p->mv.y) != 0 &&
      (x < 0 || y < 0 || x + width > p->frameSize.width || y + height > p->frameSize.height)) [[unlikely]]
    return predictAway(p);
  const u8* from = p->pSrcPlane[0] + y * p->srcStep + x;
  if (width == 16) copyBlock<16>(from, p->srcStep, p->pDstPlane[0], p->dstStep, height);
  else copyBlock<8>(from, p->srcStep, p->pDstPlane[0], p->dstStep, height);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateLumaBlock_AVS_8u_P1R, interpolateLumaBlock)

}  // namespace oxavc
