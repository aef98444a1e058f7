// H.263 spatial scalability (Annex O): a reference-layer plane enlarged by two across, down or both
// with the bilinear weights 3/4, 1/4, edge samples replicated. The plane is walked in strips of eight
// source columns from top to bottom, so that each source row's horizontal sums are formed once and
// held in registers while the two output rows around it are made.
#include <algorithm>
#include <cstring>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

enum class Enlarge { Across, Down, Both };

// Eight source columns j..j+7 of a row and their neighbours j-1.. and j+1.., the row's first and last
// samples standing in beyond its ends.
struct Columns {
  Vec left, centre, right;
};

template <bool AtLeft, bool AtRight>
inline Columns columnsAt(const u8* row) {
  const Vec centre = load<8>(row);
  const Vec left = AtLeft ? _mm_or_si128(_mm_slli_si128(centre, 1), _mm_and_si128(centre, _mm_cvtsi32_si128(0xFF)))
                          : load<8>(row - 1);
  const Vec right = AtRight ? _mm_or_si128(_mm_srli_si128(centre, 1), _mm_slli_epi64(_mm_srli_epi64(centre, 56), 56))
                            : load<8>(row + 1);
  return {left, centre, right};
}

// 4x the even and odd samples of a row enlarged across: x(j-1) + 3x(j) and 3x(j) + x(j+1).
struct Doubled {
  Vec even, odd;
};

inline Doubled doubled(const Columns& c) {
  return {_mm_maddubs_epi16(_mm_unpacklo_epi8(c.left, c.centre), _mm_set1_epi16(pairOf8(1, 3))),
          _mm_maddubs_epi16(_mm_unpacklo_epi8(c.centre, c.right), _mm_set1_epi16(pairOf8(3, 1)))};
}

// pmulhrsw by 2^(15 - n) is (v + 2^(n-1)) >> n for the non-negative sums here.
template <int N>
inline Vec roundShift(Vec v) {
  return _mm_mulhrs_epi16(v, _mm_set1_epi16(i16(1 << (15 - N))));
}

// Even and odd samples, each below 256, into one row of bytes.
inline Vec interleave(Vec even, Vec odd) { return _mm_or_si128(even, _mm_slli_epi16(odd, 8)); }

// One strip: source(i) gives the Columns of row i, sink(y, v) stores output row y.
template <Enlarge Mode, class Source, class Sink>
void strip(i32 height, Source source, Sink sink) {
  if constexpr (Mode == Enlarge::Across) {
    for (i32 i = 0; i < height; ++i) {
      const Doubled d = doubled(source(i));
      sink(i, interleave(roundShift<2>(d.even), roundShift<2>(d.odd)));
    }
  } else if constexpr (Mode == Enlarge::Down) {
    Vec previous = source(0).centre, current = previous;
    for (i32 i = 0; i < height; ++i) {
      const Vec next = source(std::min(i + 1, height - 1)).centre;
      const Vec up = _mm_maddubs_epi16(_mm_unpacklo_epi8(previous, current), _mm_set1_epi16(pairOf8(1, 3)));
      const Vec down = _mm_maddubs_epi16(_mm_unpacklo_epi8(current, next), _mm_set1_epi16(pairOf8(3, 1)));
      const Vec rows = _mm_packus_epi16(roundShift<2>(up), roundShift<2>(down));
      sink(2 * i, rows);
      sink(2 * i + 1, _mm_srli_si128(rows, 8));
      previous = current, current = next;
    }
  } else {
    // Rows 2i and 2i + 1 weigh the doubled row i by 3 and its upper or lower neighbour by 1: 9 3 3 1.
    Doubled previous = doubled(source(0)), current = previous;
    for (i32 i = 0; i < height; ++i) {
      const Doubled next = doubled(source(std::min(i + 1, height - 1)));
      const Vec even3 = _mm_add_epi16(_mm_add_epi16(current.even, current.even), current.even);
      const Vec odd3 = _mm_add_epi16(_mm_add_epi16(current.odd, current.odd), current.odd);
      sink(2 * i, interleave(roundShift<4>(_mm_add_epi16(even3, previous.even)),
                             roundShift<4>(_mm_add_epi16(odd3, previous.odd))));
      sink(2 * i + 1,
           interleave(roundShift<4>(_mm_add_epi16(even3, next.even)), roundShift<4>(_mm_add_epi16(odd3, next.odd))));
      previous = current, current = next;
    }
  }
}

template <Enlarge Mode>
constexpr int kOutputBytesPerColumn = Mode == Enlarge::Down ? 1 : 2;

// The strip of columns j..j+7 of a plane at least 8 wide.
template <Enlarge Mode, bool AtLeft, bool AtRight>
void wideStrip(Rows<const u8> from, i32 height, Rows<u8> to, i32 j) {
  strip<Mode>(
      height, [&](i32 i) { return columnsAt<AtLeft, AtRight>(from[i] + j); },
      [&](i32 y, Vec v) { store<8 * kOutputBytesPerColumn<Mode>>(to[y] + kOutputBytesPerColumn<Mode> * j, v); });
}

template <Enlarge Mode>
void enlarge(Rows<const u8> from, AreaSize size, Rows<u8> to) {
  if (size.width < 8) {
    // 4 or 6 columns: each row is padded to eight with its last sample, and the output cut back.
    strip<Mode>(
        size.height,
        [&](i32 i) {
          alignas(8) u8 padded[8];
          std::memset(padded, from[i][size.width - 1], sizeof padded);
          std::memcpy(padded, from[i], std::size_t(size.width));
          return columnsAt<true, true>(padded);
        },
        [&](i32 y, Vec v) {
          alignas(16) u8 row[16];
          store<16>(row, v);
          std::memcpy(to[y], row, std::size_t(kOutputBytesPerColumn<Mode> * size.width));
        });
    return;
  }
  const i32 last = size.width - 8;
  if (last == 0) return wideStrip<Mode, true, true>(from, size.height, to, 0);
  wideStrip<Mode, true, false>(from, size.height, to, 0);
  for (i32 j = 8; j < last; j += 8) wideStrip<Mode, false, false>(from, size.height, to, j);
  wideStrip<Mode, false, true>(from, size.height, to, last);
}

PrimStatus spatialInterpolation(const u8* pSrc, i32 srcStep, AreaSize srcSize, u8* pDst, i32 dstStep, i32 interpType) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if (srcSize.width < 4 || srcSize.height < 4 || (srcSize.width | srcSize.height) & 1) return StatusSizeNotAllowed;
  const Rows<const u8> from{pSrc, srcStep};
  const Rows<u8> to{pDst, dstStep};
  switch (interpType) {
    case 2: enlarge<Enlarge::Down>(from, srcSize, to); break;
    case 3: enlarge<Enlarge::Both>(from, srcSize, to); break;
    default: enlarge<Enlarge::Across>(from, srcSize, to);
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSpatialInterpolation_H263_8u_C1R, spatialInterpolation)

}  // namespace oxavc
