// Interleaved 4:2:2 shrunk by 2, 4 or 8, converted to RGB565 or RGB555 and turned, in one pass. Eight
// output pixels (four pairs) at a time: byte averages in the stated grouping give their luma and the
// pairs' chroma, one colour stage makes the pixels, one store stage turns them. The pairs that do not
// fill a group, and the single last column of an odd width, take the scalar rule.
#include <cstring>

#include "frame/export.h"
#include "resize/turn.h"

namespace oxavc {
namespace {

inline u8 avg(u32 a, u32 b) { return u8((a + b + 1) >> 1); }
inline Vec avg(Vec a, Vec b) { return _mm_avg_epu8(a, b); }

// Averages across one band row for zoom 2 and 4, picked into [Y of 8 pixels | Cb of 4 pairs | Cr of 4
// pairs]: the first and second operands of each average, from the row's registers.
inline Vec pick(Vec a, Vec maskA, Vec b, Vec maskB) {
  return _mm_or_si128(_mm_shuffle_epi8(a, maskA), _mm_shuffle_epi8(b, maskB));
}

// Zoom 2, one band row of four pairs (32 bytes): avg(Y0, Y1), avg(Y2, Y3), avg(Cb0, Cb1), avg(Cr0, Cr1).
inline Vec across2(const Vec* row) {
  const Vec firstLow = _mm_setr_epi8(1, 5, 9, 13, -1, -1, -1, -1, 0, 8, -1, -1, 2, 10, -1, -1);
  const Vec firstHigh = _mm_setr_epi8(-1, -1, -1, -1, 1, 5, 9, 13, -1, -1, 0, 8, -1, -1, 2, 10);
  const Vec secondLow = _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, 4, 12, -1, -1, 6, 14, -1, -1);
  const Vec secondHigh = _mm_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, 4, 12, -1, -1, 6, 14);
  return avg(pick(row[0], firstLow, row[1], firstHigh), pick(row[0], secondLow, row[1], secondHigh));
}

// Zoom 4, one band row of four pairs (64 bytes): per block avg(avg(Y0, Y2), avg(Y1, Y3)), per pair
// avg(avg(Cb0, Cb1), avg(Cb2, Cb3)).
inline Vec across4(const Vec* row) {
  // Level 1 of pair p in lanes 8 (p % 2)..: avg(Y0, Y2), avg(Y1, Y3), avg(Y4, Y6), avg(Y5, Y7), avg(Cb0,
  // Cb1), avg(Cb2, Cb3), avg(Cr0, Cr1), avg(Cr2, Cr3).
  const Vec firstLow = _mm_setr_epi8(1, 3, 9, 11, 0, 8, 2, 10, -1, -1, -1, -1, -1, -1, -1, -1);
  const Vec secondLow = _mm_setr_epi8(5, 7, 13, 15, 4, 12, 6, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  const Vec firstHigh = _mm_unpacklo_epi64(_mm_set1_epi8(-1), firstLow);
  const Vec secondHigh = _mm_unpacklo_epi64(_mm_set1_epi8(-1), secondLow);
  const Vec level01 = avg(pick(row[0], firstLow, row[1], firstHigh), pick(row[0], secondLow, row[1], secondHigh));
  const Vec level23 = avg(pick(row[2], firstLow, row[3], firstHigh), pick(row[2], secondLow, row[3], secondHigh));
  // Level 2: lanes 2j and 2j + 1 of each pair's eight.
  const Vec fromLow = _mm_setr_epi8(0, 2, 8, 10, -1, -1, -1, -1, 4, 12, -1, -1, 6, 14, -1, -1);
  const Vec fromHigh = _mm_setr_epi8(-1, -1, -1, -1, 0, 2, 8, 10, -1, -1, 4, 12, -1, -1, 6, 14);
  const Vec nextLow = _mm_setr_epi8(1, 3, 9, 11, -1, -1, -1, -1, 5, 13, -1, -1, 7, 15, -1, -1);
  const Vec nextHigh = _mm_setr_epi8(-1, -1, -1, -1, 1, 3, 9, 11, -1, -1, 5, 13, -1, -1, 7, 15);
  return avg(pick(level01, fromLow, level23, fromHigh), pick(level01, nextLow, level23, nextHigh));
}

// Zoom 8, the column averages of a band of four pairs (eight 16-byte blocks): per block avg(avg(avg(Y0,
// Y4), avg(Y2, Y6)), avg(avg(Y1, Y5), avg(Y3, Y7))), per pair avg(avg(avg(Cb0, Cb2), avg(Cb1, Cb3)),
// avg(avg(Cb4, Cb6), avg(Cb5, Cb7))).
inline Vec across8(const Vec* column) {
  // Level 1, byte j with byte j + 8 of each block; level 2, byte j with j + 4 of that: per block
  // [avg of Cb halves, avg(Y0Y4, Y2Y6), avg of Cr halves, avg(Y1Y5, Y3Y7)] in one dword.
  Vec level2[2];
  for (int h = 0; h < 2; ++h) {
    Vec level1[2];
    for (int k = 0; k < 2; ++k) {
      const Vec a = column[4 * h + 2 * k], b = column[4 * h + 2 * k + 1];
      level1[k] = avg(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    }
    const __m128 x = _mm_castsi128_ps(level1[0]), y = _mm_castsi128_ps(level1[1]);
    level2[h] = avg(_mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0))),
                    _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1))));
  }
  const Vec firstLow = _mm_setr_epi8(1, 5, 9, 13, -1, -1, -1, -1, 0, 8, -1, -1, 2, 10, -1, -1);
  const Vec firstHigh = _mm_setr_epi8(-1, -1, -1, -1, 1, 5, 9, 13, -1, -1, 0, 8, -1, -1, 2, 10);
  const Vec secondLow = _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, 4, 12, -1, -1, 6, 14, -1, -1);
  const Vec secondHigh = _mm_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, 4, 12, -1, -1, 6, 14);
  return avg(pick(level2[0], firstLow, level2[1], firstHigh), pick(level2[0], secondLow, level2[1], secondHigh));
}

// Sampling 1: Cb0, Cr0 and Y0 of the first block and Y0 of the second, of band row 0.
template <int Zoom>
inline Vec firstSamples(const Vec* row) {
  if constexpr (Zoom == 2) {
    const Vec low = _mm_setr_epi8(1, 5, 9, 13, -1, -1, -1, -1, 0, 8, -1, -1, 2, 10, -1, -1);
    const Vec high = _mm_setr_epi8(-1, -1, -1, -1, 1, 5, 9, 13, -1, -1, 0, 8, -1, -1, 2, 10);
    return pick(row[0], low, row[1], high);
  } else if constexpr (Zoom == 4) {
    // One pair a register: [Y0, Y4, Cb0, Cr0] in dword p.
    Vec v[4];
    for (int p = 0; p < 4; ++p)
      v[p] = _mm_shuffle_epi8(row[p], _mm_setr_epi8(1, 9, 0, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const Vec all = _mm_unpacklo_epi64(_mm_unpacklo_epi32(v[0], v[1]), _mm_unpacklo_epi32(v[2], v[3]));
    return _mm_shuffle_epi8(all, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  } else {
    // Two registers a pair: [Y0, Cb0, Cr0] of the first, Y8 at byte 1 of the second.
    Vec v[4];
    for (int p = 0; p < 4; ++p)
      v[p] = _mm_or_si128(
          _mm_shuffle_epi8(row[2 * p], _mm_setr_epi8(1, -1, 0, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
          _mm_shuffle_epi8(row[2 * p + 1],
                           _mm_setr_epi8(-1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)));
    const Vec all = _mm_unpacklo_epi64(_mm_unpacklo_epi32(v[0], v[1]), _mm_unpacklo_epi32(v[2], v[3]));
    return _mm_shuffle_epi8(all, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  }
}

// [Y of 8 pixels | Cb of their 4 pairs | Cr] for the four pairs from byte `at` of the band.
template <int Zoom, int Sampling>
inline Vec groupSamples(Rows<const u8> band, std::ptrdiff_t at) {
  constexpr int kVectors = Zoom;  // 16 Zoom bytes of a band row
  const auto load = [&](int y, Vec* row) {
    for (int k = 0; k < kVectors; ++k) row[k] = oxavc::load<16>(band[y] + at + 16 * k);
  };
  Vec row[kVectors];
  if constexpr (Sampling == 1) {
    load(0, row);
    return firstSamples<Zoom>(row);
  } else if constexpr (Zoom == 2) {
    Vec other[kVectors];
    load(0, row), load(1, other);
    return avg(across2(row), across2(other));
  } else if constexpr (Zoom == 4) {
    Vec h[4];
    for (int y = 0; y < 4; ++y) load(y, row), h[y] = across4(row);
    return avg(avg(h[0], h[1]), avg(h[2], h[3]));
  } else {
    // Down each column first: rows (0, 1), (2, 3), (4, 5), (6, 7), then by twos, then all.
    Vec column[kVectors], rows[8][kVectors];
    for (int y = 0; y < 8; ++y) load(y, rows[y]);
    for (int k = 0; k < kVectors; ++k)
      column[k] = avg(avg(avg(rows[0][k], rows[1][k]), avg(rows[2][k], rows[3][k])),
                      avg(avg(rows[4][k], rows[5][k]), avg(rows[6][k], rows[7][k])));
    return across8(column);
  }
}

// Integer BT.601 studio range in units of 1/1024 (2065 and 833 where the exact coefficients are
// 2065.65 and 832.48), with arithmetic shifts and no rounding term, for 8 pixels.
template <int Format>
inline Vec colour(Vec samples) {
  const Vec zero = _mm_setzero_si128();
  const Vec luma = _mm_unpacklo_epi8(samples, zero);
  const Vec chroma = _mm_sub_epi16(_mm_unpackhi_epi8(samples, zero), _mm_set1_epi16(128));
  const Vec uv = _mm_unpacklo_epi16(chroma, _mm_srli_si128(chroma, 8));  // (u, v) of each pair
  // 1192 Y - 19072 from the pairs (Y, 1).
  const Vec scale = _mm_setr_epi16(1192, -19072, 1192, -19072, 1192, -19072, 1192, -19072);
  const Vec ones = _mm_set1_epi16(1);
  const Vec y[2] = {_mm_madd_epi16(_mm_unpacklo_epi16(luma, ones), scale),
                    _mm_madd_epi16(_mm_unpackhi_epi16(luma, ones), scale)};
  // A chroma term of each pair, for its two pixels, plus y, shifted, clamped to 0..top.
  const auto channel = [&]<int Shift, int Top>(Vec terms) {
    const Vec byPair = _mm_madd_epi16(uv, terms);
    const Vec low = _mm_add_epi32(y[0], _mm_unpacklo_epi32(byPair, byPair));
    const Vec high = _mm_add_epi32(y[1], _mm_unpackhi_epi32(byPair, byPair));
    const Vec shifted = _mm_packs_epi32(_mm_srai_epi32(low, Shift), _mm_srai_epi32(high, Shift));
    return _mm_min_epi16(_mm_max_epi16(shifted, zero), _mm_set1_epi16(Top));
  };
  const Vec blue = channel.template operator()<13, 31>(_mm_setr_epi16(2065, 0, 2065, 0, 2065, 0, 2065, 0));
  const Vec red = channel.template operator()<13, 31>(_mm_setr_epi16(0, 1634, 0, 1634, 0, 1634, 0, 1634));
  const Vec green = channel.template operator() < Format == 0 ? 12 : 13,
            Format == 0 ? 63 : 31 > (_mm_setr_epi16(-401, -833, -401, -833, -401, -833, -401, -833));
  return _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi16(green, 5)), _mm_slli_epi16(red, Format == 0 ? 11 : 10));
}

template <int Format>
inline u16 colour(u32 luma, u32 cb, u32 cr) {
  const i32 y = 1192 * i32(luma) - 19072, u = i32(cb) - 128, v = i32(cr) - 128;
  const i32 blue = clampTo((y + 2065 * u) >> 13, 0, 31), red = clampTo((y + 1634 * v) >> 13, 0, 31);
  const i32 g = y - 401 * u - 833 * v;
  if constexpr (Format == 0) return u16(blue | clampTo(g >> 12, 0, 63) << 5 | red << 11);
  else return u16(blue | clampTo(g >> 13, 0, 31) << 5 | red << 10);
}

struct Samples {
  u32 luma, cb, cr;
};

// The scalar rule. A balanced tree of averages over the Zoom band rows, rows (0, 1), (2, 3), ... first.
template <int Zoom, class Row>
inline u32 down(Row&& row) {
  u32 level[8];
  for (int y = 0; y < Zoom; ++y) level[y] = row(y);
  for (int n = Zoom; n > 1; n /= 2)
    for (int y = 0; y < n / 2; ++y) level[y] = avg(level[2 * y], level[2 * y + 1]);
  return level[0];
}

// Across one block's luma (s(i) the i-th luma sample) or a pair's chroma (s(i) the i-th Cb or Cr).
template <int Zoom, bool Luma, class Sample>
inline u32 across(Sample&& s) {
  if constexpr (Zoom == 2) return avg(s(0), s(1));
  else if constexpr (Zoom == 4 && Luma) return avg(avg(s(0), s(2)), avg(s(1), s(3)));
  else if constexpr (Zoom == 4) return avg(avg(s(0), s(1)), avg(s(2), s(3)));
  else if constexpr (Luma) return avg(avg(avg(s(0), s(4)), avg(s(2), s(6))), avg(avg(s(1), s(5)), avg(s(3), s(7))));
  else return avg(avg(avg(s(0), s(2)), avg(s(1), s(3))), avg(avg(s(4), s(6)), avg(s(5), s(7))));
}

// A block's samples from byte `at` of the band (in pointer width: a row may hold 2^31 bytes): luma i at
// 2i + 1, Cb i at 4i, Cr i at 4i + 2.
struct Block {
  Rows<const u8> band;
  std::ptrdiff_t at;
  u32 luma(int y, int i) const { return band[y][at + 2 * i + 1]; }
  u32 cb(int y, int i) const { return band[y][at + 4 * i]; }
  u32 cr(int y, int i) const { return band[y][at + 4 * i + 2]; }
};

// Zoom 2 and 4 average across each row first, zoom 8 down each column first.
template <int Zoom, bool Luma, class Sample>
inline u32 tree(Sample&& s) {
  if constexpr (Zoom == 8) return across<Zoom, Luma>([&](int i) { return down<Zoom>([&](int y) { return s(y, i); }); });
  else return down<Zoom>([&](int y) { return across<Zoom, Luma>([&](int i) { return s(y, i); }); });
}

template <int Zoom, int Sampling>
inline void pairScalar(const Block& pair, Samples& a, Samples& b) {
  if constexpr (Sampling == 1) {
    a = {pair.luma(0, 0), pair.cb(0, 0), pair.cr(0, 0)};
    b = {pair.luma(0, Zoom), a.cb, a.cr};
  } else {
    const u32 cb = tree<Zoom, false>([&](int y, int i) { return pair.cb(y, i); });
    const u32 cr = tree<Zoom, false>([&](int y, int i) { return pair.cr(y, i); });
    a = {tree<Zoom, true>([&](int y, int i) { return pair.luma(y, i); }), cb, cr};
    b = {tree<Zoom, true>([&](int y, int i) { return pair.luma(y, Zoom + i); }), cb, cr};
  }
}

// The single last column: zoom 2 averages as a pair does; zoom 4 and 8 take rounded row means, then
// the rounded mean of the rows.
template <int Zoom, int Sampling>
inline Samples singleScalar(const Block& single) {
  if constexpr (Sampling == 1) {
    return {single.luma(0, 0), single.cb(0, 0), single.cr(0, 0)};
  } else if constexpr (Zoom == 2) {
    return {tree<2, true>([&](int y, int i) { return single.luma(y, i); }), avg(single.cb(0, 0), single.cb(1, 0)),
            avg(single.cr(0, 0), single.cr(1, 0))};
  } else {
    const auto mean = [&](auto&& rowMean) {
      u32 sum = 0;
      for (int y = 0; y < Zoom; ++y) sum += rowMean(y);
      return (sum + Zoom / 2) / Zoom;
    };
    const auto chroma = [&](auto&& s) {
      return mean([&](int y) {
        if constexpr (Zoom == 4) return u32(avg(s(y, 0), s(y, 1)));
        else return (s(y, 0) + s(y, 1) + s(y, 2) + s(y, 3) + 2) / 4;
      });
    };
    return {mean([&](int y) {
              u32 sum = 0;
              for (int i = 0; i < Zoom; ++i) sum += single.luma(y, i);
              return (sum + Zoom / 2) / Zoom;
            }),
            chroma([&](int y, int i) { return single.cb(y, i); }),
            chroma([&](int y, int i) { return single.cr(y, i); })};
  }
}

// Stores the pixels of output row r, columns c.. (8 of them, or `count` from a spilled array) at their
// turned places; quarter turns of whole tiles go through transposes instead.
struct Picture {
  u16* base;
  std::ptrdiff_t step;  // in pixels
  int width, height;    // of the output grid, before turning
  u16* at(Spot s) const { return base + s.y * step + s.x; }
};

template <int Rotation>
inline void placeOne(const Picture& to, int c, int r, u16 pixel) {
  std::memcpy(to.at(turned<Rotation>(c, r, to.width, to.height)), &pixel, 2);
}

template <int Rotation>
inline void placeRow(const Picture& to, int c, int r, Vec pixels) {
  if constexpr (Rotation == 0) {
    store<16>(to.at({c, r}), pixels);
  } else if constexpr (Rotation == 3) {
    const Vec reverse = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    store<16>(to.at(turned<3>(c + 7, r, to.width, to.height)), _mm_shuffle_epi8(pixels, reverse));
  } else {
    alignas(16) u16 spilled[8];
    _mm_store_si128(reinterpret_cast<Vec*>(spilled), pixels);
    for (int k = 0; k < 8; ++k) placeOne<Rotation>(to, c + k, r, spilled[k]);
  }
}

// Eight output rows r.. of eight pixels c.., turned a quarter: a clockwise turn takes the rows bottom up.
template <int Rotation>
inline void placeTile(const Picture& to, int c, int r, Vec (&rows)[8]) {
  constexpr bool kClockwise = Rotation == 2;
  Vec t[8];
  for (int k = 0; k < 8; ++k) t[k] = rows[kClockwise ? 7 - k : k];
  transpose8x8_16(t);
  for (int k = 0; k < 8; ++k)
    store<16>(to.at(turned<Rotation>(c + k, kClockwise ? r + 7 : r, to.width, to.height)), t[k]);
}

template <int Zoom, int Sampling, int Format, int Rotation>
void resizeRows(Rows<const u8> src, const Picture& to) {
  constexpr bool kQuarter = Rotation == 1 || Rotation == 2;
  const int pairs = to.width / 2, groups = pairs / 4;
  const auto band = [&](int r) { return Rows<const u8>{src[Zoom * r], src.step}; };
  const auto group = [&](int r, int g) {
    return colour<Format>(groupSamples<Zoom, Sampling>(band(r), std::ptrdiff_t(16 * Zoom) * g));
  };
  // Pairs past the last group and the single, by the scalar rule.
  const auto rest = [&](int r) {
    for (int k = 4 * groups; k < pairs; ++k) {
      Samples a, b;
      pairScalar<Zoom, Sampling>(Block{band(r), std::ptrdiff_t(4 * Zoom) * k}, a, b);
      placeOne<Rotation>(to, 2 * k, r, colour<Format>(a.luma, a.cb, a.cr));
      placeOne<Rotation>(to, 2 * k + 1, r, colour<Format>(b.luma, b.cb, b.cr));
    }
    if (to.width % 2) {
      const Samples s = singleScalar<Zoom, Sampling>(Block{band(r), std::ptrdiff_t(2 * Zoom) * (to.width - 1)});
      placeOne<Rotation>(to, to.width - 1, r, colour<Format>(s.luma, s.cb, s.cr));
    }
  };
  int r = 0;
  if constexpr (kQuarter) {
    for (; r + 8 <= to.height; r += 8) {
      for (int g = 0; g < groups; ++g) {
        Vec rows[8];
        for (int k = 0; k < 8; ++k) rows[k] = group(r + k, g);
        placeTile<Rotation>(to, 8 * g, r, rows);
      }
      for (int k = 0; k < 8; ++k) rest(r + k);
    }
  }
  for (; r < to.height; ++r) {
    for (int g = 0; g < groups; ++g) placeRow<Rotation>(to, 8 * g, r, group(r, g));
    rest(r);
  }
}

// The workers, one for each zoom; each writes nothing when the output has no row or column.
template <int Zoom>
void ownResizeCCRotate(const u8* src, i32 srcStep, u16* dst, i32 dstStep, AreaSize size, i32 sampling, i32 format,
                       i32 rotation) {
  const Picture to{dst, dstStep / 2, size.width / Zoom, size.height / Zoom};
  if (to.width < 1 || to.height < 1) return;
  const Rows<const u8> rows{src, srcStep};
  const auto withFormat = [&]<int Sampling>() {
    withRotation(rotation, [&]<int Rotation>() {
      if (format == 0) resizeRows<Zoom, Sampling, 0, Rotation>(rows, to);
      else resizeRows<Zoom, Sampling, 1, Rotation>(rows, to);
    });
  };
  if (sampling == 1) withFormat.template operator()<1>();
  else withFormat.template operator()<2>();
}
constexpr auto ownResizeCCRotate_Zoom2 = ownResizeCCRotate<2>, ownResizeCCRotate_Zoom4 = ownResizeCCRotate<4>,
               ownResizeCCRotate_Zoom8 = ownResizeCCRotate<8>;

PrimStatus resizeCCRotate(const u8* src, i32 srcStep, AreaSize size, u16* dst, i32 dstStep, i32 zoom, i32 sampling,
                          i32 format, i32 rotation) {
  if (anyNull(src, dst)) return StatusNullPointer;
  if (size.width < zoom || size.height < zoom) return StatusSizeNotAllowed;
  if (zoom != 2 && zoom != 4 && zoom != 8) return StatusBadZoom;
  if (sampling != 1 && sampling != 2) return StatusBadSamplingMode;
  if (rotation < 0 || rotation > 3) return StatusArgNotAllowed;
  const auto worker = zoom == 2   ? ownResizeCCRotate_Zoom2
                      : zoom == 4 ? ownResizeCCRotate_Zoom4
                                  : ownResizeCCRotate_Zoom8;
  worker(src, srcStep, dst, dstStep, size, sampling, format, rotation);
  return (size.width | size.height) & 1 ? StatusOddDimension : StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiResizeCCRotate_8u_C2R, resizeCCRotate)

}  // namespace oxavc
